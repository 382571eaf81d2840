// The fixed orders of the array products at the AVX2 width (mul_marr_fixed.h).
// Only this unit is built with AVX2: its helpers have internal linkage, so
// none of them stands in for an SSE function at link time.
#include "mul_marr_fixed.h"

#include <immintrin.h>

#include <cstring>
#include <type_traits>

namespace qel::mul::avx2 {
namespace {

template <class T>
using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;

template <class T>
inline T* objectAt(const FixedOperand<T>& o, int k) {
    Byte<T>* p = o.ptrs ? reinterpret_cast<Byte<T>*>(o.ptrs[k]) : reinterpret_cast<Byte<T>*>(o.base) + k * o.step;
    if (o.ptrs) p += o.step;
    return reinterpret_cast<T*>(p);
}

// Element (r, c) of a matrix with dense rows rs bytes apart.
template <class T>
inline T* elem(T* p, std::ptrdiff_t rs, int r, int c) {
    return reinterpret_cast<T*>(reinterpret_cast<Byte<T>*>(p) + r * rs) + c;
}

// x * y and x + y with x the first source, which gives x's NaN where both
// are NaN: one operand order, the one the 32f SSE rows take (the compiler
// would commute them freely).
#define QEL_FIRST(NAME, V, INSN)                                         \
    inline V NAME(V x, V y) {                                            \
        V r;                                                             \
        asm(INSN " %2, %1, %0" : "=x"(r) : "x"(x), "x"(y));              \
        return r;                                                        \
    }
QEL_FIRST(mulFirst, __m256d, "vmulpd")
QEL_FIRST(addFirst, __m256d, "vaddpd")
QEL_FIRST(mulFirst, __m128d, "vmulpd")
QEL_FIRST(addFirst, __m128d, "vaddpd")
QEL_FIRST(mulFirst, __m256, "vmulps")
QEL_FIRST(addFirst, __m256, "vaddps")
#undef QEL_FIRST

// ---- 64f: a row per register -------------------------------------------------

// op2(B) by rows: columns 0..3 (order 3: three, the fourth lane zero) and the
// columns from 4 as a pair (order 5: column 4 in both lanes).
template <int S>
struct Rows64 {
    __m256d lo[S];
    __m128d hi[S];
};

template <int S, bool T2>
inline Rows64<S> rowsOf(const double* p, std::ptrdiff_t rs) {
    Rows64<S> r;
    auto b = [&](int k, int j) { return T2 ? *elem(p, rs, j, k) : *elem(p, rs, k, j); };
    _Pragma("GCC unroll 8") for (int k = 0; k < S; ++k) {
        if constexpr (T2) {
            r.lo[k] = _mm256_setr_pd(b(k, 0), b(k, 1), b(k, 2), S > 3 ? b(k, 3) : 0.0);
            if constexpr (S == 5) r.hi[k] = _mm_set1_pd(b(k, 4));
            if constexpr (S == 6) r.hi[k] = _mm_setr_pd(b(k, 4), b(k, 5));
        } else {
            const double* row = elem(p, rs, k, 0);
            if constexpr (S == 3)
                r.lo[k] = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(row)), _mm_load_sd(row + 2), 1);
            else
                r.lo[k] = _mm256_loadu_pd(row);
            if constexpr (S == 5) r.hi[k] = _mm_loaddup_pd(row + 4);
            if constexpr (S == 6) r.hi[k] = _mm_loadu_pd(row + 4);
        }
    }
    return r;
}

