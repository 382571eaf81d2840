// Dot products and Euclidean norms: one object loop over operand views, the
// kernel of each name given as data (its fixed-length orders, the rule for
// other lengths and its grouped steps), the kernel choice and the split.
//
// Where each named kernel lives (32f and 64f alike unless a row says so):
//   h9_ownqelmDotProduct_vv_<t>[_S2|_P]        Kernel<Op::DotVv, T, Kind::{Contig,S2,P}>
//   h9_ownqelmL2Norm_v_<t>[_S2|_P]             Kernel<Op::NormV, ...>
//   h9_ownqelmDotProduct_vav_<t>[_S2|_L|_LS2|_P]  Kernel<Op::DotVav, ...>
//   h9_ownqelmDotProduct_vava_<t>[...]         Kernel<Op::DotVava, ...>
//   h9_ownqelmL2Norm_va_<t>[...]               Kernel<Op::NormVa, ...>
// with Kind::Contig for the kernel without suffix, S2, L, LS2 and P for the
// suffixes _S2, _L, _LS2 and _P; each run by reduceObjects over the views of
// its form (contiguous kernels over RunS / RunL / RunOne views); the drivers
// h9_ownOMP_qelm<op>_<g>_<t>[_L|_P] are named functions in the
// qelm<op>_<g>_omp.cpp sources.
#pragma once
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "checks.h"
#include "forms.h"
#include "parallel.h"
#include "qelm.h"
#include "rescale.h"
#include "vecops/vecops_simd.h"
#include "vecops/vecops_sum.h"
#include "vecops/vecops_views.h"

