// Matrix-vector products: one kernel template over element type, summation
// policy and operand views, serving every group (mv, tv, mav, tav, mava,
// tava, mva, tva), form and path.
//
// A product reads each output as a row of the logical matrix: row i of
// src1 (m groups) or column i of the stored src1 (t groups). Every product
// is rounded to the element type before it is added; what differs between
// kernels is the grouping of the additions, given by two parameters:
//   Tree  the fixed orders 3..6 (width = height): which sum tree, or none
//   Loop  every other size: a sum from +0 in a register, a running sum
//         stored after every addition, a sum kept in the destination, or
//         the vector-aligned partial sums of the 32f strided mva kernel.
// The table in mul_mv_calls.cpp gives each group and type its pair.
//
// Which path a call takes is mul_select.h's choice (mulMatVec): widths and
// heights up to kShapedMax outside the fixed orders have rows of their own
// that form exactly the general loop's sums: the dense kernels of
// mul_mv_dense.h where every element stride is the element size, unrolled
// scalar sums otherwise.
#pragma once
#include <cstdint>
#include <type_traits>

#include "array_views.h"
#include "mul/mul_mv_dense.h"
#include "mul/mul_select.h"
#include "simd.h"

namespace qel::mulv {

using mul::byInnerSize;
using mul::Layout;
using mul::Product;
using mul::registerWidth;
using mul::Repeats;
using mul::Row;
using mul::Width;

// Element (i, j) of the logical matrix: row i of the product.
template <bool Tr, class M>
inline decltype(auto) lhs(const M& m, int i, int j) {
    if constexpr (Tr) return m.at(j, i);
    else return m.at(i, j);
}

// ---- paths ---------------------------------------------------------------

// The N x N logical matrix of one object, held in registers: the rows for
// the scalar outputs, and the columns of each block of W outputs. A block
// puts W outputs side by side in one 16-byte register, each summed by its own
// copy of the tree, so every lane gets the value of the scalar sum.
template <class T, bool Transp, int N>
struct Held {
    using V = simd::Vec<T, simd::Sse>;
    static constexpr int W = V::kCount, B = N / W;
    T a[N][N];
    V col[B > 0 ? B : 1][N];  // order 3 of 32f has no full block
    template <class Mo>
    explicit Held(const Mo& mo) {
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) a[i][j] = lhs<Transp>(mo, i, j);
        if constexpr (std::is_same_v<Mo, MatDense<const T>>) {
            if constexpr (Transp) {  // the outputs of a block lie side by side in a stored row
                for (int b = 0; b < B; ++b)
                    for (int j = 0; j < N; ++j) col[b][j] = V::load(mo.row(j) + b * W);
                return;
            } else {  // W rows at a time, W x W tiles transposed in registers
                constexpr int J = N - N % W;
                for (int b = 0; b < B; ++b) {
                    for (int j = 0; j < J; j += W) transposeTile(mo, b * W, j, &col[b][j]);
                    for (int j = J; j < N; ++j) col[b][j] = column(b, j);
                }
                return;
            }
        }
        for (int b = 0; b < B; ++b)
            for (int j = 0; j < N; ++j) col[b][j] = column(b, j);
    }

    // Column j of the rows of block b.
    V column(int b, int j) const {
        return V::gather([&](int l) { return a[b * W + l][j]; });
    }

    // Columns j .. j+W-1 of rows r .. r+W-1 of a dense matrix.
    template <class Mo>
    static void transposeTile(const Mo& mo, int r, int j, V* out) {
        V t[W];
        for (int l = 0; l < W; ++l) t[l] = V::load(mo.row(r + l) + j);
        simd::transpose(t);
        for (int l = 0; l < W; ++l) out[l] = t[l];
    }
};

