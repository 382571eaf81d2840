// Array inversion of orders 3 to 6 several matrices at a time, one matrix
// per lane: every lane performs exactly the operations the one-matrix kernel
// of its route performs, so each result keeps its bits. A lane whose matrix
// fails its threshold or leaves the range (and so would take the rescaled
// retry) is not stored: the group stops there and the caller hands that
// matrix to the one-matrix kernel.
//
// Included by invert_kernels.cpp (SSE width) and invert_lanes_avx2.cpp (AVX2
// width); everything but the declarations is in an unnamed namespace, so each
// unit keeps its own instantiations.
#pragma once
#include <immintrin.h>

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "invert/invert_cofactor.h"
#include "simd.h"

namespace qel::inv::lane {

// Where the objects of one side of an array lie: object m at list[m] + shift
// when list is set, else at base + m * objStride (bytes).
template <class T>
struct Objects {
    T* base;
    std::ptrdiff_t objStride;
    T* const* list;
    std::ptrdiff_t shift;
    std::ptrdiff_t rowStride;
};

// Order 3 of the 32f strided array kernel takes the cofactor scheme's
// sequence; every other case the contiguous one-matrix kernel's (for 64f
// orders 5 and 6 that is the scheme too).
enum class Seq { Contig, Scheme };

// AVX2 instantiations (invert_lanes_avx2.cpp), called only where
// simd::useAvx2() holds. Arguments as invertGroups below.
template <class T, int N, Seq S>
int invertGroupsAvx2(const Objects<const T>& src, const Objects<T>& dst, int k, int count, int align,
                     bool checkEach);

namespace {

template <class V>
using MaskOf = simd::Mask<typename V::Elem, typename V::Width>;

// ---- per-register helpers the lane layer does not have --------------------

inline __m128 flipReg(__m128 x) { return _mm_xor_ps(x, _mm_set1_ps(-0.0f)); }
inline __m128d flipReg(__m128d x) { return _mm_xor_pd(x, _mm_set1_pd(-0.0)); }
inline __m128 rcpReg(__m128 x) { return _mm_rcp_ps(x); }
#if defined(__AVX2__)
inline __m256 flipReg(__m256 x) { return _mm256_xor_ps(x, _mm256_set1_ps(-0.0f)); }
inline __m256d flipReg(__m256d x) { return _mm256_xor_pd(x, _mm256_set1_pd(-0.0)); }
inline __m256 rcpReg(__m256 x) { return _mm256_rcp_ps(x); }
#endif

// The sign changed, as unary minus does (not 0 - x).
template <class V>
V neg(V x) {
    return V{flipReg(x.v)};
}

// The refined reciprocals of the 32f contiguous kernels, lane by lane; the
// division where the one-matrix form divides.
template <class V>
V refinedRcp3(V x) {
    const V r{rcpReg(x.v)};
    const V zero = simd::zero<float, typename V::Width>();
    return select(r == zero, V(1.0f) / x, (r + r) - (x * r) * r);
}
template <class V>
V refinedRcp4(V x) {
    const V r{rcpReg(x.v)};
    const V rr = r * r;
    const V zero = simd::zero<float, typename V::Width>();
    return select((r == zero) | (rr < V(FLT_MIN)), V(1.0f) / x, (r + r) - x * rr);
}

// Lanes whose tested quantity is finite and not below t.
template <class V>
MaskOf<V> passesTest(V p, typename V::Elem t) {
    const V ap = abs(p);
    return (ap >= V(t)) & (ap <= V(std::numeric_limits<typename V::Elem>::max()));
}
template <class V>
MaskOf<V> normalLanes(V r) {
    using L = std::numeric_limits<typename V::Elem>;
    const V ar = abs(r);
    return (ar >= V(L::min())) & (ar <= V(L::max()));
}
template <class V, int N>
MaskOf<V> finiteLanes(const V (&x)[N][N]) {
    const V big(std::numeric_limits<typename V::Elem>::max());
    MaskOf<V> ok = abs(x[0][0]) <= big;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) ok = ok & (abs(x[i][j]) <= big);
    return ok;
}

// Lanes whose matrix passes its threshold and stays in range: a finite
// determinant not below t, a normal reciprocal and finite results. Any other
// lane goes to the one-matrix kernel.
template <class V, int N>
MaskOf<V> passes(V det, typename V::Elem t, V r, const V (&x)[N][N]) {
    return passesTest(det, t) & normalLanes(r) & finiteLanes(x);
}

template <class T>
T thresholdOf(int n, int scale) {
    return T(std::int64_t(scale) * n * n * n) * std::numeric_limits<T>::min();
}

template <class V, int N>
void scaleAll(const V (&adj)[N][N], V r, V (&x)[N][N]) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) x[i][j] = adj[i][j] * r;
}