namespace qel::vec {

// ---- kernels as data ---------------------------------------------------------

enum class Op { DotVv, NormV, DotVav, DotVava, NormVa };
enum class Kind { Contig, S2, L, LS2, P };

template <const Orders& Fixed, Long Rule, const Orders& Grouped = kNoOrders>
struct Plain {
    static constexpr const Orders& fixed = Fixed;
    static constexpr const Orders& grouped = Grouped;
    static constexpr Long rule = Rule;
    static constexpr bool approxLen3 = false;
    // Objects [0, groupEnd) of a call or slice are summed in four-object steps.
    template <class Terms, class T>
    static int groupEnd(const Terms&, const T*, int) { return 0; }
};

template <Op O, class T, Kind K>
struct Kernel;

#define QEL_VEC_KERNEL(op, T, kind, ...) \
    template <>                         \
    struct Kernel<Op::op, T, Kind::kind> : Plain<__VA_ARGS__> {};

QEL_VEC_KERNEL(DotVv, float, Contig, kLeftToRight, Long::LaneSplit)
QEL_VEC_KERNEL(DotVv, double, Contig, kEvenOddPairs, Long::LaneSplit)
QEL_VEC_KERNEL(DotVv, float, S2, kStridedPair, Long::Sequential)
QEL_VEC_KERNEL(DotVv, double, S2, kStridedPair, Long::LaneSplit8)
QEL_VEC_KERNEL(DotVv, float, P, kLeftToRight, Long::Sequential)
QEL_VEC_KERNEL(DotVv, double, P, kLeftToRight, Long::Sequential)

QEL_VEC_KERNEL(NormV, float, Contig, kNormPairs, Long::LaneSplit)
QEL_VEC_KERNEL(NormV, double, Contig, kNormEvenOdd, Long::LaneSplit)
QEL_VEC_KERNEL(NormV, float, S2, kNormLastFirst, Long::Sequential)
QEL_VEC_KERNEL(NormV, double, S2, kNormLastFirst, Long::LaneSplit8)
QEL_VEC_KERNEL(NormV, float, P, kNormLastFirst, Long::Sequential)
QEL_VEC_KERNEL(NormV, double, P, kNormLastFirst, Long::Sequential)

QEL_VEC_KERNEL(DotVav, float, Contig, kPairsThenLeft, Long::Sequential)
QEL_VEC_KERNEL(DotVav, float, L, kPairsThenLeft, Long::Sequential)
QEL_VEC_KERNEL(DotVav, double, Contig, kEvenOddPairs, Long::Sequential)
QEL_VEC_KERNEL(DotVav, double, L, kEvenOddPairs, Long::Sequential)
QEL_VEC_KERNEL(DotVav, float, S2, kStridedArray, Long::Sequential)
QEL_VEC_KERNEL(DotVav, double, S2, kStridedArray, Long::Sequential)
QEL_VEC_KERNEL(DotVav, float, LS2, kStridedListed, Long::Sequential)
QEL_VEC_KERNEL(DotVav, double, LS2, kStridedListed, Long::Sequential)
QEL_VEC_KERNEL(DotVav, float, P, kLeftToRight, Long::Sequential)
QEL_VEC_KERNEL(DotVav, double, P, kLeftToRight, Long::Sequential)

QEL_VEC_KERNEL(DotVava, float, L, kLeftToRight, Long::Sequential)
QEL_VEC_KERNEL(DotVava, double, Contig, kEvenOddPairs, Long::LaneSplit)
QEL_VEC_KERNEL(DotVava, double, L, kEvenOddPairs, Long::Sequential)
QEL_VEC_KERNEL(DotVava, float, S2, kStridedArray, Long::Sequential)
QEL_VEC_KERNEL(DotVava, double, S2, kStridedArray, Long::Sequential)
QEL_VEC_KERNEL(DotVava, float, LS2, kStridedPair, Long::Sequential)
QEL_VEC_KERNEL(DotVava, double, LS2, kStridedPair, Long::Sequential)
QEL_VEC_KERNEL(DotVava, float, P, kLeftToRight, Long::Sequential)
QEL_VEC_KERNEL(DotVava, double, P, kLeftToRight, Long::Sequential)

QEL_VEC_KERNEL(NormVa, double, Contig, kNormEvenOdd, Long::Sequential)
QEL_VEC_KERNEL(NormVa, double, L, kNormEvenOdd, Long::Sequential)
QEL_VEC_KERNEL(NormVa, float, S2, kNormLastFirst, Long::Sequential)
QEL_VEC_KERNEL(NormVa, double, S2, kNormLastFirst, Long::LaneSplit8)
QEL_VEC_KERNEL(NormVa, float, LS2, kNormLastFirst, Long::Sequential)
QEL_VEC_KERNEL(NormVa, double, LS2, kNormLastFirst, Long::Sequential)
QEL_VEC_KERNEL(NormVa, double, P, kNormLastFirst, Long::Sequential)
#undef QEL_VEC_KERNEL

inline bool multipleOf16(std::uintptr_t a) { return a % 16 == 0; }
inline bool multipleOf16(Off a) { return a % 16 == 0; }

// 32f contiguous dot products of two arrays: length 3 takes four-object steps
// when the slice holds at least 5 objects and both arrays and pDst lie on
// 16-byte boundaries, with 16-byte object strides.
template <>
struct Kernel<Op::DotVava, float, Kind::Contig> : Plain<kLeftToRight, Long::LaneSplit, kDotPairs32Grouped> {
    template <class Terms>
    static int groupEnd(const Terms& t, const float* dst, int count) {
        const bool aligned = multipleOf16(address(t.a.at(0, 0))) && multipleOf16(t.a.objStride) &&
                             multipleOf16(address(t.b.at(0, 0))) && multipleOf16(t.b.objStride) &&
                             multipleOf16(address(*dst));
        return count >= 5 && aligned ? count - count % 4 : 0;
    }
};

// 32f contiguous norms: four-object steps for lengths 3 to 6 (only length 5
// sums in another order there).
struct NormArray32 : Plain<kNormArray32, Long::Sequential, kNormArray32Grouped> {
    template <class Terms>
    static int groupEnd(const Terms&, const float*, int count) { return count - count % 4; }
};
template <>
struct Kernel<Op::NormVa, float, Kind::Contig> : NormArray32 {};
template <>
struct Kernel<Op::NormVa, float, Kind::L> : NormArray32 {};

// 32f element-pointer norms: length 3 may take the approximate square root.
template <>
struct Kernel<Op::NormVa, float, Kind::P> : Plain<kNormLastFirst, Long::Sequential> {
    static constexpr bool approxLen3 = true;
};

// ---- square roots --------------------------------------------------------------

// One Newton step on the processor's approximate reciprocal square root; a
// subnormal or infinite sum takes the exact square root, a zero sum gives +0.
inline float approxSqrt(float s) {
    if (!(s == 0.0f) && (std::fpclassify(s) == FP_SUBNORMAL || std::isinf(s))) return std::sqrt(s);
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
    if (s == 0.0f) r = 0.0f;
    const float t = s * r;
    const float u = r * t;
    const float v = u - 3.0f;
    const float w = t * v;
    return w * -0.5f;
}

// Objects [lo, hi) of a 32f element-pointer norm call of length 3 take the
// approximate square root: pDst lies apart from the element bytes of the
// source, on an element boundary, with at least four objects from its first
// 16-byte boundary. Formed in pointer width.
struct Range {
    int lo = 0, hi = 0;
};
inline Range approxRange(const VecArrP<const float>& a, const float* dst, int count) {
    const auto d = reinterpret_cast<std::uintptr_t>(dst);
    const std::uintptr_t dEnd = d + 4u * static_cast<std::uintptr_t>(count);
    for (int i = 0; i < 3; ++i) {
        const auto e = reinterpret_cast<std::uintptr_t>(a.pp[i]) + static_cast<std::uintptr_t>(a.shift);
        const std::uintptr_t eEnd = e + static_cast<std::uintptr_t>(count) * static_cast<std::uintptr_t>(a.objStride);
        if (!(d >= eEnd || dEnd <= e)) return {};
    }
    if (d % 4 != 0) return {};
    const int m = d % 16 == 0 ? 0 : static_cast<int>((16 - d % 16) / 4);
    if (count < m + 4) return {};
    return {m, count - (count - m) % 4};
}

// ---- the object loop -------------------------------------------------------------

template <class K, bool Root, int N, class Terms, class T>
void fixedObjects(const Terms& all, T* dst, int count, int groupEnd, Range approx) {
    const auto t = all.template held<N>();
    int k = 0;
    if constexpr (std::is_same_v<T, float> && sse::kSteps<std::remove_const_t<decltype(t)>> && !K::approxLen3)
        k = sse::fixedSteps<K, Root, N>(t, dst, count, groupEnd);
    for (; k < count; ++k) {
        T p[N];
        for (int j = 0; j < N; ++j) p[j] = t(k, j);
        T s;
        if constexpr (K::grouped.has(N)) s = k < groupEnd ? sumInOrder<K::grouped, N>(p) : sumInOrder<K::fixed, N>(p);
        else s = sumInOrder<K::fixed, N>(p);
        if constexpr (!Root) dst[k] = s;
        else if constexpr (std::is_same_v<T, float> && N == 3 && K::approxLen3)
            dst[k] = k >= approx.lo && k < approx.hi ? approxSqrt(s) : std::sqrt(s);
        else dst[k] = std::sqrt(s);
    }
}

template <class K, bool Root, class Terms, class T>
void longObjects(const Terms& t, T* dst, int len, int count) {
    for (int k = 0; k < count; ++k) {
        const T s = longSum<T, K::rule>([&](int j) { return t(k, j); }, len, t.lane(k));
        dst[k] = Root ? std::sqrt(s) : s;
    }
}

// Kernel K over `count` objects: each value written once, after its sum.
template <class K, bool Root, class Terms, class T>
void plainObjects(const Terms& t, T* dst, int len, int count) {
    if (count <= 0) return;
    const int g = K::groupEnd(t, dst, count);
    Range approx;
    if constexpr (K::approxLen3) {
        if (len == 3) approx = approxRange(t.a, dst, count);
    }
    switch (len) {
        case 3: return fixedObjects<K, Root, 3>(t, dst, count, g, approx);
        case 4: return fixedObjects<K, Root, 4>(t, dst, count, g, approx);
        case 5: return fixedObjects<K, Root, 5>(t, dst, count, g, approx);
        case 6: return fixedObjects<K, Root, 6>(t, dst, count, g, approx);
        default: return longObjects<K, Root>(t, dst, len, count);
    }
}

// Norms: vector k again by power-of-two scaling where its plain sum of
// squares left the normal range. One vector is formed before it is stored
// (pDst may point into it); its kernel does not depend on pDst's address.
template <class K, bool Root, class Terms, class T>
void reduceObjects(const Terms& t, T* dst, int len, int count) {
    if constexpr (!Root) {
        plainObjects<K, false>(t, dst, len, count);
    } else {
        auto checked = [&](int k, T r) { return checkedNorm(r, [&](int j) { return t.a.at(k, j); }, len); };
        if (count == 1) {
            T r;
            plainObjects<K, true>(t, &r, len, 1);
            dst[0] = checked(0, r);
            return;
        }
        plainObjects<K, true>(t, dst, len, count);
        for (int k = 0; k < count; ++k)
            if (normLeftRange(dst[k])) dst[k] = checked(k, dst[k]);
    }
}

// ---- one call: views, kernel choice, split -------------------------------------

enum class Form { S, L, P };

// No second operand (norms).
struct None {
    None slice(int) const { return {}; }
};

template <Op O, class T, Form F, class A, class B>
struct Call {
    A a;
    B b;
    T* dst;
    int len, count;
    bool contiguous;  // the element strides the call has all equal the element size
    Call slice(int first, int n) const { return {a.slice(first), b.slice(first), dst + first, len, n, contiguous}; }
};

template <Op O, class T, Kind K, class A, class B>
void runKernel(const A& a, const B& b, T* dst, int len, int count) {
    constexpr bool root = O == Op::NormV || O == Op::NormVa;
    if constexpr (root) reduceObjects<Kernel<O, T, K>, true>(SquareTerms<A>{a}, dst, len, count);
    else reduceObjects<Kernel<O, T, K>, false>(DotTerms{a, b}, dst, len, count);
}

template <class X>
auto runView(const X& x) {
    if constexpr (std::is_same_v<X, None>) return x;
    else return run(x);
}

// The kernel of the call's form and element strides, for a whole call or one slice.
template <Op O, class T, Form F, class A, class B>
QelResult runCall(const Call<O, T, F, A, B>& c) {
    if constexpr (F == Form::P) {
        runKernel<O, T, Kind::P>(c.a, c.b, c.dst, c.len, c.count);
    } else {
        constexpr Kind contig = F == Form::S ? Kind::Contig : Kind::L;
        constexpr Kind general = F == Form::S ? Kind::S2 : Kind::LS2;
        if (c.contiguous) runKernel<O, T, contig>(runView(c.a), runView(c.b), c.dst, c.len, c.count);
        else runKernel<O, T, general>(c.a, c.b, c.dst, c.len, c.count);
    }
    return qelOk;
}

// The driver: the kernel chosen once per call, each thread runs its slice.
template <Op O, class T, Form F, class A, class B>
QelResult splitCall(const Call<O, T, F, A, B>& c) {
    return parallelSplit(c.count, [&](int first, int n) { return runCall(c.slice(first, n)); });
}

template <class T, class... I>
constexpr bool unitStrides(I... s) {
    return ((s == static_cast<int>(sizeof(T))) && ...);
}

// Work measures, 32-bit products that wrap (never a signed overflow): dot
// products of an array with one vector (count + 1) * len, of two arrays
// 2 * len * count, norms len * count; cross products perObject * count.
inline std::int32_t measureDotVav(int len, int count) { return wrapMul(wrapAdd(count, 1), len); }
inline std::int32_t measureDotVava(int len, int count) { return wrapMul(wrapMul(2, len), count); }
inline std::int32_t measureNormVa(int len, int count) { return wrapMul(len, count); }
inline std::int32_t measureCross(int perObject, int count) { return wrapMul(perObject, count); }

// Work limits of the array dot products: the contiguous kernels run alone up
// to 40000, the general-stride ones up to 20000; the element-pointer limit is
// 20000 for 32f, 40000 for 64f.
template <class T, Form F>
constexpr std::int32_t dotLimit(bool contiguous) {
    if constexpr (F == Form::P) return sizeof(T) == 4 ? 20000 : 40000;
    else return contiguous ? 40000 : 20000;
}

}  // namespace qel::vec

