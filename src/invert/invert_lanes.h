// Array inversion of orders 3 to 6 several matrices at a time, one matrix
// per lane: every lane performs exactly the operations the one-matrix kernel
// of its route performs, so each result keeps its bits. A lane whose matrix
// fails its threshold or leaves the range (and so would take the rescaled
// retry) is not stored: the group stops there and the caller hands that
// matrix to the one-matrix kernel.
//
// Included by the inversion call units (SSE width) and invert_lanes_avx2.cpp (AVX2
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

#include "invert/invert_closed.h"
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

// The groups at the AVX2 width, instantiated in invert_lanes_avx2.cpp and
// called only where simd::useAvx2() holds. Arguments as invertGroups below.
template <class T, int N, Seq S>
struct Avx2Groups {
    static int run(const Objects<const T>& src, const Objects<T>& dst, int k, int count, int align, bool checkEach);
};

namespace {

template <class V>
using MaskOf = simd::Mask<typename V::Elem, typename V::Width>;

// The refined reciprocals of the 32f contiguous kernels, lane by lane; the
// division where the one-matrix form divides.
template <class V>
V refinedRcp3(V x) {
    const V r = simd::rcpEstimate(x);
    const V zero = simd::zero<float, typename V::Width>();
    return select(r == zero, V(1.0f) / x, (r + r) - (x * r) * r);
}
template <class V>
V refinedRcp4(V x) {
    const V r = simd::rcpEstimate(x);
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

template <class V, int N>
void scaleAll(const V (&adj)[N][N], V r, V (&x)[N][N]) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) x[i][j] = adj[i][j] * r;
}

// ---- the closed forms and the scheme (invert_closed.h, invert_cofactor.h) ----

// The cofactor scheme (one division): the route of the 32f strided order 3
// and of the 64f orders 5 and 6.
template <int N, class V>
MaskOf<V> invertScheme(const V (&a)[N][N], V (&x)[N][N]) {
    V det, adj[N][N];
    adjugate<N, Scheme::Single>(a, det, adj);
    const V r = V(typename V::Elem(1)) / det;
    scaleAll(adj, r, x);
    return passes(det, threshold<typename V::Elem>(N, 2), r, x);
}

// The closed form of the contiguous kernels.
template <class V>
MaskOf<V> invert3Contig(const V (&a)[3][3], V (&x)[3][3]) {
    V adj[3][3];
    adj3(a, adj);
    const V det = det3(a, adj);
    if constexpr (kIs32f<V>) {
        const V r = refinedRcp3(det);
        scaleAll(adj, r, x);
        return passes(det, threshold<float>(3, 2), r, x);
    } else {
        const V r = V(1.0) / det;
        scaleAll(adj, r, x);
        return passes(det, threshold<double>(3, 4), r, x);
    }
}

template <class V>
MaskOf<V> invert4Contig32(const V (&a)[4][4], V (&x)[4][4]) {
    Quad<V> R[4];
    const V det = adj4x32(a, R);
    const V r = refinedRcp4(det);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) x[i][j] = R[i].e[j] * r;
    return passes(det, threshold<float>(4, 2), r, x);
}

template <class V>
MaskOf<V> invert4Contig64(const V (&a)[4][4], V (&x)[4][4]) {
    V adj[4][4];
    const V det = adj4x64(a, adj);
    const V r = V(1.0) / det;
    scaleAll(adj, r, x);
    return passes(det, threshold<double>(4, 4), r, x);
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

// Entry c of the sequence at(t), t = c..N-1, and the lane's chosen entry
// (is[t]) exchanged.
template <int N, class V, class At>
void exchange(At at, int c, const MaskOf<V> (&is)[N]) {
    const V old = at(c);
    V v = old;
    for (int t = c + 1; t < N; ++t) v = select(is[t], at(t), v);
    for (int t = c + 1; t < N; ++t) at(t) = select(is[t], old, at(t));
    at(c) = v;
}
// Columns c and the lane's pivot column exchanged in rows from..N-1.
template <int N, class V>
void swapColumns(V (&m)[N][N], int from, int c, const MaskOf<V> (&is)[N]) {
    for (int i = from; i < N; ++i) exchange<N, V>([&](int t) -> V& { return m[i][t]; }, c, is);
}
template <int N, class V>
void swapRows(V (&m)[N][N], int c, const MaskOf<V> (&is)[N]) {
    for (int j = 0; j < N; ++j) exchange<N, V>([&](int t) -> V& { return m[t][j]; }, c, is);
}

// The first step of the 32f orders 5 and 6: is the lanes' pivot column of
// row 0, M the source with columns 0 and the pivot column exchanged, r the
// pivot's refined reciprocal; the lanes whose pivot passes t and whose
// reciprocal is normal.
template <int N, class V>
MaskOf<V> firstPivot(const V (&a)[N][N], int last, float t, MaskOf<V> (&is)[N], V (&M)[N][N], V& r) {
    pivotColumn<N>(a[0], 0, last, is);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) M[i][j] = a[i][j];
    swapColumns(M, 0, 0, is);
    const MaskOf<V> ok = passesTest(M[0][0], t);
    r = refinedRcp4(M[0][0]);
    return ok & normalLanes(r);
}

