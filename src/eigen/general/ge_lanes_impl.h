// The general eigenvalue groups over V = simd::Vec<T, W>. Included only by
// the units of each width; everything here but schurOrder has internal
// linkage, so every instantiation belongs to its unit. Each step is the one of ge_engine.h /
// ge_schur.h (values-only policy) written over lanes: a data-dependent step
// is a per-lane mask, and every lane performs its own matrix's operations in
// their order.
#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "eigen/general/ge_lanes.h"
#include "eigen/general/ge_left.h"
#include "eigen/general/ge_pass_lanes.h"
#include "eigen/general/ge_right.h"
#include "fixed_orders.h"
#include "simd.h"
#include "simd_twin.h"

namespace qel::ge::lanes {
namespace {

using Off = std::ptrdiff_t;

using simd::MaskOf;

// A square is in range when it is a normal finite number.
template <class V>
MaskOf<V> inRange(V sq) {
    using T = typename V::Elem;
    return (sq >= V(std::numeric_limits<T>::min())) & (sq <= V(std::numeric_limits<T>::max()));
}

// hypot2 of ge_engine.h; a lane of `on` whose square leaves the range (the
// rescaled step) is added to bad.
template <class V>
V hypotLanes(V u, V v, MaskOf<V> on, MaskOf<V>& bad) {
    using T = typename V::Elem;
    const V a = abs(u), b = abs(v);
    const auto gt = a > b;
    const V big = select(gt, a, b), small = select(gt, b, a);
    const auto below = small < V(Consts<T>::tiny);
    const V bb = big * big, ss = small * small;
    const V q = ss / bb;
    const V root = simd::inDouble([](auto x) { return sqrt(decltype(x)(1.0) + x); }, q);
    bad = bad | andNot(andNot(on, below), inRange(bb));
    return select(below, big, big * root);
}

// Reflector of makeReflector from (x0; y), y of m (>= 1) entries on the
// lanes of last and of m - 1 on the others: t (0 on lanes without
// reflection), x0 and y as it leaves them. A lane of `on` that would take a
// rescaled norm or hypotenuse is added to bad.
template <class V, int M>
V reflectLanes(V& x0, V (&y)[M], int m, MaskOf<V> on, MaskOf<V>& bad, MaskOf<V> last) {
    using T = typename V::Elem;
    V ss(T(0));
    auto zero = V(T(0)) == V(T(0));
    m = std::min(m, M);
    for (int i = 0; i < m; ++i) {
        const V sum = ss + y[i] * y[i];
        const auto z = zero & (y[i] == V(T(0)));
        if (i + 1 < m) {
            ss = sum;
            zero = z;
        } else {
            ss = select(last, simd::opaque(sum), ss);
            zero = (last & z) | andNot(zero, last);
        }
    }
    // a sum that is zero because every entry is zero is the plain result
    bad = bad | andNot(andNot(on, inRange(ss)), zero);
    const V ny = sqrt(ss);
    const auto refl = andNot(on, ny < V(Consts<T>::tiny));
    const V hyp = hypotLanes(x0, ny, refl, bad);
    const V r = select(x0 >= V(T(0)), -hyp, hyp);
    const V t = (r - x0) / r;
    const V sc = V(T(1)) / (x0 - r);
    for (int i = 0; i < m; ++i) y[i] = select(refl, y[i] * sc, y[i]);
    x0 = select(refl, r, x0);
    return select(refl, t, V(T(0)));
}

// Vec: the Schur vectors are kept beside the working matrix.
template <class V, int N, bool Vec = false>
struct Lanes {
    using T = typename V::Elem;
    using Lane = V;
    using Mask = MaskOf<V>;
    static constexpr int L = V::kCount, kN = N;
    alignas(64) T h[N * N][L];  // h[r + c*N]: lane l's working matrix, as the engine holds it
    alignas(64) T z[Vec ? N * N : 1][L];  // z[r + c*N]: lane l's Schur vectors
    V work[N];                  // the reduction's work vector as each lane's run leaves it
    Mask wrote;                 // the lanes whose reduction wrote it
    V tau[N];                   // the reflector scalars (Vec)
    Mask wroteAt[N];            // Vec: the lanes whose run wrote element i of the work vector

    V ldz(int r, int c) const { return V::load(z[r + c * N]); }
    void stz(int r, int c, V v) { v.store(z[r + c * N]); }
    void stz(int r, int c, Mask k, V v) { select(k, simd::opaque(v), ldz(r, c)).store(z[r + c * N]); }

    V ld(int r, int c) const { return V::load(h[r + c * N]); }
    void st(int r, int c, V v) { v.store(h[r + c * N]); }
    void st(int r, int c, Mask k, V v) { select(k, simd::opaque(v), ld(r, c)).store(h[r + c * N]); }
    T& at(int l, int r, int c) { return h[r + c * N][l]; }

    // The matrices at src[l] as the engine holds them (copyIn); mx[l] their
    // largest magnitude. Lanes holding NaN or infinity are added to badBits.
    void load(const T* const* src, Off rowStride, T* mx, unsigned& badBits) {
        for (int l = 0; l < L; ++l) {
            T big = T(0);
            bool finite = true;
            for (int i = 0; i < N; ++i) {
                const T* row = reinterpret_cast<const T*>(reinterpret_cast<const char*>(src[l]) + i * rowStride);
                for (int j = 0; j < N; ++j) {
                    const T v = row[j];
                    h[i * N + j][l] = v;
                    big = std::fmax(big, std::fabs(v));
                    finite = finite && std::isfinite(v);
                }
            }
            mx[l] = big;
            if (!finite) badBits |= 1u << l;
        }
    }

    static Mask maskOf(unsigned bits) {
        return V::gather([&](int l) { return (bits >> l & 1) ? T(1) : T(0); }) == V(T(1));
    }

    // hessenberg(H, N, tau, work, Vec)
    void reduce(Mask& bad) {
        const Mask all = V(T(0)) == V(T(0));
        wrote = ~all;
        for (auto& w : work) w = V(T(0));
        QEL_UNROLL
        for (int k = 0; k + 2 < N; ++k) {
            const int m = N - k - 2, len = N - k - 1;
            V x0 = ld(k + 1, k);
            V v[N];
            v[0] = V(T(1));
            V y[N - 2];
            for (int i = 0; i < m; ++i) y[i] = ld(k + 2 + i, k);
            const V t = reflectLanes(x0, y, m, all, bad, all);
            if constexpr (Vec) tau[k] = t;
            for (int i = 0; i < m; ++i) {
                st(k + 2 + i, k, y[i]);
                v[1 + i] = y[i];
            }
            const Mask upd = abs(t) > V(Consts<T>::tiny);
            if (simd::any(upd)) {
                V w[N];
                for (int i = 0; i < N; ++i) {
                    w[i] = V(T(0));
                    for (int j = 0; j < len; ++j) w[i] = w[i] + ld(i, k + 1 + j) * v[j];
                }
                for (int j = 0; j < len; ++j) {
                    const V tv = t * v[j];
                    for (int i = 0; i < N; ++i) st(i, k + 1 + j, upd, ld(i, k + 1 + j) - tv * w[i]);
                }
                for (int c = k + 1; c < N; ++c) {
                    V u(T(0));
                    for (int i = 0; i < len; ++i) u = u + ld(k + 1 + i, c) * v[i];
                    w[c - k - 1] = u;
                }
                for (int c = k + 1; c < N; ++c) {
                    const V tu = t * w[c - k - 1];
                    for (int i = 0; i < len; ++i) st(k + 1 + i, c, upd, ld(k + 1 + i, c) - tu * v[i]);
                }
                for (int i = 0; i < N; ++i) work[i] = select(upd, w[i], work[i]);
                wrote = wrote | upd;
            }
            st(k + 1, k, x0);
        }
        if constexpr (Vec) {
            tau[N - 2] = V(T(0));
            for (int i = 0; i < N; ++i) wroteAt[i] = wrote;
            formQ();
        }
        for (int c = 0; c + 2 < N; ++c)
            for (int r = c + 2; r < N; ++r) st(r, c, V(T(0)));
    }

