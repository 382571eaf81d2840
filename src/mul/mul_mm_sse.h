// SSE fixed-order paths of the contiguous products and the packed 4x4
// product. Each lane holds one destination element and runs the same
// sequence of single products and sums as the portable code, so the bits
// are the same; only several elements advance at once.
#pragma once
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "mul_mm_loops.h"

namespace qel::mul::sse {

// ---- single precision ----------------------------------------------------

// Columns of a row as one vector: four columns as they lie; three columns
// as lanes (c0, c1, c1, c2), read as two overlapping pairs and written as
// c0 and the pair (c1, c2), so nothing past the row is touched, no lane
// holds a value that is not in the row, and no shuffle is needed.
template <int W>
inline __m128 loadCols(const float* p) {
    if constexpr (W == 4) {
        return _mm_loadu_ps(p);
    } else {
        const __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
        return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(p + 1));
    }
}

template <int W>
inline void storeCols(float* p, __m128 v) {
    if constexpr (W == 4) {
        _mm_storeu_ps(p, v);
    } else {
        _mm_store_ss(p, v);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + 1), v);
    }
}

// Fixed order S of the contiguous 32f kernels mm, tm and tt. Lane c of
// V(k) is b(k, c) for the first four columns: row k of src2 as stored for
// mm and tm, column k of its first rows (transposed in registers) for tt.
// a(i, k) is read from row i of src1 (mm) or column i (tm, tt).
template <int S, bool T1, bool T2>
void fixedRows32f(const float* src1, int rs1, const float* src2, int rs2, float* dst, int rsd) {
    constexpr int W = S < 4 ? S : 4;
    const auto a = oriented<T1>(MatDense<const float>{src1, rs1});
    const MatDense<const float> s2{src2, rs2};
    const auto b = oriented<T2>(s2);
    const MatDense<float> d{dst, rsd};

    __m128 v[S];
    if constexpr (!T2) {
        QEL_UNROLL_ORDERS for (int k = 0; k < S; ++k) v[k] = loadCols<W>(s2.row(k));
    } else {
        // Lane c of V(k) is src2(c, k): transpose the first rows. With three
        // rows the lanes are rows (0, 1, 1, 2), and columns (0, 1, 1, 2) come out.
        __m128 r0 = loadCols<W>(s2.row(0)), r1 = loadCols<W>(s2.row(1));
        __m128 r2 = W == 4 ? loadCols<W>(s2.row(2)) : r1, r3 = loadCols<W>(s2.row(W - 1));
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        v[0] = r0, v[1] = r1, v[2] = W == 4 ? r2 : r3;
        if constexpr (W == 4) v[3] = r3;
        QEL_UNROLL_ORDERS for (int k = 4; k < S; ++k)
            v[k] = _mm_setr_ps(s2.at(0, k), s2.at(1, k), s2.at(2, k), s2.at(3, k));
    }

    // Columns 0..W-1 of every row (all rows for S <= 5, rows 0..5 first for 6).
    QEL_UNROLL_ORDERS for (int i = 0; i < S; ++i) {
        __m128 acc = _mm_mul_ps(_mm_set1_ps(a.at(i, 0)), v[0]);
        QEL_UNROLL_ORDERS for (int k = 1; k < S; ++k) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(a.at(i, k)), v[k]));
        if constexpr (S == 5) {
            const float c4 = dotInOrder<float, true>(a, b, i, 4, 5);
            storeCols<W>(d.row(i), acc);
            d.at(i, 4) = c4;
        } else {
            storeCols<W>(d.row(i), acc);
        }
    }

    if constexpr (S == 6) {
        // Columns 4 and 5, two rows a vector: lanes (i,4) (i,5) (i+1,4) (i+1,5).
        __m128 w[6];
        QEL_UNROLL_ORDERS for (int k = 0; k < 6; ++k) {
            __m128 pair;
            if constexpr (!T2) pair = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(s2.row(k) + 4));
            else pair = _mm_setr_ps(s2.at(4, k), s2.at(5, k), 0.0f, 0.0f);
            w[k] = _mm_movelh_ps(pair, pair);
        }
        QEL_UNROLL_ORDERS for (int i = 0; i < 6; i += 2) {
            auto rows = [&](int k) { return _mm_movelh_ps(_mm_set1_ps(a.at(i, k)), _mm_set1_ps(a.at(i + 1, k))); };
            __m128 acc = _mm_mul_ps(rows(0), w[0]);
            QEL_UNROLL_ORDERS for (int k = 1; k < 6; ++k) acc = _mm_add_ps(acc, _mm_mul_ps(rows(k), w[k]));
            _mm_storel_pi(reinterpret_cast<__m64*>(d.row(i) + 4), acc);
            _mm_storeh_pi(reinterpret_cast<__m64*>(d.row(i + 1) + 4), acc);
        }
    }
}