// ---- order 3 ----------------------------------------------------------------

// The cofactor scheme (one division): every minor of the scheme's program
// in its order, signs by negation; the route of the 32f strided order 3 and
// of the 64f orders 5 and 6.
template <int N, class V>
MaskOf<V> invertScheme(const V (&a)[N][N], V (&x)[N][N]) {
    constexpr const Program<N>& P = kProgram<N, Scheme::Single>;
    V v[P.count];
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        (
            [&] {
                constexpr Minor m = P.m[K];
                if constexpr (m.size == 2) {
                    v[K] = a[m.r[0]][m.c[0]] * a[m.r[1]][m.c[1]] - a[m.r[0]][m.c[1]] * a[m.r[1]][m.c[0]];
                } else {
                    constexpr int col = m.c[m.pivotPos];
                    V sum;
                    [&]<std::size_t... I>(std::index_sequence<I...>) {
                        (
                            [&] {
                                constexpr int p = m.order[I];
                                constexpr bool negative = ((p + m.pivotPos) & 1) != 0;
                                const V t = a[m.r[p]][col] * v[m.sub[p]];
                                if constexpr (I == 0) sum = negative ? neg(t) : t;
                                else if constexpr (negative) sum = sum - t;
                                else sum = sum + t;
                            }(),
                            ...);
                    }(std::make_index_sequence<m.size>{});
                    v[K] = sum;
                }
            }(),
            ...);
    }(std::make_index_sequence<P.count>{});
    const V det = v[P.det];
    const V r = V(typename V::Elem(1)) / det;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const V m = v[P.minorOf[j][i]];
            x[i][j] = (((i + j) & 1) ? neg(m) : m) * r;
        }
    return passes(det, thresholdOf<typename V::Elem>(N, 2), r, x);
}

