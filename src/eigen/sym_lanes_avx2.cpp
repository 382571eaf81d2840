// The symmetric eigen groups at the AVX2 width: 8 x 32f, 4 x 64f; entered
// only where simd::useAvx2().
#include "sym_lanes_impl.h"

QEL_SYM_DEFINE_LANE_GROUPS(Avx2)
