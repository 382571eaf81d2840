// The 64f shape kernels at the SSE width.
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

template Kernel<double> kernelSse<double>(int, int);

}  // namespace qel::mul::shapes
