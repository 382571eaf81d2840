// The 64f shape kernels of the narrow columns at the SSE width.
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

extern template Kernel<double> wideKernel<double, simd::Sse>(int, int);
template Kernel<double> kernelSse<double>(int, int);

}  // namespace qel::mul::shapes