// ---- argument lists ----------------------------------------------------------
// QEL_PARAMS_<g>_<F>(T) is the parameter list of entry function and driver,
// QEL_ARGS_<g>_<F> the names passed on, qel::vec::call_<g>_<F><T>(...) the call.

#define QEL_PARAMS_dot_vav_S(T) const T* pSrc1, int src1ObjStride, int src1ElemStride, const T* pSrc2, int src2ElemStride, T* pDst, int len, int count
#define QEL_PARAMS_dot_vav_L(T) const T* const* ppSrc1, int src1Shift, int src1ElemStride, const T* pSrc2, int src2ElemStride, T* pDst, int len, int count
#define QEL_PARAMS_dot_vav_P(T) const T* const* ppSrc1, int src1Shift, int src1ObjStride, const T* const* ppSrc2, int src2Shift, T* pDst, int len, int count
#define QEL_ARGS_dot_vav_S pSrc1, src1ObjStride, src1ElemStride, pSrc2, src2ElemStride, pDst, len, count
#define QEL_ARGS_dot_vav_L ppSrc1, src1Shift, src1ElemStride, pSrc2, src2ElemStride, pDst, len, count
#define QEL_ARGS_dot_vav_P ppSrc1, src1Shift, src1ObjStride, ppSrc2, src2Shift, pDst, len, count