    // formQ<T, true>(H, Q, N, tau, work): the reflectors below the
    // subdiagonal of h into z
    void formQ() {
        const V zero(T(0)), one(T(1));
        for (int c = 0; c < N; ++c)
            for (int r = c; r < N; ++r) stz(r, c, ld(r, c));
        for (int c = N - 1; c >= 1; --c) {
            for (int r = 0; r < c; ++r) stz(r, c, zero);
            if (c <= N - 2)
                for (int r = c + 1; r < N; ++r) stz(r, c, ldz(r, c - 1));
        }
        for (int r = 0; r < N; ++r) stz(r, 0, zero);
        stz(0, 0, one);
        stz(N - 1, N - 1, one - tau[N - 2]);
        for (int k = N - 3; k >= 0; --k) {
            const V t = tau[k];
            stz(k + 1, k + 1, one);
            const int len = N - k - 1;
            const Mask upd = abs(t) > V(Consts<T>::tiny);
            if (simd::any(upd)) {
                V w[N];
                for (int j = k + 2; j < N; ++j) {
                    V u = zero;
                    for (int r = 0; r < len; ++r) u = u + ldz(k + 1 + r, j) * ldz(k + 1 + r, k + 1);
                    w[j] = u;
                    work[j] = select(upd, u, work[j]);
                    wroteAt[j] = wroteAt[j] | upd;
                }
                for (int j = k + 2; j < N; ++j) {
                    const V wt = w[j] * t;
                    for (int r = 0; r < len; ++r)
                        stz(k + 1 + r, j, upd, ldz(k + 1 + r, j) - wt * ldz(k + 1 + r, k + 1));
                }
            }
            const V mt = zero - t;
            for (int r = k + 2; r < N; ++r) stz(r, k + 1, mt * ldz(r, k + 1));
            stz(k + 1, k + 1, one - t);
        }
    }

