// Four-object steps of the 32f contiguous kernels: lane i of each 4-lane
// value holds object k+i, and every lane performs exactly the operations of
// the one-at-a-time path (the same order tree, products, differences and
// correctly rounded square roots), so the results are the same bits. Each
// object's elements are loaded exactly: a 3-element vector is one 8-byte and
// one 4-byte load, nothing beyond its last element is read or written.
#pragma once
#include <xmmintrin.h>

#include <type_traits>

#include "vecops/vecops_sum.h"
#include "vecops/vecops_views.h"

namespace qel::vec::sse {

using V = __m128;

// Views whose objects are runs of adjacent 32f elements.
template <class X>
constexpr bool kRun = std::is_same_v<X, RunS<const float>> || std::is_same_v<X, RunL<const float>> ||
                      std::is_same_v<X, RunS<float>> || std::is_same_v<X, RunL<float>>;
template <class X>
constexpr bool kHeld = false;
template <int N>
constexpr bool kHeld<Held<float, N>> = true;

inline V load3(const float* p) {
    const V lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    return _mm_movelh_ps(lo, _mm_load_ss(p + 2));
}

// Four packed 3-vectors are exactly 48 adjacent bytes: three loads, then
// lanes regrouped so that x[j] holds element j of each.
inline void gatherPacked3(const float* p, V* x) {
    const V m0 = _mm_loadu_ps(p), m1 = _mm_loadu_ps(p + 4), m2 = _mm_loadu_ps(p + 8);
    const V u = _mm_shuffle_ps(m1, m2, _MM_SHUFFLE(1, 1, 2, 2));
    x[0] = _mm_shuffle_ps(m0, u, _MM_SHUFFLE(2, 0, 3, 0));
    const V v = _mm_shuffle_ps(m0, m1, _MM_SHUFFLE(0, 0, 1, 1));
    const V w = _mm_shuffle_ps(m1, m2, _MM_SHUFFLE(2, 2, 3, 3));
    x[1] = _mm_shuffle_ps(v, w, _MM_SHUFFLE(2, 0, 2, 0));
    const V q = _mm_shuffle_ps(m0, m1, _MM_SHUFFLE(1, 1, 2, 2));
    x[2] = _mm_shuffle_ps(q, m2, _MM_SHUFFLE(3, 0, 2, 0));
}

// x[j] = element j of objects k .. k+3, for j < N (N 3 to 6).
template <int N, class R>
inline void gather(const R& r, int k, V* x) {
    if constexpr (N == 3 && (std::is_same_v<R, RunS<const float>> || std::is_same_v<R, RunS<float>>)) {
        if (r.objStride == 12) return gatherPacked3(&r.at(k, 0), x);
    }
    const float* o[4] = {&r.at(k, 0), &r.at(k + 1, 0), &r.at(k + 2, 0), &r.at(k + 3, 0)};
    V r0, r1, r2, r3;
    if constexpr (N == 3) {
        r0 = load3(o[0]), r1 = load3(o[1]), r2 = load3(o[2]), r3 = load3(o[3]);
    } else {
        r0 = _mm_loadu_ps(o[0]), r1 = _mm_loadu_ps(o[1]), r2 = _mm_loadu_ps(o[2]), r3 = _mm_loadu_ps(o[3]);
    }
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    x[0] = r0, x[1] = r1, x[2] = r2;
    if constexpr (N >= 4) x[3] = r3;
    for (int j = 4; j < N; ++j) x[j] = _mm_setr_ps(o[0][j], o[1][j], o[2][j], o[3][j]);
}

// Element j of one vector in every lane, or of objects k .. k+3.
template <int N, class B>
inline void operand(const B& b, int k, V* x) {
    if constexpr (kHeld<B>) {
        for (int j = 0; j < N; ++j) x[j] = _mm_set1_ps(b.v[j]);
    } else {
        gather<N>(b, k, x);
    }
}

template <class Terms>
constexpr bool kSteps = false;
template <class A, class B>
constexpr bool kSteps<DotTerms<A, B>> = kRun<A> && (kRun<B> || kHeld<B>);
template <class A>
constexpr bool kSteps<SquareTerms<A>> = kRun<A>;

// p[j] = term j of objects k .. k+3.
template <int N, class A, class B>
inline void terms(const DotTerms<A, B>& t, int k, V* p) {
    V x[N], y[N];
    gather<N>(t.a, k, x);
    operand<N>(t.b, k, y);
    for (int j = 0; j < N; ++j) p[j] = _mm_mul_ps(x[j], y[j]);
}
template <int N, class A>
inline void terms(const SquareTerms<A>& t, int k, V* p) {
    V x[N];
    gather<N>(t.a, k, x);
    for (int j = 0; j < N; ++j) p[j] = _mm_mul_ps(x[j], x[j]);
}

// Objects [0, end) in steps of four; returns end.
template <class K, bool Root, int N, class Terms>
inline int fixedSteps(const Terms& t, float* dst, int count, int groupEnd) {
    const int end = count - count % 4;
    for (int k = 0; k < end; k += 4) {
        V p[N];
        terms<N>(t, k, p);
        V s;
        if constexpr (K::grouped.has(N)) s = k < groupEnd ? sumInOrder<K::grouped, N>(p) : sumInOrder<K::fixed, N>(p);
        else s = sumInOrder<K::fixed, N>(p);
        if constexpr (Root) s = _mm_sqrt_ps(s);
        _mm_storeu_ps(dst + k, s);
    }
    return end;
}

// Cross products of objects [0, end) in steps of four; returns end. Every
// object's inputs are read before any of its results is written.
template <class A, class B, class D>
inline int crossSteps(const A& a, const B& b, const D& d, int count) {
    const int end = count - count % 4;
    for (int k = 0; k < end; k += 4) {
        V x[3], y[3];
        operand<3>(a, k, x);
        operand<3>(b, k, y);
        V c0 = _mm_sub_ps(_mm_mul_ps(x[1], y[2]), _mm_mul_ps(x[2], y[1]));
        V c1 = _mm_sub_ps(_mm_mul_ps(x[2], y[0]), _mm_mul_ps(x[0], y[2]));
        V c2 = _mm_sub_ps(_mm_mul_ps(x[0], y[1]), _mm_mul_ps(x[1], y[0]));
        V c3 = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        const V out[4] = {c0, c1, c2, c3};
        for (int i = 0; i < 4; ++i) {
            float* q = &d.at(k + i, 0);
            _mm_storel_pi(reinterpret_cast<__m64*>(q), out[i]);
            _mm_store_ss(q + 2, _mm_movehl_ps(out[i], out[i]));
        }
    }
    return end;
}

}  // namespace qel::vec::sse
