// The LU family on the call layer: the decomposition of one matrix (m) or an
// array (ma), and the solves of one system (mv), of a vector array through
// one factor (mva) and of a factor and vector per system (mava). Per group
// and type one description (checks in the group's own order, views, work
// measure, limits); the entry functions are stamped from the public header
// and the layer's drive() is every parallel driver.
//
// Every decomposition kernel is lu::luArray over the views of its form (rows
// of adjacent elements where both element strides are the element size, else
// the general strides; the element-pointer kernels write the destination
// after the last test). Each slice of a split stops at its own first singular
// matrix and the first failure is returned. Every solve kernel is
// lu::solveArray; after the argument checks every pivot entry the call reads
// is checked to name a row (0 .. order-1): qelErrBadSize, and nothing
// written, otherwise. The lane paths (orders 3 to 6, unit element strides,
// strided and object-pointer forms) are chosen inside luArray and
// solveArray.
#pragma once
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "checks.h"
#include "dense_views.h"
#include "entries.h"
#include "layer.h"
#include "lu/lu_solve.h"

namespace qel::lu {
namespace {

// The pivot entries of a decomposition: order entries per matrix.
struct PivotRun {
    int* p;
    int order;
    PivotRun slice(int first) const { return {p + static_cast<Off>(first) * order, order}; }
};

template <class... V>
ArrayCall<std::tuple<V...>, int> callOf(int order, int count, bool unit, V... v) {
    return {{v...}, order, count, unit};
}
// One matrix or vector as an array of one object (object stride 0).
template <class T>
MatArrS<T> asArray(MatS<T> m) {
    return {m.base, 0, m.rowStride, m.elemStride};
}
template <class T>
MatArrP<T> asArray(MatP<T> m) {
    return {m.pp, m.shift, 0, m.width};
}
template <class T>
VecArrS<T> asArray(VecS<T> v) {
    return {v.base, 0, v.elemStride};
}
template <class T>
VecArrP<T> asArray(VecP<T> v) {
    return {v.pp, v.shift, 0};
}

// Work measures, 32-bit products that wrap; at or below the limit the call
// stays on the calling thread. Decompositions above 20000, the 32f
// object-pointer ones with unit element strides above 40000; solves above
// 1700.
std::int32_t measureDecomp(int order, int count) { return wrapMul(wrapMul(order, order), count); }
std::int32_t measureMva(int order, int count) { return wrapMul(order, wrapAdd(order, wrapMul(2, count))); }
std::int32_t measureMava(int order, int count) { return wrapMul(wrapMul(wrapAdd(order, 2), order), count); }
constexpr RouteRow kDecompRoutes[] = {
    {kFormL, Unit::Yes, 4, 40000, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive},
};
constexpr RouteRow kSolveRoutes[] = {{kAnyForm, Unit::Any, 0, 1700, Cmp::Inclusive}};

// ---- decompositions ------------------------------------------------------------

template <class T>
QelResult decompose(const auto& c) {
    const auto& [src, piv, dst] = c.v;
    if constexpr (std::is_same_v<std::decay_t<decltype(src)>, MatArrP<const T>>) {
        return luArray<T, false>(src, piv.p, dst, c.size, c.n);
    } else {
        if (c.unit) return luArray<T, true>(denseOf(src), piv.p, denseOf(dst), c.size, c.n);
        return luArray<T, true>(src, piv.p, dst, c.size, c.n);
    }
}

template <class T>
struct DecompM {
    using Elem = T;
    using Operands = Args<arg::Mat<const T>, arg::Ptr<int>, arg::Mat<T>>;  // src, pivots, dst; order
    static auto make(bool unit, auto src, int* pivots, auto dst, int order) {
        return callOf(order, 1, unit, asArray(src), PivotRun{pivots, order}, asArray(dst));
    }
    static QelResult run(const auto& c) { return decompose<T>(c); }
};

template <class T>
struct DecompMa : DecompM<T> {
    static constexpr const auto& routes = kDecompRoutes;
    using Operands = Args<arg::MatArr<const T>, arg::Ptr<int>, arg::MatArr<T>>;  // src, pivots, dst; order, count
    static auto make(bool unit, auto src, int* pivots, auto dst, int order, int count) {
        return callOf(order, count, unit, src, PivotRun{pivots, order}, dst);
    }
    static std::int32_t measure(const auto& c) { return measureDecomp(c.size, c.n); }
};

// ---- solves --------------------------------------------------------------------

// The systems with the dense factor view.
template <class F>
auto denseSys(const OneFactor<F>& s) -> OneFactor<decltype(denseOf(s.f))> {
    return {{denseOf(s.f), s.p}};
}
template <class F>
auto denseSys(const SharedFactor<F>& s) -> SharedFactor<decltype(denseOf(s.f))> {
    return {denseOf(s.f), s.p};
}
template <class FA>
auto denseSys(const FactorArray<FA>& s) -> FactorArray<decltype(denseOf(s.fa))> {
    return {denseOf(s.fa), s.p, s.order};
}

// Element strides all the element size: the factor as rows of adjacent
// elements (the vectors keep their views; the lanes test them again).
template <class T>
QelResult solve(const auto& c) {
    const auto& [sys, b, x] = c.v;
    if constexpr (requires { denseSys(std::get<0>(c.v)); }) {
        if (c.unit) {
            solveArray<T>(denseSys(sys), b, x, c.size, c.n);
            return qelOk;
        }
    }
    solveArray<T>(sys, b, x, c.size, c.n);
    return qelOk;
}

// The argument checks, then (only if they pass) the order entries of the
// one pivot run.
inline constexpr CheckOrder kPivotsLast{Check::Null,   Check::Count, Check::Size,
                                        Check::Stride, Check::Shift, Check::Extra};
QelResult checkRun(const auto& c) {
    return checkPivots(std::get<0>(c.v).p, static_cast<std::size_t>(c.size), c.size);
}

template <class T>
struct BackSubstMv {
    using Elem = T;
    // src, pivots, src2, dst; order
    using Operands = Args<arg::Mat<const T>, arg::Ptr<const int>, arg::Vec<const T>, arg::Vec<T>>;
    static constexpr CheckOrder order(Form) { return kPivotsLast; }
    static QelResult extra(const auto& c) { return checkRun(c); }
    static auto make(bool unit, auto src, const int* pivots, auto src2, auto dst, int order) {
        return callOf(order, 1, unit, OneFactor<decltype(src)>{{src, pivots}}, asArray(src2), asArray(dst));
    }
    static QelResult run(const auto& c) { return solve<T>(c); }
};

// One factor and pivot run for every vector.
template <class T>
struct BackSubstMva : BackSubstMv<T> {
    static constexpr const auto& routes = kSolveRoutes;
    // src, pivots, src2, dst; order, count
    using Operands = Args<arg::Mat<const T>, arg::Ptr<const int>, arg::VecArr<const T>, arg::VecArr<T>>;
    static auto make(bool unit, auto src, const int* pivots, auto src2, auto dst, int order, int count) {
        return callOf(order, count, unit, SharedFactor<decltype(src.m)>{src.m, pivots}, src2, dst);
    }
    static std::int32_t measure(const auto& c) { return measureMva(c.size, c.n); }
};

// A factor and pivot run per vector.
template <class T>
struct BackSubstMava : BackSubstMv<T> {
    static constexpr const auto& routes = kSolveRoutes;
    // src, pivots, src2, dst; order, count
    using Operands = Args<arg::MatArr<const T>, arg::Ptr<const int>, arg::VecArr<const T>, arg::VecArr<T>>;
    static constexpr CheckOrder order(Form) { return kUsualOrder; }
    static auto make(bool unit, auto src, const int* pivots, auto src2, auto dst, int order, int count) {
        return callOf(order, count, unit, FactorArray<decltype(src)>{src, pivots, order}, src2, dst);
    }
    static std::int32_t measure(const auto& c) { return measureMava(c.size, c.n); }
    // The pivot entries, count runs of order: a split call scans them slice
    // by slice, every slice before any is worked.
    static QelResult dataCheck(const auto& c) {
        return checkPivots(std::get<0>(c.v).p, static_cast<std::size_t>(c.size) * static_cast<std::size_t>(c.n), c.size);
    }
};

}  // namespace
}  // namespace qel::lu

