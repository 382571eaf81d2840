// The Schur stage of the general eigenvector arrays on lanes at the SSE
// width, 32f.
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_DEFINE_SCHUR_GROUPS(Sse, float)
