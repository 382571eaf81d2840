// Plain references of the Cholesky factor and solve, in the operation order
// each kernel is bound to: the row-by-row factor with ascending sums, the
// 32f reciprocal square root from the estimate instruction and one
// refinement step, and the solves with their backward-sum orders.
#pragma once
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "qelm.h"

namespace qt::chol {

template <class T>
using Mat = std::vector<std::vector<T>>;

inline double recipSqrt(double d) { return 1.0 / std::sqrt(d); }
inline float recipSqrt(float d) {
    if (std::fpclassify(d) == FP_SUBNORMAL || std::isinf(d))
        return float(1.0 / std::sqrt(double(d)));
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
    const float a = d * r;
    const float b = a * r;
    const float c = b - 3.0f;
    const float e = r * c;
    return e * -0.5f;
}

// The factor of `a` (lower triangle read) into `f`, which must hold n x n
// values; returns the failing row or -1. Row `fail` then holds its elements
// below the diagonal, later rows are left as they were.
// A positive threshold judges d at the scale that brings the largest
// |entry| of the lower triangle into [1, 2) where it is below 1.
template <class T>
int factor(const Mat<T>& a, Mat<T>& f, T threshold) {
    const int n = int(a.size());
    long double big = 0, scale = 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            if (std::fabs((long double)a[i][j]) > big) big = std::fabs((long double)a[i][j]);
    if (big > 0)
        while (big * scale < 1) scale *= 2;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            T s = a[i][j];
            for (int k = 0; k < j; ++k) {
                const T p = f[i][k] * f[j][k];
                s = s - p;
            }
            f[i][j] = s * f[j][j];
        }
        T d = a[i][i];
        for (int k = 0; k < i; ++k) {
            const T p = f[i][k] * f[i][k];
            d = d - p;
        }
        if (d <= threshold && (threshold == 0 || (long double)d * scale <= threshold)) return i;
        f[i][i] = recipSqrt(d);
    }
    return -1;
}

enum class Back { Inc, Dec, Listed };

inline std::vector<int> listedOrder(int n, int i) {
    static const std::vector<std::vector<std::vector<int>>> t = {
        {{2, 1}, {2}},
        {{2, 1, 3}, {2, 3}, {3}},
        {{2, 1, 3, 4}, {2, 3, 4}, {3, 4}, {4}},
        {{5, 2, 1, 3, 4}, {5, 2, 3, 4}, {5, 3, 4}, {5, 4}, {5}},
    };
    return i < n - 1 ? t[n - 3][i] : std::vector<int>{};
}

// Solve with the stored factor f. `lanesP` >= 0 turns on the four-lane
// evaluation of the forward sums of rows i >= p + 8 (p = lanesP).
template <class T>
std::vector<T> solve(const Mat<T>& f, const std::vector<T>& b, Back back, int lanesP = -1) {
    const int n = int(f.size());
    std::vector<T> y(n), x(n);
    for (int i = 0; i < n; ++i) {
        T s = b[i];
        if (lanesP >= 0 && i >= lanesP + 8) {
            const int p = lanesP;
            for (int j = 0; j < p; ++j) s = s - f[i][j] * y[j];
            const int bEnd = i - ((i - p) % 8);
            T d[4] = {s, 0, 0, 0}, e[4] = {0, 0, 0, 0};
            for (int j = p; j < bEnd; j += 8)
                for (int l = 0; l < 4; ++l) {
                    const T pd = f[i][j + l] * y[j + l];
                    d[l] = d[l] - pd;
                    const T pe = f[i][j + 4 + l] * y[j + 4 + l];
                    e[l] = e[l] - pe;
                }
            const T h0 = d[0] + e[0], h1 = d[1] + e[1], h2 = d[2] + e[2], h3 = d[3] + e[3];
            s = (h0 + h1) + (h2 + h3);
            for (int j = bEnd; j < i; ++j) s = s - f[i][j] * y[j];
        } else {
            for (int j = 0; j < i; ++j) {
                const T p = f[i][j] * y[j];
                s = s - p;
            }
        }
        y[i] = s * f[i][i];
    }
    for (int i = n - 1; i >= 0; --i) {
        T s = y[i];
        std::vector<int> ks;
        if (back == Back::Listed) {
            ks = listedOrder(n, i);
        } else if (back == Back::Dec) {
            for (int k = n - 1; k > i; --k) ks.push_back(k);
        } else {
            for (int k = i + 1; k < n; ++k) ks.push_back(k);
        }
        for (int k : ks) {
            const T p = f[k][i] * x[k];
            s = s - p;
        }
        x[i] = s * f[i][i];
    }
    return x;
}

// p of the lane evaluation for a destination address, or -1 when no row
// uses it.
inline int lanesOf(const void* dst) {
    const auto a = reinterpret_cast<std::uintptr_t>(dst);
    if (a % 4 != 0) return -1;
    return a % 16 == 0 ? 0 : int((16 - a % 16) / 4);
}

}  // namespace qt::chol
