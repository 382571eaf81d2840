// The general path's inversion lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#define QEL_ELIM_KERNELS
#include "invert/invert_elim_lanes.h"

namespace qel::inv::lane {

template struct ElimGroups<float, simd::Avx2>;
template struct ElimGroups<double, simd::Avx2>;

}  // namespace qel::inv::lane
