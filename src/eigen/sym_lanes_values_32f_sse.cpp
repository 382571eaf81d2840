// The symmetric eigenvalue groups of 32f matrices at the SSE width: 4 x 32f per register.
#include "sym_lanes_impl.h"

QEL_SYM_VALUES_GROUPS_OF(Sse, float)
