// Cross products of 3-vectors: c0 = a1*b2 - a2*b1, c1 = a2*b0 - a0*b2,
// c2 = a0*b1 - a1*b0, each product rounded, then the difference. Every kernel
// evaluates exactly these, so the result never depends on the kernel, the
// thread count or the split.
//
// Where each named kernel lives (vav shown; vva, vava and 64f alike):
//   h9_ownqelmCrossProduct_vv_<t>              crossObjects over repeated dense views
//                                              (all six inputs read before c0 is written)
//   h9_ownqelmCrossProduct_vv_<t>_S2, _P       crossInterleaved (c0 written before the
//                                              inputs of c1 are read again)
//   h9_ownqelmCrossProduct_vav_<t>             crossObjects over VecArrDense / repeated views
//   h9_ownqelmCrossProduct_vav_<t>_L           crossObjects over VecArrLDense / repeated views
//   h9_ownqelmCrossProduct_vav_<t>_S2, _LS2    crossObjects over VecArrS / VecArrL views
//                                              (crossStepping)
//   h9_ownqelmCrossProduct_vav_<t>_P           crossObjects over element pointers read once
//   h9_ownOMP_qelmCrossProduct_<g>_<t>[_L|_P]  the call layer's drive() (vecops_calls.cpp;
//                                              none for vva_64f_P, which never forks)
#pragma once
#include "elementwise/steps.h"
#include "vecops/vecops_reduce.h"

namespace qel::vec {

// Element-pointer array whose three pointers were read once per kernel call.
template <class T>
struct HeldP {
    T* p[3];
    Off shift, objStride;
    explicit HeldP(const VecArrP<T>& v) : p{v.pp[0], v.pp[1], v.pp[2]}, shift(v.shift), objStride(v.objStride) {}
    T& at(int k, int i) const { return *byteOffset(p[i], shift + k * objStride); }
};

// Element pointers read once per call.
template <class V>
auto pointersOnce(const V& v) {
    if constexpr (requires { v.pp[0]; v.objStride; }) return HeldP(v);
    else return v;
}
// A source: the single vector's values, or its element pointers, read once.
template <class V>
auto heldOnce(const V& v) {
    if constexpr (kRepeated<V>) return hold<3>(v);
    else return pointersOnce(v);
}

// Strided and object-pointer vectors step by pointer (steps.h); the single
// vector keeps the values read once.
template <class T, int N>
struct HeldSteps {
    Held<T, N> h;
    T operator[](int i) const { return h.v[i]; }
    void next() {}
};
template <class T>
HeldSteps<T, 3> stepsOrHeld(const Held<T, 3>& h) { return {h}; }
template <steps::Steppable X>
auto stepsOrHeld(const X& x) { return steps::stepsOf(x); }
template <class X>
concept Stepping = requires(const X& x) { stepsOrHeld(x); };

template <class A, class B, class D>
void crossStepping(A a, B b, D d, int count) {
    for (int k = 0; k < count; ++k, a.next(), b.next(), d.next()) {
        const auto a0 = a[0], a1 = a[1], a2 = a[2];
        const auto b0 = b[0], b1 = b[1], b2 = b[2];
        const auto c0 = a1 * b2 - a2 * b1;
        const auto c1 = a2 * b0 - a0 * b2;
        const auto c2 = a0 * b1 - a1 * b0;
        d[0] = c0;
        d[1] = c1;
        d[2] = c2;
    }
}

// Objects in ascending order; every source element of an object is read
// before its results are written, c0, c1, c2 in that order, so a destination
// array that coincides with a source array gets the products of the old values.
template <class A, class B, class D>
void crossObjects(const A& a0v, const B& b0v, const D& d0v, int count) {
    if (count <= 0) return;
    const auto a = heldOnce(a0v);
    const auto b = heldOnce(b0v);
    const auto d = pointersOnce(d0v);
    int k = 0;
    using TA = std::remove_const_t<decltype(a)>;
    using TB = std::remove_const_t<decltype(b)>;
    if constexpr ((sse::kRun<TA> || sse::kHeld<TA>) && (sse::kRun<TB> || sse::kHeld<TB>) && sse::kRun<D>) {
        k = sse::crossSteps(a, b, d, count);
    } else if constexpr (Stepping<TA> && Stepping<TB> && steps::Steppable<D>) {
        return crossStepping(stepsOrHeld(a), stepsOrHeld(b), steps::stepsOf(d), count);
    }
    for (; k < count; ++k) {
        const auto a0 = a.at(k, 0), a1 = a.at(k, 1), a2 = a.at(k, 2);
        const auto b0 = b.at(k, 0), b1 = b.at(k, 1), b2 = b.at(k, 2);
        const auto c0 = a1 * b2 - a2 * b1;
        const auto c1 = a2 * b0 - a0 * b2;
        const auto c2 = a0 * b1 - a1 * b0;
        d.at(k, 0) = c0;
        d.at(k, 1) = c1;
        d.at(k, 2) = c2;
    }
}

// Single vectors through strides or element pointers: each result element
// reads its four inputs (and pointers) again after the one before is written.
template <class A, class B, class D>
void crossInterleaved(const A& a, const B& b, const D& d) {
    d.at(0) = a.at(1) * b.at(2) - a.at(2) * b.at(1);
    d.at(1) = a.at(2) * b.at(0) - a.at(0) * b.at(2);
    d.at(2) = a.at(0) * b.at(1) - a.at(1) * b.at(0);
}

template <class A, class B, class D>
struct CrossCall {
    A a;
    B b;
    D d;
    int n;
    bool unit;  // the three element strides equal the element size
    int count() const { return n; }
    bool contiguous() const { return unit; }
    CrossCall slice(int first, int cnt) const { return {a.slice(first), b.slice(first), d.slice(first), cnt, unit}; }
};
template <class A, class B, class D>
CrossCall(A, B, D, int, bool) -> CrossCall<A, B, D>;

template <class X>
auto runIfRun(const X& x) {
    if constexpr (kHasDense<X>) return denseOf(x);
    else return x;
}

template <class A, class B, class D>
QelResult runCall(const CrossCall<A, B, D>& c) {
    if (c.unit) crossObjects(runIfRun(c.a), runIfRun(c.b), runIfRun(c.d), c.n);
    else crossObjects(c.a, c.b, c.d, c.n);
    return qelOk;
}

// Limits: vav and vva stay below 20000 (the 32f object-pointer forms below
// 40000), vava up to 20000 (40000); vva_64f_P never forks.
inline constexpr RouteRow kCross2Routes[] = {
    {kFormL, Unit::Any, 4, 40000, Cmp::Strict},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Strict},
};
inline constexpr RouteRow kCrossVvaRoutes[] = {
    {kFormP, Unit::Any, 8, INT32_MAX, Cmp::Inclusive},
    {kFormL, Unit::Any, 4, 40000, Cmp::Strict},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Strict},
};
inline constexpr RouteRow kCross3Routes[] = {
    {kFormL, Unit::Any, 4, 40000, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive},
};

}  // namespace qel::vec

// ---- source shorthands of the groups ------------------------------------------

namespace qel::vec {

template <class T>
using CA = VecArrS<const T>;
template <class T>
using CL = VecArrL<const T>;
template <class T>
using CP = VecArrP<const T>;
template <class T>
using OneS = Repeated<VecS<const T>>;
template <class T>
using OneP = Repeated<VecP<const T>>;

}  // namespace qel::vec
