// The eigenvector engine of the general eigen functions: orthogonal factor
// of the reduction, Schur factorisation with Schur vectors, the shifted
// small-system solver, both vector passes and the normalisation.
//
// Because the engine works on H = transpose(A) (see ge_engine.h), the names
// of the two sets are the reverse of the usual ones: the first set
// ("vectorsRight") holds vectors v with transpose(A) v = lambda v, the second
// ("vectorsLeft") vectors u with A u = lambda u.
//
// Choices made once:
// - The deflation fallback, for a pair of negligible diagonal entries, is the
//   largest column sum over the block's columns j of |H(i, j)| for i from lo
//   to j, summed in ascending order (for lo = 0 the prescribed rule).
// - The 32f reciprocal square roots and reciprocals use the processor's
//   estimates refined by one Newton step, grouped as written beside them.
// - The second vector set bounds its growth with the same guard as the first,
//   using the column bounds of the first set; the guard only acts where the
//   partial results would otherwise overflow.
// - Sums of squares of the normalisation that leave the normal range are
//   formed on the column rescaled by a power of two first.
#pragma once
#include <xmmintrin.h>

#include <cstring>

#include "eigen/general/ge_engine.h"

namespace qel::ge {

// Per-call constants of the eigenvector engine.
template <class T>
struct VecConsts {
    T floorDefl;  // underflowFloor = n * tinyValue / eps
    T ceiling;    // overflowCeiling = (1 - eps) / underflowFloor
    explicit VecConsts(int n) {
        floorDefl = T(n) * (sizeof(T) == 4 ? T(0x1p-102f) : T(0x1p-969));
        ceiling = (T(1) - Consts<T>::eps) / floorDefl;
    }
};

template <class T>
inline T rsqrtNewtonShift(T u) {  // (y*(3 - (u*y)*y))*0.5
    if constexpr (sizeof(T) == 4) {
        const float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(u)));
        return (y * (3.0f - (u * y) * y)) * 0.5f;
    } else {
        return T(1) / std::sqrt(u);
    }
}
template <class T>
inline T rsqrtNewtonNorm(T q) {  // (y*((q*y)*y - 3))*(-0.5)
    if constexpr (sizeof(T) == 4) {
        const float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(q)));
        return (y * ((q * y) * y - 3.0f)) * -0.5f;
    } else {
        return T(1) / std::sqrt(q);
    }
}

// ---- orthogonal factor ------------------------------------------------------

// Forms Q from the reflectors stored below the subdiagonal of H, then clears
// them. Q column-major, n x n.
// zeroMinus: the reflector column is scaled by (0 - tau), so a zero tau
// gives +0 times the stored entry instead of -0 times it.
template <class T, bool zeroMinus = false>
void formQ(T* H, T* Q, int n, const T* tau, T* work) {
    auto h = [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; };
    auto q = [&](int r, int c) -> T& { return Q[r + std::ptrdiff_t(c) * n]; };
    for (int c = 0; c < n; ++c)
        for (int r = c; r < n; ++r) q(r, c) = h(r, c);
    for (int c = n - 1; c >= 1; --c) {
        for (int r = 0; r < c; ++r) q(r, c) = T(0);
        if (c <= n - 2)
            for (int r = c + 1; r < n; ++r) q(r, c) = q(r, c - 1);
    }
    for (int r = 0; r < n; ++r) q(r, 0) = T(0);
    q(0, 0) = T(1);
    q(n - 1, n - 1) = T(1) - tau[n - 2];
    for (int k = n - 3; k >= 0; --k) {
        const T t = tau[k];
        q(k + 1, k + 1) = T(1);
        const T* v = &q(k + 1, k + 1);  // rows k+1 .. n-1
        const int len = n - k - 1;
        if (std::fabs(t) > Consts<T>::tiny) {
            for (int j = k + 2; j < n; ++j) {
                const T* col = &q(k + 1, j);
                T w = T(0);
                for (int r = 0; r < len; ++r) w += col[r] * v[r];
                work[j] = w;
            }
            for (int j = k + 2; j < n; ++j) {
                const T wt = work[j] * t;
                T* col = &q(k + 1, j);
                for (int r = 0; r < len; ++r) col[r] = col[r] - wt * v[r];
            }
        }
        const T mt = zeroMinus ? T(0) - t : -t;
        for (int r = k + 2; r < n; ++r) q(r, k + 1) = mt * q(r, k + 1);
        q(k + 1, k + 1) = T(1) - t;
    }
    for (int c = 0; c + 2 < n; ++c)
        for (int r = c + 2; r < n; ++r) h(r, c) = T(0);
}

// ---- Schur factorisation ----------------------------------------------------

template <class T>
int schurDeflation(T* H, int n, int lo, int hi, T floorDefl) {
    auto at = [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; };
    for (int k = hi; k > lo; --k) {
        T tst = std::fabs(at(k - 1, k - 1)) + std::fabs(at(k, k));
        if (tst <= Consts<T>::tiny) {
            tst = T(0);
            for (int j = lo; j <= hi; ++j) {
                T s = T(0);
                for (int i = lo; i <= j; ++i) s += std::fabs(at(i, j));
                tst = std::fmax(tst, s);
            }
        }
        const T bound = std::fmax(Consts<T>::eps * tst, floorDefl);
        if (std::fabs(at(k, k - 1)) <= bound) return k;
    }
    return lo;
}

// What differs between the kernels that run the Schur stage:
//   recip        the new shift and the start-row entries use a reciprocal
//                (x * (1/g), e * (1/s)) instead of divisions
//   discTiny     the shifts are made real when dd > tinyValue (else dd > 0)
//   lowByNeg     g = mean - q when y < -x (else when mean < 0)
//   quarterFirst in the 2x2 standardisation a negligible b' turns the
//                rotation by a quarter even when c' is negligible too
//   arrayPasses  the vector passes of the array engine: a real 2x2 update
//                subtracts the sum of both products, the growth guard of a
//                complex 2x2 solve divides, the second set has no guard
//   zeroMinus    every negation is 0 - x (a zero gives +0), not -x: those of
//                zeroMinusPass, of the 2x2 standardisation and of the
//                complex small-system solves
//   zeroMinusPass the sign flip of a sweep starting inside the block, the
//                orthogonal factor's (0 - tau) and the vector passes'
//                right-hand sides are 0 - x
struct SchurPolicy {
    bool recip, discTiny, lowByNeg, quarterFirst;
    bool arrayPasses = false;
    bool zeroMinus = false;
    bool zeroMinusPass = false;
};
template <class T>
inline T negate(T u, bool zeroMinus) { return zeroMinus ? T(0) - u : -u; }
// Single-matrix kernels of the strided forms and of the 32f element-pointer
// form, by element type.
template <class T>
inline constexpr SchurPolicy kSingle = sizeof(T) == 4 ? SchurPolicy{true, true, true, true}
                                                      : SchurPolicy{false, false, false, true};
