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
struct SolveMv : Takes<T> {
    // src, buffer, src2, dst; width, height
    using Operands = Args<arg::Mat<const T>, arg::Ptr<T>, arg::Vec<const T>, arg::Vec<T>>;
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
struct SolveMvaShape : SolveKernel<SolvePolicies<kMva, kMvaS2, kMvaP>>, Takes<T> {
    // src, buffer, src2, dst; width, height, count
    using Operands = Args<arg::Mat<const T>, arg::Ptr<T>, arg::VecArr<const T>, arg::VecArr<T>>;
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
