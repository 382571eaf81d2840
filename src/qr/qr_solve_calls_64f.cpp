// The 64f entry functions of the QR solves with one factor in qr_solve_ops.h:
// each element type is a unit of its own, so that the entries compile in two
// halves.
#include "qr/qr_solve_ops.h"

#include "qr_solve_64f_entries.inc"
