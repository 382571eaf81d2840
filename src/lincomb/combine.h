// Scaled sums of two vectors: Saxpy, dst = (src1*scale) + src2, and LComb,
// dst = (src1*scale1) + (src2*scale2). Each element is one rule in the element
// type (products rounded, then the sum), so every path below gives the same
// bits: lanes, single elements, one thread or many.
//
// Where each named kernel lives (Saxpy shown, LComb alike; 32f and 64f):
//   h9_ownqelmSaxpy_vv_32f            combineVector        (contiguous, with the
//                                                          in-order rule for overlap)
//   h9_ownqelmSaxpy_<g>_32f, _32f_L   combineContiguous    over VecArrS / VecArrL / Repeated
//   h9_ownqelmSaxpy_<g>_32f_S2, _LS2, _P, h9_ownqelmSaxpy_vv_32f_S2, _P
//                                     combineEach          over any views (strided
//                                                          and listed: steps.h)
//   h9_ownOMP_qelmSaxpy_<g>_32f[_L|_P]
//                                     the call layer's drive() (lincomb_calls.cpp)
// for the array groups g = vav, vava, vva (vva: Saxpy only).
#pragma once
#include <cstdint>
#include <type_traits>

#include "elementwise/steps.h"
#include "elementwise/vector_pieces.h"
#include "lincomb/lincomb_common.h"