// The rows of dst from op1(A) and the rows of op2(B) that lo(k) and hi(k)
// give (held in registers, or read where they are used).
// A whole AVX2 register at p by policy St, on a 32-byte boundary as one
// non-temporal store, else as halves.
template <Store St, class T, class R>
[[gnu::always_inline]] inline void store256(T* p, R r) {
    if constexpr (St == Store::Streaming) {
        if (reinterpret_cast<std::uintptr_t>(p) % 32 == 0) {
            if constexpr (sizeof(T) == 8) _mm256_stream_pd(p, r);
            else _mm256_stream_ps(p, r);
            return;
        }
        if constexpr (sizeof(T) == 8) {
            storePartAs<St, 2>(p, _mm256_castpd256_pd128(r));
            storePartAs<St, 2>(p + 2, _mm256_extractf128_pd(r, 1));
        } else {
            storePartAs<St, 4>(p, _mm256_castps256_ps128(r));
            storePartAs<St, 4>(p + 4, _mm256_extractf128_ps(r, 1));
        }
    } else {
        if constexpr (sizeof(T) == 8) _mm256_storeu_pd(p, r);
        else _mm256_storeu_ps(p, r);
    }
}

template <int S, bool T1, Store St, class Lo, class Hi>
[[gnu::always_inline]] inline void rowsTimes(const double* pa, std::ptrdiff_t rsa, Lo lo, Hi hi, double* pd,
                                             std::ptrdiff_t rsd) {
    auto a = [&](int i, int k) { return T1 ? elem(pa, rsa, k, i) : elem(pa, rsa, i, k); };
    _Pragma("GCC unroll 8") for (int i = 0; i < S; ++i) {
        __m256d x = _mm256_broadcast_sd(a(i, 0));
        __m256d acc = mulFirst(x, lo(0));
        __m128d acch = _mm_setzero_pd();
        if constexpr (S > 4) acch = mulFirst(_mm256_castpd256_pd128(x), hi(0));
        _Pragma("GCC unroll 8") for (int k = 1; k < S; ++k) {
            x = _mm256_broadcast_sd(a(i, k));
            acc = addFirst(mulFirst(x, lo(k)), acc);
            if constexpr (S > 4) acch = addFirst(mulFirst(_mm256_castpd256_pd128(x), hi(k)), acch);
        }
        double* row = elem(pd, rsd, i, 0);
        if constexpr (S == 3) {
            storePartAs<St, 2>(row, _mm256_castpd256_pd128(acc));
            storePartAs<St, 1>(row + 2, _mm256_extractf128_pd(acc, 1));
        } else {
            store256<St>(row, acc);
        }
        if constexpr (S == 5) storePartAs<St, 1>(row + 4, acch);
        if constexpr (S == 6) storePartAs<St, 2>(row + 4, acch);
    }
}

template <int S, bool T1, bool T2, Store St>
void fixed64(const FixedOperand<const double>& ra, const FixedOperand<const double>& rb,
             const FixedOperand<double>& rd, int count) {
    // Copies: the stores cannot reach them.
    const FixedOperand<const double> a = ra, b = rb;
    const FixedOperand<double> d = rd;
    // All of B_k is read before the first store to dst_k: a row of B read
    // after a store to the same place in a page waits for it.
    auto times = [&](int k, const Rows64<S>& h) __attribute__((always_inline)) {
        rowsTimes<S, T1, St>(
            objectAt(a, k), a.rowStride, [&](int j) { return h.lo[j]; }, [&](int j) { return h.hi[j]; },
            objectAt(d, k), d.rowStride);
    };
    if (!b.ptrs && b.step == 0) {
        const Rows64<S> held = rowsOf<S, T2>(b.base, b.rowStride);
        for (int k = 0; k < count; ++k) times(k, held);
    } else {
        for (int k = 0; k < count; ++k) times(k, rowsOf<S, T2>(objectAt(b, k), b.rowStride));
    }
}

// ---- 32f order 4: two rows per register ----------------------------------------

