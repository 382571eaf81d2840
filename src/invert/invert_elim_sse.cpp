// The general path's inversion lane groups at the SSE width: 4 matrices of 32f, 2 of 64f.
#define QEL_ELIM_KERNELS
#include "invert/invert_elim_lanes.h"

namespace qel::inv::lane {

template struct ElimGroups<float, simd::Sse>;
template struct ElimGroups<double, simd::Sse>;

}  // namespace qel::inv::lane
