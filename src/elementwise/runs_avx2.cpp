// The 32-byte steps of the element-wise runs (runs.h), compiled for AVX2 and
// reached only where simd::useAvx2() holds.
#include <type_traits>

#include "elementwise/runs.h"

namespace qel {
namespace {

template <class T>
struct WideOf {
    typedef T type __attribute__((vector_size(32)));
};
template <class T>
using Wide = typename WideOf<T>::type;

template <class T>
Wide<T> load(const T* p) {
    Wide<T> v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
void store(T* p, Wide<T> v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// a op b as the 16-byte steps' instructions form it: a sum takes the second
// source as the instruction's first operand, whose NaN is the result of two
// NaNs there and here.
template <class Op, class T>
Wide<T> apply(Wide<T> a, Wide<T> b) {
    if constexpr (std::is_same_v<Op, OpAdd>) {
        Wide<T> r;
        if constexpr (sizeof(T) == 4) asm("vaddps %2, %1, %0" : "=x"(r) : "x"(b), "x"(a));
        else asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(b), "x"(a));
        return r;
    } else {
        return Op::template pack<T>(a, b);
    }
}

}  // namespace

template <class Op, class T>
Off opRunWide(const T* a, const T* b, T* d, Off len) {
    constexpr Off n = 32 / sizeof(T);
    Off i = 0;
    for (; i + 2 * n <= len; i += 2 * n) {
        const Wide<T> x0 = load(a + i), x1 = load(a + i + n), y0 = load(b + i), y1 = load(b + i + n);
        store(d + i, apply<Op, T>(x0, y0));
        store(d + i + n, apply<Op, T>(x1, y1));
    }
    return i;
}

template Off opRunWide<OpAdd, float>(const float*, const float*, float*, Off);
template Off opRunWide<OpAdd, double>(const double*, const double*, double*, Off);
template Off opRunWide<OpSub, float>(const float*, const float*, float*, Off);
template Off opRunWide<OpSub, double>(const double*, const double*, double*, Off);

}  // namespace qel
