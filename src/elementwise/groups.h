// The element-wise matrix operations (sums and differences) as descriptions
// for the call layer: per operand shape, the checks of each form in their
// order, the views, the work measure, the limits and the kernel choice.
//   Mam   a matrix array with one matrix (src2 the single matrix)
//   Mma   one matrix with a matrix array (src1 the single matrix)
//   Mama  two matrix arrays
//   Mm    two single matrices (no count, never split)
// The kernels come as one kernel set per group and type (one_matrix.h,
// two_arrays.h, matrix_kernels.h).
#pragma once
#include <cstdint>
#include <tuple>
#include <utility>

#include "array_views.h"
#include "layer.h"

namespace qel::ew {

struct Sizes {
    int width, height;
};

// Every limit is strict: a measure equal to it goes to the driver. The
// object-pointer form has one limit for both element-stride cases. Neither
// the number of threads nor a cache size enters the choice.
inline constexpr RouteRow kArrayRoutes[] = {
    {kFormS, Unit::Yes, 0, 36864, Cmp::Strict},
    {kFormS, Unit::No, 0, 18432, Cmp::Strict},
    {kFormL, Unit::Any, 0, 18432, Cmp::Strict},
    {kFormP, Unit::Any, 0, 9216, Cmp::Strict},
};

template <class... V>
using Call = ArrayCall<std::tuple<V...>, Sizes>;

// The kernel argument lists, from a call's views: each operand gives its
// stored description; the contiguous kernels take it without the element
// stride, which comes last.
template <class T>
auto args(const MatS<T>& v) {
    return std::tuple{v.base, int(v.rowStride), int(v.elemStride)};
}
template <class T>
auto args(const MatP<T>& v) {
    return std::tuple{v.pp, int(v.shift)};
}
template <class T>
auto args(const MatArrS<T>& v) {
    return std::tuple{v.base, int(v.objStride), int(v.rowStride), int(v.elemStride)};
}
template <class T>
auto args(const MatArrL<T>& v) {
    return std::tuple{v.pp, int(v.shift), int(v.rowStride), int(v.elemStride)};
}
template <class T>
auto args(const MatArrP<T>& v) {
    return std::tuple{v.pp, int(v.shift), int(v.objStride)};
}
template <class M>
auto args(const Repeated<M>& v) {
    return args(v.m);
}
template <class V>
auto argsContiguous(const V& v) {
    const auto all = args(v);
    return [&]<std::size_t... I>(std::index_sequence<I...>) { return std::tuple{std::get<I>(all)...}; }
    (std::make_index_sequence<std::tuple_size_v<decltype(all)> - 1>{});
}

// Calls kernel K with the operands' lists, then width, height and count.
template <auto K, bool Contiguous, class C>
QelResult callKernel(const C& c) {
    return std::apply(
        [&](const auto&... v) {
            const std::tuple sizes{c.size.width, c.size.height, c.n};
            if constexpr (Contiguous)
                return std::apply(K, std::tuple_cat(argsContiguous(v)..., sizes));
            else
                return std::apply(K, std::tuple_cat(args(v)..., sizes));
        },
        c.v);
}

// The kernel choice of the three forms, by the destination's view: the
// contiguous kernel where every element stride is the element size. K is a
// kernel set (one_matrix.h, two_arrays.h).
template <class K>
struct Kernels {
    template <class A, class B, class T>
    static QelResult run(const Call<A, B, MatArrS<T>>& c) {
        return c.unit ? callKernel<K::c, true>(c) : callKernel<K::s2, false>(c);
    }
    template <class A, class B, class T>
    static QelResult run(const Call<A, B, MatArrL<T>>& c) {
        return c.unit ? callKernel<K::l, true>(c) : callKernel<K::ls2, false>(c);
    }
    template <class A, class B, class T>
    static QelResult run(const Call<A, B, MatArrP<T>>& c) {
        return callKernel<K::p, false>(c);
    }
};

// ---- a matrix array with one matrix: dst_k = src1_k op src2 ---------------

// Elements read and written: a source and a destination matrix per object and
// the single matrix once, as a 32-bit product that wraps.
inline std::int32_t measureOne(int width, int height, int count) {
    return wrapMul(wrapMul(width, height), wrapAdd(wrapMul(2, count), 1));
}

// The strided form tests strides before sizes in the groups with no
// transposed operand.
template <class K>
inline constexpr bool kStridesFirst = !K::kTr1 && !K::kTr2;

// What the array groups share: the limits and the kernel choice; Mam and Mma
// also the work measure.
template <class K, class T>
struct ArrayGroup : Kernels<K> {
    using Elem = T;
    static constexpr const auto& routes = kArrayRoutes;
    using Kernels<K>::run;
};
template <class K, class T>
struct OneMatrix : ArrayGroup<K, T> {
    template <class C>
    static std::int32_t measure(const C& c) {
        return measureOne(c.size.width, c.size.height, c.n);
    }
};

template <class K, class T = typename K::Elem, bool StridesFirst = kStridesFirst<K>>
struct Mam : OneMatrix<K, T> {
    // Null, count, then strides and sizes in the group's order.
    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride,
                     const T* src2, int src2RowStride, int src2ElemStride, T* dst, int dstObjStride, int dstRowStride,
                     int dstElemStride, int width, int height, int count) {
        using C = Call<MatArrS<const T>, Repeated<MatS<const T>>, MatArrS<T>>;
        const QelResult strides = checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride, src2RowStride,
                                                 src2ElemStride, dstObjStride, dstRowStride, dstElemStride);
        const QelResult sizes = checkSize(width, height);
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), StridesFirst ? strides : sizes,
                                  StridesFirst ? sizes : strides),
                       C{{{src1, src1ObjStride, src1RowStride, src1ElemStride},
                          {{src2, src2RowStride, src2ElemStride}},
                          {dst, dstObjStride, dstRowStride, dstElemStride}},
                         {width, height},
                         count,
                         unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    // Null, count, sizes, strides, shifts.
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride,
                     const T* src2, int src2RowStride, int src2ElemStride, T* const* dst, int dstShift,
                     int dstRowStride, int dstElemStride, int width, int height, int count) {
        using C = Call<MatArrL<const T>, Repeated<MatS<const T>>, MatArrL<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                                  checkStride<T>(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                 dstRowStride, dstElemStride),
                                  checkShift<T>(src1Shift, dstShift)),
                       C{{{src1, src1Shift, src1RowStride, src1ElemStride},
                          {{src2, src2RowStride, src2ElemStride}},
                          {dst, dstShift, dstRowStride, dstElemStride}},
                         {width, height},
                         count,
                         unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    // Null, count, sizes, object strides, shifts.
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, const T* const* src2,
                     int src2Shift, T* const* dst, int dstShift, int dstObjStride, int width, int height, int count) {
        using C = Call<MatArrP<const T>, Repeated<MatP<const T>>, MatArrP<T>>;
        // The kernel lays the element-pointer lists out itself; the views'
        // widths are not read here.
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                       checkStride<T>(src1ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)),
            C{{{src1, src1Shift, src1ObjStride, 0}, {{src2, src2Shift, 0}}, {dst, dstShift, dstObjStride, 0}},
              {width, height},
              count,
              false});
    }
};

