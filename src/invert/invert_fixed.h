// Fixed-size inversion of orders 3 to 6 on a matrix held in locals. Every
// path reads the whole source before it stores, and tests its determinant
// (and pivots) against the absolute singularity threshold before the first
// result is written. Each kernel takes the judge of its tests and reports
// its range (invert_rescale.h); the caller stores the result.
#pragma once
#include <xmmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "invert_cofactor.h"
#include "invert_rescale.h"
#include "qelm.h"

namespace qel::inv {

// T(n) = 2*n^3 (scale 2; 4 for the contiguous 64f orders 3 and 4) times the
// smallest normal number, the integer formed in 64 bits.
template <class T>
inline T threshold(int n, int scale = 2) {
    const std::int64_t m = std::int64_t(scale) * n * n * n;
    return T(m) * std::numeric_limits<T>::min();
}

template <class V, class T, int N>
[[gnu::always_inline]] inline void load(const V& v, T (&a)[N][N]) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) a[i][j] = v.at(i, j);
}

template <class V, class T, int N>
[[gnu::always_inline]] inline void store(const V& v, const T (&x)[N][N]) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) v.at(i, j) = x[i][j];
}

// ---- the reciprocal of the 32f contiguous kernels ------------------------

inline float rcpEstimate(float x) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))); }

// The estimate refined by one Newton step, (r + r) - (x*r)*r. Where the
// estimate underflows to zero (|x| near 2^126 and above) the refinement
// would give 0 for a representable reciprocal, so it divides instead.
inline float refinedRcp3(float x) {
    const float r = rcpEstimate(x);
    if (r == 0.0f) return 1.0f / x;
    return (r + r) - (x * r) * r;
}

// The form (r + r) - x*(r*r); once r*r leaves the normal range (|x| from
// about 2^63) it loses its bits, so it divides there too.
inline float refinedRcp4(float x) {
    const float r = rcpEstimate(x);
    const float rr = r * r;
    if (r == 0.0f || rr < FLT_MIN) return 1.0f / x;
    return (r + r) - x * rr;
}

// ---- cofactor scheme: one division ----------------------------------------

// det and adjugate by the scheme, |det| < T fails, then adj * (1/det).
template <int N, Scheme S, class J, class T>
[[gnu::always_inline]] inline QelResult invertByScheme(const J& judge, const T (&a)[N][N], T (&x)[N][N],
                                                       Range& range) {
    T det, adj[N][N];
    adjugate<N, S>(a, det, adj);
    if (std::fabs(judge.own(det, N)) < threshold<T>(N)) return qelErrSingular;
    range.tested(det);
    const T r = T(1) / det;
    range.reciprocal(r);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) x[i][j] = adj[i][j] * r;
    range.results(x);
    return qelOk;
}

// ---- closed forms of order 3 ---------------------------------------------