namespace qel::lc {

// ---- the element rules ---------------------------------------------------

template <class T>
struct Saxpy {
    T scale;
    T operator()(T a, T b) const { return a * scale + b; }
    template <class V>
    V lanes(V a, V b) const {
        return lanesMul<T>(a, V(scale)) + b;
    }
};

template <class T>
struct LComb {
    T scale1, scale2;
    T operator()(T a, T b) const { return a * scale1 + b * scale2; }
    template <class V>
    V lanes(V a, V b) const {
        return lanesMul<T>(a, V(scale1)) + lanesMul<T>(b, V(scale2));
    }
};

// ---- general kernel --------------------------------------------------------

// Any strides and pointer forms: vector after vector, element after element,
// each read, combined and stored before the next; strided and object-pointer
// vectors through the stepping kernel.
template <class R, class A, class B, class D>
void combineEach(R rule, const A& a, const B& b, const D& d, int len, int count) {
    using steps::stepsOf;
    if constexpr (steps::Steppable<A> && steps::Steppable<B> && steps::Steppable<D>) {
        steps::stepVectors(rule, stepsOf(d), len, count, stepsOf(a), stepsOf(b));
    } else {
        for (int k = 0; k < count; ++k) {
            const auto x = a.object(k);
            const auto y = b.object(k);
            const auto z = d.object(k);
            for (int i = 0; i < len; ++i) z.at(i) = rule(x.at(i), y.at(i));
        }
    }
}

// ---- contiguous kernels ----------------------------------------------------

// A run of adjacent elements: four registers per step, then one at a time,
// then a pair of floats and a single element; never past the last element.
// Each step reads its sources before it stores, so a destination equal to a
// source is fine. S: the stores of whole registers (streaming: d on a
// 16-byte boundary).
template <Store S = Store::Cached, class R, class T>
[[gnu::always_inline]] inline void combineRun(R rule, const T* a, const T* b, T* d, Off len) {
    constexpr int W = Reg<T>::kCount;
    Off i = 0;
    for (; i + 4 * W <= len; i += 4 * W) {
        Reg<T> x[4], y[4];
        for (int j = 0; j < 4; ++j) x[j] = simd::loadPart<W>(a + i + j * W), y[j] = simd::loadPart<W>(b + i + j * W);
        for (int j = 0; j < 4; ++j) storeAs<S, W>(d + i + j * W, rule.lanes(x[j], y[j]));
    }
    for (; i + W <= len; i += W)
        storeAs<S, W>(d + i, rule.lanes(simd::loadPart<W>(a + i), simd::loadPart<W>(b + i)));
    if constexpr (W == 4) {
        if (i + 2 <= len) {
            simd::storePart<2>(d + i, rule.lanes(simd::loadPart<2>(a + i), simd::loadPart<2>(b + i)));
            i += 2;
        }
    }
    if (i < len) simd::storePart<1>(d + i, rule.lanes(simd::loadPart<1>(a + i), simd::loadPart<1>(b + i)));
}

// A vector of N = 3..6 elements: every source element is loaded before the
// first store.
template <int N, class R, class T>
[[gnu::always_inline]] inline void combineFixed(R rule, const T* a, const T* b, T* d) {
    using P = addv::Pieces<T, N>;
    const P x = P::from(a), y = P::from(b);
    P z;
    P::each([&](auto i) { z.r[i] = rule.lanes(x.r[i], y.r[i]); });
    z.store(d);
}

template <int N, class R, class A, class B, class D>
void fixedEach(R rule, const A& a, const B& b, const D& d, int count) {
    for (int k = 0; k < count; ++k) combineFixed<N>(rule, a.object(k).base, b.object(k).base, d.object(k).base);
}

// An array whose vectors follow each other without gaps is one run.
template <class X>
concept StridedArray = requires(const X& x) {
    x.objStride;
    x.base;
};
template <StridedArray X>
bool denseArray(const X& x, int len) {
    using T = std::remove_cvref_t<decltype(*x.base)>;
    return x.objStride == static_cast<Off>(len) * static_cast<Off>(sizeof(T));
}

// Every element stride equals the element size: lengths 3 to 6 in registers,
// other lengths as packed runs, dense arrays as one run.
template <class R, class A, class B, class D>
void combineContiguous(R rule, const A& a, const B& b, const D& d, int len, int count) {
    if constexpr (StridedArray<A> && StridedArray<B> && StridedArray<D>) {
        if (denseArray(a, len) && denseArray(b, len) && denseArray(d, len)) {
            const Off n = static_cast<Off>(len) * count;
            return storeRun(d.base, n, {bytesOf(a.base, n), bytesOf(b.base, n)}, [&](auto s, Off i, Off m) {
                combineRun<decltype(s)::value>(rule, a.base + i, b.base + i, d.base + i, m);
            });
        }
    }
    switch (len) {
        case 3: return fixedEach<3>(rule, a, b, d, count);
        case 4: return fixedEach<4>(rule, a, b, d, count);
        case 5: return fixedEach<5>(rule, a, b, d, count);
        case 6: return fixedEach<6>(rule, a, b, d, count);
        default:
            for (int k = 0; k < count; ++k) combineRun(rule, a.object(k).base, b.object(k).base, d.object(k).base, len);
    }
}

template <class T>
bool apart(const T* d, const T* s, int len) {
    const auto dd = reinterpret_cast<std::uintptr_t>(d), ss = reinterpret_cast<std::uintptr_t>(s);
    const std::uintptr_t n = static_cast<std::uintptr_t>(len) * sizeof(T);
    return dd < ss ? ss - dd >= n : dd - ss >= n;  // the same address is not apart
}

// One contiguous vector. A long vector runs packed only when dst lies apart
// from both sources; otherwise elements go one at a time in increasing index
// order, each from what the sources hold at that moment, which defines a
// partly overlapping call.
template <class R, class T>
void combineVector(R rule, const T* a, const T* b, T* d, int len) {
    switch (len) {
        case 3: return combineFixed<3>(rule, a, b, d);
        case 4: return combineFixed<4>(rule, a, b, d);
        case 5: return combineFixed<5>(rule, a, b, d);
        case 6: return combineFixed<6>(rule, a, b, d);
        default: break;
    }
    if (len >= 7 && apart(d, a, len) && apart(d, b, len)) return combineRun(rule, a, b, d, len);
    for (int i = 0; i < len; ++i) d[i] = rule(a[i], b[i]);
}

}  // namespace qel::lc
