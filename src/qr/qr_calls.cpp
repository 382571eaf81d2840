// The QR family on the call layer: QRDecomp of one matrix (m) or a matrix
// array (ma), and QRBackSubst of one vector (mv), of a vector array with one
// factor (mva) and of factor and vector arrays (mava). Per group and type one
// description: the checks in the group's order (null, count, sizes, strides,
// shifts, then width <= height), the views, the 32-bit work measure, the
// limits and the kernel choice; an array call takes one scratch buffer of
// height elements per thread. The entry functions are stamped from the public
// header and the layer's drive() is every parallel driver.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "array_views.h"
#include "dense_views.h"
#include "entries.h"
#include "layer.h"
#include "qr_decomp.h"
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

// f(order) with the square orders of the lane kernels, 3 to 6, as constants.
template <class F>
QelResult byOrder(int order, F&& f) {
    switch (order) {
        case 3: return f(std::integral_constant<int, 3>{});
        case 4: return f(std::integral_constant<int, 4>{});
        case 5: return f(std::integral_constant<int, 5>{});
        default: return f(std::integral_constant<int, 6>{});
    }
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
            if constexpr (layout == Layout::Contiguous) {
                if (w == h && w >= 3 && w <= 6)
                    return byOrder(w, [&](auto n) { return decomposeLanes<n>(src, buffer, dst, c.n); });
            }
            return decomposeArray(src, buffer, dst, w, h, c.n);
        });
    }
};

// ---- QRBackSubst -------------------------------------------------------------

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
            const int width = c.size.width, height = c.size.height;
            if constexpr (layout == Layout::Contiguous) {
                if (width == height && width >= 3 && width <= 6) {
                    byOrder(width, [&](auto n) {
                        solveLanesArray<n, P, kRepeated<std::decay_t<decltype(f)>>, T>(f, b, x, c.n);
                        return qelOk;
                    });
                    return;
                }
            }
            solveArray<P, T>([&](int v) { return f.object(v); }, b, x, w, width, height, c.n);
        });
        return qelOk;
    }
};

// One vector: the contiguous and element-pointer forms share their order.
template <class T>
struct SolveMv {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, T* buffer, const T* src2,
                     int src2ElemStride, T* dst, int dstElemStride, int width, int height) {
        return checked(firstError(checkNotNull(src, src2, dst, buffer), checkSize(width, height),
                                  checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                                  checkFits(width, height)),
                       call(buffer, width, height, 1, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                            MatS<const T>{src, srcRowStride, srcElemStride}, VecS<const T>{src2, src2ElemStride},
                            VecS<T>{dst, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* buffer, const T* const* ppSrc2,
                     int src2Shift, T* const* ppDst, int dstShift, int width, int height) {
        return checked(firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkSize(width, height),
                                  checkShift<T>(srcShift, src2Shift, dstShift), checkFits(width, height)),
                       call(buffer, width, height, 1, false, MatP<const T>{ppSrc, srcShift, width},
                            VecP<const T>{ppSrc2, src2Shift}, VecP<T>{ppDst, dstShift}));
    }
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
struct SolveMvaShape : SolveKernel<SolvePolicies<kMva, kMvaS2, kMvaP>> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, T* buffer, const T* src2,
                     int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int width,
                     int height, int count) {
        return checked(
            firstError(
                checkNotNull(src, src2, dst, buffer), checkCount(count), checkSize(width, height),
                checkStride<T>(srcRowStride, srcElemStride, src2ObjStride, src2ElemStride, dstObjStride, dstElemStride),
                checkFits(width, height)),
            call(buffer, width, height, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                 Repeated<MatS<const T>>{{src, srcRowStride, srcElemStride}},
                 VecArrS<const T>{src2, src2ObjStride, src2ElemStride}, VecArrS<T>{dst, dstObjStride, dstElemStride}));
    }
    static auto take(FormTag<Form::L>, const T* src, int srcRowStride, int srcElemStride, T* buffer,
                     const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift,
                     int dstElemStride, int width, int height, int count) {
        return checked(
            firstError(checkNotNull(src, ppSrc2, ppDst, buffer), checkCount(count), checkSize(width, height),
                       checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                       checkShift<T>(src2Shift, dstShift), checkFits(width, height)),
            call(buffer, width, height, count, unitStrides<T>(srcElemStride, src2ElemStride, dstElemStride),
                 Repeated<MatS<const T>>{{src, srcRowStride, srcElemStride}},
                 VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}, VecArrL<T>{ppDst, dstShift, dstElemStride}));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* buffer, const T* const* ppSrc2,
                     int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int width,
                     int height, int count) {
        return checked(
            firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkCount(count), checkSize(width, height),
                       checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(srcShift, src2Shift, dstShift),
                       checkFits(width, height)),
            call(buffer, width, height, count, false, Repeated<MatP<const T>>{{ppSrc, srcShift, width}},
                 VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}, VecArrP<T>{ppDst, dstShift, dstObjStride}));
    }
    // w*h + count*(w + h)
    template <class C>
    static std::int32_t measure(const C& c) {
        const int w = c.size.width, h = c.size.height;
        return wrapAdd(wrapMul(w, h), wrapMul(c.n, wrapAdd(w, h)));
    }
};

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

using QRDecomp_m_32f = qr::DecompM<float>;
using QRDecomp_m_64f = qr::DecompM<double>;
using QRDecomp_ma_32f = qr::Arrays<qr::DecompMaShape<float>>;
using QRDecomp_ma_64f = qr::Arrays<qr::DecompMaShape<double>>;
using QRBackSubst_mv_32f = qr::SolveMv<float>;
using QRBackSubst_mv_64f = qr::SolveMv<double>;
using QRBackSubst_mva_32f = qr::Arrays<qr::SolveMvaShape<float>>;
using QRBackSubst_mva_64f = qr::Arrays<qr::SolveMvaShape<double>>;
using QRBackSubst_mava_32f = qr::Arrays<qr::SolveMavaShape<float>>;
using QRBackSubst_mava_64f = qr::Arrays<qr::SolveMavaShape<double>>;

}  // namespace qel::ops

#include "qr_entries.inc"
