// The determinant's array elimination, one matrix after another, the loop
// that order 2 leaves for its lanes (det_two.h), for the lane tests to
// compare with: count matrices at ppSrc[k], rows rowStride and elements
// elemStride bytes apart. It tests nothing: the caller guarantees non-null
// pointers, order >= 1, count >= 1, valid strides and a buffer of
// order * (order + 1) elements.
#pragma once

namespace qel::reduce {

template <class T>
void detEliminationLoop(const T* const* ppSrc, int rowStride, int elemStride, int order, T* buffer, T* pDst,
                        int count);

}  // namespace qel::reduce
