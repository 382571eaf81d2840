// Plain references of inversion, each in the order of the path it models:
// the cofactor expansion written recursively (every minor evaluated afresh),
// and the general elimination with rows physically exchanged; and an
// independent long double inverse and determinant.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "qelm.h"

namespace qt::inv {

template <class T>
using Mat = std::vector<std::vector<T>>;

template <class T>
T thresholdOf(int n, int scale = 2) {
    return T(std::int64_t(scale) * n * n * n) * std::numeric_limits<T>::min();
}

// Term order (positions p) of an expansion of size k inside order n.
// arrayOrder: the order of the array kernels with general strides and
// element pointers; otherwise that of the single-matrix kernels.
inline std::vector<int> termOrder(int k, int n, bool left, const std::vector<int>& rows,
                                  const std::vector<int>& cols, bool arrayOrder) {
    std::vector<int> down;
    for (int p = k - 1; p >= 0; --p) down.push_back(p);
    if (k == 3) return down;
    if (!arrayOrder) {
        if (k == 4 && n > 4) return {0, 3, 2, 1};
        return down;
    }
    if (k == n) {
        std::vector<int> o{k - 1};
        for (int p = 0; p < k - 1; ++p) o.push_back(p);
        return o;
    }
    const bool hasLast = rows.back() == n - 1;
    if (k == 4) return (!left && hasLast) ? std::vector<int>{2, 1, 0, 3} : std::vector<int>{2, 3, 1, 0};
    const bool special = cols == std::vector<int>{0, 1, 2, 3, 4} || cols == std::vector<int>{0, 1, 2, 3, 5};
    if (!left && hasLast && special) return {2, 3, 1, 0, 4};
    return down;
}

template <class T>
T minorOf(const Mat<T>& a, const std::vector<int>& rows, const std::vector<int>& cols, bool left, int n,
          bool arrayOrder) {
    const int k = int(rows.size());
    if (k == 2)
        return a[rows[0]][cols[0]] * a[rows[1]][cols[1]] - a[rows[0]][cols[1]] * a[rows[1]][cols[0]];
    const int q = left ? 0 : k - 1;
    std::vector<int> rest = cols;
    rest.erase(rest.begin() + q);
    T sum{};
    bool first = true;
    for (int p : termOrder(k, n, left, rows, cols, arrayOrder)) {
        std::vector<int> r = rows;
        r.erase(r.begin() + p);
        const T t = a[rows[p]][cols[q]] * minorOf(a, r, rest, left, n, arrayOrder);
        const bool neg = (p + q) % 2 != 0;
        if (first) sum = neg ? -t : t;
        else sum = neg ? sum - t : sum + t;
        first = false;
    }
    return sum;
}

// The cofactor scheme of orders 3..6: adjugate times one reciprocal of det.
template <class T>
QelResult invertScheme(const Mat<T>& a, Mat<T>& x, bool arrayOrder) {
    const int n = int(a.size());
    std::vector<int> all;
    for (int i = 0; i < n; ++i) all.push_back(i);
    const T det = minorOf(a, all, all, true, n, arrayOrder);
    if (std::fabs(det) < thresholdOf<T>(n)) return qelErrSingular;
    const T r = T(1) / det;
    x.assign(n, std::vector<T>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            std::vector<int> rows, cols;
            for (int t = 0; t < n; ++t) {
                if (t != j) rows.push_back(t);
                if (t != i) cols.push_back(t);
            }
            const T m = minorOf(a, rows, cols, i < (n + 1) / 2, n, arrayOrder);
            x[i][j] = (((i + j) % 2) ? -m : m) * r;
        }
    return qelOk;
}

// Elimination of an m x m matrix with rows exchanged in place; false on a
// pivot below thr.
template <class T>
bool eliminateRef(Mat<T>& w, int m, T thr, T& p, int& sign) {
    for (int j = 0; j + 1 < m; ++j) {
        int best = j;
        for (int s = j + 1; s < m; ++s)
            if (std::fabs(w[s][j]) > std::fabs(w[best][j])) best = s;
        if (best != j) {
            std::swap(w[best], w[j]);
            sign = -sign;
        }
        if (thr > std::fabs(w[j][j])) return false;
        const T r = T(1) / w[j][j];
        for (int s = j + 1; s < m; ++s) {
            const T f = w[s][j] * r;
            for (int c = j + 1; c < m; ++c) w[s][c] = w[s][c] - w[j][c] * f;
        }
        p = p * w[j][j];
    }
    return true;
}

// The general path; lastPivot: the element-pointer array variant (its last
// pivot must exceed T and det must have a finite reciprocal).
template <class T>
QelResult invertGeneralRef(const Mat<T>& a, Mat<T>& x, bool lastPivot = false) {
    const int n = int(a.size());
    const T thr = thresholdOf<T>(n);
    Mat<T> w = a;
    T p = 1;
    int sign = 1;
    if (!eliminateRef(w, n, thr, p, sign)) return qelErrSingular;
    const T last = w[n - 1][n - 1];
    T det;
    if (!lastPivot) {
        det = (p * last) * T(sign);
        if (std::fabs(det) <= thr) return qelErrSingular;
    } else {
        if (!(std::fabs(last) > thr)) return qelErrSingular;
        det = (last * p) * T(sign);
        if (det == 0 || !std::isfinite(T(1) / det)) return qelErrSingular;
    }
    const T rdet = T(1) / det;
    x.assign(n, std::vector<T>(n));
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) {
            Mat<T> mnr;
            for (int h = 0; h < n; ++h) {
                if (h == k) continue;
                std::vector<T> row;
                for (int c = 0; c < n; ++c)
                    if (c != l) row.push_back(a[h][c]);
                mnr.push_back(row);
            }
            T q = 1, cof = 0;
            int sm = 1;
            if (eliminateRef(mnr, n - 1, thr, q, sm) && std::fabs(mnr[n - 2][n - 2]) > thr)
                cof = (mnr[n - 2][n - 2] * T(sm)) * q;
            const T v = cof * rdet;
            x[l][k] = ((k + l) % 2) ? -v : v;
        }
    return qelOk;
}

