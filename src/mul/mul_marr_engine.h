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
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "array_views.h"
#include "dense_views.h"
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

// The objects of a job's operand: none for element pointers, which no
// kernel of the registry takes (their descriptor's form is P).
template <class U, class V>
shapes::Objects<U> jobObjects(V v) {
    if constexpr (kHasObjects<V>) return objectsOf(v);
    else return {nullptr, nullptr, 0, 0, 0};
}

// The form of a destination view in a descriptor: the view's, and object
// pointers for their dense rows' view too.
template <class D>
inline constexpr Form kProductForm = kFormOf<D>;
template <class T>
inline constexpr Form kProductForm<MatArrLDense<T>> = Form::L;

// What a job's descriptor takes from the job beyond its sizes: which
// source repeats one object, whether every element stride is the element
// size, whether each source is repeated or has its rows packed (row stride
// the stored row's size), whether the result's rows are packed.
struct JobFields {
    Repeats repeats;
    bool unit, packedSources, packedResult;
};
// A view repeats one object where it is Repeated, or where its job holds
// no objects (element pointers); an array's object stride is positive.
template <class V>
inline constexpr bool kOneObject = kRepeated<V> || !kHasObjects<V>;
template <class T, class A, class B>
[[gnu::always_inline]] inline JobFields fieldsOf(const shapes::Job<T>& job) {
    constexpr std::ptrdiff_t e = sizeof(T);
    const auto packed = [](bool once, const auto& o, int cols) { return once || o.rowStride == cols * e; };
    return {kOneObject<A> ? Repeats::Src1 : kOneObject<B> ? Repeats::Src2 : Repeats::None,
            job.a.elemStride == e && job.b.elemStride == e && job.d.elemStride == e,
            packed(kOneObject<A>, job.a, job.t1 ? job.m : job.k) && packed(kOneObject<B>, job.b, job.t2 ? job.k : job.n),
            job.d.rowStride == job.n * e};
}

// The descriptor of a job of fields f: its operands' form, whether the
// group's kernel carries the job's shape as a fixed order, whether its
// general loop sums from +0 with the sum first, whether it is one product.
template <class T>
Product productOf(const shapes::Job<T>& job, JobFields f, Form form, bool fixed, bool shapedSums, bool single) {
    Product p{int(sizeof(T)), job.t1, job.t2, job.m, job.n, job.k, false, form, f.unit, f.repeats, fixed, false,
              registerWidth()};
    p.packedSources = f.packedSources, p.packedResult = f.packedResult;
    p.shapedSums = shapedSums, p.single = single;
    return p;
}

// A job's key at its call site: the sizes, its fields, the register width
// and the processor's kind (never both words zero: the sizes are positive).
template <class T>
[[gnu::always_inline]] inline SiteKey<shapes::Kernel<T>> siteKeyOf(const shapes::Job<T>& job, JobFields f) {
    const std::uint64_t flags = std::uint64_t(f.repeats) | std::uint64_t(f.unit) << 2 |
                                std::uint64_t(f.packedSources) << 3 | std::uint64_t(f.packedResult) << 4 |
                                std::uint64_t(registerWidth() == Width::Avx2) << 5 |
                                std::uint64_t(reportsAvx512()) << 6;
    return {std::uint64_t(std::uint32_t(job.m)) | std::uint64_t(std::uint32_t(job.n)) << 32,
            std::uint64_t(std::uint32_t(job.k)) | flags << 32};
}

// The group's own loops over the objects of a call: its general loop L,
// and its scalar fixed orders (operands other than dense) by the row's path:
// the arrays' read all of both sources of an object before its first store.
template <class T, bool T1, bool T2, OrderSet Ords, Loop L, FixedPath P, class A, class B, class D>
struct OwnLoops {
    A a;
    B b;
    D d;
    Shape sh;