// The closed form of the contiguous kernels.
template <class V>
MaskOf<V> invert3Contig(const V (&a)[3][3], V (&x)[3][3]) {
    V adj[3][3];
    adj[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    adj[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    adj[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    adj[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    adj[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    adj[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    adj[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    adj[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    adj[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    if constexpr (sizeof(typename V::Elem) == 4) {
        const V det = (a[1][0] * adj[0][1] + a[2][0] * adj[0][2]) + a[0][0] * adj[0][0];
        const V r = refinedRcp3(det);
        scaleAll(adj, r, x);
        return passes(det, thresholdOf<float>(3, 2), r, x);
    } else {
        const V det = (a[0][0] * adj[0][0] + a[2][0] * adj[0][2]) + a[1][0] * adj[0][1];
        const V r = V(1.0) / det;
        scaleAll(adj, r, x);
        return passes(det, thresholdOf<double>(3, 4), r, x);
    }
}

// ---- order 4, 32f: the four-position vectors of the one-matrix kernel ------

// One four-element register of the one-matrix kernel, each position a lane
// vector across matrices; its shuffles are position permutations.
template <class V>
struct Quad {
    V e[4];
};
template <class V>
Quad<V> sg(const Quad<V>& x) { return {{x.e[1], x.e[0], x.e[3], x.e[2]}}; }
template <class V>
Quad<V> tu(const Quad<V>& x) { return {{x.e[2], x.e[3], x.e[0], x.e[1]}}; }
template <class V>
Quad<V> operator*(const Quad<V>& a, const Quad<V>& b) { return {{a.e[0] * b.e[0], a.e[1] * b.e[1], a.e[2] * b.e[2], a.e[3] * b.e[3]}}; }
template <class V>
Quad<V> operator+(const Quad<V>& a, const Quad<V>& b) { return {{a.e[0] + b.e[0], a.e[1] + b.e[1], a.e[2] + b.e[2], a.e[3] + b.e[3]}}; }
template <class V>
Quad<V> operator-(const Quad<V>& a, const Quad<V>& b) { return {{a.e[0] - b.e[0], a.e[1] - b.e[1], a.e[2] - b.e[2], a.e[3] - b.e[3]}}; }

// The adjugate rows R[i] (position j: adjugate (i, j)) and the determinant.
template <class V>
V adj4(const V (&a)[4][4], Quad<V> (&R)[4]) {
    const Quad<V> K0{{a[0][0], a[1][0], a[2][0], a[3][0]}};
    const Quad<V> K1{{a[2][1], a[3][1], a[0][1], a[1][1]}};
    const Quad<V> K2{{a[0][2], a[1][2], a[2][2], a[3][2]}};
    const Quad<V> K2p = tu(K2);
    const Quad<V> K3{{a[2][3], a[3][3], a[0][3], a[1][3]}};
    const Quad<V> E = sg(tu(K1) * K3);
    const Quad<V> F = sg(K1 * K2);
    const Quad<V> G0 = sg(K2 * K3);
    const Quad<V> G = tu(G0);
    const Quad<V> H = tu(F);
    const Quad<V> I = tu(E);
    R[0] = ((K2p * E + ((K3 * F + (K1 * G - K1 * G0)) - K3 * H)) - K2p * I);
    const Quad<V> q = K0 * R[0];
    const V det = (q.e[3] + q.e[1]) + (q.e[2] + q.e[0]);
    const Quad<V> N = sg(K2p * K0);
    const Quad<V> O = sg(K0 * K3);
    const Quad<V> Y = tu(O);
    const Quad<V> W1 = G * K0 - K0 * G0;
    const Quad<V> Z = tu(N);
    R[1] = (K3 * N + (K2p * Y + (tu(W1) - K2p * O))) - K3 * Z;
    const Quad<V> U = sg(K0 * K1);
    const Quad<V> Vv = tu(U);
    const Quad<V> W2 = I * K0 - K0 * E;
    R[2] = (K1 * O + (K3 * Vv - (K3 * U + tu(W2)))) - Y * K1;
    const Quad<V> W3 = H * K0 - K0 * F;
    R[3] = K1 * Z + (((K2p * U - tu(W3)) - Vv * K2p) - K1 * N);
    return det;
}

template <class V>
MaskOf<V> invert4Contig32(const V (&a)[4][4], V (&x)[4][4]) {
    Quad<V> R[4];
    const V det = adj4(a, R);
    const V r = refinedRcp4(det);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) x[i][j] = R[i].e[j] * r;
    return passes(det, thresholdOf<float>(4, 2), r, x);
}

// ---- order 4, 64f: each 3x3 minor from six triple products ------------------

template <int I, int J, class V>
V cofactor4(const V (&a)[4][4]) {
    constexpr int r0 = J == 0 ? 1 : 0, r1 = J <= 1 ? 2 : 1, r2 = J <= 2 ? 3 : 2;
    V M;
    if constexpr (I < 2) {
        constexpr int m = 1 - I;
        auto P = [&](int p, int q) { return a[p][2] * a[q][3]; };
        auto Pp = [&](int p, int q) { return a[q][2] * a[p][3]; };
        const V e0 = a[r0][m], e1 = a[r1][m], e2 = a[r2][m];
        M = ((((e0 * P(r1, r2) - e0 * Pp(r1, r2)) - e1 * P(r0, r2)) + e1 * Pp(r0, r2)) + e2 * P(r0, r1)) -
            e2 * Pp(r0, r1);
    } else {
        constexpr int m = 5 - I;
        auto P = [&](int p, int q) { return a[p][0] * a[q][1]; };
        auto Pp = [&](int p, int q) { return a[q][0] * a[p][1]; };
        const V e0 = a[r0][m], e1 = a[r1][m], e2 = a[r2][m];
        M = ((((e2 * P(r0, r1) - e1 * P(r0, r2)) - e2 * Pp(r0, r1)) + e0 * P(r1, r2)) + e1 * Pp(r0, r2)) -
            e0 * Pp(r1, r2);
    }
    return ((I + J) & 1) ? neg(M) : M;
}

template <class V>
MaskOf<V> invert4Contig64(const V (&a)[4][4], V (&x)[4][4]) {
    V adj[4][4];
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        ((adj[K / 4][K % 4] = cofactor4<K / 4, K % 4>(a)), ...);
    }(std::make_index_sequence<16>{});
    const V det = (a[0][0] * adj[0][0] + a[2][0] * adj[0][2]) + (a[1][0] * adj[0][1] + a[3][0] * adj[0][3]);
    const V r = V(1.0) / det;
    scaleAll(adj, r, x);
    return passes(det, thresholdOf<double>(4, 4), r, x);
}

// ---- 32f orders 5 and 6: pivot steps, then the 4x4 Schur complement --------

// is[j]: the lane's pivot column of row is j: the last of from..last whose
// magnitude equals the running maximum of from..N-1, else N-1.
template <int N, class V>
void pivotColumn(const V (&row)[N], int from, int last, MaskOf<V> (&is)[N]) {
    V mu = abs(row[from]);
    for (int j = from + 1; j < N; ++j) mu = select(abs(row[j]) > mu, abs(row[j]), mu);
    const V zero = simd::zero<float, typename V::Width>();
    MaskOf<V> found = zero != zero;
    for (int j = 0; j < N; ++j) is[j] = found;
    for (int j = last; j >= from; --j) {
        is[j] = andNot(abs(row[j]) == mu, found);
        found = found | is[j];
    }
    is[N - 1] = is[N - 1] | ~found;
}

// Columns c and the lane's pivot column exchanged in rows from..N-1.
template <int N, class V>
void swapColumns(V (&m)[N][N], int from, int c, const MaskOf<V> (&is)[N]) {
    for (int i = from; i < N; ++i) {
        const V old = m[i][c];
        V v = old;
        for (int j = c + 1; j < N; ++j) v = select(is[j], m[i][j], v);
        for (int j = c + 1; j < N; ++j) m[i][j] = select(is[j], old, m[i][j]);
        m[i][c] = v;
    }
}
template <int N, class V>
void swapRows(V (&m)[N][N], int c, const MaskOf<V> (&is)[N]) {
    for (int j = 0; j < N; ++j) {
        const V old = m[c][j];
        V v = old;
        for (int i = c + 1; i < N; ++i) v = select(is[i], m[i][j], v);
        for (int i = c + 1; i < N; ++i) m[i][j] = select(is[i], old, m[i][j]);
        m[c][j] = v;
    }
}

template <class V>
MaskOf<V> invert5Contig32(const V (&a)[5][5], V (&x)[5][5]) {
    const float T = thresholdOf<float>(5, 2);
    MaskOf<V> is[5];
    pivotColumn<5>(a[0], 0, 3, is);  // column 4 only when strictly largest
    V M[5][5];
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) M[i][j] = a[i][j];
    swapColumns(M, 0, 0, is);
    MaskOf<V> ok = passesTest(M[0][0], T);
    const V r = refinedRcp4(M[0][0]);
    ok = ok & normalLanes(r);
    V l[5], S[4][4];
    for (int i = 1; i < 5; ++i) l[i] = M[i][0] * r;
    for (int i = 1; i < 5; ++i)
        for (int j = 1; j < 5; ++j) S[i - 1][j - 1] = M[i][j] - M[0][j] * l[i];
    Quad<V> R[4];
    const V det = adj4(S, R);
    ok = ok & passesTest(det, T);
    const V rs = refinedRcp4(det);
    ok = ok & normalLanes(rs);
    for (int i = 1; i < 5; ++i)
        for (int j = 1; j < 5; ++j) x[i][j] = R[i - 1].e[j - 1] * rs;
    for (int i = 1; i < 5; ++i)
        x[i][0] = ((x[i][1] * neg(l[1]) + x[i][2] * neg(l[2])) + x[i][3] * neg(l[3])) + x[i][4] * neg(l[4]);
    for (int j = 1; j < 5; ++j)
        x[0][j] = neg((((M[0][1] * x[1][j] + M[0][2] * x[2][j]) + M[0][3] * x[3][j]) + M[0][4] * x[4][j]) * r);
    x[0][0] = r - ((((x[1][0] * M[0][1] + x[2][0] * M[0][2]) + x[3][0] * M[0][3]) + x[4][0] * M[0][4]) * r);
    swapRows(x, 0, is);
    return ok & finiteLanes(x);
}

template <class V>
MaskOf<V> invert6Contig32(const V (&a)[6][6], V (&x)[6][6]) {
    const float T = thresholdOf<float>(6, 2);
    MaskOf<V> is1[6], is2[6];
    pivotColumn<6>(a[0], 0, 5, is1);
    V M[6][6];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) M[i][j] = a[i][j];
    swapColumns(M, 0, 0, is1);
    MaskOf<V> ok = passesTest(M[0][0], T);
    const V r1 = refinedRcp4(M[0][0]);
    ok = ok & normalLanes(r1);
    V l[6], B[6][6];
    for (int i = 1; i < 6; ++i) l[i] = M[i][0] * r1;
    for (int i = 1; i < 6; ++i)
        for (int j = 1; j < 6; ++j) B[i][j] = M[i][j] - M[0][j] * l[i];
    pivotColumn<6>(B[1], 1, 5, is2);
    V pivot = B[1][1];
    for (int j = 2; j < 6; ++j) pivot = select(is2[j], B[1][j], pivot);
    ok = ok & passesTest(pivot, T);
    swapColumns(M, 0, 1, is2);
    swapColumns(B, 1, 1, is2);
    const V r2 = refinedRcp4(B[1][1]);
    ok = ok & normalLanes(r2);
    V m[6], S[4][4];
    for (int i = 2; i < 6; ++i) m[i] = B[i][1] * r2;
    for (int i = 2; i < 6; ++i)
        for (int j = 2; j < 6; ++j) S[i - 2][j - 2] = B[i][j] - B[1][j] * m[i];
    Quad<V> R[4];
    const V det = adj4(S, R);
    ok = ok & passesTest(det, T);
    const V r3 = refinedRcp4(det);
    ok = ok & normalLanes(r3);
    V (&X)[6][6] = x;
    for (int i = 2; i < 6; ++i)
        for (int j = 2; j < 6; ++j) X[i][j] = R[i - 2].e[j - 2] * r3;
    V c[6];
    for (int i = 2; i < 6; ++i) c[i] = l[i] - l[1] * m[i];
    for (int i = 2; i < 6; ++i) {
        static constexpr int kEven[4] = {2, 3, 4, 5}, kOdd[4] = {3, 4, 5, 2};
        const int* js = (i == 2 || i == 4) ? kEven : kOdd;
        V s0 = X[i][js[0]] * neg(c[js[0]]), s1 = X[i][js[0]] * neg(m[js[0]]);
        for (int t = 1; t < 4; ++t) {
            s0 = s0 + X[i][js[t]] * neg(c[js[t]]);
            s1 = s1 + X[i][js[t]] * neg(m[js[t]]);
        }
        X[i][0] = s0;
        X[i][1] = s1;
    }
    const V zero = simd::zero<float, typename V::Width>(), one(1.0f);
    X[1][0] = (((((zero - X[2][0] * B[1][2]) - X[3][0] * B[1][3]) - X[4][0] * B[1][4]) - X[5][0] * B[1][5]) - l[1]) *
              r2;
    X[1][1] = ((((one - X[2][1] * B[1][2]) - X[3][1] * B[1][3]) - X[4][1] * B[1][4]) - X[5][1] * B[1][5]) * r2;
    for (int q = 2; q < 6; ++q)
        X[1][q] = ((((neg(B[1][2]) * X[2][q]) - B[1][3] * X[3][q]) - B[1][4] * X[4][q]) - B[1][5] * X[5][q]) * r2;
    for (int q = 0; q < 2; ++q) {
        const V first = q == 0 ? one : zero;
        X[0][q] = (((((first - X[1][q] * M[0][1]) - X[2][q] * M[0][2]) - X[3][q] * M[0][3]) - X[4][q] * M[0][4]) -
                   X[5][q] * M[0][5]) *
                  r1;
    }
    for (int q = 2; q < 6; ++q)
        X[0][q] = (((((neg(M[0][1]) * X[1][q]) - X[2][q] * M[0][2]) - X[3][q] * M[0][3]) - X[4][q] * M[0][4]) -
                   X[5][q] * M[0][5]) *
                  r1;
    swapRows(X, 1, is2);
    swapRows(X, 0, is1);
    return ok & finiteLanes(X);
}

template <int N, Seq S, class V>
MaskOf<V> invertLanes(const V (&a)[N][N], V (&x)[N][N]) {
    constexpr bool f32 = sizeof(typename V::Elem) == 4;
    if constexpr (S == Seq::Scheme || (N >= 5 && !f32)) return invertScheme<N>(a, x);
    else if constexpr (N == 5) return invert5Contig32(a, x);
    else if constexpr (N == 6) return invert6Contig32(a, x);
    else if constexpr (N == 3) return invert3Contig(a, x);
    else if constexpr (sizeof(typename V::Elem) == 4) return invert4Contig32(a, x);
    else return invert4Contig64(a, x);
}

// ---- matrices into lanes and back -------------------------------------------

// Rows move in 16-byte pieces (4 floats, 2 doubles) of exactly the row's
// elements; the pieces of 4 (2) lanes are transposed in SSE registers, and
// at the AVX2 width two such blocks make one register.
inline __m128 loadPiece(const float* p, int n) {
    switch (n) {
        case 4: return _mm_loadu_ps(p);
        case 3: return _mm_movelh_ps(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))), _mm_load_ss(p + 2));
        case 2: return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
        default: return _mm_load_ss(p);
    }
}
inline __m128d loadPiece(const double* p, int n) { return n == 2 ? _mm_loadu_pd(p) : _mm_load_sd(p); }
inline void storePiece(float* p, __m128 x, int n) {
    switch (n) {
        case 4: _mm_storeu_ps(p, x); break;
        case 3:
            _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(x));
            _mm_store_ss(p + 2, _mm_movehl_ps(x, x));
            break;
        case 2: _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(x)); break;
        default: _mm_store_ss(p, x);
    }
}
inline void storePiece(double* p, __m128d x, int n) {
    if (n == 2) _mm_storeu_pd(p, x);
    else _mm_store_sd(p, x);
}
inline void transposePieces(__m128 (&r)[4]) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }
inline void transposePieces(__m128d (&r)[2]) {
    const __m128d a = r[0];
    r[0] = _mm_unpacklo_pd(a, r[1]);
    r[1] = _mm_unpackhi_pd(a, r[1]);
}
inline simd::Vec<float, simd::Sse> join(const __m128 (&p)[1]) { return simd::Vec<float, simd::Sse>{p[0]}; }
inline simd::Vec<double, simd::Sse> join(const __m128d (&p)[1]) { return simd::Vec<double, simd::Sse>{p[0]}; }
inline void split(simd::Vec<float, simd::Sse> x, __m128 (&p)[1]) { p[0] = x.v; }
inline void split(simd::Vec<double, simd::Sse> x, __m128d (&p)[1]) { p[0] = x.v; }
#if defined(__AVX2__)
inline simd::Vec<float, simd::Avx2> join(const __m128 (&p)[2]) { return simd::Vec<float, simd::Avx2>{_mm256_set_m128(p[1], p[0])}; }
inline simd::Vec<double, simd::Avx2> join(const __m128d (&p)[2]) {
    return simd::Vec<double, simd::Avx2>{_mm256_set_m128d(p[1], p[0])};
}
inline void split(simd::Vec<float, simd::Avx2> x, __m128 (&p)[2]) {
    p[0] = _mm256_castps256_ps128(x.v);
    p[1] = _mm256_extractf128_ps(x.v, 1);
}
inline void split(simd::Vec<double, simd::Avx2> x, __m128d (&p)[2]) {
    p[0] = _mm256_castpd256_pd128(x.v);
    p[1] = _mm256_extractf128_pd(x.v, 1);
}
#endif

