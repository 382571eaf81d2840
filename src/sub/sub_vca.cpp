// Constant arrays: one vector and constant k (vca, dst_k = src1 - c_k; cav,
// dst_k = c_k - src1) and a vector array with one constant per vector (vaca,
// dst_k = src1_k - c_k; cava, dst_k = c_k - src1_k).
#include "entries.h"
#include "sub/sub_vec.h"

QV_ENTRIES(Sub, OpSub, vca, vca, addv::measureVca, addv::kLimit)
QV_ENTRIES(Sub, OpSubFrom, cav, vca, addv::measureVca, addv::kLimit)
QV_ENTRIES(Sub, OpSub, vaca, vaca, addv::measureVaca, addv::kLimit)
QV_ENTRIES(Sub, OpSubFrom, cava, vaca, addv::measureVaca, addv::kLimit)
