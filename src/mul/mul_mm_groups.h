// The matrix-matrix products as descriptions for the call layer: per group
// the checks of each form in their order, the views, the work measure, the
// limits and the kernel choice.
//   Mm     two single matrices (strided and element-pointer forms, no count)
//   Mam    a matrix array times one matrix, dst_k = op1(A_k) * op2(B)
//   Mama   two matrix arrays, dst_k = op1(A_k) * op2(B_k)
//   Mma    one matrix times a matrix array, dst_k = op1(A) * op2(B_k)
// T1 and T2 say whether the first and the second source enter transposed
// (groups m/t in the name). Kernels test nothing; a count below 1 touches
// nothing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "dense_views.h"
#include "layer.h"
#include "mul_apart.h"
#include "mul_layer.h"
#include "mul_marr_engine.h"
#include "mul_mm_kernels.h"

namespace qel::mul {

// The four sizes as passed: width and height of each source as stored.
struct Sizes {
    int w1, h1, w2, h2;
};

template <bool T1, bool T2>
constexpr QelResult checkInner(int w1, int h1, int w2, int h2) {
    return innerAgrees<T1, T2>(w1, h1, w2, h2) ? qelOk : qelErrSizeMismatch;
}

// ---- two single matrices ----------------------------------------------------

template <class... V>
struct MatrixCall {
    std::tuple<V...> v;
    Sizes size;
    bool unit;
};

// Every stride positive and a multiple of e, in one test for the common
// case; the ordered checks then only name a failure.
template <class T, class... I>
constexpr bool allPositiveMultiples(I... v) {
    return ((v > 0) && ...) && ((v | ...) & (kE<T> - 1)) == 0;
}

// The first failing check, in order: pointers, sizes, size relation, then
// the strides operand by operand.
template <class T, bool T1, bool T2>
[[gnu::cold, gnu::noinline]] QelResult stridedStatus(const T* src1, int rs1, int es1, int w1, int h1,
                                                     const T* src2, int rs2, int es2, int w2, int h2, T* dst,
                                                     int rsd, int esd) {
    return firstError(checkNotNull(src1, src2, dst), checkSize(h1, w1, w2, h2), checkInner<T1, T2>(w1, h1, w2, h2),
                      checkStride<T>(rs1, es1), checkStride<T>(rs2, es2), checkStride<T>(rsd, esd));
}

template <class T, bool T1, bool T2>
struct Mm {
    using Elem = T;

