// Parallel drivers of cav: contiguous slices of vectors, one per thread.
#include "sub/sub_vec.h"

QV_MEMBERS(QV_DRIVER_DEF, Sub, OpSubFrom, cav, vca)
