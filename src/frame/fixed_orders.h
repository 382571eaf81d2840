// The orders that have fixed-size kernels, 3 to 6, settled once per call.
#pragma once

namespace qel {

// fixed.template operator()<N>() where n is an order N from 3 to 6, other()
// for any other n.
template <class Fixed, class Other>
decltype(auto) byFixedOrder(int n, Fixed&& fixed, Other&& other) {
    switch (n) {
        case 3: return fixed.template operator()<3>();
        case 4: return fixed.template operator()<4>();
        case 5: return fixed.template operator()<5>();
        case 6: return fixed.template operator()<6>();
        default: return other();
    }
}

}  // namespace qel
