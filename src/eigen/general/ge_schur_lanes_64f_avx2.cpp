// The Schur stage of the general eigenvector arrays on lanes at the AVX2
// width, 64f; entered only where simd::useAvx2().
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_DEFINE_SCHUR_GROUPS(Avx2, double)
