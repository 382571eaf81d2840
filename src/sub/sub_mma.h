// One matrix minus every matrix of an array: dst_k = op(src1) - op(src2_k)
// (groups mma, mta, tma, tta). The single source comes first and keeps its
// strided description in the object-pointer form; it has no object stride.
//
// Per group g and type tn:
//   h9_ownqelmSub_<g>_<tn>       contiguous kernel       h9_ownqelmSub_<g>_<tn>_L    object-pointer kernel
//   h9_ownqelmSub_<g>_<tn>_S2    general-stride kernel   h9_ownqelmSub_<g>_<tn>_LS2  its object-pointer twin
//   h9_ownqelmSub_<g>_<tn>_P     element-pointer kernel
// Kernels and drivers test nothing and always return qelOk; a size or count
// below 1 touches nothing.
#pragma once
#include "qelm.h"

#define QEL_MMA_ARGS_S(T)                                                                                  \
    const T *src1, int src1RowStride, int src1ElemStride, const T *src2, int src2ObjStride,               \
        int src2RowStride, int src2ElemStride, T *dst, int dstObjStride, int dstRowStride,                \
        int dstElemStride, int width, int height, int count
#define QEL_MMA_ARGS_C(T)                                                                                  \
    const T *src1, int src1RowStride, const T *src2, int src2ObjStride, int src2RowStride, T *dst,        \
        int dstObjStride, int dstRowStride, int width, int height, int count
#define QEL_MMA_ARGS_L(T)                                                                                  \
    const T *src1, int src1RowStride, int src1ElemStride, const T *const *src2, int src2Shift,            \
        int src2RowStride, int src2ElemStride, T *const *dst, int dstShift, int dstRowStride,             \
        int dstElemStride, int width, int height, int count
#define QEL_MMA_ARGS_LC(T)                                                                                 \
    const T *src1, int src1RowStride, const T *const *src2, int src2Shift, int src2RowStride,             \
        T *const *dst, int dstShift, int dstRowStride, int width, int height, int count
#define QEL_MMA_ARGS_P(T)                                                                                  \
    const T *const *src1, int src1Shift, const T *const *src2, int src2Shift, int src2ObjStride,          \
        T *const *dst, int dstShift, int dstObjStride, int width, int height, int count

#define QEL_MMA_DECLARE(T, tn, grp, ...)                                   \
    QelResult h9_ownqelmSub_##grp##_##tn(QEL_MMA_ARGS_C(T));               \
    QelResult h9_ownqelmSub_##grp##_##tn##_L(QEL_MMA_ARGS_LC(T));          \
    QelResult h9_ownqelmSub_##grp##_##tn##_S2(QEL_MMA_ARGS_S(T));          \
    QelResult h9_ownqelmSub_##grp##_##tn##_LS2(QEL_MMA_ARGS_L(T));         \
    QelResult h9_ownqelmSub_##grp##_##tn##_P(QEL_MMA_ARGS_P(T));

// Every group and type: M(T, tn, grp, Tr1, Tr2).
#define QEL_MMA_GROUPS(M)                                                  \
    M(float, 32f, mma, false, false) M(double, 64f, mma, false, false)     \
    M(float, 32f, mta, false, true) M(double, 64f, mta, false, true)       \
    M(float, 32f, tma, true, false) M(double, 64f, tma, true, false)       \
    M(float, 32f, tta, true, true) M(double, 64f, tta, true, true)

QEL_MMA_GROUPS(QEL_MMA_DECLARE)
