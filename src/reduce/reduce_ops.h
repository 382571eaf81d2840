// The reductions on the call layer: trace, Frobenius norm and determinant,
// one group per form family and type. Each group names its operands
// (operands.h) and makes the call of reduce.h; the operation's kernels are in
// trace.h, frobnorm.h and det.h. The entry functions are stamped from the
// public header and the layer's drive() splits the arrays.
#pragma once
#include "entries.h"
#include "reduce/det.h"
#include "reduce/frobnorm.h"
#include "reduce/reduce.h"
#include "reduce/trace.h"

namespace qel::reduce {
namespace {

// Every group's operands: the matrix or matrix array, its sizes (the order,
// or width and height), the operation's buffer where it has one, and the
// results; an array call ends with its count. One matrix is an array of one
// whose every object is that matrix.
template <class T, Form F, class V>
auto oneCall(bool unit, V src, Shape sh, T* buffer, T* pDst) {
    return makeCall<F>(Repeated<V>{src}, sh, buffer, pDst, 1, unit);
}

// ---- traces ------------------------------------------------------------

template <class T>
struct TraceM : One<TraceOp<T>> {
    using Operands = Args<arg::Mat<const T>, arg::Size, arg::Ptr<T>>;  // src, order, pDst
    template <Form F>
    static auto make(FormTag<F>, bool unit, auto src, int order, T* pDst) {
        return oneCall<T, F>(unit, src, {order, order}, nullptr, pDst);
    }
};

template <class T>
struct TraceMa : Array<TraceOp<T>> {
    using Operands = Args<arg::MatArr<const T>, arg::Size, arg::Ptr<T>>;  // src, order, pDst; count
    template <Form F>
    static auto make(FormTag<F>, bool unit, auto src, int order, T* pDst, int count) {
        return makeCall<F>(src, {order, order}, static_cast<T*>(nullptr), pDst, count, unit);
    }
};

// ---- Frobenius norms ------------------------------------------------------------

template <class T>
struct FrobNormM : One<FrobOp<T>> {
    using Operands = Args<arg::Mat<const T>, arg::Size, arg::Size, arg::Ptr<T>>;  // src, width, height, pDst
    template <Form F>
    static auto make(FormTag<F>, bool unit, auto src, int width, int height, T* pDst) {
        return oneCall<T, F>(unit, src, {width, height}, nullptr, pDst);
    }
};

template <class T>
struct FrobNormMa : Array<FrobOp<T>> {
    // src, width, height, pDst; count
    using Operands = Args<arg::MatArr<const T>, arg::Size, arg::Size, arg::Ptr<T>>;
    template <Form F>
    static auto make(FormTag<F>, bool unit, auto src, int width, int height, T* pDst, int count) {
        return makeCall<F>(src, {width, height}, static_cast<T*>(nullptr), pDst, count, unit);
    }
};

// ---- determinants ------------------------------------------------------------

template <class T>
struct DetM : One<DetOp<T>> {
    using Operands = Args<arg::Mat<const T>, arg::Size, arg::Ptr<T>, arg::Ptr<T>>;  // src, order, buffer, pDst
    template <Form F>
    static auto make(FormTag<F>, bool unit, auto src, int order, T* buffer, T* pDst) {
        return oneCall<T, F>(unit, src, {order, order}, buffer, pDst);
    }
};

template <class T>
struct DetMa : Array<DetOp<T>> {
    // src, order, buffer, pDst; count
    using Operands = Args<arg::MatArr<const T>, arg::Size, arg::Ptr<T>, arg::Ptr<T>>;
    template <Form F>
    static auto make(FormTag<F>, bool unit, auto src, int order, T* buffer, T* pDst, int count) {
        return makeCall<F>(src, {order, order}, buffer, pDst, count, unit);
    }
};

}  // namespace
}  // namespace qel::reduce

// ---- the loop the lane tests compare -----------------------------------------

#include "reduce/det_kernels.h"

namespace qel::reduce {

template <class T>
void detEliminationLoop(const T* const* ppSrc, int rowStride, int elemStride, int order, T* buffer, T* pDst,
                        int count) {
    DetOp<T>::template eliminated<false, false>(MatArrL<const T>{ppSrc, 0, rowStride, elemStride}, order, buffer,
                                                pDst, count);
}

}  // namespace qel::reduce
