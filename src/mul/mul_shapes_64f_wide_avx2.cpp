// The 64f shape kernels of the wide columns at the AVX2 width; entered only
// where simd::useAvx2().
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

template Kernel<double> wideKernel<double, simd::Avx2>(int, int);

}  // namespace qel::mul::shapes
