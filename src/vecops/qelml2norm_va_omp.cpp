// Parallel drivers of norm va: contiguous slices of objects, one per thread,
// each with its part of the scalar result array.
#include "vecops/vecops_reduce.h"

QEL_VEC_MEMBERS(norm_va, QEL_VEC_DRIVER_DEF)