// The inverse of the 4x4 Schur complement S into the last four rows and
// columns of x: the lanes whose determinant passes t and whose reciprocal is
// normal.
template <int N, class V>
MaskOf<V> invertSchur4(const V (&S)[4][4], float t, V (&x)[N][N]) {
    Quad<V> R[4];
    const V det = adj4x32(S, R);
    const MaskOf<V> ok = passesTest(det, t);
    const V r = refinedRcp4(det);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) x[N - 4 + i][N - 4 + j] = R[i].e[j] * r;
    return ok & normalLanes(r);
}

template <class V>
MaskOf<V> invert5Contig32(const V (&a)[5][5], V (&x)[5][5]) {
    const float T = threshold<float>(5, 2);
    MaskOf<V> is[5];
    V M[5][5], r;
    MaskOf<V> ok = firstPivot(a, 3, T, is, M, r);  // column 4 only when strictly largest
    V l[5], S[4][4];
    schur4(M, 0, r, l, S);
    ok = ok & invertSchur4(S, T, x);
    border5(M, l, r, x);
    swapRows(x, 0, is);
    return ok & finiteLanes(x);
}

template <class V>
MaskOf<V> invert6Contig32(const V (&a)[6][6], V (&x)[6][6]) {
    const float T = threshold<float>(6, 2);
    MaskOf<V> is1[6], is2[6];
    V M[6][6], r1;
    MaskOf<V> ok = firstPivot(a, 5, T, is1, M, r1);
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
    schur4(B, 1, r2, m, S);
    V (&X)[6][6] = x;
    ok = ok & invertSchur4(S, T, X);
    border6(M, B, l, m, r1, r2, X);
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

// Kept beside simd.h's row moves: inlined here into the group loop, which
// the general ones are not at these sizes (a third of the 64f order-5 time
// went to their calls).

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

// Each row i of an N x N matrix in pieces of PN columns from c0, n of them
// inside the matrix (the last piece of a row may be short).
template <int N, int PN, class F>
[[gnu::always_inline]] inline void eachPiece(F f) {
    for (int i = 0; i < N; ++i)
        for (int c0 = 0; c0 < N; c0 += PN) f(i, c0, N - c0 < PN ? N - c0 : PN);
}
// Element c0 of the row rowOffset bytes past a matrix's first element.
template <class T>
[[gnu::always_inline]] inline T* pieceAt(T* m, std::ptrdiff_t rowOffset, int c0) {
    using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(m) + rowOffset) + c0;
}

// 3x3 matrices whose rows are packed (nine elements in a row) move by three
// pieces of four elements a matrix, elements 0-3, 4-7 and 5-8, and 4x4
// transposes: 32f in 16-byte pieces (two such blocks per AVX2 register),
// 64f in 32-byte ones at the AVX2 width; a third to a half of the moves of
// three-element rows.
inline __m128 lastOf4(const __m128 (&r)[4]) {
    return _mm_castpd_ps(_mm_unpackhi_pd(_mm_castps_pd(_mm_unpackhi_ps(r[0], r[1])),
                                         _mm_castps_pd(_mm_unpackhi_ps(r[2], r[3]))));
}
#if defined(__AVX2__)
inline void transposePieces(__m256 (&r)[4]) {
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    r[0] = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t2)));
    r[1] = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t2)));
    r[2] = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t1), _mm256_castps_pd(t3)));
    r[3] = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t1), _mm256_castps_pd(t3)));
}
inline __m256 lastOf4(const __m256 (&r)[4]) {
    return _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(_mm256_unpackhi_ps(r[0], r[1])),
                                               _mm256_castps_pd(_mm256_unpackhi_ps(r[2], r[3]))));
}
inline void transposePieces(__m256d (&r)[4]) {
    const __m256d t0 = _mm256_unpacklo_pd(r[0], r[1]), t1 = _mm256_unpackhi_pd(r[0], r[1]);
    const __m256d t2 = _mm256_unpacklo_pd(r[2], r[3]), t3 = _mm256_unpackhi_pd(r[2], r[3]);
    r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}
