// Matrix reductions (trace, Frobenius norm, determinant): one scalar per
// matrix through a plain destination pointer. The shared pieces: the kernel
// varieties, the work measure and limits, and the split of an array over
// threads (with per-thread scratch for the determinant).
#pragma once
#include <cstddef>
#include <cstdint>

#include "checks.h"
#include "forms.h"
#include "parallel.h"
#include "qelm.h"

namespace qel::reduce {

// Which kernel runs: strided with element stride e (Contig) or any other
// (S2), object-pointer with element stride e (L) or any other (LS2),
// element-pointer (P). Single-matrix kernels use Contig, S2 and P.
enum class Kind { Contig, S2, L, LS2, P };

// Sizes of one matrix (the trace and the determinant: width == height == order).
struct Shape {
    int width, height;
};

// Single-thread limits of the work measure, compared inclusively.
constexpr int kLimit = 20000;
constexpr int kLimitL32 = 40000;  // object-pointer form, 32f, element stride 4

template <class T>
constexpr int limitOf(Kind k) {
    return (k == Kind::L && sizeof(T) == 4) ? kLimitL32 : kLimit;
}

// Strided and object-pointer kernels differ by the element-stride test.
template <class T>
constexpr Kind stridedKind(int elemStride) {
    return elemStride == int(sizeof(T)) ? Kind::Contig : Kind::S2;
}
template <class T>
constexpr Kind objectKind(int elemStride) {
    return elemStride == int(sizeof(T)) ? Kind::L : Kind::LS2;
}

// Scratch bytes of a call that cannot be sized: the split then stays on the
// calling thread.
constexpr std::size_t kUnsizable = SIZE_MAX;

// One array call, whatever the operation: `kernel(view, buffer, pDst, n)`
// runs the single-thread kernel on the first n matrices of a view. Up to the
// limit the caller's buffer serves the whole array; above it the array is
// split, each thread with its slice of the view and of pDst and, when
// scratchBytes is non-zero, its own scratch slice in place of the buffer. A
// call whose scratch cannot be sized or allocated runs on the calling thread
// with the caller's buffer: the results do not depend on the split.
template <class T, class View, class Kernel>
QelResult runArray(std::int32_t measure, int limit, View v, T* buffer, T* pDst, int count, std::size_t scratchBytes,
                   Kernel kernel) {
    auto single = [&](int n) {
        kernel(v, buffer, pDst, n);
        return qelOk;
    };
    if (measure <= limit) return single(count);
    if (scratchBytes == 0)
        return parallelSplit(count, single, [&](int first, int n) { kernel(v.slice(first), buffer, pDst + first, n); });
    return parallelSplitScratch(count, scratchBytes, single, [&](int first, int n, void* scratch) {
        kernel(v.slice(first), static_cast<T*>(scratch), pDst + first, n);
        return qelOk;
    });
}

}  // namespace qel::reduce

