// Order-2 inversion lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#include "invert/invert_two.h"

namespace qel::inv::lane {

template <class T>
int Avx2Two<T>::run(const Objects<const T>& src, const Objects<T>& dst, int k, int count, bool checkEach,
                    T* buffer) {
    return invert2Blocks<simd::Vec<T, simd::Avx2>>(src, dst, k, count, checkEach, buffer);
}

template struct Avx2Two<float>;
template struct Avx2Two<double>;

}  // namespace qel::inv::lane
