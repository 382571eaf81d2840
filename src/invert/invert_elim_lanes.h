// Inversion on the general path (orders from 7) several matrices side by
// side, one per lane: each lane performs exactly invertGeneral's operations
// (invert_general.h) for its matrix: the determinant by elimination with
// partial pivoting, then every cofactor from its minor eliminated the same
// way, times the reciprocal of the determinant. The row each lane's search
// picks is exchanged in place of the general path's row indices, so every
// element meets the same operations in the same order. A lane whose matrix
// fails a test or leaves the range is not reported finished: the caller
// hands that matrix to the general path.
//
// The matrices come staged lane by lane (element (i, j) of lane l at
// a[(i * n + j) * kLanes + l]), so the kernel is one function per type and
// width whatever the views: invert_elim_sse.cpp and invert_elim_avx2.cpp
// define QEL_ELIM_KERNELS and instantiate it (the AVX2 width called only
// where simd::useAvx2() holds).
#pragma once
#include <limits>

#include "lane_pivot.h"
#include "simd.h"

namespace qel::inv::lane {

// The largest order the groups take: a group keeps its source, its minor
// and its results on the stack.
inline constexpr int kElimMax = 16;

template <class T, class W>
struct ElimGroups {
    static constexpr int kLanes = W::kBytes / int(sizeof(T));
    // Orders 7 .. kElimMax. x receives the inverses in a's layout; returns
    // the mask of the lanes finished in range.
    static int run(const T* a, int n, T* x);
};

#ifdef QEL_ELIM_KERNELS
}  // namespace qel::inv::lane
#include "invert/invert_closed.h"
namespace qel::inv::lane {
namespace {

template <class V>
struct Elim {
    using T = typename V::Elem;
    using M = simd::Mask<T, typename V::Width>;

    // The leading m x m block of w (pitch kElimMax) eliminated as eliminate()
    // does: the lanes still alive (no pivot below thr), the product of their
    // pivots in p, the parity in sign (+-1), and in outside the lanes of
    // which a pivot's reciprocal, before any failing pivot, is not normal.
    static M eliminate(V* w, int m, T thr, V& p, V& sign, M& outside) {
        using L = std::numeric_limits<T>;
        const V one(T(1)), vthr(thr), tiny(L::min()), big(L::max());
        M live = one == one;
        for (int j = 0; j + 1 < m; ++j) {
            V* row = w + j * kElimMax;
            const V pivot = simd::pivotStep<kElimMax>(w, j, m, vthr, sign, live);
            const V r = one / pivot;
            const V ar = abs(r);
            outside = outside | andNot(live, (ar >= tiny) & (ar <= big));
            for (int s = j + 1; s < m; ++s) {
                V* o = w + s * kElimMax;
                const V f = o[j] * r;
                for (int c = j + 1; c < m; ++c) o[c] = o[c] - row[c] * f;
            }
            p = select(live, p * pivot, p);
        }
        return live;
    }

    static M finite(V x) { return abs(x) <= V(std::numeric_limits<T>::max()); }

    static int run(const T* a, int n, T* x) {
        constexpr int L = V::kCount;
        const T thr = threshold<T>(n);
        const V one(T(1)), zero(T(0)), vthr(thr), minus(T(-1));
        V src[kElimMax * kElimMax], w[kElimMax * kElimMax];
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) src[i * kElimMax + j] = V::load(a + (i * n + j) * L);
        // Phase 1: the determinant, its test and reciprocal.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) w[i * kElimMax + j] = src[i * kElimMax + j];
        V p = one, sign = one;
        M outside = one != one;
        M ok = eliminate(w, n, thr, p, sign, outside);
        const V last = w[(n - 1) * kElimMax + n - 1];
        const V det = (p * last) * sign;
        const V rdet = one / det;
        const V ar = abs(rdet);
        using Lim = std::numeric_limits<T>;
        ok = andNot(ok, abs(det) <= vthr) & finite(det) & (ar >= V(Lim::min())) & (ar <= V(Lim::max()));
        ok = andNot(ok, outside);
        if (!any(ok)) return 0;
        // Phase 2: entry (l, k) from the minor without row k and column l.
        const int m = n - 1;
        for (int k = 0; k < n; ++k)
            for (int l = 0; l < n; ++l) {
                for (int h = 0, r = 0; h < n; ++h) {
                    if (h == k) continue;
                    for (int c = 0, o = 0; c < n; ++c)
                        if (c != l) w[r * kElimMax + o++] = src[h * kElimMax + c];
                    ++r;
                }
                V q = one, signm = one;
                M out = one != one;
                const M live = eliminate(w, m, thr, q, signm, out);
                const V lastm = w[(m - 1) * kElimMax + m - 1];
                const V cof = select(live & (abs(lastm) > vthr), (lastm * signm) * q, zero);
                const V v = cof * rdet;
                ok = andNot(ok, out) & finite(v);
                (((k + l) & 1) ? v * minus : v).store(x + (l * n + k) * L);
            }
        return simd::bits(ok);
    }
};

}  // namespace

template <class T, class W>
int ElimGroups<T, W>::run(const T* a, int n, T* x) {
    return Elim<simd::Vec<T, W>>::run(a, n, x);
}
#endif

}  // namespace qel::inv::lane
