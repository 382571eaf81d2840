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
#include "simd_twin.h"
#include "sym_lanes.h"
#include "sym_qlqr.h"

namespace qel::sym::lanes {
namespace {

using Off = std::ptrdiff_t;

using simd::MaskOf;

using simd::Twin;
using simd::TwinMask;

template <class V>
inline constexpr bool kTwin = requires { typename V::Half; };

template <class V>
inline V load(const typename V::Elem* p) {
    if constexpr (kTwin<V>) return V(load<typename V::Half>(p), load<typename V::Half>(p + V::Half::kCount));
    else return V::load(p);
}

// The lanes of the matrices at src[l] (rows rs bytes apart): element (i, j)
// of lane l's matrix in a[i][j].
template <int N, class V>
inline void loadMatrices(const typename V::Elem* const* src, Off rs, V (&a)[N][N]) {
    if constexpr (kTwin<V>) {
        using H = typename V::Half;
        H lo[N][N], hi[N][N];
        loadMatrices<N>(src, rs, lo);
        loadMatrices<N>(src + H::kCount, rs, hi);
        QEL_UNROLL
        for (int i = 0; i < N; ++i)
            QEL_UNROLL
            for (int j = 0; j < N; ++j) a[i][j] = V(lo[i][j], hi[i][j]);
    } else {
        simd::loadRows<N, N>(src, rs, a);
    }
}
// vals[j] of lane l to out + l*N + j.
template <int N, class V>
inline void storeLanes(const V (&vals)[N], typename V::Elem* out) {
    if constexpr (kTwin<V>) {
        using H = typename V::Half;
        H lo[N], hi[N];
        QEL_UNROLL
        for (int j = 0; j < N; ++j) {
            lo[j] = vals[j].a;
            hi[j] = vals[j].b;
        }
        storeLanes<N>(lo, out);
        storeLanes<N>(hi, out + H::kCount * N);
    } else {
        const V(&row)[1][N] = reinterpret_cast<const V(&)[1][N]>(vals);
        simd::storeRowsBy<1, N>(row, [&](int l, int) { return out + l * N; });
    }
}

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

using simd::opaque;

// The lanes of k from x, the others from y; every lane when all says so.
template <class M, class V>
inline V blend(M k, bool all, V x, V y) {
    return all ? x : select(k, x, y);
}
// The same where the kept lanes must stay as they are in every rounding
// mode (the eigenvector matrices, whose zeros are compared bit for bit).
template <class M, class V>
inline V blendKept(M k, bool all, V x, V y) {
    return all ? x : select(k, opaque(x), y);
}

template <class V>
inline MaskOf<V> inRange(V x, V lo, V hi) {
    return (x >= lo) & (x <= hi);
}

// The selection sort of sortDescending on lanes: vals[0..N) descending, the
// first strict maximum taken; swap(i, j) follows, i a constant, j the lanes'
// indices of their maxima.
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
        swap(I, j);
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
        const bool allReflect = bits(reflect) == (1 << V::kCount) - 1;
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
            for (int l = 0; l < len; ++l) a[c + 1 + l][j] = blend(reflect, allReflect, a[c + 1 + l][j] - v[l] * t, a[c + 1 + l][j]);
        }
        QEL_UNROLL
        for (int i = c; i < N; ++i) {
            V t = zero;
            QEL_UNROLL
            for (int l = 0; l < len; ++l) t = t + a[i][c + 1 + l] * v[l];
            t = t * K;
            QEL_UNROLL
            for (int l = 0; l < len; ++l) a[i][c + 1 + l] = blend(reflect, allReflect, a[i][c + 1 + l] - v[l] * t, a[i][c + 1 + l]);
        }
    });
}

