// The 64f entry functions of the groups in mul_mv_ops.h: each element type is
// a unit of its own, so that the groups' entries compile in two halves.
#include "mul/mul_mv_ops.h"

#include "mul_mv_64f_entries.inc"
