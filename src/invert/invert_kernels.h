// The inversion kernels the lane tests compare, by name: the contiguous
// array kernels of the strided (ma) and object-pointer (maL) forms, which run
// orders 3 to 6 on lanes, and the one-matrix kernels they stand for (one:
// contiguous rows, s2: any element strides; pair: two packed, 16-byte
// aligned 32f 4x4 matrices, rows 16 bytes apart); at order 2, the general
// elimination (general) and the order-2 kernel one matrix at a time (two),
// either with the end test of the strided paths or, lastPivot, of the
// element-pointer arrays. They test nothing: the
// caller guarantees non-null pointers, order >= 2, count >= 1 and valid
// strides and shifts. Each returns qelOk or qelErrSingular.
#pragma once
#include "qelm.h"

namespace qel::inv {

template <class T>
struct Kernels {
    static QelResult ma(const T* pSrc, int srcObjStride, int srcRowStride, int order, T* buffer, T* pDst,
                        int dstObjStride, int dstRowStride, int count);
    static QelResult maL(const T* const* ppSrc, int srcShift, int srcRowStride, int order, T* buffer, T* const* ppDst,
                         int dstShift, int dstRowStride, int count);
    static QelResult one(const T* pSrc, int srcRowStride, int order, T* buffer, T* pDst, int dstRowStride);
    static QelResult s2(const T* pSrc, int srcRowStride, int srcElemStride, int order, T* buffer, T* pDst,
                        int dstRowStride, int dstElemStride);
    static QelResult general(const T* pSrc, int srcRowStride, int srcElemStride, int order, T* buffer, T* pDst,
                             int dstRowStride, int dstElemStride, bool lastPivot);
    static QelResult two(const T* pSrc, int srcRowStride, int srcElemStride, T* buffer, T* pDst, int dstRowStride,
                         int dstElemStride, bool lastPivot);
};
extern template struct Kernels<float>;
extern template struct Kernels<double>;

QelResult invertPackedPair4x4(const float* pSrc, int srcObjStride, float* pDst, int dstObjStride);

}  // namespace qel::inv