// Array kernels, both types.
inline constexpr SchurPolicy kArray{true, true, true, false, true, false, true};
// Single-matrix 64f element-pointer kernel: the array engine with divisions.
inline constexpr SchurPolicy kSingle64P{false, false, true, false, true, false, true};
// One-set kernels of the Left family, both types and all forms: the array
// engine with the zero spellings.
inline constexpr SchurPolicy kLeft{true, true, true, false, true, true};

// One sweep of the Schur iteration: the whole matrix and Q are updated.
template <class T, SchurPolicy P>
void schurSweep(T* H, T* Q, int n, int lo, int hi, std::int32_t its) {
    using C = Consts<T>;
    constexpr bool f32 = sizeof(T) == 4;
    auto at = [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; };
    T x, y, w;
    if (its == 10 || its == 20) {
        const T ex = std::fabs(at(hi, hi - 1)) + std::fabs(at(hi - 1, hi - 2));
        x = y = T(0.75) * ex + at(hi, hi);
        w = (T(-0.4375) * ex) * ex;
    } else {
        x = at(hi, hi);
        y = at(hi - 1, hi - 1);
        w = at(hi, hi - 1) * at(hi - 1, hi);
        const T hdd = (y - x) * T(0.5);
        const T dd = hdd * hdd + w;
        if (P.discTiny ? dd > C::tiny : dd > T(0)) {
            const T q = std::sqrt(dd);
            const T mean = (x + y) * T(0.5);
            const bool low = P.lowByNeg ? y < -x : mean < T(0);
            const T g = low ? mean - q : mean + q;
            if (std::fabs(y) > std::fabs(x)) {
                if constexpr (P.recip) x = (x * y - w) * (T(1) / g);
                else x = (x * y - w) / g;
            } else {
                x = g;
            }
            y = x;
            w = T(0);
        }
    }
    int m = hi - 2;
    T e0, e1, e2;
    for (;; --m) {
        const T dm = at(m, m), dn = at(m + 1, m + 1), lm = at(m + 1, m), um = at(m, m + 1);
        e2 = at(m + 2, m + 1);
        const T dx = x - dm, dy = y - dm;
        e0 = (dx * dy - w) / lm + um;
        e1 = ((dn - dm) - dx) - dy;
        T s;
        if constexpr (f32) s = T((double(std::fabs(e0)) + double(std::fabs(e1))) + double(std::fabs(e2)));
        else s = (std::fabs(e0) + std::fabs(e1)) + std::fabs(e2);
        if constexpr (P.recip) {
            const T rs = T(1) / s;
            e0 = e0 * rs;
            e1 = e1 * rs;
            e2 = e2 * rs;
        } else {
            e0 /= s;
            e1 /= s;
            e2 /= s;
        }
        if (m == lo) break;
        const T lhs = std::fabs(at(m, m - 1)) * (std::fabs(e1) + std::fabs(e2));
        const T rhs = ((std::fabs(dm) + std::fabs(dn)) + std::fabs(at(m - 1, m - 1))) * C::eps * std::fabs(e0);
        if (lhs <= rhs) break;
    }
    chaseBulge<T>(H, Q, n, lo, hi, m, e0, e1, e2, n - 1, 0, P.zeroMinus || P.zeroMinusPass);
}

// Standardises the 2x2 block at hi-1, hi, writes its values and applies its
// rotation to the rest of H and to Q.
template <class T, SchurPolicy P>
void schurBlock(T* H, T* Q, int n, int hi, T* re, T* im) {
    auto at = [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; };
    auto qq = [&](int r, int c) -> T& { return Q[r + std::ptrdiff_t(c) * n]; };
    constexpr T tiny = Consts<T>::tiny;
    auto negl = [](T u) { return std::fabs(u) <= tiny; };
    auto neg = [](T u) { return P.zeroMinus ? T(0) - u : -u; };
    T a = at(hi - 1, hi - 1), b = at(hi - 1, hi), c = at(hi, hi - 1), d = at(hi, hi);
    T co = T(1), si = T(0);
    if (negl(c)) {
    } else if (negl(b)) {
        co = T(0);
        si = T(1);
        const T a0 = a;
        a = d;
        b = neg(c);
        c = T(0);
        d = a0;
    } else if (negl(a - d) && sgn(b) != sgn(c)) {
    } else {
        const T hd = (a - d) * T(0.5);
        const T big = std::fmax(std::fabs(b), std::fabs(c));
        const T small = std::fmin(std::fabs(b), std::fabs(c)) * sgn(b) * sgn(c);
        const T sc = std::fmax(std::fabs(hd), big);
        const T tq = (hd / sc) * hd + (big / sc) * small;
        if (tq >= Consts<T>::eps4) {
            const T f = rootProduct(sc, tq);
            const T dz = hd > T(0) ? hd + f : hd - f;
            const T na = d + dz, nd = d - small * (big / dz);
            const T hyp = hypot2(c, dz);
            co = dz / hyp;
            si = c / hyp;
            a = na;
            d = nd;
            b = b - c;
            c = T(0);
        } else {
            const T sbc = b + c;
            const T hyp = hypot2(sbc, a - d);
            if constexpr (sizeof(T) == 4) co = T(std::sqrt(0.5 * (1.0 + double(std::fabs(sbc) / hyp))));
            else co = std::sqrt(T(0.5) * (T(1) + std::fabs(sbc) / hyp));
            if constexpr (P.zeroMinus) {
                const T q = (T(0) - hd) / (hyp * co);
                si = sbc < T(0) ? T(0) - q : q;
            } else {
                si = -(hd / (hyp * co)) * sgn(sbc);
            }
            const T ra = a * co + b * si, rb = b * co - a * si;
            const T rc = c * co + d * si, rd = d * co - c * si;
            T nb = rb * co + si * rd, nc = rc * co - si * ra;
            const T mid = ((ra + rd) * co + (rc - rb) * si) * T(0.5);
            a = d = mid;
            if (negl(nb) && (P.quarterFirst || !negl(nc))) {
                nb = neg(nc);
                nc = T(0);
                const T c0 = co;
                co = neg(si);
                si = c0;
            } else if (negl(nc) || negl(nb)) {
            } else if (sgn(nb) == sgn(nc)) {
                const T sab = std::sqrt(std::fabs(nb)), sac = std::sqrt(std::fabs(nc));
                const T q = sab * sac;
                const T rq = rsqrtNewtonShift(std::fabs(nb + nc));
                a = mid + sgn(nc) * q;
                d = mid - sgn(nc) * q;
                nb = nb - nc;
                nc = T(0);
                const T c0 = co, s0 = si;
                co = (c0 * sab - s0 * sac) * rq;
                si = (c0 * sac + s0 * sab) * rq;
            }
            b = nb;
            c = nc;
        }
    }
    at(hi - 1, hi - 1) = a;
    at(hi - 1, hi) = b;
    at(hi, hi - 1) = c;
    at(hi, hi) = d;
    re[hi - 1] = a;
    re[hi] = d;
    if (std::fabs(c) <= tiny) {
        im[hi - 1] = T(0);
        im[hi] = T(0);
    } else {
        const T qi = pairImag(b, c);
        im[hi - 1] = qi;
        im[hi] = -qi;
    }
    auto rot = [&](T& u, T& v) {
        const T u0 = u, v0 = v;
        u = co * u0 + si * v0;
        v = co * v0 - si * u0;
    };
    for (int j = hi + 1; j < n; ++j) rot(at(hi - 1, j), at(hi, j));
    for (int r = 0; r <= hi - 2; ++r) rot(at(r, hi - 1), at(r, hi));
    for (int r = 0; r < n; ++r) rot(qq(r, hi - 1), qq(r, hi));
}