    static void general(const void* ctx, int first, int n) {
        const OwnLoops& o = *static_cast<const OwnLoops*>(ctx);
        auto a = o.a.slice(first);
        auto b = o.b.slice(first);
        auto d = o.d.slice(first);
        // object k is object 0 of the views moved on k times: one step per object
        for (int k = 0; k < n; ++k, a = a.slice(1), b = b.slice(1), d = d.slice(1))
            generalLoop<T, L>(oriented<T1>(a.object(0)), oriented<T2>(b.object(0)), d.object(0), o.sh);
    }
    template <int S>
    static void fixed(const void* ctx, int first, int n) {
        const OwnLoops& o = *static_cast<const OwnLoops*>(ctx);
        if constexpr (P == FixedPath::Objects || P == FixedPath::ReadAllFirst) {
            const HeldObjects<T, S, T1, A> ha(o.a.slice(first));
            const HeldObjects<T, S, T2, B> hb(o.b.slice(first));
            const D d = o.d.slice(first);
            for (int k = 0; k < n; ++k) fixedPerElement<T, S>(ha.object(k), hb.object(k), d.object(k));
        } else {
            for (int k = first; k < first + n; ++k) {
                const auto a = oriented<T1>(o.a.object(k));
                const auto b = oriented<T2>(o.b.object(k));
                if constexpr (P == FixedPath::Src2First || (P == FixedPath::Src2FirstAt3 && S == 3))
                    fixedSrc2First<T, S>(a, b, o.d.object(k));
                else fixedPerElement<T, S>(a, b, o.d.object(k));
            }
        }
    }
    // By order; dense operands take the registry's fixed-order loops instead.
    static constexpr std::array<typename shapes::Job<T>::OwnLoop, kFixedMax + 1> kFixed = [] {
        std::array<typename shapes::Job<T>::OwnLoop, kFixedMax + 1> f{};
        if constexpr (!(kDense<decltype(std::declval<A>().object(0))> && kDense<decltype(std::declval<B>().object(0))>))
            [&]<int... S>(std::integer_sequence<int, S...>) {
                ((f[S] = (Ords >> S & 1u) != 0 ? &fixed<S> : nullptr), ...);
            }(std::make_integer_sequence<int, kFixedMax + 1>{});
        return f;
    }();
};

// The kernel engine. A, B and D are array views (or Repeated) over the
// operands as stored; T1 and T2 say whether A and B enter transposed; K is
// the group's row of the kernel table: its fixed orders, general loop and
// fixed path, or the single-matrix general-stride kernel's row on each
// object. A repeated D is a single product (count 1). The call is one job,
// run by the kernel its plan names: dense operands of a fixed order the
// fixed-order loops of mul_marr_fixed.h (a single product the SSE rows of
// mul_mm_contig.h), other operands the scalar fixed orders; either way an
// array operand src2 is read whole before dst_k is first written.
template <class T, bool T1, bool T2, MatKernel K, class A, class B, class D>
QelResult mulObjects(A a, B b, D d, int w1, int h1, int w2, int h2, int count) {
    if (count <= 0) return qelOk;
    const Shape sh = shapeOf<T1, T2>(w1, h1, w2, h2);
    constexpr MatKernel R = K.eachObject ? matKernel(Family::Single, sizeof(T), T1, T2, KernelKind::S2) : K;
    using Own = OwnLoops<T, T1, T2, R.orders, R.loop, R.path, A, B, D>;
    const Own own{a, b, d, sh};
    const bool fixed = carries(R.orders, w1, h1, w2, h2);
    // Both loops that sum from +0 with the sum first give the values of the
    // shape kernels.
    constexpr bool shaped = kHasObjects<A> && kHasObjects<B> && kHasObjects<D> &&
                            (R.loop == Loop::Blocked || R.loop == Loop::EveryPartialSum);
    const shapes::Job<T> job{jobObjects<const T>(a), jobObjects<const T>(b), jobObjects<T>(d), sh.m, sh.n, sh.k,
                             count, T1, T2, &Own::general, Own::kFixed[fixed ? sh.k : 0], &own};
    // the site (Own) fixes the rest of the descriptor; fixed goes by the sizes
    const JobFields f = fieldsOf<T, A, B>(job);
    const SiteKey<shapes::Kernel<T>> key = siteKeyOf(job, f);
    shapes::Kernel<T> kernel;
    if (!siteKept<Own>(key, kernel)) [[unlikely]]
        kernel = keepAfresh<Own, shapes::Kernel<T>>(key, [&] {
            return shapes::plannedKernel<T>(productOf(job, f, kProductForm<D>, fixed, shaped, kRepeated<D>));
        });
    shapes::ran(kernel);
    kernel(job);
    return qelOk;
}

}  // namespace qel::mul