    // schurSweep<T, P> on the lanes of `live`, block lo .. hi of each, short
    // of the exceptional shifts (P.valuesOnly, or with the Schur vectors in z);
    // P as sweepPolicy leaves it, flipZero for P.zeroMinus || P.zeroMinusPass.
    template <SchurPolicy P>
    void sweep(Mask live, V vlo, V vhi, Mask& bad, bool flipZero) {
        int maxHi = N - 1;
        while (maxHi > 2 && simd::none(live & (vhi == V(T(maxHi))))) --maxHi;
        // the entries at each lane's hi, picked from the rows a block may end at
        V x = ld(2, 2), y = ld(1, 1), hl = ld(2, 1), hu = ld(1, 2);
        for (int b = 3; b <= maxHi; ++b) {
            const Mask at = vhi == V(T(b));
            x = select(at, ld(b, b), x);
            y = select(at, ld(b - 1, b - 1), y);
            hl = select(at, ld(b, b - 1), hl);
            hu = select(at, ld(b - 1, b), hu);
        }
        V w = hl * hu;
        {
            const V hdd = (y - x) * V(T(0.5));
            const V dd = hdd * hdd + w;
            const Mask real = dd > V(P.discTiny ? Consts<T>::tiny : T(0));
            const V q = sqrt(dd);
            const V mean = (x + y) * V(T(0.5));
            const V g = select(P.lowByNeg ? y < -x : mean < V(T(0)), mean - q, mean + q);
            // for 32f the engine may compare in double; the sign of the
            // difference is that of the single comparison
            const V xp = x * y - w;
            const V xr = select(abs(y) > abs(x), P.recip ? xp * (V(T(1)) / g) : xp / g, g);
            x = select(real, xr, x);
            y = select(real, xr, y);
            w = select(real, V(T(0)), w);
        }
        // the start row m of each lane and its e0, e1, e2
        V E0(T(0)), E1(T(0)), E2(T(0)), Mrow(T(0));
        Mask found = V(T(1)) != V(T(1));
        const unsigned liveAll = unsigned(simd::bits(live));
        for (int m = maxHi - 2; m >= 0 && unsigned(simd::bits(found)) != liveAll; --m) {
            const Mask cand = andNot(live, found) & (V(T(m)) <= vhi - V(T(2)));
            if (simd::none(cand)) continue;
            const V dm = ld(m, m), dn = ld(m + 1, m + 1), lm = ld(m + 1, m), um = ld(m, m + 1);
            V e2 = ld(m + 2, m + 1);
            const V dx = x - dm, dy = y - dm;
            V e0 = (dx * dy - w) / lm + um;
            V e1 = ((dn - dm) - dx) - dy;
            const V s = simd::inDouble([](auto a, auto b, auto c) { return (abs(a) + abs(b)) + abs(c); }, e0, e1, e2);
            if constexpr (P.recip) {
                const V rs = V(T(1)) / s;
                e0 = e0 * rs;
                e1 = e1 * rs;
                e2 = e2 * rs;
            } else {
                e0 = e0 / s;
                e1 = e1 / s;
                e2 = e2 / s;
            }
            Mask brk = V(T(m)) == vlo;
            if (m > 0) {
                const V sub = abs(ld(m, m - 1)), dp = abs(ld(m - 1, m - 1));
                if constexpr (sizeof(T) == 4 && P.wideStartTest) {
                    const V diag = simd::inDouble([](auto a, auto b, auto c) { return (a + b) + c; }, abs(dm),
                                                  abs(dn), dp);
                    const V rhs = (diag * V(Consts<T>::eps)) * abs(e0);
                    brk = brk | simd::inDouble([](auto a, auto b, auto c, auto r) { return a * (b + c) <= r; }, sub,
                                               abs(e1), abs(e2), rhs);
                } else {
                    const V lhs = sub * (abs(e1) + abs(e2));
                    const V rhs = (((abs(dm) + abs(dn)) + dp) * V(Consts<T>::eps)) * abs(e0);
                    brk = brk | (lhs <= rhs);
                }
            }
            const Mask take = cand & brk;
            E0 = select(take, e0, E0);
            E1 = select(take, e1, E1);
            E2 = select(take, e2, E2);
            Mrow = select(take, V(T(m)), Mrow);
            found = found | take;
        }
        int minM = 0;
        while (minM < maxHi && simd::none(live & (Mrow == V(T(minM))))) ++minM;
        // chaseBulge(H, nullptr, N, lo, hi, m, e0, e1, e2, hi, lo, false), or
        // with the Schur vectors chaseBulge(H, Q, N, lo, hi, m, e0, e1, e2, N - 1, 0, flip)
        constexpr bool vo = P.valuesOnly;
        for (int k = minM; k < maxHi; ++k) {
            const V vk{T(k)};
            const Mask act = live & (Mrow <= vk) & (vk < vhi);
            if (simd::none(act)) continue;
            const Mask m3 = act & (vk <= vhi - V(T(2)));
            const Mask first = act & (Mrow == vk);
            const Mask later = andNot(act, first);
            V e0 = E0, e1 = E1, e2 = E2;
            if (k > 0 && simd::any(later)) {
                e0 = select(later, ld(k, k - 1), e0);
                e1 = select(later, ld(k + 1, k - 1), e1);
                if (k + 2 < N) e2 = select(later & m3, ld(k + 2, k - 1), e2);
            }
            // three entries on the lanes of m3, two on the others
            V ys[2] = {e1, e2};
            const V t = reflectLanes(e0, ys, 2, act, bad, m3);
            e1 = ys[0];
            e2 = ys[1];
            if (k > 0) {
                st(k, k - 1, later, e0);
                st(k + 1, k - 1, later, V(T(0)));
                if (k + 2 < N) st(k + 2, k - 1, later & m3, V(T(0)));
                // the entry flipped is never zero (the deflation would have split
                // there), so its spelling shows only in a NaN's sign, on a lane
                // whose values are not finite and which is handed back
                const Mask flip = first & (Mrow > vlo) & (t != V(T(0)));
                if (simd::any(flip)) st(k, k - 1, flip, flipZero ? V(T(0)) - ld(k, k - 1) : -ld(k, k - 1));
            }
            const V ta = t * e1, tb = t * e2;
            const bool three = k + 2 < N && simd::any(m3);
            for (int j = k; j <= (vo ? maxHi : N - 1); ++j) {
                const Mask cm = vo ? act & (V(T(j)) <= vhi) : act;
                if (simd::none(cm)) continue;
                const V a0 = ld(k, j), a1 = ld(k + 1, j);
                V S = e1 * a1 + a0;
                if (three) {
                    const V a2 = ld(k + 2, j);
                    S = select(m3, simd::opaque(S + e2 * a2), S);
                    st(k + 2, j, cm & m3, a2 - tb * S);
                }
                st(k, j, cm, a0 - t * S);
                st(k + 1, j, cm, a1 - ta * S);
            }
            // the reflector from the right on row r of a (h or z), lanes rm
            const auto onRow = [&](T (*a)[L], int r, Mask rm) {
                const auto at = [&](int c) { return V::load(a[r + c * N]); };
                const auto put = [&](int c, Mask km, V v) { select(km, simd::opaque(v), at(c)).store(a[r + c * N]); };
                const V b0 = at(k), b1 = at(k + 1);
                V S = e1 * b1 + b0;
                if (three) {
                    const V b2 = at(k + 2);
                    S = select(m3, simd::opaque(S + e2 * b2), S);
                    put(k + 2, rm & m3, b2 - tb * S);
                }
                put(k, rm, b0 - t * S);
                put(k + 1, rm, b1 - ta * S);
            };
            const int rEnd = std::min(k + 3, maxHi);
            for (int r = 0; r <= rEnd; ++r) {
                const V vr{T(r)};
                const Mask rm = vo ? act & (vr >= vlo) & (vr <= vhi) : act & (vr <= vhi);
                if (simd::none(rm)) continue;
                onRow(h, r, rm);
            }
            if constexpr (!vo)
                for (int r = 0; r < N; ++r) onRow(z, r, act);
        }
    }
};

// schurBlock<T, kValues> on L blocks at once (a, b, c, d of each, lane by
// lane): the standardised block's values to re (a, d) and im. A lane whose
// block holds NaN or infinity, or whose hypotenuse would be rescaled, is
// added to bad.
template <class V>
void pairsLanes(V a, V b, V c, V d, V& reA, V& reD, V& imA, V& imD, MaskOf<V>& bad) {
    using T = typename V::Elem;
    using Mask = MaskOf<V>;
    const V tiny(Consts<T>::tiny), zero(T(0)), one(T(1)), half(T(0.5));
    const auto negl = [&](V u) { return abs(u) <= tiny; };
    const auto sg = [&](V u) { return select(u < zero, V(T(-1)), one); };
    const auto finite = [](V u) { return abs(u) <= V(std::numeric_limits<T>::max()); };
    bad = bad | ~(finite(a) & finite(b) & finite(c) & finite(d));
    const Mask cNegl = negl(c);
    const Mask bNegl = andNot(negl(b), cNegl);
    const Mask rest = ~(cNegl | bNegl);
    const Mask gen = andNot(rest, negl(a - d) & (sg(b) != sg(c)));
    // a negligible b: turned by a quarter
    V na = select(bNegl, d, a), nd = select(bNegl, a, d), nb = select(bNegl, -c, b), nc = select(bNegl, zero, c);
    if (simd::any(gen)) {
        const V hd = (a - d) * half;
        const V ab = abs(b), ac = abs(c);
        const V big = select(ab > ac, ab, ac);
        const V small = (select(ab < ac, ab, ac) * sg(b)) * sg(c);
        const V ahd = abs(hd);
        const V sc = select(ahd > big, ahd, big);
        const V tq = (hd / sc) * hd + (big / sc) * small;
        const Mask realPair = gen & (tq >= V(Consts<T>::eps4));
        const Mask complexPair = andNot(gen, realPair);
        if (simd::any(realPair)) {
            const V f = simd::inDouble([](auto x, auto y) { return sqrt(x) * sqrt(y); }, sc, tq);
            const V dz = select(hd > zero, hd + f, hd - f);
            na = select(realPair, d + dz, na);
            nd = select(realPair, d - small * (big / dz), nd);
            nb = select(realPair, b - c, nb);
            nc = select(realPair, zero, nc);
        }
        if (simd::any(complexPair)) {
            const V sbc = b + c;
            const V hyp = hypotLanes(sbc, a - d, complexPair, bad);
            const V co = simd::inDouble([](auto x) { using D = decltype(x); return sqrt(D(0.5) * (D(1.0) + x)); },
                                        abs(sbc) / hyp);
            const V si = (-(hd / (hyp * co))) * sg(sbc);
            const V ra = a * co + b * si, rb = b * co - a * si;
            const V rc = c * co + d * si, rd = d * co - c * si;
            const V pb = rb * co + si * rd, pc = rc * co - si * ra;
            const V mid = ((ra + rd) * co + (rc - rb) * si) * half;
            const Mask turn = negl(pb) | negl(pc);
            const Mask split = andNot(sg(pb) == sg(pc), turn);
            const V q = sqrt(abs(pb)) * sqrt(abs(pc));
            const V sq = sg(pc) * q;
            V xa = select(split, simd::opaque(mid + sq), mid), xd = select(split, simd::opaque(mid - sq), mid);
            V xb = select(turn, -pc, select(split, simd::opaque(pb - pc), pb));
            V xc = select(turn | split, zero, pc);
            na = select(complexPair, xa, na);
            nd = select(complexPair, xd, nd);
            nb = select(complexPair, xb, nb);
            nc = select(complexPair, xc, nc);
        }
    }
    reA = na;
    reD = nd;
    const V qi = simd::inDouble([](auto x, auto y) { return sqrt(x) * sqrt(y); }, abs(nb), abs(nc));
    const Mask real = negl(nc);
    imA = select(real, zero, qi);
    imD = select(real, zero, -qi);
}

// What of P a sweep reads at compile time (its zero spelling it takes at
// run time): the engines share one sweep.
constexpr SchurPolicy sweepPolicy(SchurPolicy p) {
    return {.recip = p.recip, .discTiny = p.discTiny, .lowByNeg = p.lowByNeg, .valuesOnly = p.valuesOnly,
            .wideStartTest = p.wideStartTest};
}

// schur<T, P>'s loop on the lanes of g not in badBits: block by block from
// the bottom, 30 sweeps per row, P as sweepPolicy leaves it and flipZero
// the sweeps' zero spelling. Each lane's walk between sweeps (its deflation
// row, the blocks it splits off) runs on every lane at once. pass(ok, odd)
// runs before each pass over the lanes: ok[k] the lanes whose entry (k, k-1)
// is negligible, odd[k] those whose test there runs as one matrix's
// (deflateOdd(l, lo, hi) gives that lane's row); drop(m, k) is told before
// entry (k, k-1) of the lanes m is set to zero; block(l, hi) takes lane l's
// 2x2 block at hi. A lane reaching an exceptional shift or its budget is
// added to badBits. Lane l's values go to re/im + slot[l]*N (slot null:
// l*N). Whenever lanes hold no live matrix, refill(free, bad) is told them
// (bad: those of them whose run failed) and gives the lanes it loaded a new
// matrix into; these start their run with a walk before the next sweep.
template <SchurPolicy P, class G, class Pass, class Odd, class Drop, class Block, class Refill>
void iterateLanes(G& g, unsigned& badBits, typename G::T* re, typename G::T* im, bool flipZero,
                  const Pass& pass, const Odd& deflateOdd, const Drop& drop, const Block& block,
                  const int* slot, const Refill& refill) {
    using T = typename G::T;
    using V = typename G::Lane;
    using Mask = typename G::Mask;
    constexpr int L = G::L, N = G::kN;
    const V zero(T(0)), one(T(1));
    const Mask none = zero != zero;
    Mask bad = G::maskOf(badBits), live = ~bad;
    V lo = zero, hi(T(N - 1)), its = zero, budget(T(30 * N));
    alignas(64) T kAt[L], hiAt[L], loAt[L];
    constexpr unsigned full = L == 32 ? ~0u : (1u << L) - 1;
    // the lanes to walk before the next sweep, and those it sweeps
    Mask pending = live, sweeps = none;
    for (;;) {
        if (const unsigned freeBits = ~unsigned(simd::bits(live)) & full) {
            if (const unsigned nb = refill(freeBits, unsigned(simd::bits(bad)) & freeBits)) {
                const Mask fresh = G::maskOf(nb);
                bad = andNot(bad, fresh);
                live = live | fresh;
                lo = select(fresh, zero, lo);
                hi = select(fresh, V(T(N - 1)), hi);
                its = select(fresh, zero, its);
                budget = select(fresh, V(T(30 * N)), budget);
                pending = pending | fresh;
            }
        }
        if (simd::none(pending)) {
            if (simd::none(sweeps)) break;
            Mask sweepBad = none;
            g.template sweep<P>(sweeps, lo, hi, sweepBad, flipZero);
            bad = bad | sweepBad;
            its = select(sweeps, its + one, its);
            pending = sweeps;
            sweeps = none;
            continue;
        }
        // lanes this walk frees are refilled, and the new ones walked, before the sweep
        Mask ok[N], odd[N];
        pass(ok, odd);
        Mask walk = pending;
        pending = none;
        while (simd::any(walk)) {
            const Mask dead = walk & ((its >= budget) | bad);
            bad = bad | dead;
            live = andNot(live, dead);
            walk = andNot(walk, dead);
            // the last row k in (lo, hi] whose entry (k, k-1) is negligible, or lo
            V k = lo;
            Mask found = none, alone = none;
            for (int q = N - 1; q >= 1; --q) {
                const V vq{T(q)};
                const Mask in = andNot(walk, found) & (vq <= hi) & (vq > lo);
                const Mask o = in & odd[q], c = andNot(in & ok[q], o);
                k = select(c, vq, k);
                alone = alone | o;
                found = found | o | c;
            }
            if (simd::any(alone)) {
                k.store(kAt);
                lo.store(loAt);
                hi.store(hiAt);
                const unsigned ab = unsigned(simd::bits(alone));
                for (int l = 0; l < L; ++l)
                    if (ab >> l & 1) kAt[l] = T(deflateOdd(l, int(loAt[l]), int(hiAt[l])));
                k = V::load(kAt);
            }
            for (int q = 1; q < N; ++q) {
                const Mask m = walk & (k == V(T(q)));
                if (simd::none(m)) continue;
                drop(m, q);
                g.st(q, q - 1, m, zero);
            }
            const Mask split = walk & (k >= hi - one), stay = andNot(walk, split);
            lo = select(stay, k, lo);
            // an exceptional shift is the one-matrix kernel's
            const Mask exc = stay & ((its == V(T(10))) | (its == V(T(20))));
            bad = bad | exc;
            live = andNot(live, exc);
            sweeps = sweeps | andNot(stay, exc);
            if (simd::none(split)) break;
            k.store(kAt);
            hi.store(hiAt);
            const unsigned sb = unsigned(simd::bits(split));
            for (int l = 0; l < L; ++l) {
                if (!(sb >> l & 1)) continue;
                const int b = int(hiAt[l]), at = (slot ? slot[l] : l) * N + b;
                if (int(kAt[l]) == b) {
                    re[at] = g.at(l, b, b);
                    im[at] = T(0);
                } else {
                    block(l, b);
                }
            }
            budget = select(split, budget - its, budget);
            hi = select(split, k - one, hi);
            lo = select(split, zero, lo);
            its = select(split, zero, its);
            live = andNot(live, split & (hi < zero));
            walk = split & live;
        }
    }
    badBits = unsigned(simd::bits(bad));
}

// The free lanes a stream waits for before it refills them: at orders 3
// and 4 one; above, where a fresh lane's sweeps span the whole matrix while
// the others' blocks have shrunk and every sweep costs the widest lane's
// span, all of them (the group runs as one and the next starts together).
template <int N, int L>
inline constexpr int kRefillAt = N <= 4 ? 1 : L;

// The refill of a stream's free lanes (freeBits): a lane that holds matrix
// q hands it back (retire(l, q)) and takes the next staged one, lane ls of
// the staged group (load(l, ls)), stage() reducing the next group once the
// staged ones are taken while matrices remain (next < count). slot[l] is
// the matrix lane l holds, held the lanes holding one; returns the lanes
// that took a matrix.
template <int L, class Stage, class Retire, class Load>
inline unsigned refillLanes(unsigned freeBits, unsigned& held, int (&slot)[L], const int (&stAt)[L], int& stNext,
                            const int& next, int count, const Stage& stage, Retire&& retire, Load&& load) {
    unsigned got = 0;
    for (int l = 0; l < L; ++l) {
        if (!(freeBits >> l & 1)) continue;
        if (held >> l & 1) {
            retire(l, slot[l]);
            held &= ~(1u << l);
        }
        for (;;) {
            while (stNext < L && stAt[stNext] < 0) ++stNext;
            if (stNext < L || next >= count) break;
            stage();
        }
        if (stNext >= L) continue;
        const int ls = stNext++;
        load(l, ls);
        slot[l] = stAt[ls];
        held |= 1u << l;
        got |= 1u << l;
    }
    return got;
}

// valuesOne's values-only sequence on the matrices src[0, count), count at
// most kValuesStreamMax, L lanes at a time: the matrices are loaded and
// reduced a group at a time, and a lane whose run ends takes the next
// reduced matrix of the stream, so the sweeps keep their lanes busy. Matrix
// q's values go to re/im + q*N and the work vector its reduction leaves to
// work + q*N; flags[q] bit 0 set when it needs the one-matrix kernel, bit 1
// when its reduction wrote the work vector.
template <class V, int N>
void valuesStream(const typename V::Elem* const* src, int count, Off rowStride, typename V::Elem* re,
                  typename V::Elem* im, typename V::Elem* work, unsigned char* flags) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    using G = Lanes<V, N>;
    using Mask = typename G::Mask;
    G g, st;  // the lanes sweeping, and the group reduced last
    T mxOf[kValuesStreamMax], droppedOf[kValuesStreamMax];
    int slot[L];  // the matrix lane l of g holds
    int stAt[L];  // the matrix lane l of st holds, -1 once taken or handed back
    int stNext = L, next = 0;
    unsigned held = 0;
    const auto stage = [&] {
        const int n = std::min(L, count - next);
        const T* sp[L];
        for (int l = 0; l < L; ++l) sp[l] = src[next + std::min(l, n - 1)];
        T mx[L];
        unsigned badBits = 0;
        st.load(sp, rowStride, mx, badBits);
        Mask bad = G::maskOf(badBits);
        st.reduce(bad);
        badBits |= unsigned(simd::bits(bad));
        const unsigned wrote = unsigned(simd::bits(st.wrote));
        alignas(64) T w[N][L];
        for (int i = 0; i < N; ++i) st.work[i].store(w[i]);
        for (int l = 0; l < L; ++l) {
            const int q = next + l;
            stAt[l] = l < n && !(badBits >> l & 1) ? q : -1;
            if (l >= n) continue;
            for (int i = 0; i < N; ++i) work[q * N + i] = w[i][l];
            flags[q] = static_cast<unsigned char>((badBits >> l & 1) | (wrote >> l & 1) << 1);
            mxOf[q] = mx[l];
        }
        next += n;
        stNext = 0;
    };
    V dropped(T(0));
    const auto refill = [&](unsigned freeBits, unsigned badBits) -> unsigned {
        if (!(freeBits & held) && next >= count && stNext >= L) return 0;
        if (std::popcount(freeBits) < kRefillAt<N, L> && (freeBits | ~held) != ~0u) return 0;
        alignas(64) T dr[L];
        dropped.store(dr);
        const unsigned got = refillLanes<L>(
            freeBits, held, slot, stAt, stNext, next, count, stage,
            [&](int l, int q) {
                flags[q] = static_cast<unsigned char>(flags[q] | (badBits >> l & 1));
                droppedOf[q] = dr[l];
            },
            [&](int l, int ls) {
                for (int i = 0; i < N * N; ++i) g.h[i][l] = st.h[i][ls];
            });
        if (got) dropped = select(G::maskOf(got), V(T(0)), dropped);
        return got;
    };