// On qelErrNoConvergence *top (when given) receives the last row of the
// block that failed: only the values above it were written.
template <class T, SchurPolicy P>
QelResult schur(T* H, T* Q, int n, T* re, T* im, T floorDefl, int* top = nullptr) {
    std::int32_t budget = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * 30u);
    int hi = n - 1;
    auto at = [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; };
    while (hi >= 0) {
        int lo = 0;
        std::int32_t its = 0;
        bool split = false;
        while (its < budget) {
            lo = schurDeflation(H, n, lo, hi, floorDefl);
            if (lo > 0) at(lo, lo - 1) = T(0);
            if (lo >= hi - 1) {
                split = true;
                break;
            }
            schurSweep<T, P>(H, Q, n, lo, hi, its);
            ++its;
        }
        if (!split) {
            if (top) *top = hi;
            return qelErrNoConvergence;
        }
        if (lo == hi) {
            re[hi] = at(hi, hi);
            im[hi] = T(0);
        } else {
            schurBlock<T, P>(H, Q, n, hi, re, im);
        }
        budget -= its;
        hi = lo - 1;
    }
    return qelOk;
}

// ---- shifted small-system solver --------------------------------------------

template <class T>
struct Solved {
    T x1r = 0, x1i = 0, x2r = 0, x2i = 0;  // order 1: x1 only
    T scale = 1, norm = 0;
};

constexpr int kPivot[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
constexpr bool kSwapRhs[4] = {false, true, false, true};
constexpr bool kSwapUnknowns[4] = {false, false, true, true};

template <class T>
inline bool gtD(T a, T b) { return double(a) > double(b); }  // a comparison marked (double)

template <class T>
inline void growthGuard(Solved<T>& s, T beta, T ceiling, bool complex2) {
    if (s.norm > T(1) && beta > ceiling / s.norm) {
        if constexpr (sizeof(T) == 4) {
            if (complex2) {
                const float r0 = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(s.norm)));
                const float r = 2.0f * r0 - (s.norm * r0) * r0;
                s.x1r *= r;
                s.x1i *= r;
                s.x2r *= r;
                s.x2i *= r;
                s.scale /= s.norm;
                return;
            }
        }
        s.x1r /= s.norm;
        s.x1i /= s.norm;
        s.x2r /= s.norm;
        s.x2i /= s.norm;
        s.scale /= s.norm;
    }
}

template <class T>
inline constexpr T kBigSolve = sizeof(T) == 4 ? T(0x1p124f) : T(0x1p1020);
template <class T>
inline constexpr T kSmallSolve = sizeof(T) == 4 ? T(0x1p-124f) : T(0x1p-1020);

template <class T>
Solved<T> solveReal1(T t, T lr, T b, T pf, bool guard, T beta, T ceiling) {
    Solved<T> s;
    T d = t - lr;
    if (std::fabs(d) < pf) d = pf;
    const T dn = std::fabs(d);
    if (std::fabs(b) > T(1) && dn < T(1) && std::fabs(b) > dn * kBigSolve<T>) s.scale = T(1) / std::fabs(b);
    s.x1r = (b * s.scale) / d;
    s.norm = std::fabs(s.x1r);
    if (guard) growthGuard(s, beta, ceiling, false);
    return s;
}

// x = f * b / d for complex b and d, as the plain formula
// ((dr*br + di*bi) * (f/|d|^2), (dr*bi - di*br) * (f/|d|^2)). Only where |d|^2
// leaves the normal range or the plain quotient overflows is d first brought
// near 1 by a power of two, and the quotient scaled back.
// zeroMinus: the imaginary part is formed as dr*bi + (0 - di*br).
template <class T, bool zeroMinus = false>
inline void complexQuotient(T br, T bi, T dr, T di, T f, T& xr, T& xi) {
    const T dd = dr * dr + di * di;
    const T q = f / dd;
    xr = (dr * br + di * bi) * q;
    xi = (zeroMinus ? dr * bi + (T(0) - di * br) : dr * bi - di * br) * q;
    if (squareInRange(dd) && std::isfinite(xr) && std::isfinite(xi)) return;
    const T m = std::fmax(std::fabs(dr), std::fabs(di));
    if (!(m > T(0)) || !std::isfinite(m) || !std::isfinite(br) || !std::isfinite(bi)) return;
    const int e = std::ilogb(m);
    const T sr = std::ldexp(dr, -e), si = std::ldexp(di, -e);
    const T qs = f / (sr * sr + si * si);
    xr = std::ldexp((sr * br + si * bi) * qs, -e);
    xi = std::ldexp((zeroMinus ? sr * bi + (T(0) - si * br) : sr * bi - si * br) * qs, -e);
}