inline __m256d lastOf4(const __m256d (&r)[4]) {
    return _mm256_permute2f128_pd(_mm256_unpackhi_pd(r[0], r[1]), _mm256_unpackhi_pd(r[2], r[3]), 0x31);
}
#endif

// Whether packed 3x3 rows take the pieces at this width.
template <class V>
inline constexpr bool kPackedPieces = std::is_same_v<typename V::Elem, float> || V::kCount == 4;

// Lanes q (and q + 4 in the upper half of a 32f AVX2 register).
template <class V>
[[gnu::always_inline]] inline typename V::Reg packedPiece(const typename V::Elem* const* rows, int q, int off) {
#if defined(__AVX2__)
    if constexpr (std::is_same_v<typename V::Reg, __m256>) return _mm256_loadu2_m128(rows[q + 4] + off, rows[q] + off);
    else if constexpr (std::is_same_v<typename V::Reg, __m256d>) return _mm256_loadu_pd(rows[q] + off);
    else
#endif
        return _mm_loadu_ps(rows[q] + off);
}
template <class V>
[[gnu::always_inline]] inline void storePacked(typename V::Elem* const* rows, int q, int off, typename V::Reg x) {
#if defined(__AVX2__)
    if constexpr (std::is_same_v<typename V::Reg, __m256>)
        return _mm256_storeu2_m128(rows[q + 4] + off, rows[q] + off, x);
    else if constexpr (std::is_same_v<typename V::Reg, __m256d>) return _mm256_storeu_pd(rows[q] + off, x);
    else
#endif
        return _mm_storeu_ps(rows[q] + off, x);
}

template <class V>
[[gnu::always_inline]] inline void loadPacked3(const typename V::Elem* const* rows, V (&m)[3][3]) {
    using R = typename V::Reg;
    R a[4], b[4], c[4];
    for (int q = 0; q < 4; ++q) {
        a[q] = packedPiece<V>(rows, q, 0);
        b[q] = packedPiece<V>(rows, q, 4);
        c[q] = packedPiece<V>(rows, q, 5);
    }
    transposePieces(a);
    transposePieces(b);
    m[0][0] = V{a[0]}, m[0][1] = V{a[1]}, m[0][2] = V{a[2]}, m[1][0] = V{a[3]};
    m[1][1] = V{b[0]}, m[1][2] = V{b[1]}, m[2][0] = V{b[2]}, m[2][1] = V{b[3]};
    m[2][2] = V{lastOf4(c)};
}
// Elements 5-7 are written twice, with the same values, after 4-7.
template <class V>
[[gnu::always_inline]] inline void storePacked3(const V (&m)[3][3], typename V::Elem* const* rows) {
    using R = typename V::Reg;
    R a[4] = {m[0][0].v, m[0][1].v, m[0][2].v, m[1][0].v};
    R b[4] = {m[1][1].v, m[1][2].v, m[2][0].v, m[2][1].v};
    R c[4] = {m[1][2].v, m[2][0].v, m[2][1].v, m[2][2].v};
    transposePieces(a);
    transposePieces(b);
    transposePieces(c);
    for (int q = 0; q < 4; ++q) {
        storePacked<V>(rows, q, 0, a[q]);
        storePacked<V>(rows, q, 4, b[q]);
        storePacked<V>(rows, q, 5, c[q]);
    }
}

// m[i][j] lane l = element (i, j) of the matrix at rows[l] (row stride rs
// bytes); reads exactly those elements.
template <int N, class V>
void loadLanes(const typename V::Elem* const* rows, std::ptrdiff_t rs, V (&m)[N][N]) {
    using T = typename V::Elem;
    constexpr int PN = 16 / int(sizeof(T)), B = V::kCount / PN;
    eachPiece<N, PN>([&](int i, int c0, int n) {
        PieceOf<T> cols[PN][B];
        for (int b = 0; b < B; ++b) {
            PieceOf<T> r[PN];
            for (int q = 0; q < PN; ++q) r[q] = loadPiece(pieceAt(rows[b * PN + q], i * rs, c0), n);
            transposePieces(r);
            for (int t = 0; t < PN; ++t) cols[t][b] = r[t];
        }
        for (int t = 0; t < n; ++t) m[i][c0 + t] = join(cols[t]);
    });
}
// The inverse: writes exactly the N x N elements of each matrix.
template <int N, class V>
void storeLanes(const V (&m)[N][N], typename V::Elem* const* rows, std::ptrdiff_t rs) {
    using T = typename V::Elem;
    constexpr int PN = 16 / int(sizeof(T)), B = V::kCount / PN;
    eachPiece<N, PN>([&](int i, int c0, int n) {
        PieceOf<T> cols[PN][B];
        for (int t = 0; t < PN; ++t) split(t < n ? m[i][c0 + t] : m[i][c0], cols[t]);
        for (int b = 0; b < B; ++b) {
            PieceOf<T> r[PN];
            for (int t = 0; t < PN; ++t) r[t] = cols[t][b];
            transposePieces(r);
            for (int q = 0; q < PN; ++q) storePiece(pieceAt(rows[b * PN + q], i * rs, c0), r[q], n);
        }
    });
}