#define QEL_PARAMS_dot_vava_S(T) const T* pSrc1, int src1ObjStride, int src1ElemStride, const T* pSrc2, int src2ObjStride, int src2ElemStride, T* pDst, int len, int count
#define QEL_PARAMS_dot_vava_L(T) const T* const* ppSrc1, int src1Shift, int src1ElemStride, const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* pDst, int len, int count
#define QEL_PARAMS_dot_vava_P(T) const T* const* ppSrc1, int src1Shift, int src1ObjStride, const T* const* ppSrc2, int src2Shift, int src2ObjStride, T* pDst, int len, int count
#define QEL_ARGS_dot_vava_S pSrc1, src1ObjStride, src1ElemStride, pSrc2, src2ObjStride, src2ElemStride, pDst, len, count
#define QEL_ARGS_dot_vava_L ppSrc1, src1Shift, src1ElemStride, ppSrc2, src2Shift, src2ElemStride, pDst, len, count
#define QEL_ARGS_dot_vava_P ppSrc1, src1Shift, src1ObjStride, ppSrc2, src2Shift, src2ObjStride, pDst, len, count

#define QEL_PARAMS_norm_va_S(T) const T* pSrc, int srcObjStride, int srcElemStride, T* pDst, int len, int count
#define QEL_PARAMS_norm_va_L(T) const T* const* ppSrc, int srcShift, int srcElemStride, T* pDst, int len, int count
#define QEL_PARAMS_norm_va_P(T) const T* const* ppSrc, int srcShift, int srcObjStride, T* pDst, int len, int count
#define QEL_ARGS_norm_va_S pSrc, srcObjStride, srcElemStride, pDst, len, count
#define QEL_ARGS_norm_va_L ppSrc, srcShift, srcElemStride, pDst, len, count
#define QEL_ARGS_norm_va_P ppSrc, srcShift, srcObjStride, pDst, len, count

