// The Schur stage of the general eigen functions: the orthogonal factor of
// the reduction, and the double-shift QR iteration in its two forms, the
// values-only one (no Schur vectors, every update confined to the active
// block) and the Schur factorisation with Schur vectors, chosen by a policy.
//
// Choices made once:
// - The values-only iteration deflates with the absolute bound eps, so for
//   badly scaled input (for example [[1, 1e-8], [1e8, 2]]) it may disagree
//   with the eigenvector functions, which deflate relative to the diagonal.
//   A small matrix whose run set to zero a subdiagonal entry above
//   order * eps times its Frobenius norm is solved again scaled up by a power
//   of two (valuesOne, ge_values.h).
// - The Schur factorisation's deflation fallback, for a pair of negligible
//   diagonal entries, is the largest column sum over the block's columns j of
//   |H(i, j)| for i from lo to j, summed in ascending order (from lo = 0: the
//   one-norm of the upper triangle of the leading block).
// - The 32f reciprocal square roots use the processor's estimate refined by
//   one Newton step, grouped as written beside them.
#pragma once
#include <xmmintrin.h>

#include <cstdint>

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

// What differs between the kernels that run the Schur stage:
//   recip         the new shift and the start-row entries use a reciprocal
//                 (x * (1/g), e * (1/s)) instead of divisions
//   discTiny      the shifts are made real when dd > tinyValue (else dd > 0)
//   lowByNeg      g = mean - q when y < -x (else when mean < 0)
//   quarterFirst  in the 2x2 standardisation a negligible b' turns the
//                 rotation by a quarter even when c' is negligible too
//   arrayPasses   the vector passes of the array engine: a real 2x2 update
//                 subtracts the sum of both products, the growth guard of a
//                 complex 2x2 solve divides, the second set has no guard
//   zeroMinus     every negation is 0 - x (a zero gives +0), not -x: those of
//                 zeroMinusPass, of the 2x2 standardisation and of the
//                 complex small-system solves
//   zeroMinusPass the sign flip of a sweep starting inside the block, the
//                 orthogonal factor's (0 - tau) and the vector passes'
//                 right-hand sides are 0 - x
//   valuesOnly    no Schur vectors: every update of a sweep is confined to
//                 the active block, deflation is against the absolute bound
//                 eps, and a 2x2 block is standardised in place (its
//                 rotation applied nowhere else)
//   wideStartTest 32f: the start-row test of a sweep and the shift's
//                 magnitude comparison are formed in double
// Each kernel's policy names the fields it sets; the others are false.
struct SchurPolicy {
    bool recip = false;
    bool discTiny = false;
    bool lowByNeg = false;
    bool quarterFirst = false;
    bool arrayPasses = false;
    bool zeroMinus = false;
    bool zeroMinusPass = false;
    bool valuesOnly = false;
    bool wideStartTest = false;
};
template <class T>
inline T negate(T u, bool zeroMinus) { return zeroMinus ? T(0) - u : -u; }
// Single-matrix kernels of the strided forms and of the 32f element-pointer
// form, by element type.
template <class T>
inline constexpr SchurPolicy kSingle =
    sizeof(T) == 4
        ? SchurPolicy{.recip = true, .discTiny = true, .lowByNeg = true, .quarterFirst = true}
        : SchurPolicy{.quarterFirst = true};
// Array kernels, both types.
inline constexpr SchurPolicy kArray{.recip = true, .discTiny = true, .lowByNeg = true, .arrayPasses = true,
                                    .zeroMinusPass = true};
// Single-matrix 64f element-pointer kernel: the array engine with divisions.
inline constexpr SchurPolicy kSingle64P{.lowByNeg = true, .arrayPasses = true, .zeroMinusPass = true};
// One-set kernels of the Left family, both types and all forms: the array
// engine with the zero spellings.
inline constexpr SchurPolicy kLeft{.recip = true, .discTiny = true, .lowByNeg = true, .arrayPasses = true,
                                   .zeroMinus = true};
// The values-only iteration of EigenValues, both types: divisions, real
// shifts when dd > 0, the low root when mean < 0.
inline constexpr SchurPolicy kValues{.valuesOnly = true, .wideStartTest = true};

// The Schur stages of the vector engines: EigenValuesVectors (kArray), the
// Right family (kRight), the Left family (kLeft).
enum class SchurEngine { Array, Right, Left };

// The values-only deflation: the last row k > lo whose subdiagonal entry is
// at most eps, or lo.
template <class T>
int absoluteDeflation(const T* H, int n, int lo, int hi) {
    for (int k = hi; k > lo; --k)
        if (std::fabs(H[k + std::ptrdiff_t(k - 1) * n]) <= Consts<T>::eps) return k;
    return lo;
}

