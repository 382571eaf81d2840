// The 32-byte steps of the element-wise runs (runs.h), compiled for AVX2 and
// reached only where simd::useAvx2() holds.
#include <immintrin.h>

#include <type_traits>

#include "elementwise/runs.h"

namespace qel {
namespace {

template <class T>
struct Wide;
template <>
struct Wide<float> {
    static constexpr int kCount = 8;
    static __m256 load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, __m256 v) { _mm256_storeu_ps(p, v); }
    // The instruction's first operand held: of two NaNs, its own is the result.
    static __m256 sum(__m256 first, __m256 second) {
        __m256 r;
        asm("vaddps %2, %1, %0" : "=x"(r) : "x"(first), "x"(second));
        return r;
    }
};
template <>
struct Wide<double> {
    static constexpr int kCount = 4;
    static __m256d load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, __m256d v) { _mm256_storeu_pd(p, v); }
    static __m256d sum(__m256d first, __m256d second) {
        __m256d r;
        asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(first), "x"(second));
        return r;
    }
};

// a op b as the 16-byte steps' instructions form it: a sum takes the second
// source as its first operand, so that of two NaNs the second source's is the
// result there and here.
template <class Op, class T, class V>
V apply(V x, V y) {
    if constexpr (std::is_same_v<Op, OpAdd>) return Wide<T>::sum(y, x);
    else return Op::template pack<T>(x, y);
}

}  // namespace

template <class Op, class T>
Off opRunWide(const T* a, const T* b, T* d, Off len) {
    using W = Wide<T>;
    constexpr Off step = 2 * W::kCount;
    Off i = 0;
    for (; i + step <= len; i += step) {
        const auto x0 = W::load(a + i), x1 = W::load(a + i + W::kCount);
        const auto y0 = W::load(b + i), y1 = W::load(b + i + W::kCount);
        W::store(d + i, apply<Op, T>(x0, y0));
        W::store(d + i + W::kCount, apply<Op, T>(x1, y1));
    }
    return i;
}

template Off opRunWide<OpAdd, float>(const float*, const float*, float*, Off);
template Off opRunWide<OpAdd, double>(const double*, const double*, double*, Off);
template Off opRunWide<OpSub, float>(const float*, const float*, float*, Off);
template Off opRunWide<OpSub, double>(const double*, const double*, double*, Off);

}  // namespace qel