// Fixed order N: the N vector elements first, then each output by its
// tree, W outputs per register and the rest one by one. A matrix shared by
// all objects is read once.
template <class T, Tree Tr, bool Transp, int N, class M, class X, class D>
inline void fixedPath(const M& m, const X& x, const D& d, int count) {
    using H = Held<T, Transp, N>;
    using V = typename H::V;
    auto one = [&](const H& a, int k) {
        const auto xo = x.object(k);
        const auto dO = d.object(k);
        T v[N];
        V vs[N];
        for (int j = 0; j < N; ++j) {
            v[j] = xo.at(j);
            vs[j] = V(v[j]);
        }
        for (int b = 0; b < H::B; ++b) {
            V p[N];
            for (int j = 0; j < N; ++j) p[j] = a.col[b][j] * vs[j];
            T s[H::W];
            treeSum<Tr, N>(p, b * H::W).store(s);
            for (int l = 0; l < H::W; ++l) dO.at(b * H::W + l) = s[l];
        }
        for (int i = H::B * H::W; i < N; ++i) {
            T p[N];
            for (int j = 0; j < N; ++j) p[j] = a.a[i][j] * v[j];
            dO.at(i) = treeSum<Tr, N>(p, i);
        }
    };
    if constexpr (kRepeated<M>) {
        const H a(m.object(0));
        for (int k = 0; k < count; ++k) one(a, k);
    } else {
        for (int k = 0; k < count; ++k) one(H(m.object(k)), k);
    }
}

// The operand order of the loop's additions: by fours where the sum is kept
// in a register, by twos where it is stored as it runs (productFirst).
template <Loop Lp>
inline constexpr int kAddGroup = (Lp == Loop::FromZero || Lp == Loop::AlignedBlocks32) ? 4 : 2;

// s after adding product j of inner in the loop's operand order.
template <int U, class T>
inline T addProduct(int j, int inner, T s, T p) {
    return productFirst<U>(j, inner) ? simd::addFirst(p, s) : simd::addFirst(s, p);
}

// 32f strided mva, one output of the general path. q leading products bring
// the vector to a 16-byte boundary; then eight partial sums take eight
// products per step, are folded as ((A0+B0) + (A1+B1)) + ((A2+B2) + (A3+B3)),
// and the tail is added one by one. Plain from +0 when the vector is not
// element-aligned or too short for one block after the head.
template <bool Transp, class Mo, class Xo>
inline float blockedRow(const Mo& mo, const Xo& xo, int i, int inner) {
    const auto a = reinterpret_cast<std::uintptr_t>(reinterpret_cast<const unsigned char*>(xo.base));
    const int q = (a % 16 == 0) ? 0 : static_cast<int>((16 - a % 16) / 4);
    float s = 0.0f;
    if (a % 4 != 0 || inner < q + 8) {
        for (int j = 0; j < inner; ++j)
            s = addProduct<4>(j, inner, s, simd::mulFirst(float(lhs<Transp>(mo, i, j)), float(xo.at(j))));
        return s;
    }
    const int e = inner - (inner - q) % 8;
    for (int j = 0; j < q; ++j) s = s + lhs<Transp>(mo, i, j) * xo.at(j);
    float A[4] = {s, 0.0f, 0.0f, 0.0f}, B[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int c = q; c < e; c += 8)
        for (int u = 0; u < 4; ++u) {
            A[u] = A[u] + lhs<Transp>(mo, i, c + u) * xo.at(c + u);
            B[u] = B[u] + lhs<Transp>(mo, i, c + 4 + u) * xo.at(c + 4 + u);
        }
    float C[4];
    for (int u = 0; u < 4; ++u) C[u] = A[u] + B[u];
    s = (C[0] + C[1]) + (C[2] + C[3]);
    for (int j = e; j < inner; ++j) s = s + lhs<Transp>(mo, i, j) * xo.at(j);
    return s;
}