// The moves of a group: packed 3x3 rows inline in the group loop.
template <int N, class V>
[[gnu::always_inline]] inline void lanesIn(const typename V::Elem* const* rows, std::ptrdiff_t rs, V (&m)[N][N]) {
    if constexpr (N == 3 && kPackedPieces<V>)
        if (rs == 3 * std::ptrdiff_t(sizeof(typename V::Elem))) return loadPacked3(rows, m);
    loadLanes<N>(rows, rs, m);
}
template <int N, class V>
[[gnu::always_inline]] inline void lanesOut(const V (&m)[N][N], typename V::Elem* const* rows, std::ptrdiff_t rs) {
    if constexpr (N == 3 && kPackedPieces<V>)
        if (rs == 3 * std::ptrdiff_t(sizeof(typename V::Elem))) return storePacked3(m, rows);
    storeLanes<N>(m, rows, rs);
}

// ---- groups -------------------------------------------------------------------

template <class T>
T* objectAt(const Objects<T>& o, int m) {
    using B = std::conditional_t<std::is_const_v<T>, const char, char>;
    B* p = o.list ? reinterpret_cast<B*>(o.list[m]) + o.shift : reinterpret_cast<B*>(o.base) + m * o.objStride;
    return reinterpret_cast<T*>(p);
}

// Objects k .. k+L-1: a strided side steps from the first by the stride.
template <int L, class T>
[[gnu::always_inline]] inline void objectsAt(const Objects<T>& o, int k, T* (&p)[L]) {
    using B = std::conditional_t<std::is_const_v<T>, const char, char>;
    if (o.list) {
        for (int l = 0; l < L; ++l) p[l] = reinterpret_cast<T*>(reinterpret_cast<B*>(o.list[k + l]) + o.shift);
        return;
    }
    B* b = reinterpret_cast<B*>(o.base) + k * o.objStride;
    for (int l = 0; l < L; ++l, b += o.objStride) p[l] = reinterpret_cast<T*>(b);
}

// Bytes an n x n matrix spans from its first element.
template <class T>
std::uintptr_t extent(int n, std::ptrdiff_t rowStride) {
    return std::uintptr_t((n - 1) * rowStride) + std::uintptr_t(n) * sizeof(T);
}

// True when the destinations of the first L lanes of a group of order n
// overlap neither each other nor another lane's source, so loading all lanes
// before storing any gives what one matrix after another gives. A lane's own
// source may be its destination where `own` is set.
template <class T>
bool separate(int n, int L, const T* const* s, std::ptrdiff_t srs, T* const* d, std::ptrdiff_t drs, bool own = true) {
    const std::uintptr_t es = extent<T>(n, srs), ed = extent<T>(n, drs);
    std::uintptr_t sLo = UINTPTR_MAX, sHi = 0, dLo = UINTPTR_MAX, dHi = 0;
    bool inPlace = own && srs == drs;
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
template <class T, int N, int L>
bool separate(const T* const (&s)[L], std::ptrdiff_t srs, T* const (&d)[L], std::ptrdiff_t drs) {
    return separate<T>(N, L, s, srs, d, drs);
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
    // local copies: the stores may alias the descriptions, which the
    // compiler would then read again after each group
    const Objects<const T> so = src;
    const Objects<T> dO = dst;
    for (; count - k >= L; k += L) {
        const T* s[L];
        T* d[L];
        objectsAt(so, k, s);
        objectsAt(dO, k, d);
        if (checkEach && !separate<T, N, L>(s, so.rowStride, d, dO.rowStride)) return k;
        V a[N][N], x[N][N];
        lanesIn<N>(s, so.rowStride, a);
        const int ok = simd::bits(invertLanes<N, S>(a, x));
        if (ok == (1 << L) - 1) {
            lanesOut<N>(x, d, dO.rowStride);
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
