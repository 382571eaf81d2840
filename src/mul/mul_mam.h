// A matrix array times one matrix: dst_k = op1(A_k) * op2(B) for every
// object k, groups mam, mat, tam, tat. Kernels and drivers test nothing and
// always return qelOk; a count below 1 touches nothing.
#pragma once
#include "qelm.h"

// Argument lists, in the order of the entry functions of each form.
// Strided form:
#define QEL_MULMAM_ARGS_S(T)                                                                              \
    const T *src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, \
        const T *src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, T *dst,      \
        int dstObjStride, int dstRowStride, int dstElemStride, int count
// Strided form, every element stride the element size:
#define QEL_MULMAM_ARGS_C(T)                                                                              \
    const T *src1, int src1ObjStride, int src1RowStride, int src1Width, int src1Height, const T *src2,    \
        int src2RowStride, int src2Width, int src2Height, T *dst, int dstObjStride, int dstRowStride,     \
        int count
// Object-pointer form:
#define QEL_MULMAM_ARGS_L(T)                                                                              \
    const T *const *src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width,            \
        int src1Height, const T *src2, int src2RowStride, int src2ElemStride, int src2Width,              \
        int src2Height, T *const *dst, int dstShift, int dstRowStride, int dstElemStride, int count
// Object-pointer form, every element stride the element size:
#define QEL_MULMAM_ARGS_LC(T)                                                                             \
    const T *const *src1, int src1Shift, int src1RowStride, int src1Width, int src1Height, const T *src2, \
        int src2RowStride, int src2Width, int src2Height, T *const *dst, int dstShift, int dstRowStride,  \
        int count
// Element-pointer form:
#define QEL_MULMAM_ARGS_P(T)                                                                              \
    const T *const *src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height,                \
        const T *const *src2, int src2Shift, int src2Width, int src2Height, T *const *dst, int dstShift,  \
        int dstObjStride, int count

// For group grp and type tn:
//   h9_ownqelmMul_<grp>_<tn>       contiguous kernel       h9_ownqelmMul_<grp>_<tn>_L    object-pointer twin
//   h9_ownqelmMul_<grp>_<tn>_S2    general-stride kernel   h9_ownqelmMul_<grp>_<tn>_LS2  object-pointer twin
//   h9_ownqelmMul_<grp>_<tn>_P     element-pointer kernel
//   h9_ownOMP_qelmMul_<grp>_<tn>[_L|_P]  parallel drivers, the entry functions' arguments unchanged
#define QEL_MULMAM_DECLARE(grp, ...) QEL_MULMAM_DECLARE_(grp, __VA_ARGS__)
#define QEL_MULMAM_DECLARE_(grp, sgl, tn, T, ...)                          \
    extern "C" {                                                           \
    QelResult h9_ownqelmMul_##grp##_##tn(QEL_MULMAM_ARGS_C(T));            \
    QelResult h9_ownqelmMul_##grp##_##tn##_L(QEL_MULMAM_ARGS_LC(T));       \
    QelResult h9_ownqelmMul_##grp##_##tn##_S2(QEL_MULMAM_ARGS_S(T));       \
    QelResult h9_ownqelmMul_##grp##_##tn##_LS2(QEL_MULMAM_ARGS_L(T));      \
    QelResult h9_ownqelmMul_##grp##_##tn##_P(QEL_MULMAM_ARGS_P(T));        \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn(QEL_MULMAM_ARGS_S(T));        \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn##_L(QEL_MULMAM_ARGS_L(T));    \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn##_P(QEL_MULMAM_ARGS_P(T));    \
    }

// Every group and type: M(grp, sgl, tn, T, t1, t2, S2 orders, P orders,
// P loop): sgl names the single-matrix product of the same group; t1 and t2
// say whether A_k and B enter transposed. The contiguous kernels carry
// orders 3 to 6 and the blocked loop; the 32f object-pointer general-stride
// kernels order 3 and the loop that accumulates in dst row by row; the 64f
// ones call the single-matrix kernel sgl once per object.
#define QEL_MULMAM_GROUPS(M)                                                                           \
    M(mam, mm, 32f, float, false, false, Orders3to6, Orders<3>, AccumulateRows)                        \
    M(mat, mt, 32f, float, false, true, Orders<3>, Orders<3>, AccumulateRows)                          \
    M(tam, tm, 32f, float, true, false, Orders<3>, Orders<3>, AccumulateRows)                          \
    M(tat, tt, 32f, float, true, true, Orders3to6, Orders3to6, AccumulateColumns)                      \
    M(mam, mm, 64f, double, false, false, Orders3to6, Orders3to6, AccumulateRows)                      \
    M(mat, mt, 64f, double, false, true, Orders3to6, Orders3to6, AccumulateRows)                       \
    M(tam, tm, 64f, double, true, false, Orders3to6, Orders3to6, AccumulateRows)                       \
    M(tat, tt, 64f, double, true, true, Orders3to6, Orders3to6, AccumulateColumns)

QEL_MULMAM_GROUPS(QEL_MULMAM_DECLARE)
