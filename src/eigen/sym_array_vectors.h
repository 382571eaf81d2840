// Symmetric eigenvalues and eigenvectors of matrix arrays. Unlike the
// single-matrix kernels, every sum, scale factor and sweep quantity is taken
// in double (32f stores B, V and the values in single, rounding once per
// stored element), rotations use one reciprocal of the radius, and the
// vectors matrix of each object is the working matrix V itself.
#pragma once
#include <cmath>
#include <type_traits>
#include <utility>

#include "sym_qlqr.h"

namespace qel::sym {

// 32f object-pointer contiguous kernels finish the right update in double.
struct ArrayVectorsPolicy {
    bool rightUpdateInDouble = false;
};

// The order-2 values and rotation of 2^k * (a, b, dd), given the scaled
// entries: the tests see the unscaled determinant, trace and difference, the
// values come back unscaled, and the rotation depends only on ratios.
template <class T>
struct Order2Rotation {
    QelResult status;
    T l0, l1;
    double c, s;
};
template <class T>
inline Order2Rotation<T> order2ArrayRotation(T a, T b, T dd, int k, const LastWord& precise) {
    constexpr T eps = kEps<T>;
    Order2Rotation<T> o{qelOk, T(0), T(0), 0.0, 0.0};
    const T det = a * dd - b * b;
    const bool small = std::fabs(pow2(det, -2 * k)) <= eps;
    if (small && !precise()) {
        o.status = qelErrSingular;
        return o;
    }
    const double E = double(eps);
    const double trS = double(a) + double(dd), diff = double(a) - double(dd), b2 = 2.0 * double(b);
    const double tr = pow2(trS, -k), diffU = pow2(diff, -k);
    const double t = radius(diff, b2);
    int sigma = 1;
    // The trace test of the single-matrix pair: within eps judged at scale.
    const bool zeroTrace = std::fabs(tr) <= E &&
                           atMostPow2(tr, scaleUpExponent(largestOf({a, b, dd}), k), std::ilogb(eps));
    if (!zeroTrace && (tr > 0.0 || tr < 0.0)) {
        sigma = tr > 0.0 ? 1 : -1;
        const T l0 = T(tr > 0.0 ? (trS + t) / 2 : (trS - t) / 2);
        o.l0 = pow2(l0, -k);
        o.l1 = pow2((a * dd - b * b) / l0, -k);
    } else {
        o.l0 = pow2(T(t / 2), -k);
        o.l1 = pow2(T(-t / 2), -k);
    }
    if (small && singularToPrecision<T>([&](int i) { return i == 0 ? o.l0 : o.l1; }, 2)) {
        o.status = qelErrSingular;
        return o;
    }
    int tau = 1;
    double c0;
    if (diffU >= E) c0 = diff + t;
    else if (diffU < -E) {
        c0 = diff - t;
        tau = -1;
    } else c0 = diff + t;
    double c, s;
    if (std::fabs(c0) > std::fabs(b2)) {
        const double r = (0.0 - b2) / c0;
        s = 1.0 / std::sqrt(r * r + 1.0);
        c = r * s;
    } else if (std::fabs(pow2(b2, -k)) <= E) {
        c = 1.0;
        s = 0.0;
    } else {
        const double r = (0.0 - c0) / b2;
        c = 1.0 / std::sqrt(r * r + 1.0);
        s = r * c;
    }
    if (sigma == tau) {
        const double x = c;
        c = 0.0 - s;
        s = x;
    }
    o.c = c;
    o.s = s;
    return o;
}

// On the entries times 2^scale, the values given back times 2^-scale.
template <class T, class V>
inline QelResult order2ArrayVectors(T* buffer, T* values, const V& vec, int scale, const LastWord& precise) {
    const T a = pow2(buffer[0], scale), b = pow2(buffer[1], scale), dd = pow2(buffer[3], scale);
    Order2Rotation<T> o = order2ArrayRotation(a, b, dd, 0, precise);
    // Where the plain closed form leaves the range for finite entries, it
    // runs on the entries scaled by a power of two.
    const int k = order2Exponent(a, b, dd, o.status, o.l0, o.l1);
    if (k != 0) o = order2ArrayRotation(pow2(a, k), pow2(b, k), pow2(dd, k), k, precise);
    if (o.status != qelOk) return o.status;
    const T l0 = pow2(o.l0, -scale), l1 = pow2(o.l1, -scale);
    const double c = o.c, s = o.s;
    // Column 0 belongs to the value of larger magnitude; a negative trace
    // leaves that one the smaller, and the pair is turned to descending with
    // its columns.
    const bool turn = l0 < l1;
    values[0] = turn ? l1 : l0;
    values[1] = turn ? l0 : l1;
    const T C = T(c), S = T(s), mS = T(0.0 - s);
    if (!turn) {
        vec.at(0, 0) = C;
        vec.at(1, 0) = S;
        vec.at(0, 1) = mS;
        vec.at(1, 1) = C;
    } else {
        vec.at(0, 0) = mS;
        vec.at(1, 0) = C;
        vec.at(0, 1) = C;
        vec.at(1, 1) = S;
    }
    return qelOk;
}

// True when every entry of the column is zero or subnormal.
template <class Col>
inline bool subnormalOnly(int m, const Col& x) {
    for (int g = 0; g < m; ++g)
        if (std::fabs(x(g)) >= std::numeric_limits<float>::min()) return false;
    return true;
}

// Tridiagonalisation with V := V * H_s accumulated (V the identity on entry).
// Columns are skipped only when already tridiagonal; where the tolerances
// would skip one that is not, the exact reflector reduces it.
template <class T, class V>
inline void tridiagonaliseAccumulate(T* B, T* w, int n, ArrayVectorsPolicy pol, const V& vec) {
    auto b = [&](int i, int j) -> T& { return B[i * n + j]; };
    const double E = double(kEps<T>);
    constexpr T eps = kEps<T>;
    bool vIdentity = true;
    for (int s = 1; s + 1 < n; ++s) {
        const int m = n - s;
        bool zeroBelow = true;
        double S = 0;
        for (int g = 0; g < m; ++g) {
            const double x = b(s + g, s - 1);
            S = S + x * x;
            if (g > 0) zeroBelow = zeroBelow && x == 0.0;
        }
        // A column whose sum of squares leaves the range, or (32f) whose
        // entries are all subnormal, so that its stored reflector would keep
        // only a few bits, is reduced with its entries scaled by 2^k: the
        // reflector is the same, and the tests see the unscaled S and r.
        auto col = [&](int g) { return b(s + g, s - 1); };
        int k = columnExponent(S, 0, m, col);
        if constexpr (std::is_same_v<T, float>)
            if (k == 0 && !zeroBelow && S < 0x1p-200 && subnormalOnly(m, col)) k = columnExponent(0.0, 0, m, col);
        if (k != 0) {
            S = 0;
            for (int g = 0; g < m; ++g) {
                const double x = pow2(col(g), k);
                S = S + x * x;
            }
        }
        const T x0 = b(s, s - 1), x0s = pow2(x0, k);
        bool skip = pow2(S, -2 * k) <= E;
        if (skip && zeroBelow) continue;
        for (int g = 1; g < m; ++g) w[s + g] = pow2(col(g), k);
        const double r = std::sqrt(S);
        if (!skip) skip = std::fabs(pow2(r, -k) - double(x0)) <= E;
        double h;
        if (!skip) {
            if (x0 > eps) {
                w[s] = T(double(x0s) + r);
                h = 2.0 * (S + double(x0s) * r);
            } else if (std::fabs(x0) <= eps) {
                w[s] = T(r);
                h = 2.0 * S;
            } else {
                w[s] = T(double(x0s) - r);
                h = 2.0 * (S - double(x0s) * r);
            }
        } else {
            if (zeroBelow) continue;
            w[s] = T(x0s >= T(0) ? double(x0s) + r : double(x0s) - r);
            h = 2.0 * (S + std::fabs(double(x0s)) * r);
            if (!(h > 0.0) || !std::isfinite(2.0 / h)) continue;
        }
        const double f = 2.0 / h;
        for (int c = s - 1; c < n; ++c) {
            double sum = 0;
            for (int g = 0; g < m; ++g) sum = sum + double(b(s + g, c)) * double(w[s + g]);
            const double p = f * sum;
            for (int g = 0; g < m; ++g) b(s + g, c) = T(double(b(s + g, c)) - double(w[s + g]) * p);
        }
        for (int t = s - 1; t < n; ++t) {
            double sum = 0;
            for (int g = 0; g < m; ++g) sum = sum + double(b(t, s + g)) * double(w[s + g]);
            const double q = f * sum;
            for (int g = 0; g < m; ++g) {
                if (std::is_same_v<T, float> && !pol.rightUpdateInDouble)
                    b(t, s + g) = b(t, s + g) - T(double(w[s + g]) * q);
                else
                    b(t, s + g) = T(double(b(t, s + g)) - double(w[s + g]) * q);
            }
        }
        if (s == 1 && vIdentity) {
            vec.at(0, 0) = T(1);
            for (int j = 1; j < n; ++j) {
                vec.at(0, j) = T(0);
                vec.at(j, 0) = T(0);
            }
            for (int l = 1; l < n; ++l) {
                vec.at(l, l) = T(1.0 - (f * double(w[l])) * double(w[l]));
                for (int j = l + 1; j < n; ++j) {
                    const T q = T(((-f) * double(w[l])) * double(w[j]));
                    vec.at(l, j) = q;
                    vec.at(j, l) = q;
                }
            }
        } else {
            for (int t = 1; t < n; ++t) {
                double sum = 0;
                for (int g = 0; g < m; ++g) sum = sum + double(vec.at(t, s + g)) * double(w[s + g]);
                const double q = f * sum;
                for (int g = 0; g < m; ++g)
                    vec.at(t, s + g) = T(double(vec.at(t, s + g)) - double(w[s + g]) * q);
            }
        }
        vIdentity = false;
    }
}

// The values are stored times 2^unscale, and the product of those tested
// against 2^boundExp.
template <class T, class V>
inline QelResult iterateArrayVectors(T* B, T* values, int n, const V& vec, int unscale, int boundExp,
                                     const LastWord& precise) {
    const double E = double(kEps<T>);
    auto d = [&](int k) -> T& { return B[k * n + k]; };
    auto e = [&](int k) -> T& { return B[(k + 1) * n + k]; };
    auto negl = [&](T x) { return std::fabs(double(x) * 0.5) <= E; };
    // A sweep stops early only where its rotation is undefined, at a zero
    // radius (f = g = 0): a tiny radius still has a well-defined sine and
    // cosine, possibly far from 0 and 1, and dropping that rotation would
    // part the vectors from the values.
    // Rotates columns i and i+1 with the sine and cosine f*w, g*w.
    auto rotate = [&](int i, double g, double f, double w, bool ql) {
        for (int t = 0; t < n; ++t) {
            const double x = vec.at(t, i), y = vec.at(t, i + 1);
            if (ql) {
                vec.at(t, i) = T(g * (x * w) - f * (y * w));
                vec.at(t, i + 1) = T(f * (x * w) + g * (y * w));
            } else {
                vec.at(t, i) = T(g * (x * w) + f * (y * w));
                vec.at(t, i + 1) = T(g * (y * w) - f * (x * w));
            }
        }
    };
    if (std::fabs(d(n - 1)) > std::fabs(d(0))) {
        for (int k = 0; k < n; ++k) {
            for (int sweeps = 0;; ++sweeps) {
                int m = k;
                while (m < n - 1 && !negl(e(m))) ++m;
                if (m == k) break;
                if (sweeps == 30) return qelErrNoConvergence;
                double g = (double(d(k + 1)) - double(d(k))) / (2.0 * double(e(k)));
                double r = std::sqrt(g * g + 1.0);
                g = g > E ? double(d(m)) - double(d(k)) + double(e(k)) / (g + r)
                          : double(d(m)) - double(d(k)) + double(e(k)) / (g - r);
                double s = 1, c = 1, p = 0;
                bool early = false;
                for (int i = m - 1; i >= k; --i) {
                    const double f = s * double(e(i)), b = c * double(e(i));
                    r = radius(f, g);
                    const double w = 1.0 / r;
                    if (i < m - 1) e(i + 1) = T(r);
                    if (r == 0.0) {
                        d(i + 1) = d(i + 1) - T(p);
                        e(i + 1) = T(0);  // the coupling this stop made negligible
                        early = true;
                        break;
                    }
                    rotate(i, g, f, w, true);
                    s = f * w;
                    c = g * w;
                    g = double(d(i + 1)) - p;
                    r = (double(d(i)) - g) * s + 2.0 * c * b;
                    p = s * r;
                    d(i + 1) = T(g + p);
                    g = c * r - b;
                }
                if (!early) {
                    d(k) = d(k) - T(p);
                    e(k) = T(g);
                }
            }
        }
    } else {
        for (int k = n - 1; k >= 0; --k) {
            for (int sweeps = 0;; ++sweeps) {
                int m = k;
                while (m > 0 && !negl(e(m - 1))) --m;
                if (m == k) break;
                if (sweeps == 30) return qelErrNoConvergence;
                double g = (double(d(k - 1)) - double(d(k))) / (2.0 * double(e(k - 1)));
                double r = std::sqrt(g * g + 1.0);
                g = g > E ? double(d(m)) - double(d(k)) + double(e(k - 1)) / (g + r)
                          : double(d(m)) - double(d(k)) + double(e(k - 1)) / (g - r);
                double s = 1, c = 1, p = 0;
                bool early = false;
                for (int i = m; i < k; ++i) {
                    const double f = s * double(e(i)), b = c * double(e(i));
                    r = radius(g, f);
                    const double w = 1.0 / r;
                    if (i > m) e(i - 1) = T(r);
                    if (r == 0.0) {
                        d(i) = d(i) - T(p);
                        e(i - 1) = T(0);
                        early = true;
                        break;
                    }
                    rotate(i, g, f, w, false);
                    s = f * w;
                    c = g * w;
                    g = double(d(i)) - p;
                    r = (double(d(i + 1)) - g) * s + 2.0 * c * b;
                    p = s * r;
                    d(i) = T(g + p);
                    g = c * r - b;
                }
                if (!early) {
                    d(k) = d(k) - T(p);
                    e(k - 1) = T(g);
                }
            }
        }
    }
    double P = 1;
    for (int j = 0; j < n; ++j) {
        values[j] = pow2(d(j), unscale);
        P = P * double(values[j]);
    }
    const auto value = [&](int k) { return values[k]; };
    if (productAtMost(P, value, n, boundExp) && (!precise() || singularToPrecision<T>(value, n)))
        return qelErrSingular;
    sortDescending(values, n, [&](int i, int j) {
        for (int t = 0; t < n; ++t) std::swap(vec.at(t, i), vec.at(t, j));
    });
    return qelOk;
}

// One object, its entries taken times 2^s: orders 1 and 2 in closed form,
// then copy, identity start, reduction and iteration, the values given back
// times 2^-s. Values and vectors of the object are complete when it returns
// qelOk.
template <class T, class Src, class V>
inline QelResult symArrayVectorsAt(const Src& src, T* buffer, T* values, int n, ArrayVectorsPolicy pol,
                                   const V& vec, int s, const LastWord& precise) {
    auto order2 = [&] { return order2ArrayVectors(buffer, values, vec, s, precise); };
    if (QelResult r; smallOrder(src, buffer, values, n, vec, order2, r)) return r;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) buffer[i * n + j] = pow2(T(src.at(i, j)), s);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) vec.at(i, j) = T(0);
        vec.at(i, i) = T(1);
    }
    // The 32f kernels sweep in double, which holds their near-overflow
    // quantities; 64f ones are scaled as the single-matrix kernels are.
    int k = 0;
    if constexpr (std::is_same_v<T, double>) k = scaleNearOverflow(buffer, n);
    tridiagonaliseAccumulate(buffer, values, n, pol, vec);
    return iterateArrayVectors(buffer, values, n, vec, -k - s, std::ilogb(kEps<T>) - s * n, precise);
}

template <class T, class Src, class V>
inline QelResult symArrayVectors(const Src& src, T* buffer, T* values, int n, ArrayVectorsPolicy pol,
                                 const V& vec) {
    return atScale<T>(src, n, [&](int s, const LastWord& precise) {
        return symArrayVectorsAt(src, buffer, values, n, pol, vec, s, precise);
    });
}

}  // namespace qel::sym