template <class T>
[[gnu::always_inline]] inline void adj3(const T (&a)[3][3], T (&adj)[3][3]) {
    adj[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    adj[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    adj[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    adj[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    adj[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    adj[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    adj[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    adj[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    adj[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
}

// h9_ownqelmInvert_m_32f_3x3: refined reciprocal, threshold 54 * 2^-126.
template <class J>
[[gnu::always_inline]] inline QelResult inv3Contig32(const J& judge, const float (&a)[3][3], float (&x)[3][3],
                                               Range& range) {
    float adj[3][3];
    adj3(a, adj);
    const float det = (a[1][0] * adj[0][1] + a[2][0] * adj[0][2]) + a[0][0] * adj[0][0];
    if (threshold<float>(3) > std::fabs(judge.own(det, 3))) return qelErrSingular;
    range.tested(det);
    const float r = refinedRcp3(det);
    range.reciprocal(r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x[i][j] = adj[i][j] * r;
    range.results(x);
    return qelOk;
}

// h9_ownqelmInvert_m_64f_3x3: one division, threshold 108 * 2^-1022.
template <class J>
[[gnu::always_inline]] inline QelResult inv3Contig64(const J& judge, const double (&a)[3][3], double (&x)[3][3],
                                               Range& range) {
    double adj[3][3];
    adj3(a, adj);
    const double det = (a[0][0] * adj[0][0] + a[2][0] * adj[0][2]) + a[1][0] * adj[0][1];
    if (threshold<double>(3, 4) > std::fabs(judge.own(det, 3))) return qelErrSingular;
    range.tested(det);
    const double r = 1.0 / det;
    range.reciprocal(r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x[i][j] = adj[i][j] * r;
    range.results(x);
    return qelOk;
}

// ---- closed forms of order 4 ---------------------------------------------

// The 32f adjugate four lanes at a time from the source columns; rows R[i]
// of the adjugate and the determinant.
namespace lanes {
inline __m128 sg(__m128 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)); }  // (x1, x0, x3, x2)
inline __m128 tu(__m128 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 3, 2)); }  // (x2, x3, x0, x1)
inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
}  // namespace lanes

inline float adj4Lanes(const float (&a)[4][4], __m128 (&R)[4]) {
    using namespace lanes;
    const __m128 K0 = _mm_setr_ps(a[0][0], a[1][0], a[2][0], a[3][0]);
    const __m128 K1 = _mm_setr_ps(a[2][1], a[3][1], a[0][1], a[1][1]);
    const __m128 K2 = _mm_setr_ps(a[0][2], a[1][2], a[2][2], a[3][2]);
    const __m128 K2p = tu(K2);
    const __m128 K3 = _mm_setr_ps(a[2][3], a[3][3], a[0][3], a[1][3]);
    const __m128 E = sg(mul(tu(K1), K3));
    const __m128 F = sg(mul(K1, K2));
    const __m128 G0 = sg(mul(K2, K3));
    const __m128 G = tu(G0);
    const __m128 H = tu(F);
    const __m128 I = tu(E);
    R[0] = sub(add(mul(K2p, E), sub(add(mul(K3, F), sub(mul(K1, G), mul(K1, G0))), mul(K3, H))), mul(K2p, I));
    alignas(16) float q[4];
    _mm_store_ps(q, mul(K0, R[0]));
    const float det = (q[3] + q[1]) + (q[2] + q[0]);
    const __m128 N = sg(mul(K2p, K0));
    const __m128 O = sg(mul(K0, K3));
    const __m128 Y = tu(O);
    const __m128 W1 = sub(mul(G, K0), mul(K0, G0));
    const __m128 Z = tu(N);
    R[1] = sub(add(mul(K3, N), add(mul(K2p, Y), sub(tu(W1), mul(K2p, O)))), mul(K3, Z));
    const __m128 U = sg(mul(K0, K1));
    const __m128 V = tu(U);
    const __m128 W2 = sub(mul(I, K0), mul(K0, E));
    R[2] = sub(add(mul(K1, O), sub(mul(K3, V), add(mul(K3, U), tu(W2)))), mul(Y, K1));
    const __m128 W3 = sub(mul(H, K0), mul(K0, F));
    R[3] = add(mul(K1, Z), sub(sub(sub(mul(K2p, U), tu(W3)), mul(V, K2p)), mul(K1, N)));
    return det;
}

inline void scaleRows4(const __m128 (&R)[4], float r, float (&x)[4][4]) {
    const __m128 rv = _mm_set1_ps(r);
    for (int i = 0; i < 4; ++i) _mm_storeu_ps(x[i], _mm_mul_ps(R[i], rv));
}

// h9_ownqelmInvert_m_32f_4x4: threshold 2^-119.
template <class J>
[[gnu::always_inline]] inline QelResult inv4Contig32(const J& judge, const float (&a)[4][4], float (&x)[4][4],
                                               Range& range) {
    __m128 R[4];
    const float det = adj4Lanes(a, R);
    if (threshold<float>(4) > std::fabs(judge.own(det, 4))) return qelErrSingular;
    range.tested(det);
    const float r = refinedRcp4(det);
    range.reciprocal(r);
    scaleRows4(R, r, x);
    range.results(x);
    return qelOk;
}

// h9_ownqelmInvert_m_64f_4x4: each 3x3 minor from six triple products summed
// left to right; threshold 256 * 2^-1022.
template <int I, int J>
[[gnu::always_inline]] inline double cofactor4x64(const double (&a)[4][4]) {
    constexpr int r0 = J == 0 ? 1 : 0, r1 = J <= 1 ? 2 : 1, r2 = J <= 2 ? 3 : 2;
    double M;
    if constexpr (I < 2) {
        constexpr int m = 1 - I;
        auto P = [&](int p, int q) { return a[p][2] * a[q][3]; };
        auto Pp = [&](int p, int q) { return a[q][2] * a[p][3]; };
        const double e0 = a[r0][m], e1 = a[r1][m], e2 = a[r2][m];
        M = ((((e0 * P(r1, r2) - e0 * Pp(r1, r2)) - e1 * P(r0, r2)) + e1 * Pp(r0, r2)) + e2 * P(r0, r1)) -
            e2 * Pp(r0, r1);
    } else {
        constexpr int m = 5 - I;
        auto P = [&](int p, int q) { return a[p][0] * a[q][1]; };
        auto Pp = [&](int p, int q) { return a[q][0] * a[p][1]; };
        const double e0 = a[r0][m], e1 = a[r1][m], e2 = a[r2][m];
        M = ((((e2 * P(r0, r1) - e1 * P(r0, r2)) - e2 * Pp(r0, r1)) + e0 * P(r1, r2)) + e1 * Pp(r0, r2)) -
            e0 * Pp(r1, r2);
    }
    return ((I + J) & 1) ? -M : M;
}

template <class J>
[[gnu::always_inline]] inline QelResult inv4Contig64(const J& judge, const double (&a)[4][4], double (&x)[4][4],
                                               Range& range) {
    double adj[4][4];
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        ((adj[K / 4][K % 4] = cofactor4x64<K / 4, K % 4>(a)), ...);
    }(std::make_index_sequence<16>{});
    const double det = (a[0][0] * adj[0][0] + a[2][0] * adj[0][2]) + (a[1][0] * adj[0][1] + a[3][0] * adj[0][3]);
    if (threshold<double>(4, 4) > std::fabs(judge.own(det, 4))) return qelErrSingular;
    range.tested(det);
    const double r = 1.0 / det;
    range.reciprocal(r);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) x[i][j] = adj[i][j] * r;
    range.results(x);
    return qelOk;
}

// ---- 32f orders 5 and 6: pivot steps, then the 4x4 Schur complement -------

template <int N>
inline int pivotColumn(const float* row, int from, int lastPreferred) {
    float mu = std::fabs(row[from]);
    for (int j = from + 1; j < N; ++j)
        if (std::fabs(row[j]) > mu) mu = std::fabs(row[j]);
    for (int j = lastPreferred; j >= from; --j)
        if (std::fabs(row[j]) == mu) return j;
    return N - 1;
}

// h9_ownqelmInvert_m_32f_5x5. Row 0 of d is its scratch, so a failure
// leaves the pivot row there; the result goes to x.
template <class J, class D>
QelResult inv5Contig32(const J& judge, const float (&a)[5][5], const D& d, float (&x)[5][5], Range& range) {
    const float T = threshold<float>(5);
    for (int j = 0; j < 5; ++j) d.at(0, j) = a[0][j];
    const int k = pivotColumn<5>(a[0], 0, 3);  // column 4 only when strictly largest
    float M[5][5];
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) M[i][j] = a[i][j];
        std::swap(M[i][0], M[i][k]);
    }
    if (T > std::fabs(judge.own(M[0][0], 1))) return qelErrSingular;
    range.tested(M[0][0]);
    const float r = refinedRcp4(M[0][0]);
    range.reciprocal(r);
    d.at(0, k) = a[0][0];
    d.at(0, 0) = r;
    float l[5], S[4][4];
    for (int i = 1; i < 5; ++i) l[i] = M[i][0] * r;
    for (int i = 1; i < 5; ++i)
        for (int j = 1; j < 5; ++j) S[i - 1][j - 1] = M[i][j] - M[0][j] * l[i];
    __m128 R[4];
    const float det = adj4Lanes(S, R);
    if (T > std::fabs(judge.own(det, 4))) return qelErrSingular;
    range.tested(det);
    const float rs = refinedRcp4(det);
    range.reciprocal(rs);
    float Xs[4][4];
    scaleRows4(R, rs, Xs);
    float X[5][5];
    for (int i = 1; i < 5; ++i)
        for (int j = 1; j < 5; ++j) X[i][j] = Xs[i - 1][j - 1];
    for (int i = 1; i < 5; ++i)
        X[i][0] = ((X[i][1] * (-l[1]) + X[i][2] * (-l[2])) + X[i][3] * (-l[3])) + X[i][4] * (-l[4]);
    for (int j = 1; j < 5; ++j)
        X[0][j] = -((((M[0][1] * X[1][j] + M[0][2] * X[2][j]) + M[0][3] * X[3][j]) + M[0][4] * X[4][j]) * r);
    X[0][0] = r - ((((X[1][0] * M[0][1] + X[2][0] * M[0][2]) + X[3][0] * M[0][3]) + X[4][0] * M[0][4]) * r);
    for (int j = 0; j < 5; ++j) std::swap(X[0][j], X[k][j]);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) x[i][j] = X[i][j];
    range.results(x);
    return qelOk;
}

// h9_ownqelmInvert_m_32f_6x6. Rows 0 and 1 of d are its scratch; the whole
// source is read first, so in place works too. The result goes to x.
template <class J, class D>
QelResult inv6Contig32(const J& judge, const float (&a)[6][6], const D& d, float (&x)[6][6], Range& range) {
    const float T = threshold<float>(6);
    for (int i = 1; i >= 0; --i)
        for (int j = 0; j < 6; ++j) d.at(i, j) = a[i][j];
    const int k1 = pivotColumn<6>(a[0], 0, 5);
    float M[6][6];
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) M[i][j] = a[i][j];
        std::swap(M[i][0], M[i][k1]);
    }
    if (T > std::fabs(judge.own(M[0][0], 1))) return qelErrSingular;
    range.tested(M[0][0]);
    const float r1 = refinedRcp4(M[0][0]);
    range.reciprocal(r1);
    float l[6], B[6][6];
    for (int i = 1; i < 6; ++i) l[i] = M[i][0] * r1;
    for (int i = 1; i < 6; ++i)
        for (int j = 1; j < 6; ++j) B[i][j] = M[i][j] - M[0][j] * l[i];
    d.at(0, 0) = r1;
    for (int j = 1; j < 6; ++j) d.at(0, j) = M[0][j];
    d.at(1, 0) = l[1];
    for (int j = 1; j < 6; ++j) d.at(1, j) = B[1][j];
    const int k2 = pivotColumn<6>(B[1], 1, 5);
    if (T > std::fabs(judge.own(B[1][k2], 1))) return qelErrSingular;
    range.tested(B[1][k2]);
    for (int i = 0; i < 6; ++i) std::swap(M[i][1], M[i][k2]);
    for (int i = 1; i < 6; ++i) std::swap(B[i][1], B[i][k2]);
    {
        const float t0 = d.at(0, 1), t1 = d.at(1, 1);
        d.at(0, 1) = d.at(0, k2);
        d.at(0, k2) = t0;
        d.at(1, 1) = d.at(1, k2);
        d.at(1, k2) = t1;
    }
    const float r2 = refinedRcp4(B[1][1]);
    range.reciprocal(r2);
    d.at(1, 1) = r2;
    float m[6], S[4][4];
    for (int i = 2; i < 6; ++i) m[i] = B[i][1] * r2;
    for (int i = 2; i < 6; ++i)
        for (int j = 2; j < 6; ++j) S[i - 2][j - 2] = B[i][j] - B[1][j] * m[i];
    __m128 R[4];
    const float det = adj4Lanes(S, R);
    if (T > std::fabs(judge.own(det, 4))) return qelErrSingular;
    range.tested(det);
    const float r3 = refinedRcp4(det);
    range.reciprocal(r3);
    float Xs[4][4];
    scaleRows4(R, r3, Xs);
    float X[6][6];
    for (int i = 2; i < 6; ++i)
        for (int j = 2; j < 6; ++j) X[i][j] = Xs[i - 2][j - 2];
    float c[6];
    for (int i = 2; i < 6; ++i) c[i] = l[i] - l[1] * m[i];
    for (int i = 2; i < 6; ++i) {
        static constexpr int kEven[4] = {2, 3, 4, 5}, kOdd[4] = {3, 4, 5, 2};
        const int* js = (i == 2 || i == 4) ? kEven : kOdd;
        float s0 = X[i][js[0]] * (-c[js[0]]), s1 = X[i][js[0]] * (-m[js[0]]);
        for (int t = 1; t < 4; ++t) {
            s0 = s0 + X[i][js[t]] * (-c[js[t]]);
            s1 = s1 + X[i][js[t]] * (-m[js[t]]);
        }
        X[i][0] = s0;
        X[i][1] = s1;
    }
    X[1][0] = (((((0.0f - X[2][0] * B[1][2]) - X[3][0] * B[1][3]) - X[4][0] * B[1][4]) - X[5][0] * B[1][5]) - l[1]) * r2;
    X[1][1] = ((((1.0f - X[2][1] * B[1][2]) - X[3][1] * B[1][3]) - X[4][1] * B[1][4]) - X[5][1] * B[1][5]) * r2;
    for (int q = 2; q < 6; ++q)
        X[1][q] = ((((-B[1][2] * X[2][q]) - B[1][3] * X[3][q]) - B[1][4] * X[4][q]) - B[1][5] * X[5][q]) * r2;
    for (int q = 0; q < 2; ++q) {
        const float one = q == 0 ? 1.0f : 0.0f;
        X[0][q] = (((((one - X[1][q] * M[0][1]) - X[2][q] * M[0][2]) - X[3][q] * M[0][3]) - X[4][q] * M[0][4]) -
                   X[5][q] * M[0][5]) *
                  r1;
    }
    for (int q = 2; q < 6; ++q)
        X[0][q] = (((((-M[0][1] * X[1][q]) - X[2][q] * M[0][2]) - X[3][q] * M[0][3]) - X[4][q] * M[0][4]) -
                   X[5][q] * M[0][5]) *
                  r1;
    for (int j = 0; j < 6; ++j) std::swap(X[1][j], X[k2][j]);
    for (int j = 0; j < 6; ++j) std::swap(X[0][j], X[k1][j]);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) x[i][j] = X[i][j];
    range.results(x);
    return qelOk;
}

}  // namespace qel::inv
