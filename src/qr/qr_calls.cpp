// The QR decompositions on the call layer: QRDecomp of one matrix (m) or a
// matrix array (ma). Per group and type one description: the checks in the
// group's order (null, count, sizes, strides, shifts, then width <= height),
// the views, the 32-bit work measure, the limits and the kernel choice
// (qr_layer.h); an array call takes one scratch buffer of height elements per
// thread. The entry functions are stamped from the public header and the
// layer's drive() is every parallel driver.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "entries.h"
#include "qr_decomp.h"
#include "qr_lanes.h"
#include "qr_layer.h"

namespace qel::qr {
namespace {

// ---- QRDecomp ----------------------------------------------------------------

template <class T>
struct DecompM {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, T* buffer, T* dst,
                     int dstRowStride, int dstElemStride, int width, int height) {
        return checked(
            firstError(checkNotNull(src, dst, buffer), checkSize(width, height),
                       checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride),
                       checkFits(width, height)),
            call(buffer, width, height, 1, unitStrides<T>(srcElemStride, dstElemStride),
                 MatS<const T>{src, srcRowStride, srcElemStride}, MatS<T>{dst, dstRowStride, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* buffer, T* const* ppDst, int dstShift,
                     int width, int height) {
        return checked(firstError(checkNotNull(ppSrc, ppDst, buffer), checkSize(width, height),
                                  checkShift<T>(srcShift, dstShift), checkFits(width, height)),
                       call(buffer, width, height, 1, false, MatP<const T>{ppSrc, srcShift, width},
                            MatP<T>{ppDst, dstShift, width}));
    }
    template <class C>
    static QelResult run(const C& c) {
        return withViews(c, [&](auto, const auto& src, const auto& dst) {
            return decompose(src, c.size.buffer, dst, c.size.width, c.size.height);
        });
    }
};

// Objects in order; the first failure ends the call (or the thread's slice).
template <class T>
struct DecompMaShape {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T* buffer,
                     T* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count) {
        return checked(firstError(checkNotNull(src, dst, buffer), checkCount(count), checkSize(width, height),
                                  checkStride<T>(srcObjStride, srcRowStride, srcElemStride, dstObjStride, dstRowStride,
                                                 dstElemStride),
                                  checkFits(width, height)),
                       call(buffer, width, height, count, unitStrides<T>(srcElemStride, dstElemStride),
                            MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride},
                            MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     T* buffer, T* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int width,
                     int height, int count) {
        return checked(firstError(checkNotNull(ppSrc, ppDst, buffer), checkCount(count), checkSize(width, height),
                                  checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride),
                                  checkShift<T>(srcShift, dstShift), checkFits(width, height)),
                       call(buffer, width, height, count, unitStrides<T>(srcElemStride, dstElemStride),
                            MatArrL<const T>{ppSrc, srcShift, srcRowStride, srcElemStride},
                            MatArrL<T>{ppDst, dstShift, dstRowStride, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, T* buffer,
                     T* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count) {
        return checked(firstError(checkNotNull(ppSrc, ppDst, buffer), checkCount(count), checkSize(width, height),
                                  checkStride<T>(srcObjStride, dstObjStride), checkShift<T>(srcShift, dstShift),
                                  checkFits(width, height)),
                       call(buffer, width, height, count, false, MatArrP<const T>{ppSrc, srcShift, srcObjStride, width},
                            MatArrP<T>{ppDst, dstShift, dstObjStride, width}));
    }
    // (2*width)*(height*count)
    template <class C>
    static std::int32_t measure(const C& c) {
        return wrapMul(wrapMul(2, c.size.width), wrapMul(c.size.height, c.n));
    }
    template <class C>
    static QelResult kernel(const C& c, T* buffer) {
        return withViews(c, [&](auto layout, const auto& src, const auto& dst) {
            const int w = c.size.width, h = c.size.height;
            auto general = [&] { return decomposeArray(src, buffer, dst, w, h, c.n); };
            if constexpr (layout == Layout::Contiguous) {
                if (w == h)
                    return byFixedOrder(
                        w, [&]<int N>() { return decomposeLanes<N>(src, buffer, dst, c.n); }, general);
            }
            return general();
        });
    }
};

}  // namespace
}  // namespace qel::qr

namespace qel::ops {

using QRDecomp_m_32f = qr::DecompM<float>;
using QRDecomp_m_64f = qr::DecompM<double>;
using QRDecomp_ma_32f = qr::Arrays<qr::DecompMaShape<float>>;
using QRDecomp_ma_64f = qr::Arrays<qr::DecompMaShape<double>>;

}  // namespace qel::ops

#include "qr_entries.inc"
