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

#include "invert_closed.h"
#include "invert_cofactor.h"
#include "invert_rescale.h"
#include "qelm.h"

namespace qel::inv {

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

// The 32f contiguous kernel: refined reciprocal, threshold 54 * 2^-126.
template <class J>
[[gnu::always_inline]] inline QelResult inv3Contig32(const J& judge, const float (&a)[3][3], float (&x)[3][3],
                                               Range& range) {
    float adj[3][3];
    adj3(a, adj);
    const float det = det3(a, adj);
    if (threshold<float>(3) > std::fabs(judge.own(det, 3))) return qelErrSingular;
    range.tested(det);
    const float r = refinedRcp3(det);
    range.reciprocal(r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x[i][j] = adj[i][j] * r;
    range.results(x);
    return qelOk;
}

// The 64f contiguous kernel: one division, threshold 108 * 2^-1022.
template <class J>
[[gnu::always_inline]] inline QelResult inv3Contig64(const J& judge, const double (&a)[3][3], double (&x)[3][3],
                                               Range& range) {
    double adj[3][3];
    adj3(a, adj);
    const double det = det3(a, adj);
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

// The 32f adjugate four positions at a time (invert_closed.h).
inline float adj4Lanes(const float (&a)[4][4], __m128 (&R)[4]) {
    Reg4 q[4];
    const float det = adj4x32(a, q);
    for (int i = 0; i < 4; ++i) R[i] = q[i].v;
    return det;
}

inline void scaleRows4(const __m128 (&R)[4], float r, float (&x)[4][4]) {
    const __m128 rv = _mm_set1_ps(r);
    for (int i = 0; i < 4; ++i) _mm_storeu_ps(x[i], _mm_mul_ps(R[i], rv));
}

// The 32f contiguous kernel of order 4: threshold 2^-119.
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

// The 64f contiguous kernel of order 4: each 3x3 minor from six triple
// products summed left to right; threshold 256 * 2^-1022.
template <class J>
[[gnu::always_inline]] inline QelResult inv4Contig64(const J& judge, const double (&a)[4][4], double (&x)[4][4],
                                               Range& range) {
    double adj[4][4];
    const double det = adj4x64(a, adj);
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

// The 32f contiguous kernel of order 5. Row 0 of d is its scratch, so a failure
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

// The 32f contiguous kernel of order 6. Rows 0 and 1 of d are its scratch; the whole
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
