// The 32f entry functions of the sums in add_ops.h: each element type is a
// unit of its own, so that the entries compile in two halves.
#include "add/add_ops.h"

#include "add_32f_entries.inc"
