// Parallel drivers of vva: contiguous slices of vectors, one per thread; the
// 64f element-pointer form has none.
#include "sub/sub_vec.h"

QV_DRIVER_DEF(Sub, OpSub, vva, vva, 32f, float, S, )
QV_DRIVER_DEF(Sub, OpSub, vva, vva, 32f, float, L, _L)
QV_DRIVER_DEF(Sub, OpSub, vva, vva, 32f, float, P, _P)
QV_DRIVER_DEF(Sub, OpSub, vva, vva, 64f, double, S, )
QV_DRIVER_DEF(Sub, OpSub, vva, vva, 64f, double, L, _L)