// Every other size: outputs in order, each summed in index order, every
// product a(i, j) * x(j).
template <class T, Loop Lp, bool Transp, class M, class X, class D>
inline void generalPath(const M& m, const X& x, const D& d, int outs, int inner, int count) {
    constexpr int U = kAddGroup<Lp>;
    for (int k = 0; k < count; ++k) {
        const auto mo = m.object(k);
        const auto xo = x.object(k);
        const auto dO = d.object(k);
        for (int i = 0; i < outs; ++i) {
            T& out = dO.at(i);
            auto p = [&](int j) { return simd::mulFirst(T(lhs<Transp>(mo, i, j)), T(xo.at(j))); };
            if constexpr (Lp == Loop::FromZero) {
                T s = T(0);
                for (int j = 0; j < inner; ++j) s = addProduct<U>(j, inner, s, p(j));
                out = s;
            } else if constexpr (Lp == Loop::EveryPartialSum) {
                out = T(0);
                T s = T(0);
                for (int j = 0; j < inner; ++j) {
                    s = addProduct<U>(j, inner, s, p(j));
                    out = s;
                }
            } else if constexpr (Lp == Loop::AccumulateRows) {
                out = T(0);
                for (int j = 0; j < inner; ++j) {
                    const T pj = p(j);
                    out = addProduct<U>(j, inner, T(out), pj);
                }
            } else {
                out = blockedRow<Transp>(mo, xo, i, inner);
            }
        }
    }
}

// ---- shapes up to 8 x 8 ------------------------------------------------------

// The loop's sums unrolled over the I products: the vector read first, the
// outputs stored once each after all of them are formed. A matrix used for
// every object is read once.
template <class T, int U, int I, bool Transp, class M, class X, class D>
void scalarRows(const M& m, const X& x, const D& d, int outs, int count) {
    T held[kRepeated<M> ? kShapedMax : 1][I];
    if constexpr (kRepeated<M>)
        for (int i = 0; i < outs; ++i)
            QEL_UNROLL for (int j = 0; j < I; ++j) held[i][j] = lhs<Transp>(m.m, i, j);
    for (int k = 0; k < count; ++k) {
        const auto mo = m.object(k);
        const auto xo = x.object(k);
        const auto dO = d.object(k);
        T v[I], out[kShapedMax];
        QEL_UNROLL for (int j = 0; j < I; ++j) v[j] = xo.at(j);
        for (int i = 0; i < outs; ++i) {
            T s = T(0);
            QEL_UNROLL for (int j = 0; j < I; ++j) {
                const T a = kRepeated<M> ? held[i][j] : T(lhs<Transp>(mo, i, j));
                s = addProduct<U>(j, I, s, simd::mulFirst(a, v[j]));
            }
            out[i] = s;
        }
        for (int i = 0; i < outs; ++i) dO.at(i) = out[i];
    }
}

// The dense views of the array calls and their objects.
template <class V>
inline constexpr bool kDenseArr = false;
template <class T>
inline constexpr bool kDenseArr<MatArrDense<T>> = true;
template <class T>
inline constexpr bool kDenseArr<MatArrLDense<T>> = true;
template <class T>
inline constexpr bool kDenseArr<VecArrDense<T>> = true;
template <class T>
inline constexpr bool kDenseArr<VecArrLDense<T>> = true;
template <class T>
inline constexpr bool kDenseArr<Repeated<MatDense<T>>> = true;
template <class T>
inline constexpr bool kDenseArr<Repeated<VecDense<T>>> = true;

template <class T>
Objects<T, false> objectsOf(const MatArrDense<T>& v) {
    return {v.base, v.objStride};
}
template <class T>
Objects<T, false> objectsOf(const VecArrDense<T>& v) {
    return {v.base, v.objStride};
}
template <class T>
Objects<T, true> objectsOf(const MatArrLDense<T>& v) {
    return {v.pp, v.shift};
}
template <class T>
Objects<T, true> objectsOf(const VecArrLDense<T>& v) {
    return {v.pp, v.shift};
}
// One vector for every object, through its pointer *p (object 0 only).
template <bool Listed, class T>
Objects<T, Listed> oneObject(T* const* p) {
    if constexpr (Listed) return {p, 0};
    else return {*p, 0};
}

