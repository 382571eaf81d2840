// Householder QR of one height x width matrix (height >= width) over any
// matrix view. The factor keeps R on and above the diagonal and the
// reflection vectors below it (entry j of v_j is an implicit 1); the square
// case leaves its last column without a reflection. Sums are sequential in
// increasing rows except c = v^T v, whose blocking follows the scratch
// buffer's address.
//
// Where a plain step leaves the range although its inputs are finite (a
// column whose squares overflow, a reflected column whose g or t overflow),
// that step alone is redone on the column scaled by a power of two; every
// step that stays in range keeps its bits. The eps test of a column's sum of
// squares is judged by the scale rule (scale_rule.h, degree 2) over the
// source; a sum below the normal range is refused at every scale, since no
// step is redone for underflow.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

#include "qelm.h"
#include "rescale.h"
#include "scale_rule.h"

namespace qel::qr {

template <class T>
constexpr T kEps = sizeof(T) == 4 ? T(0x1p-23) : T(0x1p-52);

// Infinite or NaN: the sign that a plain step has left the range (or that
// its data were not finite).
template <class T>
inline bool outOfRange(T v) { return !(std::fabs(v) <= std::numeric_limits<T>::max()); }

// Largest magnitude of `n` values get(0 .. n-1), at least `floor`; false
// when one of them is infinite or NaN.
template <class T, class Get>
inline bool finiteMax(int n, Get&& get, T floor, T& mx) {
    mx = floor;
    for (int i = 0; i < n; ++i) {
        const T u = std::fabs(get(i));
        if (!(u <= std::numeric_limits<T>::max())) return false;
        if (u > mx) mx = u;
    }
    return true;
}

// c = 1 + v[0]^2 + ... + v[m-1]^2 where v starts at element j+1 of the
// buffer. From the first 16-byte boundary (p elements in) blocks of eight
// squares go into two 128-bit accumulators; before and after them, and when
// the address allows no blocking, squares are added one by one.
template <class T>
inline T reflectorNorm(const T* v, int m) {
    const auto addr = reinterpret_cast<std::uintptr_t>(v);
    int p = -1;
    if (addr % 16 == 0) {
        p = 0;
    } else if constexpr (sizeof(T) == 4) {
        if (addr % 4 == 0) p = int((16 - addr % 16) / 4);
    } else {
        if (addr % 8 == 0) p = 1;
    }
    T c = T(1);
    if (p < 0 || m < p + 8) {
        for (int k = 0; k < m; ++k) c = c + v[k] * v[k];
        return c;
    }
    for (int k = 0; k < p; ++k) c = c + v[k] * v[k];
    const int q = m - ((m - p) % 8);
    if constexpr (sizeof(T) == 4) {
        T a[4] = {c, 0, 0, 0}, b[4] = {0, 0, 0, 0};
        for (int k = p; k < q; k += 8)
            for (int l = 0; l < 4; ++l) {
                a[l] = a[l] + v[k + l] * v[k + l];
                b[l] = b[l] + v[k + 4 + l] * v[k + 4 + l];
            }
        const T s0 = a[0] + b[0], s1 = a[1] + b[1], s2 = a[2] + b[2], s3 = a[3] + b[3];
        c = (s0 + s1) + (s2 + s3);
    } else {
        T a[2] = {c, 0}, b[2] = {0, 0};
        for (int k = p; k < q; k += 8)
            for (int h = 0; h < 8; h += 4)
                for (int l = 0; l < 2; ++l) {
                    a[l] = a[l] + v[k + h + l] * v[k + h + l];
                    b[l] = b[l] + v[k + h + 2 + l] * v[k + h + 2 + l];
                }
        c = (a[0] + b[0]) + (a[1] + b[1]);
    }
    for (int k = q; k < m; ++k) c = c + v[k] * v[k];
    return c;
}

inline int reflections(int width, int height) { return width == height ? width - 1 : width; }

// Step j's vector, for a column whose sum of squares overflows although its
// entries are finite: s, its root and alpha are formed on the column scaled
// by a power of two, to which the vector is blind. The sign rule looks at the
// unscaled diagonal. False, with nothing written, for a column holding an
// infinity or NaN (the plain step then stands).
template <class T, class Dst>
inline bool reflectorVectorScaled(const Dst& a, T* buffer, int j, int height) {
    T mx;
    if (!finiteMax(height - j, [&](int i) { return a.at(j + i, j); }, T(0), mx) || mx == T(0)) return false;
    T sc, inv;
    scalePair(mx, sc, inv);
    T s = T(0);
    for (int i = j; i < height; ++i) {
        const T u = a.at(i, j) * sc;
        s = s + u * u;
    }
    const T d = a.at(j, j);
    const T root = std::sqrt(s);
    const T alpha = d > T(0) ? d * sc + root : d * sc + (T(0) - root);
    const T rcp = T(1) / alpha;
    buffer[j] = T(1);
    for (int k = j + 1; k < height; ++k) buffer[k] = (a.at(k, j) * sc) * rcp;
    return true;
}

// H_j applied to column l when the plain g or t overflowed: the column is
// scaled by a power of two for g and t, and each new entry scaled back.
// False, with nothing written, when the column or the vector is not finite.
template <class T, class Dst>
inline bool applyReflectorScaled(const Dst& a, const T* buffer, T f, int j, int l, int height) {
    T mx, mv;
    if (!finiteMax(height - j, [&](int i) { return a.at(j + i, l); }, T(0), mx) || mx == T(0) ||
        !finiteMax(height - j - 1, [&](int i) { return buffer[j + 1 + i]; }, T(0), mv))
        return false;
    T sc, inv;
    scalePair(mx, sc, inv);
    T g = a.at(j, l) * sc;
    for (int m = j + 1; m < height; ++m) g = g + (a.at(m, l) * sc) * buffer[m];
    const T t = g * f;
    for (int m = j; m < height; ++m) a.at(m, l) = (buffer[m] * t + a.at(m, l) * sc) * inv;
    return true;
}

// The reflections from step `first` on, on a partly reduced factor: a kernel
// that runs several matrices side by side can finish here a matrix whose
// step left the range, before that step writes anything. `judge` holds the
// scale of the matrix being reduced.
template <class T, class Dst, class Judge>
inline QelResult reduceFrom(const Dst& a, T* buffer, int first, int width, int height, Judge& judge) {
    const int r = reflections(width, height);
    for (int j = first; j < r; ++j) {
        T s = T(0);
        for (int i = j; i < height; ++i) s = s + a.at(i, j) * a.at(i, j);
        if (const T u = std::fabs(s);
            u < kEps<T> && (u < std::numeric_limits<T>::min() || judge.below(u, kEps<T>, 2)))
            return qelErrZeroDivisor;
        if (!outOfRange(s) || !reflectorVectorScaled(a, buffer, j, height)) {
            const T d = a.at(j, j);
            const T root = std::sqrt(s);
            const T alpha = d > T(0) ? d + root : d + (T(0) - root);
            const T rcp = T(1) / alpha;
            buffer[j] = T(1);
            for (int k = j + 1; k < height; ++k) buffer[k] = a.at(k, j) * rcp;
        }
        const T f = T(-2) / reflectorNorm(buffer + j + 1, height - j - 1);
        for (int l = j; l < width; ++l) {
            T g = a.at(j, l);
            for (int m = j + 1; m < height; ++m) g = g + a.at(m, l) * buffer[m];
            const T t = g * f;
            if (outOfRange(t) && applyReflectorScaled(a, buffer, f, j, l, height)) continue;
            for (int m = j; m < height; ++m) a.at(m, l) = buffer[m] * t + a.at(m, l);
        }
        for (int k = j + 1; k < height; ++k) a.at(k, j) = buffer[k];
    }
    return qelOk;
}

// Kernels h9_ownqelmQRDecomp_m_{32f,64f}[_S2|_P]: copy, then the reflections.
template <class T, class Src, class Dst>
inline QelResult decompose(const Src& src, T* buffer, const Dst& a, int width, int height) {
    auto judge = scaleJudge<T>([&] { return largestMagnitude<T>(src, height, width); }, sameFirst(src, a));
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) a.at(i, j) = src.at(i, j);
    return reduceFrom(a, buffer, 0, width, height, judge);
}

// Array kernels h9_ownqelmQRDecomp_ma_*: objects in order with the one
// buffer; the first failure ends the call, later objects are not copied.
template <class T, class SrcArr, class DstArr>
inline QelResult decomposeArray(const SrcArr& src, T* buffer, const DstArr& dst, int width, int height, int count) {
    for (int k = 0; k < count; ++k)
        if (QelResult s = decompose(src.object(k), buffer, dst.object(k), width, height); s != qelOk) return s;
    return qelOk;
}

}  // namespace qel::qr
