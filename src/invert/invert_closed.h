// The closed forms of orders 3 and 4, the steps of the 32f orders 5 and 6
// and the absolute singularity threshold, written once over T: one matrix's
// elements, or lanes (simd.h), one matrix per lane. The one-matrix kernels
// (invert_fixed.h) and the lane groups (invert_lanes.h) both evaluate these,
// so every lane performs exactly the operations its matrix gets alone.
// Everything is in an unnamed namespace: each unit (the SSE one and the
// AVX2 one) keeps its own instantiations, inlined into its kernels.
#pragma once
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace qel::inv {
namespace {

// The element type of T (T itself, or the lanes' element).
template <class T>
struct ElemOf {
    using type = T;
};
template <class T>
    requires requires { typename T::Elem; }
struct ElemOf<T> {
    using type = typename T::Elem;
};
template <class T>
inline constexpr bool kIs32f = sizeof(typename ElemOf<T>::type) == 4;

// T(n) = 2*n^3 (scale 2; 4 for the contiguous 64f orders 3 and 4) times the
// smallest normal number, the integer formed in 64 bits.
template <class T>
inline T threshold(int n, int scale = 2) {
    const std::int64_t m = std::int64_t(scale) * n * n * n;
    return T(m) * std::numeric_limits<T>::min();
}

// ---- order 3: the adjugate, and the determinant of the contiguous kernels ----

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

// 32f and 64f add the three products in different orders.
template <class T>
[[gnu::always_inline]] inline T det3(const T (&a)[3][3], const T (&adj)[3][3]) {
    if constexpr (kIs32f<T>)
        return (a[1][0] * adj[0][1] + a[2][0] * adj[0][2]) + a[0][0] * adj[0][0];
    else
        return (a[0][0] * adj[0][0] + a[2][0] * adj[0][2]) + a[1][0] * adj[0][1];
}

// ---- order 4, 64f: each 3x3 minor from six triple products -----------------

template <int I, int J, class T>
[[gnu::always_inline]] inline T cofactor4(const T (&a)[4][4]) {
    constexpr int r0 = J == 0 ? 1 : 0, r1 = J <= 1 ? 2 : 1, r2 = J <= 2 ? 3 : 2;
    // Rows 0-1 expand along column 1 - I over the pairs of columns 2-3,
    // rows 2-3 along column 5 - I over columns 0-1; each keeps its own order.
    constexpr int m = I < 2 ? 1 - I : 5 - I, c = I < 2 ? 2 : 0;
    auto P = [&](int p, int q) { return a[p][c] * a[q][c + 1]; };
    auto Pp = [&](int p, int q) { return a[q][c] * a[p][c + 1]; };
    const T e0 = a[r0][m], e1 = a[r1][m], e2 = a[r2][m];
    T M;
    if constexpr (I < 2)
        M = ((((e0 * P(r1, r2) - e0 * Pp(r1, r2)) - e1 * P(r0, r2)) + e1 * Pp(r0, r2)) + e2 * P(r0, r1)) -
            e2 * Pp(r0, r1);
    else
        M = ((((e2 * P(r0, r1) - e1 * P(r0, r2)) - e2 * Pp(r0, r1)) + e0 * P(r1, r2)) + e1 * Pp(r0, r2)) -
            e0 * Pp(r1, r2);
    return ((I + J) & 1) ? -M : M;
}

// The adjugate and the determinant.
template <class T>
[[gnu::always_inline]] inline T adj4x64(const T (&a)[4][4], T (&adj)[4][4]) {
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        ((adj[K / 4][K % 4] = cofactor4<K / 4, K % 4>(a)), ...);
    }(std::make_index_sequence<16>{});
    return (a[0][0] * adj[0][0] + a[2][0] * adj[0][2]) + (a[1][0] * adj[0][1] + a[3][0] * adj[0][3]);
}

// ---- order 4, 32f: four positions at a time ----------------------------------

// Four positions of one register: for one matrix a __m128 (Reg4), for lanes
// four lane vectors (Quad). sg and tu permute the positions.
struct Reg4 {
    __m128 v;
};
inline Reg4 quad(float x0, float x1, float x2, float x3) { return {_mm_setr_ps(x0, x1, x2, x3)}; }
inline Reg4 sg(Reg4 x) { return {_mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(2, 3, 0, 1))}; }  // (x1, x0, x3, x2)
inline Reg4 tu(Reg4 x) { return {_mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(1, 0, 3, 2))}; }  // (x2, x3, x0, x1)
inline Reg4 operator*(Reg4 a, Reg4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Reg4 operator+(Reg4 a, Reg4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Reg4 operator-(Reg4 a, Reg4 b) { return {_mm_sub_ps(a.v, b.v)}; }
struct Parts4 {
    alignas(16) float e[4];
};
inline Parts4 parts(Reg4 x) {
    Parts4 p;
    _mm_store_ps(p.e, x.v);
    return p;
}

template <class V>
struct Quad {
    V e[4];
};
template <class V>
Quad<V> quad(V x0, V x1, V x2, V x3) {
    return {{x0, x1, x2, x3}};
}
template <class V>
Quad<V> sg(const Quad<V>& x) {
    return {{x.e[1], x.e[0], x.e[3], x.e[2]}};
}
template <class V>
Quad<V> tu(const Quad<V>& x) {
    return {{x.e[2], x.e[3], x.e[0], x.e[1]}};
}
template <class V, class Op>
Quad<V> eachPosition(const Quad<V>& a, const Quad<V>& b, Op op) {
    return {{op(a.e[0], b.e[0]), op(a.e[1], b.e[1]), op(a.e[2], b.e[2]), op(a.e[3], b.e[3])}};
}
template <class V>
Quad<V> operator*(const Quad<V>& a, const Quad<V>& b) {
    return eachPosition(a, b, [](V x, V y) { return x * y; });
}
template <class V>
Quad<V> operator+(const Quad<V>& a, const Quad<V>& b) {
    return eachPosition(a, b, [](V x, V y) { return x + y; });
}
template <class V>
Quad<V> operator-(const Quad<V>& a, const Quad<V>& b) {
    return eachPosition(a, b, [](V x, V y) { return x - y; });
}
template <class V>
const Quad<V>& parts(const Quad<V>& x) {
    return x;
}

// The adjugate rows R[i] (position j: adjugate (i, j)) from the source
// columns, and the determinant.
template <class Q, class T>
[[gnu::always_inline]] inline T adj4x32(const T (&a)[4][4], Q (&R)[4]) {
    const Q K0 = quad(a[0][0], a[1][0], a[2][0], a[3][0]);
    const Q K1 = quad(a[2][1], a[3][1], a[0][1], a[1][1]);
    const Q K2 = quad(a[0][2], a[1][2], a[2][2], a[3][2]);
    const Q K2p = tu(K2);
    const Q K3 = quad(a[2][3], a[3][3], a[0][3], a[1][3]);
    const Q E = sg(tu(K1) * K3);
    const Q F = sg(K1 * K2);
    const Q G0 = sg(K2 * K3);
    const Q G = tu(G0);
    const Q H = tu(F);
    const Q I = tu(E);
    R[0] = (K2p * E + ((K3 * F + (K1 * G - K1 * G0)) - K3 * H)) - K2p * I;
    const auto q = parts(K0 * R[0]);
    const T det = (q.e[3] + q.e[1]) + (q.e[2] + q.e[0]);
    const Q N = sg(K2p * K0);
    const Q O = sg(K0 * K3);
    const Q Y = tu(O);
    const Q W1 = G * K0 - K0 * G0;
    const Q Z = tu(N);
    R[1] = (K3 * N + (K2p * Y + (tu(W1) - K2p * O))) - K3 * Z;
    const Q U = sg(K0 * K1);
    const Q V = tu(U);
    const Q W2 = I * K0 - K0 * E;
    R[2] = (K1 * O + (K3 * V - (K3 * U + tu(W2)))) - Y * K1;
    const Q W3 = H * K0 - K0 * F;
    R[3] = K1 * Z + (((K2p * U - tu(W3)) - V * K2p) - K1 * N);
    return det;
}

// ---- 32f orders 5 and 6: the inverse's border rows and columns ----------------

// The elimination step at the pivot (p, p), with r its reciprocal, that
// leaves a 4x4 Schur complement: the multipliers l[i] = E[i][p] * r and S,
// the rows and columns after p.
template <int N, class T>
[[gnu::always_inline]] inline void schur4(const T (&E)[N][N], int p, T r, T (&l)[N], T (&S)[4][4]) {
    for (int i = p + 1; i < N; ++i) l[i] = E[i][p] * r;
    for (int i = p + 1; i < N; ++i)
        for (int j = p + 1; j < N; ++j) S[i - p - 1][j - p - 1] = E[i][j] - E[p][j] * l[i];
}

// Order 5, from the inverse X[1..4][1..4] of the Schur complement: column 0
// and row 0, given the pivot row M[0], the multipliers l and the pivot's
// reciprocal r (before the pivot column's exchange is undone).
template <class T>
[[gnu::always_inline]] inline void border5(const T (&M)[5][5], const T (&l)[5], T r, T (&X)[5][5]) {
    for (int i = 1; i < 5; ++i)
        X[i][0] = ((X[i][1] * (-l[1]) + X[i][2] * (-l[2])) + X[i][3] * (-l[3])) + X[i][4] * (-l[4]);
    for (int j = 1; j < 5; ++j)
        X[0][j] = -((((M[0][1] * X[1][j] + M[0][2] * X[2][j]) + M[0][3] * X[3][j]) + M[0][4] * X[4][j]) * r);
    X[0][0] = r - ((((X[1][0] * M[0][1] + X[2][0] * M[0][2]) + X[3][0] * M[0][3]) + X[4][0] * M[0][4]) * r);
}

// Order 6, from the inverse X[2..5][2..5] of the Schur complement: columns 0
// and 1, then rows 1 and 0, given the first pivot row M[0], the eliminated
// second pivot row B[1], the multipliers l and m of the two steps and the
// pivots' reciprocals r1 and r2.
template <class T>
[[gnu::always_inline]] inline void border6(const T (&M)[6][6], const T (&B)[6][6], const T (&l)[6], const T (&m)[6],
                                           T r1, T r2, T (&X)[6][6]) {
    T c[6];
    for (int i = 2; i < 6; ++i) c[i] = l[i] - l[1] * m[i];
    for (int i = 2; i < 6; ++i) {
        static constexpr int kEven[4] = {2, 3, 4, 5}, kOdd[4] = {3, 4, 5, 2};
        const int* js = (i == 2 || i == 4) ? kEven : kOdd;
        T s0 = X[i][js[0]] * (-c[js[0]]), s1 = X[i][js[0]] * (-m[js[0]]);
        for (int t = 1; t < 4; ++t) {
            s0 = s0 + X[i][js[t]] * (-c[js[t]]);
            s1 = s1 + X[i][js[t]] * (-m[js[t]]);
        }
        X[i][0] = s0;
        X[i][1] = s1;
    }
    const T zero(0.0f), one(1.0f);
    X[1][0] = (((((zero - X[2][0] * B[1][2]) - X[3][0] * B[1][3]) - X[4][0] * B[1][4]) - X[5][0] * B[1][5]) - l[1]) *
              r2;
    X[1][1] = ((((one - X[2][1] * B[1][2]) - X[3][1] * B[1][3]) - X[4][1] * B[1][4]) - X[5][1] * B[1][5]) * r2;
    for (int q = 2; q < 6; ++q)
        X[1][q] = ((((-B[1][2] * X[2][q]) - B[1][3] * X[3][q]) - B[1][4] * X[4][q]) - B[1][5] * X[5][q]) * r2;
    for (int q = 0; q < 2; ++q) {
        const T first = q == 0 ? one : zero;
        X[0][q] = (((((first - X[1][q] * M[0][1]) - X[2][q] * M[0][2]) - X[3][q] * M[0][3]) - X[4][q] * M[0][4]) -
                   X[5][q] * M[0][5]) *
                  r1;
    }
    for (int q = 2; q < 6; ++q)
        X[0][q] = (((((-M[0][1] * X[1][q]) - X[2][q] * M[0][2]) - X[3][q] * M[0][3]) - X[4][q] * M[0][4]) -
                   X[5][q] * M[0][5]) *
                  r1;
}

}  // namespace
}  // namespace qel::inv