template <class T, bool zeroMinus = false>
Solved<T> solveComplex1(T t, T lr, T li, T br, T bi, T pf, bool guard, T beta, T ceiling) {
    Solved<T> s;
    T dr = t - lr, di = -li, dn = std::fabs(dr) + std::fabs(li);
    if (dn < pf) {
        dr = pf;
        di = T(0);
        dn = pf;
    }
    const T bn = std::fabs(br) + std::fabs(bi);
    if (bn > T(1) && dn < T(1) && bn > dn * ceiling) s.scale = T(1) / bn;
    complexQuotient<T, zeroMinus>(br, bi, dr, di, s.scale, s.x1r, s.x1i);
    s.norm = std::fabs(s.x1r) + std::fabs(s.x1i);
    if (guard) growthGuard(s, beta, ceiling, false);
    return s;
}

template <class T>
inline void overflowStep(Solved<T>& s, T coeffMax) {
    if (s.norm > T(1) && coeffMax > T(1) && s.norm > kBigSolve<T> / coeffMax) {
        const T f = coeffMax * kSmallSolve<T>;
        s.x1r *= f;
        s.x1i *= f;
        s.x2r *= f;
        s.x2i *= f;
        s.norm *= f;
        s.scale *= f;
    }
}

// c[] in column order (1,1), (2,1), (1,2), (2,2), already shifted by lr.
// Returns false for a stop.
template <class T>
bool solveReal2(const T c[4], T bA, T bB, T pf, bool guard, T beta, T ceiling, Solved<T>& s) {
    int p = 0;
    T cmax = std::fabs(c[0]);
    for (int i = 1; i < 4; ++i)
        if (std::fabs(c[i]) > cmax) {
            cmax = std::fabs(c[i]);
            p = i;
        }
    if (cmax < pf) return false;
    const T u11 = c[p], r = T(1) / u11;
    const T l = c[kPivot[p][1]] * r;
    const T u12 = c[kPivot[p][2]];
    T u22 = c[kPivot[p][3]] - u12 * l;
    if (std::fabs(u22) < pf) u22 = pf;
    T b1 = kSwapRhs[p] ? bB : bA, b2 = kSwapRhs[p] ? bA : bB;
    b2 = b2 - l * b1;
    const T bb = std::fmax(std::fabs((r * u22) * b1), std::fabs(b2));
    s.scale = T(1);
    if (std::fabs(u22) < T(1) && bb > T(1) && gtD(bb, std::fabs(u22) * kBigSolve<T>)) s.scale = T(1) / bb;
    const T y2 = (b2 * s.scale) / u22;
    const T y1 = (b1 * s.scale - u12 * y2) * r;
    s.x1r = kSwapUnknowns[p] ? y2 : y1;
    s.x2r = kSwapUnknowns[p] ? y1 : y2;
    s.norm = std::fmax(std::fabs(y1), std::fabs(y2));
    overflowStep(s, cmax);
    if (guard) growthGuard(s, beta, ceiling, false);
    return true;
}

// Complex shift lr + i*li applied as c0 and c3 with imaginary part -li.
template <class T, bool zeroMinus = false>
bool solveComplex2(const T c[4], T li, T bAr, T bAi, T bBr, T bBi, T pf, bool guard, T beta, T ceiling,
                   Solved<T>& s, bool estimate = true) {
    const T ci[4] = {-li, T(0), T(0), -li};
    int p = 0;
    T cmax = std::fabs(c[0]) + std::fabs(ci[0]);
    for (int i = 1; i < 4; ++i) {
        const T mg = std::fabs(c[i]) + std::fabs(ci[i]);
        if (mg > cmax) {
            cmax = mg;
            p = i;
        }
    }
    if (cmax < pf) return false;
    const T ar = c[p], ai = ci[p];
    const T gr = c[kPivot[p][1]], gi = ci[kPivot[p][1]];
    const T hr = c[kPivot[p][2]], hi = ci[kPivot[p][2]];
    const T er = c[kPivot[p][3]], ei = ci[kPivot[p][3]];
    T rr, ri, lr, li2, sr, si, ur, ui;
    if (p == 0 || p == 3) {
        if (std::fabs(ar) > std::fabs(ai)) {
            const T t = ai / ar;
            rr = T(1) / (ar * (T(1) + t * t));
            ri = zeroMinus ? T(0) - t * rr : -t * rr;
        } else {
            const T t = ar / ai;
            ri = -T(1) / (ai * (T(1) + t * t));
            rr = zeroMinus ? T(0) - t * ri : -t * ri;
        }
        lr = gr * rr;
        li2 = gr * ri;
        sr = hr * rr;
        si = hr * ri;
        ur = er - hr * lr;
        ui = ei - hr * li2;
    } else {
        rr = T(1) / ar;
        ri = T(0);
        lr = gr * rr;
        li2 = gi * rr;
        sr = hr * rr;
        si = hi * rr;
        ur = (er - hr * lr) + hi * li2;
        ui = (zeroMinus ? T(0) - hr * li2 : -hr * li2) - hi * lr;
    }
    if (std::fabs(ur) + std::fabs(ui) < pf) {
        ur = pf;
        ui = T(0);
    }
    T b1r = kSwapRhs[p] ? bBr : bAr, b1i = kSwapRhs[p] ? bBi : bAi;
    T b2r = kSwapRhs[p] ? bAr : bBr, b2i = kSwapRhs[p] ? bAi : bBi;
    {
        const T nr = (b2r - lr * b1r) + li2 * b1i;
        const T ni = (b2i - li2 * b1r) - lr * b1i;
        b2r = nr;
        b2i = ni;
    }
    const T bx = ((std::fabs(rr) + std::fabs(ri)) * std::fabs(ur)) * (std::fabs(b1r) + std::fabs(b1i));
    const T by = std::fabs(b2r) + std::fabs(b2i);
    const T bb = gtD(bx, by) ? bx : by;
    s.scale = T(1);
    if (std::fabs(ur) < T(1) && bb > T(1) && gtD(bb, std::fabs(ur) * kBigSolve<T>)) {
        s.scale = T(1) / bb;
        b1r *= s.scale;
        b1i *= s.scale;
        b2r *= s.scale;
        b2i *= s.scale;
    }
    T y2r, y2i;
    complexQuotient<T, zeroMinus>(b2r, b2i, ur, ui, T(1), y2r, y2i);
    const T y1r = ((rr * b1r - ri * b1i) - sr * y2r) + si * y2i;
    const T y1i = ((ri * b1r + rr * b1i) - si * y2r) - sr * y2i;
    const bool sw = kSwapUnknowns[p];
    s.x1r = sw ? y2r : y1r;
    s.x1i = sw ? y2i : y1i;
    s.x2r = sw ? y1r : y2r;
    s.x2i = sw ? y1i : y2i;
    const T n1 = std::fabs(y1r) + std::fabs(y1i), n2 = std::fabs(y2r) + std::fabs(y2i);
    s.norm = gtD(n1, n2) ? n1 : n2;
    overflowStep(s, cmax);
    if (guard) growthGuard(s, beta, ceiling, estimate);
    return true;
}

