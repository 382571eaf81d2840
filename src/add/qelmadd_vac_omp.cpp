// Parallel drivers of vac: contiguous slices of vectors, one per thread.
#include "add/add_vec.h"

QAV_MEMBERS(vac, QAV_DRIVER_DEF)
