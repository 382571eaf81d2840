// The reductions on the call layer: trace, Frobenius norm and determinant,
// one group per form family and type. Each group's checks and views are the
// shared ones of reduce.h; the operation's kernels are in trace.h,
// frobnorm.h and det.h. The entry functions are stamped from the public
// header and the layer's drive() splits the arrays.
#pragma once
#include "entries.h"
#include "reduce/det.h"
#include "reduce/frobnorm.h"
#include "reduce/reduce.h"
#include "reduce/trace.h"

namespace qel::reduce {
namespace {

// ---- traces ------------------------------------------------------------

template <class T>
struct TraceM : One<TraceOp<T>> {
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, int order, T* pDst) {
        return takeM<TraceOp<T>>(src, srcRowStride, srcElemStride, {order, order}, static_cast<T*>(nullptr), pDst);
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int order, T* pDst) {
        return takeMP<TraceOp<T>>(ppSrc, srcShift, {order, order}, static_cast<T*>(nullptr), pDst);
    }
};

template <class T>
struct TraceMa : Array<TraceOp<T>> {
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, int order,
                     T* pDst, int count) {
        return takeMa<TraceOp<T>>(src, srcObjStride, srcRowStride, srcElemStride, {order, order},
                                  static_cast<T*>(nullptr), pDst, count);
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     int order, T* pDst, int count) {
        return takeMaL<TraceOp<T>>(ppSrc, srcShift, srcRowStride, srcElemStride, {order, order},
                                   static_cast<T*>(nullptr), pDst, count);
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, int order, T* pDst,
                     int count) {
        return takeMaP<TraceOp<T>>(ppSrc, srcShift, srcObjStride, {order, order}, static_cast<T*>(nullptr), pDst,
                                   count);
    }
};

// ---- Frobenius norms ------------------------------------------------------------

template <class T>
struct FrobNormM : One<FrobOp<T>> {
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, int width, int height,
                     T* pDst) {
        return takeM<FrobOp<T>>(src, srcRowStride, srcElemStride, {width, height}, static_cast<T*>(nullptr), pDst);
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int width, int height, T* pDst) {
        return takeMP<FrobOp<T>>(ppSrc, srcShift, {width, height}, static_cast<T*>(nullptr), pDst);
    }
};

template <class T>
struct FrobNormMa : Array<FrobOp<T>> {
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, int width,
                     int height, T* pDst, int count) {
        return takeMa<FrobOp<T>>(src, srcObjStride, srcRowStride, srcElemStride, {width, height},
                                 static_cast<T*>(nullptr), pDst, count);
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     int width, int height, T* pDst, int count) {
        return takeMaL<FrobOp<T>>(ppSrc, srcShift, srcRowStride, srcElemStride, {width, height},
                                  static_cast<T*>(nullptr), pDst, count);
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, int width, int height,
                     T* pDst, int count) {
        return takeMaP<FrobOp<T>>(ppSrc, srcShift, srcObjStride, {width, height}, static_cast<T*>(nullptr), pDst,
                                  count);
    }
};

// ---- determinants ------------------------------------------------------------

template <class T>
struct DetM : One<DetOp<T>> {
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, int order, T* buffer,
                     T* pDst) {
        return takeM<DetOp<T>>(src, srcRowStride, srcElemStride, {order, order}, buffer, pDst);
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int order, T* buffer, T* pDst) {
        return takeMP<DetOp<T>>(ppSrc, srcShift, {order, order}, buffer, pDst);
    }
};

template <class T>
struct DetMa : Array<DetOp<T>> {
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, int order,
                     T* buffer, T* pDst, int count) {
        return takeMa<DetOp<T>>(src, srcObjStride, srcRowStride, srcElemStride, {order, order}, buffer, pDst, count);
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     int order, T* buffer, T* pDst, int count) {
        return takeMaL<DetOp<T>>(ppSrc, srcShift, srcRowStride, srcElemStride, {order, order}, buffer, pDst, count);
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, int order, T* buffer,
                     T* pDst, int count) {
        return takeMaP<DetOp<T>>(ppSrc, srcShift, srcObjStride, {order, order}, buffer, pDst, count);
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