template <class T>
inline bool rescaleNeeded(T scale) { return std::fabs(double(scale) - 1.0) > double(Consts<T>::tiny); }

template <class T>
inline T pivotFloorOf(T lr, T li, T floorDefl) {
    return std::fmax(std::fmax(Consts<T>::eps * (std::fabs(lr) + std::fabs(li)), floorDefl),
                     T(2) * Consts<T>::tiny);
}

// ---- first vector set ---------------------------------------------------------

// Column bounds of the growth guards: element 0 is 0, element j the sum of
// |T(i, j)| over i < j, ascending.
template <class T>
void columnNorms(const T* Tm, int n, T* colNorms) {
    colNorms[0] = T(0);
    for (int j = 1; j < n; ++j) {
        T s = T(0);
        for (int i = 0; i < j; ++i) s += std::fabs(Tm[i + std::ptrdiff_t(j) * n]);
        colNorms[j] = s;
    }
}

template <class T, SchurPolicy P = kSingle<T>>
QelResult firstSet(const T* Tm, T* V, int n, T* colNorms, T* xRe, T* xIm, const VecConsts<T>& K) {
    auto t = [&](int r, int c) -> T { return Tm[r + std::ptrdiff_t(c) * n]; };
    auto v = [&](int r, int c) -> T& { return V[r + std::ptrdiff_t(c) * n]; };
    constexpr T tiny = Consts<T>::tiny;
    columnNorms(Tm, n, colNorms);
    auto backTransform = [&](int col, const T* x, int upto) {  // V(:,col) = V(:,col)*x[col] + Q(:,0..upto) x
        for (int r = 0; r < n; ++r) {
            T s = T(0);
            for (int k = 0; k <= upto; ++k) s += v(r, k) * x[k];
            v(r, col) = v(r, col) * x[col] + s;
        }
    };
    int ki = n - 1;
    while (ki >= 0) {
        const bool pair = ki > 0 && std::fabs(t(ki, ki - 1)) > tiny;
        const T lr = t(ki, ki);
        const T li = pair ? std::sqrt(std::fabs(t(ki, ki - 1))) * std::sqrt(std::fabs(t(ki - 1, ki))) : T(0);
        const T pf = pivotFloorOf(lr, li, K.floorDefl);
        if (!pair) {
            xRe[ki] = T(1);
            for (int k = 0; k < ki; ++k) xRe[k] = negate(t(k, ki), P.zeroMinus || P.zeroMinusPass);
            for (int j = ki - 1; j >= 0;) {
                if (j > 0 && std::fabs(t(j, j - 1)) > tiny) {
                    const T c[4] = {t(j - 1, j - 1) - lr, t(j, j - 1), t(j - 1, j), t(j, j) - lr};
                    Solved<T> s;
                    if (!solveReal2(c, xRe[j - 1], xRe[j], pf, true, std::fmax(colNorms[j - 1], colNorms[j]),
                                    K.ceiling, s))
                        return qelErrSmallPivot;
                    if (rescaleNeeded(s.scale))
                        for (int k = 0; k <= ki; ++k) xRe[k] *= s.scale;
                    xRe[j - 1] = s.x1r;
                    xRe[j] = s.x2r;
                    for (int k = 0; k <= j - 2; ++k)
                        xRe[k] = P.arrayPasses ? xRe[k] - (s.x1r * t(k, j - 1) + s.x2r * t(k, j))
                                               : xRe[k] - s.x1r * t(k, j - 1) - s.x2r * t(k, j);
                    j -= 2;
                } else {
                    const Solved<T> s = solveReal1(t(j, j), lr, xRe[j], pf, true, colNorms[j], K.ceiling);
                    if (rescaleNeeded(s.scale))
                        for (int k = 0; k <= ki; ++k) xRe[k] *= s.scale;
                    xRe[j] = s.x1r;
                    for (int k = 0; k < j; ++k) xRe[k] = xRe[k] - s.x1r * t(k, j);
                    j -= 1;
                }
            }
            if (ki > 0) backTransform(ki, xRe, ki - 1);
            ki -= 1;
            continue;
        }
        // complex pair at ki-1, ki
        if (std::fabs(t(ki - 1, ki)) > std::fabs(t(ki, ki - 1))) {
            xRe[ki - 1] = T(1);
            xIm[ki] = li / t(ki - 1, ki);
        } else {
            xRe[ki - 1] = -li / t(ki, ki - 1);
            xIm[ki] = T(1);
        }
        xRe[ki] = T(0);
        xIm[ki - 1] = T(0);
        for (int k = 0; k <= ki - 2; ++k) {
            xRe[k] = negate(xRe[ki - 1], P.zeroMinus || P.zeroMinusPass) * t(k, ki - 1);
            xIm[k] = negate(xIm[ki], P.zeroMinus || P.zeroMinusPass) * t(k, ki);
        }
        for (int j = ki - 2; j >= 0;) {
            if (j > 0 && std::fabs(t(j, j - 1)) > tiny) {
                const T c[4] = {t(j - 1, j - 1) - lr, t(j, j - 1), t(j - 1, j), t(j, j) - lr};
                Solved<T> s;
                if (!solveComplex2<T, P.zeroMinus>(c, li, xRe[j - 1], xIm[j - 1], xRe[j], xIm[j], pf, true,
                                   std::fmax(colNorms[j - 1], colNorms[j]), K.ceiling, s, !P.arrayPasses))
                    return qelErrSmallPivot;
                if (rescaleNeeded(s.scale))
                    for (int k = 0; k <= ki; ++k) {
                        xRe[k] *= s.scale;
                        xIm[k] *= s.scale;
                    }
                xRe[j - 1] = s.x1r;
                xIm[j - 1] = s.x1i;
                xRe[j] = s.x2r;
                xIm[j] = s.x2i;
                for (int k = 0; k <= j - 2; ++k) {
                    xRe[k] = xRe[k] - s.x1r * t(k, j - 1) - s.x2r * t(k, j);
                    xIm[k] = xIm[k] - s.x1i * t(k, j - 1) - s.x2i * t(k, j);
                }
                j -= 2;
            } else {
                const Solved<T> s =
                    solveComplex1<T, P.zeroMinus>(t(j, j), lr, li, xRe[j], xIm[j], pf, true, colNorms[j], K.ceiling);
                if (rescaleNeeded(s.scale))
                    for (int k = 0; k <= ki; ++k) {
                        xRe[k] *= s.scale;
                        xIm[k] *= s.scale;
                    }
                xRe[j] = s.x1r;
                xIm[j] = s.x1i;
                for (int k = 0; k < j; ++k) {
                    xRe[k] = xRe[k] - s.x1r * t(k, j);
                    xIm[k] = xIm[k] - s.x1i * t(k, j);
                }
                j -= 1;
            }
        }
        if (ki >= 2) {
            backTransform(ki - 1, xRe, ki - 2);
            backTransform(ki, xIm, ki - 2);
        } else {
            for (int r = 0; r < n; ++r) {
                v(r, 0) = xRe[0] * v(r, 0);
                v(r, 1) = xIm[1] * v(r, 1);
            }
        }
        T cm = T(0);
        for (int r = 0; r < n; ++r) cm = std::fmax(cm, std::fabs(v(r, ki - 1)) + std::fabs(v(r, ki)));
        if (cm <= Consts<T>::eps) return qelErrNoConvergence;
        const T rc = T(1) / cm;
        for (int r = 0; r < n; ++r) {
            v(r, ki - 1) *= rc;
            v(r, ki) *= rc;
        }
        ki -= 2;
    }
    return qelOk;
}

