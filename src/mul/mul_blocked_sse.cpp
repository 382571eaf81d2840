// The blocked kernel at the SSE width, and the choice of width per call.
#include "mul_blocked_kernels.h"
#include "mul_select.h"

namespace qel::mul::blocked {

template <class T>
bool runSse(const shapes::Job<T>& job, int n, int k) {
    return blockedRows<T, simd::Sse>(job, n, k);
}

template <class T>
bool run(const shapes::Job<T>& job, int n, int k) {
    if (job.count <= 0) return true;
    return registerWidth() == Width::Avx2 ? runAvx2<T>(job, n, k) : runSse<T>(job, n, k);
}
template bool run<float>(const shapes::Job<float>&, int, int);
template bool run<double>(const shapes::Job<double>&, int, int);
template bool runSse<float>(const shapes::Job<float>&, int, int);
template bool runSse<double>(const shapes::Job<double>&, int, int);

}  // namespace qel::mul::blocked
