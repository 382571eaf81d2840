// One engine for the products over matrix arrays: a matrix array times one
// matrix (mam..tat), two matrix arrays (mama..tata) and one matrix times a
// matrix array (mma..tta). Each operand is an array view or one matrix used
// for every object (Repeated); the kernel chooses its path once per call from
// the sizes and runs it on every object in increasing order.
//
// Every element is its K products added one at a time in increasing k, each
// product and sum rounded to the element type (the single-matrix loops of
// mul_mm_loops.h). Fixed orders start from the first product; general loops
// from +0. What differs between kernels is which fixed orders they carry and
// the write pattern of their general loop.
#pragma once
#include <type_traits>

#include "array_views.h"
#include "mul_mm_loops.h"
#include "mul_marr_fixed.h"
#include "mul_shapes.h"

namespace qel::mul {

template <class T, Loop L, class A, class B, class D>
inline void generalLoop(A a, B b, D d, Shape s) {
    if constexpr (L == Loop::Blocked) blockedRows4Cols2<T>(a, b, d, s);
    else if constexpr (L == Loop::EveryPartialSum) storeEveryPartialSum<T>(a, b, d, s);
    else accumulateInDst<T, L == Loop::AccumulateColumns>(a, b, d, s);
}

// All values of one oriented S x S object, read before anything is stored.
template <class T, int S, class V>
inline Held<T, S> hold(V v) {
    Held<T, S> h;
    QEL_UNROLL_ORDERS for (int r = 0; r < S; ++r)
        QEL_UNROLL_ORDERS for (int c = 0; c < S; ++c) h.v[r][c] = v.at(r, c);
    return h;
}

// The values of an operand for the scalar fixed orders: a single matrix is
// held once per call, an array object by object.
template <class T, int S, bool Tr, class Arr>
struct HeldObjects {
    Arr arr;
    explicit HeldObjects(Arr a) : arr(a) {}
    Held<T, S> object(int k) const { return hold<T, S>(oriented<Tr>(arr.object(k))); }
};
template <class T, int S, bool Tr, class V>
struct HeldObjects<T, S, Tr, Repeated<V>> {
    Held<T, S> once;
    explicit HeldObjects(Repeated<V> e) : once(hold<T, S>(oriented<Tr>(e.m))) {}
    const Held<T, S>& object(int) const { return once; }
};

template <class V>
inline constexpr bool kDense = std::is_same_v<V, MatDense<const float>> || std::is_same_v<V, MatDense<const double>>;

// The objects of a dense view, for the shape kernels.
template <class T>
shapes::Objects<T> objectsOf(MatArrDense<T> v) {
    return {v.base, nullptr, v.objStride, v.rowStride};
}
template <class T>
shapes::Objects<T> objectsOf(MatArrLDense<T> v) {
    return {nullptr, v.pp, v.shift, v.rowStride};
}
template <class T>
shapes::Objects<T> objectsOf(Repeated<MatDense<T>> v) {
    return {v.m.base, nullptr, 0, v.m.rowStride};
}
template <class T>
shapes::Objects<T> objectsOf(MatArrS<T> v) {
    return {v.base, nullptr, v.objStride, v.rowStride, v.elemStride};
}
template <class T>
shapes::Objects<T> objectsOf(MatArrL<T> v) {
    return {nullptr, v.pp, v.shift, v.rowStride, v.elemStride};
}
template <class T>
shapes::Objects<T> objectsOf(Repeated<MatS<T>> v) {
    return {v.m.base, nullptr, 0, v.m.rowStride, v.m.elemStride};
}
template <class V>
inline constexpr bool kHasObjects = requires(V v) { objectsOf(v); };

// The objects of a view with dense rows, for the fixed-order loops.
template <class V>
auto fixedOperandOf(V v) {
    const auto o = objectsOf(v);
    return FixedOperand<std::remove_pointer_t<decltype(o.base)>>{o.base, o.ptrs, o.step, o.rowStride};
}

// The kernel engine. A, B and D are array views (or Repeated) over the
// operands as stored; T1 and T2 say whether A and B enter transposed; Ords
// is the kernel's set of fixed orders; L its general loop. Dense operands
// take the fixed-order loops of mul_marr_fixed.h, the others the scalar
// fixed orders, which read all of both sources of an object before its
// first store. Either way an array operand src2 is read whole before dst_k
// is first written.
template <class T, bool T1, bool T2, OrderSet Ords, Loop L, class A, class B, class D>
QelResult mulObjects(A a, B b, D d, int w1, int h1, int w2, int h2, int count) {
    if (count <= 0) return qelOk;
    // Object k is object 0 of the views moved on k times: one step per object.
    auto each = [count](auto a, auto b, auto d, auto&& f) {
        for (int k = 0; k < count; ++k, a = a.slice(1), b = b.slice(1), d = d.slice(1))
            f(a.object(0), b.object(0), d.object(0));
    };
    return fixedRow<Ords>(
        w1, h1, w2, h2,
        [&](auto s) {
            constexpr int S = s;
            if constexpr (kDense<decltype(a.object(0))> && kDense<decltype(b.object(0))>) {
                const auto fa = fixedOperandOf(a), fb = fixedOperandOf(b);
                const auto fd = fixedOperandOf(d);
                if constexpr (carriesAvx2<T>(S))
                    if (registerWidth() == Width::Avx2) return avx2::fixedObjects<T, S, T1, T2>(fa, fb, fd, count);
                sse::fixedObjects<T, S, T1, T2>(fa, fb, fd, count);
            } else {
                const HeldObjects<T, S, T1, A> ha(a);
                const HeldObjects<T, S, T2, B> hb(b);
                for (int k = 0; k < count; ++k) fixedPerElement<T, S>(ha.object(k), hb.object(k), d.object(k));
            }
        },
        [&] {
            const Shape sh = shapeOf<T1, T2>(w1, h1, w2, h2);
            // Both loops that sum from +0 with the sum first give the values
            // of the shape kernels.
            if constexpr (kHasObjects<A> && kHasObjects<B> && kHasObjects<D> &&
                          (L == Loop::Blocked || L == Loop::EveryPartialSum)) {
                const auto redo = [&](int k) { generalLoop<T, L>(oriented<T1>(a.object(k)), oriented<T2>(b.object(k)), d.object(k), sh); };
                const shapes::Job<T> job{objectsOf(a), objectsOf(b), objectsOf(d), sh.m, count, T1, T2,
                                         &shapes::redoBy<decltype(redo)>, &redo};
                if (shapes::runShape<T>(job, sh.n, sh.k)) return;
            }
            each(a, b, d, [sh](auto ak, auto bk, auto dk) {
                generalLoop<T, L>(oriented<T1>(ak), oriented<T2>(bk), dk, sh);
            });
        });
}

}  // namespace qel::mul
