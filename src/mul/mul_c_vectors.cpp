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
#include "mul/mul_layer.h"

namespace qel::mulc {
namespace {

using mul::taken;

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
                    scaleRunDense(s.base, k.at(0), d.base, len * c.n);  // no gaps: one run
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
        return taken(firstError(checkNotNull(src, dst), checkSize(len), checkStride<T>(srcElemStride, dstElemStride)),
                     Sizes{len}, 1, unitStrides<T>(srcElemStride, dstElemStride),
                     Repeated<VecS<const T>>{{src, srcElemStride}}, Repeated<Value<T>>{{val}},
                     Repeated<VecS<T>>{{dst, dstElemStride}});
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, T val, T* const* dst, int dstShift,
                     int len) {
        return taken(firstError(checkNotNull(src, dst), checkSize(len), checkShift<T>(srcShift, dstShift)), Sizes{len},
                     1, false, Repeated<VecP<const T>>{{src, srcShift}}, Repeated<Value<T>>{{val}},
                     Repeated<VecP<T>>{{dst, dstShift}});
    }
};

// ---- vector arrays (vac, vaca, vca) ------------------------------------------------

// Work measures, in wrapping 32-bit arithmetic, each product and sum formed
// in the order written.
inline std::int32_t measureVac(int len, int count) { return wrapMul(wrapAdd(len, len), count); }
inline std::int32_t measureVaca(int len, int count) { return wrapAdd(wrapMul(wrapMul(2, len), count), count); }
inline std::int32_t measureVca(int len, int count) { return wrapAdd(wrapAdd(wrapMul(len, count), len), count); }

// vac takes the products' common limits (its strided kernel with gaps goes
// parallel sooner); with a constant array both strided cases share one limit.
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
// shifts; the first three here (the pointers come last only to be any number).
template <class... P>
constexpr QelResult checkOperands(int count, int len, const P*... p) {
    return firstError(checkNotNull(p...), checkCount(count), checkSize(len));
}

template <class T>
struct Vac : ArrayKernels<T, mul::kArrayRoutes, measureVac> {
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcElemStride, T val, T* dst,
                     int dstObjStride, int dstElemStride, int len, int count) {
        return taken(firstError(checkOperands(count, len, src, dst), checkStride<T>(srcObjStride, srcElemStride),
                                checkStride<T>(dstObjStride, dstElemStride)),
                     Sizes{len}, count, unitStrides<T>(srcElemStride, dstElemStride),
                     VecArrS<const T>{src, srcObjStride, srcElemStride}, Repeated<Value<T>>{{val}},
                     VecArrS<T>{dst, dstObjStride, dstElemStride});
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcElemStride, T val, T* const* dst,
                     int dstShift, int dstElemStride, int len, int count) {
        return taken(firstError(checkOperands(count, len, src, dst), checkStride<T>(srcElemStride),
                                checkStride<T>(dstElemStride), checkShift<T>(srcShift, dstShift)),
                     Sizes{len}, count, unitStrides<T>(srcElemStride, dstElemStride),
                     VecArrL<const T>{src, srcShift, srcElemStride}, Repeated<Value<T>>{{val}},
                     VecArrL<T>{dst, dstShift, dstElemStride});
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, T val, T* const* dst,
                     int dstShift, int dstObjStride, int len, int count) {
        return taken(firstError(checkOperands(count, len, src, dst), checkStride<T>(srcObjStride),
                                checkStride<T>(dstObjStride), checkShift<T>(srcShift, dstShift)),
                     Sizes{len}, count, false, VecArrP<const T>{src, srcShift, srcObjStride}, Repeated<Value<T>>{{val}},
                     VecArrP<T>{dst, dstShift, dstObjStride});
    }
};