    // the 2x2 blocks are standardised L at a time
    alignas(64) T pa[L], pb[L], pc[L], pd[L];
    int pAt[L];
    int pairs = 0;
    const auto flush = [&] {
        for (int q = pairs; q < L; ++q) pa[q] = pb[q] = pc[q] = pd[q] = T(0);
        V ra, rd, ia, id;
        Mask pBad = G::maskOf(0);
        pairsLanes(V::load(pa), V::load(pb), V::load(pc), V::load(pd), ra, rd, ia, id, pBad);
        alignas(64) T o[4][L];
        ra.store(o[0]);
        rd.store(o[1]);
        ia.store(o[2]);
        id.store(o[3]);
        const unsigned pairBad = unsigned(simd::bits(pBad));
        for (int j = 0; j < pairs; ++j) {
            const int at = pAt[j];
            if (pairBad >> j & 1) flags[at / N] |= 1;
            re[at] = o[0][j];
            re[at + 1] = o[1][j];
            im[at] = o[2][j];
            im[at + 1] = o[3][j];
        }
        pairs = 0;
    };
    // only negligible subdiagonal entries are set to zero, so the tests hold
    // for a whole pass over the lanes
    const auto pass = [&](Mask* ok, Mask* odd) {
        for (int k = 1; k < N; ++k) {
            ok[k] = abs(g.ld(k, k - 1)) <= V(Consts<T>::eps);
            odd[k] = G::maskOf(0);
        }
    };
    const auto drop = [&](Mask m, int k) {
        const V e = abs(g.ld(k, k - 1));
        dropped = select(m & (e > dropped), e, dropped);
    };
    const auto block = [&](int l, int b) {
        const int q = pairs++;
        pa[q] = g.at(l, b - 1, b - 1);
        pb[q] = g.at(l, b - 1, b);
        pc[q] = g.at(l, b, b - 1);
        pd[q] = g.at(l, b, b);
        pAt[q] = slot[l] * N + b - 1;
        if (pairs == L) flush();
    };
    // schur<T, kValues>: block by block from the bottom, 30 sweeps per row
    unsigned none = (1u << (L - 1) << 1) - 1;
    iterateLanes<sweepPolicy(kValues)>(
        g, none, re, im, false, pass, [](int, int lo, int) { return lo; }, drop, block, slot, refill);
    if (pairs) flush();
    // valuesOne keeps a run whose values are finite and whose dropped
    // entries are small against its largest entry
    const T bound = T(N) * Consts<T>::eps;
    for (int q = 0; q < count; ++q) {
        if (flags[q] & 1) continue;
        bool sound = true;
        for (int p = 0; p < N; ++p) sound = sound && std::isfinite(re[q * N + p]) && std::isfinite(im[q * N + p]);
        if (!sound || droppedOf[q] > bound * mxOf[q]) flags[q] |= 1;
    }
}

// One group of L matrices through valuesStream: the lanes to hand back.
template <class V, int N>
unsigned valuesGroup(const typename V::Elem* const* src, Off rowStride, typename V::Elem* re,
                     typename V::Elem* im, typename V::Elem* work, unsigned& wrote) {
    constexpr int L = V::kCount;
    unsigned char flags[L];
    valuesStream<V, N>(src, L, rowStride, re, im, work, flags);
    unsigned bad = 0;
    wrote = 0;
    for (int l = 0; l < L; ++l) {
        bad |= unsigned(flags[l] & 1) << l;
        wrote |= unsigned(flags[l] >> 1 & 1) << l;
    }
    return bad;
}

// The Schur stage of the vector engines (hessenberg with the reflectors
// kept, formQ<T, true>, schur<T, P>) on a group; see schurGroupSse.
// Pass: 0 none, 1 the first set (Right), 2 the second set (Left), 3 both
// (EigenValuesVectors) on the lanes.
// Under round-down x - (+0) and x + (-0) turn a +0 into -0, and the
// one-matrix passes keep x wherever the compiler folds such a step: the lanes
// cannot follow which steps it folds, so in that mode the passes run per
// matrix.
inline bool roundingDown() { return (_mm_getcsr() >> 13 & 3u) == 1; }

// The sweeps of the Schur stage on the lanes of g not in badBits, lane l's
// values to re/im + slot[l]*N (slot null: l*N), refill as iterateLanes
// takes it. What of the engine it reads it takes at run time, so the engines
// of a unit share it: the sweeps' zero spelling (flipZero) and the 2x2
// blocks' (blockZeroMinus, P.zeroMinus).
template <class V, int N, class Refill>
void stageSweeps(Lanes<V, N, true>& __restrict g, unsigned& badBits, typename V::Elem* re, typename V::Elem* im,
                 bool flipZero, bool blockZeroMinus, const int* slot, const Refill& refill) {
    using T = typename V::Elem;
    using G = Lanes<V, N, true>;
    const T floorDefl = VecConsts<T>(N).floorDefl;
    // Before each pass over the lanes every subdiagonal entry is tested at
    // once: ok[k] the lanes whose entry (k, k-1) is within its bound, odd[k]
    // those whose diagonal pair is negligible (the block's column sums
    // decide: that lane's test runs as one matrix's). Until the lane sweeps
    // again its tests read the same entries: a deflation clears only the
    // entry it stops at, a 2x2 block changes rows and columns after it.
    using Mask = typename G::Mask;
    const auto pass = [&](Mask* ok, Mask* odd) {
        for (int k = 1; k < N; ++k) {
            const V tst = abs(g.ld(k - 1, k - 1)) + abs(g.ld(k, k));
            const V e = V(Consts<T>::eps) * tst, f(floorDefl);
            ok[k] = abs(g.ld(k, k - 1)) <= select(e > f, e, f);
            odd[k] = tst <= V(Consts<T>::tiny);
        }
    };
    const auto deflateOdd = [&](int l, int lo, int hi) {
        return schurDeflationAt([&](int r, int c) -> T& { return g.h[r + c * N][l]; }, lo, hi, floorDefl);
    };
    const auto block = [&](int l, int b) {
        const auto h = [&](int r, int c) -> T& { return g.h[r + c * N][l]; };
        const auto z = [&](int r, int c) -> T& { return g.z[r + c * N][l]; };
        const int at = (slot ? slot[l] : l) * N;
        if (blockZeroMinus) schurBlockAt<T, kLeft>(h, z, N, b, re + at, im + at);
        else schurBlockAt<T, kRight>(h, z, N, b, re + at, im + at);
    };
    iterateLanes<sweepPolicy(kRight)>(g, badBits, re, im, flipZero, pass, deflateOdd, [](Mask, int) {}, block, slot,
                                      refill);
}

// Whether the one-matrix kernel may solve matrix l's values again: they are
// not all finite.
template <class T, int N>
bool valuesNotFinite(const T* re, const T* im) {
    bool finite = true;
    for (int p = 0; p < N; ++p) finite = finite && std::isfinite(re[p]) && std::isfinite(im[p]);
    return !finite;
}

// The Schur stage of schurGroup into g (the values into out; stageOut
// lays the rest out), the lanes handed back its result, the engine's zero
// spellings as stageSweeps takes them. g is the caller's own, apart from
// every array of out.
template <class V, int N>
[[gnu::noinline]] unsigned schurStage(Lanes<V, N, true>& __restrict g, const typename V::Elem* const* src,
                                      Off rowStride, SchurLanesOut<typename V::Elem>& out, bool flipZero,
                                      bool blockZeroMinus) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    using G = Lanes<V, N, true>;
    unsigned badBits = 0;
    T mx[L];
    g.load(src, rowStride, mx, badBits);
    // the one-matrix kernel solves a tiny matrix scaled up
    for (int l = 0; l < L; ++l)
        if (mx[l] > T(0) && mx[l] < kTinyBand<T>) badBits |= 1u << l;
    typename G::Mask bad = G::maskOf(badBits);
    g.reduce(bad);
    badBits |= unsigned(simd::bits(bad));
    stageSweeps(g, badBits, out.re, out.im, flipZero, blockZeroMinus, nullptr,
                [](unsigned, unsigned) { return 0u; });
    for (int l = 0; l < L; ++l)
        // the one-matrix kernel may solve a matrix with values that are not finite again
        if (!(badBits >> l & 1) && valuesNotFinite<T, N>(out.re + l * N, out.im + l * N)) badBits |= 1u << l;
    return badBits;
}

