// Parallel drivers of the vav cross products: contiguous slices of objects,
// one per thread; the single vector is shared unchanged.
#include "vecops/vecops_cross.h"

QEL_VEC_MEMBERS(cross_vav, QEL_VEC_DRIVER_DEF)
