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

// ---- the adjugate times the reciprocal -------------------------------------

// A kernel's end: t > |det| fails (det judged as of degree N); otherwise x is
// adj times rcp(det), the kernel's reciprocal.
template <int N, class J, class T, class Rcp>
[[gnu::always_inline]] inline QelResult byAdjugate(const J& judge, T det, const T (&adj)[N][N], T t, Rcp rcp,
                                                   T (&x)[N][N], Range& range) {
    if (t > std::fabs(judge.own(det, N))) return qelErrSingular;
    range.tested(det);
    const T r = rcp(det);
    range.reciprocal(r);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) x[i][j] = adj[i][j] * r;
    range.results(x);
    return qelOk;
}
template <class T>
inline T divided(T det) {
    return T(1) / det;
}

// The cofactor scheme: one division.
template <int N, Scheme S, class J, class T>
[[gnu::always_inline]] inline QelResult invertByScheme(const J& judge, const T (&a)[N][N], T (&x)[N][N],
                                                       Range& range) {
    T det, adj[N][N];
    adjugate<N, S>(a, det, adj);
    return byAdjugate(judge, det, adj, threshold<T>(N), divided<T>, x, range);
}

// The contiguous kernels of order 3: 32f with the refined reciprocal and the
// threshold 54 * 2^-126, 64f with one division and 108 * 2^-1022.
template <class J, class T>
[[gnu::always_inline]] inline QelResult inv3Contig(const J& judge, const T (&a)[3][3], T (&x)[3][3], Range& range) {
    T adj[3][3];
    adj3(a, adj);
    const T det = det3(a, adj);
    if constexpr (kIs32f<T>)
        return byAdjugate(judge, det, adj, threshold<T>(3), refinedRcp3, x, range);
    else
        return byAdjugate(judge, det, adj, threshold<T>(3, 4), divided<T>, x, range);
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
    return byAdjugate(judge, det, adj, threshold<double>(4, 4), divided<double>, x, range);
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

// The first step of the 32f orders 5 and 6: k the pivot column of row 0
// (the last of 0..last of largest magnitude), M the source with columns 0
// and k exchanged, the pivot M[0][0] tested against t and r its refined
// reciprocal. False when the test fails.
template <class J, int N>
[[gnu::always_inline]] inline bool firstPivot(const J& judge, const float (&a)[N][N], int last, float t,
                                              float (&M)[N][N], int& k, float& r, Range& range) {
    k = pivotColumn<N>(a[0], 0, last);
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) M[i][j] = a[i][j];
        std::swap(M[i][0], M[i][k]);
    }
    if (t > std::fabs(judge.own(M[0][0], 1))) return false;
    range.tested(M[0][0]);
    r = refinedRcp4(M[0][0]);
    range.reciprocal(r);
    return true;
}

// The inverse of the 4x4 Schur complement S of the 32f orders 5 and 6 into
// the last four rows and columns of X: its determinant tested against t,
// then the adjugate times the refined reciprocal. False when the test fails.
template <class J, int N>
[[gnu::always_inline]] inline bool invertSchur4(const J& judge, const float (&S)[4][4], float t, float (&X)[N][N],
                                                Range& range) {
    __m128 R[4];
    const float det = adj4Lanes(S, R);
    if (t > std::fabs(judge.own(det, 4))) return false;
    range.tested(det);
    const float r = refinedRcp4(det);
    range.reciprocal(r);
    float Xs[4][4];
    scaleRows4(R, r, Xs);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) X[N - 4 + i][N - 4 + j] = Xs[i][j];
    return true;
}

// The 32f contiguous kernel of order 5. Row 0 of d is its scratch, so a failure
// leaves the pivot row there; the result goes to x.
template <class J, class D>
QelResult inv5Contig32(const J& judge, const float (&a)[5][5], const D& d, float (&x)[5][5], Range& range) {
    const float T = threshold<float>(5);
    for (int j = 0; j < 5; ++j) d.at(0, j) = a[0][j];
    float M[5][5], r;
    int k;
    if (!firstPivot(judge, a, 3, T, M, k, r, range)) return qelErrSingular;  // column 4 only when strictly largest
    d.at(0, k) = a[0][0];
    d.at(0, 0) = r;
    float l[5], S[4][4];
    schur4(M, 0, r, l, S);
    float X[5][5];
    if (!invertSchur4(judge, S, T, X, range)) return qelErrSingular;
    border5(M, l, r, X);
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
    float M[6][6], r1;
    int k1;
    if (!firstPivot(judge, a, 5, T, M, k1, r1, range)) return qelErrSingular;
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
    schur4(B, 1, r2, m, S);
    float X[6][6];
    if (!invertSchur4(judge, S, T, X, range)) return qelErrSingular;
    border6(M, B, l, m, r1, r2, X);
    for (int j = 0; j < 6; ++j) std::swap(X[1][j], X[k2][j]);
    for (int j = 0; j < 6; ++j) std::swap(X[0][j], X[k1][j]);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) x[i][j] = X[i][j];
    range.results(x);
    return qelOk;
}

}  // namespace qel::inv
