// Subtraction of vectors, vector arrays and constants: the vector templates
// of the additions with the difference as operation, in argument order.
// vc, vac, vaca, vca, vv, vav, vava and vva compute a - b (OpSub); cv, cva,
// cav and cava compute the constant minus the element (OpSubFrom), with the
// vector or vector array still the first argument.
//
// Each group takes the argument list, views and checks of its addition twin
// (cva those of vac, cav those of vca, cava those of vaca); vva, one vector
// minus each vector of an array, takes the shape Vva. Kernel names as in
// elementwise/vectors.h with Sub for Add.
#pragma once
#include "elementwise/vectors.h"

namespace qel::subv {

// cva: 2 * count alone, the length does not enter; the driver from count
// 10000 on (20000 in the single-precision object-pointer form): its limits
// are strict where every other group's are inclusive.
inline std::int32_t measureCva(int, int count) { return wrapMul(2, count); }
inline constexpr RouteRow kCvaRoutes[] = {
    {kFormL, Unit::Any, 4, 40000, Cmp::Strict},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Strict},
};

// vva: the limits of the other groups, but its 64f element-pointer form
// never forks.
inline constexpr RouteRow kVvaRoutes[] = {
    {kFormP, Unit::Any, 8, INT32_MAX, Cmp::Inclusive},
    {kFormL, Unit::Any, 4, 40000, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive},
};

}  // namespace qel::subv
