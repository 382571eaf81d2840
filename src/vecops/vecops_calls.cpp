// The vector products and norms on the call layer: dot products of single
// vectors (vv), of an array with one vector (vav) and of two arrays (vava);
// Euclidean norms of one vector (v) and of an array (va); cross products of
// 3-vectors (vv, vav, vva, vava). Per group and type one description (checks
// in the group's own order, views, work measure, limits); the entry functions
// are stamped from the public header and the layer's drive() is every
// parallel driver.
//
// The contiguous kernels' sums of long vectors depend on the address of the
// second source (dot product) or of the source (norm) modulo 16: the
// lane-split sum starts its blocks where that operand reaches a 16-byte
// boundary. In the 32f contiguous vava kernel, long vectors follow the address
// of each second-source vector modulo 16, and length 3 takes its four-object
// order per call or slice (count at least 5, every base, object stride and
// pDst on 16-byte boundaries); the 32f contiguous norm kernels group each call
// or slice in fours from its first vector (length 5 sums in its own order
// inside a group), and the 32f element-pointer norm kernel takes the
// approximate square root for length 3 on the vectors from pDst's first
// 16-byte boundary: such values may depend on alignment and on the split.
#include "entries.h"
#include "vecops/vecops_cross.h"
#include "vecops/vecops_reduce.h"

namespace qel::vec {
namespace {

// A product's or norm's call: kernel O over the views (a single vector as one
// serving every object), the destination, the length and the count.
template <Op O, class T>
struct Reduces {
    using Elem = T;
    template <class V>
    static auto objects(V v) {
        if constexpr (requires { v.slice(0); })
            return v;
        else
            return Repeated<V>{v};
    }
    template <Form F>
    static auto make(FormTag<F>, bool unit, auto a, auto b, T* dst, int len, int count = 1) {
        return makeCall<O, T, F>(objects(a), objects(b), dst, len, count, unit);
    }
    template <Form F>
    static auto make(FormTag<F>, bool unit, auto a, T* dst, int len, int count = 1) {
        return makeCall<O, T, F>(objects(a), None{}, dst, len, count, unit);
    }
};

// ---- single vectors: null, length, strides (shifts); never split -------------

template <class T>
struct DotProductVv : ByCall, Reduces<Op::DotVv, T> {
    using Operands = Args<arg::Vec<const T>, arg::Vec<const T>, arg::Ptr<T>>;  // src1, src2, dst; len
};

template <class T>
struct L2NormV : ByCall, Reduces<Op::NormV, T> {
    using Operands = Args<arg::Vec<const T>, arg::Ptr<T>>;  // src, dst; len
};

// Two single 3-vectors: contiguous, all six inputs read before c0 is written;
// through strides or element pointers, each result element reads its inputs
// again after the one before is written.
template <class T>
struct CrossProductVv {
    using Elem = T;
    template <class A, class D>
    struct Call {
        A a, b;
        D d;
        bool unit;
    };
    using Operands = Args<arg::Vec<const T>, arg::Vec<const T>, arg::Vec<T>>;  // src1, src2, dst
    static auto make(bool unit, auto a, auto b, auto d) { return Call<decltype(a), decltype(d)>{a, b, d, unit}; }
    static QelResult run(const Call<VecS<const T>, VecS<T>>& c) {
        if (c.unit)
            crossObjects(Repeated<VecDense<const T>>{{c.a.base}}, Repeated<VecDense<const T>>{{c.b.base}},
                         Repeated<VecDense<T>>{{c.d.base}}, 1);
        else
            crossInterleaved(c.a, c.b, c.d);
        return qelOk;
    }
    static QelResult run(const Call<VecP<const T>, VecP<T>>& c) {
        crossInterleaved(c.a, c.b, c.d);
        return qelOk;
    }
};

// ---- array groups: the views are formed first; forming them reads nothing ----
// Each tests null pointers first, then count, len, strides and shifts in its
// own order.

// An array group of products or norms: kernel O, its limits and its work
// measure over the length and the count.
template <Op O, const auto& Routes, auto Measure, class T, class... Operand>
struct ReduceGroup : Group<Routes>, Reduces<O, T> {
    using Operands = Args<Operand...>;
    template <class C>
    static std::int32_t measure(const C& c) {
        return Measure(c.len, c.n);
    }
};

// src1, src2, dst; len, count
template <class T>
using DotProductVav =
    ReduceGroup<Op::DotVav, kDotRoutes, measureDotVav, T, arg::VecArr<const T>, arg::Vec<const T>, arg::Ptr<T>>;
template <class T>
using DotProductVava =
    ReduceGroup<Op::DotVava, kDotRoutes, measureDotVava, T, arg::VecArr<const T>, arg::VecArr<const T>, arg::Ptr<T>>;
// src, dst; len, count
template <class T>
using L2NormVa = ReduceGroup<Op::NormVa, kNormRoutes, measureNormVa, T, arg::VecArr<const T>, arg::Ptr<T>>;

// A cross-product array group: its limits and the measure over its array
// operands.
template <const auto& Routes, int Arrays>
struct CrossGroup : Group<Routes> {
    static auto make(bool unit, auto a, auto b, auto d, int count) { return CrossCall{a, b, d, count, unit}; }
    template <class C>
    static std::int32_t measure(const C& c) {
        return measureCross(Arrays, c.n);
    }
};

template <class T>
struct CrossProductVav : CrossGroup<kCross2Routes, 2> {
    using Elem = T;
    using Operands = Args<arg::VecArr<const T>, arg::Vec<const T>, arg::VecArr<T>>;  // src1, src2, dst; count
    // Null, strides, then count and shifts in each form's order.
    static constexpr CheckOrder order(Form f) {
        if (f == Form::S) return {Check::Null, Check::Stride, Check::Count};
        if (f == Form::L) return {Check::Null, Check::Stride, Check::Shift, Check::Count};
        return {Check::Null, Check::Stride, Check::Count, Check::Shift};
    }
};

template <class T>
struct CrossProductVva : CrossGroup<kCrossVvaRoutes, 2> {
    using Elem = T;
    using Operands = Args<arg::Vec<const T>, arg::VecArr<const T>, arg::VecArr<T>>;  // src1, src2, dst; count
};

template <class T>
struct CrossProductVava : CrossGroup<kCross3Routes, 3> {
    using Elem = T;
    using Operands = Args<arg::VecArr<const T>, arg::VecArr<const T>, arg::VecArr<T>>;  // src1, src2, dst; count
};

}  // namespace
}  // namespace qel::vec

#include "vecops_entries.inc"