    [[gnu::always_inline]] static auto take(FormTag<Form::S>, const T* src1, int src1RowStride, int src1ElemStride, int src1Width,
                     int src1Height, const T* src2, int src2RowStride, int src2ElemStride, int src2Width,
                     int src2Height, T* dst, int dstRowStride, int dstElemStride) {
        const bool valid = src1 && src2 && dst && innerAgrees<T1, T2>(src1Width, src1Height, src2Width, src2Height) &&
                           checkSize(src1Width, src1Height, src2Width, src2Height) == qelOk &&
                           allPositiveMultiples<T>(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                   dstRowStride, dstElemStride);
        const QelResult s =
            valid ? qelOk
                  : stridedStatus<T, T1, T2>(src1, src1RowStride, src1ElemStride, src1Width, src1Height, src2,
                                             src2RowStride, src2ElemStride, src2Width, src2Height, dst, dstRowStride,
                                             dstElemStride);
        return checked(s, MatrixCall<MatS<const T>, MatS<const T>, MatS<T>>{
                              {{src1, src1RowStride, src1ElemStride},
                               {src2, src2RowStride, src2ElemStride},
                               {dst, dstRowStride, dstElemStride}},
                              {src1Width, src1Height, src2Width, src2Height},
                              unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    [[gnu::always_inline]] static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1Width, int src1Height,
                     const T* const* src2, int src2Shift, int src2Width, int src2Height, T* const* dst, int dstShift) {
        return checked(firstError(checkNotNull(src1, src2, dst), checkSize(src1Height, src1Width, src2Width, src2Height),
                                  checkInner<T1, T2>(src1Width, src1Height, src2Width, src2Height),
                                  checkShift<T>(src1Shift, src2Shift, dstShift)),
                       MatrixCall<MatP<const T>, MatP<const T>, MatP<T>>{
                           {{src1, src1Shift, src1Width}, {src2, src2Shift, src2Width}, {dst, dstShift, 0}},
                           {src1Width, src1Height, src2Width, src2Height},
                           false});
    }

    // The kernel out of line, for a call on copies.
    template <class C>
    [[gnu::noinline]] static QelResult runOnce(const std::decay_t<C>& c) {
        return runOn(c);
    }
    // A destination over a source: the kernel runs on a copy of that source.
    [[gnu::always_inline]] static QelResult run(const MatrixCall<MatS<const T>, MatS<const T>, MatS<T>>& c) {
        return apart::single<T, apart::MatDims<T1, T2>>(
            c, [](const auto& h) __attribute__((always_inline)) { return runOn(h); }, &runOnce<decltype(c)>);
    }
    // The fixed orders read every source element before the first store.
    [[gnu::always_inline]] static QelResult run(const MatrixCall<MatP<const T>, MatP<const T>, MatP<T>>& c) {
        const Sizes z = c.size;
        constexpr OrderSet orders = matKernel(Family::Single, sizeof(T), T1, T2, KernelKind::P).orders;
        const bool fixed = carries(orders, z.w1, z.h1, z.w2, z.h2);
        return apart::single<T, apart::MatDims<T1, T2>>(c, [](const auto& h) { return runOn(h); },
                                                        &runOnce<decltype(c)>, !fixed);
    }

    // Dense rows in all three operands take the dense rows of the kernel
    // table; the row strides take no part in the choice.
    [[gnu::always_inline]] static QelResult runOn(const MatrixCall<MatS<const T>, MatS<const T>, MatS<T>>& c) {
        const auto& [a, b, d] = c.v;
        const Sizes z = c.size;
        if (c.unit)
            return mulSingle<T, T1, T2, KernelKind::Contig>(denseOf(a), denseOf(b), denseOf(d), z.w1, z.h1, z.w2, z.h2);
        return generalStride<T, T1, T2>(a.base, int(a.rowStride), int(a.elemStride), z.w1, z.h1, b.base,
                                        int(b.rowStride), int(b.elemStride), z.w2, z.h2, d.base, int(d.rowStride),
                                        int(d.elemStride));
    }
    [[gnu::always_inline]] static QelResult runOn(const MatrixCall<MatP<const T>, MatP<const T>, MatP<T>>& c) {
        const auto& [a, b, d] = c.v;
        const Sizes z = c.size;
        const MatP<T> dst{d.pp, d.shift, shapeOf<T1, T2>(z.w1, z.h1, z.w2, z.h2).n};
        return mulSingle<T, T1, T2, KernelKind::P>(a, b, dst, z.w1, z.h1, z.w2, z.h2);
    }
};

// 4x4 of 32f, every matrix dense: SSE rows, aligned loads where all three
// addresses allow them.
struct Mm4x4 {
    using Elem = float;
    struct Call {
        const float* a;
        const float* b;
        float* d;
    };
    [[gnu::always_inline]] static auto take(FormTag<Form::S>, const float* src1, const float* src2, float* dst) {
        return checked(checkNotNull(src1, src2, dst), Call{src1, src2, dst});
    }
    [[gnu::always_inline]] static QelResult run(const Call& c) {
        if (sse::allAligned16(c.a, c.b, c.d)) sse::mul4x4<true>(c.a, c.b, c.d);
        else sse::mul4x4<false>(c.a, c.b, c.d);
        return qelOk;
    }
};

// ---- matrix arrays ----------------------------------------------------------

template <class... V>
using Call = ArrayCall<std::tuple<V...>, Sizes>;

// The checks every array entry makes, in this order: pointers, count,
// sizes, the group's size relation, then its strides and its shifts.
template <bool T1, bool T2, class P1, class P2, class P3>
constexpr QelResult checkOperands(const P1* src1, const P2* src2, const P3* dst, const Sizes& z, int count) {
    return firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(z.w1, z.h1, z.w2, z.h2),
                      checkInner<T1, T2>(z.w1, z.h1, z.w2, z.h2));
}
template <class... I>
constexpr std::array<int, sizeof...(I)> strides(I... v) {
    return {v...};
}
template <class... I>
constexpr std::array<int, sizeof...(I)> shifts(I... v) {
    return {v...};
}
// Every value at least lo and a multiple of the element size.
template <class T, std::size_t N>
[[gnu::always_inline]] constexpr bool multiplesFrom(const std::array<int, N>& v, int lo) {
    int any = 0;
    bool at = true;
    for (int x : v) any |= x, at = at && x >= lo;
    return at && (any & (kE<T> - 1)) == 0;
}
template <class T, bool T1, bool T2, class P1, class P2, class P3, std::size_t NS, std::size_t NH>
[[gnu::cold, gnu::noinline]] QelResult arrayFailure(const P1* src1, const P2* src2, const P3* dst, Sizes z, int count,
                                                    std::array<int, NS> st, std::array<int, NH> sh) {
    const QelResult o = checkOperands<T1, T2>(src1, src2, dst, z, count);
    return o != qelOk                 ? o
           : !multiplesFrom<T>(st, 1) ? qelErrBadStride
           : !multiplesFrom<T>(sh, 0) ? qelErrBadShift
                                      : qelOk;
}
// The status of an array entry's checks: one test of all of them on the
// common path, their order (out of line) only where one fails.
template <class T, bool T1, bool T2, class P1, class P2, class P3, std::size_t NS, std::size_t NH = 0>
[[gnu::always_inline]] inline QelResult arrayStatus(const P1* src1, const P2* src2, const P3* dst, const Sizes& z,
                                                    int count, const std::array<int, NS>& st,
                                                    const std::array<int, NH>& sh = {}) {
    const bool pass = src1 && src2 && dst && count > 0 && z.w1 > 0 && z.h1 > 0 && z.w2 > 0 && z.h2 > 0 &&
                      innerAgrees<T1, T2>(z.w1, z.h1, z.w2, z.h2) && multiplesFrom<T>(st, 1) && multiplesFrom<T>(sh, 0);
    return pass ? qelOk : arrayFailure<T, T1, T2>(src1, src2, dst, z, count, st, sh);
}

// The kernels of the three forms, by the destination's view: the family's
// rows of the kernel table for Contig and L where every element stride is
// the element size, S2 and LS2 otherwise, P for element pointers.
template <class T, bool T1, bool T2, Family F>
struct Kernels {
    template <KernelKind O>
    static constexpr MatKernel kRow = matKernel(F, sizeof(T), T1, T2, O);
    template <class A, class B>
    [[gnu::always_inline]] static QelResult run(const Call<A, B, MatArrS<T>>& c) {
        const auto& [a, b, d] = c.v;
        const Sizes z = c.size;
        if (c.unit)
            return mulObjects<T, T1, T2, kRow<KernelKind::Contig>>(denseOf(a), denseOf(b), denseOf(d), z.w1, z.h1, z.w2,
                                                                 z.h2, c.n);
        return mulObjects<T, T1, T2, kRow<KernelKind::S2>>(a, b, d, z.w1, z.h1, z.w2, z.h2, c.n);
    }
    template <class A, class B>
    [[gnu::always_inline]] static QelResult run(const Call<A, B, MatArrL<T>>& c) {
        const auto& [a, b, d] = c.v;
        const Sizes z = c.size;
        if (c.unit)
            return mulObjects<T, T1, T2, kRow<KernelKind::L>>(denseOf(a), denseOf(b), denseOf(d), z.w1, z.h1,
                                                                       z.w2, z.h2, c.n);
        return mulObjects<T, T1, T2, kRow<KernelKind::LS2>>(a, b, d, z.w1, z.h1, z.w2, z.h2, c.n);
    }
    template <class A, class B>
    [[gnu::always_inline]] static QelResult run(const Call<A, B, MatArrP<T>>& c) {
        const auto& [a, b, d] = c.v;
        const Sizes z = c.size;
        return mulObjects<T, T1, T2, kRow<KernelKind::P>>(a, b, d, z.w1, z.h1, z.w2, z.h2, c.n);
    }
};

template <class T, bool T1, bool T2, class K>
struct ArrayGroup : K {
    using Elem = T;
    static constexpr const auto& routes = kArrayRoutes;
    // A destination object over a source object (or over the shared
    // operand): those run on copies.
    template <class C>
    [[gnu::noinline]] static QelResult runKernels(const C& c) {
        return K::run(c);
    }
    template <class C>
    [[gnu::always_inline]] static QelResult run(const C& c) {
        return apart::array<T, apart::MatDims<T1, T2>>(c, &runKernels<C>);
    }
    // The destination's stored width, which lays out its element pointers.
    static int dstWidth(const Sizes& z) { return shapeOf<T1, T2>(z.w1, z.h1, z.w2, z.h2).n; }
};

// ---- a matrix array times one matrix ----------------------------------------

template <class T, bool T1, bool T2, class K>
struct Mam : ArrayGroup<T, T1, T2, K> {
    // Elements of B plus those of every A_k and dst_k, as a 32-bit value
    // that wraps; 0 where B lies under a destination object, or A under
    // another object's (one thread).
    template <class C>
    static std::int32_t measure(const C& c) {
        const Sizes z = c.size;
        const Shape s = shapeOf<T1, T2>(z.w1, z.h1, z.w2, z.h2);
        return apart::measured<Mam, apart::MatDims<T1, T2>>(
            c, wrapAdd(wrapMul(z.w2, z.h2), wrapMul(wrapMul(s.m, wrapAdd(s.k, s.n)), c.n)));
    }

