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

// The closed form of order N on the scaled matrix, scaled back; `plain`
// where no scaling applies.
template <class T, int N, bool GS, class A>
[[gnu::noinline, gnu::cold]] T detClosedRescaled(A a, T plain) {
    int r[N], c[N];
    long total;
    if (!detScales<T>(a, N, r, c, total)) return plain;
    T s[N][N];
    const ScaledEntries<T, A> sc{a, r, c};
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) s[i][j] = sc(i, j);
    return scaledBack(detClosed<T, N, GS>([&s](int i, int j) { return s[i][j]; }), total);
}

// The closed form of order N on one matrix: the plain result, or the
// rescaled one where the plain run left the range.
template <class T, int N, bool GS, class A>
T detClosedChecked(A a) {
    RangeWatch watch;
    const T d = detClosed<T, N, GS>(a);
    RangeWatch::settle(d);
    return watch.left() ? detClosedRescaled<T, N, GS>(a, d) : d;
}

// Whether the closed form of one matrix leaves the range (its value is
// already known from lanes), on the watch of the call.
template <class T, int N, bool GS, class A>
[[gnu::noinline]] bool detClosedLeaves(A a, RangeWatch& watch) {
    const T d = detClosed<T, N, GS>(a);
    RangeWatch::settle(d);
    return watch.left();
}

}  // namespace
}  // namespace qel::reduce