// The reduction's reflectors of the lanes of need (bit l) into out, lane l
// as matrix at(l): tau, work and the work entries written.
template <class V, int N, class At>
void reflectorsOut(const Lanes<V, N, true>& g, SchurLanesOut<typename V::Elem>& out, unsigned need, At at) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    alignas(64) T tau[N][L], work[N][L];
    unsigned wroteAt[N];
    for (int i = 0; i < N; ++i) {
        g.tau[i].store(tau[i]);
        g.work[i].store(work[i]);
        wroteAt[i] = unsigned(simd::bits(g.wroteAt[i]));
    }
    for (int l = 0; l < L; ++l) {
        if (!(need >> l & 1)) continue;
        const int q = at(l);
        unsigned wrote = 0;
        for (int i = 0; i < N; ++i) {
            out.tau[q * N + i] = tau[i][l];
            out.work[q * N + i] = work[i][l];
            wrote |= (wroteAt[i] >> l & 1) << i;
        }
        out.workAt[q] = wrote;
    }
}

// The Schur stage of the lanes of need (bit l) into out.
template <class V, int N>
void stageOut(const Lanes<V, N, true>& g, SchurLanesOut<typename V::Elem>& out, unsigned need) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    for (int l = 0; l < L; ++l) {
        if (!(need >> l & 1)) continue;
        T* h = out.h + l * N * N;
        T* z = out.z + l * N * N;
        for (int i = 0; i < N * N; ++i) {
            h[i] = g.h[i][l];
            z[i] = g.z[i][l];
        }
    }
    reflectorsOut(g, out, need, [](int l) { return l; });
}

