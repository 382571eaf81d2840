// The symmetric eigenvalue groups of 32f matrices at the AVX2 width: 8 x 32f per register.
// Entered only where simd::useAvx2().
#include "sym_lanes_impl.h"

QEL_SYM_VALUES_GROUPS_OF(Avx2, float)
