// The 64f shape kernels at the AVX2 width; entered
// only where simd::useAvx2().
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

template Kernel<double> kernelAvx2<double>(int, int);

}  // namespace qel::mul::shapes
