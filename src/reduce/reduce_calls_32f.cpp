// The 32f entry functions of the reductions in reduce_ops.h: each element
// type is a unit of its own, so that the entries compile in two halves.
#include "reduce/reduce_ops.h"

#include "reduce_32f_entries.inc"

template void qel::reduce::detEliminationLoop<float>(const float* const*, int, int, int, float*, float*, int);
