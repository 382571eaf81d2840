// Plain references for the matrix reductions, written in the order each
// result is defined to be formed; a(i, j) reads element (i, j).
#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace qt::ref {

template <class T>
using Elem = std::function<T(int, int)>;

// Trace: contiguous order (left to right) or the general-stride order of
// the orders 3 to 6; other orders a running sum from +0.0.
template <class T>
T trace(const Elem<T>& a, int n, bool generalStride) {
    auto d = [&](int i) { return a(i, i); };
    if (generalStride) {
        switch (n) {
            case 3: return (d(1) + d(2)) + d(0);
            case 4: return ((d(2) + d(3)) + d(1)) + d(0);
            case 5: return (((d(3) + d(4)) + d(2)) + d(0)) + d(1);
            case 6: return ((((d(4) + d(5)) + d(3)) + d(0)) + d(1)) + d(2);
            default: break;
        }
    }
    if (n >= 3 && n <= 6) {
        T s = d(0) + d(1);
        for (int i = 2; i < n; ++i) s = s + d(i);
        return s;
    }
    T s = T(0);
    for (int i = 0; i < n; ++i) s = s + d(i);
    return s;
}

// Closed determinants of orders 3 and 4 written out.
template <class T>
T det3(const Elem<T>& a, int r0, int r1, int r2, int c0, int c1, int c2) {
    auto d2 = [&](int x, int y) { return a(r0, x) * a(r1, y) - a(r0, y) * a(r1, x); };
    const T p0 = a(r2, c0) * d2(c1, c2), p1 = a(r2, c1) * d2(c0, c2), p2 = a(r2, c2) * d2(c0, c1);
    return p0 + (p2 - p1);
}
template <class T>
T det4(const Elem<T>& a, bool generalStride) {
    const T m0 = det3<T>(a, 0, 1, 2, 1, 2, 3), m1 = det3<T>(a, 0, 1, 2, 0, 2, 3), m2 = det3<T>(a, 0, 1, 2, 0, 1, 3),
            m3 = det3<T>(a, 0, 1, 2, 0, 1, 2);
    const T e0 = (T(0) - a(3, 0)) * m0, p1 = a(3, 1) * m1, p2 = a(3, 2) * m2, p3 = a(3, 3) * m3;
    return generalStride ? p3 + ((p1 + e0) - p2) : (e0 + (p3 - p2)) + p1;
}

// The elimination path: row indices exchanged, threshold 2*n^3 times the
// smallest normal number; an array call finishes a singular matrix with a
// sign of 0.
template <class T>
T detGeneral(const Elem<T>& a, int n, bool array) {
    std::vector<std::vector<T>> w(n, std::vector<T>(n));
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) {
        idx[i] = i;
        for (int j = 0; j < n; ++j) w[i][j] = a(i, j);
    }
    const T thr = T(2.0 * n * n * n) * std::numeric_limits<T>::min();
    T prod = T(1);
    int sign = 1;
    for (int j = 0; j + 1 < n; ++j) {
        int b = j;
        for (int k = j + 1; k < n; ++k)
            if (std::fabs(w[idx[k]][j]) > std::fabs(w[idx[b]][j])) b = k;
        if (idx[b] != idx[j]) {
            std::swap(idx[b], idx[j]);
            sign = -sign;
        }
        const T p = w[idx[j]][j];
        if (thr > std::fabs(p)) {
            if (!array) return T(0);
            sign = 0;
            break;
        }
        for (int l = j + 1; l < n; ++l) {
            const T f = w[idx[l]][j] / p;
            for (int c = j + 1; c < n; ++c) w[idx[l]][c] = w[idx[l]][c] - w[idx[j]][c] * f;
        }
        prod = p * prod;
    }
    const T q = w[idx[n - 1]][n - 1];
    return std::fabs(q) > thr ? (q * T(sign)) * prod : T(0);
}

// Determinant in long double by elimination, for the closed forms' tolerance.
inline long double detWide(const Elem<long double>& a, int n) {
    std::vector<std::vector<long double>> w(n, std::vector<long double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) w[i][j] = a(i, j);
    long double d = 1;
    for (int j = 0; j < n; ++j) {
        int b = j;
        for (int k = j + 1; k < n; ++k)
            if (std::fabs(w[k][j]) > std::fabs(w[b][j])) b = k;
        if (b != j) {
            std::swap(w[b], w[j]);
            d = -d;
        }
        if (w[j][j] == 0) return 0;
        d *= w[j][j];
        for (int l = j + 1; l < n; ++l) {
            const long double f = w[l][j] / w[j][j];
            for (int c = j; c < n; ++c) w[l][c] -= f * w[j][c];
        }
    }
    return d;
}

}  // namespace qt::ref