// The sweeps of iterate() top-down on the band D, E of every lane (held
// mirrored for the bottom-up matrices) until each lane's values are all
// isolated or the lane is bad: per lane the split search, the sweep limit
// and the shift from the top of its block; sweep(l, m, g, on) then runs one
// sweep on the lanes on, over rows l to m of each. A coupling is negligible
// when |e|*0.5 <= eps, in double (for 32f lanes exactly as in double).
template <class V, int N, class Sweep>
inline void sweepLanes(V (&D)[N], V (&E)[N - 1], MaskOf<V>& bad, V eps, Sweep&& sweep) {
    using T = typename V::Elem;
    const V zero(T(0)), one(T(1)), two(T(2)), half(T(0.5));
    V l = zero, iter = zero;
    auto done = zero < zero;
    for (;;) {
        QEL_UNROLL
        for (int j = 0; j < N; ++j) bad = bad | (D[j] != D[j]);
        QEL_UNROLL
        for (int j = 0; j < N - 1; ++j) bad = bad | (E[j] != E[j]);
        // isolated values move each lane on
        auto live = ~(done | bad);
        V m;
        for (;;) {
            m = at<V>(N - 1);
            QEL_UNROLL
            for (int j = N - 2; j >= 0; --j) m = select((abs(E[j]) * half <= eps) & (at<V>(j) >= l), at<V>(j), m);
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
        sweep(l, m, g, sw);
    }
}

// The rotation of a sweep's step on the lanes on: its sides f = s*e and
// b = c*e and its radius; a lane whose squared radius leaves [tiny, huge]
// (both sides zero apart) is bad.
template <class V>
struct Rotation {
    V f, b, r;
};
template <class V>
inline Rotation<V> rotationOf(V s, V c, V e, V g, MaskOf<V> on, V tiny, V huge, MaskOf<V>& bad) {
    const V zero(typename V::Elem(0));
    const V f = s * e, b = c * e;
    const V q = f * f + g * g;
    bad = bad | andNot(on & ~inRange(q, tiny, huge), (f == zero) & (g == zero));
    return {f, b, sqrt(q)};
}

// One sweep of the eigenvalue arrays, in the element type.
template <class V, int N>
inline void sweepValues(V (&D)[N], V (&E)[N - 1], MaskOf<V>& bad) {
    using T = typename V::Elem;
    const V zero(T(0)), one(T(1)), eps(kEps<T>);
    const V tiny(std::numeric_limits<T>::min()), huge(std::numeric_limits<T>::max());
    sweepLanes<V, N>(D, E, bad, eps, [&](V l, V m, V g, MaskOf<V> sw) {
        V s = one, c = one, p = zero;
        auto run = sw;
        unroll<N - 1>([&](auto I0) {
            constexpr int i = N - 2 - I0;
            const V I = at<V>(i);
            const auto on = run & (I < m) & (I >= l);
            if (none(on)) return;
            const auto [f, b, r] = rotationOf(s, c, E[i], g, on, tiny, huge, bad);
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
    });
}

// A non-null lastB takes the last lane's working matrix (the last group of
// an array). Chosen per call, so each order compiles once: forming the
// entries only lastB reads costs these groups nothing measurable.
template <class V, int N>
unsigned valuesGroup(const typename V::Elem* const* src, Off rs, typename V::Elem* stage,
                     typename V::Elem* lastB) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    V a[N][N];
    loadMatrices<N>(src, rs, a);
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
    sortLanes<V, N>(vals, [](auto, V) {});
    storeLanes<N>(vals, stage);
    return static_cast<unsigned>(bits(bad));
}


// ---- eigenvalues and eigenvectors ----------------------------------------------------

// Double lanes holding 32f elements: x rounded to single and back, as a
// store to the element type does.
inline simd::Vec<double, simd::Sse> roundSingle(simd::Vec<double, simd::Sse> x) {
    return simd::Vec<double, simd::Sse>{_mm_cvtps_pd(_mm_cvtpd_ps(x.v))};
}
#if defined(__AVX2__)
inline simd::Vec<double, simd::Avx2> roundSingle(simd::Vec<double, simd::Avx2> x) {
    return simd::Vec<double, simd::Avx2>{_mm256_cvtps_pd(_mm256_cvtpd_ps(x.v))};
}
#endif
template <class V>
inline Twin<V> roundSingle(Twin<V> x) {
    return {roundSingle(x.a), roundSingle(x.b)};
}
template <class T, class V>
inline V stored(V x) {
    if constexpr (sizeof(T) == 4) return roundSingle(x);
    else return x;
}

// tridiagonaliseAccumulate() on double lanes of elements of T: a the working
// matrices, q the eigenvector matrices (the identity on entry).
template <class T, class V, int N>
inline void reduceVectors(V (&a)[N][N], V (&q)[N][N], bool rightInDouble, MaskOf<V>& bad) {
    const V zero(0.0), one(1.0), two(2.0), E(double(kEps<T>)), eps(double(kEps<T>));
    const V tiny(std::numeric_limits<double>::min()), big(kBigSquares<double>);
    const V single{double(std::numeric_limits<float>::min())};
    unroll<N - 2>([&](auto S0) {
        constexpr int s = S0 + 1, m = N - s;
        auto zeroBelow = zero == zero;
        V S = zero;
        QEL_UNROLL
        for (int g = 0; g < m; ++g) {
            S = S + a[s + g][s - 1] * a[s + g][s - 1];
            if (g > 0) zeroBelow = zeroBelow & (a[s + g][s - 1] == zero);
        }
        const auto allZero = zeroBelow & (a[s][s - 1] == zero);
        bad = bad | andNot(~inRange(S, tiny, big), allZero);
        if constexpr (sizeof(T) == 4) {
            // subnormal-only columns are scaled by the one-matrix kernel
            auto sub = zero == zero;
            QEL_UNROLL
            for (int g = 0; g < m; ++g) sub = sub & (abs(a[s + g][s - 1]) < single);
            bad = bad | andNot(sub & (S < V(0x1p-200)), zeroBelow);
        }
        const V x0 = a[s][s - 1];
        const V r = sqrt(S);
        const auto skip = (S <= E) | (abs(r - x0) <= E);
        const auto pos = x0 > eps, small = abs(x0) <= eps;
        const V v0n = select(pos, x0 + r, select(small, r, x0 - r));
        const V hn = select(pos, two * (S + x0 * r), select(small, two * S, two * (S - x0 * r)));
        const V v0a = select(x0 >= zero, x0 + r, x0 - r);
        const V ha = two * (S + abs(x0) * r);
        const auto altOk = (ha > zero) & (abs(two / ha) <= V(std::numeric_limits<double>::max()));
        const auto reflect = ~skip | andNot(altOk, zeroBelow);
        if (none(reflect)) return;
        const bool allReflect = bits(reflect) == (1 << V::kCount) - 1;
        V w[N];
        w[s] = stored<T>(select(skip, v0a, v0n));
        QEL_UNROLL
        for (int g = 1; g < m; ++g) w[s + g] = a[s + g][s - 1];
        const V f = two / select(skip, ha, hn);
        QEL_UNROLL
        for (int c = s - 1; c < N; ++c) {
            V sum = zero;
            QEL_UNROLL
            for (int g = 0; g < m; ++g) sum = sum + a[s + g][c] * w[s + g];
            const V p = f * sum;
            QEL_UNROLL
            for (int g = 0; g < m; ++g)
                a[s + g][c] = blend(reflect, allReflect, stored<T>(a[s + g][c] - w[s + g] * p), a[s + g][c]);
        }
        QEL_UNROLL
        for (int t = s - 1; t < N; ++t) {
            V sum = zero;
            QEL_UNROLL
            for (int g = 0; g < m; ++g) sum = sum + a[t][s + g] * w[s + g];
            const V qq = f * sum;
            QEL_UNROLL
            for (int g = 0; g < m; ++g) {
                // 32f: the product rounded, then subtracted in single
                const V upd = sizeof(T) == 4 && !rightInDouble ? stored<T>(a[t][s + g] - stored<T>(w[s + g] * qq))
                                                               : stored<T>(a[t][s + g] - w[s + g] * qq);
                a[t][s + g] = blend(reflect, allReflect, upd, a[t][s + g]);
            }
        }
        if constexpr (s == 1) {
            QEL_UNROLL
            for (int l = 1; l < N; ++l) {
                q[l][l] = blendKept(reflect, allReflect, stored<T>(one - (f * w[l]) * w[l]), q[l][l]);
                QEL_UNROLL
                for (int j = l + 1; j < N; ++j) {
                    const V x = stored<T>(((-f) * w[l]) * w[j]);
                    q[l][j] = blendKept(reflect, allReflect, x, q[l][j]);
                    q[j][l] = blendKept(reflect, allReflect, x, q[j][l]);
                }
            }
        } else {
            QEL_UNROLL
            for (int t = 1; t < N; ++t) {
                V sum = zero;
                QEL_UNROLL
                for (int g = 0; g < m; ++g) sum = sum + q[t][s + g] * w[s + g];
                const V qq = f * sum;
                QEL_UNROLL
                for (int g = 0; g < m; ++g)
                    q[t][s + g] = blendKept(reflect, allReflect, stored<T>(q[t][s + g] - w[s + g] * qq), q[t][s + g]);
            }
        }
    });
}

// One sweep of iterateArrayVectors() on double lanes of elements of T,
// bottom-up matrices mirrored with their vectors' columns.
template <class T, class V, int N>
inline void sweepVectors(V (&D)[N], V (&E)[N - 1], V (&q)[N][N], MaskOf<V>& bad) {
    const V zero(0.0), one(1.0), two(2.0), eps(double(kEps<T>));
    const V tiny(std::numeric_limits<double>::min()), huge(std::numeric_limits<double>::max());
    sweepLanes<V, N>(D, E, bad, eps, [&](V l, V m, V g, MaskOf<V> sw) {
        V s = one, c = one, p = zero;
        auto run = sw;
        unroll<N - 1>([&](auto I0) {
            constexpr int i = N - 2 - I0;
            const V I = at<V>(i);
            const auto on = run & (I < m) & (I >= l);
            if (none(on)) return;
            const auto [f, b, r] = rotationOf(s, c, E[i], g, on, tiny, huge, bad);
            const V w = one / r;
            if constexpr (i + 1 < N - 1) E[i + 1] = select(on & (I < m - one), stored<T>(r), E[i + 1]);
            const auto stop = on & (r == zero);
            D[i + 1] = select(stop, stored<T>(D[i + 1] - stored<T>(p)), D[i + 1]);
            if constexpr (i + 1 < N - 1) E[i + 1] = select(stop, zero, E[i + 1]);
            run = andNot(run, stop);
            const auto go = andNot(on, stop);
            if (none(go)) return;
            // every lane rotating (the common case) needs no blends
            const bool all = bits(go) == (1 << V::kCount) - 1;
            QEL_UNROLL
            for (int t = 0; t < N; ++t) {
                const V x = q[t][i], y = q[t][i + 1];
                q[t][i] = blendKept(go, all, stored<T>(g * (x * w) - f * (y * w)), x);
                q[t][i + 1] = blendKept(go, all, stored<T>(f * (x * w) + g * (y * w)), y);
            }
            const V sn = f * w, cn = g * w;
            const V g1 = D[i + 1] - p;
            const V r1 = (D[i] - g1) * sn + two * cn * b;
            const V pn = sn * r1;
            D[i + 1] = select(go, stored<T>(g1 + pn), D[i + 1]);
            s = select(go, sn, s);
            c = select(go, cn, c);
            p = select(go, pn, p);
            g = select(go, cn * r1 - b, g);
            const auto close = go & (l == I);
            D[i] = select(close, stored<T>(D[i] - stored<T>(p)), D[i]);
            E[i] = select(close, stored<T>(g), E[i]);
        });
    });
}

// The steps of vectorsGroup() after the reduction: the sweeps, with the
// values in the order they were isolated and the product test. Out of line,
// so that both reductions below share one copy.
template <class T, class V, int N>
[[gnu::noinline]] void sweepGroup(V (&D)[N], V (&Ev)[N - 1], V (&q)[N][N], V (&vals)[N], MaskOf<V> top,
                                  MaskOf<V>& bad) {
    const V one(1.0), E(double(kEps<T>));
    const V tiny(std::numeric_limits<double>::min()), huge(std::numeric_limits<double>::max());
    // mirrored columns for the bottom-up lanes
    auto mirror = [&] {
        QEL_UNROLL
        for (int t = 0; t < N; ++t)
            QEL_UNROLL
            for (int j = 0; j < N / 2; ++j) {
                const V x = q[t][j], y = q[t][N - 1 - j];
                q[t][j] = select(top, x, y);
                q[t][N - 1 - j] = select(top, y, x);
            }
    };
    mirror();
    sweepVectors<T, V, N>(D, Ev, q, bad);
    mirror();
    QEL_UNROLL
    for (int j = 0; j < N; ++j) vals[j] = select(top, D[j], D[N - 1 - j]);
    // the product in index order, in double; near its bound, or leaving the
    // normal range on the way, the one-matrix kernel decides
    V prod = one;
    QEL_UNROLL
    for (int j = 0; j < N; ++j) {
        prod = prod * vals[j];
        bad = bad | ~inRange(abs(prod), tiny, huge);
    }
    bad = bad | ~(abs(prod) > V(4.0) * E);
}

// The last step of vectorsGroup(): values sorted with their vectors, staged.
template <class T, class V, int N>
[[gnu::noinline]] unsigned stageGroup(V (&vals)[N], V (&q)[N][N], MaskOf<V> bad, T* stage, T* vecStage) {
    constexpr int L = V::kCount;
    const V huge(std::numeric_limits<double>::max());
    sortLanes<V, N>(vals, [&](auto I, V j) {
        constexpr int i = I;
        QEL_UNROLL
        for (int t = 0; t < N; ++t) {
            V pick = q[t][i];
            QEL_UNROLL
            for (int c = i + 1; c < N; ++c) {
                const auto here = j == at<V>(c);
                pick = select(here, q[t][c], pick);
                q[t][c] = select(here, q[t][i], q[t][c]);
            }
            q[t][i] = pick;
        }
    });
    QEL_UNROLL
    for (int t = 0; t < N; ++t)
        QEL_UNROLL
        for (int c = 0; c < N; ++c) bad = bad | ~(abs(q[t][c]) <= huge);
    alignas(64) double lane[L];
    QEL_UNROLL
    for (int j = 0; j < N; ++j) {
        vals[j].store(lane);
        for (int l = 0; l < L; ++l) stage[l * N + j] = T(lane[l]);
    }
    QEL_UNROLL
    for (int t = 0; t < N; ++t)
        QEL_UNROLL
        for (int c = 0; c < N; ++c) {
            q[t][c].store(lane);
            for (int l = 0; l < L; ++l) vecStage[(l * N + t) * N + c] = T(lane[l]);
        }
    return static_cast<unsigned>(bits(bad));
}


// KeepB: the group gives lastB its last lane's working matrix. Its reduction
// has a copy of its own, as without it the entries no later step reads (the
// row above each reflection, the column below its subdiagonal) are not
// formed, which every other group of vectors would pay for; the steps after
// it are shared.
template <class T, class V, int N, bool KeepB>
unsigned vectorsGroup(const T* const* src, Off rs, T* stage, T* vecStage, T* lastB, bool rightInDouble) {
    constexpr int L = V::kCount;
    V a[N][N], q[N][N];
    const V zero(0.0), one(1.0);
    const V huge(std::numeric_limits<double>::max());
    QEL_UNROLL
    for (int i = 0; i < N; ++i) {
        const T* row[L];
        for (int l = 0; l < L; ++l) row[l] = reinterpret_cast<const T*>(reinterpret_cast<const char*>(src[l]) + i * rs);
        QEL_UNROLL
        for (int j = 0; j < N; ++j) {
            alignas(64) double t[L];
            for (int l = 0; l < L; ++l) t[l] = double(row[l][j]);
            a[i][j] = load<V>(t);
            q[i][j] = i == j ? one : zero;
        }
    }
    // 64f entries near overflow are scaled by the one-matrix kernel; 32f
    // ones pass as they are
    const V lim(sizeof(T) == 8 ? std::ldexp(std::numeric_limits<double>::max(), -nearOverflowBits(N))
                               : double(std::numeric_limits<T>::max()));
    auto bad = zero < zero;
    QEL_UNROLL
    for (int i = 0; i < N; ++i)
        QEL_UNROLL
        for (int j = 0; j < N; ++j) bad = bad | ~(abs(a[i][j]) < lim);
    reduceVectors<T, V, N>(a, q, rightInDouble, bad);
    const auto top = abs(a[N - 1][N - 1]) > abs(a[0][0]);
    V D[N], Ev[N - 1];
    QEL_UNROLL
    for (int j = 0; j < N; ++j) D[j] = select(top, a[j][j], a[N - 1 - j][N - 1 - j]);
    QEL_UNROLL
    for (int j = 0; j < N - 1; ++j) Ev[j] = select(top, a[j + 1][j], a[N - 1 - j][N - 2 - j]);
    V vals[N];
    sweepGroup<T, V, N>(D, Ev, q, vals, top, bad);
    if constexpr (KeepB) {
        QEL_UNROLL
        for (int j = 0; j < N; ++j) a[j][j] = vals[j];
        QEL_UNROLL
        for (int j = 0; j < N - 1; ++j) a[j + 1][j] = select(top, Ev[j], Ev[N - 2 - j]);
        QEL_UNROLL
        for (int i = 0; i < N; ++i)
            QEL_UNROLL
            for (int j = 0; j < N; ++j) {
                bad = bad | ~(abs(a[i][j]) <= huge);
                lastB[i * N + j] = T(a[i][j].lane(L - 1));
            }
    }
    return stageGroup<T, V, N>(vals, q, bad, stage, vecStage);
}

}  // namespace

template <class V, int Registers>
using GroupLanes = std::conditional_t<Registers == 2, Twin<V>, V>;

}  // namespace qel::sym::lanes

