// Inversion on the call layer: one matrix (m) and matrix arrays (ma). Per
// group and type one description: the checks in the group's order, the
// views, the work measure 2 * order * count (32 bits, wrapping) and the
// limits, the kernel choice; the entry functions are stamped from the public
// header and the layer's drive() splits the arrays, each thread with scratch
// of the caller's buffer layout (order*order elements and order row
// indices). Order 1 is inverted here and never splits: the first failing
// object ends the call.
//
// The kernels:
//   one matrix  contiguous rows (both element strides e): the fixed-order
//               contiguous computations, else the general path; other
//               strides and element pointers: the cofactor scheme at orders
//               3 to 6, else the general path; order 2 on every route
//               without the general path's scratch walk (invert2)
//   arrays      contiguous strided and object-pointer arrays: the lane groups
//               at orders 2 to 6 (invert_lanes_array.h), 32f strided order 3
//               by the scheme and order 4 in pairs when packed and aligned,
//               else per object; other strides and element pointers: the
//               array accumulation order of the scheme (the element-pointer
//               general path ends on its last pivot)
#pragma once
#include <cmath>
#include <cstddef>
#include <tuple>
#include <type_traits>

#include "dense_views.h"
#include "entries.h"
#include "invert_fixed.h"
#include "invert_kernels.h"
#include "invert_lanes_array.h"
#include "invert_paths.h"
#include "layer.h"

namespace qel::inv {
namespace {

// Order 1: |a| must exceed 2 * MIN strictly (a NaN fails); nothing is written
// for a failing object.
template <class T>
bool invertScalar(const T& s, T& d) {
    const T a = s;
    if (!(std::fabs(a) > threshold<T>(1))) return false;
    d = T(1) / a;
    return true;
}

// Order-1 arrays: objects in order, the first failure ends the loop.
template <class S, class D>
QelResult invertScalars(const S& src, const D& dst, int count) {
    for (int k = 0; k < count; ++k)
        if (!invertScalar(src.at(k, 0, 0), dst.at(k, 0, 0))) return qelErrSingular;
    return qelOk;
}

// Contiguous arrays (strided and object-pointer): orders 3 to 6 go through
// the lane groups where the layout allows; otherwise 32f strided inverts order
// 3 with one division by the scheme and order 4 two matrices at a time when
// they are packed and aligned; everything else per object.
template <class T, bool Strided, class SrcArr, class DstArr>
QelResult arrayContig(const SrcArr& src, int n, T* buffer, const DstArr& dst, int count) {
    if (n == 2) return lane::invert2Array<T, Strided>(src, buffer, dst, count);
    if (QelResult s; lane::invertElimArray<T, Strided>(src, n, buffer, dst, count, s)) return s;
    if (QelResult s; lane::invertArray<T, Strided>(src, n, dst, count, s)) return s;
    if constexpr (Strided && std::is_same_v<T, float>) {
        if (n == 3) return eachFixed<3, T, Route::Scheme>(src, dst, count);
        if (n == 4 && pairPathFits(src.base, int(src.objStride), int(src.rowStride), dst.base, int(dst.objStride),
                                   int(dst.rowStride))) {
            int k = 0;
            for (; k + 1 < count; k += 2)
                if (QelResult s = invertPair4x4(src.object(k).base, src.objStride, dst.object(k).base, dst.objStride);
                    s != qelOk)
                    return s;
            if (k < count) return viaContig<T, 4>(src.object(k), dst.object(k));
            return qelOk;
        }
    }
    return invertArray<T, Route::Contig, EndTest::Determinant>(src, n, buffer, dst, count);
}

// The caller's buffer and the order, the same for every slice.
template <class T>
struct Sizes {
    T* buffer;
    int order;
};
template <class S, class D, class T>
ArrayCall<std::tuple<S, D>, Sizes<T>> makeCall(S src, D dst, T* buffer, int order, int count, bool unit) {
    return {{src, dst}, {buffer, order}, count, unit};
}

// Arrays split above 20000, the 32f object-pointer arrays with both element
// strides e above 40000.
constexpr RouteRow kRoutes[] = {
    {kFormL, Unit::Yes, 4, 40000, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive},
};

// ---- one matrix: null, order, strides (shifts); never split ----------------

template <class T>
struct InvertM {
    using Elem = T;
    using Operands = Args<arg::Mat<const T>, arg::Ptr<T>, arg::Mat<T>>;  // src, buffer, dst; order
    static auto make(bool unit, auto src, T* buffer, auto dst, int order) {
        return makeCall(src, dst, buffer, order, 1, unit);
    }
    template <class C>
    static QelResult run(const C& c) {
        const auto& [src, dst] = c.v;
        const int n = c.size.order;
        if (n == 1) return invertScalar(src.at(0, 0), dst.at(0, 0)) ? qelOk : qelErrSingular;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(src)>, MatS<const T>>) {
            if (c.unit) return invertOne<T, Route::Contig>(denseOf(src), n, c.size.buffer, denseOf(dst));
        }
        return invertOne<T, Route::Scheme>(src, n, c.size.buffer, dst);
    }
};

// ---- arrays: null, count, order, strides, shifts ------------------------------

template <class T>
struct InvertMa {
    using Elem = T;
    using Operands = Args<arg::MatArr<const T>, arg::Ptr<T>, arg::MatArr<T>>;  // src, buffer, dst; order, count
    static auto make(bool unit, auto src, T* buffer, auto dst, int order, int count) {
        return makeCall(src, dst, buffer, order, count, unit);
    }

