// The 32f shape kernels of the narrow columns and the lanes kernels at the
// AVX2 width; entered only where simd::useAvx2().
#include "mul_shapes_lanes.h"

namespace qel::mul::shapes {

extern template Kernel<float> wideKernel<float, simd::Avx2>(int, int);

template <class T>
Kernel<T> kernelAvx2(int n, int k) {
    return shapeKernel<T, simd::Avx2>(n, k);
}
template Kernel<float> kernelAvx2<float>(int, int);

template <class T>
Kernel<T> lanesAvx2(const Product& p) {
    static constexpr LanesTable<T, simd::Avx2> t;
    return t.of(p);
}
template Kernel<float> lanesAvx2<float>(const Product&);

}  // namespace qel::mul::shapes