    [[gnu::always_inline]] static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride,
                     int src1Width, int src1Height, const T* src2, int src2RowStride, int src2ElemStride,
                     int src2Width, int src2Height, T* dst, int dstObjStride, int dstRowStride, int dstElemStride,
                     int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(arrayStatus<T, T1, T2>(src1, src2, dst, z, count,
                                            strides(src1ObjStride, src1RowStride, src1ElemStride, src2RowStride,
                                                    src2ElemStride, dstObjStride, dstRowStride, dstElemStride)),
                     z, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},
                     Repeated<MatS<const T>>{{src2, src2RowStride, src2ElemStride}},
                     MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride});
    }
    [[gnu::always_inline]] static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride,
                     int src1Width, int src1Height, const T* src2, int src2RowStride, int src2ElemStride,
                     int src2Width, int src2Height, T* const* dst, int dstShift, int dstRowStride, int dstElemStride,
                     int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(arrayStatus<T, T1, T2>(src1, src2, dst, z, count,
                                            strides(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                    dstRowStride, dstElemStride),
                                            shifts(src1Shift, dstShift)),
                     z, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                     Repeated<MatS<const T>>{{src2, src2RowStride, src2ElemStride}},
                     MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride});
    }
    [[gnu::always_inline]] static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, int src1Width,
                     int src1Height, const T* const* src2, int src2Shift, int src2Width, int src2Height,
                     T* const* dst, int dstShift, int dstObjStride, int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(arrayStatus<T, T1, T2>(src1, src2, dst, z, count, strides(src1ObjStride, dstObjStride),
                                            shifts(src1Shift, src2Shift, dstShift)),
                     z, count, false, MatArrP<const T>{src1, src1Shift, src1ObjStride, src1Width},
                     Repeated<MatP<const T>>{{src2, src2Shift, src2Width}},
                     MatArrP<T>{dst, dstShift, dstObjStride, Mam::dstWidth(z)});
    }
};

