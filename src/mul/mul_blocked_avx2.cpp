// The blocked kernel at the AVX2 width; entered only where simd::useAvx2().
#include "mul_blocked_kernels.h"

QEL_BLOCKED_ENTRY(runAvx2, simd::Avx2)
