// The Schur groups of the general eigenvector arrays on lanes at the AVX2
// width, 64f, order 6.
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_DEFINE_SCHUR_ORDER(Avx2, double, 6)
