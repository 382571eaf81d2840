// The 32f shape kernels of the wide columns at the SSE width.
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

template Kernel<float> wideKernel<float, simd::Sse>(int, int);

}  // namespace qel::mul::shapes
