// Symmetric eigenvalues (and, for one matrix, eigenvectors) by Householder
// tridiagonalisation and implicitly shifted QL/QR sweeps, computed in the
// element type. Three kernel families share these steps and differ where
// their policy says: which columns the reduction skips, the precision of the
// shift's root, whether eigenvectors are accumulated, where the product test
// stands. Long sums are accumulated sequentially in ascending order.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

#include "qelm.h"
#include "scale_rule.h"

namespace qel::sym {

template <class T>
constexpr T kEps = std::numeric_limits<T>::epsilon();  // 2^-23, 2^-52

// Which family a kernel belongs to.
enum class Family {
    Values,   // one matrix, eigenvalues only
    Vectors,  // one matrix, eigenvalues and eigenvectors
    Array,    // matrix arrays, eigenvalues only
};

template <class T, Family F>
struct Policy {
    static constexpr Family family = F;
    bool rootTopDouble = false;     // 32f: root of the shift in double, top-down
    bool rootBottomDouble = false;  // and bottom-up
    bool productBeforeSort = true;
    T order2Bound = kEps<T>;        // |det| at or below it is singular
};

// No eigenvector matrix.
struct NoVectors {
    template <class T>
    void rotate(int, int, T, T, bool, int) const {}
};

// The shift's root sqrt(g*g + 1): in double for the 32f kernels that say so
// (g*g rounded to single first), otherwise in the element type.
template <class T>
inline T shiftRoot(T g, bool inDouble) {
    const T gg = g * g;
    if (std::is_same_v<T, float> && inDouble) return T(std::sqrt(double(gg) + 1.0));
    return std::sqrt(gg + T(1));
}

// |e|*0.5 <= eps, in double (decides as |e| <= 2*eps).
template <class T>
inline bool negligible(T e) {
    return std::fabs(double(e)) * 0.5 <= double(kEps<T>);
}

// x * 2^k: exact wherever the result stays normal; k = 0 leaves x as it is.
template <class U>
inline U pow2(U x, int k) {
    return k == 0 ? x : U(std::ldexp(x, k));
}

// The k that brings m (finite, nonzero) into [0.5, 1) as m * 2^k.
template <class U>
inline int unitExponent(U m) {
    int e = 0;
    std::frexp(m, &e);
    return -e;
}

// |x| * 2^k <= 2^b, exactly; false for NaN.
template <class U>
inline bool atMostPow2(U x, int k, int b) {
    return std::ldexp(static_cast<long double>(std::fabs(x)), k) <= std::ldexp(1.0L, b);
}

// The largest magnitude among the entries given (NaN left out).
template <class U>
inline U largestOf(std::initializer_list<U> xs) {
    U m = U(0);
    for (U x : xs)
        if (std::fabs(x) > m) m = std::fabs(x);
    return m;
}

// The singularity test |product of the values| <= 2^be as the exact product
// decides it. The plain running product `plain` decides wherever it is a
// normal number (so those decisions keep their bits); where it overflowed or
// underflowed (or is NaN from an overflow times a zero value), the product of
// value(0) .. value(n-1) is formed again with its exponent kept apart (the
// mantissas' product brought back into [0.5, 1) after every step), which
// rounds as the plain product would in range. A NaN or infinite value
// passes.
template <class U, class Value>
inline bool productAtMost(U plain, Value value, int n, int be) {
    using L = std::numeric_limits<U>;
    const U a = std::fabs(plain);
    if (a >= L::min() && a <= L::max()) return atMostPow2(a, 0, be);
    U m = U(1);
    long e = 0;
    for (int k = 0; k < n; ++k) {
        int ev = 0, em = 0;
        m = m * std::frexp(U(value(k)), &ev);
        m = std::frexp(m, &em);
        e += long(ev) + em;
    }
    if (!(std::fabs(m) <= L::max())) return false;  // an infinite or NaN value
    if (m == U(0)) return true;
    // |m| 2^e with |m| in [0.5, 1): at most 2^be when e <= be, or when
    // e = be + 1 and |m| is 0.5
    if (e <= be) return true;
    return e == be + 1 && std::fabs(m) == U(0.5);
}

// Singular to working precision: the smallest of the n magnitudes
// |value(k)| at most n * eps times the largest, decided exactly (the
// mantissas compared as integers). A NaN or infinite value passes.
template <class U, class Value>
inline bool singularToPrecision(Value value, int n) {
    U lo = std::numeric_limits<U>::max(), hi = U(0);
    for (int k = 0; k < n; ++k) {
        const U a = std::fabs(U(value(k)));
        if (!(a <= std::numeric_limits<U>::max())) return false;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    if (lo == U(0)) return true;
    constexpr int D = std::numeric_limits<U>::digits;
    using W = unsigned __int128;
    int el = 0, eh = 0;
    const W ml = W(std::uint64_t(std::ldexp(std::frexp(lo, &el), D)));
    const W mh = W(std::uint64_t(std::ldexp(std::frexp(hi, &eh), D)));
    // lo = ml 2^(el-D), hi = mh 2^(eh-D), eps = 2^be: lo <= n eps hi when
    // ml 2^d <= n mh, d = el - eh - be; below 0 it holds, from 40 on
    // (ml >= 2^(D-1), n mh < 2^(31+D)) it fails
    const int d = el - eh - std::ilogb(std::numeric_limits<U>::epsilon());
    if (d < 0) return true;
    if (d >= 40) return false;
    return (ml << d) <= W(unsigned(n)) * mh;
}

// Whether the precision test has the last word on a refusal the bound
// (product or determinant) makes in a run: where it has, the matrix is
// refused only if its values are singular to working precision as well, and
// otherwise the run goes on as if the bound had passed it.
struct LastWord {
    bool (*ask)(const void*);
    const void* context;
    bool operator()() const { return ask(context); }
};
inline constexpr LastWord kPrecisionDecides{[](const void*) { return true; }, nullptr};
inline constexpr LastWord kBoundDecides{[](const void*) { return false; }, nullptr};

// A sum of squares at most this large keeps every product formed from it in
// range; above it the terms are scaled first.
template <class U>
constexpr U kBigSquares = std::is_same_v<U, float> ? U(0x1p100) : U(0x1p1000);

template <class U>
inline bool squaresInRange(U q) {
    return q >= std::numeric_limits<U>::min() && q <= kBigSquares<U>;
}

// Whether x stands for a value that left the range: infinite or NaN, or the
// largest finite magnitude, where round-down and round toward zero put what
// overflowed.
template <class T>
inline bool leftRange(T x) {
    return !(std::fabs(x) < std::numeric_limits<T>::max());
}

// sqrt(f*f + g*g), as written while the sum of squares is normal and in range;
// otherwise from f and g scaled by a power of two, so that the radius of
// finite f and g is zero only when both are, and finite wherever it is
// representable.
template <class U>
inline U radius(U f, U g) {
    const U q = f * f + g * g;
    if ((q >= std::numeric_limits<U>::min() && !leftRange(q)) || (f == U(0) && g == U(0)) ||
        !(std::isfinite(f) && std::isfinite(g)))
        return std::sqrt(q);
    const int k = unitExponent(std::max(std::fabs(f), std::fabs(g)));
    const U fs = pow2(f, k), gs = pow2(g, k);
    return pow2(std::sqrt(fs * fs + gs * gs), -k);
}

// The exponent by which to scale a column whose plain sum of squares q is out
// of range: 0 when q is in range, or when the column holds no nonzero entry
// or a non-finite one (those pass through as they are).
template <class U, class Col>
inline int columnExponent(U q, int lo, int hi, const Col& x) {
    if (squaresInRange(q)) return 0;
    U m = U(0);
    for (int r = lo; r < hi; ++r) {
        const U a = std::fabs(x(r));
        if (!(a <= std::numeric_limits<U>::max())) return 0;
        m = std::max(m, a);
    }
    return m == U(0) ? 0 : unitExponent(m);
}

// Entries within 2^(8 + bits of n) of overflow let the shifts, radii and
// diagonal updates of the sweeps (a few times the matrix's norm) leave the
// range, where a rotation of an infinite radius silently turns to zero. Such
// a matrix is reduced scaled down by that power of two, and its values scaled
// back. Scales the working copy B and returns the exponent it applied: 0 for
// every other matrix (and for one with an infinite entry, which passes
// through as it is).
template <class U>
inline int scaleNearOverflow(U* B, int n) {
    U m = U(0);
    for (int i = 0; i < n * n; ++i) {
        const U a = std::fabs(B[i]);
        if (a > m) m = a;
    }
    int bits = 0;
    for (int t = n; t > 0; t >>= 1) ++bits;
    const int k = 8 + bits;
    if (!(m <= std::numeric_limits<U>::max()) || m < std::ldexp(std::numeric_limits<U>::max(), -k)) return 0;
    for (int i = 0; i < n * n; ++i) B[i] = pow2(B[i], -k);
    return -k;
}

// Selection sort, descending, first strict maximum; swap(i, j) follows.
template <class T, class Swap>
inline void sortDescending(T* values, int n, Swap&& swap) {
    for (int i = 0; i + 1 < n; ++i) {
        int j = i;
        for (int t = i + 1; t < n; ++t)
            if (values[t] > values[j]) j = t;
        if (j != i) {
            std::swap(values[i], values[j]);
            swap(i, j);
        }
    }
}

// Whether the order-2 trace tr of 2^k * (a00, a01, a11), given the scaled
// entries, is taken as zero: within eps, and under the scale rule within eps
// at the matrix's scale where its largest entry lies below 1 (the 32f
// strided bound of 2^-52 passes such matrices whose trace is not zero).
template <class T>
inline bool zeroTraceAtScale(T tr, T a00, T a01, T a11, int k) {
    return std::fabs(tr) <= kEps<T> &&
           atMostPow2(tr, scaleUpExponent(largestOf({a00, a01, a11}), k), std::ilogb(kEps<T>));
}

// The order-2 pair of 2^k * (a00, a01, a11), given the scaled entries; the
// tests see the unscaled determinant and trace, and the values come back
// unscaled. k = 0 is the closed form as written.
template <class T>
inline QelResult order2Pair(T a00, T a01, T a11, int k, T bound, T& v0, T& v1, const LastWord& precise) {
    const T det = a11 * a00 - a01 * a01;
    const bool small = std::fabs(pow2(det, -2 * k)) <= bound;
    if (small && !precise()) return qelErrSingular;
    const T trS = a11 + a00, w = a01 + a01, tr = pow2(trS, -k);
    const T h = radius(a00 - a11, w);
    const bool zeroTrace = zeroTraceAtScale(tr, a00, a01, a11, k);
    if (!zeroTrace && tr > T(0)) {
        v0 = (h + trS) * T(0.5);
        v1 = det / v0;
    } else if (!zeroTrace && tr < T(0)) {
        v0 = (trS - h) * T(0.5);
        v1 = det / v0;
    } else {
        v0 = T(0.5) * h;
        v1 = T(-0.5) * h;
    }
    v0 = pow2(v0, -k);
    v1 = pow2(v1, -k);
    if (small && singularToPrecision<T>([&](int i) { return i == 0 ? v0 : v1; }, 2)) return qelErrSingular;
    return qelOk;
}

// The scale of the order-2 closed form: 0, unless its products, sums,
// determinant or values leave the range for finite entries; then the
// exponent that brings the largest entry near 1.
template <class T>
inline int order2Exponent(T a00, T a01, T a11, QelResult st, T v0, T v1) {
    const bool finiteEntries = std::isfinite(a00) && std::isfinite(a01) && std::isfinite(a11);
    const T det = a11 * a00 - a01 * a01;
    const bool out = leftRange(a11 * a00) || leftRange(a01 * a01) || leftRange(a01 + a01) ||
                     leftRange(a11 + a00) || leftRange(a00 - a11) || leftRange(det) ||
                     (st == qelOk && (leftRange(v0) || leftRange(v1)));
    if (!finiteEntries || !out) return 0;
    const T m = std::max(std::max(std::fabs(a00), std::fabs(a01)), std::fabs(a11));
    return m == T(0) ? 0 : unitExponent(m);
}

// Order 2 in closed form on a00, a01, a11; the larger value goes first.
// Where the plain closed form leaves the range, it runs on the entries
// scaled by a power of two; *scale receives that exponent.
template <class T>
inline QelResult order2Values(T a00, T a01, T a11, T bound, T* values, const LastWord& precise,
                              bool* swapped = nullptr, int* scale = nullptr) {
    T v0 = T(0), v1 = T(0);
    QelResult st = order2Pair(a00, a01, a11, 0, bound, v0, v1, precise);
    const int k = order2Exponent(a00, a01, a11, st, v0, v1);
    if (k != 0) st = order2Pair(pow2(a00, k), pow2(a01, k), pow2(a11, k), k, bound, v0, v1, precise);
    if (scale) *scale = k;
    if (st != qelOk) return st;
    // The value of larger magnitude is formed first; a negative trace leaves
    // the pair ascending, so it is turned to descending here.
    const bool turn = v0 < v1;
    if (turn) std::swap(v0, v1);
    if (swapped) *swapped = turn;
    values[0] = v0;
    values[1] = v1;
    return qelOk;
}

// Householder tridiagonalisation of B (row pitch n) in place; the vector of
// column c is kept in values[c+1..n-1]. Vectors: V := V * reflector.
//
// A column is left alone only when it is tridiagonal already (every entry
// below its subdiagonal exactly zero). Where the family's own test would
// skip a column that is not, the column is reduced with the exact reflector
// v0 = x0 + sign(x0)*h, H = 2*(s + |x0|*h): the tolerances would otherwise
// drop entries far above rounding level.
template <class T, class P, class V>
inline void tridiagonalise(T* B, T* values, int n, const P&, const V& vec) {
    auto b = [&](int i, int j) -> T& { return B[i * n + j]; };
    constexpr T eps = kEps<T>;
    for (int c = 0; c + 2 < n; ++c) {
        bool zeroBelow = true;
        for (int r = c + 2; r < n; ++r) zeroBelow = zeroBelow && b(r, c) == T(0);
        T s = T(0);
        for (int r = c + 1; r < n; ++r) s = s + b(r, c) * b(r, c);
        // A column whose sum of squares leaves the range is reduced with its
        // entries scaled by 2^k: the reflector is the same, and the tests
        // below see the unscaled s, h and H.
        const int k = columnExponent(s, c + 1, n, [&](int r) { return b(r, c); });
        if (k != 0) {
            s = T(0);
            for (int r = c + 1; r < n; ++r) {
                const T x = pow2(b(r, c), k);
                s = s + x * x;
            }
        }
        const T x0 = b(c + 1, c), x0s = pow2(x0, k);
        bool skip = false;
        T h = T(0), v0 = T(0), H = T(0);
        if (P::family == Family::Array && pow2(s, -2 * k) <= eps) {
            skip = true;
            if (zeroBelow) values[c + 1] = b(c, c);
        }
        if (!skip || !zeroBelow) {
            h = std::sqrt(s);
            for (int r = c + 2; r < n; ++r) values[r] = pow2(b(r, c), k);
        }
        if (!skip) {
            const T hTrue = pow2(h, -k);
            if (P::family == Family::Array && std::fabs(x0 - hTrue) <= eps) skip = true;
            if (P::family == Family::Vectors && std::fabs(T(0) - (x0 - hTrue)) <= eps) skip = true;
        }
        if (!skip) {
            if (x0 > eps) {
                v0 = x0s + h;
                H = (s + x0s * h) * T(2);
            } else if (std::fabs(x0) <= eps) {
                v0 = h;
                H = s + s;
            } else {
                v0 = x0s - h;
                H = (s - x0s * h) * T(2);
            }
            values[c + 1] = v0;
            if (P::family != Family::Array && pow2(H, -2 * k) <= eps) skip = true;  // NaN H is reduced
        }
        if (skip) {
            if (zeroBelow) continue;
            v0 = x0s >= T(0) ? x0s + h : x0s - h;
            H = (s + std::fabs(x0s) * h) * T(2);
            if (!(H > T(0)) || !std::isfinite(T(2) / H)) continue;
            values[c + 1] = v0;
        }
        const T* v = values + c + 1;
        const int len = n - c - 1;
        const T K = T(2) / H;
        for (int j = c; j < n; ++j) {
            T t = T(0);
            for (int l = 0; l < len; ++l) t = t + b(c + 1 + l, j) * v[l];
            t = t * K;
            for (int l = 0; l < len; ++l) b(c + 1 + l, j) = b(c + 1 + l, j) - v[l] * t;
        }
        for (int i = c; i < n; ++i) {
            T t = T(0);
            for (int l = 0; l < len; ++l) t = t + b(i, c + 1 + l) * v[l];
            t = t * K;
            for (int l = 0; l < len; ++l) b(i, c + 1 + l) = b(i, c + 1 + l) - v[l] * t;
        }
        if constexpr (!std::is_same_v<V, NoVectors>) {
            if (c == 0) {  // V is still the identity
                vec.at(0, 0) = T(1);
                for (int j = 1; j < n; ++j) vec.at(0, j) = T(0);
                for (int l = 1; l < n; ++l) {
                    vec.at(l, 0) = T(0);
                    vec.at(l, l) = T(1) - (K * values[l]) * values[l];
                    for (int m = l + 1; m < n; ++m) {
                        const T q = ((T(0) - K) * values[l]) * values[m];
                        vec.at(l, m) = q;
                        vec.at(m, l) = q;
                    }
                }
            } else {
                for (int r = 1; r < n; ++r) {
                    T w = T(0);
                    for (int m = c + 1; m < n; ++m) w = w + values[m] * vec.at(r, m);
                    const T u = w * K;
                    for (int m = c + 1; m < n; ++m) vec.at(r, m) = vec.at(r, m) - values[m] * u;
                }
            }
        }
    }
}

// The QL (top-down) or QR (bottom-up) iteration on the band of B, then the
// values, the product test and the descending sort.
// The values are stored times 2^unscale, and the product of those tested
// against 2^boundExp.
template <class T, class P, class V>
inline QelResult iterate(T* B, T* values, int n, const P& pol, const V& vec, int unscale, int boundExp,
                         const LastWord& precise) {
    constexpr T eps = kEps<T>;
    constexpr bool withVectors = !std::is_same_v<V, NoVectors>;
    auto d = [&](int k) -> T& { return B[k * n + k]; };
    auto e = [&](int k) -> T& { return B[(k + 1) * n + k]; };
    T prod = T(1);
    // Eigenvalues stored as they are isolated (the eigenvalue families);
    // the eigenvector family stores them all afterwards.
    auto isolated = [&](int k) {
        if constexpr (P::family != Family::Vectors) {
            values[k] = pow2(d(k), unscale);
            prod = prod * values[k];
        }
    };
    auto rotateCols = [&](int i, T c, T s, bool topDown) {
        if constexpr (withVectors) {
            for (int r = 0; r < n; ++r) {
                const T x = vec.at(r, i), y = vec.at(r, i + 1);
                if (topDown) {
                    vec.at(r, i) = c * x - s * y;
                    vec.at(r, i + 1) = s * x + c * y;
                } else {
                    vec.at(r, i) = c * x + s * y;
                    vec.at(r, i + 1) = c * y - s * x;
                }
            }
        }
    };
    // A sweep stops early where its rotation is undefined. With eigenvectors
    // that is only at a zero radius (f = g = 0): a tiny radius still has a
    // well-defined sine and cosine, possibly far from 0 and 1, and dropping
    // that rotation would part the vectors from the values. The eigenvalue
    // families stop at any radius within eps, which keeps their values within
    // rounding of the matrix's norm.
    auto stops = [](T r) {
        if constexpr (withVectors) return r == T(0);
        else return std::fabs(r) <= eps;
    };
    if (std::fabs(d(n - 1)) > std::fabs(d(0))) {
        for (int l = 0; l < n; ++l) {
            for (int iter = 0;; ++iter) {
                int m = l;
                while (m < n - 1 && !negligible(e(m))) ++m;
                if (m == l) break;
                if (iter == 30) return qelErrNoConvergence;
                T g = (d(l + 1) - d(l)) / (T(2) * e(l));
                T r = shiftRoot(g, pol.rootTopDouble);
                g = g > eps ? (d(m) - d(l)) + e(l) / (g + r) : (d(m) - d(l)) + e(l) / (g - r);
                T s = T(1), c = T(1), p = T(0);
                bool early = false;
                for (int i = m - 1; i >= l; --i) {
                    const T f = s * e(i), b = c * e(i);
                    r = radius(f, g);
                    if (i < m - 1) e(i + 1) = r;
                    if (stops(r)) {
                        d(i + 1) = d(i + 1) - p;
                        e(i + 1) = T(0);  // the coupling this stop made negligible
                        early = true;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    rotateCols(i, c, s, true);
                    g = d(i + 1) - p;
                    r = (d(i) - g) * s + (c + c) * b;
                    p = r * s;
                    d(i + 1) = g + p;
                    g = r * c - b;
                }
                if (!early) {
                    d(l) = d(l) - p;
                    e(l) = g;
                }
            }
        }
        for (int j = 0; j < n; ++j) isolated(j);
    } else {
        for (int i = n - 1; i >= 1; --i) {
            for (int iter = 0;; ++iter) {
                int k = i;
                while (k > 0 && !negligible(e(k - 1))) --k;
                if (k == i) {
                    isolated(i);
                    break;
                }
                if (iter == 30) return qelErrNoConvergence;
                const T q = (d(i - 1) - d(i)) / (T(2) * e(i - 1));
                T r = shiftRoot(q, pol.rootBottomDouble);
                T g = q > eps ? (d(k) - d(i)) + e(i - 1) / (q + r) : (d(k) - d(i)) + e(i - 1) / (q - r);
                T s = T(1), c = T(1), p = T(0);
                bool early = false;
                for (int t = k; t < i; ++t) {
                    const T f = s * e(t), b = c * e(t);
                    r = radius(f, g);
                    if (t > k) e(t - 1) = r;
                    if (stops(r)) {
                        d(t) = d(t) - p;
                        e(t - 1) = T(0);
                        early = true;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    rotateCols(t, c, s, false);
                    g = d(t) - p;
                    r = (d(t + 1) - g) * s + (c + c) * b;
                    p = r * s;
                    d(t) = g + p;
                    g = r * c - b;
                }
                if (!early) {
                    d(i) = d(i) - p;
                    e(i - 1) = g;
                }
            }
        }
        isolated(0);
    }
    if constexpr (P::family == Family::Vectors) {
        for (int k = 0; k < n; ++k) {
            values[k] = pow2(d(k), unscale);
            prod = prod * values[k];
        }
    }
    const auto singular = [&] {
        const auto value = [&](int k) { return values[k]; };
        return productAtMost(prod, value, n, boundExp) && (!precise() || singularToPrecision<T>(value, n));
    };
    if (pol.productBeforeSort && singular()) return qelErrSingular;
    sortDescending(values, n, [&](int i, int j) {
        if constexpr (withVectors)
            for (int r = 0; r < n; ++r) std::swap(vec.at(r, i), vec.at(r, j));
    });
    if (!pol.productBeforeSort && singular()) return qelErrSingular;
    return qelOk;
}

// Order 2 with eigenvectors, the single-matrix form: a rotation [[X, -Y],
// [Y, X]]; 32f normalises in double.
template <class T, class V>
inline QelResult order2Vectors(T a, T b, T dd, T* values, const V& vec, const LastWord& precise) {
    bool turned = false;
    int k = 0;
    if (QelResult st = order2Values(a, b, dd, kEps<T>, values, precise, &turned, &k); st != qelOk) return st;
    constexpr T eps = kEps<T>;
    // On the entries as the values were formed (scaled by 2^k where the plain
    // form left the range); the rotation depends only on ratios.
    const T as = pow2(a, k), bs = pow2(b, k), ds = pow2(dd, k);
    const T delta = as - ds, beta = bs + bs;
    const T h = radius(delta, beta);
    // The rotation's first column belongs to the value the pair formed
    // first, by the same trace test.
    const T tr = pow2(ds + as, -k);
    const int s1 = !zeroTraceAtScale(tr, as, bs, ds, k) && tr < T(0) ? -1 : 1;
    T f;
    int s2;
    if (pow2(delta, -k) < -eps) {
        f = delta - h;
        s2 = -1;
    } else {
        f = h + delta;
        s2 = 1;
    }
    auto rsqrt1 = [](T t) {  // 1/sqrt(t*t + 1)
        const T tt = t * t;
        if constexpr (std::is_same_v<T, float>) return T(1.0 / std::sqrt(double(tt) + 1.0));
        else return T(1) / std::sqrt(tt + T(1));
    };
    T X, Y;
    if (std::fabs(f) > std::fabs(beta)) {
        const T t = (T(0) - beta) / f, q = rsqrt1(t);
        X = t * q;
        Y = q;
    } else if (std::fabs(pow2(beta, -k)) <= eps) {
        X = T(1);
        Y = T(0);
    } else {
        const T t = (T(0) - f) / beta, q = rsqrt1(t);
        X = q;
        Y = t * q;
    }
    if (s1 == s2) {
        const T x = X;
        X = T(0) - Y;
        Y = x;
    }
    // Column 0 of [[X, -Y], [Y, X]] belongs to the value formed first; when
    // the pair was turned to descending, the columns are turned with it.
    if (turned) {
        vec.at(0, 0) = T(0) - Y;
        vec.at(1, 0) = X;
        vec.at(0, 1) = X;
        vec.at(1, 1) = Y;
        return qelOk;
    }
    vec.at(0, 0) = X;
    vec.at(1, 0) = Y;
    vec.at(0, 1) = T(0) - Y;
    vec.at(1, 1) = X;
    return qelOk;
}

// Orders 1 and 2, before any other work: order 1 writes the value (read
// before the vector, which may lie over it) and the unit vector; order 2
// copies the matrix into the buffer's first four elements, and order2()
// gives the status. False for order 3 and up.
//
// At order 1 the bound judged at scale refuses only the zero (a nonzero
// entry scales to at least 1), and that alone is singular to working
// precision: the zero is refused with nothing written.
template <class T, class Src, class V, class Order2>
inline bool smallOrder(const Src& src, T* buffer, T* values, int n, const V& vec, Order2&& order2,
                       QelResult& status) {
    if (n == 1) {
        const T a = src.at(0, 0);
        if (a == T(0)) {
            status = qelErrSingular;
            return true;
        }
        if constexpr (!std::is_same_v<V, NoVectors>) vec.at(0, 0) = T(1);
        values[0] = a;
        status = qelOk;
        return true;
    }
    if (n != 2) return false;
    buffer[0] = src.at(0, 0);
    buffer[1] = src.at(0, 1);
    buffer[2] = src.at(1, 0);
    buffer[3] = src.at(1, 1);
    status = order2();
    return true;
}

// One matrix of the three families, its entries taken times 2^s: the copy
// into B, orders 1 and 2, then the reduction and the iteration; the values
// come back times 2^-s, and the product test sees the scaled matrix.
template <class T, class P, class Src, class V>
inline QelResult symEigenAt(const Src& src, T* buffer, T* values, int n, const P& pol, const V& vec, int s,
                            const LastWord& precise) {
    constexpr bool withVectors = !std::is_same_v<V, NoVectors>;
    auto order2 = [&] {
        const T a = pow2(buffer[0], s), b = pow2(buffer[1], s), d = pow2(buffer[3], s);
        QelResult st;
        if constexpr (withVectors) st = order2Vectors(a, b, d, values, vec, precise);
        else st = order2Values(a, b, d, pol.order2Bound, values, precise);
        if (st == qelOk && s != 0) {
            values[0] = pow2(values[0], -s);
            values[1] = pow2(values[1], -s);
        }
        return st;
    };
    if (QelResult r; smallOrder(src, buffer, values, n, vec, order2, r)) return r;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            buffer[i * n + j] = pow2(T(src.at(i, j)), s);
            if constexpr (withVectors) vec.at(i, j) = T(0);
        }
        if constexpr (withVectors) vec.at(i, i) = T(1);
    }
    const int k = scaleNearOverflow(buffer, n);
    tridiagonalise(buffer, values, n, pol, vec);
    return iterate(buffer, values, n, pol, vec, -k - s, std::ilogb(kEps<T>) - s * n, precise);
}

// The largest entry magnitude of the elements an order-n matrix reads.
template <class T, class Src>
inline T largestRead(const Src& src, int n) {
    if (n == 2) return largestOf({T(src.at(0, 0)), T(src.at(0, 1)), T(src.at(1, 1))});
    return largestMagnitude<T>(src, n, n);
}

// The scale rule: where the bound refuses a matrix whose largest entry lies
// below 1, the matrix is computed again as if scaled up by the power of two
// that brings that entry into [1, 2), and judged so; its values come back
// scaled down again. The run that judges the matrix at its scale (the first
// where that entry is at least 1, or zero) refuses it only where its values
// are singular to working precision too, and otherwise goes on to its
// results. Where the matrix stays refused, it is run as it stands once more,
// so a refused call leaves what it left before. Every call the bound accepts
// keeps its bits.
template <class T, class Src, class Run>
inline QelResult atScale(const Src& src, int n, const Run& run) {
    int e = -1;
    const auto scale = [&] {
        if (e < 0) e = scaleUpExponent(largestRead<T>(src, n));
        return e;
    };
    const LastWord atUnitScale{[](const void* c) { return (*static_cast<decltype(&scale)>(c))() == 0; }, &scale};
    const QelResult st = run(0, atUnitScale);
    if (st != qelErrSingular || scale() == 0) return st;
    if (run(e, kPrecisionDecides) == qelOk) return qelOk;
    return run(0, kBoundDecides);
}

template <class T, class P, class Src, class V>
inline QelResult symEigen(const Src& src, T* buffer, T* values, int n, const P& pol, const V& vec) {
    return atScale<T>(src, n, [&](int s, const LastWord& precise) {
        return symEigenAt(src, buffer, values, n, pol, vec, s, precise);
    });
}

}  // namespace qel::sym
