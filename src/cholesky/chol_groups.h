// The Cholesky family's operation groups on the call layer: the
// decomposition of one matrix (m) or an array (ma), and the solves of one
// vector (mv), of a vector array through one factor (mva) and of a factor and
// vector per system (mava). Per group one description: the checks in the
// group's own order, the views of each form, the work measure, the limits and
// the kernel choice by the element-stride test. The entry function runs the
// whole array, the layer's drive() one slice per thread, so both take the
// same kernel; decompositions return the first failing status, the solves
// cannot fail.
#pragma once
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "array_views.h"
#include "checks.h"
#include "chol_factor.h"
#include "chol_lanes.h"
#include "chol_solve.h"
#include "dense_views.h"
#include "forms.h"
#include "layer.h"
#include "qelm.h"

namespace qel::chol {

// ---- unit element strides, orders 3 to 6: the lane steps ----------------------

// Bytes an order-n matrix (or a vector: one row) spans.
template <class T>
inline simd::Span spanAt(const T* p, Off rowStride, int rows, int n) {
    return simd::spanOf(p, rowStride, rows, Off(n) * kE<T>);
}

// The lane description of a dense array view: strided, or object pointers.
template <class A>
auto laneObjs(const A& a) {
    using T = std::remove_reference_t<decltype(*a.object(0).base)>;
    if constexpr (requires { a.pp; })
        return LaneObjs<T>{nullptr, a.pp, a.shift};
    else
        return LaneObjs<T>{a.base, nullptr, a.objStride};
}

// Strided arrays whose objects ascend: every step may go side by side when
// the written objects (ext bytes each) do not overlap one another and meet
// none of the read ones, or are them (in place); decided once per call.
template <class T>
inline bool stridedApart(const LaneObjs<T>& w, Off wext, const LaneObjs<const T>& r, Off rext, int n) {
    if (w.pp || r.pp || w.step < wext) return false;
    if (static_cast<const void*>(w.base) == static_cast<const void*>(r.base) && w.step == r.step && wext == rext)
        return true;
    const auto lo = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const simd::Span ws{lo(w.base), lo(w.base) + std::uintptr_t((n - 1) * w.step + wext)};
    const simd::Span rs{lo(r.base), lo(r.base) + std::uintptr_t((n - 1) * r.step + rext)};
    return !simd::meet(ws, rs);
}

// Objects [0, n) of the dense array views a and f: lane steps where a step
// may go side by side, the one-object fixed-order kernel elsewhere; the first
// failing matrix ends the call.
template <class T, class A, class F>
inline QelResult decompUnit(const A& a, const F& f, int order, int n) {
    if (order < 3 || order > 6) return factorArray<Kind::Strided, T>(a, f, order, n);
    const LaneObjs<const T> la = laneObjs(a);
    const LaneObjs<T> lf = laneObjs(f);
    const Off ars = a.rowStride, frs = f.rowStride;
    QelResult st = qelOk;
    const Off e = kE<T>;
    const bool apart = stridedApart(lf, (order - 1) * frs + order * e, la, (order - 1) * ars + order * e, n);
    const auto safe = [&](int k, int s) {
        if (apart) return true;
        simd::Span w[kAvx2Lanes<T> * kDecompGroups<T>], r[kAvx2Lanes<T> * kDecompGroups<T>];
        for (int l = 0; l < s; ++l) {
            w[l] = spanAt(laneObject(lf, k + l), frs, order, order);
            r[l] = spanAt(laneObject(la, k + l), ars, order, order);
        }
        return simd::sideBySide(s, w, r);
    };
    const auto one = [&](int k) {
        st = factorOne<Kind::Strided, T>(a.object(k), f.object(k), order);
        return st == qelOk;
    };
    constexpr int g = kDecompGroups<T>;
    laneArray(
        n, g * kAvx2Lanes<T>, g * kSseLanes<T>, safe,
        [&](int k, int c) { return decompLanesAvx2(laneFrom(la, k), ars, laneFrom(lf, k), frs, order, c); },
        [&](int k, int c) { return decompLanesSse(laneFrom(la, k), ars, laneFrom(lf, k), frs, order, c); }, one);
    return st;
}

// Vectors [0, n) of the dense views b and x solved with the fixed-order path
// of policy P: lane steps where a group may go side by side, one vector at a
// time elsewhere. fa is one factor repeated for every vector, or an array
// with factor k for vector k.
template <SolvePolicy P, class T, class FA, class B, class X>
inline void solveUnit(const FA& fa, const B& b, const X& x, int order, int n) {
    constexpr bool shared = kRepeated<FA>;
    const T* f0 = nullptr;
    LaneObjs<const T> fobjs{};
    Off frs;
    if constexpr (shared) {
        f0 = fa.m.base;
        frs = fa.m.rowStride;
    } else {
        fobjs = laneObjs(fa);
        frs = fa.rowStride;
    }
    const LaneObjs<const T>* fs = shared ? nullptr : &fobjs;
    const LaneObjs<const T> lb = laneObjs(b);
    const LaneObjs<T> lx = laneObjs(x);
    // The general loop comes only with orders outside 3 to 6: no lanes.
    static_assert(P.maxFixed == 6);
    withSolvePathAt<P, T>(order, [&](auto path, auto fixed) {
        const auto one = [&](int k) {
            path(fa.object(k), b.object(k), x.object(k));
            return true;
        };
        if constexpr (decltype(fixed)::value == 0) {
            for (int k = 0; k < n; ++k) one(k);
        } else {
            const simd::Span sharedSpan = fs ? simd::Span{0, 0} : spanAt(f0, frs, order, order);
            const Off vext = Off(order) * kE<T>, fext = (order - 1) * frs + vext;
            const bool apart = stridedApart(lx, vext, lb, vext, n) &&
                               (fs ? stridedApart(lx, vext, *fs, fext, n)
                                   : !simd::meet(spanAt(laneObject(lx, 0), lx.step, n, order), sharedSpan));
            const auto safe = [&](int k, int s) {
                if (apart) return true;
                simd::Span w[kAvx2Lanes<T>], r[kAvx2Lanes<T>], q[kAvx2Lanes<T>];
                for (int l = 0; l < s; ++l) {
                    w[l] = spanAt(laneObject(lx, k + l), 0, 1, order);
                    r[l] = spanAt(laneObject(lb, k + l), 0, 1, order);
                    if (fs) q[l] = spanAt(laneObject(*fs, k + l), frs, order, order);
                }
                return simd::sideBySide(s, w, r, fs ? q : nullptr, sharedSpan);
            };
            const auto avx = [&](int k, int c) {
                return fs ? solveMavaLanesAvx2(laneFrom(*fs, k), frs, laneFrom(lb, k), laneFrom(lx, k), order, c)
                          : solveMvaLanesAvx2(f0, frs, laneFrom(lb, k), laneFrom(lx, k), order, c);
            };
            const auto sse = [&](int k, int c) {
                return fs ? solveMavaLanesSse(laneFrom(*fs, k), frs, laneFrom(lb, k), laneFrom(lx, k), order, c)
                          : solveMvaLanesSse(f0, frs, laneFrom(lb, k), laneFrom(lx, k), order, c);
            };
            laneArray(n, kAvx2Lanes<T>, kSseLanes<T>, safe, avx, sse, one);
        }
    });
}

// ---- calls, measures, limits ------------------------------------------------------

template <class... V>
ArrayCall<std::tuple<V...>, int> callOf(int order, int count, bool unit, V... v) {
    return {{v...}, order, count, unit};
}
// The call of every group: its views, the order and, for an array, the
// count.
struct Takes {
    static auto make(bool unit, auto a, auto b, int order, int count = 1) { return callOf(order, count, unit, a, b); }
    template <class C>
        requires(!std::is_integral_v<C>)
    static auto make(bool unit, auto a, auto b, C c, int order, int count = 1) {
        return callOf(order, count, unit, a, b, c);
    }
};
template <std::size_t I, class C>
using ViewOf = std::decay_t<std::tuple_element_t<I, decltype(C::v)>>;

// Work measures, 32-bit products that wrap; at or below the limit the call
// stays on the calling thread.
inline std::int32_t decompMeasure(int n, int count) { return wrapMul(wrapMul(n, n), count); }
inline std::int32_t mvaMeasure(int n, int count) { return wrapMul(wrapAdd(n, wrapMul(2, count)), n); }
inline std::int32_t mavaMeasure(int n, int count) { return wrapMul(wrapMul(n, wrapAdd(n, 2)), count); }
// Decompositions: strided 32f 7500, object-pointer 64f with unit element
// strides 720, every other 2000.
inline constexpr RouteRow kDecompRoutes[] = {
    {kFormS, Unit::Any, 4, 7500, Cmp::Inclusive},
    {kFormL, Unit::Yes, 8, 720, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 2000, Cmp::Inclusive},
};
// One factor: strided 32f 1200, every other 720.
inline constexpr RouteRow kMvaRoutes[] = {
    {kFormS, Unit::Any, 4, 1200, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 720, Cmp::Inclusive},
};
// A factor per vector: strided 32f with unit element strides and
// element-pointer 64f 2050, every other 1700.
inline constexpr RouteRow kMavaRoutes[] = {
    {kFormS, Unit::Yes, 4, 2050, Cmp::Inclusive},
    {kFormP, Unit::Any, 8, 2050, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 1700, Cmp::Inclusive},
};

// ---- decompositions ----------------------------------------------------------------

// One matrix: h9_ownqelmCholeskyDecomp_m_{32f,64f}, _S2 and _P.
template <class T>
struct DecompM : Takes {
    using Elem = T;
    using Operands = Args<arg::Mat<const T>, arg::Mat<T>>;  // src, dst; order
    template <class C>
    static QelResult run(const C& c) {
        const auto& [a, f] = c.v;
        if constexpr (std::is_same_v<ViewOf<0, C>, MatP<const T>>) {
            return factorOne<Kind::ElemPtr, T>(a, f, c.size);
        } else {
            if (c.unit) return factorOne<Kind::Strided, T>(denseOf(a), denseOf(f), c.size);
            return factorOne<Kind::Strided, T>(a, f, c.size);
        }
    }
};

// Matrix arrays: h9_ownqelmCholeskyDecomp_ma_{32f,64f} (unit element strides,
// lanes), _S2, _L (lanes), _LS2 and _P (the single-matrix element-pointer
// kernel once per object).
template <class T>
struct DecompMa : Takes {
    using Elem = T;
    static constexpr const auto& routes = kDecompRoutes;
    using Operands = Args<arg::MatArr<const T>, arg::MatArr<T>>;  // src, dst; order, count
    static std::int32_t measure(const auto& c) { return decompMeasure(c.size, c.n); }
    template <class C>
    static QelResult run(const C& c) {
        const auto& [a, f] = c.v;
        using A = ViewOf<0, C>;
        if constexpr (std::is_same_v<A, MatArrP<const T>>) {
            return factorArray<Kind::ElemPtr, T>(a, f, c.size, c.n);
        } else {
            if (c.unit) return decompUnit<T>(denseOf(a), denseOf(f), c.size, c.n);
            constexpr Kind k = std::is_same_v<A, MatArrS<const T>> && sizeof(T) == 8 ? Kind::Strided64S2 : Kind::Strided;
            return factorArray<k, T>(a, f, c.size, c.n);
        }
    }
};

// ---- solves ----------------------------------------------------------------------

// Unit element strides: policy PC on the dense views, on lanes at orders 3
// to 6; otherwise policy PG on the views as they are.
template <SolvePolicy PC, SolvePolicy PG, class T, class C>
QelResult solveCall(const C& c) {
    const auto& f = std::get<0>(c.v);
    const auto& b = std::get<1>(c.v);
    const auto& x = std::get<2>(c.v);
    if constexpr (kHasDense<ViewOf<1, C>>) {
        if (c.unit) {
            solveUnit<PC, T>(denseOf(f), denseOf(b), denseOf(x), c.size, c.n);
            return qelOk;
        }
    }
    solveArray<PG, T>([&](int v) { return f.object(v); }, b, x, c.size, c.n);
    return qelOk;
}

// One vector: h9_ownqelmCholeskyBackSubst_mv_{32f,64f}, _S2 and _P.
template <class T>
struct BackSubstMv : Takes {
    using Elem = T;
    using Operands = Args<arg::Mat<const T>, arg::Vec<const T>, arg::Vec<T>>;  // src, src2, dst; order
    template <class C>
    static QelResult run(const C& c) {
        const auto& f = std::get<0>(c.v);
        const auto& b = std::get<1>(c.v);
        const auto& x = std::get<2>(c.v);
        constexpr SolvePolicy p = sizeof(T) == 4 ? kMv32Contig : kContig;
        if constexpr (kHasDense<ViewOf<1, C>>) {
            if (c.unit) {
                withSolvePath<p, T>(c.size, [&](auto path) { path(denseOf(f), denseOf(b), denseOf(x)); });
                return qelOk;
            }
        }
        withSolvePath<kGeneralStride, T>(c.size, [&](auto path) { path(f, b, x); });
        return qelOk;
    }
};

// One factor for every vector: h9_ownqelmCholeskyBackSubst_mva_{32f,64f},
// _S2, _L, _LS2 and _P.
template <class T>
struct BackSubstMva : Takes {
    using Elem = T;
    static constexpr const auto& routes = kMvaRoutes;
    using Operands = Args<arg::Mat<const T>, arg::VecArr<const T>, arg::VecArr<T>>;  // src, src2, dst; order, count
    // The object-pointer form checks null, strides, shifts, then the sizes.
    static constexpr CheckOrder order(Form f) {
        if (f == Form::L) return {Check::Null, Check::Stride, Check::Shift, Check::Size, Check::Count};
        return kUsualOrder;
    }
    static std::int32_t measure(const auto& c) { return mvaMeasure(c.size, c.n); }
    // The strided 32f kernel has its own backward order.
    template <class C>
    static QelResult run(const C& c) {
        constexpr bool strided32 = std::is_same_v<ViewOf<1, C>, VecArrS<const float>>;
        return solveCall<strided32 ? kMva32Contig : kContig, kGeneralStride, T>(c);
    }
};

// A factor per vector: h9_ownqelmCholeskyBackSubst_mava_{32f,64f}, _S2, _L,
// _LS2 and _P.
template <class T>
struct BackSubstMava : Takes {
    using Elem = T;
    static constexpr const auto& routes = kMavaRoutes;
    using Operands = Args<arg::MatArr<const T>, arg::VecArr<const T>, arg::VecArr<T>>;  // src, src2, dst; order, count
    static std::int32_t measure(const auto& c) { return mavaMeasure(c.size, c.n); }
    // The 64f element-pointer kernel runs order 6 in the general loop.
    template <class C>
    static QelResult run(const C& c) {
        constexpr bool elemPtr64 = std::is_same_v<ViewOf<1, C>, VecArrP<const double>>;
        return solveCall<kContig, elemPtr64 ? kMava64P : kGeneralStride, T>(c);
    }
};

}  // namespace qel::chol
