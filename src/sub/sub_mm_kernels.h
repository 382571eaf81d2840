// Single-matrix subtraction kernels: dst = op(src1) - op(src2), element by
// element, each source used as stored (m) or transposed (t); width and height
// are the destination's. They test nothing and always return qelOk; a width
// or height below 1 touches nothing. A destination described exactly like a
// source used as stored receives the differences in place.
//
//   h9_ownqelmSub_<g>_<tn>      contiguous (element strides e), orders 3 to 6
//   h9_ownqelmSub_<g>_<tn>_S2   general stride, orders 3 to 6
//   h9_ownqelmSub_<g>_<tn>_P    element pointers, orders 3 to 6, every source
//                               value of a fixed order read before any write
#pragma once
#include "qelm.h"

#define QEL_SUB_MM_DECLARE(T, tn, grp)                                                                   \
    QelResult h9_ownqelmSub_##grp##_##tn(const T* src1, int src1RowStride, const T* src2, int src2RowStride, \
                                         T* dst, int dstRowStride, int width, int height);               \
    QelResult h9_ownqelmSub_##grp##_##tn##_S2(const T* src1, int src1RowStride, int src1ElemStride,     \
                                              const T* src2, int src2RowStride, int src2ElemStride,     \
                                              T* dst, int dstRowStride, int dstElemStride, int width,   \
                                              int height);                                              \
    QelResult h9_ownqelmSub_##grp##_##tn##_P(const T* const* src1, int src1Shift, const T* const* src2, \
                                             int src2Shift, T* const* dst, int dstShift, int width,     \
                                             int height);

// Every group and type: M(T, tn, grp, Tr1, Tr2).
#define QEL_SUB_MM_GROUPS(M)                                                   \
    M(float, 32f, mm, false, false) M(double, 64f, mm, false, false)           \
    M(float, 32f, mt, false, true) M(double, 64f, mt, false, true)             \
    M(float, 32f, tm, true, false) M(double, 64f, tm, true, false)             \
    M(float, 32f, tt, true, true) M(double, 64f, tt, true, true)

#define QEL_SUB_MM_DECLARE_GROUP(T, tn, grp, ...) QEL_SUB_MM_DECLARE(T, tn, grp)
QEL_SUB_MM_GROUPS(QEL_SUB_MM_DECLARE_GROUP)
