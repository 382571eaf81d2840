// The run loop of the element-wise operations on the SSE width of the lane
// layer (frame/simd.h): one register type per element type, and loads and
// stores of exactly 1, 2 or 4 floats or 1 or 2 doubles, so a run of any
// length is covered without touching a byte beyond its last element.
#pragma once
#include <cstddef>
#include <type_traits>

#include "forms.h"
#include "simd.h"
#include "streaming.h"

namespace qel {

// The register of the element-wise kernels.
template <class T>
using Reg = simd::Vec<T, simd::Sse>;

// Operands of the run loop: a pointer to adjacent elements, or one value for
// all of them.
template <class T>
inline Reg<T> packAt(const T* p, Off i) {
    return simd::loadPart<Reg<T>::kCount>(p + i);
}
template <class T>
inline Reg<T> packAt(std::type_identity_t<T> v, Off) {
    return Reg<T>(v);
}
template <class T>
inline T elemAt(const T* p, Off i) {
    return p[i];
}
template <class T>
inline T elemAt(std::type_identity_t<T> v, Off) {
    return v;
}
template <class T, int n>
inline Reg<T> partAt(const T* p, Off i) {
    return simd::loadPart<n>(p + i);
}
template <class T, int n>
inline Reg<T> partAt(std::type_identity_t<T> v, Off) {
    return Reg<T>(v);
}

// The element-wise operation of a run, kept in operand order (a op b), on
// registers and on single elements alike.
struct OpAdd {
    template <class T>
    static T elem(T a, T b) { return a + b; }
    template <class T, class V>
    static V pack(V a, V b) { return a + b; }
};
struct OpSub {
    template <class T>
    static T elem(T a, T b) { return a - b; }
    template <class T, class V>
    static V pack(V a, V b) { return a - b; }
};

// d[i] = a[i] op b[i] for i < len: two registers per step, one more where it
// fits, then a pair of floats and a single element. Each step reads its
// sources before it stores, so a destination equal to a source is fine; a
// partial overlap is not. S: the stores of whole registers (streaming: d on
// a 16-byte boundary).
template <class Op, class T, Store S = Store::Cached, class X, class Y>
[[gnu::always_inline]] inline void opRun(X a, Y b, T* d, Off len) {
    constexpr int W = Reg<T>::kCount;
    auto f = [](auto x, auto y) { return Op::template pack<T>(x, y); };
    Off i = 0;
    for (; i + 2 * W <= len; i += 2 * W) {
        const auto x0 = packAt<T>(a, i), x1 = packAt<T>(a, i + W);
        const auto y0 = packAt<T>(b, i), y1 = packAt<T>(b, i + W);
        storeAs<S, W>(d + i, f(x0, y0));
        storeAs<S, W>(d + i + W, f(x1, y1));
    }
    if (i + W <= len) {
        storeAs<S, W>(d + i, f(packAt<T>(a, i), packAt<T>(b, i)));
        i += W;
    }
    if constexpr (W == 4) {
        if (i + 2 <= len) {
            simd::storePart<2>(d + i, f(partAt<T, 2>(a, i), partAt<T, 2>(b, i)));
            i += 2;
        }
    }
    if (i < len) simd::storePart<1>(d + i, f(partAt<T, 1>(a, i), partAt<T, 1>(b, i)));
}

// The whole steps of two 32-byte registers of d[i] = a[i] op b[i] from the
// start of a run (runs_avx2.cpp, for processors with AVX2 alone); returns the
// elements done. Each step reads its sources before it stores.
template <class Op, class T>
Off opRunWide(const T* a, const T* b, T* d, Off len);

// Cached runs of two sources from this many bytes on take the 32-byte steps
// where the processor has them: a run held in the first-level cache moves
// twice the bytes an instruction.
inline constexpr Off kWideRunBytes = 256;

// The elements of a cached run done by the 32-byte steps: none for a
// constant operand, a short run or a processor without them.
template <class Op, class T, class X, class Y>
inline Off wideSteps(X a, Y b, T* d, Off n) {
    if constexpr (std::is_pointer_v<X> && std::is_pointer_v<Y>) {
        if (n * Off{sizeof(T)} >= kWideRunBytes && simd::useAvx2()) return opRunWide<Op, T>(a, b, d, n);
    }
    return 0;
}

// opRun over a whole dense destination, by the store policy of storeRun.
template <class Op, class T, class X, class Y>
inline void opRunDense(X a, Y b, T* d, Off len) {
    storeRun(d, len, {bytesOf(a, len), bytesOf(b, len)}, [&](auto s, Off i, Off n) {
        if constexpr (decltype(s)::value == Store::Cached) {
            const Off done = wideSteps<Op, T>(shifted(a, i), shifted(b, i), d + i, n);
            i += done;
            n -= done;
        }
        opRun<Op, T, decltype(s)::value>(shifted(a, i), shifted(b, i), d + i, n);
    });
}

template <class T, class X, class Y>
[[gnu::always_inline]] inline void addRun(X a, Y b, T* d, Off len) {
    opRun<OpAdd, T>(a, b, d, len);
}

}  // namespace qel
