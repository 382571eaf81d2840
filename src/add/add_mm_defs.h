// The single-matrix kernels and entry functions of one element-wise
// operation, as macros over the operation's name (Add, Sub), the group and
// the type; instantiated by the sums and the differences alike.
#pragma once
#include "add_mm_paths.h"
#include "checks.h"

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

// Entry functions: strided (null, sizes, strides), element-pointer (null,
// sizes, shifts). The contiguous kernel serves every call whose element
// strides all equal the element size.
#define QEL_MM_ENTRIES(op, T, tn, grp)                                                                         \
    extern "C" QelResult h9_qelm##op##_##grp##_##tn(const T* src1, int src1RowStride, int src1ElemStride,     \
                                                 const T* src2, int src2RowStride, int src2ElemStride,     \
                                                 T* dst, int dstRowStride, int dstElemStride, int width,   \
                                                 int height) {                                             \
        using namespace qel;                                                                               \
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(width, height),              \
                                     checkStride<T>(src1RowStride, src1ElemStride),                        \
                                     checkStride<T>(src2RowStride, src2ElemStride),                        \
                                     checkStride<T>(dstRowStride, dstElemStride));                         \
            s != qelOk)                                                                                    \
            return s;                                                                                      \
        constexpr int e = sizeof(T);                                                                       \
        if (src1ElemStride == e && src2ElemStride == e && dstElemStride == e)                              \
            return h9_ownqelm##op##_##grp##_##tn(src1, src1RowStride, src2, src2RowStride, dst, dstRowStride, \
                                              width, height);                                              \
        return h9_ownqelm##op##_##grp##_##tn##_S2(src1, src1RowStride, src1ElemStride, src2, src2RowStride,   \
                                               src2ElemStride, dst, dstRowStride, dstElemStride, width,    \
                                               height);                                                    \
    }                                                                                                      \
    extern "C" QelResult h9_qelm##op##_##grp##_##tn##_P(const T* const* src1, int src1Shift,                  \
                                                     const T* const* src2, int src2Shift, T* const* dst,   \
                                                     int dstShift, int width, int height) {                \
        using namespace qel;                                                                               \
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(width, height),              \
                                     checkShift<T>(src1Shift, src2Shift, dstShift));                       \
            s != qelOk)                                                                                    \
            return s;                                                                                      \
        return h9_ownqelm##op##_##grp##_##tn##_P(src1, src1Shift, src2, src2Shift, dst, dstShift, width,      \
                                              height);                                                     \
    }

