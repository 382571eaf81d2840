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
// its form (contiguous kernels over the dense views, denseOf); the drivers
// h9_ownOMP_qelm<op>_<g>_<t>[_L|_P] are the call layer's drive().
#pragma once
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "checks.h"
#include "forms.h"
#include "layer.h"
#include "qelm.h"
#include "rescale.h"
#include "vecops/vecops_simd.h"
#include "vecops/vecops_sum.h"
#include "vecops/vecops_views.h"

namespace qel::vec {

// ---- kernels as data ---------------------------------------------------------

enum class Op { DotVv, NormV, DotVav, DotVava, NormVa };
using Kind = KernelKind;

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
    if constexpr (std::is_same_v<T, double> && N == 3 && !Root && sse::kPairs64<std::remove_const_t<decltype(t)>> &&
                  sse::kPairThenLast<K::fixed>)
        k = sse::dot3Pairs(t, dst, count);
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

// No second operand (norms).
struct None {
    None slice(int) const { return {}; }
};

template <Op O, class T, Form F, class A, class B>
struct Call {
    A a;
    B b;
    T* dst;
    int len, n;
    bool unit;  // the element strides the call has all equal the element size
    int count() const { return n; }
    bool contiguous() const { return unit; }
    Call slice(int first, int cnt) const { return {a.slice(first), b.slice(first), dst + first, len, cnt, unit}; }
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
    else return denseOf(x);
}

// The kernel of the call's form and element strides, for a whole call or one slice.
template <Op O, class T, Form F, class A, class B>
QelResult runCall(const Call<O, T, F, A, B>& c) {
    if constexpr (F == Form::P) {
        runKernel<O, T, Kind::P>(c.a, c.b, c.dst, c.len, c.n);
    } else {
        constexpr Kind contig = F == Form::S ? Kind::Contig : Kind::L;
        constexpr Kind general = F == Form::S ? Kind::S2 : Kind::LS2;
        if (c.unit) runKernel<O, T, contig>(runView(c.a), runView(c.b), c.dst, c.len, c.n);
        else runKernel<O, T, general>(c.a, c.b, c.dst, c.len, c.n);
    }
    return qelOk;
}

// Work measures, 32-bit products that wrap (never a signed overflow): dot
// products of an array with one vector (count + 1) * len, of two arrays
// 2 * len * count, norms len * count; cross products perObject * count.
inline std::int32_t measureDotVav(int len, int count) { return wrapMul(wrapAdd(count, 1), len); }
inline std::int32_t measureDotVava(int len, int count) { return wrapMul(wrapMul(2, len), count); }
inline std::int32_t measureNormVa(int len, int count) { return wrapMul(len, count); }
inline std::int32_t measureCross(int perObject, int count) { return wrapMul(perObject, count); }

// Limits: above them the call goes to the parallel driver. The array dot
// products: the contiguous kernels run alone up to 40000, the general-stride
// ones up to 20000; the element-pointer limit is 20000 for 32f, 40000 for
// 64f. Norms: 20000 in every form.
inline constexpr RouteRow kDotRoutes[] = {
    {kFormP, Unit::Any, 4, 20000, Cmp::Inclusive},
    {kFormP, Unit::Any, 8, 40000, Cmp::Inclusive},
    {kFormS | kFormL, Unit::Yes, 0, 40000, Cmp::Inclusive},
    {kFormS | kFormL, Unit::No, 0, 20000, Cmp::Inclusive},
};
inline constexpr RouteRow kNormRoutes[] = {{kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive}};

// The kernel choice of runCall, the run of every group deriving from it; an
// array group adds its limits (Group).
struct ByCall {
    template <class C>
    static QelResult run(const C& c) {
        return runCall(c);
    }
};
template <const auto& Routes>
struct Group : ByCall {
    static constexpr const auto& routes = Routes;
};

}  // namespace qel::vec

namespace qel::vec {

template <Op O, class T, Form F, class A, class B>
Call<O, T, F, A, B> makeCall(A a, B b, T* dst, int len, int count, bool contiguous) {
    return {a, b, dst, len, count, contiguous};
}

}  // namespace qel::vec
