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
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, int* pivots, T* dst,
                     int dstRowStride, int dstElemStride, int order) {
        return checked(firstError(checkNotNull(src, dst, pivots), checkSize(order),
                                  checkStride<T>(srcRowStride, srcElemStride),
                                  checkStride<T>(dstRowStride, dstElemStride)),
                       callOf(order, 1, unitStrides<T>(srcElemStride, dstElemStride),
                              MatArrS<const T>{src, 0, srcRowStride, srcElemStride}, PivotRun{pivots, order},
                              MatArrS<T>{dst, 0, dstRowStride, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int* pivots, T* const* ppDst,
                     int dstShift, int order) {
        return checked(firstError(checkNotNull(ppSrc, ppDst, pivots), checkSize(order),
                                  checkShift<T>(srcShift, dstShift)),
                       callOf(order, 1, false, MatArrP<const T>{ppSrc, srcShift, 0, order}, PivotRun{pivots, order},
                              MatArrP<T>{ppDst, dstShift, 0, order}));
    }
    static QelResult run(const auto& c) { return decompose<T>(c); }
};

template <class T>
struct DecompMa : DecompM<T> {
    static constexpr const auto& routes = kDecompRoutes;
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride,
                     int* pivots, T* dst, int dstObjStride, int dstRowStride, int dstElemStride, int order,
                     int count) {
        return checked(firstError(checkNotNull(src, dst, pivots), checkCount(count), checkSize(order),
                                  checkStride<T>(srcObjStride, srcRowStride, srcElemStride),
                                  checkStride<T>(dstObjStride, dstRowStride, dstElemStride)),
                       callOf(order, count, unitStrides<T>(srcElemStride, dstElemStride),
                              MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride},
                              PivotRun{pivots, order}, MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     int* pivots, T* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order,
                     int count) {
        return checked(firstError(checkNotNull(ppSrc, ppDst, pivots), checkCount(count), checkSize(order),
                                  checkStride<T>(srcRowStride, srcElemStride),
                                  checkStride<T>(dstRowStride, dstElemStride), checkShift<T>(srcShift, dstShift)),
                       callOf(order, count, unitStrides<T>(srcElemStride, dstElemStride),
                              MatArrL<const T>{ppSrc, srcShift, srcRowStride, srcElemStride},
                              PivotRun{pivots, order}, MatArrL<T>{ppDst, dstShift, dstRowStride, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, int* pivots,
                     T* const* ppDst, int dstShift, int dstObjStride, int order, int count) {
        return checked(firstError(checkNotNull(ppSrc, ppDst, pivots), checkCount(count), checkSize(order),
                                  checkStride<T>(srcObjStride, dstObjStride), checkShift<T>(srcShift, dstShift)),
                       callOf(order, count, false, MatArrP<const T>{ppSrc, srcShift, srcObjStride, order},
                              PivotRun{pivots, order}, MatArrP<T>{ppDst, dstShift, dstObjStride, order}));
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

// The argument checks, then (only if they pass) the pivot entries.
template <class C>
Taken<C> checkedPivots(QelResult s, const int* pivots, int order, int count, C c) {
    if (s == qelOk)
        s = checkPivots(pivots, static_cast<std::size_t>(order) * static_cast<std::size_t>(count), order);
    return checked(s, c);
}

template <class T>
struct BackSubstMv {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, const int* pivots,
                     const T* src2, int src2ElemStride, T* dst, int dstElemStride, int order) {
        return checkedPivots(
            firstError(checkNotNull(src, src2, dst, pivots), checkSize(order),
                       checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride)),
            pivots, order, 1,
            callOf(order, 1, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                   OneFactor<MatS<const T>>{{{src, srcRowStride, srcElemStride}, pivots}},
                   VecArrS<const T>{src2, 0, src2ElemStride}, VecArrS<T>{dst, 0, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, const int* pivots,
                     const T* const* ppSrc2, int src2Shift, T* const* ppDst, int dstShift, int order) {
        return checkedPivots(firstError(checkNotNull(ppSrc, ppSrc2, ppDst, pivots), checkSize(order),
                                        checkShift<T>(srcShift, src2Shift, dstShift)),
                             pivots, order, 1,
                             callOf(order, 1, false, OneFactor<MatP<const T>>{{{ppSrc, srcShift, order}, pivots}},
                                    VecArrP<const T>{ppSrc2, src2Shift, 0}, VecArrP<T>{ppDst, dstShift, 0}));
    }
    static QelResult run(const auto& c) { return solve<T>(c); }
};

// One factor and pivot run for every vector.
template <class T>
struct BackSubstMva : BackSubstMv<T> {
    static constexpr const auto& routes = kSolveRoutes;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, const int* pivots,
                     const T* src2, int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride,
                     int dstElemStride, int order, int count) {
        return checkedPivots(
            firstError(checkNotNull(src, src2, dst, pivots), checkCount(count), checkSize(order),
                       checkStride<T>(srcRowStride, srcElemStride, src2ObjStride, src2ElemStride, dstObjStride,
                                      dstElemStride)),
            pivots, order, 1,
            callOf(order, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                   SharedFactor<MatS<const T>>{{src, srcRowStride, srcElemStride}, pivots},
                   VecArrS<const T>{src2, src2ObjStride, src2ElemStride}, VecArrS<T>{dst, dstObjStride, dstElemStride}));
    }
    static auto take(FormTag<Form::L>, const T* src, int srcRowStride, int srcElemStride, const int* pivots,
                     const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift,
                     int dstElemStride, int order, int count) {
        return checkedPivots(
            firstError(checkNotNull(src, ppSrc2, ppDst, pivots), checkCount(count), checkSize(order),
                       checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                       checkShift<T>(src2Shift, dstShift)),
            pivots, order, 1,
            callOf(order, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                   SharedFactor<MatS<const T>>{{src, srcRowStride, srcElemStride}, pivots},
                   VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}, VecArrL<T>{ppDst, dstShift, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, const int* pivots,
                     const T* const* ppSrc2, int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift,
                     int dstObjStride, int order, int count) {
        return checkedPivots(firstError(checkNotNull(ppSrc, ppSrc2, ppDst, pivots), checkCount(count),
                                        checkSize(order), checkStride<T>(src2ObjStride, dstObjStride),
                                        checkShift<T>(srcShift, src2Shift, dstShift)),
                             pivots, order, 1,
                             callOf(order, count, false, SharedFactor<MatP<const T>>{{ppSrc, srcShift, order}, pivots},
                                    VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride},
                                    VecArrP<T>{ppDst, dstShift, dstObjStride}));
    }
    static std::int32_t measure(const auto& c) { return measureMva(c.size, c.n); }
};

// A factor and pivot run per vector.
template <class T>
struct BackSubstMava : BackSubstMv<T> {
    static constexpr const auto& routes = kSolveRoutes;
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride,
                     const int* pivots, const T* src2, int src2ObjStride, int src2ElemStride, T* dst,
                     int dstObjStride, int dstElemStride, int order, int count) {
        return checked(
            firstError(checkNotNull(src, src2, dst, pivots), checkCount(count), checkSize(order),
                       checkStride<T>(srcObjStride, srcRowStride, srcElemStride, src2ObjStride, src2ElemStride,
                                      dstObjStride, dstElemStride)),
            callOf(order, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                   FactorArray<MatArrS<const T>>{{src, srcObjStride, srcRowStride, srcElemStride}, pivots, order},
                   VecArrS<const T>{src2, src2ObjStride, src2ElemStride}, VecArrS<T>{dst, dstObjStride, dstElemStride}));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     const int* pivots, const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst,
                     int dstShift, int dstElemStride, int order, int count) {
        return checked(
            firstError(checkNotNull(ppSrc, ppSrc2, ppDst, pivots), checkCount(count), checkSize(order),
                       checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                       checkShift<T>(srcShift, src2Shift, dstShift)),
            callOf(order, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                   FactorArray<MatArrL<const T>>{{ppSrc, srcShift, srcRowStride, srcElemStride}, pivots, order},
                   VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}, VecArrL<T>{ppDst, dstShift, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, const int* pivots,
                     const T* const* ppSrc2, int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift,
                     int dstObjStride, int order, int count) {
        return checked(
            firstError(checkNotNull(ppSrc, ppSrc2, ppDst, pivots), checkCount(count), checkSize(order),
                       checkStride<T>(srcObjStride, src2ObjStride, dstObjStride),
                       checkShift<T>(srcShift, src2Shift, dstShift)),
            callOf(order, count, false, FactorArray<MatArrP<const T>>{{ppSrc, srcShift, srcObjStride, order}, pivots, order},
                   VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}, VecArrP<T>{ppDst, dstShift, dstObjStride}));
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

#include "lu_entries.inc"
