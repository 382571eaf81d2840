// The Schur groups of the general eigenvector arrays on lanes at the SSE
// width, 64f, order 6.
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_DEFINE_SCHUR_ORDER(Sse, double, 6)
