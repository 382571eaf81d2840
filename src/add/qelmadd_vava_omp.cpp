// Parallel drivers of vava: contiguous slices of vectors, one per thread.
#include "add/add_vec.h"

QAV_MEMBERS(vava, QAV_DRIVER_DEF)