// What a sweep and a 2x2 block of P read, as schurStage takes it.
constexpr bool stageAsRead(SchurPolicy p) {
    const SchurPolicy s = sweepPolicy(p), r = sweepPolicy(kRight);
    return s.recip == r.recip && s.discTiny == r.discTiny && s.lowByNeg == r.lowByNeg && !p.valuesOnly &&
           !p.wideStartTest && !p.quarterFirst && !kRight.zeroMinus && kLeft.zeroMinus && !kRight.quarterFirst &&
           !kLeft.quarterFirst;
}

// The vector passes of schurGroup on a group whose Schur stage is in g
// (badBits: the lanes handed back), and the stage into out unless it is
// there already (stageIn).
template <class V, int N, SchurPolicy P, int Pass>
unsigned groupPasses(Lanes<V, N, true>& g, unsigned badBits, SchurLanesOut<typename V::Elem>& out, bool stageIn) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    using G = Lanes<V, N, true>;
    T* im = out.im;
    const T floorDefl = VecConsts<T>(N).floorDefl;
    out.passed = 0;
    if constexpr (Pass != 0) {
        if (out.v && badBits != (1u << L) - 1 && !roundingDown()) {
            constexpr int sets = Pass == 3 ? 2 : 1;
            alignas(64) T v[sets][N * N][L];
            for (int q = 0; q < sets; ++q)
                for (int i = 0; i < N * N; ++i) V::load(g.z[i]).store(v[q][i]);
            PassLanes<V, N> pass;
            pass.h = g.h;
            pass.v = v[0];
            pass.bad = G::maskOf(0);
            pass.ceiling = VecConsts<T>(N).ceiling;
            pass.clearIm();
            const typename G::Mask keep = G::maskOf(~badBits & ((1u << L) - 1));
            V imv[N];
            for (int p = 0; p < N; ++p) imv[p] = V::gather([&](int l) { return im[l * N + p]; });
            if constexpr (Pass == 1 || Pass == 3) {
                pass.template firstSet<P.zeroMinus>(keep, floorDefl, P.zeroMinus || P.zeroMinusPass, P.arrayPasses);
                pass.template normalise<false>(keep, imv);
            }
            if constexpr (Pass == 3) pass.v = v[1];
            if constexpr (Pass == 2 || Pass == 3) {
                pass.template secondSet<P>(keep, floorDefl);
                pass.template normalise<P.zeroMinus>(keep, imv);
            }
            const unsigned passed = unsigned(simd::bits(andNot(keep, pass.bad)));
            for (int l = 0; l < L; ++l)
                if (passed >> l & 1) {
                    for (int q = 0; q < sets; ++q)
                        for (int i = 0; i < N * N; ++i) out.v[(q * L + l) * N * N + i] = v[q][i][l];
                    unsigned at = 0;
                    for (int i = 0; i < N; ++i) {
                        out.vIm[l * N + i] = pass.im[i].lane(l);
                        at |= unsigned(simd::bits(pass.imAt[i]) >> l & 1) << i;
                    }
                    out.vImAt[l] = at;
                }
            out.passed = passed;
        }
    }
    // of a run of lanes whose passes ran, only the last one's stage is read
    const unsigned good = ~badBits & ((1u << L) - 1), passed = out.passed;
    if (!stageIn) stageOut(g, out, out.everyStage ? good : (good & ~passed) | (passed & ~(passed >> 1)));
    return badBits;
}

