// The 32f shape kernels and the lanes kernels at the
// AVX2 width; entered only where simd::useAvx2().
#include "mul_shapes_lanes.h"

namespace qel::mul::shapes {

template Kernel<float> kernelAvx2<float>(int, int);
template Kernel<float> lanesAvx2<float>(const Product&);

}  // namespace qel::mul::shapes
