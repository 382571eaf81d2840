// What the QR family's groups share on the call layer: the operands' call,
// the width <= height check, the kernel choice by layout, the orders of the
// lane kernels, the limits of the array groups and the solve kernel of the
// vector arrays (qr_calls.cpp for the decompositions, qr_solve_ops.h and
// qr_solve_arrays_ops.h for the solves).
#pragma once
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "array_views.h"
#include "dense_views.h"
#include "fixed_orders.h"
#include "layer.h"
#include "qr_lanes.h"
#include "qr_solve.h"

namespace qel::qr {
namespace {

inline QelResult checkFits(int width, int height) { return width > height ? qelErrSizeMismatch : qelOk; }

// ---- calls -----------------------------------------------------------------

// The operands as views (source and destination; or factor, right sides and
// solutions), the caller's buffer and the sizes.
template <class T>
struct Sizes {
    T* buffer;
    int width, height;
};
template <class T, class... V>
ArrayCall<std::tuple<V...>, Sizes<T>> call(T* buffer, int width, int height, int count, bool unit, V... views) {
    return {{views...}, {buffer, width, height}, count, unit};
}

// What every group takes: null, count, sizes, strides, shifts, then width
// <= height; the operands by the group's list (operands.h).
template <class T>
struct Takes {
    using Elem = T;
    static constexpr CheckOrder order(Form) {
        return {Check::Null, Check::Count, Check::Size, Check::Stride, Check::Shift, Check::Extra};
    }
    static QelResult extra(const auto& c) { return checkFits(c.size.width, c.size.height); }
    // Decompositions: source, buffer, destination; solves: factor, buffer,
    // right sides, solutions. An array call ends with its count.
    static auto make(bool unit, auto src, T* buffer, auto dst, int width, int height, int count = 1) {
        return call(buffer, width, height, count, unit, src, dst);
    }
    template <class X>
        requires(!std::is_integral_v<X>)
    static auto make(bool unit, auto f, T* buffer, auto b, X x, int width, int height, int count = 1) {
        return call(buffer, width, height, count, unit, f, b, x);
    }
};

// The kernel choice: k(layout, views...) with the contiguous views where
// every element stride is the element size.
enum class Layout { Contiguous, Strided, Pointers };
template <Layout L>
using LayoutTag = std::integral_constant<Layout, L>;
template <class C, class K>
decltype(auto) withViews(const C& c, K&& k) {
    return std::apply(
        [&](const auto&... v) {
            if constexpr (!(kHasDense<std::decay_t<decltype(v)>> && ...))
                return k(LayoutTag<Layout::Pointers>{}, v...);
            else if (c.unit)
                return k(LayoutTag<Layout::Contiguous>{}, denseOf(v)...);
            else
                return k(LayoutTag<Layout::Strided>{}, v...);
        },
        c.v);
}

// ---- the array groups ------------------------------------------------------

// Split above 2800 (strided form) or 1800 (object- and element-pointer forms).
constexpr RouteRow kRoutes[] = {
    {kFormS, Unit::Any, 0, 2800, Cmp::Inclusive},
    {kFormL | kFormP, Unit::Any, 0, 1800, Cmp::Inclusive},
};

// A group's kernel(call, buffer) on the calling thread with the caller's
// buffer, or on a slice with a thread's own.
template <class Shape>
struct Arrays : Shape {
    using T = typename Shape::Elem;
    static constexpr const auto& routes = kRoutes;
    template <class C>
    static std::size_t scratch(const C& c) {
        return std::size_t(c.size.height) * sizeof(T);
    }
    template <class C>
    static QelResult run(const C& c) {
        return Shape::kernel(c, c.size.buffer);
    }
    template <class C>
    static QelResult run(const C& c, void* scratch) {
        return Shape::kernel(c, static_cast<T*>(scratch));
    }
};

// ---- QRBackSubst of vector arrays -----------------------------------------

// The policies of a group's kernels by layout.
template <QrSolvePolicy Contiguous, QrSolvePolicy Strided, QrSolvePolicy Pointers>
struct SolvePolicies {
    static constexpr QrSolvePolicy of(Layout l) {
        return l == Layout::Contiguous ? Contiguous : l == Layout::Strided ? Strided : Pointers;
    }
};

// Vectors in order with one buffer; no vector fails.
template <class Policies>
struct SolveKernel {
    template <class C, class T>
    static QelResult kernel(const C& c, T* w) {
        withViews(c, [&](auto layout, const auto& f, const auto& b, const auto& x) {
            constexpr QrSolvePolicy P = Policies::of(layout);
            // contiguous square orders 3 to 6 go to the lanes below
            constexpr bool kFixed = layout != Layout::Contiguous;
            const int width = c.size.width, height = c.size.height;
            auto general = [&] {
                solveArray<P, T, kFixed>([&](int v) { return f.object(v); }, b, x, w, width, height, c.n);
            };
            if constexpr (layout == Layout::Contiguous) {
                if (width == height) {
                    byFixedOrder(
                        width,
                        [&]<int N>() { solveLanesArray<N, P, kRepeated<std::decay_t<decltype(f)>>, T>(f, b, x, c.n); },
                        general);
                    return;
                }
            }
            general();
        });
        return qelOk;
    }
};

}  // namespace
}  // namespace qel::qr
