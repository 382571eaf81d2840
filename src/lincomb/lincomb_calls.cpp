// The linear combinations on the call layer: Saxpy, dst = (src1*scale) +
// src2, LComb, dst = (src1*scale1) + (src2*scale2), and Gaxpy, dst = A*x + y.
// Per group and type one description (checks in the group's order: null,
// count, length or sizes and matches, strides, shifts; views; work measure;
// limits); the entry functions are stamped from the public header and the
// layer's drive() is every parallel driver. Work measures are formed in 64
// bits: they give the 32-bit value whenever that fits, and send a larger
// array to the threads.
#include <cstdint>

#include "array_views.h"
#include "elementwise/vectors.h"
#include "dense_views.h"
#include "entries.h"
#include "layer.h"
#include "lincomb/combine.h"
#include "lincomb/gaxpy.h"

namespace qel::lc {
namespace {

// ---- calls -----------------------------------------------------------------

template <class R, class A, class B, class D>
struct Call {
    R rule;
    A a;
    B b;
    D d;
    int len, n;
    bool unit;
    int count() const { return n; }
    bool contiguous() const { return unit; }
    Call slice(int first, int cnt) const {
        return {rule, a.slice(first), b.slice(first), d.slice(first), len, cnt, unit};
    }
};
template <class R, class A, class B, class D>
Call(R, A, B, D, int, int, bool) -> Call<R, A, B, D>;

// The matrix is the same for every object; x, y and dst are sliced.
template <class M, class X, class Y, class D>
struct GaxpyCall {
    M a;
    X x;
    Y y;
    D d;
    int width, height, n;
    bool unit;
    int xLen, yLen;  // as given, checked against width and height
    int count() const { return n; }
    bool contiguous() const { return unit; }
    GaxpyCall slice(int first, int cnt) const {
        return {a, x.slice(first), y.slice(first), d.slice(first), width, height, cnt, unit, xLen, yLen};
    }
};
template <class M, class X, class Y, class D>
GaxpyCall(M, X, Y, D, int, int, int, bool, int, int) -> GaxpyCall<M, X, Y, D>;

// Saxpy splits above 40000; LComb above 20000, except its 32f object-pointer
// contiguous path, above 40000; Gaxpy above 5000.
constexpr RouteRow kSaxpyRoutes[] = {{kAnyForm, Unit::Any, 0, 40000, Cmp::Inclusive}};
constexpr RouteRow kLCombRoutes[] = {
    {kFormL, Unit::Yes, 4, 40000, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive},
};
constexpr RouteRow kGaxpyRoutes[] = {{kAnyForm, Unit::Any, 0, 5000, Cmp::Inclusive}};

// ---- kernel choices ----------------------------------------------------------

// Contiguous when every element stride is the element size (strided and
// object-pointer forms), otherwise element by element; the same choice for
// every slice.
template <const auto& Routes>
struct Combine {
    static constexpr const auto& routes = Routes;
    template <class C>
    static QelResult run(const C& c) {
        if constexpr (requires { c.d.object(0).base; }) {
            if (c.unit) {
                combineContiguous(c.rule, c.a, c.b, c.d, c.len, c.n);
                return qelOk;
            }
        }
        combineEach(c.rule, c.a, c.b, c.d, c.len, c.n);
        return qelOk;
    }
};

// Contiguous orders when every element stride is the element size, otherwise
// the general kernels' orders of the group.
template <class Shape>
struct GaxpyKernel {
    template <class C>
    static QelResult run(const C& c) {
        using T = typename Shape::Elem;
        constexpr OrderKind kContiguous = sizeof(T) == 4 ? OrderKind::Contiguous32 : OrderKind::Contiguous64;
        if constexpr (requires { c.d.object(0).base; }) {
            if (c.unit) {
                gaxpyKernel<T, kContiguous>(c.a, denseOf(c.x), denseOf(c.y), denseOf(c.d), c.width, c.height, c.n);
                return qelOk;
            }
        }
        gaxpyKernel<T, Shape::kGeneral>(c.a, c.x, c.y, c.d, c.width, c.height, c.n);
        return qelOk;
    }
};
template <class Shape>
struct Gaxpy : GaxpyKernel<Shape> {
    static constexpr const auto& routes = kGaxpyRoutes;
};

// ---- single vectors: null, length, strides (shifts); never split -------------

template <class R, class T>
QelResult combineOne(R rule, const VecS<const T>& a, const VecS<const T>& b, const VecS<T>& d, int len) {
    if (unitStrides<T>(a.elemStride, b.elemStride, d.elemStride))
        combineVector(rule, a.base, b.base, d.base, len);
    else
        combineEach(rule, Repeated<VecS<const T>>{a}, Repeated<VecS<const T>>{b}, Repeated<VecS<T>>{d}, len, 1);
    return qelOk;
}
template <class R, class T>
QelResult combineOne(R rule, const VecP<const T>& a, const VecP<const T>& b, const VecP<T>& d, int len) {
    combineEach(rule, Repeated<VecP<const T>>{a}, Repeated<VecP<const T>>{b}, Repeated<VecP<T>>{d}, len, 1);
    return qelOk;
}

template <class R, class A, class D>
struct VecCall {
    R rule;
    A a, b;
    D d;
    int len;
};
template <class R, class A, class D>
VecCall(R, A, A, D, int) -> VecCall<R, A, D>;

struct OneVector {
    template <class C>
    static QelResult run(const C& c) {
        return combineOne(c.rule, c.a, c.b, c.d, c.len);
    }
};

template <class T>
struct SaxpyVv : OneVector {
    using Elem = T;
    // src1, scale, src2, dst; len
    using Operands = Args<arg::Vec<const T>, arg::Value<T>, arg::Vec<const T>, arg::Vec<T>>;
    static auto make(bool, auto a, T scale, auto b, auto d, int len) { return VecCall{Saxpy<T>{scale}, a, b, d, len}; }
};

template <class T>
struct LCombVv : OneVector {
    using Elem = T;
    // src1, scale1, src2, scale2, dst; len
    using Operands = Args<arg::Vec<const T>, arg::Value<T>, arg::Vec<const T>, arg::Value<T>, arg::Vec<T>>;
    static auto make(bool, auto a, T scale1, auto b, T scale2, auto d, int len) {
        return VecCall{LComb<T>{scale1, scale2}, a, b, d, len};
    }
};

// ---- array groups: the views are formed first; forming them reads nothing ----

template <class T>
struct CombVav {
    using Elem = T;
    // The combination's rule, the views and the sizes.
    template <class R>
    static auto combine(R rule, bool unit, auto a, auto b, auto d, int len, int count) {
        return Call{rule, a, b, d, len, count, unit};
    }
    template <class C>
    static std::int64_t measure(const C& c) {
        const int len = c.len, count = c.n;
        return measureOf(len, 2 * std::int64_t{count} + 1);
    }
};

// The checks and views of an element-wise shape (elementwise/vectors.h),
// with the combination's rule.
template <class Shape, Form F, class R, class... A>
auto withRule(FormTag<F> f, R rule, A... args) {
    const auto taken = Shape::take(f, args...);
    const auto& c = taken.call;
    return checked(taken.status, Call{rule, c.a, c.b, c.d, c.len, c.n, c.unit});
}

// Two arrays: the shape of the element-wise operations on two arrays.
template <class T>
struct CombVava {
    using Elem = T;
    template <class C>
    static std::int64_t measure(const C& c) {
        const int len = c.len, count = c.n;
        return measureOf(3, len, count);
    }
};

template <class T>
struct SaxpyVav : CombVav<T>, Combine<kSaxpyRoutes> {
    // src1, scale, src2, dst; len, count
    using Operands = Args<arg::VecArr<const T>, arg::Value<T>, arg::Vec<const T>, arg::VecArr<T>>;
    static auto make(bool unit, auto a, T scale, auto b, auto d, int len, int count) {
        return CombVav<T>::combine(Saxpy<T>{scale}, unit, a, b, d, len, count);
    }
};

template <class T>
struct SaxpyVava : CombVava<T>, Combine<kSaxpyRoutes> {
    static auto take(FormTag<Form::S> f, const T* pSrc1, int src1ObjStride, int src1ElemStride, T scale, const T* pSrc2,
                     int src2ObjStride, int src2ElemStride, T* pDst, int dstObjStride, int dstElemStride, int len,
                     int count) {
        return withRule<addv::Vava<T>>(f, Saxpy<T>{scale}, pSrc1, src1ObjStride, src1ElemStride, pSrc2, src2ObjStride,
                                       src2ElemStride, pDst, dstObjStride, dstElemStride, len, count);
    }
    static auto take(FormTag<Form::L> f, const T* const* ppSrc1, int src1Shift, int src1ElemStride, T scale,
                     const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift,
                     int dstElemStride, int len, int count) {
        return withRule<addv::Vava<T>>(f, Saxpy<T>{scale}, ppSrc1, src1Shift, src1ElemStride, ppSrc2, src2Shift,
                                       src2ElemStride, ppDst, dstShift, dstElemStride, len, count);
    }
    static auto take(FormTag<Form::P> f, const T* const* ppSrc1, int src1Shift, int src1ObjStride, T scale,
                     const T* const* ppSrc2, int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift,
                     int dstObjStride, int len, int count) {
        return withRule<addv::Vava<T>>(f, Saxpy<T>{scale}, ppSrc1, src1Shift, src1ObjStride, ppSrc2, src2Shift,
                                       src2ObjStride, ppDst, dstShift, dstObjStride, len, count);
    }
};

template <class T>
struct SaxpyVva : Combine<kSaxpyRoutes> {
    using Elem = T;
    static auto take(FormTag<Form::S> f, const T* pSrc1, int src1ElemStride, T scale, const T* pSrc2, int src2ObjStride,
                     int src2ElemStride, T* pDst, int dstObjStride, int dstElemStride, int len, int count) {
        return withRule<addv::Vva<T>>(f, Saxpy<T>{scale}, pSrc1, src1ElemStride, pSrc2, src2ObjStride, src2ElemStride,
                                      pDst, dstObjStride, dstElemStride, len, count);
    }
    static auto take(FormTag<Form::L> f, const T* pSrc1, int src1ElemStride, T scale, const T* const* ppSrc2,
                     int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int len,
                     int count) {
        return withRule<addv::Vva<T>>(f, Saxpy<T>{scale}, pSrc1, src1ElemStride, ppSrc2, src2Shift, src2ElemStride,
                                      ppDst, dstShift, dstElemStride, len, count);
    }
    static auto take(FormTag<Form::P> f, const T* const* ppSrc1, int src1Shift, T scale, const T* const* ppSrc2,
                     int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int len,
                     int count) {
        return withRule<addv::Vva<T>>(f, Saxpy<T>{scale}, ppSrc1, src1Shift, ppSrc2, src2Shift, src2ObjStride, ppDst,
                                      dstShift, dstObjStride, len, count);
    }
    template <class C>
    static std::int64_t measure(const C& c) {
        const int len = c.len, count = c.n;
        return measureOf(len, 2 * std::int64_t{count} + 1);
    }
};

template <class T>
struct LCombVav : CombVav<T>, Combine<kLCombRoutes> {
    // src1, scale1, src2, scale2, dst; len, count
    using Operands = Args<arg::VecArr<const T>, arg::Value<T>, arg::Vec<const T>, arg::Value<T>, arg::VecArr<T>>;
    static auto make(bool unit, auto a, T scale1, auto b, T scale2, auto d, int len, int count) {
        return CombVav<T>::combine(LComb<T>{scale1, scale2}, unit, a, b, d, len, count);
    }
};

template <class T>
struct LCombVava : CombVava<T>, Combine<kLCombRoutes> {
    static auto take(FormTag<Form::S> f, const T* pSrc1, int src1ObjStride, int src1ElemStride, T scale1,
                     const T* pSrc2, int src2ObjStride, int src2ElemStride, T scale2, T* pDst, int dstObjStride,
                     int dstElemStride, int len, int count) {
        return withRule<addv::Vava<T>>(f, LComb<T>{scale1, scale2}, pSrc1, src1ObjStride, src1ElemStride, pSrc2,
                                       src2ObjStride, src2ElemStride, pDst, dstObjStride, dstElemStride, len, count);
    }
    static auto take(FormTag<Form::L> f, const T* const* ppSrc1, int src1Shift, int src1ElemStride, T scale1,
                     const T* const* ppSrc2, int src2Shift, int src2ElemStride, T scale2, T* const* ppDst, int dstShift,
                     int dstElemStride, int len, int count) {
        return withRule<addv::Vava<T>>(f, LComb<T>{scale1, scale2}, ppSrc1, src1Shift, src1ElemStride, ppSrc2,
                                       src2Shift, src2ElemStride, ppDst, dstShift, dstElemStride, len, count);
    }
    static auto take(FormTag<Form::P> f, const T* const* ppSrc1, int src1Shift, int src1ObjStride, T scale1,
                     const T* const* ppSrc2, int src2Shift, int src2ObjStride, T scale2, T* const* ppDst, int dstShift,
                     int dstObjStride, int len, int count) {
        return withRule<addv::Vava<T>>(f, LComb<T>{scale1, scale2}, ppSrc1, src1Shift, src1ObjStride, ppSrc2, src2Shift,
                                       src2ObjStride, ppDst, dstShift, dstObjStride, len, count);
    }
};

// ---- Gaxpy: one matrix, vectors or vector arrays -------------------------------

// The Gaxpy groups' operands: A, its width and height, x and its length, y
// and its length, dst; an array call ends with its count. The lengths must
// match the matrix (checked after the sizes, before the strides).
template <class T, class X, class Yv, class D>
using GaxpyOperands = Args<arg::Mat<const T>, arg::Size, arg::Size, X, arg::Size, Yv, arg::Size, D>;
inline constexpr CheckOrder kMatchAfterSizes{Check::Null,  Check::Count,  Check::Size,
                                             Check::Extra, Check::Stride, Check::Shift};

// The matrix serves every object; a one-object call is an array of one.
template <class V>
V unrepeated(Repeated<V> v) {
    return v.m;
}
template <class T>
struct GaxpyTake {
    using Elem = T;
    static constexpr CheckOrder order(Form) { return kMatchAfterSizes; }
    template <class C>
    static QelResult extra(const C& c) {
        return firstError(checkMatch(c.xLen, c.width), checkMatch(c.yLen, c.height));
    }
    template <class X, class Yv, class D>
    static auto make(bool unit, auto a, int width, int height, X x, int xLen, Yv y, int yLen, D d) {
        return GaxpyCall{a, Repeated<X>{x}, Repeated<Yv>{y}, Repeated<D>{d}, width, height, 1, unit, xLen, yLen};
    }
    static auto make(bool unit, auto a, int width, int height, auto x, int xLen, auto y, int yLen, auto d,
                     int count) {
        return GaxpyCall{unrepeated(a), x, y, d, width, height, count, unit, xLen, yLen};
    }
};

template <class T>
struct GaxpyMv : GaxpyTake<T>, GaxpyKernel<GaxpyMv<T>> {
    // src1, width, height, src2, src2Len, src3, src3Len, dst
    using Operands = GaxpyOperands<T, arg::Vec<const T>, arg::Vec<const T>, arg::Vec<T>>;
    static constexpr OrderKind kGeneral = OrderKind::General;
};

template <class T>
struct GaxpyMvav : GaxpyTake<T>, Gaxpy<GaxpyMvav<T>> {
    // src1, width, height, src2, src2Len, src3, src3Len, dst; count
    using Operands = GaxpyOperands<T, arg::VecArr<const T>, arg::Vec<const T>, arg::VecArr<T>>;
    // width*count + height*(count + 1)
    template <class C>
    static std::int64_t measure(const C& c) {
        return measureOf(c.width, c.n) + measureOf(c.height, std::int64_t{c.n} + 1);
    }
    static constexpr OrderKind kGeneral = OrderKind::GeneralY2;
};

template <class T>
struct GaxpyMva : GaxpyTake<T>, Gaxpy<GaxpyMva<T>> {
    // src1, width, height, src2, src2Len, src3, src3Len, dst; count
    using Operands = GaxpyOperands<T, arg::VecArr<const T>, arg::VecArr<const T>, arg::VecArr<T>>;
    // count*(width + 2*height)
    template <class C>
    static std::int64_t measure(const C& c) {
        return measureOf(c.n, std::int64_t{c.width} + 2 * std::int64_t{c.height});
    }
    static constexpr OrderKind kGeneral = OrderKind::General;
};

}  // namespace
}  // namespace qel::lc

#include "lincomb_entries.inc"
