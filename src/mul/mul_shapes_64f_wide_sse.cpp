// The 64f shape kernels of the wide columns at the SSE width.
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

template Kernel<double> wideKernel<double, simd::Sse>(int, int);

}  // namespace qel::mul::shapes
