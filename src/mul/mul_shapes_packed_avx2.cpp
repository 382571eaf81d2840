// The packed-result kernels at the AVX2 width; entered only where
// simd::useAvx2().
#include <array>

#include "mul_shapes_packed.h"

namespace qel::mul::shapes {

// The kernel of entry I of kPackedShapes where it is of type T.
template <class T, int I>
constexpr Kernel<T> packedEntry() {
    constexpr PackedShape s = kPackedShapes[I];
    if constexpr (s.elemBytes == int(sizeof(T))) return &packed<T, s.m, s.n, s.k>;
    else return nullptr;
}

template <class T>
Kernel<T> packedAvx2(const Product& p) {
    static constexpr auto table = []<int... I>(std::integer_sequence<int, I...>) {
        return std::array<Kernel<T>, kPackedShapeCount>{packedEntry<T, I>()...};
    }(std::make_integer_sequence<int, kPackedShapeCount>{});
    return table[packedShapeIndex(int(sizeof(T)), p.m, p.n, p.k)];
}
template Kernel<float> packedAvx2<float>(const Product&);
template Kernel<double> packedAvx2<double>(const Product&);

}  // namespace qel::mul::shapes