template <class T>
using PieceOf = std::conditional_t<sizeof(T) == 4, __m128, __m128d>;

// m[i][j] lane l = element (i, j) of the matrix at rows[l] (row stride rs
// bytes); reads exactly those elements.
template <int N, class V>
void loadLanes(const typename V::Elem* const* rows, std::ptrdiff_t rs, V (&m)[N][N]) {
    using T = typename V::Elem;
    constexpr int PN = 16 / int(sizeof(T)), B = V::kCount / PN;
    for (int i = 0; i < N; ++i)
        for (int c0 = 0; c0 < N; c0 += PN) {
            const int n = N - c0 < PN ? N - c0 : PN;
            PieceOf<T> cols[PN][B];
            for (int b = 0; b < B; ++b) {
                PieceOf<T> r[PN];
                for (int q = 0; q < PN; ++q)
                    r[q] = loadPiece(reinterpret_cast<const T*>(reinterpret_cast<const char*>(rows[b * PN + q]) + i * rs) + c0, n);
                transposePieces(r);
                for (int t = 0; t < PN; ++t) cols[t][b] = r[t];
            }
            for (int t = 0; t < n; ++t) m[i][c0 + t] = join(cols[t]);
        }
}
// The inverse: writes exactly the N x N elements of each matrix.
template <int N, class V>
void storeLanes(const V (&m)[N][N], typename V::Elem* const* rows, std::ptrdiff_t rs) {
    using T = typename V::Elem;
    constexpr int PN = 16 / int(sizeof(T)), B = V::kCount / PN;
    for (int i = 0; i < N; ++i)
        for (int c0 = 0; c0 < N; c0 += PN) {
            const int n = N - c0 < PN ? N - c0 : PN;
            PieceOf<T> cols[PN][B];
            for (int t = 0; t < PN; ++t) split(t < n ? m[i][c0 + t] : m[i][c0], cols[t]);
            for (int b = 0; b < B; ++b) {
                PieceOf<T> r[PN];
                for (int t = 0; t < PN; ++t) r[t] = cols[t][b];
                transposePieces(r);
                for (int q = 0; q < PN; ++q)
                    storePiece(reinterpret_cast<T*>(reinterpret_cast<char*>(rows[b * PN + q]) + i * rs) + c0, r[q], n);
            }
        }
}