// The dense kernels at the width taken, by shape.
template <class T, bool Transp, class M, class X, class D>
void denseShaped(const M& m, const X& x, const D& d, int outs, int inner, int count, Width w, Row row) {
    constexpr bool Listed = std::is_same_v<D, VecArrLDense<T>>;
    const DenseTable<T, Listed>& t =
        w == Width::Avx2 ? denseTable<T, Listed, simd::Avx2>() : denseTable<T, Listed, simd::Sse>();
    const int i = inner - 1, c = columnClass<T>(outs) - 1;
    if constexpr (kRepeated<M>) {  // mva, tva: the logical columns held
        alignas(32) T tab[kShapedMax][kShapedMax] = {};
        for (int j = 0; j < inner; ++j)
            for (int r = 0; r < outs; ++r) tab[j][r] = lhs<Transp>(m.m, r, j);
        const auto run = row == Row::FixedHeldLanes ? t.heldTree3
                         : row == Row::MvHeldLanes  ? t.heldLanes[i][outs - 1]
                         : row == Row::MvHeldPairs  ? t.heldPairs[i]
                                                    : t.held[i][outs - 1];
        run(&tab[0][0], objectsOf(x), objectsOf(d), outs, count);
    } else {
        const int xa = kRepeated<X> ? 0 : 1;
        const auto run = Transp ? t.rows[xa][i][c] : t.lanes[xa][i][laneClass(outs, inner)];
        if constexpr (kRepeated<X>) {  // mav, tav
            const T* one = x.m.base;
            run(objectsOf(m), m.rowStride, oneObject<Listed>(&one), objectsOf(d), outs, count);
        } else {
            run(objectsOf(m), m.rowStride, objectsOf(x), objectsOf(d), outs, count);
        }
    }
}

// The products kernels (mav, mava): by output count, or by order where the
// group's tree sums them.
template <class T, class M, class X, class D>
void denseProducts(const M& m, const X& x, const D& d, int outs, int inner, int count, Width w, bool fixed) {
    constexpr bool Listed = std::is_same_v<D, VecArrLDense<T>>;
    const DenseTable<T, Listed>& t =
        w == Width::Avx2 ? denseTable<T, Listed, simd::Avx2>() : denseTable<T, Listed, simd::Sse>();
    constexpr int xa = kRepeated<X> ? 0 : 1;
    const auto run = fixed ? t.fixedProducts[xa][inner] : t.products[xa][inner - 1][outs - 1];
    if constexpr (kRepeated<X>) {
        const T* one = x.m.base;
        run(objectsOf(m), m.rowStride, oneObject<Listed>(&one), objectsOf(d), outs, count);
    } else {
        run(objectsOf(m), m.rowStride, objectsOf(x), objectsOf(d), outs, count);
    }
}

// Whether the 32f strided mva loop would block the sums of some vector of
// 8 elements: those that start on a 16-byte boundary.
template <class X>
bool blocksSomeVector(const X& x, int count) {
    const auto a = reinterpret_cast<std::uintptr_t>(x.base);
    return a % 16 == 0 || (count > 1 && x.objStride % 16 != 0);
}

template <class V>
inline constexpr Layout kViewForm = Layout::S;
template <class V>
    requires requires(V v) { v.pp; }
inline constexpr Layout kViewForm<V> = Layout::L;

// The descriptor of a call: the stored matrix's width and height, the
// group's tree and loop; strides are unit where the views are dense (or
// element pointers).
template <class T, Tree Tr, Loop Lp, bool Transp, class M, class X, class D>
Product productOf(const M&, const X& x, const D&, int width, int height, int count) {
    constexpr bool p = std::is_same_v<D, VecArrP<T>> || std::is_same_v<D, Repeated<VecP<T>>>;
    constexpr bool dense = kDenseArr<M> && kDenseArr<X> && kDenseArr<D>;
    const int outs = Transp ? width : height, inner = Transp ? height : width;
    const Repeats r = kRepeated<D> ? Repeats::All : kRepeated<M> ? Repeats::Src1 : kRepeated<X> ? Repeats::Src2
                                                                                           : Repeats::None;
    bool blocks = false;
    if constexpr (Lp == Loop::AlignedBlocks32 && dense && !kRepeated<D>) blocks = inner == 8 && blocksSomeVector(x, count);
    return {int(sizeof(T)), Transp, false, outs, 1, inner, true,
            p ? Layout::P : kViewForm<D>, dense, r,
            mul::carries(mul::vectorOrders(Tr != Tree::None), width, height, width, height), blocks, registerWidth()};
}

