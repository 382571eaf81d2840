// The QR solves with one factor on the call layer: QRBackSubst of one vector
// (mv) and of a vector array (mva); the factor arrays (mava) are in
// qr_solve_arrays_ops.h. Per group and type one description: the checks
// in the group's order (null, count, sizes, strides, shifts, then width <=
// height), the views, the 32-bit work measure, the limits and the kernel
// choice (qr_layer.h); an array call takes one scratch buffer of height
// elements per thread. The entry functions are stamped from the public header
// and the layer's drive() is every parallel driver.
#pragma once
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "entries.h"
#include "qr_lanes.h"
#include "qr_layer.h"
#include "qr_solve.h"

namespace qel::qr {
namespace {

// ---- QRBackSubst -------------------------------------------------------------

// One vector: the contiguous and element-pointer forms share their order.
template <class T>
struct SolveMv {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, T* buffer, const T* src2,
                     int src2ElemStride, T* dst, int dstElemStride, int width, int height) {
        return checked(firstError(checkNotNull(src, src2, dst, buffer), checkSize(width, height),
                                  checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                                  checkFits(width, height)),
                       call(buffer, width, height, 1, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                            MatS<const T>{src, srcRowStride, srcElemStride}, VecS<const T>{src2, src2ElemStride},
                            VecS<T>{dst, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* buffer, const T* const* ppSrc2,
                     int src2Shift, T* const* ppDst, int dstShift, int width, int height) {
        return checked(firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkSize(width, height),
                                  checkShift<T>(srcShift, src2Shift, dstShift), checkFits(width, height)),
                       call(buffer, width, height, 1, false, MatP<const T>{ppSrc, srcShift, width},
                            VecP<const T>{ppSrc2, src2Shift}, VecP<T>{ppDst, dstShift}));
    }
    template <class C>
    static QelResult run(const C& c) {
        using Policies = SolvePolicies<kMv, kMvS2, kMv>;
        withViews(c, [&](auto layout, const auto& f, const auto& b, const auto& x) {
            withSolvePath<Policies::of(layout), T>(c.size.width, c.size.height,
                                                   [&](auto path) { path(f, b, x, c.size.buffer, std::false_type{}); });
        });
        return qelOk;
    }
};

// One factor for every vector.
template <class T>
struct SolveMvaShape : SolveKernel<SolvePolicies<kMva, kMvaS2, kMvaP>> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, T* buffer, const T* src2,
                     int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int width,
                     int height, int count) {
        return checked(
            firstError(
                checkNotNull(src, src2, dst, buffer), checkCount(count), checkSize(width, height),
                checkStride<T>(srcRowStride, srcElemStride, src2ObjStride, src2ElemStride, dstObjStride, dstElemStride),
                checkFits(width, height)),
            call(buffer, width, height, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                 Repeated<MatS<const T>>{{src, srcRowStride, srcElemStride}},
                 VecArrS<const T>{src2, src2ObjStride, src2ElemStride}, VecArrS<T>{dst, dstObjStride, dstElemStride}));
    }
    static auto take(FormTag<Form::L>, const T* src, int srcRowStride, int srcElemStride, T* buffer,
                     const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift,
                     int dstElemStride, int width, int height, int count) {
        return checked(
            firstError(checkNotNull(src, ppSrc2, ppDst, buffer), checkCount(count), checkSize(width, height),
                       checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                       checkShift<T>(src2Shift, dstShift), checkFits(width, height)),
            call(buffer, width, height, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                 Repeated<MatS<const T>>{{src, srcRowStride, srcElemStride}},
                 VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}, VecArrL<T>{ppDst, dstShift, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* buffer, const T* const* ppSrc2,
                     int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int width,
                     int height, int count) {
        return checked(
            firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkCount(count), checkSize(width, height),
                       checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(srcShift, src2Shift, dstShift),
                       checkFits(width, height)),
            call(buffer, width, height, count, false, Repeated<MatP<const T>>{{ppSrc, srcShift, width}},
                 VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}, VecArrP<T>{ppDst, dstShift, dstObjStride}));
    }
    // w*h + count*(w + h)
    template <class C>
    static std::int32_t measure(const C& c) {
        const int w = c.size.width, h = c.size.height;
        return wrapAdd(wrapMul(w, h), wrapMul(c.n, wrapAdd(w, h)));
    }
};

}  // namespace
}  // namespace qel::qr

namespace qel::ops {

using QRBackSubst_mv_32f = qr::SolveMv<float>;
using QRBackSubst_mv_64f = qr::SolveMv<double>;
using QRBackSubst_mva_32f = qr::Arrays<qr::SolveMvaShape<float>>;
using QRBackSubst_mva_64f = qr::Arrays<qr::SolveMvaShape<double>>;

}  // namespace qel::ops