template <class T>
struct Vaca : ArrayKernels<T, kConstArrRoutes, measureVaca> {
    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1ElemStride, const T* src2,
                     int src2ObjStride, T* dst, int dstObjStride, int dstElemStride, int len, int count) {
        return taken(
            firstError(checkOperands(count, len, src1, src2, dst), checkStride<T>(src1ObjStride, src1ElemStride),
                       checkStride<T>(src2ObjStride), checkStride<T>(dstObjStride, dstElemStride)),
            Sizes{len}, count, unitStrides<T>(src1ElemStride, dstElemStride),
            VecArrS<const T>{src1, src1ObjStride, src1ElemStride}, ConstArrS<const T>{src2, src2ObjStride},
            VecArrS<T>{dst, dstObjStride, dstElemStride});
    }
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1ElemStride, const T* const* src2,
                     int src2Shift, T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        return taken(firstError(checkOperands(count, len, src1, src2, dst), checkStride<T>(src1ElemStride),
                                checkStride<T>(dstElemStride), checkShift<T>(src1Shift), checkShift<T>(src2Shift),
                                checkShift<T>(dstShift)),
                     Sizes{len}, count, unitStrides<T>(src1ElemStride, dstElemStride),
                     VecArrL<const T>{src1, src1Shift, src1ElemStride}, ConstArrL<const T>{src2, src2Shift},
                     VecArrL<T>{dst, dstShift, dstElemStride});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, const T* src2,
                     int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        return taken(firstError(checkOperands(count, len, src1, src2, dst), checkStride<T>(src1ObjStride),
                                checkStride<T>(src2ObjStride), checkStride<T>(dstObjStride), checkShift<T>(src1Shift),
                                checkShift<T>(dstShift)),
                     Sizes{len}, count, false, VecArrP<const T>{src1, src1Shift, src1ObjStride},
                     ConstArrS<const T>{src2, src2ObjStride}, VecArrP<T>{dst, dstShift, dstObjStride});
    }
};

template <class T>
struct Vca : ArrayKernels<T, kConstArrRoutes, measureVca> {
    static auto take(FormTag<Form::S>, const T* src1, int src1ElemStride, const T* src2, int src2ObjStride, T* dst,
                     int dstObjStride, int dstElemStride, int len, int count) {
        return taken(firstError(checkOperands(count, len, src1, src2, dst), checkStride<T>(src1ElemStride),
                                checkStride<T>(src2ObjStride), checkStride<T>(dstObjStride, dstElemStride)),
                     Sizes{len}, count, unitStrides<T>(src1ElemStride, dstElemStride),
                     Repeated<VecS<const T>>{{src1, src1ElemStride}}, ConstArrS<const T>{src2, src2ObjStride},
                     VecArrS<T>{dst, dstObjStride, dstElemStride});
    }
    static auto take(FormTag<Form::L>, const T* src1, int src1ElemStride, const T* const* src2, int src2Shift,
                     T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        return taken(firstError(checkOperands(count, len, src1, src2, dst), checkStride<T>(src1ElemStride),
                                checkStride<T>(dstElemStride), checkShift<T>(src2Shift), checkShift<T>(dstShift)),
                     Sizes{len}, count, unitStrides<T>(src1ElemStride, dstElemStride),
                     Repeated<VecS<const T>>{{src1, src1ElemStride}}, ConstArrL<const T>{src2, src2Shift},
                     VecArrL<T>{dst, dstShift, dstElemStride});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, const T* src2, int src2ObjStride,
                     T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        return taken(firstError(checkOperands(count, len, src1, src2, dst), checkStride<T>(src2ObjStride),
                                checkStride<T>(dstObjStride), checkShift<T>(src1Shift), checkShift<T>(dstShift)),
                     Sizes{len}, count, false, Repeated<VecP<const T>>{{src1, src1Shift}},
                     ConstArrS<const T>{src2, src2ObjStride}, VecArrP<T>{dst, dstShift, dstObjStride});
    }
};

}  // namespace
}  // namespace qel::mulc

#include "mul_c_vectors_entries.inc"
