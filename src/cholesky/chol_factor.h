// Cholesky factorisation of one matrix, row by row, over any matrix view.
// The factor keeps L below the diagonal and D(i) = 1/L(i,i) on it; the upper
// triangle is neither read nor written. Every product and difference is
// rounded on its own, sums in increasing k; the fixed orders 3 to 6 run the
// same operations with the factor kept in locals, so they give the general
// loop's bits.
#pragma once
#include <xmmintrin.h>

#include <cmath>

#include "fixed_orders.h"
#include "qelm.h"
#include "scale_rule.h"

namespace qel::chol {

// 64f: correctly rounded square root, then one division.
inline double recipSqrt(double d) { return 1.0 / std::sqrt(d); }

// 32f: the processor's estimate and one refinement step in this exact order.
// The estimate is useless for subnormal and infinite d (it gives -inf or NaN
// there), so those are formed exactly in double and rounded once; every
// normal d, and a NaN, keeps the estimate's bits.
// The exact double path of the 32f refinement (a template, so that the lane
// kernels of each register width get their own copy).
template <class Tag = void>
inline float recipSqrtWide(float d) {
    return static_cast<float>(1.0 / std::sqrt(static_cast<double>(d)));
}
inline float recipSqrt(float d) {
    const float a = std::fabs(d);
    if ((a < 1.17549435e-38f && d != 0.0f) || a == INFINITY) return recipSqrtWide(d);
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
    return (r * (((d * r) * r) - 3.0f)) * -0.5f;
}

// When the factor's elements reach the destination; only the failure residue
// tells the policies apart.
enum class Store {
    AsComputed,     // each element when formed, D(i) after its test passed
    RowAfterTest,   // a whole row once its test passed
    FirstTwoRows,   // like RowAfterTest, but row 0 only after row 1 passed
};

// Threshold policy of a kernel kind: d(i) <= t fails (a NaN passes); a
// positive t is judged by the scale rule (scale_rule.h, degree 1) over the
// lower triangle read.
enum class Kind {
    Strided,        // every strided and object-pointer kernel: t = 0
    Strided64S2,    // 64f strided arrays, general element strides: 2^-52 at order 6 and the general loop
    ElemPtr,        // element-pointer kernels: 2^-23 at order 3, pointer-form stores
};

template <Kind K, class T>
constexpr T thresholdAt(int order) {
    if constexpr (K == Kind::ElemPtr) return order == 3 ? T(1.0 / 8388608.0) : T(0);
    if constexpr (K == Kind::Strided64S2) return (order >= 3 && order <= 5) ? T(0) : T(0x1p-52);
    return T(0);
}
template <Kind K>
constexpr Store storeAt(int order) {
    if constexpr (K == Kind::ElemPtr) return order == 4 ? Store::RowAfterTest : Store::FirstTwoRows;
    return Store::AsComputed;
}

template <int N, class T, class Dst>
inline void storeRow(const Dst& f, const T (&l)[N][N], int i) {
    for (int j = 0; j <= i; ++j) f.at(i, j) = l[i][j];
}

// The failing test d <= t of an order-n matrix a factored into f.
template <class T, class Src, class Dst>
inline auto diagonalTest(const Src& a, const Dst& f, int n, T t) {
    auto judge = scaleJudge<T>([&a, n] { return largestMagnitude<T>(a, n, n, true); }, t > T(0) && sameFirst(a, f));
    return [judge, t](T d) mutable { return d <= t && (t == T(0) || judge.atOrBelow(d, t, 1)); };
}

// Fixed orders: names h9_ownqelmCholeskyDecomp_m_{32f,64f}[_S2|_P] at 3x3..6x6.
template <int N, Store S, class T, class Src, class Dst>
inline QelResult factorFixed(const Src& a, const Dst& f, T t) {
    auto fails = diagonalTest(a, f, N, t);
    T l[N][N];
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < i; ++j) {
            T s = a.at(i, j);
            for (int k = 0; k < j; ++k) s = s - l[i][k] * l[j][k];
            l[i][j] = s * l[j][j];
            if constexpr (S == Store::AsComputed) f.at(i, j) = l[i][j];
        }
        T d = a.at(i, i);
        for (int k = 0; k < i; ++k) d = d - l[i][k] * l[i][k];
        if (fails(d)) return qelErrNotPositiveDefinite;
        l[i][i] = recipSqrt(d);
        if constexpr (S == Store::AsComputed) {
            f.at(i, i) = l[i][i];
        } else if constexpr (S == Store::RowAfterTest) {
            storeRow(f, l, i);
        } else {
            if (i == 1) storeRow(f, l, 0);
            if (i >= 1) storeRow(f, l, i);
        }
    }
    return qelOk;
}

// General loop (suffix _com): earlier rows are read back from the destination.
template <class T, class Src, class Dst>
inline QelResult factorGeneral(const Src& a, const Dst& f, int n, T t) {
    auto fails = diagonalTest(a, f, n, t);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            T s = a.at(i, j);
            for (int k = 0; k < j; ++k) s = s - f.at(i, k) * f.at(j, k);
            f.at(i, j) = s * f.at(j, j);
        }
        T d = a.at(i, i);
        for (int k = 0; k < i; ++k) d = d - f.at(i, k) * f.at(i, k);
        if (fails(d)) return qelErrNotPositiveDefinite;
        f.at(i, i) = recipSqrt(d);
    }
    return qelOk;
}

// One path per order, chosen once; `each(path)` applies it to the objects.
template <Kind K, class T, class Each>
inline QelResult withFactorPath(int n, Each&& each) {
    return byFixedOrder(
        n,
        [&]<int N>() {
            return each([](const auto& a, const auto& f) {
                return factorFixed<N, storeAt<K>(N), T>(a, f, thresholdAt<K, T>(N));
            });
        },
        [&] {
            return each([n](const auto& a, const auto& f) { return factorGeneral<T>(a, f, n, thresholdAt<K, T>(0)); });
        });
}

// Every object in increasing order; the first failure ends the call.
// Kernels h9_ownqelmCholeskyDecomp_m_* (count 1) and h9_ownqelmCholeskyDecomp_ma_*.
template <Kind K, class T, class SrcArr, class DstArr>
inline QelResult factorArray(const SrcArr& a, const DstArr& f, int n, int count) {
    return withFactorPath<K, T>(n, [&](auto path) {
        for (int k = 0; k < count; ++k)
            if (path(a.object(k), f.object(k)) != qelOk) return qelErrNotPositiveDefinite;
        return qelOk;
    });
}

template <Kind K, class T, class Src, class Dst>
inline QelResult factorOne(const Src& a, const Dst& f, int n) {
    return withFactorPath<K, T>(n, [&](auto path) { return path(a, f); });
}

}  // namespace qel::chol
