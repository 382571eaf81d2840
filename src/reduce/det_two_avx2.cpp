// Order-2 determinant runs at the AVX2 width: 8 matrices of 32f, 4 of 64f
// per register.
#include "reduce/det_two.h"

namespace qel::reduce {

template <class T>
unsigned DetTwoAvx2<T>::rows(const T* const* bases, std::ptrdiff_t rowStride, T thr, T* out) {
    return det2Rows<simd::Vec<T, simd::Avx2>>(bases, rowStride, thr, out);
}
template <class T>
unsigned DetTwoAvx2<T>::strided(const T* base, std::ptrdiff_t objStride, std::ptrdiff_t rowStride, T thr, T* out) {
    return det2Strided<simd::Vec<T, simd::Avx2>>(base, objStride, rowStride, thr, out);
}
template <class T>
unsigned DetTwoAvx2<T>::staged(const T* staged, T thr, T* out) {
    return det2Staged<simd::Vec<T, simd::Avx2>>(staged, thr, out);
}

template struct DetTwoAvx2<float>;
template struct DetTwoAvx2<double>;

}  // namespace qel::reduce
