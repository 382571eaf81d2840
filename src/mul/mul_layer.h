// What the product groups share on the call layer: the single-thread limits
// of their arrays and the call a group's checks let through.
#pragma once
#include <tuple>

#include "layer.h"

namespace qel::mul {

// The limits of matrix by matrix, matrix by vector and vector array by one
// constant: a work measure at or below the row's limit stays on the calling
// thread. The object-pointer form has one limit for both element-stride
// cases; strided calls with element gaps go parallel sooner.
inline constexpr RouteRow kArrayRoutes[] = {
    {kFormS, Unit::Yes, 0, 36864, Cmp::Inclusive},
    {kFormS, Unit::No, 0, 18432, Cmp::Inclusive},
    {kFormL, Unit::Any, 0, 18432, Cmp::Inclusive},
    {kFormP, Unit::Any, 0, 9216, Cmp::Inclusive},
};

// The status of a group's checks and the call they let through: the
// operands' views in the group's order, the sizes, the count and whether
// every element stride is the element size.
template <class Sizes, class... V>
[[gnu::always_inline]] inline auto taken(QelResult status, Sizes size, int count, bool unit, V... views) {
    return checked(status, ArrayCall<std::tuple<V...>, Sizes>{{views...}, size, count, unit});
}

}  // namespace qel::mul
