// Portable code of the single-matrix products dst = op1(src1) * op2(src2).
//
// Every element is its K products added one at a time in increasing k, each
// product and each sum rounded to the element type. Fixed-size paths start
// from the first product; general loops start from +0, which shows only in
// the sign of an element whose products are all -0.
//
// A source used transposed is a Transposed view over the stored matrix, so
// one template serves the four groups mm, mt, tm and tt.
#pragma once
#include <utility>

#include "forms.h"
#include "mul_select.h"
#include "mul_shapes.h"
#include "qelm.h"

// Straight-line code for the fixed orders: loops with constant trip counts
// up to 36 laid out whole (QEL_UNROLL of simd.h unrolls without a bound).
#define QEL_UNROLL_ORDERS _Pragma("GCC unroll 36")

namespace qel::mul {

// Values held by a kernel, indexed as the operand they were read from.
template <class T, int S>
struct Held {
    T v[S][S];
    const T& at(int r, int c) const { return v[r][c]; }
};

template <bool Tr, class V>
auto oriented(V v) {
    if constexpr (Tr) return transposed(v);
    else return v;
}

// Rows and columns of dst and the inner dimension, from the sizes of the
// sources as stored; T1 and T2 tell whether src1 and src2 are transposed.
struct Shape {
    int m, n, k;
};
template <bool T1, bool T2>
constexpr Shape shapeOf(int w1, int h1, int w2, int h2) {
    return {T1 ? w1 : h1, T2 ? h2 : w2, T1 ? h1 : w1};
}
template <bool T1, bool T2>
constexpr bool innerAgrees(int w1, int h1, int w2, int h2) {
    return (T1 ? h1 : w1) == (T2 ? w2 : h2);
}

// One element: sum over k of a(i, k) * b(k, j), in increasing k.
template <class T, bool FromFirst, class A, class B>
inline T dotInOrder(const A& a, const B& b, int i, int j, int kn) {
    T acc = FromFirst ? T(a.at(i, 0) * b.at(0, j)) : T(0);
    for (int k = FromFirst ? 1 : 0; k < kn; ++k) acc = acc + a.at(i, k) * b.at(k, j);
    return acc;
}

// General loop of the general-stride kernels: row-major, +0 stored first and
// then every partial sum, so each term is read after the previous sum landed.
template <class T, class A, class B, class D>
void storeEveryPartialSum(A a, B b, D d, Shape s) {
    for (int i = 0; i < s.m; ++i)
        for (int j = 0; j < s.n; ++j) {
            T& c = d.at(i, j);
            c = T(0);
            T acc = T(0);
            for (int k = 0; k < s.k; ++k) {
                acc = acc + a.at(i, k) * b.at(k, j);
                c = acc;
            }
        }
}

// Fixed order, every element reading its row of op1 and column of op2 after
// the stores of the elements before it.
template <class T, int S, class A, class B, class D>
void fixedPerElement(A a, B b, D d) {
    QEL_UNROLL_ORDERS for (int i = 0; i < S; ++i)
        QEL_UNROLL_ORDERS for (int j = 0; j < S; ++j) d.at(i, j) = dotInOrder<T, true>(a, b, i, j, S);
}

// Fixed order, all of op2 read before the first store; op1's row i is read
// again for every element. dst may therefore be src2 itself.
template <class T, int S, class A, class B, class D>
void fixedSrc2First(A a, B b, D d) {
    Held<T, S> h;
    QEL_UNROLL_ORDERS for (int k = 0; k < S; ++k)
        QEL_UNROLL_ORDERS for (int j = 0; j < S; ++j) h.v[k][j] = b.at(k, j);
    fixedPerElement<T, S>(a, h, d);
}

// General loop of the element-pointer kernels: the running sum lives in the
// destination element, read back before every step. ColumnMajor visits the
// result column by column.
template <class T, bool ColumnMajor, class A, class B, class D>
void accumulateInDst(A a, B b, D d, Shape s) {
    const int outer = ColumnMajor ? s.n : s.m, inner = ColumnMajor ? s.m : s.n;
    for (int o = 0; o < outer; ++o)
        for (int q = 0; q < inner; ++q) {
            const int i = ColumnMajor ? q : o, j = ColumnMajor ? o : q;
            d.at(i, j) = T(0);
            for (int k = 0; k < s.k; ++k) {
                const T x = a.at(i, k);
                const T y = b.at(k, j);
                d.at(i, j) = x * y + d.at(i, j);
            }
        }
}

// General loop of the contiguous kernels: blocks of four rows by two
// columns, eight sums computed and then stored; then the odd last column per
// block of rows; then the remaining rows column by column.
template <class T, class A, class B, class D>
void blockedRows4Cols2(A a, B b, D d, Shape s) {
    const int m4 = s.m & ~3, n2 = s.n & ~1;
    T r[8];
    for (int i0 = 0; i0 < m4; i0 += 4)
        for (int j0 = 0; j0 < n2; j0 += 2) {
            for (int q = 0; q < 8; ++q) r[q] = dotInOrder<T, false>(a, b, i0 + (q & 3), j0 + (q >> 2), s.k);
            for (int q = 0; q < 8; ++q) d.at(i0 + (q & 3), j0 + (q >> 2)) = r[q];
        }
    if (s.n & 1)
        for (int i0 = 0; i0 < m4; i0 += 4) {
            for (int q = 0; q < 4; ++q) r[q] = dotInOrder<T, false>(a, b, i0 + q, s.n - 1, s.k);
            for (int q = 0; q < 4; ++q) d.at(i0 + q, s.n - 1) = r[q];
        }
    if (s.m > m4)
        for (int j = 0; j < s.n; ++j) {
            for (int i = m4; i < s.m; ++i) r[i - m4] = dotInOrder<T, false>(a, b, i, j, s.k);
            for (int i = m4; i < s.m; ++i) d.at(i, j) = r[i - m4];
        }
}

}  // namespace qel::mul
