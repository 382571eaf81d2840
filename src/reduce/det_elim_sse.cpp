// The elimination path's determinant lane groups at the SSE width: 4 matrices of 32f, 2 of 64f.
#define QEL_ELIM_KERNELS
#include "reduce/det_elim.h"

namespace qel::reduce {

template struct DetElim<float, simd::Sse>;
template struct DetElim<double, simd::Sse>;

}  // namespace qel::reduce