namespace qel::vec {

template <Op O, class T, Form F, class A, class B>
Call<O, T, F, A, B> makeCall(A a, B b, T* dst, int len, int count, bool contiguous) {
    return {a, b, dst, len, count, contiguous};
}

template <class T>
auto call_dot_vav_S(QEL_PARAMS_dot_vav_S(T)) {
    return makeCall<Op::DotVav, T, Form::S>(VecArrS<const T>{pSrc1, src1ObjStride, src1ElemStride},
                                            One<VecS<const T>>{{pSrc2, src2ElemStride}}, pDst, len, count,
                                            unitStrides<T>(src1ElemStride, src2ElemStride));
}
template <class T>
auto call_dot_vav_L(QEL_PARAMS_dot_vav_L(T)) {
    return makeCall<Op::DotVav, T, Form::L>(VecArrL<const T>{ppSrc1, src1Shift, src1ElemStride},
                                            One<VecS<const T>>{{pSrc2, src2ElemStride}}, pDst, len, count,
                                            unitStrides<T>(src1ElemStride, src2ElemStride));
}
template <class T>
auto call_dot_vav_P(QEL_PARAMS_dot_vav_P(T)) {
    return makeCall<Op::DotVav, T, Form::P>(VecArrP<const T>{ppSrc1, src1Shift, src1ObjStride},
                                            One<VecP<const T>>{{ppSrc2, src2Shift}}, pDst, len, count, false);
}

template <class T>
auto call_dot_vava_S(QEL_PARAMS_dot_vava_S(T)) {
    return makeCall<Op::DotVava, T, Form::S>(VecArrS<const T>{pSrc1, src1ObjStride, src1ElemStride},
                                             VecArrS<const T>{pSrc2, src2ObjStride, src2ElemStride}, pDst, len,
                                             count, unitStrides<T>(src1ElemStride, src2ElemStride));
}
template <class T>
auto call_dot_vava_L(QEL_PARAMS_dot_vava_L(T)) {
    return makeCall<Op::DotVava, T, Form::L>(VecArrL<const T>{ppSrc1, src1Shift, src1ElemStride},
                                             VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}, pDst, len, count,
                                             unitStrides<T>(src1ElemStride, src2ElemStride));
}
template <class T>
auto call_dot_vava_P(QEL_PARAMS_dot_vava_P(T)) {
    return makeCall<Op::DotVava, T, Form::P>(VecArrP<const T>{ppSrc1, src1Shift, src1ObjStride},
                                             VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}, pDst, len, count,
                                             false);
}

