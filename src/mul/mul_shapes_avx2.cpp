// The shape kernels at the AVX2 width; entered only where simd::useAvx2().
#include "mul_shapes_lanes.h"

namespace qel::mul::shapes {

template <class T>
Kernel<T> kernelAvx2(int n, int k) {
    static constexpr Table<T, simd::Avx2> t;
    return t.at[n - 1][k - 1];
}
template Kernel<float> kernelAvx2<float>(int, int);
template Kernel<double> kernelAvx2<double>(int, int);

template <class T>
Kernel<T> lanesAvx2(const Product& p) {
    static constexpr LanesTable<T, simd::Avx2> t;
    return t.of(p);
}
template Kernel<float> lanesAvx2<float>(const Product&);

}  // namespace qel::mul::shapes
