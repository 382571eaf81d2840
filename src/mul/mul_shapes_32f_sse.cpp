// The 32f shape kernels of the narrow columns and the lanes kernels at the
// SSE width.
#include "mul_shapes_lanes.h"

namespace qel::mul::shapes {

extern template Kernel<float> wideKernel<float, simd::Sse>(int, int);

template <class T>
Kernel<T> kernelSse(int n, int k) {
    return shapeKernel<T, simd::Sse>(n, k);
}
template Kernel<float> kernelSse<float>(int, int);

template <class T>
Kernel<T> lanesSse(const Product& p) {
    static constexpr LanesTable<T, simd::Sse> t;
    return t.of(p);
}
template Kernel<float> lanesSse<float>(const Product&);

}  // namespace qel::mul::shapes