// ---- one matrix with a matrix array: dst_k = src1 op src2_k ---------------

template <class K, class T = typename K::Elem, bool StridesFirst = kStridesFirst<K>>
struct Mma : OneMatrix<K, T> {
    // Null, count, then strides and sizes in the group's order.
    static auto take(FormTag<Form::S>, const T* src1, int src1RowStride, int src1ElemStride, const T* src2,
                     int src2ObjStride, int src2RowStride, int src2ElemStride, T* dst, int dstObjStride,
                     int dstRowStride, int dstElemStride, int width, int height, int count) {
        using C = Call<Repeated<MatS<const T>>, MatArrS<const T>, MatArrS<T>>;
        const QelResult strides = checkStride<T>(src1RowStride, src1ElemStride, src2ObjStride, src2RowStride,
                                                 src2ElemStride, dstObjStride, dstRowStride, dstElemStride);
        const QelResult sizes = checkSize(width, height);
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), StridesFirst ? strides : sizes,
                                  StridesFirst ? sizes : strides),
                       C{{{{src1, src1RowStride, src1ElemStride}},
                          {src2, src2ObjStride, src2RowStride, src2ElemStride},
                          {dst, dstObjStride, dstRowStride, dstElemStride}},
                         {width, height},
                         count,
                         unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    // Null, count, sizes, strides, shifts of the arrays.
    static auto take(FormTag<Form::L>, const T* src1, int src1RowStride, int src1ElemStride, const T* const* src2,
                     int src2Shift, int src2RowStride, int src2ElemStride, T* const* dst, int dstShift,
                     int dstRowStride, int dstElemStride, int width, int height, int count) {
        using C = Call<Repeated<MatS<const T>>, MatArrL<const T>, MatArrL<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                                  checkStride<T>(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                 dstRowStride, dstElemStride),
                                  checkShift<T>(src2Shift, dstShift)),
                       C{{{{src1, src1RowStride, src1ElemStride}},
                          {src2, src2Shift, src2RowStride, src2ElemStride},
                          {dst, dstShift, dstRowStride, dstElemStride}},
                         {width, height},
                         count,
                         unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    // Null, count, sizes, object strides, shifts.
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, const T* const* src2, int src2Shift,
                     int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int width, int height,
                     int count) {
        using C = Call<Repeated<MatP<const T>>, MatArrP<const T>, MatArrP<T>>;
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                       checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)),
            C{{{{src1, src1Shift, 0}}, {src2, src2Shift, src2ObjStride, 0}, {dst, dstShift, dstObjStride, 0}},
              {width, height},
              count,
              false});
    }
};

