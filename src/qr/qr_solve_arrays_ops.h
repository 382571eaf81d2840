// The QR solves with a factor per vector on the call layer: QRBackSubst of
// factor and vector arrays (mava). Per group and type one description: the
// checks in the group's order (null, count, sizes, strides, shifts, then
// width <= height), the views, the 32-bit work measure, the limits and the
// kernel choice (qr_layer.h); a call takes one scratch buffer of height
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

// One factor per vector.
template <class T>
struct SolveMavaShape : SolveKernel<SolvePolicies<kMava, kMavaS2, kMavaP>> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T* buffer,
                     const T* src2, int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride,
                     int width, int height, int count) {
        return checked(
            firstError(checkNotNull(src, src2, dst, buffer), checkCount(count), checkSize(width, height),
                       checkStride<T>(srcObjStride, srcRowStride, srcElemStride, src2ObjStride, src2ElemStride,
                                      dstObjStride, dstElemStride),
                       checkFits(width, height)),
            call(buffer, width, height, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                 MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride},
                 VecArrS<const T>{src2, src2ObjStride, src2ElemStride}, VecArrS<T>{dst, dstObjStride, dstElemStride}));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     T* buffer, const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst,
                     int dstShift, int dstElemStride, int width, int height, int count) {
        return checked(
            firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkCount(count), checkSize(width, height),
                       checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                       checkShift<T>(srcShift, src2Shift, dstShift), checkFits(width, height)),
            call(buffer, width, height, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                 MatArrL<const T>{ppSrc, srcShift, srcRowStride, srcElemStride},
                 VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}, VecArrL<T>{ppDst, dstShift, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, T* buffer,
                     const T* const* ppSrc2, int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift,
                     int dstObjStride, int width, int height, int count) {
        return checked(
            firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkCount(count), checkSize(width, height),
                       checkStride<T>(srcObjStride, src2ObjStride, dstObjStride),
                       checkShift<T>(srcShift, src2Shift, dstShift), checkFits(width, height)),
            call(buffer, width, height, count, false, MatArrP<const T>{ppSrc, srcShift, srcObjStride, width},
                 VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}, VecArrP<T>{ppDst, dstShift, dstObjStride}));
    }
    // count*(w*h + w + h)
    template <class C>
    static std::int32_t measure(const C& c) {
        const int w = c.size.width, h = c.size.height;
        return wrapMul(c.n, wrapAdd(wrapAdd(wrapMul(w, h), w), h));
    }
};

}  // namespace
}  // namespace qel::qr

namespace qel::ops {

using QRBackSubst_mava_32f = qr::Arrays<qr::SolveMavaShape<float>>;
using QRBackSubst_mava_64f = qr::Arrays<qr::SolveMavaShape<double>>;

}  // namespace qel::ops
