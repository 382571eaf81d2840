// Cross products of 3-vectors: c0 = a1*b2 - a2*b1, c1 = a2*b0 - a0*b2,
// c2 = a0*b1 - a1*b0, each product rounded, then the difference. Every kernel
// evaluates exactly these, so the result never depends on the kernel, the
// thread count or the split.
//
// Where each named kernel lives (vav shown; vva, vava and 64f alike):
//   h9_ownqelmCrossProduct_vv_<t>              crossObjects over RunOne views (all six
//                                              inputs read before c0 is written)
//   h9_ownqelmCrossProduct_vv_<t>_S2, _P       crossInterleaved (c0 written before the
//                                              inputs of c1 are read again)
//   h9_ownqelmCrossProduct_vav_<t>             crossObjects over RunS / RunOne views
//   h9_ownqelmCrossProduct_vav_<t>_L           crossObjects over RunL / RunOne views
//   h9_ownqelmCrossProduct_vav_<t>_S2, _LS2    crossObjects over VecArrS / VecArrL views
//   h9_ownqelmCrossProduct_vav_<t>_P           crossObjects over element pointers read once
//   h9_ownOMP_qelmCrossProduct_<g>_<t>[_L|_P]  named drivers (QEL_VEC_DRIVER_DEF),
//                                              qelmcrossproduct_<g>_omp.cpp
//                                              (none for vva_64f_P, which never forks)
#pragma once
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
    if constexpr (requires { V::kSingle; }) return hold<3>(v);
    else return pointersOnce(v);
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
    if constexpr ((sse::kRun<TA> || sse::kHeld<TA>) && (sse::kRun<TB> || sse::kHeld<TB>) && sse::kRun<D>)
        k = sse::crossSteps(a, b, d, count);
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
    int count;
    bool contiguous;  // the three element strides equal the element size
    CrossCall slice(int first, int n) const { return {a.slice(first), b.slice(first), d.slice(first), n, contiguous}; }
};
template <class A, class B, class D>
CrossCall(A, B, D, int, bool) -> CrossCall<A, B, D>;

template <class X>
auto runIfRun(const X& x) {
    if constexpr (requires { run(x); }) return run(x);
    else return x;
}

template <class A, class B, class D>
QelResult runCall(const CrossCall<A, B, D>& c) {
    if (c.contiguous) crossObjects(runIfRun(c.a), runIfRun(c.b), runIfRun(c.d), c.count);
    else crossObjects(c.a, c.b, c.d, c.count);
    return qelOk;
}

template <class A, class B, class D>
QelResult splitCall(const CrossCall<A, B, D>& c) {
    return parallelSplit(c.count, [&](int first, int n) { return runCall(c.slice(first, n)); });
}

}  // namespace qel::vec

// ---- argument lists and calls --------------------------------------------------

#define QEL_PARAMS_cross_vav_S(T) const T* pSrc1, int src1ObjStride, int src1ElemStride, const T* pSrc2, int src2ElemStride, T* pDst, int dstObjStride, int dstElemStride, int count
#define QEL_PARAMS_cross_vav_L(T) const T* const* ppSrc1, int src1Shift, int src1ElemStride, const T* pSrc2, int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int count
#define QEL_PARAMS_cross_vav_P(T) const T* const* ppSrc1, int src1Shift, int src1ObjStride, const T* const* ppSrc2, int src2Shift, T* const* ppDst, int dstShift, int dstObjStride, int count
#define QEL_ARGS_cross_vav_S pSrc1, src1ObjStride, src1ElemStride, pSrc2, src2ElemStride, pDst, dstObjStride, dstElemStride, count
#define QEL_ARGS_cross_vav_L ppSrc1, src1Shift, src1ElemStride, pSrc2, src2ElemStride, ppDst, dstShift, dstElemStride, count
#define QEL_ARGS_cross_vav_P ppSrc1, src1Shift, src1ObjStride, ppSrc2, src2Shift, ppDst, dstShift, dstObjStride, count

#define QEL_PARAMS_cross_vva_S(T) const T* pSrc1, int src1ElemStride, const T* pSrc2, int src2ObjStride, int src2ElemStride, T* pDst, int dstObjStride, int dstElemStride, int count
#define QEL_PARAMS_cross_vva_L(T) const T* pSrc1, int src1ElemStride, const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int count
#define QEL_PARAMS_cross_vva_P(T) const T* const* ppSrc1, int src1Shift, const T* const* ppSrc2, int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int count
#define QEL_ARGS_cross_vva_S pSrc1, src1ElemStride, pSrc2, src2ObjStride, src2ElemStride, pDst, dstObjStride, dstElemStride, count
#define QEL_ARGS_cross_vva_L pSrc1, src1ElemStride, ppSrc2, src2Shift, src2ElemStride, ppDst, dstShift, dstElemStride, count
#define QEL_ARGS_cross_vva_P ppSrc1, src1Shift, ppSrc2, src2Shift, src2ObjStride, ppDst, dstShift, dstObjStride, count

