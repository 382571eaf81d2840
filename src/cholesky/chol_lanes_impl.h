// The lane kernels over V = simd::Vec<T, W>. Included only by the unit of
// each width; everything here has internal linkage, so every instantiation
// belongs to its unit.
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

#include "chol_factor.h"
#include "chol_lanes.h"
#include "fixed_orders.h"
#include "simd.h"

namespace qel::chol::lanes {
namespace {

using Off = std::ptrdiff_t;

template <class T>
inline T* atBytes(T* p, Off bytes) {
    return reinterpret_cast<T*>(reinterpret_cast<std::conditional_t<std::is_const_v<T>, const char, char>*>(p) +
                                bytes);
}

// (V only ties the instantiation to its unit.)
template <class V, class T>
inline T* objectAt(const LaneObjs<T>& o, int k) {
    return o.pp ? atBytes(o.pp[k], o.step) : atBytes(o.base, k * o.step);
}

// D = 1/sqrt(d) per lane, as recipSqrt gives it for one value.
template <class V>
inline V recipSqrtLanes(V d) {
    using T = typename V::Elem;
    if constexpr (sizeof(T) == 8) {
        return V(1.0) / sqrt(d);
    } else {
        const V r = simd::rsqrtEstimate(d);
        V res = (r * (((d * r) * r) - V(3.0f))) * V(-0.5f);
        const V a = abs(d);
        const int wide = bits(andNot(a < V(1.17549435e-38f), d == V(0.0f)) | (a == V(__builtin_inff())));
        if (wide) {
            alignas(64) T dv[V::kCount], rv[V::kCount];
            d.store(dv);
            res.store(rv);
            for (int l = 0; l < V::kCount; ++l)
                if (wide >> l & 1) rv[l] = recipSqrtWide<V>(dv[l]);
            res = V::load(rv);
        }
        return res;
    }
}

// Row i of the W matrices at p[l] (row stride rs), columns 0..i, into r[0..i].
template <class V, int N, class T>
inline void loadLower(const T* const* p, Off rs, V (&r)[N][N]) {
    unroll<N>([&](auto I) {
        constexpr int i = I;
        const T* rows[V::kCount];
        for (int l = 0; l < V::kCount; ++l) rows[l] = atBytes(p[l], i * rs);
        simd::loadRow<i + 1>(rows, r[i]);
    });
}

// ---- decomposition ---------------------------------------------------------------

// Stores rows 0..N-1 of the W lanes of one group.
template <class V, int N>
inline void storeLower(const V (&l)[N][N], typename V::Elem* const* f, Off frs) {
    unroll<N>([&](auto I) {
        constexpr int i = I;
        typename V::Elem* rows[V::kCount];
        for (int q = 0; q < V::kCount; ++q) rows[q] = atBytes(f[q], i * frs);
        simd::storeRow<i + 1>(l[i], rows);
    });
}

// Factors G groups of W matrices side by side (independent chains of
// square roots and divisions overlap); returns G*W when all passed and were
// stored, else the index of the first failing matrix, those before it stored.
template <class V, int N, int G>
inline int factorGroups(const typename V::Elem* const* a, Off ars, typename V::Elem* const* f, Off frs) {
    using T = typename V::Elem;
    constexpr int W = V::kCount;
    V l[G][N][N];
    for (int g = 0; g < G; ++g) loadLower<V, N>(a + g * W, ars, l[g]);
    const V zero(T(0));
    int fail[G] = {};
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < i; ++j)
            for (int g = 0; g < G; ++g) {
                V s = l[g][i][j];
                for (int k = 0; k < j; ++k) s = s - l[g][i][k] * l[g][j][k];
                l[g][i][j] = s * l[g][j][j];
            }
        for (int g = 0; g < G; ++g) {
            V d = l[g][i][i];
            for (int k = 0; k < i; ++k) d = d - l[g][i][k] * l[g][i][k];
            fail[g] |= bits(d <= zero);
            l[g][i][i] = recipSqrtLanes<V>(d);
        }
    }
    for (int g = 0; g < G; ++g) {
        if (fail[g] == 0) {
            storeLower<V, N>(l[g], f + g * W, frs);
            continue;
        }
        const int first = __builtin_ctz(unsigned(fail[g]));
        for (int i = 0; i < N; ++i)
            for (int j = 0; j <= i; ++j) {
                alignas(64) T v[W];
                l[g][i][j].store(v);
                for (int q = 0; q < first; ++q) atBytes(f[g * W + q], i * frs)[j] = v[q];
            }
        return g * W + first;
    }
    return G * W;
}

