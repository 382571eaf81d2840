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
// The table in mul_mv_ops.h gives each group and type its pair.
//
// A call is one job of the product plan (mulMatVec): select() gives its row
// and the registry (mul_plan_mv.cpp) the kernel, which each call site keeps
// for the descriptors it ran last (mul::siteKept()). Widths and heights up to
// kShapedMax outside the fixed orders have rows of their own that form
// exactly the general loop's sums: the dense kernels of mul_mv_dense.h
// where every element stride is the element size, unrolled scalar sums
// otherwise; the fixed orders and every other shape run the group's own
// loops (OwnLoops).
#pragma once
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "array_views.h"
#include "dense_views.h"
#include "mul/mul_mv_dense.h"
#include "mul/mul_select.h"
#include "mul/mul_shapes.h"
#include "simd.h"

namespace qel::mulv {

using mul::byInnerSize;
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

// The dense views of the array calls.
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

// The objects of a view, for a job: one object for all where repeated,
// none for element pointers (no kernel of the registry takes them: their
// descriptor's form is P, and the group's own loops run them).
template <class U, class V>
mul::shapes::Objects<U> jobObjects(const V& v) {
    mul::shapes::Objects<U> o{nullptr, nullptr, 0, 0};
    if constexpr (kRepeated<V>) {
        return jobObjects<U>(v.m);
    } else if constexpr (kFormOf<V> != Form::P) {
        if constexpr (requires { v.pp; }) o.ptrs = v.pp, o.step = v.shift;
        else o.base = v.base;
        if constexpr (requires { v.objStride; }) o.step = v.objStride;
        if constexpr (requires { v.rowStride; }) o.rowStride = v.rowStride;
        if constexpr (requires { v.elemStride; }) o.elemStride = v.elemStride;
    }
    return o;
}

// A job's operands as strided views: matrices, and vectors or outputs.
template <class U>
struct JobMats {
    mul::shapes::Objects<U> o;
    MatS<U> object(int k) const { return {o.at(k), o.rowStride, o.elemStride}; }
};
template <class U>
struct JobVecs {
    mul::shapes::Objects<U> o;
    VecS<U> object(int k) const { return {o.at(k), o.elemStride}; }
};

// The unrolled scalar sums on a job of I products per output (strided and
// object-pointer operands): U the operands' order (kAddGroup), Held a
// matrix for every vector.
template <class T, int U, int I, bool Transp, bool Held>
void scalarJob(const mul::shapes::Job<T>& j) {
    const JobVecs<const T> x{j.b};
    const JobVecs<T> d{j.d};
    if constexpr (Held) {
        const Repeated<MatS<const T>> m{{j.a.base, j.a.rowStride, j.a.elemStride}};
        scalarRows<T, U, I, Transp>(m, x, d, j.m, j.count);
    } else {
        scalarRows<T, U, I, Transp>(JobMats<const T>{j.a}, x, d, j.m, j.count);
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
inline constexpr Form kViewForm = Form::S;
template <class V>
    requires requires(V v) { v.pp; }
inline constexpr Form kViewForm<V> = Form::L;

// Whether the group's loop blocks the sums of some vector of the call by
// its alignment (the 32f strided mva loop at inner size 8).
template <class T, Loop Lp, bool Transp, class M, class X, class D>
[[gnu::always_inline]] inline bool alignsBlocks(const X& x, int width, int height, int count) {
    if constexpr (Lp == Loop::AlignedBlocks32 && kDenseArr<M> && kDenseArr<X> && kDenseArr<D> && !kRepeated<D>)
        return (Transp ? height : width) == 8 && blocksSomeVector(x, count);
    return false;
}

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
    return {int(sizeof(T)), Transp, false, outs, 1, inner, true,
            p ? Form::P : kViewForm<D>, dense, r,
            mul::carries(mul::vectorOrders(Tr != Tree::None), width, height, width, height),
            alignsBlocks<T, Lp, Transp, M, X, D>(x, width, height, count), registerWidth()};
}

// A call's key at its site: the group, type and views are the site's, so
// the sizes, register width, processor kind and the loop's blocking tell
// its descriptors apart.
template <class T, Tree Tr, Loop Lp, bool Transp, class M, class X, class D>
[[gnu::always_inline]] inline mul::SiteKey<mul::shapes::Kernel<T>> siteKey(const X& x, int width, int height,
                                                                           int count) {
    const std::uint64_t blocks = alignsBlocks<T, Lp, Transp, M, X, D>(x, width, height, count);
    const std::uint64_t avx2 = registerWidth() == Width::Avx2, avx512 = mul::reportsAvx512();
    return {std::uint64_t(std::uint32_t(width)) | std::uint64_t(std::uint32_t(height)) << 32,
            1 | blocks << 1 | avx2 << 2 | avx512 << 3};
}

// The group's own loops over the objects of a call, for the rows the
// registry gives them: its general loop Lp (element pointers: the unrolled
// sums where the shape has them), and its tree at each fixed order.
template <class T, Tree Tr, Loop Lp, bool Transp, class M, class X, class D>
struct OwnLoops {
    M m;
    X x;
    D d;
    int outs, inner;
    using OwnLoop = typename mul::shapes::Job<T>::OwnLoop;

    static void general(const void* ctx, int first, int n) {
        const OwnLoops& o = *static_cast<const OwnLoops*>(ctx);
        const auto m = o.m.slice(first);
        const auto x = o.x.slice(first);
        const auto d = o.d.slice(first);
        if constexpr (kFormOf<D> == Form::P) {
            if (o.outs <= kShapedMax && o.inner <= kShapedMax)
                return byInnerSize(o.inner, [&]<int I>() { scalarRows<T, kAddGroup<Lp>, I, Transp>(m, x, d, o.outs, n); });
        }
        generalPath<T, Lp, Transp>(m, x, d, o.outs, o.inner, n);
    }
    template <int N>
    static void fixed(const void* ctx, int first, int n) {
        const OwnLoops& o = *static_cast<const OwnLoops*>(ctx);
        fixedPath<T, Tr, Transp, N>(o.m.slice(first), o.x.slice(first), o.d.slice(first), n);
    }
    // By order, where the group has a tree.
    static constexpr std::array<OwnLoop, mul::kFixedMax + 1> kFixed = [] {
        std::array<OwnLoop, mul::kFixedMax + 1> f{};
        if constexpr (Tr != Tree::None)
            [&]<int... S>(std::integer_sequence<int, S...>) { ((f[S + 3] = &fixed<S + 3>), ...); }(
                std::make_integer_sequence<int, mul::kFixedMax - 2>{});
        return f;
    }();
};

// The kernel: m.object(k) gives matrix k as stored (at(r, c)), x.object(k)
// vector k, d.object(k) destination k (at(i)). width and height are those
// of the stored matrix. The call is one job, run by the kernel its plan
// names.
template <class T, Tree Tr, Loop Lp, bool Transp, class M, class X, class D>
void mulMatVec(const M& m, const X& x, const D& d, int width, int height, int count) {
    // the products kernels of the fixed orders sum by the type's tree
    static_assert(!(kDenseArr<M> && !kRepeated<M> && !Transp && Tr != Tree::None) || Tr == kProductsTree<T>);
    const int outs = Transp ? width : height, inner = Transp ? height : width;
    const bool fixed = mul::carries(mul::vectorOrders(Tr != Tree::None), width, height, width, height);
    using Own = OwnLoops<T, Tr, Lp, Transp, M, X, D>;
    const Own own{m, x, d, outs, inner};
    const mul::shapes::Job<T> job{jobObjects<const T>(m), jobObjects<const T>(x), jobObjects<T>(d), outs, 1, inner,
                                  count, Transp, false, &Own::general, Own::kFixed[fixed ? inner : 0], &own};
    const auto key = siteKey<T, Tr, Lp, Transp, M, X, D>(x, width, height, count);
    mul::shapes::Kernel<T> k;
    if (!mul::siteKept<Own>(key, k)) [[unlikely]]
        k = mul::keepAfresh<Own, mul::shapes::Kernel<T>>(key, [&] {
            return mul::shapes::plannedKernel<T>(productOf<T, Tr, Lp, Transp>(m, x, d, width, height, count));
        });
    mul::shapes::ran(k);
    if (count > 0) k(job);
}

}  // namespace qel::mulv
