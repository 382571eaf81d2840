// Plain reference of the Householder QR factor in its prescribed order:
// sequential column sums, the sign rule of alpha, one reciprocal, and
// c = v^T v blocked by the scratch buffer's address; plus Q*R rebuilt from a
// factor for residual checks, a long double solve from a factor, and
// well-conditioned matrices scaled by powers of two.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "qelm.h"

namespace qt::qr {

template <class T>
using Mat = std::vector<std::vector<T>>;

template <class T>
T eps() { return sizeof(T) == 4 ? T(0x1p-23) : T(0x1p-52); }

// c = 1 + sum of v[k]^2, written out lane by lane as the blocked sum.
template <class T>
T norm(const T* v, int m) {
    const auto addr = reinterpret_cast<std::uintptr_t>(v);
    int p = -1;
    if (addr % 16 == 0) p = 0;
    else if (sizeof(T) == 4 && addr % 4 == 0) p = int((16 - addr % 16) / 4);
    else if (sizeof(T) == 8 && addr % 8 == 0) p = 1;
    T c = 1;
    if (p < 0 || m < p + 8) {
        for (int k = 0; k < m; ++k) {
            const T sq = v[k] * v[k];
            c = c + sq;
        }
        return c;
    }
    for (int k = 0; k < p; ++k) c = c + v[k] * v[k];
    const int q = m - ((m - p) % 8);
    const int lanes = 16 / int(sizeof(T));
    std::vector<T> a(lanes, T(0)), b(lanes, T(0));
    a[0] = c;
    for (int k = p; k < q; k += 8) {
        // 32f: A takes block elements 0..3, B 4..7; 64f: A 0,1,4,5 and B 2,3,6,7
        for (int e = 0; e < 8; ++e) {
            const T sq = v[k + e] * v[k + e];
            if (lanes == 4) {
                if (e < 4) a[e] = a[e] + sq;
                else b[e - 4] = b[e - 4] + sq;
            } else {
                if ((e / 2) % 2 == 0) a[e % 2] = a[e % 2] + sq;
                else b[e % 2] = b[e % 2] + sq;
            }
        }
    }
    if (lanes == 4) {
        c = ((a[0] + b[0]) + (a[1] + b[1])) + ((a[2] + b[2]) + (a[3] + b[3]));
    } else {
        c = (a[0] + b[0]) + (a[1] + b[1]);
    }
    for (int k = q; k < m; ++k) c = c + v[k] * v[k];
    return c;
}

// Factor of `src` (height rows) into `a` with scratch `w` (height elements).
template <class T>
QelResult factor(const Mat<T>& src, Mat<T>& a, T* w) {
    a = src;
    const int h = int(src.size()), wd = int(src[0].size());
    long double big = 0, scale2 = 1;
    for (const auto& row : src)
        for (T v : row) big = std::max(big, std::fabs((long double)v));
    if (big > 0)
        while (big * scale2 < 1) scale2 *= 2;
    scale2 *= scale2;
    const int r = wd == h ? wd - 1 : wd;
    for (int j = 0; j < r; ++j) {
        T s = 0;
        for (int i = j; i < h; ++i) s = s + a[i][j] * a[i][j];
        // the eps test at the scale that brings the largest |entry| into [1, 2)
        // (squares: the scale twice); a sum below the normal range always fails
        const long double u = std::fabs((long double)s);
        if (u < eps<T>() && (u < std::numeric_limits<T>::min() || u * scale2 < eps<T>())) return qelErrZeroDivisor;
        const T d = a[j][j], root = std::sqrt(s);
        const T alpha = d > 0 ? d + root : d + (T(0) - root);
        const T rcp = T(1) / alpha;
        w[j] = 1;
        for (int k = j + 1; k < h; ++k) w[k] = a[k][j] * rcp;
        const T f = T(-2) / norm(w + j + 1, h - j - 1);
        for (int l = j; l < wd; ++l) {
            T g = a[j][l];
            for (int m = j + 1; m < h; ++m) g = g + a[m][l] * w[m];
            const T t = g * f;
            for (int m = j; m < h; ++m) a[m][l] = w[m] * t + a[m][l];
        }
        for (int k = j + 1; k < h; ++k) a[k][j] = w[k];
    }
    return qelOk;
}

// How a solve kernel groups its sums.
enum class G0 { Plain, Order6, Orders456 };
struct SolveRoute {
    bool lastRowFirst;   // fixed orders 4 to 6: g begins with the last row's term
    G0 g0;               // general-stride kernels: the first reflection's g
    bool backFromFirst;  // general path, widths 4 to 6: s begins with the first product
};

// Solve with factor f and right-hand side b; w (height elements) is the
// scratch of the general path, left as the kernel leaves it.
template <class T>
std::vector<T> solve(const Mat<T>& f, const std::vector<T>& b, SolveRoute route, T* w) {
    const int h = int(f.size()), wd = int(f[0].size());
    std::vector<T> x(wd);
    if (wd == h && wd >= 3 && wd <= 6) {
        const int n = wd;
        std::vector<T> y = b, t(n);
        for (int j = 0; j < n - 1; ++j) {
            T c, g;
            if (n == 3) {
                c = 1;
                for (int k = j + 1; k < n; ++k) c = c + f[k][j] * f[k][j];
                g = y[j];
                for (int k = j + 1; k < n; ++k) g = g + f[k][j] * y[k];
            } else {
                c = f[n - 1][j] * f[n - 1][j] + T(1);
                for (int k = j + 1; k < n - 1; ++k) c = c + f[k][j] * f[k][j];
                if (route.lastRowFirst) {
                    g = f[n - 1][j] * y[n - 1] + y[j];
                    for (int k = j + 1; k < n - 1; ++k) g = g + f[k][j] * y[k];
                } else {
                    g = y[j];
                    for (int k = j + 1; k < n; ++k) g = g + f[k][j] * y[k];
                }
                std::vector<T> p(n);
                for (int k = 1; k < n; ++k) p[k] = f[k][0] * y[k];
                if (j == 0 && (route.g0 == G0::Orders456 || (route.g0 == G0::Order6 && n == 6))) {
                    if (n == 4) g = ((p[1] + p[2]) + p[3]) + y[0];
                    if (n == 5) g = (((p[3] + p[4]) + y[0]) + p[1]) + p[2];
                    if (n == 6) g = ((((p[5] + p[3]) + p[4]) + y[0]) + p[1]) + p[2];
                }
            }
            const T q = T(-2) / c;
            t[j] = q * g;
            for (int i = j + 1; i < n; ++i) y[i] = f[i][j] * t[j] + y[i];
            if (j < n - 2) y[j] = y[j] + t[j];
        }
        x[n - 1] = y[n - 1] / f[n - 1][n - 1];
        x[n - 2] = ((y[n - 2] - f[n - 2][n - 1] * x[n - 1]) + t[n - 2]) / f[n - 2][n - 2];
        for (int i = n - 3; i >= 0; --i) {
            T s = y[i];
            for (int j = n - 1; j > i; --j) s = s - f[i][j] * x[j];
            x[i] = s / f[i][i];
        }
        return x;
    }
    for (int i = 0; i < h; ++i) w[i] = b[i];
    const int r = wd == h ? wd - 1 : wd;
    for (int j = 0; j < r; ++j) {
        T c = 1;
        for (int k = j + 1; k < h; ++k) c = c + f[k][j] * f[k][j];
        T g = w[j];
        for (int k = j + 1; k < h; ++k) g = g + w[k] * f[k][j];
        const T q = T(-2) / c;
        const T t = q * g;
        w[j] = w[j] + t;
        for (int k = j + 1; k < h; ++k) w[k] = f[k][j] * t + w[k];
    }
    x[wd - 1] = w[wd - 1] / f[wd - 1][wd - 1];
    for (int i = wd - 2; i >= 0; --i) {
        T s;
        int j = i + 1;
        if (route.backFromFirst && wd >= 4 && wd <= 6) {
            s = f[i][j] * x[j];
            ++j;
        } else {
            s = 0;
        }
        for (; j < wd; ++j) s = s + f[i][j] * x[j];
        x[i] = (w[i] - s) / f[i][i];
    }
    return x;
}

// Q*R from a factor, in long double: the reflections applied to R stacked
// over zero rows, last reflection first.
template <class T>
std::vector<std::vector<long double>> rebuild(const Mat<T>& f) {
    const int h = int(f.size()), wd = int(f[0].size());
    const int r = wd == h ? wd - 1 : wd;
    std::vector<std::vector<long double>> m(h, std::vector<long double>(wd, 0.0L));
    for (int i = 0; i < wd; ++i)
        for (int j = i; j < wd; ++j) m[i][j] = f[i][j];
    for (int j = r - 1; j >= 0; --j) {
        std::vector<long double> v(h, 0.0L);
        v[j] = 1;
        long double c = 1;
        for (int k = j + 1; k < h; ++k) {
            v[k] = f[k][j];
            c += v[k] * v[k];
        }
        for (int l = 0; l < wd; ++l) {
            long double g = 0;
            for (int k = j; k < h; ++k) g += v[k] * m[k][l];
            for (int k = j; k < h; ++k) m[k][l] -= 2 * g / c * v[k];
        }
    }
    return m;
}

// Largest ||(Q*R)_j - A_j|| / ||A_j|| over the columns j (Euclidean norms,
// long double): Householder QR is backward stable column by column, so
// this is small whatever the columns' scales. Infinite for a non-finite
// factor.
template <class T>
long double columnResidual(const Mat<T>& a, const Mat<T>& f) {
    for (const auto& row : f)
        for (T v : row)
            if (!std::isfinite(v)) return INFINITY;
    const auto qr = rebuild(f);
    long double worst = 0;
    for (std::size_t j = 0; j < a[0].size(); ++j) {
        long double d = 0, n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const long double e = qr[i][j] - (long double)a[i][j];
            d += e * e;
            n += (long double)a[i][j] * a[i][j];
        }
        worst = std::max(worst, std::sqrt(d / n));
    }
    return worst;
}

