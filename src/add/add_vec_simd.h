// SSE pieces of the vector additions. Loads and stores move exactly 1, 2 or 4
// floats and 1 or 2 doubles, so a vector of any length is covered without
// touching a byte beyond its last element.
#pragma once
#include <emmintrin.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace qel::addv {

template <class T>
struct Simd;

template <>
struct Simd<float> {
    using V = __m128;
    static constexpr int kWidth = 4;
    template <int n>
    static V load(const float* p) {
        static_assert(n == 1 || n == 2 || n == 4);
        if constexpr (n == 4) return _mm_loadu_ps(p);
        else if constexpr (n == 2) return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
        else return _mm_load_ss(p);
    }
    template <int n>
    static void store(float* p, V v) {
        static_assert(n == 1 || n == 2 || n == 4);
        if constexpr (n == 4) _mm_storeu_ps(p, v);
        else if constexpr (n == 2) _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(v));
        else _mm_store_ss(p, v);
    }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V splat(float v) { return _mm_set1_ps(v); }
};

template <>
struct Simd<double> {
    using V = __m128d;
    static constexpr int kWidth = 2;
    template <int n>
    static V load(const double* p) {
        static_assert(n == 1 || n == 2);
        if constexpr (n == 2) return _mm_loadu_pd(p);
        else return _mm_load_sd(p);
    }
    template <int n>
    static void store(double* p, V v) {
        static_assert(n == 1 || n == 2);
        if constexpr (n == 2) _mm_storeu_pd(p, v);
        else _mm_store_sd(p, v);
    }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V splat(double v) { return _mm_set1_pd(v); }
};

// A vector of N elements held in registers: full packs, then a pair of floats
// and a single element where N leaves them.
template <class T, int N>
struct Pieces {
    using S = Simd<T>;
    using V = typename S::V;
    static constexpr int kW = S::kWidth;
    static constexpr int kFull = N / kW;
    static constexpr int kRest = N % kW;
    static constexpr int kCount = kFull + (kRest >= 2 ? 1 : 0) + kRest % 2;
    static constexpr int size(int p) { return p < kFull ? kW : (p == kFull && kRest >= 2) ? 2 : 1; }
    static constexpr int offset(int p) {
        return p < kFull ? p * kW : kFull * kW + (p == kFull ? 0 : (kRest >= 2 ? 2 : 0));
    }

    V r[kCount];

    template <class F>
    static void each(F&& f) {
        [&]<std::size_t... P>(std::index_sequence<P...>) {
            (f(std::integral_constant<int, static_cast<int>(P)>{}), ...);
        }(std::make_index_sequence<kCount>{});
    }

    static Pieces from(const T* p) {
        Pieces x;
        each([&](auto i) { x.r[i] = S::template load<size(decltype(i)::value)>(p + offset(i)); });
        return x;
    }
    static Pieces from(T v) {
        Pieces x;
        each([&](auto i) { x.r[i] = S::splat(v); });
        return x;
    }
    void store(T* p) const {
        each([&](auto i) { S::template store<size(decltype(i)::value)>(p + offset(i), r[i]); });
    }
    friend Pieces operator+(const Pieces& a, const Pieces& b) {
        Pieces x;
        each([&](auto i) { x.r[i] = S::add(a.r[i], b.r[i]); });
        return x;
    }
};

// Operands of the packed loops: a pointer to a vector's elements or one value
// for all of them.
template <class T>
inline typename Simd<T>::V packAt(const T* p, int i) {
    return Simd<T>::template load<Simd<T>::kWidth>(p + i);
}
template <class T>
inline typename Simd<T>::V packAt(std::type_identity_t<T> v, int) {
    return Simd<T>::splat(v);
}
template <class T>
inline T elemAt(const T* p, int i) {
    return p[i];
}
template <class T>
inline T elemAt(std::type_identity_t<T> v, int) {
    return v;
}

// d[i] = a[i] + b[i] for i < len, two packs per step and the tail one element
// at a time. Each step reads its sources before it stores, so a destination
// equal to a source is fine; a partial overlap is not.
template <class T, class X, class Y>
void addRun(X a, Y b, T* d, int len) {
    using S = Simd<T>;
    constexpr int W = S::kWidth;
    int i = 0;
    for (; i + 2 * W <= len; i += 2 * W) {
        const auto x0 = packAt<T>(a, i), x1 = packAt<T>(a, i + W);
        const auto y0 = packAt<T>(b, i), y1 = packAt<T>(b, i + W);
        S::template store<W>(d + i, S::add(x0, y0));
        S::template store<W>(d + i + W, S::add(x1, y1));
    }
    if (i + W <= len) {
        S::template store<W>(d + i, S::add(packAt<T>(a, i), packAt<T>(b, i)));
        i += W;
    }
    for (; i < len; ++i) d[i] = elemAt<T>(a, i) + elemAt<T>(b, i);
}

}  // namespace qel::addv
