// The AVX2 lane steps: 8 x 32f, 4 x 64f; entered only where simd::useAvx2().
#include "chol_lanes_impl.h"

QEL_CHOL_DEFINE_LANE_STEPS(Avx2)
