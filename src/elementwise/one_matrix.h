// A matrix array with one matrix: dst_k = src1_k op src2 for every object k,
// each source used as stored (m) or transposed (t): groups mam, mat, tam, tat
// of the sums and the differences.
// Kernels and drivers test nothing and always return qelOk; a size or count
// below 1 touches nothing.
#pragma once
#include "qelm.h"

// Argument lists, in the order of the entry functions of each form.
// Contiguous (strided form, every element stride the element size):
#define QEL_MAM_ARGS_C(T)                                                                                  \
    const T *src1, int src1ObjStride, int src1RowStride, const T *src2, int src2RowStride, T *dst,        \
        int dstObjStride, int dstRowStride, int width, int height, int count
// Object-pointer form, every element stride the element size:
#define QEL_MAM_ARGS_LC(T)                                                                                 \
    const T *const *src1, int src1Shift, int src1RowStride, const T *src2, int src2RowStride,             \
        T *const *dst, int dstShift, int dstRowStride, int width, int height, int count
// Strided form:
#define QEL_MAM_ARGS_S(T)                                                                                  \
    const T *src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const T *src2,               \
        int src2RowStride, int src2ElemStride, T *dst, int dstObjStride, int dstRowStride,                \
        int dstElemStride, int width, int height, int count
// Object-pointer form:
#define QEL_MAM_ARGS_L(T)                                                                                  \
    const T *const *src1, int src1Shift, int src1RowStride, int src1ElemStride, const T *src2,            \
        int src2RowStride, int src2ElemStride, T *const *dst, int dstShift, int dstRowStride,             \
        int dstElemStride, int width, int height, int count
// Element-pointer form:
#define QEL_MAM_ARGS_P(T)                                                                                  \
    const T *const *src1, int src1Shift, int src1ObjStride, const T *const *src2, int src2Shift,          \
        T *const *dst, int dstShift, int dstObjStride, int width, int height, int count

// For operation op (Add, Sub), group grp and type tn:
//   h9_ownqelm<op>_<grp>_<tn>       contiguous kernel       h9_ownqelm<op>_<grp>_<tn>_L    object-pointer kernel
//   h9_ownqelm<op>_<grp>_<tn>_S2    general-stride kernel   h9_ownqelm<op>_<grp>_<tn>_LS2  its object-pointer twin
//   h9_ownqelm<op>_<grp>_<tn>_P     element-pointer kernel
#define QEL_MAM_DECLARE(op, T, tn, grp, ...)                                         \
    QelResult h9_ownqelm##op##_##grp##_##tn(QEL_MAM_ARGS_C(T));                  \
    QelResult h9_ownqelm##op##_##grp##_##tn##_L(QEL_MAM_ARGS_LC(T));             \
    QelResult h9_ownqelm##op##_##grp##_##tn##_S2(QEL_MAM_ARGS_S(T));             \
    QelResult h9_ownqelm##op##_##grp##_##tn##_LS2(QEL_MAM_ARGS_L(T));            \
    QelResult h9_ownqelm##op##_##grp##_##tn##_P(QEL_MAM_ARGS_P(T));

// Every group and type: M(op, T, tn, grp, Tr1, Tr2), Tr1/Tr2 saying whether
// src1/src2 are used transposed.
#define QEL_MAM_GROUPS(M, op)                                                      \
    M(op, float, 32f, mam, false, false) M(op, double, 64f, mam, false, false)     \
    M(op, float, 32f, mat, false, true) M(op, double, 64f, mat, false, true)       \
    M(op, float, 32f, tam, true, false) M(op, double, 64f, tam, true, false)       \
    M(op, float, 32f, tat, true, true) M(op, double, 64f, tat, true, true)
