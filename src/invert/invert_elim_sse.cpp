// The general path's inversion lane groups at the SSE width: 4 matrices of 32f, 2 of 64f.
#define QEL_ELIM_KERNELS
#include "invert/invert_elim_lanes.h"

namespace qel::inv::lane {

template <class T, class W>
int ElimGroups<T, W>::run(const T* a, int n, T* x) {
    return Elim<simd::Vec<T, W>>::run(a, n, x);
}

template struct ElimGroups<float, simd::Sse>;
template struct ElimGroups<double, simd::Sse>;

}  // namespace qel::inv::lane
