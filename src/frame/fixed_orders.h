// The order of a call picks its path once: the fixed-size paths of orders 3
// to 6, whose loops run to compile-time bounds, or the general loop of every
// other order.
#pragma once
#include <type_traits>
#include <utility>

namespace qel {

// fixed.template operator()<N>() for the orders 3 to 6, general() otherwise.
template <class Fixed, class General>
auto byFixedOrder(int n, Fixed&& fixed, General&& general) {
    switch (n) {
        case 3: return fixed.template operator()<3>();
        case 4: return fixed.template operator()<4>();
        case 5: return fixed.template operator()<5>();
        case 6: return fixed.template operator()<6>();
        default: return general();
    }
}

// f(integral_constant<int, I>) for I = 0 .. N-1 as straight-line code: every
// inner loop of a fixed order has a constant trip count and its register
// arrays stay registers.
template <int N, class F>
inline void unroll(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(std::integral_constant<int, I>{}), ...);
    }(std::make_integer_sequence<int, N>{});
}

}  // namespace qel
