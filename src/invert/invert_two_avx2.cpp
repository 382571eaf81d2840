// Order-2 inversion lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#define QEL_TWO_KERNELS
#include "invert/invert_two.h"

namespace qel::inv::lane {

template struct TwoGroups<float, simd::Avx2>;
template struct TwoGroups<double, simd::Avx2>;

}  // namespace qel::inv::lane
