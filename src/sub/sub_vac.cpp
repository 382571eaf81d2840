// Vector arrays and one constant: dst_k = src1_k - val (vac) and
// dst_k = val - src1_k (cva).
#include "entries.h"
#include "sub/sub_vec.h"

QV_ENTRIES(Sub, OpSub, vac, vac, addv::measureVac, addv::kLimit)
QV_ENTRIES(Sub, OpSubFrom, cva, vac, subv::measureCva, subv::kLimitCva)