// The kernel: m.object(k) gives matrix k as stored (at(r, c)), x.object(k)
// vector k, d.object(k) destination k (at(i)). width and height are those
// of the stored matrix. The row is select()'s.
template <class T, Tree Tr, Loop Lp, bool Transp, class M, class X, class D>
void mulMatVec(const M& m, const X& x, const D& d, int width, int height, int count) {
    const Product p = productOf<T, Tr, Lp, Transp>(m, x, d, width, height, count);
    const int outs = p.m, inner = p.k;
    switch (select(p)) {
        case Row::FixedProducts:
            if constexpr (kDenseArr<M> && kDenseArr<X> && kDenseArr<D> && !kRepeated<D> && !kRepeated<M> && !Transp &&
                          Tr == kProductsTree<T>) {
                return denseProducts<T>(m, x, d, outs, inner, count, p.width, true);
            }
            [[fallthrough]];
        case Row::FixedHeldLanes:
            if constexpr (std::is_same_v<T, float> && kRepeated<M> && kDenseArr<M> && kDenseArr<X> && kDenseArr<D> &&
                          !kRepeated<D> && Tr != Tree::None) {
                return denseShaped<T, Transp>(m, x, d, outs, inner, count, p.width, Row::FixedHeldLanes);
            }
            [[fallthrough]];
        case Row::Fixed:
            if constexpr (Tr != Tree::None) {
                mul::fixedRow<mul::vectorOrders(true)>(width, height, width, height,
                                                       [&](auto n) { fixedPath<T, Tr, Transp, n>(m, x, d, count); }, [] {});
            }
            return;
        case Row::MvProducts:
            if constexpr (kDenseArr<M> && kDenseArr<X> && kDenseArr<D> && !kRepeated<D> && !kRepeated<M> && !Transp) {
                return denseProducts<T>(m, x, d, outs, inner, count, p.width, false);
            }
            [[fallthrough]];
        case Row::MvHeld:
        case Row::MvHeldLanes:
        case Row::MvHeldPairs:
        case Row::MvColumns:
        case Row::MvLanes:
            if constexpr (kDenseArr<M> && kDenseArr<X> && kDenseArr<D> && !kRepeated<D>) {
                const Row r = select(p);
                const Width w = r == Row::MvLanes ? mul::laneWidth(p) : p.width;
                return denseShaped<T, Transp>(m, x, d, outs, inner, count, w, r);
            }
            return;
        case Row::MvScalar:
            return byInnerSize(inner, [&]<int I>() { scalarRows<T, kAddGroup<Lp>, I, Transp>(m, x, d, outs, count); });
        default:
            return generalPath<T, Lp, Transp>(m, x, d, outs, inner, count);
    }
}

// The object-pointer general-stride path: the single-object general-stride
// kernel once per object (a matrix used for every object is read again for
// each).
template <class T, bool Transp, class M, class X, class D>
void eachObject(const M& m, const X& x, const D& d, int width, int height, int count) {
    for (int k = 0; k < count; ++k)
        mulMatVec<T, Tree::L2R, Loop::EveryPartialSum, Transp>(Repeated<decltype(m.object(k))>{m.object(k)},
                                                               Repeated<decltype(x.object(k))>{x.object(k)},
                                                               Repeated<decltype(d.object(k))>{d.object(k)}, width,
                                                               height, 1);
}

}  // namespace qel::mulv
