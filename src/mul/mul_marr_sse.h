// SSE fixed orders of the array products where the single-matrix rows
// leave throughput unused or read src2 after the first store: 32f orders 5
// and 6 with src2 as stored, and 64f orders 3 to 6. Each lane is one
// destination element and runs the same sequence of rounded products and
// sums as the portable code ((p0 + p1) + p2) + ..., so the bits are the same.
#pragma once
#include <emmintrin.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include "mul_mm_loops.h"

namespace qel::mul::sse {

// 32f order 6, src2 used as stored. Pass 1: columns 0..3 of each row from
// broadcasts of the row's op1 values. Pass 2: columns 4 and 5 of two rows a
// vector, (i,4) (i,5) (i+1,4) (i+1,5); the op1 values of both rows come from
// pair loads and one shuffle each instead of two broadcasts and a merge.
template <bool T1>
void fixed6x6f(const float* src1, int rs1, const float* src2, int rs2, float* dst, int rsd) {
    const auto a = oriented<T1>(MatDense<const float>{src1, rs1});
    const MatDense<const float> s1{src1, rs1}, s2{src2, rs2};
    const MatDense<float> d{dst, rsd};
    auto pairAt = [](const float* p) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)); };

    __m128 v[6], w[6];
    QEL_UNROLL_ORDERS for (int k = 0; k < 6; ++k) {
        v[k] = _mm_loadu_ps(s2.row(k));
        const __m128 p = pairAt(s2.row(k) + 4);
        w[k] = _mm_movelh_ps(p, p);
    }

    QEL_UNROLL_ORDERS for (int i = 0; i < 6; ++i) {
        __m128 acc = _mm_mul_ps(_mm_set1_ps(a.at(i, 0)), v[0]);
        QEL_UNROLL_ORDERS for (int k = 1; k < 6; ++k) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(a.at(i, k)), v[k]));
        _mm_storeu_ps(d.row(i), acc);
    }

    QEL_UNROLL_ORDERS for (int i = 0; i < 6; i += 2) {
        __m128 u[6];
        if constexpr (T1) {
            // a(i, k) and a(i+1, k) are neighbours in stored row k
            QEL_UNROLL_ORDERS for (int k = 0; k < 6; ++k) {
                const __m128 p = pairAt(s1.row(k) + i);
                u[k] = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 0, 0));
            }
        } else {
            // (a(i,k), a(i,k+1), a(i+1,k), a(i+1,k+1)) serves k and k+1
            QEL_UNROLL_ORDERS for (int k = 0; k < 6; k += 2) {
                const __m128 q = _mm_loadh_pi(pairAt(s1.row(i) + k), reinterpret_cast<const __m64*>(s1.row(i + 1) + k));
                u[k] = _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 2, 0, 0));
                u[k + 1] = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 1, 1));
            }
        }
        __m128 acc = _mm_mul_ps(u[0], w[0]);
        QEL_UNROLL_ORDERS for (int k = 1; k < 6; ++k) acc = _mm_add_ps(acc, _mm_mul_ps(u[k], w[k]));
        _mm_storel_pi(reinterpret_cast<__m64*>(d.row(i) + 4), acc);
        _mm_storeh_pi(reinterpret_cast<__m64*>(d.row(i + 1) + 4), acc);
    }
}

// 32f order 5, src2 used as stored: columns 0..3 of a row in one vector,
// column 4 as one scalar chain; all of src2 is held before the first store.
template <bool T1>
void fixed5x5f(const float* src1, int rs1, const float* src2, int rs2, float* dst, int rsd) {
    const auto a = oriented<T1>(MatDense<const float>{src1, rs1});
    const MatDense<const float> s2{src2, rs2};
    const MatDense<float> d{dst, rsd};
    __m128 v[5];
    float c4[5];
    QEL_UNROLL_ORDERS for (int k = 0; k < 5; ++k) {
        v[k] = _mm_loadu_ps(s2.row(k));
        c4[k] = s2.row(k)[4];
    }
    QEL_UNROLL_ORDERS for (int i = 0; i < 5; ++i) {
        float x = a.at(i, 0);
        __m128 acc = _mm_mul_ps(_mm_set1_ps(x), v[0]);
        float last = x * c4[0];
        QEL_UNROLL_ORDERS for (int k = 1; k < 5; ++k) {
            x = a.at(i, k);
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(x), v[k]));
            last = last + x * c4[k];
        }
        _mm_storeu_ps(d.row(i), acc);
        d.at(i, 4) = last;
    }
}

