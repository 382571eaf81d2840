// The single-matrix kernels of one element-wise operation, as macros over the operation's name (Add, Sub), the group and
// the type; instantiated by the sums and the differences alike.
#pragma once
#include "elementwise/matrix_paths.h"

// Kernels of operation op (Add or Sub). Tr1/Tr2: whether src1/src2 are used
// transposed; the trailing numbers are the fixed orders of the contiguous
// kernel.
#define QEL_MM_KERNELS(op, T, tn, grp, Tr1, Tr2, ...)                                                              \
    QelResult h9_ownqelm##op##_##grp##_##tn(const T* src1, int src1RowStride, const T* src2, int src2RowStride, \
                                         T* dst, int dstRowStride, int width, int height) {               \
        return qel::ewGroup<qel::Op##op, Tr1, Tr2, __VA_ARGS__>(qel::MatDense<const T>{src1, src1RowStride},              \
                                                qel::MatDense<const T>{src2, src2RowStride},              \
                                                qel::MatDense<T>{dst, dstRowStride}, width, height);      \
    }                                                                                                     \
    QelResult h9_ownqelm##op##_##grp##_##tn##_S2(const T* src1, int src1RowStride, int src1ElemStride,       \
                                              const T* src2, int src2RowStride, int src2ElemStride, T* dst, \
                                              int dstRowStride, int dstElemStride, int width, int height) { \
        return qel::ewGroup<qel::Op##op, Tr1, Tr2, 3, 4, 5, 6>(qel::MatS<const T>{src1, src1RowStride, src1ElemStride}, \
                                                   qel::MatS<const T>{src2, src2RowStride, src2ElemStride}, \
                                                   qel::MatS<T>{dst, dstRowStride, dstElemStride}, width,  \
                                                   height);                                               \
    }                                                                                                     \
    QelResult h9_ownqelm##op##_##grp##_##tn##_P(const T* const* src1, int src1Shift, const T* const* src2,    \
                                             int src2Shift, T* const* dst, int dstShift, int width,       \
                                             int height) {                                                \
        return qel::ewGroup<qel::Op##op, Tr1, Tr2, 3, 4, 5, 6>(                                                       \
            qel::MatP<const T>{src1, src1Shift, qel::storedWidth<Tr1>(width, height)},                   \
            qel::MatP<const T>{src2, src2Shift, qel::storedWidth<Tr2>(width, height)},                   \
            qel::MatP<T>{dst, dstShift, width}, width, height);                                           \
    }
