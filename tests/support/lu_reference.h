// Plain references for the LU decomposition and solves, in the order each
// result is defined to be formed. Matrices are row-major n*n vectors indexed
// by physical row.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "qelm.h"

namespace qt::ref {

template <class T>
struct Lu {
    std::vector<T> d;    // the destination as the call leaves it
    std::vector<int> p;  // pivot entries as the call leaves them
    QelResult status = qelOk;
};

// The power of two that brings the largest magnitude of `a` into [1, 2)
// where it is below 1, else 1 (exact in long double).
template <class T>
long double scaleUp(const std::vector<T>& a) {
    long double m = 0, s = 1;
    for (T v : a)
        if (std::fabs((long double)v) > m) m = std::fabs((long double)v);
    if (m > 0)
        while (m * s < 1) s *= 2;
    return s;
}

// Orders 3 to 6 take the fixed-size elimination, others the general one
// (which works in the destination, so all of it is written), whose eps test
// judges the matrix scaled by scaleUp and refuses a pivot below `small` at
// every scale. `before` is the destination's previous contents; rowsEachStep
// is false for the element-pointer kernels (whole matrix after the last
// test).
template <class T>
Lu<T> decompose(const std::vector<T>& a, int n, const std::vector<T>& before, bool rowsEachStep) {
    const bool fixed = n >= 3 && n <= 6;
    const T eps = sizeof(T) == 4 ? T(0x1p-23) : T(0x1p-52);
    const T small = sizeof(T) == 4 ? T(0x1p-125) : T(0x1p-1021);
    const long double scale = scaleUp(a);
    const auto singular = [&](T m) { return m <= eps && (m < small || (long double)m * scale <= eps); };
    std::vector<T> w = a, d = before;
    std::vector<int> p(n);
    for (int i = 0; i < n; ++i) p[i] = i;
    auto W = [&](int row, int c) -> T& { return w[row * n + c]; };
    auto writeRow = [&](int row) {
        for (int c = 0; c < n; ++c) d[row * n + c] = W(row, c);
    };
    auto done = [&](QelResult s) { return Lu<T>{fixed ? d : w, p, s}; };
    for (int j = 0; j + 1 < n; ++j) {
        int b = j;
        T m = std::fabs(W(p[j], j));
        for (int k = j + 1; k < n; ++k)
            if (std::fabs(W(p[k], j)) > m) m = std::fabs(W(p[k], j)), b = k;
        if (fixed) {
            std::swap(p[j], p[b]);
            if (m < small) return done(qelErrSingular);
        } else {
            if (singular(m)) return done(qelErrSingular);
            std::swap(p[j], p[b]);
        }
        const int r0 = p[j];
        if (fixed && j == n - 2) {
            W(p[n - 1], j) = W(p[n - 1], j) / W(r0, j);
        } else {
            const T rcp = T(1) / W(r0, j);
            for (int k = j + 1; k < n; ++k) W(p[k], j) = W(p[k], j) * rcp;
        }
        for (int k = j + 1; k < n; ++k)
            for (int c = j + 1; c < n; ++c) W(p[k], c) = W(p[k], c) - W(p[k], j) * W(r0, c);
        if (fixed && rowsEachStep) writeRow(r0);
    }
    const T last = std::fabs(W(p[n - 1], n - 1));
    if (fixed ? last < small : singular(last)) return done(qelErrSingular);
    if (fixed) {
        if (rowsEachStep)
            writeRow(p[n - 1]);
        else
            for (int row = 0; row < n; ++row) writeRow(row);
    }
    return done(qelOk);
}

// Solve from a factor: fixed orders subtract term by term (column 0 last,
// back substitution descending) and divide, or multiply by the reciprocals
// when `recip`; other orders sum from zero ascending and subtract once.
template <class T>
std::vector<T> solve(const std::vector<T>& f, const int* p, const std::vector<T>& b, int n, bool recip) {
    auto F = [&](int i, int c) { return f[p[i] * n + c]; };
    std::vector<T> x(n);
    if (n >= 3 && n <= 6) {
        std::vector<T> y(n);
        y[0] = b[p[0]];
        for (int i = 1; i < n; ++i) {
            T v = b[p[i]];
            for (int c = 1; c < i; ++c) v = v - F(i, c) * y[c];
            y[i] = v - F(i, 0) * y[0];
        }
        for (int i = n - 1; i >= 0; --i) {
            T v = y[i];
            for (int c = n - 1; c > i; --c) v = v - F(i, c) * x[c];
            x[i] = recip ? v * (T(1) / F(i, i)) : v / F(i, i);
        }
        return x;
    }
    x[0] = b[p[0]];
    for (int i = 1; i < n; ++i) {
        T s = 0;
        for (int c = 0; c < i; ++c) s = s + F(i, c) * x[c];
        x[i] = b[p[i]] - s;
    }
    x[n - 1] = x[n - 1] / F(n - 1, n - 1);
    for (int i = n - 2; i >= 0; --i) {
        T s = 0;
        for (int c = i + 1; c < n; ++c) s = s + F(i, c) * x[c];
        x[i] = (x[i] - s) / F(i, i);
    }
    return x;
}

}  // namespace qt::ref
