// The blocked kernel at the AVX2 width; entered only where simd::useAvx2().
#include "mul_blocked_kernels.h"

namespace qel::mul::blocked {

template <class T>
bool runAvx2(const shapes::Job<T>& job, int n, int k) {
    return blockedRows<T, simd::Avx2>(job, n, k);
}
template bool runAvx2<float>(const shapes::Job<float>&, int, int);
template bool runAvx2<double>(const shapes::Job<double>&, int, int);

}  // namespace qel::mul::blocked
