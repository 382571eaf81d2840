// Kernels of the element-wise operations on two matrix arrays (sums: groups
// mama, tama, tata; differences add mata): their names and argument lists.
// All are hidden; the entry functions reach them through the call layer.
//
// Per operation, group and type (op = Add | Sub, g = mama | mata | tama |
// tata, tn = 32f | 64f):
//   h9_ownqelm<op>_g_tn       strided, every element stride = element size
//   h9_ownqelm<op>_g_tn_S2    strided, any element strides
//   h9_ownqelm<op>_g_tn_L     object-pointer, every element stride = element size
//   h9_ownqelm<op>_g_tn_LS2   object-pointer, any element strides
//   h9_ownqelm<op>_g_tn_P     element-pointer
// A kernel given a count, width or height of 0 or less touches nothing.
#pragma once
#include "qelm.h"

// Argument lists: S, L, P as the exports; C and CL the contiguous kernels,
// which take no element strides.
#define QEL_MAMA_ARGS_S(T)                                                                          \
    const T *src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const T *src2,        \
        int src2ObjStride, int src2RowStride, int src2ElemStride, T *dst, int dstObjStride,         \
        int dstRowStride, int dstElemStride, int width, int height, int count
#define QEL_MAMA_ARGS_L(T)                                                                          \
    const T *const *src1, int src1Shift, int src1RowStride, int src1ElemStride,                    \
        const T *const *src2, int src2Shift, int src2RowStride, int src2ElemStride,                \
        T *const *dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height,   \
        int count
#define QEL_MAMA_ARGS_P(T)                                                                          \
    const T *const *src1, int src1Shift, int src1ObjStride, const T *const *src2, int src2Shift,   \
        int src2ObjStride, T *const *dst, int dstShift, int dstObjStride, int width, int height,   \
        int count
#define QEL_MAMA_ARGS_C(T)                                                                          \
    const T *src1, int src1ObjStride, int src1RowStride, const T *src2, int src2ObjStride,         \
        int src2RowStride, T *dst, int dstObjStride, int dstRowStride, int width, int height,      \
        int count
#define QEL_MAMA_ARGS_CL(T)                                                                         \
    const T *const *src1, int src1Shift, int src1RowStride, const T *const *src2, int src2Shift,   \
        int src2RowStride, T *const *dst, int dstShift, int dstRowStride, int width, int height,   \
        int count

// The same lists as arguments passed on.
#define QEL_MAMA_PASS_S                                                                             \
    src1, src1ObjStride, src1RowStride, src1ElemStride, src2, src2ObjStride, src2RowStride,         \
        src2ElemStride, dst, dstObjStride, dstRowStride, dstElemStride, width, height, count
#define QEL_MAMA_PASS_L                                                                             \
    src1, src1Shift, src1RowStride, src1ElemStride, src2, src2Shift, src2RowStride, src2ElemStride, \
        dst, dstShift, dstRowStride, dstElemStride, width, height, count
#define QEL_MAMA_PASS_P                                                                             \
    src1, src1Shift, src1ObjStride, src2, src2Shift, src2ObjStride, dst, dstShift, dstObjStride,    \
        width, height, count
#define QEL_MAMA_PASS_C                                                                             \
    src1, src1ObjStride, src1RowStride, src2, src2ObjStride, src2RowStride, dst, dstObjStride,      \
        dstRowStride, width, height, count
#define QEL_MAMA_PASS_CL                                                                            \
    src1, src1Shift, src1RowStride, src2, src2Shift, src2RowStride, dst, dstShift, dstRowStride,    \
        width, height, count

#define QEL_MAMA_DECLARE_OP(op, g, T, tn)                                       \
    QelResult h9_ownqelm##op##_##g##_##tn(QEL_MAMA_ARGS_C(T));              \
    QelResult h9_ownqelm##op##_##g##_##tn##_S2(QEL_MAMA_ARGS_S(T));         \
    QelResult h9_ownqelm##op##_##g##_##tn##_L(QEL_MAMA_ARGS_CL(T));         \
    QelResult h9_ownqelm##op##_##g##_##tn##_LS2(QEL_MAMA_ARGS_L(T));        \
    QelResult h9_ownqelm##op##_##g##_##tn##_P(QEL_MAMA_ARGS_P(T));
