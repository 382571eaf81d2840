// Constant arrays: a vector array plus one constant per vector (vaca,
// dst_k = src1_k + src2[k]) and one vector plus each constant (vca,
// dst_k = src1 + src2[k]).
#include "add/add_vec.h"
#include "entries.h"

QAV_ENTRIES(vaca, measureVaca)
QAV_ENTRIES(vca, measureVca)