// ---- two matrix arrays ------------------------------------------------------

template <class T, bool T1, bool T2, class K>
struct Mama : ArrayGroup<T, T1, T2, K> {
    // Elements of every A_k, B_k and dst_k, as a 32-bit value that wraps;
    // 0 where a source lies under another object's destination (one thread).
    template <class C>
    static std::int32_t measure(const C& c) {
        const Sizes z = c.size;
        const Shape s = shapeOf<T1, T2>(z.w1, z.h1, z.w2, z.h2);
        return apart::measured<Mama, apart::MatDims<T1, T2>>(
            c, wrapMul(wrapAdd(wrapMul(wrapAdd(s.k, s.n), s.m), wrapMul(z.w2, z.h2)), c.n));
    }

    [[gnu::always_inline]] static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride,
                     int src1Width, int src1Height, const T* src2, int src2ObjStride, int src2RowStride,
                     int src2ElemStride, int src2Width, int src2Height, T* dst, int dstObjStride, int dstRowStride,
                     int dstElemStride, int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(
            arrayStatus<T, T1, T2>(src1, src2, dst, z, count,
                                   strides(src1ObjStride, src1RowStride, src1ElemStride, src2ObjStride, src2RowStride,
                                           src2ElemStride, dstObjStride, dstRowStride, dstElemStride)),
            z, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
            MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},
            MatArrS<const T>{src2, src2ObjStride, src2RowStride, src2ElemStride},
            MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride});
    }
    [[gnu::always_inline]] static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride,
                     int src1Width, int src1Height, const T* const* src2, int src2Shift, int src2RowStride,
                     int src2ElemStride, int src2Width, int src2Height, T* const* dst, int dstShift,
                     int dstRowStride, int dstElemStride, int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(arrayStatus<T, T1, T2>(src1, src2, dst, z, count,
                                            strides(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                    dstRowStride, dstElemStride),
                                            shifts(src1Shift, src2Shift, dstShift)),
                     z, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                     MatArrL<const T>{src2, src2Shift, src2RowStride, src2ElemStride},
                     MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride});
    }
    [[gnu::always_inline]] static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, int src1Width,
                     int src1Height, const T* const* src2, int src2Shift, int src2ObjStride, int src2Width,
                     int src2Height, T* const* dst, int dstShift, int dstObjStride, int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(
            arrayStatus<T, T1, T2>(src1, src2, dst, z, count, strides(src1ObjStride, src2ObjStride, dstObjStride),
                                   shifts(src1Shift, src2Shift, dstShift)),
            z, count, false, MatArrP<const T>{src1, src1Shift, src1ObjStride, src1Width},
            MatArrP<const T>{src2, src2Shift, src2ObjStride, src2Width},
            MatArrP<T>{dst, dstShift, dstObjStride, Mama::dstWidth(z)});
    }
};

