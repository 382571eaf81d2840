// The matrix-vector products on the call layer: one matrix by one vector (mv,
// tv), a matrix array by one vector (mav, tav), a matrix array by a vector
// array (mava, tava) and one matrix by a vector array (mva, tva). Each group
// gives its checks and views per form; which operand is an array is all that
// tells the groups apart, and one kernel choice serves them all:
//
//   strided, every element stride the element size: dense views, the
//       group's own tree and loop (the table at the end)
//   strided, other strides: left to right, running sums stored
//   object pointers, element strides the element size: dense views, the
//       group's object-pointer tree, sums from +0
//   object pointers, other strides: as the single-object general-stride
//       kernel, object by object
//   element pointers: left to right, sums kept in the destination
//
// A destination that meets a source gets the product of the old values
// (mul_apart.h): the kernel runs on copies of the sources it meets.
//
// The entry functions are stamped from the public header; the layer's
// drive() is every parallel driver.
#pragma once
#include <cstdint>

#include "dense_views.h"
#include "entries.h"
#include "layer.h"
#include "mul/mul_apart.h"
#include "mul/mul_layer.h"
#include "mul/mul_mv.h"

namespace qel::mulv {
namespace {

using mul::taken;

struct Sizes {
    int width, height;  // of the stored matrix
};
template <class... V>
using Call = ArrayCall<std::tuple<V...>, Sizes>;

// The stored sizes of the matrix, the vector and the destination.
template <bool Transp>
struct MvDims {
    static std::tuple<mul::apart::Dims, mul::apart::Dims, mul::apart::Dims> of(const Sizes& z) {
        const int w = z.width, h = z.height;
        return {{h, w}, {1, Transp ? h : w}, {1, Transp ? w : h}};
    }
};

// The sum policies of the contiguous kernels: the strided kernel's tree and
// loop, the object-pointer kernel's tree.
template <Tree S, Loop LS = Loop::FromZero, Tree L = Tree::None>
struct Sums {
    static constexpr Tree kTreeS = S, kTreeL = L;
    static constexpr Loop kLoopS = LS;
};

// The vector runs along the stored rows (m groups) or down the columns (t).
template <bool Transp>
constexpr QelResult checkLen(int width, int height, int len) {
    return len == (Transp ? height : width) ? qelOk : qelErrSizeMismatch;
}

// Strided and object-pointer calls are contiguous when every element stride
// is the element size; element-pointer calls never are.
template <class T, bool Transp, class Sums>
struct Kernels {
    using Elem = T;
    template <class M, class X, class D>
    [[gnu::always_inline]] static QelResult runOn(const Call<M, X, D>& c) {
        const auto& [m, x, d] = c.v;
        const int w = c.size.width, h = c.size.height;
        constexpr Form F = kFormOf<D>;
        if constexpr (F == Form::P) {
            mulMatVec<T, Tree::L2R, Loop::AccumulateRows, Transp>(m, x, d, w, h, c.n);
        } else if (c.unit) {
            if constexpr (F == Form::S)
                mulMatVec<T, Sums::kTreeS, Sums::kLoopS, Transp>(denseOf(m), denseOf(x), denseOf(d), w, h, c.n);
            else
                mulMatVec<T, Sums::kTreeL, Loop::FromZero, Transp>(denseOf(m), denseOf(x), denseOf(d), w, h, c.n);
        } else {
            mulMatVec<T, Tree::L2R, Loop::EveryPartialSum, Transp>(m, x, d, w, h, c.n);
        }
        return qelOk;
    }
    // The kernel out of line, for both paths of the overlap test.
    template <class C>
    [[gnu::noinline]] static QelResult runApart(const C& c) {
        return runOn(c);
    }
};

template <class T, bool Transp, class Sums>
struct ArrayKernels : Kernels<T, Transp, Sums> {
    using K = Kernels<T, Transp, Sums>;
    static constexpr const auto& routes = mul::kArrayRoutes;
    template <class C>
    [[gnu::always_inline]] static QelResult run(const C& c) {
        return mul::apart::array<T, MvDims<Transp>>(c, &K::template runApart<C>);
    }
};

// Work measures, in wrapping 32-bit arithmetic, each product and sum formed
// in the order written.
template <bool Transp>
std::int32_t measureMav(int w, int h, int count) {  // (w*h + h)*count + w; t: (w*h + w)*count + h
    return wrapAdd(wrapMul(wrapAdd(wrapMul(w, h), Transp ? w : h), count), Transp ? h : w);
}
inline std::int32_t measureMava(int w, int h, int count) {
    return wrapMul(wrapAdd(wrapAdd(wrapMul(w, h), w), h), count);
}
inline std::int32_t measureMva(int w, int h, int count) {
    return wrapAdd(wrapMul(w, h), wrapMul(count, wrapAdd(w, h)));
}

// Every group checks null pointers, count, sizes, the vector length against
// the matrix, strides, then shifts; the array groups share the first four.
template <bool Transp, class P1, class P2, class P3>
constexpr QelResult checkOperands(const P1* src1, const P2* src2, const P3* dst, int count, int width, int height,
                                  int len) {
    return firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len, width, height),
                      checkLen<Transp>(width, height, len));
}

