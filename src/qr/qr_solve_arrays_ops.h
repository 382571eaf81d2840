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
struct SolveMavaShape : SolveKernel<SolvePolicies<kMava, kMavaS2, kMavaP>>, Takes<T> {
    // src, buffer, src2, dst; width, height, count
    using Operands = Args<arg::MatArr<const T>, arg::Ptr<T>, arg::VecArr<const T>, arg::VecArr<T>>;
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
