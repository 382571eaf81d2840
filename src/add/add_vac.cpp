// Vector array plus one constant: dst_k = src_k + val.
#include "add/add_vec.h"
#include "entries.h"

QAV_ENTRIES(vac, measureVac)