// Gauss-Jordan with partial pivoting in long double, whose exponent range
// holds every determinant of the test matrices; det is returned alongside.
template <class T>
Mat<long double> inverseLD(const Mat<T>& a, long double* det = nullptr) {
    const int n = int(a.size());
    Mat<long double> w(n, std::vector<long double>(2 * n, 0.0L));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) w[i][j] = a[i][j];
        w[i][n + i] = 1.0L;
    }
    long double d = 1.0L;
    for (int j = 0; j < n; ++j) {
        int best = j;
        for (int s = j + 1; s < n; ++s)
            if (std::fabs(w[s][j]) > std::fabs(w[best][j])) best = s;
        if (best != j) {
            std::swap(w[best], w[j]);
            d = -d;
        }
        const long double p = w[j][j];
        d *= p;
        for (int c = 0; c < 2 * n; ++c) w[j][c] /= p;
        for (int s = 0; s < n; ++s) {
            if (s == j) continue;
            const long double f = w[s][j];
            for (int c = 0; c < 2 * n; ++c) w[s][c] -= f * w[j][c];
        }
    }
    if (det) *det = d;
    Mat<long double> x(n, std::vector<long double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) x[i][j] = w[i][n + j];
    return x;
}

// The exponent k that brings the largest magnitude of a into [0.5, 1).
template <class T>
int exponentToUnit(const Mat<T>& a) {
    T big = 0;
    for (const auto& row : a)
        for (T v : row) big = std::max(big, std::fabs(v));
    int e;
    std::frexp(big, &e);
    return -e;
}

}  // namespace qt::inv
