// The 64f entry functions of the reductions in reduce_ops.h: each element
// type is a unit of its own, so that the entries compile in two halves.
#include "reduce/reduce_ops.h"

#include "reduce_64f_entries.inc"

template void qel::reduce::detEliminationLoop<double>(const double* const*, int, int, int, double*, double*, int);
