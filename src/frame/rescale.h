// Euclidean norms whose plain sum of squares left the normal range (overflow
// to infinity, or underflow to zero or a subnormal for non-zero entries)
// although the norm itself is representable: recomputed on the entries
// scaled by a power of two. A plain result in range keeps its bits.
#pragma once
#include <xmmintrin.h>

#include <cmath>
#include <limits>

namespace qel {

// Power of two that brings |v| (> 0, finite) near 1, and its inverse.
template <class T>
inline void scalePair(T v, T& s, T& inv) {
    constexpr int lim = std::numeric_limits<T>::max_exponent - 3;  // keeps s and inv finite
    int e = 0;
    std::frexp(v, &e);
    e = e < -lim ? -lim : (e > lim ? lim : e);
    s = std::ldexp(T(1), -e);
    inv = std::ldexp(T(1), e);
}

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

// Whether arithmetic left the range: an operation overflowed, or underflowed
// with a loss of bits (a tiny inexact result, zero included), read from the
// processor's sticky overflow and underflow flags. One watch serves a kernel
// call: left() tells whether anything since the watch started or since the
// last left() left the range. A read of the flags waits for the arithmetic
// in flight and a write costs more, so they are written only where they are
// set: the caller's flags are cleared at the start and, with those the
// arithmetic raised, put back at the end, so a caller sees the flags it
// would see without the watch. Results must be in memory before left()
// (settle() puts one there); the barriers keep the arithmetic between them.
class RangeWatch {
public:
    RangeWatch() : saved_(_mm_getcsr()) {
        if (saved_ & kRange) _mm_setcsr(saved_ & ~kRange);
        asm volatile("" ::: "memory");
    }
    // Where the caller had none of the flags and every left() found none,
    // the register already holds what the caller would see.
    ~RangeWatch() {
        const unsigned back = (saved_ | raised_) & kRange;
        if (back == 0) return;
        asm volatile("" ::: "memory");
        const unsigned now = _mm_getcsr();
        if (back & ~now) _mm_setcsr(now | back);
    }
    RangeWatch(const RangeWatch&) = delete;
    RangeWatch& operator=(const RangeWatch&) = delete;
    template <class X>
    static void settle(const X& x) {
        asm volatile("" : : "m"(x) : "memory");
    }
    bool left() {
        asm volatile("" ::: "memory");
        const unsigned now = _mm_getcsr();
        if (!(now & kRange)) return false;
        raised_ |= now & kRange;
        _mm_setcsr(now & ~kRange);
        asm volatile("" ::: "memory");
        return true;
    }

private:
    static constexpr unsigned kRange = _MM_EXCEPT_OVERFLOW | _MM_EXCEPT_UNDERFLOW;
    unsigned saved_;
    unsigned raised_ = 0;
};

}  // namespace qel
