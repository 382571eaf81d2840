// The blocked kernel at the SSE width.
#include "mul_blocked_kernels.h"

QEL_BLOCKED_ENTRY(runSse, simd::Sse)