// at(r, c): the working matrix's entry, wherever it is held (one matrix, or
// one lane of a group).
template <class T, class At>
int schurDeflationAt(const At& at, int lo, int hi, T floorDefl) {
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
template <class T>
int schurDeflation(T* H, int n, int lo, int hi, T floorDefl) {
    return schurDeflationAt(
        [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; }, lo, hi, floorDefl);
}

// One double-shift sweep on the active block lo .. hi: the whole matrix and
// Q are updated, or with P.valuesOnly the block alone. its is the block's
// sweep counter, which picks the exceptional shift at 10 and 20.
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
            bool yBig;
            if constexpr (f32 && P.wideStartTest) yBig = double(std::fabs(y)) - double(std::fabs(x)) > 0.0;
            else yBig = std::fabs(y) > std::fabs(x);
            if (yBig) {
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
        if constexpr (f32 && P.wideStartTest) {
            const T diag = T((double(std::fabs(dm)) + double(std::fabs(dn))) + double(std::fabs(at(m - 1, m - 1))));
            const double lhs = double(std::fabs(at(m, m - 1))) * (double(std::fabs(e1)) + double(std::fabs(e2)));
            const T rhs = (diag * C::eps) * std::fabs(e0);
            if (lhs <= double(rhs)) break;
        } else {
            const T lhs = std::fabs(at(m, m - 1)) * (std::fabs(e1) + std::fabs(e2));
            const T rhs = ((std::fabs(dm) + std::fabs(dn)) + std::fabs(at(m - 1, m - 1))) * C::eps * std::fabs(e0);
            if (lhs <= rhs) break;
        }
    }
    if constexpr (P.valuesOnly) chaseBulge<T>(H, nullptr, n, lo, hi, m, e0, e1, e2, hi, lo, false);
    else chaseBulge<T>(H, Q, n, lo, hi, m, e0, e1, e2, n - 1, 0, P.zeroMinus || P.zeroMinusPass);
}

// Standardises the 2x2 block at hi-1, hi, writes its values and applies its
// rotation to the rest of H and to Q (with P.valuesOnly the block and its
// values alone: a negligible b' or c' of a rotated block gives b' = -c',
// c' = 0).
template <class T, SchurPolicy P, class At, class AtQ>
void schurBlockAt(const At& at, const AtQ& qq, int n, int hi, T* re, T* im) {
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
            const bool turn = P.valuesOnly ? negl(nb) || negl(nc) : negl(nb) && (P.quarterFirst || !negl(nc));
            if (turn) {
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
    if constexpr (P.valuesOnly) return;
    auto rot = [&](T& u, T& v) {
        const T u0 = u, v0 = v;
        u = co * u0 + si * v0;
        v = co * v0 - si * u0;
    };
    for (int j = hi + 1; j < n; ++j) rot(at(hi - 1, j), at(hi, j));
    for (int r = 0; r <= hi - 2; ++r) rot(at(r, hi - 1), at(r, hi));
    for (int r = 0; r < n; ++r) rot(qq(r, hi - 1), qq(r, hi));
}
template <class T, SchurPolicy P>
void schurBlock(T* H, T* Q, int n, int hi, T* re, T* im) {
    schurBlockAt<T, P>([&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; },
                       [&](int r, int c) -> T& { return Q[r + std::ptrdiff_t(c) * n]; }, n, hi, re, im);
}

// The iteration on the Hessenberg matrix H, block by block from the bottom,
// with a budget of 30 sweeps per row for the whole matrix; Q receives the
// Schur vectors unless P.valuesOnly. On qelErrNoConvergence *top (when
// given) receives the last row of the block that failed: only the values of
// the rows after it were written. When given, *dropped receives the largest
// subdiagonal magnitude the deflation set to zero (the values-only caller
// judges it against the matrix's size).
template <class T, SchurPolicy P>
QelResult schur(T* H, T* Q, int n, T* re, T* im, T floorDefl, int* top = nullptr, T* dropped = nullptr) {
    std::int32_t budget = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * 30u);
    int hi = n - 1;
    auto at = [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; };
    while (hi >= 0) {
        int lo = 0;
        std::int32_t its = 0;
        bool split = false;
        while (its < budget) {
            if constexpr (P.valuesOnly) lo = absoluteDeflation(H, n, lo, hi);
            else lo = schurDeflation(H, n, lo, hi, floorDefl);
            if (lo > 0) {
                if (dropped) *dropped = std::fmax(*dropped, std::fabs(at(lo, lo - 1)));
                at(lo, lo - 1) = T(0);
            }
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

// Values of one matrix already copied into buffer (transposed view).
template <class T>
QelResult valuesOfCopy(T* buffer, int n, T* re, T* im, int* top = nullptr, T* dropped = nullptr) {
    if (n >= 2) {
        const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
        hessenberg(buffer, n, buffer + nn, buffer + nn + n, false);
    }
    return schur<T, kValues>(buffer, nullptr, n, re, im, T(0), top, dropped);
}

}  // namespace qel::ge
