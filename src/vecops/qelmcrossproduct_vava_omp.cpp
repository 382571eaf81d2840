// Parallel drivers of the vava cross products: contiguous slices of objects,
// one per thread; the single vector is shared unchanged.
#include "vecops/vecops_cross.h"

QEL_VEC_MEMBERS(cross_vava, QEL_VEC_DRIVER_DEF)