#define QEL_PARAMS_cross_vava_S(T) const T* pSrc1, int src1ObjStride, int src1ElemStride, const T* pSrc2, int src2ObjStride, int src2ElemStride, T* pDst, int dstObjStride, int dstElemStride, int count
#define QEL_PARAMS_cross_vava_L(T) const T* const* ppSrc1, int src1Shift, int src1ElemStride, const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int count
#define QEL_PARAMS_cross_vava_P(T) const T* const* ppSrc1, int src1Shift, int src1ObjStride, const T* const* ppSrc2, int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int count
#define QEL_ARGS_cross_vava_S pSrc1, src1ObjStride, src1ElemStride, pSrc2, src2ObjStride, src2ElemStride, pDst, dstObjStride, dstElemStride, count
#define QEL_ARGS_cross_vava_L ppSrc1, src1Shift, src1ElemStride, ppSrc2, src2Shift, src2ElemStride, ppDst, dstShift, dstElemStride, count
#define QEL_ARGS_cross_vava_P ppSrc1, src1Shift, src1ObjStride, ppSrc2, src2Shift, src2ObjStride, ppDst, dstShift, dstObjStride, count

namespace qel::vec {

template <class T>
using CA = VecArrS<const T>;
template <class T>
using CL = VecArrL<const T>;
template <class T>
using CP = VecArrP<const T>;
template <class T>
using OneS = One<VecS<const T>>;
template <class T>
using OneP = One<VecP<const T>>;

template <class T>
auto call_cross_vav_S(QEL_PARAMS_cross_vav_S(T)) {
    return CrossCall{CA<T>{pSrc1, src1ObjStride, src1ElemStride}, OneS<T>{{pSrc2, src2ElemStride}},
                     VecArrS<T>{pDst, dstObjStride, dstElemStride}, count,
                     unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)};
}
template <class T>
auto call_cross_vav_L(QEL_PARAMS_cross_vav_L(T)) {
    return CrossCall{CL<T>{ppSrc1, src1Shift, src1ElemStride}, OneS<T>{{pSrc2, src2ElemStride}},
                     VecArrL<T>{ppDst, dstShift, dstElemStride}, count,
                     unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)};
}
template <class T>
auto call_cross_vav_P(QEL_PARAMS_cross_vav_P(T)) {
    return CrossCall{CP<T>{ppSrc1, src1Shift, src1ObjStride}, OneP<T>{{ppSrc2, src2Shift}},
                     VecArrP<T>{ppDst, dstShift, dstObjStride}, count, false};
}
template <class T>
auto call_cross_vva_S(QEL_PARAMS_cross_vva_S(T)) {
    return CrossCall{OneS<T>{{pSrc1, src1ElemStride}}, CA<T>{pSrc2, src2ObjStride, src2ElemStride},
                     VecArrS<T>{pDst, dstObjStride, dstElemStride}, count,
                     unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)};
}
template <class T>
auto call_cross_vva_L(QEL_PARAMS_cross_vva_L(T)) {
    return CrossCall{OneS<T>{{pSrc1, src1ElemStride}}, CL<T>{ppSrc2, src2Shift, src2ElemStride},
                     VecArrL<T>{ppDst, dstShift, dstElemStride}, count,
                     unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)};
}
template <class T>
auto call_cross_vva_P(QEL_PARAMS_cross_vva_P(T)) {
    return CrossCall{OneP<T>{{ppSrc1, src1Shift}}, CP<T>{ppSrc2, src2Shift, src2ObjStride},
                     VecArrP<T>{ppDst, dstShift, dstObjStride}, count, false};
}
template <class T>
auto call_cross_vava_S(QEL_PARAMS_cross_vava_S(T)) {
    return CrossCall{CA<T>{pSrc1, src1ObjStride, src1ElemStride}, CA<T>{pSrc2, src2ObjStride, src2ElemStride},
                     VecArrS<T>{pDst, dstObjStride, dstElemStride}, count,
                     unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)};
}
template <class T>
auto call_cross_vava_L(QEL_PARAMS_cross_vava_L(T)) {
    return CrossCall{CL<T>{ppSrc1, src1Shift, src1ElemStride}, CL<T>{ppSrc2, src2Shift, src2ElemStride},
                     VecArrL<T>{ppDst, dstShift, dstElemStride}, count,
                     unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)};
}
template <class T>
auto call_cross_vava_P(QEL_PARAMS_cross_vava_P(T)) {
    return CrossCall{CP<T>{ppSrc1, src1Shift, src1ObjStride}, CP<T>{ppSrc2, src2Shift, src2ObjStride},
                     VecArrP<T>{ppDst, dstShift, dstObjStride}, count, false};
}

}  // namespace qel::vec

#define QEL_NAME_cross_vav qelmCrossProduct_vav
#define QEL_NAME_cross_vva qelmCrossProduct_vva
#define QEL_NAME_cross_vava qelmCrossProduct_vava

// vva has no 64f element-pointer driver.
#define QEL_CROSS_VVA_DRIVEN(X)                                                                                 \
    X(cross_vva, 32f, float, S, ) X(cross_vva, 32f, float, L, _L) X(cross_vva, 32f, float, P, _P)               \
    X(cross_vva, 64f, double, S, ) X(cross_vva, 64f, double, L, _L)

extern "C" {
QEL_VEC_MEMBERS(cross_vav, QEL_VEC_DRIVER_DECL)
QEL_CROSS_VVA_DRIVEN(QEL_VEC_DRIVER_DECL)
QEL_VEC_MEMBERS(cross_vava, QEL_VEC_DRIVER_DECL)
}

// An entry function of a member without a driver: always the kernel on this thread.
#define QEL_CROSS_ENTRY_ALONE(g, tn, T, F, sfx, checks, measure, limit)                \
    extern "C" QelResult QEL_ENTRY(g, tn, sfx)(QEL_PARAMS_##g##_##F(T)) {               \
        using namespace qel;                                                           \
        if (const QelResult s = firstError checks; s != qelOk) return s;               \
        return vec::runCall(vec::call_##g##_##F<T>(QEL_ARGS_##g##_##F));              \
    }
