// The Schur groups of the general eigenvector arrays on lanes at the SSE
// width, 32f, order 5.
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_DEFINE_SCHUR_ORDER(Sse, float, 5)
