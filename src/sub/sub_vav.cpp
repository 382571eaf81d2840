// Vector arrays and vectors: each vector of an array minus one vector (vav),
// two arrays vector by vector (vava) and one vector minus each vector of an
// array (vva; its 64f element-pointer form never forks).
#include "entries.h"
#include "sub/sub_vec.h"

QV_ENTRIES(Sub, OpSub, vav, vav, addv::measureVav, addv::kLimit)
QV_ENTRIES(Sub, OpSub, vava, vava, addv::measureVava, addv::kLimit)
QV_ENTRY(Sub, OpSub, vva, vva, addv::measureVav, addv::kLimit, 32f, float, S, )
QV_ENTRY(Sub, OpSub, vva, vva, addv::measureVav, addv::kLimit, 32f, float, L, _L)
QV_ENTRY(Sub, OpSub, vva, vva, addv::measureVav, addv::kLimit, 32f, float, P, _P)
QV_ENTRY(Sub, OpSub, vva, vva, addv::measureVav, addv::kLimit, 64f, double, S, )
QV_ENTRY(Sub, OpSub, vva, vva, addv::measureVav, addv::kLimit, 64f, double, L, _L)
QSV_ENTRY_HERE(Sub, OpSub, vva, vva, 64f, double, P, _P)
