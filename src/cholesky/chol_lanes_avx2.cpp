// The AVX2 lane steps (8 x 32f, 4 x 64f); this unit alone is built for AVX2
// and is entered only after haveAvx2().
#include "chol_lanes_impl.h"

QEL_CHOL_DEFINE_LANE_STEPS(Avx2, width::Avx32, float)
QEL_CHOL_DEFINE_LANE_STEPS(Avx2, width::Avx64, double)
