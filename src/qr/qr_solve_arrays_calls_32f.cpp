// The 32f entry functions of the QR solves of factor arrays in
// qr_solve_arrays_ops.h: each element type is a unit of its own, so that the
// entries compile in two halves.
#include "qr/qr_solve_arrays_ops.h"

#include "qr_solve_arrays_32f_entries.inc"
