// Parallel drivers of vav: contiguous slices of vectors, one per thread.
#include "add/add_vec.h"

QAV_MEMBERS(vav, QAV_DRIVER_DEF)
