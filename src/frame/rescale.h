// Euclidean norms whose plain sum of squares left the normal range (overflow
// to infinity, or underflow to zero or a subnormal for non-zero entries)
// although the norm itself is representable: recomputed on the entries
// scaled by a power of two. A plain result in range keeps its bits.
#pragma once
#include <cmath>
#include <limits>

namespace qel {

// r is the square root of a plain sum of squares. The sum was in the normal
// range exactly when r is finite and at least sqrt(smallest normal), a power
// of two and so exact; NaN counts as in range (nothing to recover).
template <class T>
inline bool normLeftRange(T r) {
    constexpr T lo = sizeof(T) == 4 ? T(0x1p-63f) : T(0x1p-511);
    return r == std::numeric_limits<T>::infinity() || r < lo;
}

// The exponent e with the largest |x(i)| in [0.5, 1) * 2^e; false where no
// scaling helps: every entry zero, or one infinite or NaN.
template <class T, class X>
inline bool normExponent(X x, int n, int& e) {
    T mx = T(0);
    for (int i = 0; i < n; ++i) {
        const T a = std::fabs(T(x(i)));
        if (!(a <= std::numeric_limits<T>::max())) return false;
        if (a > mx) mx = a;
    }
    if (mx == T(0)) return false;
    std::frexp(mx, &e);
    return true;
}

// Sum of the squares of x(i) * 2^-e, ascending (exact scaling by ldexp).
template <class T, class X>
inline T scaledSquares(X x, int n, int e) {
    T ss = T(0);
    for (int i = 0; i < n; ++i) {
        const T v = std::ldexp(T(x(i)), -e);
        ss += v * v;
    }
    return ss;
}

// `plain` (the square root of the plain sum of squares of x(0..n-1)), or the
// norm formed by scaling where the plain sum left the range.
template <class T, class X>
inline T checkedNorm(T plain, X x, int n) {
    int e = 0;
    if (!normLeftRange(plain) || !normExponent<T>(x, n, e)) return plain;
    return std::ldexp(std::sqrt(scaledSquares<T>(x, n, e)), e);
}

}  // namespace qel