// Row k of op2(B) in both halves.
template <bool T2>
inline void rows32(const float* p, std::ptrdiff_t rs, __m256 v[4]) {
    if constexpr (T2) {
        __m128 r0 = _mm_loadu_ps(elem(p, rs, 0, 0)), r1 = _mm_loadu_ps(elem(p, rs, 1, 0));
        __m128 r2 = _mm_loadu_ps(elem(p, rs, 2, 0)), r3 = _mm_loadu_ps(elem(p, rs, 3, 0));
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        v[0] = _mm256_set_m128(r0, r0), v[1] = _mm256_set_m128(r1, r1);
        v[2] = _mm256_set_m128(r2, r2), v[3] = _mm256_set_m128(r3, r3);
    } else {
        _Pragma("GCC unroll 4") for (int k = 0; k < 4; ++k)
            v[k] = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(elem(p, rs, k, 0)));
    }
}

// Lanes 0..3 a(i, k), lanes 4..7 a(i + 1, k): x[2 * k + i / 2] for the row
// pairs (0, 1) and (2, 3).
template <bool T1>
inline void pairsOf(const float* pa, std::ptrdiff_t rsa, __m256 x[8]) {
    _Pragma("GCC unroll 2") for (int i = 0; i < 4; i += 2) {
        if constexpr (T1) {
            // a(i, k) and a(i + 1, k) are neighbours in stored row k
            const __m256i pick = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
            _Pragma("GCC unroll 4") for (int k = 0; k < 4; ++k) {
                // the two floats as one 8-byte word: a float row need not be 8-byte aligned
                double word;
                std::memcpy(&word, elem(pa, rsa, k, i), sizeof word);
                const __m256 pair = _mm256_castpd_ps(_mm256_set1_pd(word));
                x[2 * k + i / 2] = _mm256_permutevar8x32_ps(pair, pick);
            }
        } else {
            const __m256 rows = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(elem(pa, rsa, i, 0))),
                                                     _mm_loadu_ps(elem(pa, rsa, i + 1, 0)), 1);
            x[i / 2] = _mm256_permute_ps(rows, 0x00), x[2 + i / 2] = _mm256_permute_ps(rows, 0x55);
            x[4 + i / 2] = _mm256_permute_ps(rows, 0xaa), x[6 + i / 2] = _mm256_permute_ps(rows, 0xff);
        }
    }
}

template <Store St>
inline void pairsTimes(const __m256 x[8], const __m256 v[4], float* pd, std::ptrdiff_t rsd) {
    _Pragma("GCC unroll 2") for (int p = 0; p < 2; ++p) {
        __m256 acc = mulFirst(x[p], v[0]);
        _Pragma("GCC unroll 4") for (int k = 1; k < 4; ++k) acc = addFirst(mulFirst(x[2 * k + p], v[k]), acc);
        // dense rows: the row pair as one register
        if constexpr (St == Store::Streaming) store256<St>(elem(pd, rsd, 2 * p, 0), acc);
        else {
            _mm_storeu_ps(elem(pd, rsd, 2 * p, 0), _mm256_castps256_ps128(acc));
            _mm_storeu_ps(elem(pd, rsd, 2 * p + 1, 0), _mm256_extractf128_ps(acc, 1));
        }
    }
}

template <bool T1, bool T2, Store St>
void fixed32x4(const FixedOperand<const float>& ra, const FixedOperand<const float>& rb,
               const FixedOperand<float>& rd, int count) {
    const FixedOperand<const float> a = ra, b = rb;
    const FixedOperand<float> d = rd;
    __m256 x[8], v[4];
    if (!b.ptrs && b.step == 0) {
        rows32<T2>(b.base, b.rowStride, v);
        for (int k = 0; k < count; ++k) {
            pairsOf<T1>(objectAt(a, k), a.rowStride, x);
            pairsTimes<St>(x, v, objectAt(d, k), d.rowStride);
        }
    } else if (!a.ptrs && a.step == 0) {
        pairsOf<T1>(a.base, a.rowStride, x);
        for (int k = 0; k < count; ++k) {
            rows32<T2>(objectAt(b, k), b.rowStride, v);
            pairsTimes<St>(x, v, objectAt(d, k), d.rowStride);
        }
    } else {
        for (int k = 0; k < count; ++k) {
            pairsOf<T1>(objectAt(a, k), a.rowStride, x);
            rows32<T2>(objectAt(b, k), b.rowStride, v);
            pairsTimes<St>(x, v, objectAt(d, k), d.rowStride);
        }
    }
}

