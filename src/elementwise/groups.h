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
// The strided form of a group with one single matrix: null, count, then
// strides and sizes in the group's order; every other form null, count,
// sizes, strides, shifts.
template <bool StridesFirst>
constexpr CheckOrder checksOf(Form f) {
    if (f == Form::S && StridesFirst) return {Check::Null, Check::Count, Check::Stride, Check::Size};
    return kUsualOrder;
}

// What the array groups share: the limits and the kernel choice; Mam and Mma
// also the work measure.
template <class K, class T>
struct ArrayGroup : Kernels<K> {
    using Elem = T;
    static constexpr const auto& routes = kArrayRoutes;
    using Kernels<K>::run;
    static auto make(bool unit, auto src1, auto src2, auto dst, int width, int height, int count) {
        return Call<decltype(src1), decltype(src2), decltype(dst)>{{src1, src2, dst}, {width, height}, count, unit};
    }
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
    using Operands = Args<arg::MatArr<const T>, arg::Mat<const T>, arg::MatArr<T>>;  // src1, src2, dst; w, h, count
    static constexpr CheckOrder order(Form f) { return checksOf<StridesFirst>(f); }
};

// ---- one matrix with a matrix array: dst_k = src1 op src2_k ---------------

template <class K, class T = typename K::Elem, bool StridesFirst = kStridesFirst<K>>
struct Mma : OneMatrix<K, T> {
    using Operands = Args<arg::Mat<const T>, arg::MatArr<const T>, arg::MatArr<T>>;  // src1, src2, dst; w, h, count
    static constexpr CheckOrder order(Form f) { return checksOf<StridesFirst>(f); }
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

    using Operands = Args<arg::MatArr<const T>, arg::MatArr<const T>, arg::MatArr<T>>;  // src1, src2, dst; w, h, count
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
    using Operands = Args<arg::Mat<const T>, arg::Mat<const T>, arg::Mat<T>>;  // src1, src2, dst; width, height
    static auto make(bool unit, auto src1, auto src2, auto dst, int width, int height) {
        return MatrixCall<decltype(src1), decltype(src2), decltype(dst)>{{src1, src2, dst}, {width, height}, unit};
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
