// The SSE lane steps: 4 x 32f, 2 x 64f.
#include "chol_lanes_impl.h"

QEL_CHOL_DEFINE_LANE_STEPS(Sse)
