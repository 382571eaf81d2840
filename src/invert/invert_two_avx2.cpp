// Order-2 inversion lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#include "invert/invert_two.h"

namespace qel::inv::lane {

template <class T, class W>
int TwoGroups<T, W>::run(const Objects<const T>& src, const Objects<T>& dst, int k, int count, bool listed,
                         T* buffer) {
    return invert2Blocks<simd::Vec<T, W>>(src, dst, k, count, listed, buffer);
}

template struct TwoGroups<float, simd::Avx2>;
template struct TwoGroups<double, simd::Avx2>;

}  // namespace qel::inv::lane
