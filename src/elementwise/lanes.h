// The SSE layer of the element-wise sums: registers of each element type and
// one run loop. Loads and stores move exactly 1, 2 or 4 floats or 1 or 2
// doubles, so a run of any length is covered without touching a byte beyond
// its last element.
#pragma once
#include <emmintrin.h>

#include <cstddef>
#include <type_traits>

#include "forms.h"

namespace qel {

template <class T>
struct Simd;

template <>
struct Simd<float> {
    using V = __m128;
    static constexpr int kWidth = 4;
    template <int n, bool Aligned = false>
    static V load(const float* p) {
        static_assert(n == 1 || n == 2 || n == 4);
        if constexpr (n == 4) return Aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
        else if constexpr (n == 2) return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
        else return _mm_load_ss(p);
    }
    template <int n, bool Aligned = false>
    static void store(float* p, V v) {
        static_assert(n == 1 || n == 2 || n == 4);
        if constexpr (n == 4) Aligned ? _mm_store_ps(p, v) : _mm_storeu_ps(p, v);
        else if constexpr (n == 2) _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(v));
        else _mm_store_ss(p, v);
    }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V splat(float v) { return _mm_set1_ps(v); }
};

template <>
struct Simd<double> {
    using V = __m128d;
    static constexpr int kWidth = 2;
    template <int n, bool Aligned = false>
    static V load(const double* p) {
        static_assert(n == 1 || n == 2);
        if constexpr (n == 2) return Aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
        else return _mm_load_sd(p);
    }
    template <int n, bool Aligned = false>
    static void store(double* p, V v) {
        static_assert(n == 1 || n == 2);
        if constexpr (n == 2) Aligned ? _mm_store_pd(p, v) : _mm_storeu_pd(p, v);
        else _mm_store_sd(p, v);
    }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V splat(double v) { return _mm_set1_pd(v); }
};

// Operands of the run loop: a pointer to adjacent elements, or one value for
// all of them.
template <class T>
inline typename Simd<T>::V packAt(const T* p, Off i) {
    return Simd<T>::template load<Simd<T>::kWidth>(p + i);
}
template <class T>
inline typename Simd<T>::V packAt(std::type_identity_t<T> v, Off) {
    return Simd<T>::splat(v);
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
inline typename Simd<T>::V partAt(const T* p, Off i) {
    return Simd<T>::template load<n>(p + i);
}
template <class T, int n>
inline typename Simd<T>::V partAt(std::type_identity_t<T> v, Off) {
    return Simd<T>::splat(v);
}

// The element-wise operation of a run, kept in operand order (a op b), on
// registers and on single elements alike.
struct OpAdd {
    template <class T>
    static T elem(T a, T b) { return a + b; }
    template <class T, class V>
    static V pack(V a, V b) { return Simd<T>::add(a, b); }
};
struct OpSub {
    template <class T>
    static T elem(T a, T b) { return a - b; }
    template <class T, class V>
    static V pack(V a, V b) { return Simd<T>::sub(a, b); }
};

// d[i] = a[i] op b[i] for i < len: two registers per step, one more where it
// fits, then a pair of floats and a single element. Each step reads its
// sources before it stores, so a destination equal to a source is fine; a
// partial overlap is not.
template <class Op, class T, class X, class Y>
[[gnu::always_inline]] inline void opRun(X a, Y b, T* d, Off len) {
    using S = Simd<T>;
    constexpr int W = S::kWidth;
    auto f = [](auto x, auto y) { return Op::template pack<T>(x, y); };
    Off i = 0;
    for (; i + 2 * W <= len; i += 2 * W) {
        const auto x0 = packAt<T>(a, i), x1 = packAt<T>(a, i + W);
        const auto y0 = packAt<T>(b, i), y1 = packAt<T>(b, i + W);
        S::template store<W>(d + i, f(x0, y0));
        S::template store<W>(d + i + W, f(x1, y1));
    }
    if (i + W <= len) {
        S::template store<W>(d + i, f(packAt<T>(a, i), packAt<T>(b, i)));
        i += W;
    }
    if constexpr (W == 4) {
        if (i + 2 <= len) {
            S::template store<2>(d + i, f(partAt<T, 2>(a, i), partAt<T, 2>(b, i)));
            i += 2;
        }
    }
    if (i < len) S::template store<1>(d + i, f(partAt<T, 1>(a, i), partAt<T, 1>(b, i)));
}

template <class T, class X, class Y>
[[gnu::always_inline]] inline void addRun(X a, Y b, T* d, Off len) {
    opRun<OpAdd, T>(a, b, d, len);
}

}  // namespace qel
