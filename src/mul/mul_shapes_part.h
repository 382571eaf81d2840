// The definition of one part of the shape kernels' table (mul_shapes_kernels.h):
// the build generates a unit per type, width, column count and part of the
// inner sizes that includes this and instantiates its part.
#pragma once
#include <array>
#include <utility>

#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {
inline namespace QEL_ISA_NAMESPACE {

template <class T, class W, int N, int K0, int C>
Kernel<T> partKernel(int k) {
    static constexpr auto t = []<int... I>(std::integer_sequence<int, I...>) {
        return std::array<Kernel<T>, C>{&shapeRows<T, W, N, K0 + I>...};
    }(std::make_integer_sequence<int, C>{});
    return t[k - K0];
}

}  // namespace QEL_ISA_NAMESPACE
}  // namespace qel::mul::shapes