// ---- second vector set --------------------------------------------------------

// Power-of-two form of the growth guard: the solution is scaled by the power
// of two at or below 1/norm, so the other entries keep their bits relative to
// it.
template <class T>
inline void growthGuardPow2(Solved<T>& s, T beta, T ceiling) {
    if (s.norm > T(1) && beta > ceiling / s.norm) {
        int e = 0;
        std::frexp(s.norm, &e);
        const T f = std::ldexp(T(1), -e);
        s.x1r *= f;
        s.x1i *= f;
        s.x2r *= f;
        s.x2i *= f;
        s.scale *= f;
    }
}

// The second set, ascending. Its solves carry the first set's growth guard
// (single-matrix engine) or none (array engine); a vector whose unguarded
// solution overflows is solved again with the power-of-two guard.
template <class T, SchurPolicy P = kSingle<T>>
QelResult secondSet(const T* Tm, T* V, int n, const T* colNorms, T* xRe, T* xIm, const VecConsts<T>& K) {
    auto t = [&](int r, int c) -> T { return Tm[r + std::ptrdiff_t(c) * n]; };
    auto v = [&](int r, int c) -> T& { return V[r + std::ptrdiff_t(c) * n]; };
    constexpr T tiny = Consts<T>::tiny;
    constexpr bool guard = !P.arrayPasses;
    auto backTransform = [&](int col, const T* x, int from) {  // V(:,col)*x[col] + Q(:,from..n-1) x
        for (int r = 0; r < n; ++r) {
            T s = T(0);
            for (int k = from; k < n; ++k) s += v(r, k) * x[k];
            v(r, col) = v(r, col) * x[col] + s;
        }
    };
    auto sumCol = [&](int col, const T* x, int from, int to) {  // sum over k = from .. to-1 of T(k, col) x[k]
        T s = T(0);
        for (int k = from; k < to; ++k) s += t(k, col) * x[k];
        return s;
    };
    auto sumDown = [&](int j, const T* x, int from) { return sumCol(j, x, from, j); };
    auto finiteFrom = [&](const T* x, int from) {
        for (int k = from; k < n; ++k)
            if (!std::isfinite(x[k])) return false;
        return true;
    };
    // Solution of the real vector at ki into xRe (ki .. n-1); false for a stop.
    auto solveReal = [&](int ki, T lr, T pf, bool pow2) {
        auto fix = [&](Solved<T>& s, T beta) {
            if (pow2) growthGuardPow2(s, beta, K.ceiling);
        };
        xRe[ki] = T(1);
        for (int k = ki + 1; k < n; ++k) xRe[k] = negate(t(ki, k), P.zeroMinus || P.zeroMinusPass);
        for (int j = ki + 1; j < n;) {
            if (j < n - 1 && std::fabs(t(j + 1, j)) > tiny) {
                xRe[j] = xRe[j] - sumDown(j, xRe, ki + 1);
                xRe[j + 1] = xRe[j + 1] - sumCol(j + 1, xRe, ki + 1, j);  // stops below row j
                const T c[4] = {t(j, j) - lr, t(j, j + 1), t(j + 1, j), t(j + 1, j + 1) - lr};
                const T beta = std::fmax(colNorms[j], colNorms[j + 1]);
                Solved<T> s;
                if (!solveReal2(c, xRe[j], xRe[j + 1], pf, guard, beta, K.ceiling, s)) return false;
                fix(s, beta);
                if (rescaleNeeded(s.scale))
                    for (int k = ki; k < n; ++k) xRe[k] *= s.scale;
                xRe[j] = s.x1r;
                xRe[j + 1] = s.x2r;
                j += 2;
            } else {
                xRe[j] = xRe[j] - sumDown(j, xRe, ki + 1);
                Solved<T> s = solveReal1(t(j, j), lr, xRe[j], pf, guard, colNorms[j], K.ceiling);
                fix(s, colNorms[j]);
                if (rescaleNeeded(s.scale))
                    for (int k = ki; k < n; ++k) xRe[k] *= s.scale;
                xRe[j] = s.x1r;
                j += 1;
            }
        }
        return true;
    };
    // Solution of the pair at ki, ki+1 into xRe, xIm (ki .. n-1).
    auto solvePair = [&](int ki, T lr, T li, T pf, bool pow2) {
        auto fix = [&](Solved<T>& s, T beta) {
            if (pow2) growthGuardPow2(s, beta, K.ceiling);
        };
        if (std::fabs(t(ki, ki + 1)) >= std::fabs(t(ki + 1, ki))) {
            xRe[ki] = li / t(ki, ki + 1);
            xIm[ki + 1] = T(1);
        } else {
            xRe[ki] = T(1);
            xIm[ki + 1] = -li / t(ki + 1, ki);
        }
        xRe[ki + 1] = T(0);
        xIm[ki] = T(0);
        for (int k = ki + 2; k < n; ++k) {
            xRe[k] = negate(xRe[ki], P.zeroMinus || P.zeroMinusPass) * t(ki, k);
            xIm[k] = negate(xIm[ki + 1], P.zeroMinus || P.zeroMinusPass) * t(ki + 1, k);
        }
        for (int j = ki + 2; j < n;) {
            if (j < n - 1 && std::fabs(t(j + 1, j)) > tiny) {
                xRe[j] = xRe[j] - sumDown(j, xRe, ki + 2);
                xIm[j] = xIm[j] - sumDown(j, xIm, ki + 2);
                xRe[j + 1] = xRe[j + 1] - sumCol(j + 1, xRe, ki + 2, j);
                xIm[j + 1] = xIm[j + 1] - sumCol(j + 1, xIm, ki + 2, j);
                const T c[4] = {t(j, j) - lr, t(j, j + 1), t(j + 1, j), t(j + 1, j + 1) - lr};
                const T beta = std::fmax(colNorms[j], colNorms[j + 1]);
                Solved<T> s;
                if (!solveComplex2<T, P.zeroMinus>(c, -li, xRe[j], xIm[j], xRe[j + 1], xIm[j + 1], pf, guard, beta,
                                                   K.ceiling, s,
                                   !P.arrayPasses))
                    return false;
                fix(s, beta);
                if (rescaleNeeded(s.scale))
                    for (int k = ki; k < n; ++k) {
                        xRe[k] *= s.scale;
                        xIm[k] *= s.scale;
                    }
                xRe[j] = s.x1r;
                xIm[j] = s.x1i;
                xRe[j + 1] = s.x2r;
                xIm[j + 1] = s.x2i;
                j += 2;
            } else {
                xRe[j] = xRe[j] - sumDown(j, xRe, ki + 2);
                xIm[j] = xIm[j] - sumDown(j, xIm, ki + 2);
                Solved<T> s =
                    solveComplex1<T, P.zeroMinus>(t(j, j), lr, -li, xRe[j], xIm[j], pf, guard, colNorms[j], K.ceiling);
                fix(s, colNorms[j]);
                if (rescaleNeeded(s.scale))
                    for (int k = ki; k < n; ++k) {
                        xRe[k] *= s.scale;
                        xIm[k] *= s.scale;
                    }
                xRe[j] = s.x1r;
                xIm[j] = s.x1i;
                j += 1;
            }
        }
        return true;
    };
    int ki = 0;
    while (ki <= n - 1) {
        const bool pair = ki < n - 1 && std::fabs(t(ki + 1, ki)) > tiny;
        const T lr = t(ki, ki);
        const T li = pair ? std::sqrt(std::fabs(t(ki + 1, ki))) * std::sqrt(std::fabs(t(ki, ki + 1))) : T(0);
        const T pf = pivotFloorOf(lr, li, K.floorDefl);
        if (!pair) {
            if (!solveReal(ki, lr, pf, false)) return qelErrSmallPivot;
            if (!guard && !finiteFrom(xRe, ki) && !solveReal(ki, lr, pf, true)) return qelErrSmallPivot;
            if (ki < n - 1) backTransform(ki, xRe, ki + 1);
            T cm = T(0);
            for (int r = 0; r < n; ++r) cm = std::fmax(cm, std::fabs(v(r, ki)));
            if (cm > tiny) {
                const T rc = T(1) / cm;
                for (int r = 0; r < n; ++r) v(r, ki) *= rc;
            }
            ki += 1;
            continue;
        }
        if (!solvePair(ki, lr, li, pf, false)) return qelErrSmallPivot;
        if (!guard && !(finiteFrom(xRe, ki) && finiteFrom(xIm, ki)) && !solvePair(ki, lr, li, pf, true))
            return qelErrSmallPivot;
        if (ki < n - 2) {
            backTransform(ki, xRe, ki + 2);
            backTransform(ki + 1, xIm, ki + 2);
        } else {
            for (int r = 0; r < n; ++r) {
                v(r, ki) = xRe[ki] * v(r, ki);
                v(r, ki + 1) = xIm[ki + 1] * v(r, ki + 1);
            }
        }
        T cm = T(0);
        for (int r = 0; r < n; ++r) cm = std::fmax(cm, std::fabs(v(r, ki)) + std::fabs(v(r, ki + 1)));
        if (cm > tiny) {
            const T rc = T(1) / cm;
            for (int r = 0; r < n; ++r) {
                v(r, ki) *= rc;
                v(r, ki + 1) *= rc;
            }
        }
        ki += 2;
    }
    return qelOk;
}

