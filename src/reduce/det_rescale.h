// Determinants whose plain run left the range although the determinant may
// be representable: rows and columns of very different scale make a minor,
// a product of pivots, a multiplier or an elimination step overflow, or
// underflow with a loss of bits. Scaling row i by 2^-r(i) and column j by
// 2^-c(j) is exact and multiplies the determinant by 2^-(sum r + sum c), so
// such a matrix is evaluated again by the same path on the scaled entries
// and the result scaled back. A run that stayed in range (RangeWatch) is
// never redone: its result keeps its bits.
#pragma once
#include <cmath>
#include <limits>
#include <vector>

#include "reduce/det_closed.h"
#include "rescale.h"

namespace qel::reduce {
namespace {

// Exponents that bring every row's largest magnitude to 2^0 and then every
// column's largest magnitude into [0.5, 1): r(i) from the row maxima, c(j)
// from the entries' own exponents less r(i), so no entry is scaled twice.
// False, and no rescaled run, for a matrix with an entry that is not finite.
template <class T, class A>
bool detScales(A a, int n, int* r, int* c, long& total) {
    total = 0;
    for (int i = 0; i < n; ++i) {
        T mx = T(0);
        for (int j = 0; j < n; ++j) {
            const T m = std::fabs(T(a(i, j)));
            if (!(m <= std::numeric_limits<T>::max())) return false;
            if (m > mx) mx = m;
        }
        r[i] = 0;
        if (mx != T(0)) std::frexp(mx, &r[i]);
        total += r[i];
    }
    for (int j = 0; j < n; ++j) {
        bool any = false;
        int top = 0;
        for (int i = 0; i < n; ++i) {
            const T x = T(a(i, j));
            if (x == T(0)) continue;
            int e;
            std::frexp(x, &e);
            if (!any || e - r[i] > top) top = e - r[i];
            any = true;
        }
        c[j] = any ? top : 0;
        total += c[j];
    }
    return true;
}

// Entry (i, j) of the scaled matrix; one rounding only where it falls below
// the normal range (an entry far smaller than its row and column).
template <class T, class A>
struct ScaledEntries {
    A a;
    const int* r;
    const int* c;
    T operator()(int i, int j) const { return std::ldexp(T(a(i, j)), -(r[i] + c[j])); }
    T at(int i, int j) const { return (*this)(i, j); }
};

// 2^total times d, rounded once (to infinity or below the normal range
// where the determinant itself is out of range).
template <class T>
T scaledBack(T d, long total) {
    constexpr long kFar = 4 * (std::numeric_limits<T>::max_exponent - std::numeric_limits<T>::min_exponent +
                               std::numeric_limits<T>::digits);
    if (total > kFar) total = kFar;
    if (total < -kFar) total = -kFar;
    return std::ldexp(d, static_cast<int>(total));
}

// A matrix of order n read bit for bit into s, row after row: the rescue
// below works on such a copy, so it is built once per type and order, not
// once per way of addressing a source.
template <class T, class M>
void denseCopy(M m, int n, T* s) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) s[i * n + j] = m.at(i, j);
}

// Entry (i, j) of such a copy.
template <class T>
struct DenseCopy {
    const T* s;
    int n;
    T operator()(int i, int j) const { return s[i * n + j]; }
    T at(int i, int j) const { return s[i * n + j]; }
};

// The closed form of order N on a dense copy: out of line from order 4, so
// each (type, order, sum order) is compiled once, not at every view's call.
template <class T, int N, bool GS>
[[gnu::noinline]] T detDenseOutOfLine(const T* s) {
    return detClosed<T, N, GS>(DenseCopy<T>{s, N});
}
template <class T, int N, bool GS>
inline T detDense(const T* s) {
    if constexpr (N >= 4) return detDenseOutOfLine<T, N, GS>(s);
    else return detClosed<T, N, GS>(DenseCopy<T>{s, N});
}

// Only order 4 has a sum order of its own in the general-stride kernels.
template <int N, bool GS>
inline constexpr bool kOwnSum = GS && N == 4;

// The closed form of order N on the scaled copy s, scaled back; `plain`
// where no scaling applies.
template <class T, int N, bool GS>
[[gnu::noinline, gnu::cold]] T detClosedRescaled(const T* s, T plain) {
    const DenseCopy<T> a{s, N};
    int r[N], c[N];
    long total;
    if (!detScales<T>(a, N, r, c, total)) return plain;
    T t[N * N];
    const ScaledEntries<T, DenseCopy<T>> sc{a, r, c};
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) t[i * N + j] = sc(i, j);
    return scaledBack(detDense<T, N, GS>(t), total);
}

// Whether the closed form of the copy s leaves the range (its value is
// already known from lanes), on the watch of the call.
template <class T, int N, bool GS>
[[gnu::noinline]] bool detClosedLeaves(const T* s, RangeWatch& watch) {
    const T d = detDense<T, N, GS>(s);
    RangeWatch::settle(d);
    return watch.left();
}

// Matrix m of order N, in a run that left the range: where its own closed
// form left it on `watch`, its rescaled value replaces *d.
template <class T, int N, bool GS, class M>
[[gnu::noinline, gnu::cold]] void detClosedRescue(M m, RangeWatch& watch, T* d) {
    T s[N * N];
    denseCopy(m, N, s);
    if (!detClosedLeaves<T, N, kOwnSum<N, GS>>(s, watch)) return;
    *d = detClosedRescaled<T, N, kOwnSum<N, GS>>(s, *d);
    watch.left();  // what the rescaled run raised
}

// The closed form of order N on one matrix: the plain result, or the
// rescaled one where the plain run left the range.
template <class T, int N, bool GS, class M>
T detClosedChecked(M m) {
    RangeWatch watch;
    T s[N * N];
    denseCopy(m, N, s);
    T d = detDense<T, N, GS>(s);
    RangeWatch::settle(d);
    if (watch.left()) d = detClosedRescaled<T, N, kOwnSum<N, GS>>(s, d);
    return d;
}

}  // namespace
}  // namespace qel::reduce