// ---- groups -------------------------------------------------------------------

template <class T>
T* objectAt(const Objects<T>& o, int m) {
    using B = std::conditional_t<std::is_const_v<T>, const char, char>;
    B* p = o.list ? reinterpret_cast<B*>(o.list[m]) + o.shift : reinterpret_cast<B*>(o.base) + m * o.objStride;
    return reinterpret_cast<T*>(p);
}

// Bytes an N x N matrix spans from its first element.
template <class T, int N>
std::uintptr_t extent(std::ptrdiff_t rowStride) {
    return std::uintptr_t((N - 1) * rowStride) + N * sizeof(T);
}

// True when the group's destinations overlap neither each other nor another
// lane's source, so loading all lanes before storing any gives what one
// matrix after another gives. A lane's own source may be its destination.
template <class T, int N, int L>
bool separate(const T* const (&s)[L], std::ptrdiff_t srs, T* const (&d)[L], std::ptrdiff_t drs) {
    const std::uintptr_t es = extent<T, N>(srs), ed = extent<T, N>(drs);
    std::uintptr_t sLo = UINTPTR_MAX, sHi = 0, dLo = UINTPTR_MAX, dHi = 0;
    bool inPlace = srs == drs;
    for (int l = 0; l < L; ++l) {
        const auto sp = reinterpret_cast<std::uintptr_t>(s[l]), dp = reinterpret_cast<std::uintptr_t>(d[l]);
        sLo = sp < sLo ? sp : sLo;
        sHi = sp + es > sHi ? sp + es : sHi;
        dLo = dp < dLo ? dp : dLo;
        dHi = dp + ed > dHi ? dp + ed : dHi;
        inPlace &= sp == dp;
    }
    if (!(dHi <= sLo || sHi <= dLo || inPlace)) return false;
    for (int i = 0; i < L; ++i)
        for (int j = i + 1; j < L; ++j) {
            const auto a = reinterpret_cast<std::uintptr_t>(d[i]), b = reinterpret_cast<std::uintptr_t>(d[j]);
            if (a < b + ed && b < a + ed) return false;
        }
    return true;
}