// ---- normalisation ------------------------------------------------------------

// Sum of squares of the columns [c, c+width) of V; when it leaves the normal
// range for a nonzero finite column, the columns are first rescaled by a
// power of two.
template <class T>
T columnSquares(T* V, int n, int c, int width) {
    auto sq = [&] {
        T q = T(0);
        for (int w = 0; w < width; ++w) {
            T s = T(0);
            for (int r = 0; r < n; ++r) s += V[r + std::ptrdiff_t(c + w) * n] * V[r + std::ptrdiff_t(c + w) * n];
            q = w == 0 ? s : q + s;
        }
        return q;
    };
    const T q = sq();
    // A real column whose sum is at most tinyValue would be left unnormalised:
    // it is rescaled too unless it is zero.
    const bool plain = width == 1 ? q > Consts<T>::tiny && q <= std::numeric_limits<T>::max() : squareInRange(q);
    if (plain || std::isnan(q)) return q;
    T mx = T(0);
    for (int w = 0; w < width; ++w)
        for (int r = 0; r < n; ++r) mx = std::fmax(mx, std::fabs(V[r + std::ptrdiff_t(c + w) * n]));
    if (mx == T(0) || !(mx <= std::numeric_limits<T>::max())) return q;
    T down, up;
    scalePair(mx, down, up);
    for (int w = 0; w < width; ++w)
        for (int r = 0; r < n; ++r) V[r + std::ptrdiff_t(c + w) * n] *= down;
    return sq();
}

