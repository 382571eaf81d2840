// The 32f entry functions of the LU family in lu_ops.h: each element type is a
// unit of its own, so that the entries compile in two halves.
#include "lu/lu_ops.h"

#include "lu_32f_entries.inc"