namespace qel::reduce {

// Entry functions of the three reductions, one per form. An operation `Op`
// gives: kBuffer (the buffer takes part in the null test), kDenseViews (the
// unit element stride is passed on as a dense view), measure(shape,
// count), scratch(shape) (bytes per thread, 0 for none) and
// run<Kind, Single>(view, shape, buffer, pDst, n). Single matrices are views
// with an object stride of 0 and one object.
template <class Op, Kind K, class T, class V>
QelResult dispatch(V v, Shape sh, T* buffer, T* pDst, int count) {
    return runArray(Op::measure(sh, count), limitOf<T>(K), v, buffer, pDst, count, Op::scratch(sh),
                    [sh](auto view, T* b, T* d, int n) { Op::template run<K, false>(view, sh, b, d, n); });
}

template <class Op, class T>
const T* bufferOrDst(T* buffer, T* pDst) {
    return Op::kBuffer ? buffer : pDst;
}

// Single matrix, strided: null, size, strides.
template <class Op, class T>
QelResult enterM(const T* src, int rowStride, int elemStride, Shape sh, T* buffer, T* pDst) {
    if (QelResult s = firstError(checkNotNull(src, pDst, bufferOrDst<Op>(buffer, pDst)), checkSize(sh.width, sh.height),
                                 checkStride<T>(rowStride, elemStride));
        s != qelOk)
        return s;
    const MatArrS<const T> v{src, 0, rowStride, elemStride};
    if (stridedKind<T>(elemStride) == Kind::Contig) {
        if constexpr (Op::kDenseViews)
            Op::template run<Kind::Contig, true>(MatArrDense<const T>{src, 0, rowStride}, sh, buffer, pDst, 1);
        else
            Op::template run<Kind::Contig, true>(v, sh, buffer, pDst, 1);
    } else {
        Op::template run<Kind::S2, true>(v, sh, buffer, pDst, 1);
    }
    return qelOk;
}

// Single matrix, element pointers: null, size, shift.
template <class Op, class T>
QelResult enterMP(const T* const* pp, int shift, Shape sh, T* buffer, T* pDst) {
    if (QelResult s = firstError(checkNotNull(pp, pDst, bufferOrDst<Op>(buffer, pDst)), checkSize(sh.width, sh.height),
                                 checkShift<T>(shift));
        s != qelOk)
        return s;
    Op::template run<Kind::P, true>(MatArrP<const T>{pp, shift, 0, sh.width}, sh, buffer, pDst, 1);
    return qelOk;
}

// Array, strided: null, count, size, strides (the object stride also for one
// matrix).
template <class Op, class T>
QelResult enterMa(const T* src, int objStride, int rowStride, int elemStride, Shape sh, T* buffer, T* pDst,
                  int count) {
    if (QelResult s = firstError(checkNotNull(src, pDst, bufferOrDst<Op>(buffer, pDst)), checkCount(count),
                                 checkSize(sh.width, sh.height), checkStride<T>(objStride, rowStride, elemStride));
        s != qelOk)
        return s;
    const MatArrS<const T> v{src, objStride, rowStride, elemStride};
    if (stridedKind<T>(elemStride) == Kind::Contig) {
        if constexpr (Op::kDenseViews)
            return dispatch<Op, Kind::Contig>(MatArrDense<const T>{src, objStride, rowStride}, sh, buffer, pDst, count);
        else
            return dispatch<Op, Kind::Contig>(v, sh, buffer, pDst, count);
    }
    return dispatch<Op, Kind::S2>(v, sh, buffer, pDst, count);
}

// Array, object pointers: null, count, size, strides, shift.
template <class Op, class T>
QelResult enterMaL(const T* const* pp, int shift, int rowStride, int elemStride, Shape sh, T* buffer, T* pDst,
                   int count) {
    if (QelResult s = firstError(checkNotNull(pp, pDst, bufferOrDst<Op>(buffer, pDst)), checkCount(count),
                                 checkSize(sh.width, sh.height), checkStride<T>(rowStride, elemStride),
                                 checkShift<T>(shift));
        s != qelOk)
        return s;
    const MatArrL<const T> v{pp, shift, rowStride, elemStride};
    if (objectKind<T>(elemStride) == Kind::L) {
        if constexpr (Op::kDenseViews)
            return dispatch<Op, Kind::L>(MatArrLDense<const T>{pp, shift, rowStride}, sh, buffer, pDst, count);
        else
            return dispatch<Op, Kind::L>(v, sh, buffer, pDst, count);
    }
    return dispatch<Op, Kind::LS2>(v, sh, buffer, pDst, count);
}

// Array, element pointers: null, count, size, object stride, shift.
template <class Op, class T>
QelResult enterMaP(const T* const* pp, int shift, int objStride, Shape sh, T* buffer, T* pDst, int count) {
    if (QelResult s = firstError(checkNotNull(pp, pDst, bufferOrDst<Op>(buffer, pDst)), checkCount(count),
                                 checkSize(sh.width, sh.height), checkStride<T>(objStride), checkShift<T>(shift));
        s != qelOk)
        return s;
    return dispatch<Op, Kind::P>(MatArrP<const T>{pp, shift, objStride, sh.width}, sh, buffer, pDst, count);
}

}  // namespace qel::reduce
