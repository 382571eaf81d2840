// The 32f shape kernels of the narrow columns and the lanes kernels at the
// SSE width.
#include "mul_shapes_lanes.h"

namespace qel::mul::shapes {

extern template Kernel<float> wideKernel<float, simd::Sse>(int, int);
template Kernel<float> kernelSse<float>(int, int);
template Kernel<float> lanesSse<float>(const Product&);

}  // namespace qel::mul::shapes
