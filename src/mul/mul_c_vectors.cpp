// Products of vectors by a constant on the call layer: one vector (vc), a
// vector array by one constant (vac), by a constant array (vaca), and one
// vector by a constant array (vca). Per group one description (checks in the
// group's order, views, work measure, limits); the kernel choice, the same
// for a whole call and every slice of it:
//
//   element pointers: scaleEach, reading an array constant for every element
//   any element stride other than the element size: scaleEach
//   adjacent elements: scaleVector for vc, otherwise one run per vector
//       (scaleRuns), or one run per call or slice where the strided vac
//       arrays have no gaps at all
//
// The entry functions are stamped from the public header; the layer's
// drive() is every parallel driver.
#include <cstdint>

#include "dense_views.h"
#include "entries.h"
#include "layer.h"
#include "mul/mul_c.h"

namespace qel::mulc {
namespace {

struct Sizes {
    int len;
};
template <class... V>
using Call = ArrayCall<std::tuple<V...>, Sizes>;

template <class T>
struct Kernels {
    using Elem = T;
    template <class S, class K, class D>
    static QelResult run(const Call<S, K, D>& c) {
        const auto& [s, k, d] = c.v;
        const int len = c.size.len;
        constexpr Form F = kFormOf<D>;
        if constexpr (F == Form::P) {
            scaleEach<kRepeated<K> ? ConstRead::PerObject : ConstRead::PerElement>(s, k, d, len, c.n);
        } else if (!c.unit) {
            scaleEach<ConstRead::PerObject>(s, k, d, len, c.n);
        } else if constexpr (kRepeated<D>) {
            scaleVector(s.m.base, k.at(0), d.m.base, len);
        } else {
            if constexpr (F == Form::S && kRepeated<K> && !kRepeated<S>) {
                const int packed = wrapMul(len, kE<T>);
                if (s.objStride == packed && d.objStride == packed) {
                    scaleRun(s.base, k.at(0), d.base, len * c.n);  // no gaps: one run
                    return qelOk;
                }
            }
            scaleRuns(denseOf(s), k, denseOf(d), len, c.n);
        }
        return qelOk;
    }
};

// ---- one vector (vc); never split ------------------------------------------------

// Null, length, strides (shifts).
template <class T>
struct Vc : Kernels<T> {
    static auto take(FormTag<Form::S>, const T* src, int srcElemStride, T val, T* dst, int dstElemStride, int len) {
        using C = Call<Repeated<VecS<const T>>, Repeated<Value<T>>, Repeated<VecS<T>>>;
        return checked(
            firstError(checkNotNull(src, dst), checkSize(len), checkStride<T>(srcElemStride, dstElemStride)),
            C{{{{src, srcElemStride}}, {{val}}, {{dst, dstElemStride}}}, {len}, 1,
              unitStrides<T>(srcElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, T val, T* const* dst, int dstShift,
                     int len) {
        using C = Call<Repeated<VecP<const T>>, Repeated<Value<T>>, Repeated<VecP<T>>>;
        return checked(firstError(checkNotNull(src, dst), checkSize(len), checkShift<T>(srcShift, dstShift)),
                       C{{{{src, srcShift}}, {{val}}, {{dst, dstShift}}}, {len}, 1, false});
    }
};

// ---- vector arrays (vac, vaca, vca) ------------------------------------------------

// Work measures, in wrapping 32-bit arithmetic, each product and sum formed
// in the order written.
inline std::int32_t measureVac(int len, int count) { return wrapMul(wrapAdd(len, len), count); }
inline std::int32_t measureVaca(int len, int count) { return wrapAdd(wrapMul(wrapMul(2, len), count), count); }
inline std::int32_t measureVca(int len, int count) { return wrapAdd(wrapAdd(wrapMul(len, count), len), count); }

// The strided vac kernel with gaps goes parallel sooner.
inline constexpr RouteRow kVacRoutes[] = {
    {kFormS, Unit::Yes, 0, 36864, Cmp::Inclusive},
    {kFormS, Unit::No, 0, 18432, Cmp::Inclusive},
    {kFormL, Unit::Any, 0, 18432, Cmp::Inclusive},
    {kFormP, Unit::Any, 0, 9216, Cmp::Inclusive},
};
inline constexpr RouteRow kConstArrRoutes[] = {
    {kFormS, Unit::Any, 0, 36864, Cmp::Inclusive},
    {kFormL, Unit::Any, 0, 18432, Cmp::Inclusive},
    {kFormP, Unit::Any, 0, 9216, Cmp::Inclusive},
};

template <class T, const auto& Routes, auto Measure>
struct ArrayKernels : Kernels<T> {
    static constexpr const auto& routes = Routes;
    template <class C>
    static std::int32_t measure(const C& c) {
        return Measure(c.size.len, c.n);
    }
};

// Every array group checks null pointers, count, length, strides, then
// shifts.

template <class T>
struct Vac : ArrayKernels<T, kVacRoutes, measureVac> {
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcElemStride, T val, T* dst,
                     int dstObjStride, int dstElemStride, int len, int count) {
        using C = Call<VecArrS<const T>, Repeated<Value<T>>, VecArrS<T>>;
        return checked(firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(srcObjStride, srcElemStride),
                                  checkStride<T>(dstObjStride, dstElemStride)),
                       C{{{src, srcObjStride, srcElemStride}, {{val}}, {dst, dstObjStride, dstElemStride}},
                         {len},
                         count,
                         unitStrides<T>(srcElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcElemStride, T val, T* const* dst,
                     int dstShift, int dstElemStride, int len, int count) {
        using C = Call<VecArrL<const T>, Repeated<Value<T>>, VecArrL<T>>;
        return checked(firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(srcElemStride), checkStride<T>(dstElemStride),
                                  checkShift<T>(srcShift, dstShift)),
                       C{{{src, srcShift, srcElemStride}, {{val}}, {dst, dstShift, dstElemStride}},
                         {len},
                         count,
                         unitStrides<T>(srcElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, T val, T* const* dst,
                     int dstShift, int dstObjStride, int len, int count) {
        using C = Call<VecArrP<const T>, Repeated<Value<T>>, VecArrP<T>>;
        return checked(firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(srcObjStride), checkStride<T>(dstObjStride),
                                  checkShift<T>(srcShift, dstShift)),
                       C{{{src, srcShift, srcObjStride}, {{val}}, {dst, dstShift, dstObjStride}}, {len}, count, false});
    }
};

template <class T>
struct Vaca : ArrayKernels<T, kConstArrRoutes, measureVaca> {
    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1ElemStride, const T* src2,
                     int src2ObjStride, T* dst, int dstObjStride, int dstElemStride, int len, int count) {
        using C = Call<VecArrS<const T>, ConstArrS<const T>, VecArrS<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ObjStride, src1ElemStride), checkStride<T>(src2ObjStride),
                                  checkStride<T>(dstObjStride, dstElemStride)),
                       C{{{src1, src1ObjStride, src1ElemStride}, {src2, src2ObjStride}, {dst, dstObjStride, dstElemStride}},
                         {len},
                         count,
                         unitStrides<T>(src1ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1ElemStride, const T* const* src2,
                     int src2Shift, T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        using C = Call<VecArrL<const T>, ConstArrL<const T>, VecArrL<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ElemStride), checkStride<T>(dstElemStride),
                                  checkShift<T>(src1Shift), checkShift<T>(src2Shift), checkShift<T>(dstShift)),
                       C{{{src1, src1Shift, src1ElemStride}, {src2, src2Shift}, {dst, dstShift, dstElemStride}},
                         {len},
                         count,
                         unitStrides<T>(src1ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, const T* src2,
                     int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        using C = Call<VecArrP<const T>, ConstArrS<const T>, VecArrP<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ObjStride), checkStride<T>(src2ObjStride),
                                  checkStride<T>(dstObjStride), checkShift<T>(src1Shift), checkShift<T>(dstShift)),
                       C{{{src1, src1Shift, src1ObjStride}, {src2, src2ObjStride}, {dst, dstShift, dstObjStride}},
                         {len},
                         count,
                         false});
    }
};

template <class T>
struct Vca : ArrayKernels<T, kConstArrRoutes, measureVca> {
    static auto take(FormTag<Form::S>, const T* src1, int src1ElemStride, const T* src2, int src2ObjStride, T* dst,
                     int dstObjStride, int dstElemStride, int len, int count) {
        using C = Call<Repeated<VecS<const T>>, ConstArrS<const T>, VecArrS<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ElemStride), checkStride<T>(src2ObjStride),
                                  checkStride<T>(dstObjStride, dstElemStride)),
                       C{{{{src1, src1ElemStride}}, {src2, src2ObjStride}, {dst, dstObjStride, dstElemStride}},
                         {len},
                         count,
                         unitStrides<T>(src1ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* src1, int src1ElemStride, const T* const* src2, int src2Shift,
                     T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        using C = Call<Repeated<VecS<const T>>, ConstArrL<const T>, VecArrL<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ElemStride), checkStride<T>(dstElemStride),
                                  checkShift<T>(src2Shift), checkShift<T>(dstShift)),
                       C{{{{src1, src1ElemStride}}, {src2, src2Shift}, {dst, dstShift, dstElemStride}},
                         {len},
                         count,
                         unitStrides<T>(src1ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, const T* src2, int src2ObjStride,
                     T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        using C = Call<Repeated<VecP<const T>>, ConstArrS<const T>, VecArrP<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src2ObjStride), checkStride<T>(dstObjStride),
                                  checkShift<T>(src1Shift), checkShift<T>(dstShift)),
                       C{{{{src1, src1Shift}}, {src2, src2ObjStride}, {dst, dstShift, dstObjStride}}, {len}, count, false});
    }
};

}  // namespace
}  // namespace qel::mulc

namespace qel::ops {
using Mul_vc_32f = mulc::Vc<float>;
using Mul_vc_64f = mulc::Vc<double>;
using Mul_vac_32f = mulc::Vac<float>;
using Mul_vac_64f = mulc::Vac<double>;
using Mul_vaca_32f = mulc::Vaca<float>;
using Mul_vaca_64f = mulc::Vaca<double>;
using Mul_vca_32f = mulc::Vca<float>;
using Mul_vca_64f = mulc::Vca<double>;
}  // namespace qel::ops

#include "mul_c_vectors_entries.inc"
