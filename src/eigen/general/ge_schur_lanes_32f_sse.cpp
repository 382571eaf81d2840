// The Schur stage of the general eigenvector arrays on lanes at the SSE
// width, 32f: orders 3 and 4 here, 5 and 6 each in a unit of its own
// (ge_schur_lanes5_32f_sse.cpp, ge_schur_lanes6_32f_sse.cpp).
#include "eigen/general/ge_lanes_impl.h"

QEL_GE_EXTERN_SCHUR_ORDER(Sse, float, 5)
QEL_GE_EXTERN_SCHUR_ORDER(Sse, float, 6)
QEL_GE_DEFINE_SCHUR_GROUPS(Sse, float)
