// Parallel drivers of vca: contiguous slices of vectors, one per thread.
#include "add/add_vec.h"

QAV_MEMBERS(vca, QAV_DRIVER_DEF)
