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
struct DecompM : Takes<T> {
    using Operands = Args<arg::Mat<const T>, arg::Ptr<T>, arg::Mat<T>>;  // src, buffer, dst; width, height
    template <class C>
    static QelResult run(const C& c) {
        return withViews(c, [&](auto, const auto& src, const auto& dst) {
            return decompose(src, c.size.buffer, dst, c.size.width, c.size.height);
        });
    }
};

// Objects in order; the first failure ends the call (or the thread's slice).
template <class T>
struct DecompMaShape : Takes<T> {
    // src, buffer, dst; width, height, count
    using Operands = Args<arg::MatArr<const T>, arg::Ptr<T>, arg::MatArr<T>>;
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
