// The Schur groups of the general eigenvector arrays on lanes at the AVX2
// width, 32f, order 5.
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_DEFINE_SCHUR_ORDER(Avx2, float, 5)
