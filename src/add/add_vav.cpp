// Vector arrays plus vectors: one vector added to every vector of an array
// (vav, dst_k = src1_k + src2) and two arrays vector by vector (vava,
// dst_k = src1_k + src2_k).
#include "add/add_vec.h"
#include "entries.h"

QAV_ENTRIES(vav, measureVav)
QAV_ENTRIES(vava, measureVava)
