// The 32f shape kernels and the lanes kernels at the
// SSE width.
#include "mul_shapes_lanes.h"

namespace qel::mul::shapes {

template Kernel<float> kernelSse<float>(int, int);
template Kernel<float> lanesSse<float>(const Product&);

}  // namespace qel::mul::shapes
