// The elimination path's determinant lane groups at the SSE width: 4 matrices of 32f, 2 of 64f.
#define QEL_ELIM_KERNELS
#include "reduce/det_elim.h"

namespace qel::reduce {

template <class T, class W>
unsigned DetElim<T, W>::run(const T* a, int n, T thr, T* out) {
    return detElimLanes<simd::Vec<T, W>>(a, n, thr, out);
}

template struct DetElim<float, simd::Sse>;
template struct DetElim<double, simd::Sse>;

}  // namespace qel::reduce
