// The elimination path's determinant lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#define QEL_ELIM_KERNELS
#include "reduce/det_elim.h"

namespace qel::reduce {

template struct DetElim<float, simd::Avx2>;
template struct DetElim<double, simd::Avx2>;

}  // namespace qel::reduce
