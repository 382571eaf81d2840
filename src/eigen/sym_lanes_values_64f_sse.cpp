// The symmetric eigenvalue groups of 64f matrices at the SSE width: 2 x 64f per register.
#include "sym_lanes_impl.h"

QEL_SYM_VALUES_GROUPS_OF(Sse, double)