// ---- one matrix by one vector (mv, tv); never split --------------------------

template <class T, bool Transp, class Sums>
struct Mv : Kernels<T, Transp, Sums> {
    using K = Kernels<T, Transp, Sums>;
    template <class C>
    [[gnu::always_inline]] static QelResult run(const C& c) {
        return mul::apart::single<T, MvDims<Transp>>(
            c, [](const auto& h) __attribute__((always_inline)) { return K::runOn(h); }, &K::template runApart<C>);
    }
    static auto take(FormTag<Form::S>, const T* src1, int src1RowStride, int src1ElemStride, int width, int height,
                     const T* src2, int src2ElemStride, int src2Len, T* dst, int dstElemStride) {
        return taken(firstError(checkNotNull(src1, src2, dst), checkSize(src2Len, width, height),
                                checkLen<Transp>(width, height, src2Len),
                                checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, dstElemStride)),
                     Sizes{width, height}, 1, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     Repeated<MatS<const T>>{{src1, src1RowStride, src1ElemStride}},
                     Repeated<VecS<const T>>{{src2, src2ElemStride}}, Repeated<VecS<T>>{{dst, dstElemStride}});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int width, int height,
                     const T* const* src2, int src2Shift, int src2Len, T* const* dst, int dstShift) {
        return taken(
            firstError(checkNotNull(src1, src2, dst), checkSize(src2Len, width, height),
                       checkLen<Transp>(width, height, src2Len), checkShift<T>(src1Shift, src2Shift, dstShift)),
            Sizes{width, height}, 1, false, Repeated<MatP<const T>>{{src1, src1Shift, width}},
            Repeated<VecP<const T>>{{src2, src2Shift}}, Repeated<VecP<T>>{{dst, dstShift}});
    }
};

// ---- a matrix array by one vector (mav, tav) ----------------------------------

template <class T, bool Transp, class Sums>
struct Mav : ArrayKernels<T, Transp, Sums> {
    template <class C>
    static std::int32_t measure(const C& c) {
        return mul::apart::measured<Mav, MvDims<Transp>>(c, measureMav<Transp>(c.size.width, c.size.height, c.n));
    }
    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride,
                     int width, int height, const T* src2, int src2ElemStride, int src2Len, T* dst, int dstObjStride,
                     int dstElemStride, int count) {
        return taken(firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                                checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride, src2ElemStride,
                                               dstObjStride, dstElemStride)),
                     Sizes{width, height}, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},
                     Repeated<VecS<const T>>{{src2, src2ElemStride}}, VecArrS<T>{dst, dstObjStride, dstElemStride});
    }
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride,
                     int width, int height, const T* src2, int src2ElemStride, int src2Len, T* const* dst,
                     int dstShift, int dstElemStride, int count) {
        return taken(firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                                checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, dstElemStride),
                                checkShift<T>(src1Shift, dstShift)),
                     Sizes{width, height}, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                     Repeated<VecS<const T>>{{src2, src2ElemStride}}, VecArrL<T>{dst, dstShift, dstElemStride});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, int width, int height,
                     const T* const* src2, int src2Shift, int src2Len, T* const* dst, int dstShift, int dstObjStride,
                     int count) {
        return taken(
            firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                       checkStride<T>(src1ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)),
            Sizes{width, height}, count, false, MatArrP<const T>{src1, src1Shift, src1ObjStride, width},
            Repeated<VecP<const T>>{{src2, src2Shift}}, VecArrP<T>{dst, dstShift, dstObjStride});
    }
};

// ---- a matrix array by a vector array (mava, tava) ----------------------------

template <class T, bool Transp, class Sums>
struct Mava : ArrayKernels<T, Transp, Sums> {
    template <class C>
    static std::int32_t measure(const C& c) {
        return mul::apart::measured<Mava, MvDims<Transp>>(c, measureMava(c.size.width, c.size.height, c.n));
    }
    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride,
                     int width, int height, const T* src2, int src2ObjStride, int src2ElemStride, int src2Len, T* dst,
                     int dstObjStride, int dstElemStride, int count) {
        return taken(firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                                checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride, src2ObjStride,
                                               src2ElemStride, dstObjStride, dstElemStride)),
                     Sizes{width, height}, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},
                     VecArrS<const T>{src2, src2ObjStride, src2ElemStride},
                     VecArrS<T>{dst, dstObjStride, dstElemStride});
    }
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride,
                     int width, int height, const T* const* src2, int src2Shift, int src2ElemStride, int src2Len,
                     T* const* dst, int dstShift, int dstElemStride, int count) {
        return taken(firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                                checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, dstElemStride),
                                checkShift<T>(src1Shift, src2Shift, dstShift)),
                     Sizes{width, height}, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                     VecArrL<const T>{src2, src2Shift, src2ElemStride}, VecArrL<T>{dst, dstShift, dstElemStride});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, int width, int height,
                     const T* const* src2, int src2Shift, int src2ObjStride, int src2Len, T* const* dst, int dstShift,
                     int dstObjStride, int count) {
        return taken(firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                                checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),
                                checkShift<T>(src1Shift, src2Shift, dstShift)),
                     Sizes{width, height}, count, false, MatArrP<const T>{src1, src1Shift, src1ObjStride, width},
                     VecArrP<const T>{src2, src2Shift, src2ObjStride}, VecArrP<T>{dst, dstShift, dstObjStride});
    }
};

