// Register-width policies of the Cholesky lane kernels: one matrix (or
// vector) per lane, 4 x 32f or 2 x 64f with SSE, 8 x 32f or 4 x 64f with
// AVX2. Besides the element-wise operations, each policy moves W rows of C
// adjacent elements into C registers (register j holds element j of every
// row) and back, by transposes in registers, touching exactly C elements
// per row. The AVX2 policies are used only in the translation unit built
// for AVX2.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <type_traits>

// Internal linkage: the AVX2 unit's copies never stand in for the SSE ones.
namespace qel::chol::width {
namespace {

using Off = std::ptrdiff_t;

// ---- 128-bit pieces: the first K (1..4) floats or (1..2) doubles ------------

template <int K>
inline __m128 loadPart(const float* p) {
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
        if constexpr (K == 3) _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
    }
}
template <int K>
inline __m128d loadPart(const double* p) {
    if constexpr (K >= 2) return _mm_loadu_pd(p);
    else return _mm_load_sd(p);
}
template <int K>
inline void storePart(double* p, __m128d v) {
    if constexpr (K >= 2) _mm_storeu_pd(p, v);
    else _mm_store_sd(p, v);
}

inline void transpose4(__m128& a, __m128& b, __m128& c, __m128& d) { _MM_TRANSPOSE4_PS(a, b, c, d); }

template <class T>
inline T* atBytes(T* p, Off bytes) {
    return reinterpret_cast<T*>(reinterpret_cast<std::conditional_t<std::is_const_v<T>, const char, char>*>(p) +
                                bytes);
}

// ---- SSE ---------------------------------------------------------------------

struct Sse32 {
    using T = float;
    using R = __m128;
    static constexpr int W = 4;
    static R set1(T x) { return _mm_set1_ps(x); }
    static R add(R a, R b) { return _mm_add_ps(a, b); }
    static R sub(R a, R b) { return _mm_sub_ps(a, b); }
    static R mul(R a, R b) { return _mm_mul_ps(a, b); }
    static R div(R a, R b) { return _mm_div_ps(a, b); }
    static R sqrt(R a) { return _mm_sqrt_ps(a); }
    static R rsqrtEstimate(R a) { return _mm_rsqrt_ps(a); }
    static R abs(R a) { return _mm_and_ps(a, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))); }
    static int le(R a, R b) { return _mm_movemask_ps(_mm_cmple_ps(a, b)); }
    static int lt(R a, R b) { return _mm_movemask_ps(_mm_cmplt_ps(a, b)); }
    static int eq(R a, R b) { return _mm_movemask_ps(_mm_cmpeq_ps(a, b)); }
    static void spill(T* p, R a) { _mm_storeu_ps(p, a); }
    static R fill(const T* p) { return _mm_loadu_ps(p); }

    // out[j] lane l = rows[l][j], j < C (C up to 8).
    template <int C>
    static void loadRows(const T* const* rows, R* out) {
        loadBlock<C, 0>(rows, out);
        if constexpr (C > 4) loadBlock<C - 4, 4>(rows, out + 4);
    }
    template <int C>
    static void storeRows(T* const* rows, const R* in) {
        storeBlock<C, 0>(rows, in);
        if constexpr (C > 4) storeBlock<C - 4, 4>(rows, in + 4);
    }

private:
    template <int C, int At>
    static void loadBlock(const T* const* rows, R* out) {
        constexpr int K = C < 4 ? C : 4;
        R r[4];
        for (int l = 0; l < 4; ++l) r[l] = loadPart<K>(rows[l] + At);
        transpose4(r[0], r[1], r[2], r[3]);
        for (int j = 0; j < K; ++j) out[j] = r[j];
    }
    template <int C, int At>
    static void storeBlock(T* const* rows, const R* in) {
        constexpr int K = C < 4 ? C : 4;
        R r[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
        for (int j = 0; j < K; ++j) r[j] = in[j];
        transpose4(r[0], r[1], r[2], r[3]);
        for (int l = 0; l < 4; ++l) storePart<K>(rows[l] + At, r[l]);
    }
};

struct Sse64 {
    using T = double;
    using R = __m128d;
    static constexpr int W = 2;
    static R set1(T x) { return _mm_set1_pd(x); }
    static R add(R a, R b) { return _mm_add_pd(a, b); }
    static R sub(R a, R b) { return _mm_sub_pd(a, b); }
    static R mul(R a, R b) { return _mm_mul_pd(a, b); }
    static R div(R a, R b) { return _mm_div_pd(a, b); }
    static R sqrt(R a) { return _mm_sqrt_pd(a); }
    static int le(R a, R b) { return _mm_movemask_pd(_mm_cmple_pd(a, b)); }
    static void spill(T* p, R a) { _mm_storeu_pd(p, a); }
    static R fill(const T* p) { return _mm_loadu_pd(p); }

    template <int C>
    static void loadRows(const T* const* rows, R* out) {
        for (int j = 0; j + 1 < C; j += 2) {
            const R a = _mm_loadu_pd(rows[0] + j), b = _mm_loadu_pd(rows[1] + j);
            out[j] = _mm_unpacklo_pd(a, b);
            out[j + 1] = _mm_unpackhi_pd(a, b);
        }
        if constexpr (C % 2 == 1) out[C - 1] = _mm_loadh_pd(_mm_load_sd(rows[0] + C - 1), rows[1] + C - 1);
    }
    template <int C>
    static void storeRows(T* const* rows, const R* in) {
        for (int j = 0; j + 1 < C; j += 2) {
            _mm_storeu_pd(rows[0] + j, _mm_unpacklo_pd(in[j], in[j + 1]));
            _mm_storeu_pd(rows[1] + j, _mm_unpackhi_pd(in[j], in[j + 1]));
        }
        if constexpr (C % 2 == 1) {
            _mm_store_sd(rows[0] + C - 1, in[C - 1]);
            _mm_storeh_pd(rows[1] + C - 1, in[C - 1]);
        }
    }
};

