// The 32f shape kernels of the narrow columns and the lanes kernels at the
// AVX2 width; entered only where simd::useAvx2().
#include "mul_shapes_lanes.h"

namespace qel::mul::shapes {

extern template Kernel<float> wideKernel<float, simd::Avx2>(int, int);
template Kernel<float> kernelAvx2<float>(int, int);
template Kernel<float> lanesAvx2<float>(const Product&);

}  // namespace qel::mul::shapes