// ---- one matrix by a vector array (mva, tva) ----------------------------------

template <class T, bool Transp, class Sums>
struct Mva : ArrayKernels<T, Transp, Sums> {
    template <class C>
    static std::int32_t measure(const C& c) {
        return mul::apart::measured<Mva, MvDims<Transp>>(c, measureMva(c.size.width, c.size.height, c.n));
    }
    static auto take(FormTag<Form::S>, const T* src1, int src1RowStride, int src1ElemStride, int width, int height,
                     const T* src2, int src2ObjStride, int src2ElemStride, int src2Len, T* dst, int dstObjStride,
                     int dstElemStride, int count) {
        return taken(firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                                checkStride<T>(src1RowStride, src1ElemStride, src2ObjStride, src2ElemStride,
                                               dstObjStride, dstElemStride)),
                     Sizes{width, height}, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     Repeated<MatS<const T>>{{src1, src1RowStride, src1ElemStride}},
                     VecArrS<const T>{src2, src2ObjStride, src2ElemStride},
                     VecArrS<T>{dst, dstObjStride, dstElemStride});
    }
    static auto take(FormTag<Form::L>, const T* src1, int src1RowStride, int src1ElemStride, int width, int height,
                     const T* const* src2, int src2Shift, int src2ElemStride, int src2Len, T* const* dst, int dstShift,
                     int dstElemStride, int count) {
        return taken(firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                                checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, dstElemStride),
                                checkShift<T>(src2Shift, dstShift)),
                     Sizes{width, height}, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     Repeated<MatS<const T>>{{src1, src1RowStride, src1ElemStride}},
                     VecArrL<const T>{src2, src2Shift, src2ElemStride}, VecArrL<T>{dst, dstShift, dstElemStride});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int width, int height,
                     const T* const* src2, int src2Shift, int src2ObjStride, int src2Len, T* const* dst, int dstShift,
                     int dstObjStride, int count) {
        return taken(
            firstError(checkOperands<Transp>(src1, src2, dst, count, width, height, src2Len),
                       checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)),
            Sizes{width, height}, count, false, Repeated<MatP<const T>>{{src1, src1Shift, width}},
            VecArrP<const T>{src2, src2Shift, src2ObjStride}, VecArrP<T>{dst, dstShift, dstObjStride});
    }
};

}  // namespace
}  // namespace qel::mulv

// The sum policies, one line per group and type: the strided contiguous
// kernel's tree (and, for mva/tva, its general loop), then the object-pointer
// contiguous kernel's tree. Every general-stride and element-pointer path sums
// left to right.
namespace qel::ops {
using mulv::Loop;
using mulv::Sums;
using mulv::Tree;
using Mul_mv_32f = mulv::Mv<float, false, Sums<Tree::L2R>>;
using Mul_mv_64f = mulv::Mv<double, false, Sums<Tree::Pair>>;
using Mul_tv_32f = mulv::Mv<float, true, Sums<Tree::L2R>>;
using Mul_tv_64f = mulv::Mv<double, true, Sums<Tree::L2R>>;
using Mul_mav_32f = mulv::Mav<float, false, Sums<Tree::Odd32, Loop::FromZero, Tree::Odd32>>;
using Mul_mav_64f = mulv::Mav<double, false, Sums<Tree::Pair, Loop::FromZero, Tree::Pair>>;
using Mul_tav_32f = mulv::Mav<float, true, Sums<Tree::Rows32, Loop::FromZero, Tree::Rows32>>;
using Mul_tav_64f = mulv::Mav<double, true, Sums<Tree::L2R, Loop::FromZero, Tree::Pair>>;
using Mul_mava_32f = mulv::Mava<float, false, Sums<Tree::Odd32, Loop::FromZero, Tree::Odd32>>;
using Mul_mava_64f = mulv::Mava<double, false, Sums<Tree::Pair, Loop::FromZero, Tree::Pair>>;
using Mul_tava_32f = mulv::Mava<float, true, Sums<Tree::Rows32, Loop::FromZero, Tree::Rows32>>;
using Mul_tava_64f = mulv::Mava<double, true, Sums<Tree::L2R, Loop::FromZero, Tree::None>>;
using Mul_mva_32f = mulv::Mva<float, false, Sums<Tree::Odd32, Loop::AlignedBlocks32, Tree::None>>;
using Mul_mva_64f = mulv::Mva<double, false, Sums<Tree::Pair, Loop::FromZero, Tree::Pair>>;
using Mul_tva_32f = mulv::Mva<float, true, Sums<Tree::Rows32, Loop::FromZero, Tree::None>>;
using Mul_tva_64f = mulv::Mva<double, true, Sums<Tree::L2R, Loop::FromZero, Tree::None>>;
}  // namespace qel::ops
