// The blocked kernel at the SSE width.
#include "mul_blocked_kernels.h"

namespace qel::mul::blocked {

template <class T>
bool runSse(const shapes::Job<T>& job, int n, int k) {
    return blockedRows<T, simd::Sse>(job, n, k);
}
template bool runSse<float>(const shapes::Job<float>&, int, int);
template bool runSse<double>(const shapes::Job<double>&, int, int);

}  // namespace qel::mul::blocked
