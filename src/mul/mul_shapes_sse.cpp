// The shape kernels at the SSE width, and the choice of width per call.
#include "mul_blocked.h"
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

template <class T>
Kernel<T> kernelSse(int n, int k) {
    static constexpr Table<T, simd::Sse> t;
    return t.at[n - 1][k - 1];
}
template Kernel<float> kernelSse<float>(int, int);
template Kernel<double> kernelSse<double>(int, int);

template <class T>
bool runShape(const Job<T>& job, int n, int k) {
    if (n < 1 || k < 1) return false;
    // Past the shape kernels: the blocked kernel (the general row).
    if (n > kMax || k > kMax) return blocked::run<T>(job, n, k);
    if (job.count > 0) (simd::useAvx2() ? kernelAvx2<T>(n, k) : kernelSse<T>(n, k))(job);
    return true;
}
template bool runShape<float>(const Job<float>&, int, int);
template bool runShape<double>(const Job<double>&, int, int);

}  // namespace qel::mul::shapes