// The values groups of register width W for element type T.
#define QEL_SYM_VALUES_GROUPS_OF(W, T)                                                                            \
    unsigned qel::sym::valuesGroup##W(const T* const* src, std::ptrdiff_t rs, int order, T* stage, T* lastB) {     \
        using V = lanes::GroupLanes<simd::Vec<T, simd::W>, kTwins<T, false>>;                                      \
        return byFixedOrder(                                                                                      \
            order,                                                                                                \
            [&]<int N>() {                                                                                        \
                return lanes::valuesGroup<V, N>(src, rs, stage, lastB);                                           \
            },                                                                                                    \
            [] { return ~0u; });                                                                                  \
    }
// The vectors groups of register width W for element type T.
#define QEL_SYM_VECTORS_GROUPS_OF(W, T)                                                                           \
    unsigned qel::sym::vectorsGroup##W(const T* const* src, std::ptrdiff_t rs, int order, T* stage, T* vecStage,   \
                                       T* lastB, bool rightInDouble) {                                            \
        using V = lanes::GroupLanes<simd::Vec<double, simd::W>, kTwins<T, true>>;                                  \
        return byFixedOrder(                                                                                      \
            order,                                                                                                \
            [&]<int N>() {                                                                                        \
                return lastB ? lanes::vectorsGroup<T, V, N, true>(src, rs, stage, vecStage, lastB, rightInDouble) \
                             : lanes::vectorsGroup<T, V, N, false>(src, rs, stage, vecStage, lastB, rightInDouble); \
            },                                                                                                    \
            [] { return ~0u; });                                                                                  \
    }