    static constexpr const auto& routes = kRoutes;
    template <class C>
    static std::int32_t measure(const C& c) {
        return c.size.order == 1 ? 0 : wrapMul(wrapMul(2, c.size.order), c.n);
    }
    template <class C>
    static std::size_t scratch(const C& c) {
        const std::size_t n = std::size_t(c.size.order);
        return (n * n + n) * sizeof(T);
    }
    template <class C>
    static QelResult run(const C& c) {
        return kernel(c, c.size.buffer);
    }
    template <class C>
    static QelResult run(const C& c, void* scratch) {
        return kernel(c, static_cast<T*>(scratch));
    }
    template <class C>
    static QelResult kernel(const C& c, T* buffer) {
        const auto& [src, dst] = c.v;
        const int n = c.size.order;
        using S = std::remove_cvref_t<decltype(src)>;
        if (n == 1) return invertScalars(src, dst, c.n);
        if constexpr (std::is_same_v<S, MatArrP<const T>>) {
            return invertArray<T, Route::SchemeArray, EndTest::LastPivot>(src, n, buffer, dst, c.n);
        } else {
            constexpr bool kStrided = std::is_same_v<S, MatArrS<const T>>;
            if (c.unit) return arrayContig<T, kStrided>(denseOf(src), n, buffer, denseOf(dst), c.n);
            return invertArray<T, Route::SchemeArray, EndTest::Determinant>(src, n, buffer, dst, c.n);
        }
    }
};

}  // namespace
}  // namespace qel::inv

// ---- the kernels the lane tests compare --------------------------------------

namespace qel::inv {

template <class T>
QelResult Kernels<T>::ma(const T* pSrc, int srcObjStride, int srcRowStride, int order, T* buffer, T* pDst,
                         int dstObjStride, int dstRowStride, int count) {
    return arrayContig<T, true>(MatArrDense<const T>{pSrc, srcObjStride, srcRowStride}, order, buffer,
                                MatArrDense<T>{pDst, dstObjStride, dstRowStride}, count);
}
template <class T>
QelResult Kernels<T>::maL(const T* const* ppSrc, int srcShift, int srcRowStride, int order, T* buffer,
                          T* const* ppDst, int dstShift, int dstRowStride, int count) {
    return arrayContig<T, false>(MatArrLDense<const T>{ppSrc, srcShift, srcRowStride}, order, buffer,
                                 MatArrLDense<T>{ppDst, dstShift, dstRowStride}, count);
}
template <class T>
QelResult Kernels<T>::one(const T* pSrc, int srcRowStride, int order, T* buffer, T* pDst, int dstRowStride) {
    return invertOne<T, Route::Contig>(MatDense<const T>{pSrc, srcRowStride}, order, buffer,
                                       MatDense<T>{pDst, dstRowStride});
}
template <class T>
QelResult Kernels<T>::s2(const T* pSrc, int srcRowStride, int srcElemStride, int order, T* buffer, T* pDst,
                         int dstRowStride, int dstElemStride) {
    return invertOne<T, Route::Scheme>(MatS<const T>{pSrc, srcRowStride, srcElemStride}, order, buffer,
                                       MatS<T>{pDst, dstRowStride, dstElemStride});
}
template <class T>
QelResult Kernels<T>::general(const T* pSrc, int srcRowStride, int srcElemStride, int order, T* buffer, T* pDst,
                              int dstRowStride, int dstElemStride, bool lastPivot) {
    const MatS<const T> s{pSrc, srcRowStride, srcElemStride};
    const MatS<T> d{pDst, dstRowStride, dstElemStride};
    return lastPivot ? invertGeneral<EndTest::LastPivot>(s, order, buffer, d)
                     : invertGeneral<EndTest::Determinant>(s, order, buffer, d);
}
template <class T>
QelResult Kernels<T>::two(const T* pSrc, int srcRowStride, int srcElemStride, T* buffer, T* pDst, int dstRowStride,
                          int dstElemStride, bool lastPivot) {
    const MatS<const T> s{pSrc, srcRowStride, srcElemStride};
    const MatS<T> d{pDst, dstRowStride, dstElemStride};
    return lastPivot ? invert2<EndTest::LastPivot>(s, buffer, d) : invert2<EndTest::Determinant>(s, buffer, d);
}

}  // namespace qel::inv