// Inverts the groups of V::kCount objects from object k while a whole group
// remains. Returns the index of the first object not done: the end of the
// last whole group, or the first object of the group that needs the
// one-matrix kernel (rounded down to a multiple of align, the pairs of the
// 32f strided order 4); the lanes before it are stored. checkEach tests
// every group for overlapping operands (object-pointer arrays).
template <class V, int N, Seq S>
int invertGroups(const Objects<const typename V::Elem>& src, const Objects<typename V::Elem>& dst, int k,
                 int count, int align, bool checkEach) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    for (; count - k >= L; k += L) {
        const T* s[L];
        T* d[L];
        for (int l = 0; l < L; ++l) {
            s[l] = objectAt(src, k + l);
            d[l] = objectAt(dst, k + l);
        }
        if (checkEach && !separate<T, N, L>(s, src.rowStride, d, dst.rowStride)) return k;
        V a[N][N], x[N][N];
        loadLanes<N>(s, src.rowStride, a);
        const int ok = simd::bits(invertLanes<N, S>(a, x));
        if (ok == (1 << L) - 1) {
            storeLanes<N>(x, d, dst.rowStride);
            continue;
        }
        int f = std::countr_zero(unsigned(~ok));
        f -= f % align;
        alignas(64) T t[N][N][L];
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) x[i][j].store(t[i][j]);
        for (int l = 0; l < f; ++l)
            for (int i = 0; i < N; ++i) {
                T* row = reinterpret_cast<T*>(reinterpret_cast<char*>(d[l]) + i * dst.rowStride);
                for (int j = 0; j < N; ++j) row[j] = t[i][j][l];
            }
        return k + f;
    }
    return k;
}

}  // namespace
}  // namespace qel::inv::lane
