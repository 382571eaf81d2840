// The symmetric eigen groups at the SSE width: 4 x 32f, 2 x 64f.
#include "sym_lanes_impl.h"

QEL_SYM_DEFINE_LANE_GROUPS(Sse)