template <class V, int N, SchurPolicy P, int Pass = 0>
unsigned schurGroup(const typename V::Elem* const* src, Off rowStride, SchurLanesOut<typename V::Elem>& out) {
    static_assert(stageAsRead(P));
    Lanes<V, N, true> g;
    const unsigned badBits = schurStage(g, src, rowStride, out, P.zeroMinus || P.zeroMinusPass, P.zeroMinus);
    return groupPasses<V, N, P, Pass>(g, badBits, out, false);
}

// The Schur stage of schurStage on the matrices src[0, count), count at most
// kSchurStreamGroups * L, L lanes at a time, as valuesStream runs the values: the
// matrices are loaded, reduced and their orthogonal factor formed a group at
// a time, and a lane whose stage ends (or which is handed back) lays its
// matrix's stage into out and takes the next matrix of the stream. Matrix q's
// stage goes where lane q of out would have it (h + q*N*N, z + q*N*N, re/im,
// tau, work + q*N, workAt[q]), bit q % L of badOf[q / L] set when it is
// handed back.
template <class V, int N>
[[gnu::noinline]] void schurStream(const typename V::Elem* const* src, int count, Off rowStride,
                                   SchurLanesOut<typename V::Elem>& out, unsigned* badOf, bool flipZero,
                                   bool blockZeroMinus) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    using G = Lanes<V, N, true>;
    using Mask = typename G::Mask;
    G g, st;  // the lanes sweeping, and the group reduced last
    int slot[L];  // the matrix lane l of g holds
    int stAt[L];  // the matrix lane l of st holds, -1 once taken or handed back
    int stNext = L, next = 0;
    unsigned held = 0;
    for (int q = 0; q * L < count; ++q) badOf[q] = 0;
    const auto stage = [&] {
        const int n = std::min(L, count - next);
        const T* sp[L];
        for (int l = 0; l < L; ++l) sp[l] = src[next + std::min(l, n - 1)];
        T mx[L];
        unsigned badBits = 0;
        st.load(sp, rowStride, mx, badBits);
        for (int l = 0; l < L; ++l)
            if (mx[l] > T(0) && mx[l] < kTinyBand<T>) badBits |= 1u << l;
        Mask bad = G::maskOf(badBits);
        st.reduce(bad);
        badBits |= unsigned(simd::bits(bad));
        reflectorsOut(st, out, (1u << n) - 1, [&](int l) { return next + l; });
        for (int l = 0; l < L; ++l) {
            const int q = next + l;
            stAt[l] = l < n && !(badBits >> l & 1) ? q : -1;
            if (l >= n) continue;
            badOf[q / L] |= (badBits >> l & 1) << (q % L);
        }
        next += n;
        stNext = 0;
    };
    const auto refill = [&](unsigned freeBits, unsigned badBits) -> unsigned {
        if (!(freeBits & held) && next >= count && stNext >= L) return 0;
        return refillLanes<L>(
            freeBits, held, slot, stAt, stNext, next, count, stage,
            [&](int l, int q) {
                T* h = out.h + q * N * N;
                T* z = out.z + q * N * N;
                for (int i = 0; i < N * N; ++i) {
                    h[i] = g.h[i][l];
                    z[i] = g.z[i][l];
                }
                badOf[q / L] |= (badBits >> l & 1) << (q % L);
            },
            [&](int l, int ls) {
                for (int i = 0; i < N * N; ++i) {
                    g.h[i][l] = st.h[i][ls];
                    g.z[i][l] = st.z[i][ls];
                }
            });
    };
    unsigned none = (1u << (L - 1) << 1) - 1;
    stageSweeps(g, none, out.re, out.im, flipZero, blockZeroMinus, slot, refill);
    for (int q = 0; q < count; ++q)
        if (!(badOf[q / L] >> (q % L) & 1) && valuesNotFinite<T, N>(out.re + q * N, out.im + q * N))
            badOf[q / L] |= 1u << (q % L);
}

