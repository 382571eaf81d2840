// Parallel drivers of vaca: contiguous slices of vectors, one per thread.
#include "add/add_vec.h"

QAV_MEMBERS(vaca, QAV_DRIVER_DEF)
