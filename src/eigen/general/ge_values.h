// General eigenvalues of one matrix and of matrix arrays, and the buffer
// size both general families need.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "eigen/general/ge_schur.h"

namespace qel::ge {

// Bytes of order*(k*order + 5) elements of `elem` bytes, order >= 1;
// qelErrBadSize when the count does not fit the 32-bit result.
inline QelResult bufBytes(int order, int k, int elem, int* pSize) {
    if (order > 46340) return qelErrBadSize;  // order*order alone exceeds 2^31
    const std::int64_t bytes = std::int64_t(order) * (std::int64_t(k) * order + 5) * elem;
    if (bytes > INT32_MAX) return qelErrBadSize;
    *pSize = static_cast<int>(bytes);
    return qelOk;
}

// Copy-in of matrix `src` as copyIn does; returns the largest magnitude of
// its entries (not-a-number entries ignored).
template <class V, class T>
inline T copyInLargest(const V& src, int n, T* buffer) {
    T mx = T(0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const T v = src.at(i, j);
            buffer[std::ptrdiff_t(i) * n + j] = v;
            mx = std::fmax(mx, std::fabs(v));
        }
    return mx;
}

// Frobenius norm of src times f (a power of two that keeps the squares in
// range); not a number when an entry is.
template <class T, class V>
inline T scaledFrobenius(const V& src, int n, T f) {
    T ss = T(0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const T v = src.at(i, j) * f;
            ss += v * v;
        }
    return std::sqrt(ss);
}

template <class T, class V>
QelResult valuesOne(const V& src, T* re, T* im, int n, T* buffer) {
    const T mx = copyInLargest(src, n, buffer);
    int top = -1;
    T dropped = T(0);
    const QelResult s = valuesOfCopy(buffer, n, re, im, &top, &dropped);
    const bool sound = s == qelOk && allFinite(re, im, n);
    // Deflation drops subdiagonal entries up to the absolute bound eps. For a
    // small matrix such an entry may exceed order * eps times its Frobenius
    // norm, and the values come out wrong; only a run that dropped one (or
    // gave a value that is not finite) is repeated, so every other matrix
    // keeps its values. The norm is at least mx, so with mx >= 1/order no
    // entry can be that large.
    const T bound = T(n) * Consts<T>::eps;
    if (sound && !(dropped > bound * mx)) return s;
    T down, up;
    if (mx >= kHugeBand<T> && mx <= std::numeric_limits<T>::max()) {
        // A finite matrix too large for the plain shifts (their products
        // overflow) is solved again scaled down.
        scalePair(mx, down, up);
    } else if (s == qelOk && mx > T(0) && mx < T(0.5)) {
        // Solved again scaled up so that its largest entry lies in [1/2, 1),
        // where the bound eps is small against the matrix.
        scalePair(mx, down, up);
        const T fro = scaledFrobenius(src, n, down);
        if (std::isnan(fro) || (sound && !(dropped * down > bound * fro))) return s;
    } else {
        return s;
    }
    copyInScaled(src, n, buffer, down);
    top = -1;
    const QelResult r = valuesOfCopy(buffer, n, re, im, &top);
    scaleWritten(re, im, n, top, up);
    return r;
}

template <class T, class A>
QelResult valuesArray(const A& src, T* re, T* im, int n, int count, T* buffer) {
    for (int k = 0; k < count; ++k) {
        const std::ptrdiff_t at = std::ptrdiff_t(k) * n;
        if (QelResult s = valuesOne(src.object(k), re + at, im + at, n, buffer); s != qelOk) return s;
    }
    return qelOk;
}

}  // namespace qel::ge
