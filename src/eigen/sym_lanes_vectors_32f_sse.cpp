// The symmetric eigenvector groups of 32f matrices at the SSE width: 2 lanes in double per register.
#include "sym_lanes_impl.h"

QEL_SYM_VECTORS_GROUPS_OF(Sse, float)
