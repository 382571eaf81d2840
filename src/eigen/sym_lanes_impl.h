// The symmetric eigen groups over V = simd::Vec<T, W>. Included only by the
// unit of each width; everything here has internal linkage, so every
// instantiation belongs to its unit.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "fixed_orders.h"
#include "simd.h"
#include "sym_lanes.h"
#include "sym_qlqr.h"

namespace qel::sym::lanes {
namespace {

using Off = std::ptrdiff_t;

template <class V>
using MaskOf = decltype(V() < V());

template <class V>
inline V at(int j) {
    return V(typename V::Elem(j));
}

// The exponent by which scaleNearOverflow scales an order-n matrix.
constexpr int nearOverflowBits(int n) {
    int bits = 0;
    for (int t = n; t > 0; t >>= 1) ++bits;
    return 8 + bits;
}

// |e|*0.5 <= eps as negligible() decides it: in double, which for 32f is
// |e| <= 2^-22 exactly.
template <class V>
inline MaskOf<V> negligibleLanes(V e) {
    using T = typename V::Elem;
    if constexpr (sizeof(T) == 4) return abs(e) <= V(T(2) * kEps<T>);
    else return abs(e) * V(0.5) <= V(kEps<T>);
}

template <class V>
inline MaskOf<V> inRange(V x, V lo, V hi) {
    return (x >= lo) & (x <= hi);
}

// The selection sort of sortDescending on lanes: vals[0..N) descending, the
// first strict maximum taken; swap(i, j) with per-lane index masks follows.
template <class V, int N, class Swap>
inline void sortLanes(V (&vals)[N], Swap&& swap) {
    unroll<N - 1>([&](auto I) {
        constexpr int i = I;
        V best = vals[i], j = at<V>(i);
        unroll<N - 1 - i>([&](auto T0) {
            constexpr int t = i + 1 + T0;
            const auto gt = vals[t] > best;
            best = select(gt, vals[t], best);
            j = select(gt, at<V>(t), j);
        });
        unroll<N - 1 - i>([&](auto T0) {
            constexpr int t = i + 1 + T0;
            vals[t] = select(j == at<V>(t), vals[i], vals[t]);
        });
        vals[i] = best;
        swap(i, j);
    });
}

// ---- eigenvalues ----------------------------------------------------------------

// tridiagonalise() of the array family on the lanes' working matrices a;
// bad collects the lanes that would scale a column.
template <class V, int N>
inline void reduceValues(V (&a)[N][N], MaskOf<V>& bad) {
    using T = typename V::Elem;
    const V zero(T(0)), two(T(2)), eps(kEps<T>);
    const V tiny(std::numeric_limits<T>::min()), big(kBigSquares<T>), huge(std::numeric_limits<T>::max());
    unroll<N - 2>([&](auto C) {
        constexpr int c = C;
        auto zeroBelow = zero == zero;
        QEL_UNROLL
        for (int r = c + 2; r < N; ++r) zeroBelow = zeroBelow & (a[r][c] == zero);
        V s = zero;
        QEL_UNROLL
        for (int r = c + 1; r < N; ++r) s = s + a[r][c] * a[r][c];
        const auto allZero = zeroBelow & (a[c + 1][c] == zero);
        bad = bad | andNot(~inRange(s, tiny, big), allZero);
        const V h = sqrt(s), x0 = a[c + 1][c];
        const auto skip = (s <= eps) | (abs(x0 - h) <= eps);
        const auto pos = x0 > eps, small = abs(x0) <= eps;
        const V v0n = select(pos, x0 + h, select(small, h, x0 - h));
        const V hn = select(pos, (s + x0 * h) * two, select(small, s + s, (s - x0 * h) * two));
        // a column the tolerances would skip that is not tridiagonal: the
        // exact reflector, where it is defined
        const V v0a = select(x0 >= zero, x0 + h, x0 - h);
        const V ha = (s + abs(x0) * h) * two;
        const auto altOk = (ha > zero) & (abs(two / ha) <= huge);
        const auto reflect = ~skip | andNot(altOk, zeroBelow);
        if (none(reflect)) return;
        constexpr int len = N - 1 - c;
        V v[len];
        v[0] = select(skip, v0a, v0n);
        QEL_UNROLL
        for (int l = 1; l < len; ++l) v[l] = a[c + 1 + l][c];
        const V K = two / select(skip, ha, hn);
        QEL_UNROLL
        for (int j = c; j < N; ++j) {
            V t = zero;
            QEL_UNROLL
            for (int l = 0; l < len; ++l) t = t + a[c + 1 + l][j] * v[l];
            t = t * K;
            QEL_UNROLL
            for (int l = 0; l < len; ++l) a[c + 1 + l][j] = select(reflect, a[c + 1 + l][j] - v[l] * t, a[c + 1 + l][j]);
        }
        QEL_UNROLL
        for (int i = c; i < N; ++i) {
            V t = zero;
            QEL_UNROLL
            for (int l = 0; l < len; ++l) t = t + a[i][c + 1 + l] * v[l];
            t = t * K;
            QEL_UNROLL
            for (int l = 0; l < len; ++l) a[i][c + 1 + l] = select(reflect, a[i][c + 1 + l] - v[l] * t, a[i][c + 1 + l]);
        }
    });
}

// The top-down sweeps of iterate() on the band D, E of every lane (held
// mirrored for the bottom-up matrices), until each lane's values are all
// isolated or the lane is bad. Rotate(i, c, s, go) follows every rotation
// with eigenvectors (none here).
template <class V, int N>
inline void sweepValues(V (&D)[N], V (&E)[N - 1], MaskOf<V>& bad) {
    using T = typename V::Elem;
    const V zero(T(0)), one(T(1)), two(T(2)), eps(kEps<T>);
    const V tiny(std::numeric_limits<T>::min()), huge(std::numeric_limits<T>::max());
    V l = zero, iter = zero;
    auto done = zero < zero;
    for (;;) {
        QEL_UNROLL
        for (int j = 0; j < N; ++j) bad = bad | (D[j] != D[j]);
        QEL_UNROLL
        for (int j = 0; j < N - 1; ++j) bad = bad | (E[j] != E[j]);
        // split search; isolated values move each lane on
        auto live = ~(done | bad);
        V m;
        for (;;) {
            m = at<V>(N - 1);
            QEL_UNROLL
            for (int j = N - 2; j >= 0; --j) m = select(negligibleLanes(E[j]) & (at<V>(j) >= l), at<V>(j), m);
            const auto iso = live & (m == l);
            if (none(iso)) break;
            l = select(iso, l + one, l);
            iter = select(iso, zero, iter);
            done = done | (iso & (l >= at<V>(N - 1)));
            live = andNot(live, done);
        }
        const auto fail = live & (iter == V(T(30)));
        bad = bad | fail;
        const auto sw = andNot(live, fail);
        if (none(sw)) return;
        iter = select(sw, iter + one, iter);
        // the shift from the top of each lane's block
        V dl = zero, dl1 = zero, el = zero, dm = zero;
        QEL_UNROLL
        for (int j = 0; j < N - 1; ++j) {
            const auto here = l == at<V>(j);
            dl = select(here, D[j], dl);
            dl1 = select(here, D[j + 1], dl1);
            el = select(here, E[j], el);
        }
        QEL_UNROLL
        for (int j = 1; j < N; ++j) dm = select(m == at<V>(j), D[j], dm);
        V g = (dl1 - dl) / (two * el);
        const V r0 = sqrt(g * g + one);
        g = select(g > eps, (dm - dl) + el / (g + r0), (dm - dl) + el / (g - r0));
        V s = one, c = one, p = zero;
        auto run = sw;
        unroll<N - 1>([&](auto I0) {
            constexpr int i = N - 2 - I0;
            const V I = at<V>(i);
            const auto on = run & (I < m) & (I >= l);
            if (none(on)) return;
            const V f = s * E[i], b = c * E[i];
            const V q = f * f + g * g;
            bad = bad | andNot(on & ~inRange(q, tiny, huge), (f == zero) & (g == zero));
            const V r = sqrt(q);
            if constexpr (i + 1 < N - 1) E[i + 1] = select(on & (I < m - one), r, E[i + 1]);
            const auto stop = on & (abs(r) <= eps);
            D[i + 1] = select(stop, D[i + 1] - p, D[i + 1]);
            if constexpr (i + 1 < N - 1) E[i + 1] = select(stop, zero, E[i + 1]);
            run = andNot(run, stop);
            const auto go = andNot(on, stop);
            const V sn = f / r, cn = g / r;
            const V g1 = D[i + 1] - p;
            const V r1 = (D[i] - g1) * sn + (cn + cn) * b;
            const V pn = r1 * sn;
            D[i + 1] = select(go, g1 + pn, D[i + 1]);
            s = select(go, sn, s);
            c = select(go, cn, c);
            p = select(go, pn, p);
            g = select(go, r1 * cn - b, g);
            const auto close = go & (l == I);
            D[i] = select(close, D[i] - p, D[i]);
            E[i] = select(close, g, E[i]);
        });
    }
}

template <class V, int N>
unsigned valuesGroup(const typename V::Elem* const* src, Off rs, typename V::Elem* stage,
                     typename V::Elem* lastB) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    V a[N][N];
    simd::loadRows<N, N>(src, rs, a);
    const V zero(T(0)), one(T(1)), eps(kEps<T>);
    const V tiny(std::numeric_limits<T>::min()), huge(std::numeric_limits<T>::max());
    // entries near overflow (scaled by the one-matrix kernel), infinite or NaN
    const V lim(std::ldexp(std::numeric_limits<T>::max(), -nearOverflowBits(N)));
    auto bad = zero < zero;
    QEL_UNROLL
    for (int i = 0; i < N; ++i)
        QEL_UNROLL
        for (int j = 0; j < N; ++j) bad = bad | ~(abs(a[i][j]) < lim);
    reduceValues<V, N>(a, bad);
    const auto top = abs(a[N - 1][N - 1]) > abs(a[0][0]);
    V D[N], E[N - 1];
    QEL_UNROLL
    for (int j = 0; j < N; ++j) D[j] = select(top, a[j][j], a[N - 1 - j][N - 1 - j]);
    QEL_UNROLL
    for (int j = 0; j < N - 1; ++j) E[j] = select(top, a[j + 1][j], a[N - 1 - j][N - 2 - j]);
    sweepValues<V, N>(D, E, bad);
    // the product in the order the values were isolated; a lane whose
    // product test lies near its bound, or whose running product leaves the
    // normal range, is the one-matrix kernel's to decide
    V prod = one;
    QEL_UNROLL
    for (int j = 0; j < N; ++j) {
        prod = prod * D[j];
        bad = bad | ~inRange(abs(prod), tiny, huge);
    }
    bad = bad | ~(abs(prod) > V(T(4)) * eps);
    V vals[N];
    QEL_UNROLL
    for (int j = 0; j < N; ++j) vals[j] = select(top, D[j], D[N - 1 - j]);
    if (lastB) {
        QEL_UNROLL
        for (int j = 0; j < N; ++j) a[j][j] = vals[j];
        QEL_UNROLL
        for (int j = 0; j < N - 1; ++j) a[j + 1][j] = select(top, E[j], E[N - 2 - j]);
        QEL_UNROLL
        for (int i = 0; i < N; ++i)
            QEL_UNROLL
            for (int j = 0; j < N; ++j) {
                bad = bad | (a[i][j] != a[i][j]);
                lastB[i * N + j] = a[i][j].lane(L - 1);
            }
    }
    sortLanes<V, N>(vals, [](int, V) {});
    const V(&row)[1][N] = reinterpret_cast<const V(&)[1][N]>(vals);
    simd::storeRowsBy<1, N>(row, [&](int l, int) { return stage + l * N; });
    return static_cast<unsigned>(bits(bad));
}

}  // namespace
}  // namespace qel::sym::lanes

// The groups of register width W for element type T.
#define QEL_SYM_LANE_GROUPS_OF(W, T)                                                                              \
    unsigned qel::sym::valuesGroup##W(const T* const* src, std::ptrdiff_t rs, int order, T* stage, T* lastB) {     \
        using V = simd::Vec<T, simd::W>;                                                                          \
        return byFixedOrder(                                                                                      \
            order, [&]<int N>() { return lanes::valuesGroup<V, N>(src, rs, stage, lastB); }, [] { return ~0u; }); \
    }                                                                                                             \
    unsigned qel::sym::vectorsGroup##W(const T* const*, std::ptrdiff_t, int, T*, T*, T*, bool) { return ~0u; }
#define QEL_SYM_DEFINE_LANE_GROUPS(W) QEL_SYM_LANE_GROUPS_OF(W, float) QEL_SYM_LANE_GROUPS_OF(W, double)
