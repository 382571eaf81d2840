// The 64f entry functions of the differences with an array second in
// sub_arrays_ops.h: each element type is a unit of its own, so that the entries
// compile in two halves.
#include "sub/sub_arrays_ops.h"

#include "sub_arrays_64f_entries.inc"