// ---- 32f orders 5 and 6: a row per register ---------------------------------------

// Row k of op2(B) in lanes 0..S-1, the others zero: read masked, so that
// nothing past a row is touched.
template <int S, bool T2>
inline void rowsOf32(const float* p, std::ptrdiff_t rs, __m256 v[S]) {
    if constexpr (T2) {
        alignas(32) float held[S][8] = {};
        _Pragma("GCC unroll 8") for (int k = 0; k < S; ++k)
            _Pragma("GCC unroll 8") for (int j = 0; j < S; ++j) held[k][j] = *elem(p, rs, j, k);
        _Pragma("GCC unroll 8") for (int k = 0; k < S; ++k) v[k] = _mm256_load_ps(held[k]);
    } else {
        const __m256i mask = _mm256_setr_epi32(-1, -1, -1, -1, -1, S > 5 ? -1 : 0, 0, 0);
        _Pragma("GCC unroll 8") for (int k = 0; k < S; ++k) v[k] = _mm256_maskload_ps(elem(p, rs, k, 0), mask);
    }
}

template <int S, bool T1, Store St>
inline void rowsTimes32(const float* pa, std::ptrdiff_t rsa, const __m256 v[S], float* pd, std::ptrdiff_t rsd) {
    auto a = [&](int i, int k) { return T1 ? elem(pa, rsa, k, i) : elem(pa, rsa, i, k); };
    _Pragma("GCC unroll 8") for (int i = 0; i < S; ++i) {
        __m256 acc = mulFirst(_mm256_broadcast_ss(a(i, 0)), v[0]);
        _Pragma("GCC unroll 8") for (int k = 1; k < S; ++k)
            acc = addFirst(mulFirst(_mm256_broadcast_ss(a(i, k)), v[k]), acc);
        float* row = elem(pd, rsd, i, 0);
        storePartAs<St, 4>(row, _mm256_castps256_ps128(acc));
        storePartAs<St, S - 4>(row + 4, _mm256_extractf128_ps(acc, 1));
    }
}

template <int S, bool T1, bool T2, Store St>
void fixed32(const FixedOperand<const float>& ra, const FixedOperand<const float>& rb,
             const FixedOperand<float>& rd, int count) {
    const FixedOperand<const float> a = ra, b = rb;
    const FixedOperand<float> d = rd;
    __m256 v[S];
    if (!b.ptrs && b.step == 0) {
        rowsOf32<S, T2>(b.base, b.rowStride, v);
        for (int k = 0; k < count; ++k) rowsTimes32<S, T1, St>(objectAt(a, k), a.rowStride, v, objectAt(d, k), d.rowStride);
    } else {
        for (int k = 0; k < count; ++k) {
            rowsOf32<S, T2>(objectAt(b, k), b.rowStride, v);
            rowsTimes32<S, T1, St>(objectAt(a, k), a.rowStride, v, objectAt(d, k), d.rowStride);
        }
    }
}

}  // namespace

template <class T, int S, bool T1, bool T2>
void fixedObjects(const FixedOperand<const T>& a, const FixedOperand<const T>& b, const FixedOperand<T>& d,
                  int count) {
    fixedStores<T, S>(a, b, d, count, [](auto s, const auto& a, const auto& b, const auto& d, int n) {
        constexpr Store St = decltype(s)::value;
        if constexpr (sizeof(T) == 8) fixed64<S, T1, T2, St>(a, b, d, n);
        else if constexpr (S == 4) fixed32x4<T1, T2, St>(a, b, d, n);
        else fixed32<S, T1, T2, St>(a, b, d, n);
    });
}

QEL_FIXED_ORDERS_4_TO_6(float)
QEL_FIXED_OBJECTS(double, 3)
QEL_FIXED_ORDERS_4_TO_6(double)

}  // namespace qel::mul::avx2