// ---- AVX2 (only inside the AVX2 translation unit) -----------------------------

#if defined(__AVX2__)

struct Avx32 {
    using T = float;
    using R = __m256;
    static constexpr int W = 8;
    static R set1(T x) { return _mm256_set1_ps(x); }
    static R add(R a, R b) { return _mm256_add_ps(a, b); }
    static R sub(R a, R b) { return _mm256_sub_ps(a, b); }
    static R mul(R a, R b) { return _mm256_mul_ps(a, b); }
    static R div(R a, R b) { return _mm256_div_ps(a, b); }
    static R sqrt(R a) { return _mm256_sqrt_ps(a); }
    static R rsqrtEstimate(R a) { return _mm256_rsqrt_ps(a); }
    static R abs(R a) { return _mm256_and_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff))); }
    static int le(R a, R b) { return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_LE_OS)); }
    static int lt(R a, R b) { return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_LT_OS)); }
    static int eq(R a, R b) { return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_EQ_OQ)); }
    static void spill(T* p, R a) { _mm256_storeu_ps(p, a); }
    static R fill(const T* p) { return _mm256_loadu_ps(p); }

    // Rows l and l + 4 share a register (low and high half); the 4 x 4
    // transpose then runs in both halves at once.
    template <int C>
    static void loadRows(const T* const* rows, R* out) {
        loadBlock<C, 0>(rows, out);
        if constexpr (C > 4) loadBlock<C - 4, 4>(rows, out + 4);
    }
    template <int C>
    static void storeRows(T* const* rows, const R* in) {
        storeBlock<C, 0>(rows, in);
        if constexpr (C > 4) storeBlock<C - 4, 4>(rows, in + 4);
    }

private:
    static void transpose(R* r) {
        const R t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
        const R t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
        r[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        r[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        r[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        r[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }
    template <int C, int At>
    static void loadBlock(const T* const* rows, R* out) {
        constexpr int K = C < 4 ? C : 4;
        R r[4];
        for (int l = 0; l < 4; ++l)
            r[l] = _mm256_insertf128_ps(_mm256_castps128_ps256(loadPart<K>(rows[l] + At)),
                                        loadPart<K>(rows[l + 4] + At), 1);
        transpose(r);
        for (int j = 0; j < K; ++j) out[j] = r[j];
    }
    template <int C, int At>
    static void storeBlock(T* const* rows, const R* in) {
        constexpr int K = C < 4 ? C : 4;
        R r[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        for (int j = 0; j < K; ++j) r[j] = in[j];
        transpose(r);
        for (int l = 0; l < 4; ++l) {
            storePart<K>(rows[l] + At, _mm256_castps256_ps128(r[l]));
            storePart<K>(rows[l + 4] + At, _mm256_extractf128_ps(r[l], 1));
        }
    }
};

struct Avx64 {
    using T = double;
    using R = __m256d;
    static constexpr int W = 4;
    static R set1(T x) { return _mm256_set1_pd(x); }
    static R add(R a, R b) { return _mm256_add_pd(a, b); }
    static R sub(R a, R b) { return _mm256_sub_pd(a, b); }
    static R mul(R a, R b) { return _mm256_mul_pd(a, b); }
    static R div(R a, R b) { return _mm256_div_pd(a, b); }
    static R sqrt(R a) { return _mm256_sqrt_pd(a); }
    static int le(R a, R b) { return _mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_LE_OS)); }
    static void spill(T* p, R a) { _mm256_storeu_pd(p, a); }
    static R fill(const T* p) { return _mm256_loadu_pd(p); }

    // Rows l and l + 2 share a register (low and high half).
    template <int C>
    static void loadRows(const T* const* rows, R* out) {
        for (int j = 0; j < C; j += 2) {
            const R u = _mm256_insertf128_pd(_mm256_castpd128_pd256(piece(rows[0] + j, C - j)), piece(rows[2] + j, C - j), 1);
            const R v = _mm256_insertf128_pd(_mm256_castpd128_pd256(piece(rows[1] + j, C - j)), piece(rows[3] + j, C - j), 1);
            out[j] = _mm256_unpacklo_pd(u, v);
            if (j + 1 < C) out[j + 1] = _mm256_unpackhi_pd(u, v);
        }
    }
    template <int C>
    static void storeRows(T* const* rows, const R* in) {
        for (int j = 0; j < C; j += 2) {
            const R hi = j + 1 < C ? in[j + 1] : _mm256_setzero_pd();
            const R u = _mm256_unpacklo_pd(in[j], hi), v = _mm256_unpackhi_pd(in[j], hi);
            put(rows[0] + j, _mm256_castpd256_pd128(u), C - j);
            put(rows[2] + j, _mm256_extractf128_pd(u, 1), C - j);
            put(rows[1] + j, _mm256_castpd256_pd128(v), C - j);
            put(rows[3] + j, _mm256_extractf128_pd(v, 1), C - j);
        }
    }

private:
    static __m128d piece(const T* p, int left) { return left >= 2 ? _mm_loadu_pd(p) : _mm_load_sd(p); }
    static void put(T* p, __m128d v, int left) {
        if (left >= 2) _mm_storeu_pd(p, v);
        else _mm_store_sd(p, v);
    }
};

#endif

}  // namespace
}  // namespace qel::chol::width