// zeroMinus: the sign rule of a pair negates as 0 - x (a zero sine gives +0).
template <class T, bool zeroMinus = false>
void normaliseSet(T* V, int n, const T* im) {
    auto v = [&](int r, int c) -> T& { return V[r + std::ptrdiff_t(c) * n]; };
    int k = 0;
    while (k < n) {
        if (double(std::fabs(im[k])) < double(Consts<T>::tiny) || k + 1 >= n) {
            const T q = columnSquares(V, n, k, 1);
            if (q > Consts<T>::tiny) {
                const T s = rsqrtNewtonNorm(q);
                for (int r = 0; r < n; ++r) v(r, k) = s * v(r, k);
            }
            k += 1;
            continue;
        }
        const T q = columnSquares(V, n, k, 2);
        if (q == T(0)) {  // a vanished pair is left as it is
            k += 2;
            continue;
        }
        const T s = rsqrtNewtonNorm(q);
        for (int r = 0; r < n; ++r) {
            v(r, k) *= s;
            v(r, k + 1) *= s;
        }
        int p = 0;
        T best = T(0);
        for (int r = 0; r < n; ++r) {
            const T m = v(r, k) * v(r, k) + v(r, k + 1) * v(r, k + 1);
            if (m > best) {
                best = m;
                p = r;
            }
        }
        const T a = v(p, k), b = v(p, k + 1);
        const T rho = std::sqrt(a * a + b * b);
        T cs = a / rho, sn = b / rho;
        if (std::fabs(b) < std::fabs(a) && cs < T(0)) {
            cs = zeroMinus ? T(0) - cs : -cs;
            sn = zeroMinus ? T(0) - sn : -sn;
        }
        for (int r = 0; r < n; ++r) {
            const T x = v(r, k), y = v(r, k + 1);
            v(r, k) = x * cs + y * sn;
            v(r, k + 1) = cs * y - sn * x;
        }
        k += 2;
    }
}

// ---- the whole engine ---------------------------------------------------------

// Runs on a matrix already copied into buffer (transposed view), n >= 2.
// On qelOk the first set is at buffer + n*n and the second at buffer + 2*n*n.
// On qelErrNoConvergence from the Schur stage *top receives the failing row
// (values above it were written); it is left alone otherwise.
template <class T, SchurPolicy P>
QelResult vectorsOfCopy(T* buffer, int n, T* re, T* im, int* top = nullptr) {
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    T* H = buffer;
    T* V1 = buffer + nn;
    T* V2 = buffer + 2 * nn;
    T* tail0 = buffer + 3 * nn;
    T* tail1 = tail0 + n;
    T* tail2 = tail1 + n;
    const VecConsts<T> K(n);
    hessenberg(H, n, tail0, tail1, true);
    formQ<T, P.zeroMinusPass>(H, V1, n, tail0, tail1);
    if (QelResult s = schur<T, P>(H, V1, n, re, im, K.floorDefl, top); s != qelOk) return s;
    std::memcpy(V2, V1, sizeof(T) * std::size_t(nn));
    if (QelResult s = firstSet<T, P>(H, V1, n, tail0, tail1, tail2, K); s != qelOk) return s;
    normaliseSet(V1, n, im);
    if (QelResult s = secondSet<T, P>(H, V2, n, tail0, tail1, tail2, K); s != qelOk) return s;
    normaliseSet(V2, n, im);
    return qelOk;
}

// Copies matrix `src` into buffer and runs `engine(&top)` on it (which
// leaves its values in re, im and, on qelErrNoConvergence, the failing row in
// top). A matrix whose entries all lie below the safe band would deflate on
// the absolute floor alone: it is solved scaled up by a power of two. A
// finite matrix too large for the plain shifts is solved again scaled down
// when the plain run does not converge or gives a non-finite value (the
// source is read again for that retry). The values a run wrote are scaled
// back exactly; the vectors do not change with the scale.
template <class T, class S, class Engine>
QelResult scaledEngine(const S& src, int n, T* buffer, T* re, T* im, Engine&& engine) {
    copyIn(src, n, buffer);
    T tinyUp = T(1);
    {
        T mx = T(0);
        for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n) * n; ++i) mx = std::fmax(mx, std::fabs(buffer[i]));
        if (mx > T(0) && mx < kTinyBand<T>) {
            T down;
            scalePair(mx, down, tinyUp);
            for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n) * n; ++i) buffer[i] *= down;
        }
    }
    int top = -1;
    QelResult s = engine(&top);
    if (tinyUp != T(1)) scaleWritten(re, im, n, top, tinyUp);
    if (s == qelErrNoConvergence || !allFinite(re, im, n)) {
        T mx = T(0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) mx = std::fmax(mx, std::fabs(src.at(i, j)));
        if (mx >= kHugeBand<T> && mx <= std::numeric_limits<T>::max()) {
            T down, up;
            scalePair(mx, down, up);
            copyInScaled(src, n, buffer, down);
            top = -1;
            s = engine(&top);
            scaleWritten(re, im, n, top, up);
        }
    }
    return s;
}

// Copy-out of a column-major n x n set into destination view `dst`.
template <class T, class D>
inline void copyOutSet(const T* V, int n, const D& dst) {
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) dst.at(r, c) = V[r + std::ptrdiff_t(c) * n];
}

// One matrix: order 1 answered directly, otherwise copy-in, engine and
// copy-out of both sets (right first); nothing is written to the
// destinations on a failing status.
template <class T, SchurPolicy P, class S, class D>
QelResult vectorsOne(const S& src, const D& right, const D& left, T* re, T* im, int n, T* buffer) {
    if (n == 1) {
        const T v = src.at(0, 0);  // read before a destination that may be the source is written
        right.at(0, 0) = T(1);
        left.at(0, 0) = T(1);
        re[0] = v;
        im[0] = T(0);
        return qelOk;
    }
    if (QelResult s = scaledEngine(src, n, buffer, re, im,
                                   [&](int* top) { return vectorsOfCopy<T, P>(buffer, n, re, im, top); });
        s != qelOk)
        return s;
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    copyOutSet(buffer + nn, n, right);
    copyOutSet(buffer + 2 * nn, n, left);
    return qelOk;
}

}  // namespace qel::ge