// ---- two matrix arrays: dst_k = src1_k op src2_k --------------------------

template <class K, class T = typename K::Elem>
struct Mama : ArrayGroup<K, T> {
    // Two source reads and one write per element, as a wrapping 32-bit
    // product.
    template <class C>
    static std::int32_t measure(const C& c) {
        return wrapMul(wrapMul(wrapMul(3, c.size.width), c.size.height), c.n);
    }

    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride,
                     const T* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, T* dst, int dstObjStride,
                     int dstRowStride, int dstElemStride, int width, int height, int count) {
        using C = Call<MatArrS<const T>, MatArrS<const T>, MatArrS<T>>;
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                       checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride, src2ObjStride, src2RowStride,
                                      src2ElemStride, dstObjStride, dstRowStride, dstElemStride)),
            C{{{src1, src1ObjStride, src1RowStride, src1ElemStride},
               {src2, src2ObjStride, src2RowStride, src2ElemStride},
               {dst, dstObjStride, dstRowStride, dstElemStride}},
              {width, height},
              count,
              unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride,
                     const T* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, T* const* dst,
                     int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count) {
        using C = Call<MatArrL<const T>, MatArrL<const T>, MatArrL<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                                  checkStride<T>(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                 dstRowStride, dstElemStride),
                                  checkShift<T>(src1Shift, src2Shift, dstShift)),
                       C{{{src1, src1Shift, src1RowStride, src1ElemStride},
                          {src2, src2Shift, src2RowStride, src2ElemStride},
                          {dst, dstShift, dstRowStride, dstElemStride}},
                         {width, height},
                         count,
                         unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, const T* const* src2,
                     int src2Shift, int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int width,
                     int height, int count) {
        using C = Call<MatArrP<const T>, MatArrP<const T>, MatArrP<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                                  checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),
                                  checkShift<T>(src1Shift, src2Shift, dstShift)),
                       C{{{src1, src1Shift, src1ObjStride, 0},
                          {src2, src2Shift, src2ObjStride, 0},
                          {dst, dstShift, dstObjStride, 0}},
                         {width, height},
                         count,
                         false});
    }
};

// ---- two single matrices: dst = src1 op src2 ------------------------------

// The single-matrix kernels take no count: a call of sizes only.
template <class... V>
struct MatrixCall {
    std::tuple<V...> v;
    Sizes size;
    bool unit;
};

template <class K, class T = typename K::Elem>
struct Mm {
    using Elem = T;
    // Null, sizes, then each operand's strides.
    static auto take(FormTag<Form::S>, const T* src1, int src1RowStride, int src1ElemStride, const T* src2,
                     int src2RowStride, int src2ElemStride, T* dst, int dstRowStride, int dstElemStride, int width,
                     int height) {
        using Cl = MatrixCall<MatS<const T>, MatS<const T>, MatS<T>>;
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkSize(width, height),
                       checkStride<T>(src1RowStride, src1ElemStride), checkStride<T>(src2RowStride, src2ElemStride),
                       checkStride<T>(dstRowStride, dstElemStride)),
            Cl{{{src1, src1RowStride, src1ElemStride},
                {src2, src2RowStride, src2ElemStride},
                {dst, dstRowStride, dstElemStride}},
               {width, height},
               unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    // Null, sizes, shifts.
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, const T* const* src2, int src2Shift,
                     T* const* dst, int dstShift, int width, int height) {
        using Cl = MatrixCall<MatP<const T>, MatP<const T>, MatP<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkSize(width, height),
                                  checkShift<T>(src1Shift, src2Shift, dstShift)),
                       Cl{{{src1, src1Shift, 0}, {src2, src2Shift, 0}, {dst, dstShift, 0}}, {width, height}, false});
    }

    static QelResult run(const MatrixCall<MatS<const T>, MatS<const T>, MatS<T>>& c) {
        const std::tuple sizes{c.size.width, c.size.height};
        const auto& [a, b, d] = c.v;
        if (c.unit)
            return std::apply(K::c, std::tuple_cat(argsContiguous(a), argsContiguous(b), argsContiguous(d), sizes));
        return std::apply(K::s2, std::tuple_cat(args(a), args(b), args(d), sizes));
    }
    static QelResult run(const MatrixCall<MatP<const T>, MatP<const T>, MatP<T>>& c) {
        const auto& [a, b, d] = c.v;
        return std::apply(K::p, std::tuple_cat(args(a), args(b), args(d), std::tuple{c.size.width, c.size.height}));
    }
};

}  // namespace qel::ew
