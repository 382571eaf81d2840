// The general eigen engine's shared steps: Householder reduction to upper
// Hessenberg form, the bulge chase of the Francis double-shift sweep, the
// scaled norms and hypotenuses, and the copies into the working matrix, for
// both element types. The iterations themselves are in ge_schur.h.
//
// Working matrix: source row i is copied to buffer + i*n and the engine reads
// the block column by column, H(r, c) = buffer[r + c*n]; it therefore works on
// transpose(A). The eigenvalues are those of A.
//
// Choices made once for the whole engine:
// - Sums of squares and dot products accumulate sequentially in ascending
//   index order.
// - Overflow and underflow that a plain step would suffer although its result
//   is representable (a sum of squares or a hypotenuse whose squares leave the
//   normal range) are recomputed with power-of-two scaling; the plain result
//   keeps its bits whenever it is in range.
// - The leading subdiagonal entry of a chase is negated only when the chase's
//   first reflector is a real one (t != 0); negating it under the identity
//   would not be a similarity transform.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "qelm.h"
#include "rescale.h"

namespace qel::ge {

template <class T>
struct Consts;
template <>
struct Consts<float> {
    static constexpr float eps = 0x1p-23f;
    static constexpr float eps4 = 0x1p-21f;
    static constexpr float tiny = 0x1p-125f;
};
template <>
struct Consts<double> {
    static constexpr double eps = 0x1p-52;
    static constexpr double eps4 = 0x1p-50;
    static constexpr double tiny = 0x1p-1021;
};

template <class T>
inline T sgn(T u) { return u < T(0) ? T(-1) : T(1); }

// A square is in range when it is a normal finite number (or exactly zero
// from a zero operand).
template <class T>
inline bool squareInRange(T sq) {
    return sq >= std::numeric_limits<T>::min() && sq <= std::numeric_limits<T>::max();
}

// sqrt(1 + q): in double for 32f, rounded back to single.
template <class T>
inline T rootOnePlus(T q) {
    if constexpr (sizeof(T) == 4) return T(std::sqrt(1.0 + double(q)));
    else return std::sqrt(T(1) + q);
}

// Hypotenuse of two magnitudes: big * sqrt(1 + small^2/big^2), the squares
// formed first; big alone when small is below tinyValue.
template <class T>
inline T hypotPlain(T big, T small) {
    const T bb = big * big, ss = small * small;
    return big * rootOnePlus<T>(ss / bb);
}
template <class T>
inline T hypot2(T u, T v) {
    const T a = std::fabs(u), b = std::fabs(v);
    const T big = a > b ? a : b, small = a > b ? b : a;
    if (small < Consts<T>::tiny) return big;
    if (squareInRange(big * big)) return hypotPlain(big, small);
    T s, inv;
    scalePair(big, s, inv);
    return hypotPlain(big * s, small * s) * inv;
}

// Euclidean norm of m entries at stride st, ascending; rescaled only when
// the plain sum of squares leaves the normal range.
template <class T>
inline T norm(const T* y, int m, int st) {
    T ss = T(0);
    for (int i = 0; i < m; ++i) ss += y[i * st] * y[i * st];
    if (squareInRange(ss) || std::isnan(ss)) return std::sqrt(ss);
    T mx = T(0);
    for (int i = 0; i < m; ++i) mx = std::fmax(mx, std::fabs(y[i * st]));
    if (mx == T(0) || !(mx <= std::numeric_limits<T>::max())) return std::sqrt(ss);
    T s, inv;
    scalePair(mx, s, inv);
    T sc = T(0);
    for (int i = 0; i < m; ++i) sc += (y[i * st] * s) * (y[i * st] * s);
    return std::sqrt(sc) * inv;
}

// Reflector from (x0; y), y of m entries at stride st. Returns t (0: no
// reflection, x0 and y unchanged); otherwise x0 becomes r and y is scaled
// by 1/(x0 - r).
template <class T>
inline T makeReflector(T& x0, T* y, int m, int st) {
    if (m == 0) return T(0);
    const T ny = norm(y, m, st);
    if (ny < Consts<T>::tiny) return T(0);
    const T hyp = hypot2(x0, ny);
    const T r = x0 >= T(0) ? -hyp : hyp;
    const T t = (r - x0) / r;
    const T sc = T(1) / (x0 - r);
    for (int i = 0; i < m; ++i) y[i * st] *= sc;
    x0 = r;
    return t;
}

// Reduction to upper Hessenberg form; tau[k] receives the reflector scalars,
// work holds n elements. With keepVectors the reflector vectors stay below
// the subdiagonal (the caller clears them after forming the orthogonal
// factor); otherwise they are cleared here.
template <class T>
void hessenberg(T* H, int n, T* tau, T* work, bool keepVectors) {
    auto at = [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; };
    for (int k = 0; k + 1 < n; ++k) {
        const int m = n - k - 2;
        T x0 = at(k + 1, k);
        T* y = &at(k + 2 < n ? k + 2 : k + 1, k);
        const T t = makeReflector(x0, y, m, 1);
        tau[k] = t;
        at(k + 1, k) = T(1);
        if (std::fabs(t) > Consts<T>::tiny) {
            const T* v = &at(k + 1, k);
            const int len = n - k - 1;
            for (int i = 0; i < n; ++i) {
                T w = T(0);
                for (int j = 0; j < len; ++j) w += at(i, k + 1 + j) * v[j];
                work[i] = w;
            }
            for (int j = 0; j < len; ++j) {
                const T tv = t * v[j];
                T* col = &at(0, k + 1 + j);
                for (int i = 0; i < n; ++i) col[i] -= tv * work[i];
            }
            for (int c = k + 1; c < n; ++c) {
                const T* col = &at(k + 1, c);
                T u = T(0);
                for (int i = 0; i < len; ++i) u += col[i] * v[i];
                work[c - k - 1] = u;
            }
            for (int c = k + 1; c < n; ++c) {
                const T tu = t * work[c - k - 1];
                T* col = &at(k + 1, c);
                for (int i = 0; i < len; ++i) col[i] -= tu * v[i];
            }
        }
        at(k + 1, k) = x0;
    }
    if (!keepVectors)
        for (int c = 0; c + 2 < n; ++c)
            for (int r = c + 2; r < n; ++r) at(r, c) = T(0);
}

// Imaginary part of a complex pair: sqrt|b| * sqrt|c| in double, rounded.
template <class T>
inline T pairImag(T b, T c) {
    return T(std::sqrt(double(std::fabs(b))) * std::sqrt(double(std::fabs(c))));
}

// sqrt(x) * sqrt(y): in double for 32f, rounded once.
template <class T>
inline T rootProduct(T x, T y) {
    if constexpr (sizeof(T) == 4) return T(std::sqrt(double(x)) * std::sqrt(double(y)));
    else return std::sqrt(x) * std::sqrt(y);
}

// The bulge chase of a double-shift sweep from start row m: a reflector per
// row k = m .. hi-1, applied from the left to columns k .. colEnd of H, from
// the right to rows rowStart .. min(k + 3, hi) of H and, when Q is given, to
// every row of Q. flipZeroMinus spells the sign flip of a sweep that starts
// inside the block as 0 - x.
template <class T>
void chaseBulge(T* H, T* Q, int n, int lo, int hi, int m, T e0, T e1, T e2, int colEnd, int rowStart,
                bool flipZeroMinus) {
    auto at = [&](int r, int c) -> T& { return H[r + std::ptrdiff_t(c) * n]; };
    auto q = [&](int r, int c) -> T& { return Q[r + std::ptrdiff_t(c) * n]; };
    for (int k = m; k < hi; ++k) {
        const int len = hi - k + 1 < 3 ? hi - k + 1 : 3;
        if (k > m) {
            e0 = at(k, k - 1);
            e1 = at(k + 1, k - 1);
            if (len == 3) e2 = at(k + 2, k - 1);
        }
        T ys[2] = {e1, len == 3 ? e2 : T(0)};
        const T t = makeReflector(e0, ys, len - 1, 1);
        e1 = ys[0];
        if (len == 3) e2 = ys[1];
        if (k > m) {
            at(k, k - 1) = e0;
            at(k + 1, k - 1) = T(0);
            if (k < hi - 1) at(k + 2, k - 1) = T(0);
        } else if (m > lo && t != T(0)) {
            at(k, k - 1) = flipZeroMinus ? T(0) - at(k, k - 1) : -at(k, k - 1);
        }
        const T ta = t * e1;
        if (len == 3) {
            const T tb = t * e2;
            for (int j = k; j <= colEnd; ++j) {
                const T S = (e1 * at(k + 1, j) + at(k, j)) + e2 * at(k + 2, j);
                at(k, j) -= t * S;
                at(k + 1, j) -= ta * S;
                at(k + 2, j) -= tb * S;
            }
            const int rEnd = k + 3 < hi ? k + 3 : hi;
            for (int r = rowStart; r <= rEnd; ++r) {
                const T S = (e1 * at(r, k + 1) + at(r, k)) + e2 * at(r, k + 2);
                at(r, k) -= t * S;
                at(r, k + 1) -= ta * S;
                at(r, k + 2) -= tb * S;
            }
            if (Q)
                for (int r = 0; r < n; ++r) {
                    const T S = (e1 * q(r, k + 1) + q(r, k)) + e2 * q(r, k + 2);
                    q(r, k) -= t * S;
                    q(r, k + 1) -= ta * S;
                    q(r, k + 2) -= tb * S;
                }
        } else {
            for (int j = k; j <= colEnd; ++j) {
                const T S = e1 * at(k + 1, j) + at(k, j);
                at(k, j) -= t * S;
                at(k + 1, j) -= ta * S;
            }
            for (int r = rowStart; r <= hi; ++r) {
                const T S = e1 * at(r, k + 1) + at(r, k);
                at(r, k) -= t * S;
                at(r, k + 1) -= ta * S;
            }
            if (Q)
                for (int r = 0; r < n; ++r) {
                    const T S = e1 * q(r, k + 1) + q(r, k);
                    q(r, k) -= t * S;
                    q(r, k + 1) -= ta * S;
                }
        }
    }
}

// Copy-in of matrix `src` (any view with at(i, j)) into buffer[i*n + j].
template <class V, class T>
inline void copyIn(const V& src, int n, T* buffer) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) buffer[std::ptrdiff_t(i) * n + j] = src.at(i, j);
}

template <class V, class T>
inline void copyInScaled(const V& src, int n, T* buffer, T f) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) buffer[std::ptrdiff_t(i) * n + j] = src.at(i, j) * f;
}

// Scales the values a run wrote: all of them, or on a failed Schur stage
// those below row top.
template <class T>
inline void scaleWritten(T* re, T* im, int n, int top, T f) {
    for (int p = top + 1; p < n; ++p) {
        re[p] *= f;
        im[p] *= f;
    }
}

template <class T>
inline bool allFinite(const T* re, const T* im, int n) {
    for (int p = 0; p < n; ++p)
        if (!std::isfinite(re[p]) || !std::isfinite(im[p])) return false;
    return true;
}

// Below this magnitude every entry of a matrix falls under the deflation
// floor of the eigenvector functions.
template <class T>
inline constexpr T kTinyBand = sizeof(T) == 4 ? T(0x1p-64f) : T(0x1p-512);

// Entries from this magnitude up may overflow the products of the shifts.
template <class T>
inline constexpr T kHugeBand = sizeof(T) == 4 ? T(0x1p32f) : T(0x1p256);

}  // namespace qel::ge
