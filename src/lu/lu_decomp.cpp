// Entry functions and parallel drivers of the LU decomposition. Every kernel
// is lu::luArray over the views of its form:
//   h9_ownqelmLUDecomp_{m,ma}_*      dense rows (element strides e)
//   h9_ownqelmLUDecomp_{m,ma}_*_S2   general strides
//   h9_ownqelmLUDecomp_ma_*_L/_LS2   object pointers, dense or general rows
//   h9_ownqelmLUDecomp_{m,ma}_*_P    element pointers (destination written
//                                    after the last test)
// and the drivers h9_ownOMP_qelmLUDecomp_ma_* are splitDecomp: each slice
// stops at its own first singular matrix, the first failure is returned.
// The dense-row array kernels of orders 3 to 6 run 4 or 8 matrices per
// register (luFixedArray); a failing matrix goes to the one-matrix kernel.
#include "checks.h"
#include "entries.h"
#include "lu/lu_elim.h"
#include "parallel.h"

namespace qel::lu {
namespace {

// Compared with order * order * count, the number of matrix elements, and the limit itself still
// counts as small. At order 4, 1250 matrices give 16 * 1250 = 20000 and stay on the calling
// thread, while 1251 give 20016 and are split.
constexpr int kLimit = 20000;
constexpr int kLimitL32 = 40000;  // object-pointer form, 32f, element strides 4

// Up to the limit on the calling thread; above it split over threads, each
// slice with its own run of pivot entries.
template <class T, bool RowWrites, class SA, class DA>
QelResult splitDecomp(int limit, SA src, int* pivots, DA dst, int order, int count) {
    // The measure only chooses between the two paths below. No address or index is derived from
    // it, so its 32-bit range does not bound the arrays that can be processed.
    const std::int32_t measure = wrapMul(wrapMul(order, order), count);
    if (measure <= limit) return luArray<T, RowWrites>(src, pivots, dst, order, count);
    // The paths differ in what a singular matrix leaves behind. On one thread nothing after the
    // failing matrix is touched. Here the other slices run on, so matrices and pivot entries
    // beyond the failing one may already be written when the error comes back.
    return parallelSplit(count, [&](int first, int n) {
        // Source, destination and pivots must advance by the same matrix index. Each matrix owns
        // order pivot entries, so a slice starting at matrix 100 of order 4 begins at pivots +
        // 400. The cast makes that product in Off instead of int.
        return luArray<T, RowWrites>(src.slice(first), pivots + static_cast<Off>(first) * order, dst.slice(first),
                                     order, n);
    });
}

// Strides are in bytes, so adjacent elements mean 4 for float and 8 for double. Both operands must
// qualify: a packed source with a spaced destination takes the general views on both sides, since
// the lane path of luFixedArray needs dense rows in both.
template <class T>
constexpr bool unit(int a, int b) {
    return a == int(sizeof(T)) && b == int(sizeof(T));
}

template <class T>
QelResult decompM(const T* src, int srcRowStride, int srcElemStride, int* pivots, T* dst, int dstRowStride,
                  int dstElemStride, int order) {
    // Nothing is factored until the checks pass, so a rejected call leaves the pivots and the
    // destination as they were.
    if (QelResult s = firstError(checkNotNull(src, dst, pivots), checkSize(order),
                                 checkStride<T>(srcRowStride, srcElemStride), checkStride<T>(dstRowStride, dstElemStride));
        s != qelOk)
        return s;
    const bool dense = unit<T>(srcElemStride, dstElemStride);
    // One flag drives both selections, so the views are either both dense or both strided at run
    // time, although the nested generic lambdas compile luArray for the mixed pairs too.
    return eitherView(dense, MatArrDense<const T>{src, 0, srcRowStride},
                      MatArrS<const T>{src, 0, srcRowStride, srcElemStride}, [&](auto sv) {
                          return eitherView(dense, MatArrDense<T>{dst, 0, dstRowStride},
                                            MatArrS<T>{dst, 0, dstRowStride, dstElemStride}, [&](auto dv) {
                                                // A count of 1 does not rule out the lanes. A dense
                                                // matrix of order 3 to 6 whose destination rows do
                                                // not overlap can run as one padded group, the other
                                                // lanes repeating it. If it is singular, luFixed
                                                // repeats it alone and leaves the rows finished
                                                // before the failing step in the destination.
                                                return luArray<T, true>(sv, pivots, dv, order, 1);
                                            });
                      });
}

template <class T>
QelResult decompMP(const T* const* ppSrc, int srcShift, int* pivots, T* const* ppDst, int dstShift, int order) {
    if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, pivots), checkSize(order), checkShift<T>(srcShift, dstShift));
        s != qelOk)
        return s;
    // With RowWrites false, a singular matrix of order 3 to 6 leaves its destination unchanged,
    // though its pivot entries are still stored. Other orders give no such guarantee: luGeneral
    // copies the source into the destination before its first test.
    return luArray<T, false>(MatArrP<const T>{ppSrc, srcShift, 0, order}, pivots, MatArrP<T>{ppDst, dstShift, 0, order},
                             order, 1);
}

