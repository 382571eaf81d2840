// The lane kernels over a register-width policy V (chol_width.h). Included
// only by the translation unit of each width, whose policies have internal
// linkage, so every instantiation here belongs to its unit.
#pragma once
#include <cstddef>
#include <utility>

#include "chol_factor.h"
#include "chol_lanes.h"
#include "chol_width.h"

namespace qel::chol::lanes {
namespace {

using width::atBytes;
using Off = std::ptrdiff_t;

template <int N, class F>
inline void staticFor(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(std::integral_constant<int, I>{}), ...);
    }(std::make_integer_sequence<int, N>{});
}

template <class V, class T>
inline T* objectAt(const LaneObjs<T>& o, int k) {
    return o.pp ? atBytes(o.pp[k], o.step) : atBytes(o.base, k * o.step);
}

// D = 1/sqrt(d) per lane, as recipSqrt gives it for one value.
template <class V>
inline typename V::R recipSqrtLanes(typename V::R d) {
    using T = typename V::T;
    if constexpr (sizeof(T) == 8) {
        return V::div(V::set1(1.0), V::sqrt(d));
    } else {
        const auto r = V::rsqrtEstimate(d);
        auto res = V::mul(V::mul(r, V::sub(V::mul(V::mul(d, r), r), V::set1(3.0f))), V::set1(-0.5f));
        const auto a = V::abs(d);
        const int wide = (V::lt(a, V::set1(1.17549435e-38f)) & ~V::eq(d, V::set1(0.0f))) |
                         V::eq(a, V::set1(__builtin_inff()));
        if (wide) {
            T dv[V::W], rv[V::W];
            V::spill(dv, d);
            V::spill(rv, res);
            for (int l = 0; l < V::W; ++l)
                if (wide >> l & 1) rv[l] = recipSqrtWide<V>(dv[l]);
            res = V::fill(rv);
        }
        return res;
    }
}

// Row i of the W matrices at p[l] (row stride rs), columns 0..i, into r[0..i].
template <class V, int N, class T, class R>
inline void loadLower(const T* const* p, Off rs, R (&r)[N][N]) {
    staticFor<N>([&](auto I) {
        constexpr int i = I;
        const T* rows[V::W];
        for (int l = 0; l < V::W; ++l) rows[l] = atBytes(p[l], i * rs);
        V::template loadRows<i + 1>(rows, r[i]);
    });
}

// ---- decomposition ---------------------------------------------------------------

// Factors W matrices; returns W when all passed and were stored, else the
// index of the first failing lane, the lanes before it stored.
template <class V, int N>
inline int factorGroup(const typename V::T* const* a, Off ars, typename V::T* const* f, Off frs) {
    using T = typename V::T;
    using R = typename V::R;
    R l[N][N];
    loadLower<V, N>(a, ars, l);
    const R zero = V::set1(T(0));
    int fail = 0;
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < i; ++j) {
            R s = l[i][j];
            for (int k = 0; k < j; ++k) s = V::sub(s, V::mul(l[i][k], l[j][k]));
            l[i][j] = V::mul(s, l[j][j]);
        }
        R d = l[i][i];
        for (int k = 0; k < i; ++k) d = V::sub(d, V::mul(l[i][k], l[i][k]));
        fail |= V::le(d, zero);
        l[i][i] = recipSqrtLanes<V>(d);
    }
    if (fail == 0) {
        staticFor<N>([&](auto I) {
            constexpr int i = I;
            T* rows[V::W];
            for (int q = 0; q < V::W; ++q) rows[q] = atBytes(f[q], i * frs);
            V::template storeRows<i + 1>(rows, l[i]);
        });
        return V::W;
    }
    const int first = __builtin_ctz(unsigned(fail));
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= i; ++j) {
            T v[V::W];
            V::spill(v, l[i][j]);
            for (int q = 0; q < first; ++q) atBytes(f[q], i * frs)[j] = v[q];
        }
    return first;
}

template <class V, int N>
inline int decompGroups(const LaneObjs<const typename V::T>& a, Off ars, const LaneObjs<typename V::T>& f, Off frs,
                        int count) {
    using T = typename V::T;
    int k = 0;
    for (; k + V::W <= count; k += V::W) {
        const T* ap[V::W];
        T* fp[V::W];
        for (int l = 0; l < V::W; ++l) {
            ap[l] = objectAt<V>(a, k + l);
            fp[l] = objectAt<V>(f, k + l);
        }
        const int done = factorGroup<V, N>(ap, ars, fp, frs);
        if (done < V::W) return k + done;
    }
    return k;
}