template <class T>
auto call_norm_va_S(QEL_PARAMS_norm_va_S(T)) {
    return makeCall<Op::NormVa, T, Form::S>(VecArrS<const T>{pSrc, srcObjStride, srcElemStride}, None{}, pDst, len,
                                            count, unitStrides<T>(srcElemStride));
}
template <class T>
auto call_norm_va_L(QEL_PARAMS_norm_va_L(T)) {
    return makeCall<Op::NormVa, T, Form::L>(VecArrL<const T>{ppSrc, srcShift, srcElemStride}, None{}, pDst, len,
                                            count, unitStrides<T>(srcElemStride));
}
template <class T>
auto call_norm_va_P(QEL_PARAMS_norm_va_P(T)) {
    return makeCall<Op::NormVa, T, Form::P>(VecArrP<const T>{ppSrc, srcShift, srcObjStride}, None{}, pDst, len,
                                            count, false);
}

}  // namespace qel::vec

// X(g, tn, T, F, sfx) for the six members of an array group.
#define QEL_VEC_MEMBERS(g, X)                                                \
    X(g, 32f, float, S, ) X(g, 32f, float, L, _L) X(g, 32f, float, P, _P)    \
    X(g, 64f, double, S, ) X(g, 64f, double, L, _L) X(g, 64f, double, P, _P)

// Exported names of the groups.
#define QEL_NAME_dot_vav qelmDotProduct_vav
#define QEL_NAME_dot_vava qelmDotProduct_vava
#define QEL_NAME_norm_va qelmL2Norm_va
#define QEL_CAT3(a, b, c) a##b##c
#define QEL_XCAT3(a, b, c) QEL_CAT3(a, b, c)
#define QEL_DRIVER(g, tn, sfx) QEL_XCAT3(h9_ownOMP_, QEL_NAME_##g, _##tn##sfx)
#define QEL_ENTRY(g, tn, sfx) QEL_XCAT3(h9_, QEL_NAME_##g, _##tn##sfx)

#define QEL_VEC_DRIVER_DECL(g, tn, T, F, sfx) QelResult QEL_DRIVER(g, tn, sfx)(QEL_PARAMS_##g##_##F(T));
extern "C" {
QEL_VEC_MEMBERS(dot_vav, QEL_VEC_DRIVER_DECL)
QEL_VEC_MEMBERS(dot_vava, QEL_VEC_DRIVER_DECL)
QEL_VEC_MEMBERS(norm_va, QEL_VEC_DRIVER_DECL)
}

#define QEL_VEC_DRIVER_DEF(g, tn, T, F, sfx)                                          \
    extern "C" QelResult QEL_DRIVER(g, tn, sfx)(QEL_PARAMS_##g##_##F(T)) {             \
        return qel::vec::splitCall(qel::vec::call_##g##_##F<T>(QEL_ARGS_##g##_##F));   \
    }

// An entry function: its checks in its own order, then the work measure
// against the member's limit picks the driver or the kernel on this thread.
#define QEL_VEC_ENTRY(g, tn, T, F, sfx, checks, measure, limit)                       \
    extern "C" QelResult QEL_ENTRY(g, tn, sfx)(QEL_PARAMS_##g##_##F(T)) {              \
        using namespace qel;                                                          \
        if (const QelResult s = firstError checks; s != qelOk) return s;              \
        const auto c = vec::call_##g##_##F<T>(QEL_ARGS_##g##_##F);                    \
        if ((measure) > (limit)) return QEL_DRIVER(g, tn, sfx)(QEL_ARGS_##g##_##F);    \
        return vec::runCall(c);                                                       \
    }