// x from a factor in long double: the reflections applied to b (kept in
// `reflected` when given), then R's back substitution (the least-squares
// solution for a tall factor).
template <class T>
std::vector<long double> solveExact(const Mat<T>& f, const std::vector<T>& b,
                                    std::vector<long double>* reflected = nullptr) {
    const int h = int(f.size()), wd = int(f[0].size());
    const int r = wd == h ? wd - 1 : wd;
    std::vector<long double> w(b.begin(), b.end()), x(wd);
    for (int j = 0; j < r; ++j) {
        long double c = 1, g = w[j];
        for (int k = j + 1; k < h; ++k) {
            c += (long double)f[k][j] * f[k][j];
            g += (long double)f[k][j] * w[k];
        }
        const long double t = -2 * g / c;
        w[j] += t;
        for (int k = j + 1; k < h; ++k) w[k] += t * f[k][j];
    }
    if (reflected) *reflected = w;
    for (int i = wd - 1; i >= 0; --i) {
        long double s = w[i];
        for (int j = i + 1; j < wd; ++j) s -= (long double)f[i][j] * x[j];
        x[i] = s / f[i][i];
    }
    return x;
}

// h x w, entries uniform in (-1, 1) plus w on the diagonal, times
// 2^(e + grade*j) in column j: well conditioned after column scaling.
template <class T>
Mat<T> scaledMatrix(int h, int w, unsigned seed, int e, int grade = 0) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(h, std::vector<T>(w));
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) a[i][j] = T(std::ldexp(u(g) + (i == j ? w : 0), e + grade * j));
    return a;
}

// The exponents a scale table runs over: -lim .. lim in `step`s and the
// named extra ones.
inline std::vector<int> scaleExponents(int lim, int step, std::vector<int> extra) {
    for (int e = -lim; e <= lim; e += step) extra.push_back(e);
    return extra;
}

}  // namespace qt::qr