// ---- solves (backward sums from k = n-1 down, as every fixed-order path
// of the array kernels with unit element strides) -------------------------------

template <class V, int N, class R>
inline void solveLanes(const R (&F)[N][N], const typename V::T* const* b, typename V::T* const* x) {
    R y[N], xx[N];
    V::template loadRows<N>(b, y);
    for (int i = 0; i < N; ++i) {
        R s = y[i];
        for (int j = 0; j < i; ++j) s = V::sub(s, V::mul(F[i][j], y[j]));
        y[i] = V::mul(s, F[i][i]);
    }
    for (int i = N - 1; i >= 0; --i) {
        R s = y[i];
        for (int k = N - 1; k > i; --k) s = V::sub(s, V::mul(F[k][i], xx[k]));
        xx[i] = V::mul(s, F[i][i]);
    }
    V::template storeRows<N>(x, xx);
}

template <class V, class T>
inline void vectorsAt(const LaneObjs<T>& o, int k, T** p) {
    for (int l = 0; l < V::W; ++l) p[l] = objectAt<V>(o, k + l);
}

template <class V, int N>
inline int solveMvaGroups(const typename V::T* f, Off frs, const LaneObjs<const typename V::T>& b,
                          const LaneObjs<typename V::T>& x, int count) {
    using T = typename V::T;
    typename V::R F[N][N];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= i; ++j) F[i][j] = V::set1(atBytes(f, i * frs)[j]);
    int k = 0;
    for (; k + V::W <= count; k += V::W) {
        const T* bp[V::W];
        T* xp[V::W];
        vectorsAt<V>(b, k, bp);
        vectorsAt<V>(x, k, xp);
        solveLanes<V, N>(F, bp, xp);
    }
    return k;
}

template <class V, int N>
inline int solveMavaGroups(const LaneObjs<const typename V::T>& f, Off frs, const LaneObjs<const typename V::T>& b,
                           const LaneObjs<typename V::T>& x, int count) {
    using T = typename V::T;
    int k = 0;
    for (; k + V::W <= count; k += V::W) {
        const T* fp[V::W];
        const T* bp[V::W];
        T* xp[V::W];
        vectorsAt<V>(f, k, fp);
        vectorsAt<V>(b, k, bp);
        vectorsAt<V>(x, k, xp);
        typename V::R F[N][N];
        loadLower<V, N>(fp, frs, F);
        solveLanes<V, N>(F, bp, xp);
    }
    return k;
}

// Orders 3 to 6 as compile-time constants; other orders do nothing.
template <class F>
inline int byOrder(int order, F&& f) {
    switch (order) {
        case 3: return f(std::integral_constant<int, 3>{});
        case 4: return f(std::integral_constant<int, 4>{});
        case 5: return f(std::integral_constant<int, 5>{});
        case 6: return f(std::integral_constant<int, 6>{});
        default: return 0;
    }
}

}  // namespace
}  // namespace qel::chol::lanes

// The three steps of width policy V for element type T, named by `suffix`.
#define QEL_CHOL_DEFINE_LANE_STEPS(suffix, V, T)                                                             \
    int qel::chol::decompLanes##suffix(const LaneObjs<const T>& a, std::ptrdiff_t ars, const LaneObjs<T>& f, \
                                       std::ptrdiff_t frs, int order, int count) {                           \
        return lanes::byOrder(order, [&](auto n) { return lanes::decompGroups<V, n>(a, ars, f, frs, count); }); \
    }                                                                                                        \
    int qel::chol::solveMvaLanes##suffix(const T* f, std::ptrdiff_t frs, const LaneObjs<const T>& b,         \
                                         const LaneObjs<T>& x, int order, int count) {                       \
        return lanes::byOrder(order, [&](auto n) { return lanes::solveMvaGroups<V, n>(f, frs, b, x, count); }); \
    }                                                                                                        \
    int qel::chol::solveMavaLanes##suffix(const LaneObjs<const T>& f, std::ptrdiff_t frs,                    \
                                          const LaneObjs<const T>& b, const LaneObjs<T>& x, int order,       \
                                          int count) {                                                       \
        return lanes::byOrder(order,                                                                         \
                              [&](auto n) { return lanes::solveMavaGroups<V, n>(f, frs, b, x, count); });    \
    }
