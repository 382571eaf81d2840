// Packed 2x2 matrices (the four elements adjacent, row by row) into lanes and
// back: m[i][j] lane l = element (i, j) of the matrix at at[l]. One load or
// store per matrix (two for 64f at the SSE width) and a register transpose,
// exactly the four elements of each matrix touched.
#pragma once
#include "simd.h"

namespace qel::simd {
// The namespace name comes from a macro, so units built with different values get distinct symbols
// for these inline functions instead of sharing one at link time.
inline namespace QEL_ISA_NAMESPACE {

// Row l of the 4x4 block is the whole matrix at at[l], so its transpose collects element k of the
// four matrices in register k, which becomes m[k / 2][k % 2]. All four pointers must be readable,
// even if a caller needs fewer lanes; the loads accept any alignment.
inline void loadPacked2(const float* const* at, Vec<float, Sse> (&m)[2][2]) {
    __m128 r0 = _mm_loadu_ps(at[0]), r1 = _mm_loadu_ps(at[1]), r2 = _mm_loadu_ps(at[2]), r3 = _mm_loadu_ps(at[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    m[0][0].v = r0, m[0][1].v = r1, m[1][0].v = r2, m[1][1].v = r3;
}
// A 4x4 transpose is its own inverse, so the macro used for loading also restores the matrices.
// Stores run in lane order: if two pointers are equal, the higher lane's matrix remains.
inline void storePacked2(const Vec<float, Sse> (&m)[2][2], float* const* at) {
    __m128 r0 = m[0][0].v, r1 = m[0][1].v, r2 = m[1][0].v, r3 = m[1][1].v;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(at[0], r0), _mm_storeu_ps(at[1], r1), _mm_storeu_ps(at[2], r2), _mm_storeu_ps(at[3], r3);
}
// A register holds one matrix row here: a0 and a1 are the first rows of the two matrices, b0 and
// b1 the second.
inline void loadPacked2(const double* const* at, Vec<double, Sse> (&m)[2][2]) {
    const __m128d a0 = _mm_loadu_pd(at[0]), b0 = _mm_loadu_pd(at[0] + 2);
    const __m128d a1 = _mm_loadu_pd(at[1]), b1 = _mm_loadu_pd(at[1] + 2);
    m[0][0].v = _mm_unpacklo_pd(a0, a1), m[0][1].v = _mm_unpackhi_pd(a0, a1);
    m[1][0].v = _mm_unpacklo_pd(b0, b1), m[1][1].v = _mm_unpackhi_pd(b0, b1);
}
// The low unpack gathers lane 0 for at[0], the high unpack lane 1 for at[1].
inline void storePacked2(const Vec<double, Sse> (&m)[2][2], double* const* at) {
    _mm_storeu_pd(at[0], _mm_unpacklo_pd(m[0][0].v, m[0][1].v));
    _mm_storeu_pd(at[0] + 2, _mm_unpacklo_pd(m[1][0].v, m[1][1].v));
    _mm_storeu_pd(at[1], _mm_unpackhi_pd(m[0][0].v, m[0][1].v));
    _mm_storeu_pd(at[1] + 2, _mm_unpackhi_pd(m[1][0].v, m[1][1].v));
}

#if defined(__AVX2__)
// Matrices l and l + 4 share a 256-bit row; the in-lane transpose leaves
// lane l of each result at position l.
inline void loadPacked2(const float* const* at, Vec<float, Avx2> (&m)[2][2]) {
    __m256 r[4];
    // The cast leaves the upper half undefined until the insert fills it with matrix l + 4.
    for (int l = 0; l < 4; ++l)
        r[l] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(at[l])), _mm_loadu_ps(at[l + 4]), 1);
    // With matrix l as a, b, c, d, the low half of t0 is a0 a1 b0 b1 and that of t1 is c0 c1 d0
    // d1.
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    // Joins a0 a1 with a2 a3 below and a4 a5 with a6 a7 above, giving lanes 0 to 7 in order.
    m[0][0].v = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    m[0][1].v = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    m[1][0].v = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    m[1][1].v = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}
inline void storePacked2(const Vec<float, Avx2> (&m)[2][2], float* const* at) {
    const __m256 t0 = _mm256_unpacklo_ps(m[0][0].v, m[0][1].v), t1 = _mm256_unpackhi_ps(m[0][0].v, m[0][1].v);
    const __m256 t2 = _mm256_unpacklo_ps(m[1][0].v, m[1][1].v), t3 = _mm256_unpackhi_ps(m[1][0].v, m[1][1].v);
    __m256 r[4];
    r[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    r[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    r[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    r[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    // Each r[l] now holds matrix l below and matrix l + 4 above.
    for (int l = 0; l < 4; ++l) {
        _mm_storeu_ps(at[l], _mm256_castps256_ps128(r[l]));
        _mm_storeu_ps(at[l + 4], _mm256_extractf128_ps(r[l], 1));
    }
}
inline void loadPacked2(const double* const* at, Vec<double, Avx2> (&m)[2][2]) {
    const __m256d r0 = _mm256_loadu_pd(at[0]), r1 = _mm256_loadu_pd(at[1]);
    const __m256d r2 = _mm256_loadu_pd(at[2]), r3 = _mm256_loadu_pd(at[3]);
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    // t0 is a0 a1 c0 c1 and t2 is a2 a3 c2 c3, so 0x20 joins the low halves into a0 to a3, and
    // 0x31 the high halves into c0 to c3.
    m[0][0].v = _mm256_permute2f128_pd(t0, t2, 0x20);
    m[0][1].v = _mm256_permute2f128_pd(t1, t3, 0x20);
    m[1][0].v = _mm256_permute2f128_pd(t0, t2, 0x31);
    m[1][1].v = _mm256_permute2f128_pd(t1, t3, 0x31);
}
// Undoes the load in reverse, halves first: t0 becomes a0 a1 c0 c1 and t1 b0 b1 d0 d1, which
// unpack to a0 b0 c0 d0 for at[0].
inline void storePacked2(const Vec<double, Avx2> (&m)[2][2], double* const* at) {
    const __m256d t0 = _mm256_permute2f128_pd(m[0][0].v, m[1][0].v, 0x20);
    const __m256d t2 = _mm256_permute2f128_pd(m[0][0].v, m[1][0].v, 0x31);
    const __m256d t1 = _mm256_permute2f128_pd(m[0][1].v, m[1][1].v, 0x20);
    const __m256d t3 = _mm256_permute2f128_pd(m[0][1].v, m[1][1].v, 0x31);
    _mm256_storeu_pd(at[0], _mm256_unpacklo_pd(t0, t1));
    _mm256_storeu_pd(at[1], _mm256_unpackhi_pd(t0, t1));
    _mm256_storeu_pd(at[2], _mm256_unpacklo_pd(t2, t3));
    _mm256_storeu_pd(at[3], _mm256_unpackhi_pd(t2, t3));
}
#endif

}  // inline namespace
}  // namespace qel::simd