// Steps of G groups while they fit.
template <class V, int N, int G>
inline int decompGroups(const LaneObjs<const typename V::Elem>& a, Off ars, const LaneObjs<typename V::Elem>& f, Off frs,
                        int count) {
    int k = 0;
    using T = typename V::Elem;
    constexpr int S = G * V::kCount;
    for (; k + S <= count; k += S) {
        const T* ap[S];
        T* fp[S];
        for (int l = 0; l < S; ++l) {
            ap[l] = objectAt<V>(a, k + l);
            fp[l] = objectAt<V>(f, k + l);
        }
        const int done = factorGroups<V, N, G>(ap, ars, fp, frs);
        if (done < S) return k + done;
    }
    return k;
}

// ---- solves (backward sums from k = n-1 down, as every fixed-order path
// of the array kernels with unit element strides) -------------------------------

template <class V, int N>
inline void solveLanes(const V (&F)[N][N], const typename V::Elem* const* b, typename V::Elem* const* x) {
    V y[N], xx[N];
    simd::loadRow<N>(b, y);
    for (int i = 0; i < N; ++i) {
        V s = y[i];
        for (int j = 0; j < i; ++j) s = s - F[i][j] * y[j];
        y[i] = s * F[i][i];
    }
    for (int i = N - 1; i >= 0; --i) {
        V s = y[i];
        for (int k = N - 1; k > i; --k) s = s - F[k][i] * xx[k];
        xx[i] = s * F[i][i];
    }
    simd::storeRow<N>(xx, x);
}

template <class V, class T>
inline void vectorsAt(const LaneObjs<T>& o, int k, T** p) {
    for (int l = 0; l < V::kCount; ++l) p[l] = objectAt<V>(o, k + l);
}

template <class V, int N>
inline int solveMvaGroups(const typename V::Elem* f, Off frs, const LaneObjs<const typename V::Elem>& b,
                          const LaneObjs<typename V::Elem>& x, int count) {
    using T = typename V::Elem;
    V F[N][N];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= i; ++j) F[i][j] = V(atBytes(f, i * frs)[j]);
    int k = 0;
    for (; k + V::kCount <= count; k += V::kCount) {
        const T* bp[V::kCount];
        T* xp[V::kCount];
        vectorsAt<V>(b, k, bp);
        vectorsAt<V>(x, k, xp);
        solveLanes<V, N>(F, bp, xp);
    }
    return k;
}

template <class V, int N>
inline int solveMavaGroups(const LaneObjs<const typename V::Elem>& f, Off frs, const LaneObjs<const typename V::Elem>& b,
                           const LaneObjs<typename V::Elem>& x, int count) {
    using T = typename V::Elem;
    int k = 0;
    for (; k + V::kCount <= count; k += V::kCount) {
        const T* fp[V::kCount];
        const T* bp[V::kCount];
        T* xp[V::kCount];
        vectorsAt<V>(f, k, fp);
        vectorsAt<V>(b, k, bp);
        vectorsAt<V>(x, k, xp);
        V F[N][N];
        loadLower<V, N>(fp, frs, F);
        solveLanes<V, N>(F, bp, xp);
    }
    return k;
}

}  // namespace
}  // namespace qel::chol::lanes

// The three steps of register width W for element type T (V its lanes).
#define QEL_CHOL_LANE_STEPS_OF(W, T)                                                                             \
    int qel::chol::decompLanes##W(const LaneObjs<const T>& a, std::ptrdiff_t ars, const LaneObjs<T>& f,          \
                                  std::ptrdiff_t frs, int order, int count) {                                    \
        using V = simd::Vec<T, simd::W>;                                                                         \
        return byFixedOrder(                                                                                     \
            order, [&]<int N>() { return lanes::decompGroups<V, N, kDecompGroups<T>>(a, ars, f, frs, count); }, \
            [] { return 0; });                                                                                   \
    }                                                                                                            \
    int qel::chol::solveMvaLanes##W(const T* f, std::ptrdiff_t frs, const LaneObjs<const T>& b,                  \
                                    const LaneObjs<T>& x, int order, int count) {                                \
        using V = simd::Vec<T, simd::W>;                                                                         \
        return byFixedOrder(                                                                                     \
            order, [&]<int N>() { return lanes::solveMvaGroups<V, N>(f, frs, b, x, count); }, [] { return 0; }); \
    }                                                                                                            \
    int qel::chol::solveMavaLanes##W(const LaneObjs<const T>& f, std::ptrdiff_t frs, const LaneObjs<const T>& b, \
                                     const LaneObjs<T>& x, int order, int count) {                               \
        using V = simd::Vec<T, simd::W>;                                                                         \
        return byFixedOrder(                                                                                     \
            order, [&]<int N>() { return lanes::solveMavaGroups<V, N>(f, frs, b, x, count); }, [] { return 0; });  \
    }
// Both element types at width W: the unit of that width defines them.
#define QEL_CHOL_DEFINE_LANE_STEPS(W) QEL_CHOL_LANE_STEPS_OF(W, float) QEL_CHOL_LANE_STEPS_OF(W, double)
