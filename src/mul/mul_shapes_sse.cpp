// The shape kernels at the SSE width, the kernel of a width, and the rows
// of matrix products the selector gives them.
#include "mul_blocked.h"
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
Kernel<T> shapeKernel(Width w, int n, int k) {
    return w == Width::Avx2 ? kernelAvx2<T>(n, k) : kernelSse<T>(n, k);
}
template Kernel<float> shapeKernel<float>(Width, int, int);
template Kernel<double> shapeKernel<double>(Width, int, int);

template <class T>
Kernel<T> lanesSse(const Product& p) {
    static constexpr LanesTable<T, simd::Sse> t;
    return t.of(p);
}
template Kernel<float> lanesSse<float>(const Product&);

template <class T>
Kernel<T> lanesKernel(const Product& p) {
    return p.width == Width::Avx2 ? lanesAvx2<T>(p) : lanesSse<T>(p);
}
template Kernel<float> lanesKernel<float>(const Product&);

}  // namespace qel::mul::shapes
