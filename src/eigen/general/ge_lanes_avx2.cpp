// The general eigenvalue groups at the AVX2 width: 8 x 32f, 4 x 64f; entered
// only where simd::useAvx2().
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_DEFINE_LANE_GROUPS(Avx2)
