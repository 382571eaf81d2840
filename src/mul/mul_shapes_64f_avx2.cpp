// The 64f shape kernels at the AVX2 width; entered only where simd::useAvx2().
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

template <class T>
Kernel<T> kernelAvx2(int n, int k) {
    static constexpr Table<T, simd::Avx2> t;
    return t.at[n - 1][k - 1];
}
template Kernel<double> kernelAvx2<double>(int, int);

}  // namespace qel::mul::shapes
