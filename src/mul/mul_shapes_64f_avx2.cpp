// The 64f shape kernels of the narrow columns at the AVX2 width; entered
// only where simd::useAvx2().
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

extern template Kernel<double> wideKernel<double, simd::Avx2>(int, int);
template Kernel<double> kernelAvx2<double>(int, int);

}  // namespace qel::mul::shapes
