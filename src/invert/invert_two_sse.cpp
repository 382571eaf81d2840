// Order-2 inversion lane groups at the SSE width: 4 matrices of 32f, 2 of
// 64f, in a unit apart from the call units to keep each compile short.
#define QEL_TWO_KERNELS
#include "invert/invert_two.h"

namespace qel::inv::lane {

template struct TwoGroups<float, simd::Sse>;
template struct TwoGroups<double, simd::Sse>;

}  // namespace qel::inv::lane