// Packed row-major 4x4 product. All 32 source floats are loaded before the
// first store, so dst may be either source.
template <bool Aligned>
inline void mul4x4(const float* src1, const float* src2, float* dst) {
    auto load = [](const float* p) { return Aligned ? _mm_load_ps(p) : _mm_loadu_ps(p); };
    const __m128 b0 = load(src2), b1 = load(src2 + 4), b2 = load(src2 + 8), b3 = load(src2 + 12);
    const __m128 a[4] = {load(src1), load(src1 + 4), load(src1 + 8), load(src1 + 12)};
    __m128 r[4];
    QEL_UNROLL_ORDERS for (int i = 0; i < 4; ++i) {
        const __m128 x = a[i];
        __m128 t = _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 0, 0, 0)), b0);
        t = _mm_add_ps(t, _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 1, 1, 1)), b1));
        t = _mm_add_ps(t, _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 2, 2, 2)), b2));
        t = _mm_add_ps(t, _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 3, 3)), b3));
        r[i] = t;
    }
    QEL_UNROLL_ORDERS for (int i = 0; i < 4; ++i) {
        if constexpr (Aligned) _mm_store_ps(dst + 4 * i, r[i]);
        else _mm_storeu_ps(dst + 4 * i, r[i]);
    }
}

// ---- double precision ----------------------------------------------------

// Fixed order S of the contiguous 64f kernels: all of op2 held as column
// pairs (the last column alone for odd S), then each destination row from
// its S values of op1, two columns a vector, stored before the next row is
// read. Aligned: the pairs of src2 rows (mm, tm) and of dst rows are 16-byte
// aligned.
template <int S, bool T1, bool T2, bool Aligned>
void fixedRows64f(const double* src1, int rs1, const double* src2, int rs2, double* dst, int rsd) {
    constexpr int P = (S + 1) / 2;
    const auto a = oriented<T1>(MatDense<const double>{src1, rs1});
    const MatDense<const double> s2{src2, rs2};
    const MatDense<double> d{dst, rsd};

    __m128d bp[S][P];
    QEL_UNROLL_ORDERS for (int k = 0; k < S; ++k)
        QEL_UNROLL_ORDERS for (int p = 0; p < P; ++p) {
            const int j = 2 * p;
            if (j + 1 < S) {
                if constexpr (T2) bp[k][p] = _mm_setr_pd(s2.at(j, k), s2.at(j + 1, k));
                else if constexpr (Aligned) bp[k][p] = _mm_load_pd(&s2.at(k, j));
                else bp[k][p] = _mm_loadu_pd(&s2.at(k, j));
            } else {
                // the lone last column fills both lanes; the upper one is never stored
                bp[k][p] = _mm_load1_pd(T2 ? &s2.at(j, k) : &s2.at(k, j));
            }
        }

    QEL_UNROLL_ORDERS for (int i = 0; i < S; ++i) {
        __m128d ai[S];
        QEL_UNROLL_ORDERS for (int k = 0; k < S; ++k) ai[k] = _mm_set1_pd(a.at(i, k));
        QEL_UNROLL_ORDERS for (int p = 0; p < P; ++p) {
            __m128d acc = _mm_mul_pd(ai[0], bp[0][p]);
            QEL_UNROLL_ORDERS for (int k = 1; k < S; ++k) acc = _mm_add_pd(acc, _mm_mul_pd(ai[k], bp[k][p]));
            double* out = &d.at(i, 2 * p);
            if (2 * p + 1 < S) {
                if constexpr (Aligned) _mm_store_pd(out, acc);
                else _mm_storeu_pd(out, acc);
            } else {
                _mm_store_sd(out, acc);
            }
        }
    }
}

inline std::uintptr_t addressBits(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
inline std::uintptr_t addressBits(int v) { return static_cast<std::uintptr_t>(v); }

// True when every address and stride is a multiple of 16.
template <class... P>
inline bool allAligned16(P... v) {
    return ((addressBits(v) | ...) & 15) == 0;
}

}  // namespace qel::mul::sse