// ---- one matrix times a matrix array ----------------------------------------

template <class T, bool T1, bool T2, class K>
struct Mma : ArrayGroup<T, T1, T2, K> {
    // Elements of A plus those of every B_k and dst_k, as a 32-bit value
    // that wraps; 0 where A lies under a destination object, or B under
    // another object's (one thread).
    template <class C>
    static std::int32_t measure(const C& c) {
        const Sizes z = c.size;
        const Shape s = shapeOf<T1, T2>(z.w1, z.h1, z.w2, z.h2);
        return apart::measured<Mma, apart::MatDims<T1, T2>>(
            c, wrapAdd(wrapMul(z.w1, z.h1), wrapMul(wrapMul(wrapAdd(s.m, s.k), s.n), c.n)));
    }

    [[gnu::always_inline]] static auto take(FormTag<Form::S>, const T* pSrc1, int src1RowStride, int src1ElemStride, int src1Width,
                     int src1Height, const T* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride,
                     int src2Width, int src2Height, T* pDst, int dstObjStride, int dstRowStride, int dstElemStride,
                     int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(arrayStatus<T, T1, T2>(pSrc1, pSrc2, pDst, z, count,
                                            strides(src1RowStride, src1ElemStride, src2ObjStride, src2RowStride,
                                                    src2ElemStride, dstObjStride, dstRowStride, dstElemStride)),
                     z, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     Repeated<MatS<const T>>{{pSrc1, src1RowStride, src1ElemStride}},
                     MatArrS<const T>{pSrc2, src2ObjStride, src2RowStride, src2ElemStride},
                     MatArrS<T>{pDst, dstObjStride, dstRowStride, dstElemStride});
    }
    [[gnu::always_inline]] static auto take(FormTag<Form::L>, const T* pSrc1, int src1RowStride, int src1ElemStride, int src1Width,
                     int src1Height, const T* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride,
                     int src2Width, int src2Height, T* const* ppDst, int dstShift, int dstRowStride,
                     int dstElemStride, int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(arrayStatus<T, T1, T2>(pSrc1, ppSrc2, ppDst, z, count,
                                            strides(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                    dstRowStride, dstElemStride),
                                            shifts(src2Shift, dstShift)),
                     z, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
                     Repeated<MatS<const T>>{{pSrc1, src1RowStride, src1ElemStride}},
                     MatArrL<const T>{ppSrc2, src2Shift, src2RowStride, src2ElemStride},
                     MatArrL<T>{ppDst, dstShift, dstRowStride, dstElemStride});
    }
    [[gnu::always_inline]] static auto take(FormTag<Form::P>, const T* const* ppSrc1, int src1Shift, int src1Width, int src1Height,
                     const T* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height,
                     T* const* ppDst, int dstShift, int dstObjStride, int count) {
        const Sizes z{src1Width, src1Height, src2Width, src2Height};
        return taken(arrayStatus<T, T1, T2>(ppSrc1, ppSrc2, ppDst, z, count, strides(src2ObjStride, dstObjStride),
                                            shifts(src1Shift, src2Shift, dstShift)),
                     z, count, false, Repeated<MatP<const T>>{{ppSrc1, src1Shift, src1Width}},
                     MatArrP<const T>{ppSrc2, src2Shift, src2ObjStride, src2Width},
                     MatArrP<T>{ppDst, dstShift, dstObjStride, Mma::dstWidth(z)});
    }
};

}  // namespace qel::mul
