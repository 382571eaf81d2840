// The 64f entry functions of the sums in add_ops.h: each element type is a
// unit of its own, so that the entries compile in two halves.
#include "add/add_ops.h"

#include "add_64f_entries.inc"
