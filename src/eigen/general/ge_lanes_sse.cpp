// The general eigenvalue groups at the SSE width: 4 x 32f, 2 x 64f.
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_DEFINE_LANE_GROUPS(Sse)