// 64f order 3, src2 used as stored or transposed. Columns 0 and 1 of each
// row as one pair; column 2 of rows 0 and 1 as one pair over (a(0,k),
// a(1,k)); element (2, 2) alone. All of both sources is read before the
// first store, so dst may be either source.
template <bool T1, bool T2>
void fixed3x3d(const double* src1, int rs1, const double* src2, int rs2, double* dst, int rsd) {
    const auto a = oriented<T1>(MatDense<const double>{src1, rs1});
    const auto b = oriented<T2>(MatDense<const double>{src2, rs2});
    const MatDense<const double> s1{src1, rs1};
    const MatDense<double> d{dst, rsd};

    __m128d bp[3], b2[3];
    QEL_UNROLL_ORDERS for (int k = 0; k < 3; ++k) {
        bp[k] = T2 ? _mm_setr_pd(b.at(k, 0), b.at(k, 1)) : _mm_loadu_pd(&b.at(k, 0));
        b2[k] = _mm_loaddup_pd(&b.at(k, 2));
    }

    __m128d row[3];
    QEL_UNROLL_ORDERS for (int i = 0; i < 3; ++i) {
        row[i] = _mm_mul_pd(_mm_loaddup_pd(&a.at(i, 0)), bp[0]);
        QEL_UNROLL_ORDERS for (int k = 1; k < 3; ++k)
            row[i] = _mm_add_pd(row[i], _mm_mul_pd(_mm_loaddup_pd(&a.at(i, k)), bp[k]));
    }
    auto rows01 = [&](int k) {
        if constexpr (T1) return _mm_loadu_pd(&s1.at(k, 0));  // a(0,k), a(1,k) are stored row k
        else return _mm_loadh_pd(_mm_load_sd(&a.at(0, k)), &a.at(1, k));
    };
    __m128d col2 = _mm_mul_pd(rows01(0), b2[0]);
    QEL_UNROLL_ORDERS for (int k = 1; k < 3; ++k) col2 = _mm_add_pd(col2, _mm_mul_pd(rows01(k), b2[k]));
    __m128d last = _mm_mul_sd(_mm_load_sd(&a.at(2, 0)), b2[0]);
    QEL_UNROLL_ORDERS for (int k = 1; k < 3; ++k) last = _mm_add_sd(last, _mm_mul_sd(_mm_load_sd(&a.at(2, k)), b2[k]));

    QEL_UNROLL_ORDERS for (int i = 0; i < 3; ++i) _mm_storeu_pd(&d.at(i, 0), row[i]);
    _mm_storel_pd(&d.at(0, 2), col2);
    _mm_storeh_pd(&d.at(1, 2), col2);
    _mm_store_sd(&d.at(2, 2), last);
}

// 64f orders 4 to 6: the rows in groups of three (four at order 4) share
// each pair of op2 values loaded for them, which halves the loads per
// product; all sums are complete before the first store, so dst may be
// either source. The lone last column of an odd order fills both lanes
// and stores the lower one.
template <int S, bool T1, bool T2>
void fixedGrouped64f(const double* src1, int rs1, const double* src2, int rs2, double* dst, int rsd) {
    constexpr int P = (S + 1) / 2, R = S == 4 ? 4 : 3;
    const auto a = oriented<T1>(MatDense<const double>{src1, rs1});
    const auto b = oriented<T2>(MatDense<const double>{src2, rs2});
    const MatDense<double> d{dst, rsd};
    auto pairOf = [&](int k, int j) {
        if (j + 1 >= S) return _mm_set1_pd(b.at(k, j));
        if constexpr (T2) return _mm_setr_pd(b.at(k, j), b.at(k, j + 1));
        else return _mm_loadu_pd(&b.at(k, j));
    };
    __m128d acc[S][P];
    QEL_UNROLL_ORDERS for (int g = 0; g < S; g += R) {
        QEL_UNROLL_ORDERS for (int k = 0; k < S; ++k) {
            __m128d bk[P];
            QEL_UNROLL_ORDERS for (int p = 0; p < P; ++p) bk[p] = pairOf(k, 2 * p);
            QEL_UNROLL_ORDERS for (int r = 0; r < R; ++r) {
                const int i = g + r;
                if (i >= S) break;
                const __m128d ai = _mm_set1_pd(a.at(i, k));
                QEL_UNROLL_ORDERS for (int p = 0; p < P; ++p)
                    acc[i][p] = k == 0 ? _mm_mul_pd(ai, bk[p]) : _mm_add_pd(acc[i][p], _mm_mul_pd(ai, bk[p]));
            }
        }
    }
    QEL_UNROLL_ORDERS for (int i = 0; i < S; ++i)
        QEL_UNROLL_ORDERS for (int p = 0; p < P; ++p) {
            if (2 * p + 1 < S) _mm_storeu_pd(&d.at(i, 2 * p), acc[i][p]);
            else _mm_store_sd(&d.at(i, 2 * p), acc[i][p]);
        }
}

}  // namespace qel::mul::sse
