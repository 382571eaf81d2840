// The 32f entry functions of the symmetric eigen families in sym_ops.h: each
// element type is a unit of its own, so that the entries compile in two halves.
#include "eigen/sym_ops.h"

#include "eigen_sym_32f_entries.inc"
