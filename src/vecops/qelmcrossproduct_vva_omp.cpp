// Parallel drivers of the vva cross products: contiguous slices of objects,
// one per thread; the single vector is shared unchanged.
#include "vecops/vecops_cross.h"

QEL_CROSS_VVA_DRIVEN(QEL_VEC_DRIVER_DEF)
