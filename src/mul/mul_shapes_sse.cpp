// The shape and lanes kernels at the SSE width.
#include "mul_shapes_lanes.h"

namespace qel::mul::shapes {

template <class T>
Kernel<T> kernelSse(int n, int k) {
    static constexpr Table<T, simd::Sse> t;
    return t.at[n - 1][k - 1];
}
template Kernel<float> kernelSse<float>(int, int);
template Kernel<double> kernelSse<double>(int, int);

template <class T>
Kernel<T> lanesSse(const Product& p) {
    static constexpr LanesTable<T, simd::Sse> t;
    return t.of(p);
}
template Kernel<float> lanesSse<float>(const Product&);

}  // namespace qel::mul::shapes