// The passes of schurGroup on a group whose Schur stage schurStream left in
// out (bad: the lanes handed back), the stage staying there.
template <class V, int N, SchurPolicy P, int Pass>
unsigned streamPasses(SchurLanesOut<typename V::Elem>& out, unsigned bad) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    static_assert(stageAsRead(P));
    Lanes<V, N, true> g;
    for (int l = 0; l < L; ++l) {
        const bool kept = !(bad >> l & 1);
        for (int i = 0; i < N * N; ++i) {
            g.h[i][l] = kept ? out.h[l * N * N + i] : T(0);
            g.z[i][l] = kept ? out.z[l * N * N + i] : T(0);
        }
    }
    return groupPasses<V, N, P, Pass>(g, bad, out, true);
}

// The lanes of a group: kValuesTwins registers of the width.
template <class T, class W>
using GroupLanes = std::conditional_t<kValuesTwins == 2, simd::Twin<simd::Vec<T, W>>, simd::Vec<T, W>>;

}  // namespace
}  // namespace qel::ge::lanes

namespace qel::ge::lanes {

// The Schur group of order N at width W, the engine chosen here: external,
// so that the orders of one width and type may compile in two units
// (QEL_GE_DEFINE_SCHUR_ORDER).
template <class T, class W, int N>
unsigned schurOrder(const T* const* src, std::ptrdiff_t rowStride, SchurEngine e, SchurLanesOut<T>& out) {
    using V = GroupLanes<T, W>;
    switch (e) {
        case SchurEngine::Array: return schurGroup<V, N, kArray, 3>(src, rowStride, out);
        case SchurEngine::Right: return schurGroup<V, N, kRight, 1>(src, rowStride, out);
        case SchurEngine::Left: break;
    }
    return schurGroup<V, N, kLeft, 2>(src, rowStride, out);
}

}  // namespace qel::ge::lanes

// The Schur groups of order N at width W for type T: defined in a unit of
// their own (QEL_GE_DEFINE_SCHUR_ORDER), declared in the unit of the others
// (QEL_GE_EXTERN_SCHUR_ORDER, before QEL_GE_DEFINE_SCHUR_GROUPS).
#define QEL_GE_SCHUR_ORDER_OF(W, T, N)                                                                            \
    template unsigned qel::ge::lanes::schurOrder<T, qel::simd::W, N>(const T* const*, std::ptrdiff_t,            \
                                                                     qel::ge::SchurEngine,                        \
                                                                     qel::ge::SchurLanesOut<T>&);
#define QEL_GE_DEFINE_SCHUR_ORDER(W, T, N) QEL_GE_SCHUR_ORDER_OF(W, T, N)
#define QEL_GE_EXTERN_SCHUR_ORDER(W, T, N) extern QEL_GE_SCHUR_ORDER_OF(W, T, N)

// The Schur groups of one width W and type T, the order and engine chosen
// once.
#define QEL_GE_DEFINE_SCHUR_GROUPS(W, T)                                                                          \
    namespace qel::ge {                                                                                           \
    unsigned schurGroup##W(const T* const* src, std::ptrdiff_t rowStride, int order, SchurEngine e,                  \
                           SchurLanesOut<T>& out) {                                                               \
        return byFixedOrder(                                                                                      \
            order, [&]<int N>() { return lanes::schurOrder<T, simd::W, N>(src, rowStride, e, out); },           \
            [] { return ~0u; });                                                                                  \
    }                                                                                                             \
    void schurStream##W(const T* const* src, int count, std::ptrdiff_t rowStride, int order, SchurEngine e,         \
                        SchurLanesOut<T>& out, unsigned* badOf) {                                                 \
        using V = lanes::GroupLanes<T, simd::W>;                                                                  \
        byFixedOrder(                                                                                             \
            order,                                                                                                \
            [&]<int N>() {                                                                                        \
                if constexpr (N <= kSchurStreamOrder) {                                                           \
                    const bool left = e == SchurEngine::Left, array = e == SchurEngine::Array;                    \
                    const bool flip = array ? kArray.zeroMinus || kArray.zeroMinusPass                             \
                                      : left ? kLeft.zeroMinus || kLeft.zeroMinusPass                              \
                                             : kRight.zeroMinus || kRight.zeroMinusPass;                           \
                    const bool blockZm = array ? kArray.zeroMinus : left ? kLeft.zeroMinus : kRight.zeroMinus;    \
                    lanes::schurStream<V, N>(src, count, rowStride, out, badOf, flip, blockZm);                   \
                }                                                                                                 \
                return 0;                                                                                         \
            },                                                                                                    \
            [] { return 0; });                                                                                    \
    }                                                                                                             \
    unsigned schurPasses##W(int order, SchurEngine e, SchurLanesOut<T>& out, unsigned bad) {                       \
        using V = lanes::GroupLanes<T, simd::W>;                                                                  \
        return byFixedOrder(                                                                                      \
            order,                                                                                                \
            [&]<int N>() -> unsigned {                                                                            \
                if constexpr (N <= kSchurStreamOrder) {                                                           \
                    switch (e) {                                                                                  \
                        case SchurEngine::Array: return lanes::streamPasses<V, N, kArray, 3>(out, bad);            \
                        case SchurEngine::Right: return lanes::streamPasses<V, N, kRight, 1>(out, bad);            \
                        case SchurEngine::Left: break;                                                            \
                    }                                                                                             \
                    return lanes::streamPasses<V, N, kLeft, 2>(out, bad);                                          \
                }                                                                                                 \
                return ~0u;                                                                                       \
            },                                                                                                    \
            [] { return ~0u; });                                                                                  \
    }                                                                                                             \
    }

// The groups of one width W: both element types, the order chosen once.
#define QEL_GE_DEFINE_LANE_GROUPS(W)                                                                              \
    namespace qel::ge {                                                                                           \
    QEL_GE_DEFINE_VALUES_GROUPS(W, float)                                                                         \
    QEL_GE_DEFINE_VALUES_GROUPS(W, double)                                                                        \
    }

// The values groups and streams of one width W and type T, the order chosen once.
#define QEL_GE_DEFINE_VALUES_GROUPS(W, T)                                                                         \
    unsigned valuesGroup##W(const T* const* src, std::ptrdiff_t rowStride, int order, T* re, T* im, T* work,      \
                            unsigned& wrote) {                                                                    \
        using V = lanes::GroupLanes<T, simd::W>;                                                                  \
        return byFixedOrder(                                                                                      \
            order, [&]<int N>() { return lanes::valuesGroup<V, N>(src, rowStride, re, im, work, wrote); },        \
            [] { return ~0u; });                                                                                  \
    }                                                                                                             \
    void valuesStream##W(const T* const* src, int count, std::ptrdiff_t rowStride, int order, T* re, T* im,      \
                         T* work, unsigned char* flags) {                                                         \
        using V = lanes::GroupLanes<T, simd::W>;                                                                  \
        byFixedOrder(                                                                                             \
            order,                                                                                                \
            [&]<int N>() {                                                                                        \
                lanes::valuesStream<V, N>(src, count, rowStride, re, im, work, flags);                            \
                return 0;                                                                                         \
            },                                                                                                    \
            [] { return 0; });                                                                                    \
    }
