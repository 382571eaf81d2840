// What the Cholesky lane kernels need beyond the lane layer, per register
// width: the 32f reciprocal square root estimate, and rows of C adjacent
// elements (C = 1 .. 6, fewer than a register may hold) moved into lanes and
// back by transposes in registers, touching exactly C elements per row with
// partial loads and stores instead of a staging buffer. The AVX2 versions
// exist only in the unit built for AVX2; everything here has internal linkage.
#pragma once
#include <immintrin.h>

#include "simd.h"

namespace qel::chol::width {
namespace {

using simd::Vec;

// ---- 128-bit pieces: the first K (1..4) floats or (1..2) doubles ------------

template <int K>
inline __m128 loadPart(const float* p) {
    // For K = 3 the 8-byte load brings p[0] and p[1], and movelh puts the single p[2] in the upper
    // half, giving {p0, p1, p2, 0}. Lanes past K are zero, and p[K] is never read, so a row may
    // end at the last byte of its memory.
    if constexpr (K >= 4) return _mm_loadu_ps(p);
    else if constexpr (K == 3)
        return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                             _mm_load_ss(p + 2));
    else if constexpr (K == 2) return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    else return _mm_load_ss(p);
}
template <int K>
inline void storePart(float* p, __m128 v) {
    if constexpr (K >= 4) {
        _mm_storeu_ps(p, v);
    } else {
        if constexpr (K >= 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
        else _mm_store_ss(p, v);
        // movehl brings lane 2 down to lane 0, where store_ss can write it; p[3] keeps its value.
        if constexpr (K == 3) _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
    }
}
// Here the count is a run-time argument: left is what remains of the row, and any value from 2 up
// means a full pair. With left = 1 the upper lane is zeroed.
inline __m128d loadPart(const double* p, int left) { return left >= 2 ? _mm_loadu_pd(p) : _mm_load_sd(p); }
inline void storePart(double* p, __m128d v, int left) {
    if (left >= 2) _mm_storeu_pd(p, v);
    else _mm_store_sd(p, v);
}

// Only the register widths specialised below can be used; any other W is an incomplete type and
// fails to compile.
template <class W>
struct Rows;

// ---- SSE: 4 x 32f, 2 x 64f ------------------------------------------------------

inline Vec<float, simd::Sse> rsqrtEstimate(Vec<float, simd::Sse> a) { return Vec<float, simd::Sse>{_mm_rsqrt_ps(a.v)}; }

template <>
struct Rows<simd::Sse> {
    // out[j] lane l = rows[l][j], j < C.
    template <int C>
    static void load(const float* const* rows, Vec<float, simd::Sse>* out) {
        block<C, 0>(rows, out);
        // C = 6 splits into columns 0 to 3 here above and block<2, 4> for columns 4 and 5, which
        // land in out[4] and out[5].
        if constexpr (C > 4) block<C - 4, 4>(rows, out + 4);
    }
    template <int C>
    static void store(float* const* rows, const Vec<float, simd::Sse>* in) {
        put<C, 0>(rows, in);
        if constexpr (C > 4) put<C - 4, 4>(rows, in + 4);
    }
    template <int C>
    static void load(const double* const* rows, Vec<double, simd::Sse>* out) {
        for (int j = 0; j < C; j += 2) {
            // For C = 5, j runs 0, 2, 4 with 5, 3 and 1 elements left, so the last step reads one
            // double per row.
            const __m128d a = loadPart(rows[0] + j, C - j), b = loadPart(rows[1] + j, C - j);
            out[j].v = _mm_unpacklo_pd(a, b);
            // At the last step of an odd C there is no column j + 1, and out need only hold C
            // vectors.
            if (j + 1 < C) out[j + 1].v = _mm_unpackhi_pd(a, b);
        }
    }
    template <int C>
    static void store(double* const* rows, const Vec<double, simd::Sse>* in) {
        for (int j = 0; j < C; j += 2) {
            // With an odd C, in[C] is not read; a zero takes its place and lands in the upper
            // lane, which storePart leaves unwritten when left is 1.
            const __m128d hi = j + 1 < C ? in[j + 1].v : _mm_setzero_pd();
            storePart(rows[0] + j, _mm_unpacklo_pd(in[j].v, hi), C - j);
            storePart(rows[1] + j, _mm_unpackhi_pd(in[j].v, hi), C - j);
        }
    }

private:
    template <int C, int At>
    static void block(const float* const* rows, Vec<float, simd::Sse>* out) {
        // K is the number of columns this block handles, capped at one register; the caller passes
        // the columns beyond four to a second block.
        constexpr int K = C < 4 ? C : 4;
        __m128 r[4];
        for (int l = 0; l < 4; ++l) r[l] = loadPart<K>(rows[l] + At);
        // Before this r[l] holds row l; afterwards r[j] holds column j with row l in lane l. For K
        // < 4 the registers from r[K] on hold only the padding zeros and are dropped.
        _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
        for (int j = 0; j < K; ++j) out[j].v = r[j];
    }
    template <int C, int At>
    static void put(float* const* rows, const Vec<float, simd::Sse>* in) {
        constexpr int K = C < 4 ? C : 4;
        // The transpose reads all four registers, so those without an input vector must be set.
        // Their zeros end up in lanes K and above, which storePart<K> does not write.
        __m128 r[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
        for (int j = 0; j < K; ++j) r[j] = in[j].v;
        _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
        for (int l = 0; l < 4; ++l) storePart<K>(rows[l] + At, r[l]);
    }
};

// ---- AVX2: 8 x 32f, 4 x 64f ----------------------------------------------------

#if defined(__AVX2__)

inline Vec<float, simd::Avx2> rsqrtEstimate(Vec<float, simd::Avx2> a) {
    return Vec<float, simd::Avx2>{_mm256_rsqrt_ps(a.v)};
}

// Row l and row l + 4 (32f) or l + 2 (64f) share a register, one per half,
// so the 4 x 4 (2 x 2) transpose of the SSE width runs in both halves at once.
template <>
struct Rows<simd::Avx2> {
    template <int C>
    static void load(const float* const* rows, Vec<float, simd::Avx2>* out) {
        block<C, 0>(rows, out);
        if constexpr (C > 4) block<C - 4, 4>(rows, out + 4);
    }
    template <int C>
    static void store(float* const* rows, const Vec<float, simd::Avx2>* in) {
        put<C, 0>(rows, in);
        if constexpr (C > 4) put<C - 4, 4>(rows, in + 4);
    }
    template <int C>
    static void load(const double* const* rows, Vec<double, simd::Avx2>* out) {
        for (int j = 0; j < C; j += 2) {
            // The 256-bit unpacks work inside each 128-bit half, so rows 0 and 2 share u and rows
            // 1 and 3 share v. unpacklo then gives column j as rows 0, 1, 2, 3 in lane order;
            // pairing 0 with 1 would leave the lanes out of order.
            const __m256d u = pair(loadPart(rows[0] + j, C - j), loadPart(rows[2] + j, C - j));
            const __m256d v = pair(loadPart(rows[1] + j, C - j), loadPart(rows[3] + j, C - j));
            out[j].v = _mm256_unpacklo_pd(u, v);
            if (j + 1 < C) out[j + 1].v = _mm256_unpackhi_pd(u, v);
        }
    }
    template <int C>
    static void store(double* const* rows, const Vec<double, simd::Avx2>* in) {
        for (int j = 0; j < C; j += 2) {
            const __m256d hi = j + 1 < C ? in[j + 1].v : _mm256_setzero_pd();
            // The same pairing backwards: u holds row 0 in its low half and row 2 in its high
            // half, v rows 1 and 3, hence the 0, 2, 1, 3 order of the stores.
            const __m256d u = _mm256_unpacklo_pd(in[j].v, hi), v = _mm256_unpackhi_pd(in[j].v, hi);
            storePart(rows[0] + j, _mm256_castpd256_pd128(u), C - j);
            storePart(rows[2] + j, _mm256_extractf128_pd(u, 1), C - j);
            storePart(rows[1] + j, _mm256_castpd256_pd128(v), C - j);
            storePart(rows[3] + j, _mm256_extractf128_pd(v, 1), C - j);
        }
    }

private:
    // The cast leaves the upper half undefined; the insert overwrites it at once.
    static __m256d pair(__m128d lo, __m128d hi) { return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1); }
    // In each half, with rows a, b, c, d: t0 = a0 b0 a1 b1 and t2 = c0 d0 c1 d1, so the first
    // shuffle gives a0 b0 c0 d0 and the second a1 b1 c1 d1. A transpose undoes itself, so block
    // and put share it.
    static void transpose(__m256* r) {
        const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
        r[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        r[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        r[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        r[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }
    template <int C, int At>
    static void block(const float* const* rows, Vec<float, simd::Avx2>* out) {
        constexpr int K = C < 4 ? C : 4;
        __m256 r[4];
        // All eight row pointers are read whatever C is, so each must be valid for C elements.
        for (int l = 0; l < 4; ++l)
            r[l] = _mm256_insertf128_ps(_mm256_castps128_ps256(loadPart<K>(rows[l] + At)),
                                        loadPart<K>(rows[l + 4] + At), 1);
        transpose(r);
        for (int j = 0; j < K; ++j) out[j].v = r[j];
    }
    template <int C, int At>
    static void put(float* const* rows, const Vec<float, simd::Avx2>* in) {
        constexpr int K = C < 4 ? C : 4;
        __m256 r[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        for (int j = 0; j < K; ++j) r[j] = in[j].v;
        transpose(r);
        for (int l = 0; l < 4; ++l) {
            // After the transpose, the low half of r[l] is row l and the high half row l + 4, the
            // reverse of the loading in block.
            storePart<K>(rows[l] + At, _mm256_castps256_ps128(r[l]));
            storePart<K>(rows[l + 4] + At, _mm256_extractf128_ps(r[l], 1));
        }
    }
};

#endif

}  // namespace
}  // namespace qel::chol::width
