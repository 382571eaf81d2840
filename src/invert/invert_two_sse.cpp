// Order-2 inversion lane groups at the SSE width: 4 matrices of 32f, 2 of
// 64f, in a unit apart from the call units to keep each compile short.
#include "invert/invert_two.h"

namespace qel::inv::lane {

template <class T, class W>
int TwoGroups<T, W>::run(const Objects<const T>& src, const Objects<T>& dst, int k, int count, bool listed,
                         T* buffer) {
    return invert2Blocks<simd::Vec<T, W>>(src, dst, k, count, listed, buffer);
}

template struct TwoGroups<float, simd::Sse>;
template struct TwoGroups<double, simd::Sse>;

}  // namespace qel::inv::lane