template <class T>
QelResult decompMa(const T* src, int srcObjStride, int srcRowStride, int srcElemStride, int* pivots, T* dst,
                   int dstObjStride, int dstRowStride, int dstElemStride, int order, int count) {
    if (QelResult s = firstError(checkNotNull(src, dst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(srcObjStride, srcRowStride, srcElemStride),
                                 checkStride<T>(dstObjStride, dstRowStride, dstElemStride));
        s != qelOk)
        return s;
    // Dense views open the lane path for orders 3 to 6, provided the destination row stride is at
    // least order * sizeof(T), for example 16 bytes for float at order 4. Below that, luFixed
    // takes the matrices one at a time.
    if (unit<T>(srcElemStride, dstElemStride))
        return splitDecomp<T, true>(kLimit, MatArrDense<const T>{src, srcObjStride, srcRowStride}, pivots,
                                    MatArrDense<T>{dst, dstObjStride, dstRowStride}, order, count);
    // With general element strides the matrices of a slice are factored one after another, never
    // in lanes.
    return splitDecomp<T, true>(kLimit, MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride}, pivots,
                                MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}, order, count);
}

template <class T>
QelResult decompMaL(const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int* pivots,
                    T* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count) {
    if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(srcRowStride, srcElemStride), checkStride<T>(dstRowStride, dstElemStride),
                                 checkShift<T>(srcShift, dstShift));
        s != qelOk)
        return s;
    // The element size picks the limit. At order 5, float stays on one thread up to 1600 matrices
    // (25 * 1600 = 40000), double only up to 800.
    if (unit<T>(srcElemStride, dstElemStride))
        return splitDecomp<T, true>(sizeof(T) == 4 ? kLimitL32 : kLimit,
                                    MatArrLDense<const T>{ppSrc, srcShift, srcRowStride}, pivots,
                                    MatArrLDense<T>{ppDst, dstShift, dstRowStride}, order, count);
    // The higher float limit does not apply here: strided elements split above 20000 in both
    // precisions.
    return splitDecomp<T, true>(kLimit, MatArrL<const T>{ppSrc, srcShift, srcRowStride, srcElemStride}, pivots,
                                MatArrL<T>{ppDst, dstShift, dstRowStride, dstElemStride}, order, count);
}

template <class T>
QelResult decompMaP(const T* const* ppSrc, int srcShift, int srcObjStride, int* pivots, T* const* ppDst, int dstShift,
                    int dstObjStride, int order, int count) {
    // This form has no row or element strides to check, because the pointer table places the
    // elements and only the object stride separates one matrix from the next.
    if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(srcObjStride, dstObjStride), checkShift<T>(srcShift, dstShift));
        s != qelOk)
        return s;
    // The late write holds per matrix, not per call: matrices before a singular one keep their
    // finished factors.
    return splitDecomp<T, false>(kLimit, MatArrP<const T>{ppSrc, srcShift, srcObjStride, order}, pivots,
                                 MatArrP<T>{ppDst, dstShift, dstObjStride, order}, order, count);
}

}  // namespace
}  // namespace qel::lu

// The entries only forward, so argument checks belong in the templates above. The suffix tn is
// pasted into names with C linkage, which cannot be overloaded, so each expansion needs its own
// suffix, and it must agree with T because nothing here ties the two together.
#define QEL_LUDECOMP_ENTRIES(T, tn)                                                                                 \
    extern "C" QelResult h9_qelmLUDecomp_m_##tn(const T* src, int srcRowStride, int srcElemStride, int* pivotIndex, \
                                                T* dst, int dstRowStride, int dstElemStride, int order) {           \
        return qel::lu::decompM<T>(src, srcRowStride, srcElemStride, pivotIndex, dst, dstRowStride, dstElemStride,  \
                                   order);                                                                          \
    }                                                                                                               \
    extern "C" QelResult h9_qelmLUDecomp_m_##tn##_P(const T* const* ppSrc, int srcShift, int* pivotIndex,          \
                                                    T* const* ppDst, int dstShift, int order) {                     \
        return qel::lu::decompMP<T>(ppSrc, srcShift, pivotIndex, ppDst, dstShift, order);                           \
    }                                                                                                               \
    extern "C" QelResult h9_qelmLUDecomp_ma_##tn(const T* src, int srcObjStride, int srcRowStride, int srcElemStride, \
                                                 int* pivotIndex, T* dst, int dstObjStride, int dstRowStride,        \
                                                 int dstElemStride, int order, int count) {                         \
        return qel::lu::decompMa<T>(src, srcObjStride, srcRowStride, srcElemStride, pivotIndex, dst, dstObjStride, \
                                    dstRowStride, dstElemStride, order, count);                                     \
    }                                                                                                               \
    extern "C" QelResult h9_qelmLUDecomp_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride,        \
                                                     int srcElemStride, int* pivotIndex, T* const* ppDst,           \
                                                     int dstShift, int dstRowStride, int dstElemStride, int order,  \
                                                     int count) {                                                   \
        return qel::lu::decompMaL<T>(ppSrc, srcShift, srcRowStride, srcElemStride, pivotIndex, ppDst, dstShift,     \
                                     dstRowStride, dstElemStride, order, count);                                    \
    }                                                                                                               \
    extern "C" QelResult h9_qelmLUDecomp_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride,        \
                                                     int* pivotIndex, T* const* ppDst, int dstShift,                \
                                                     int dstObjStride, int order, int count) {                      \
        return qel::lu::decompMaP<T>(ppSrc, srcShift, srcObjStride, pivotIndex, ppDst, dstShift, dstObjStride,      \
                                     order, count);                                                                 \
    }

QEL_LUDECOMP_ENTRIES(float, 32f)
QEL_LUDECOMP_ENTRIES(double, 64f)
