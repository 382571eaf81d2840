// The symmetric eigenvector groups of 64f matrices at the AVX2 width: 4 lanes in double per register.
// Entered only where simd::useAvx2().
#include "sym_lanes_impl.h"

QEL_SYM_VECTORS_GROUPS_OF(Avx2, double)
