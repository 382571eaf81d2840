// The symmetric eigenvalue groups of 64f matrices at the AVX2 width: 4 x 64f per register.
// Entered only where simd::useAvx2().
#include "sym_lanes_impl.h"

QEL_SYM_VALUES_GROUPS_OF(Avx2, double)
