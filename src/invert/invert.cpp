// Entry functions of inversion: validate in the fixed order, invert order 1
// here, otherwise one kernel on the calling thread or, for large arrays, the
// parallel driver.
#include <cmath>
#include <utility>

#include "checks.h"
#include "entries.h"
#include "forms.h"
#include "invert_fixed.h"
#include "invert_kernels.h"

namespace qel::inv {
namespace {

// Order 1: |a| must exceed 2 * MIN strictly (a NaN fails); nothing is written
// for a failing object.
template <class T>
bool invertScalar(const T* s, T* d) {
    // The source is read once into a local before anything is stored, so pSrc and pDst may be the
    // same address: the threshold test and the division both work on this copy.
    const T a = *s;
    // The negated greater-than is what rejects a NaN: every ordered comparison with NaN is false,
    // so the negation is true and the function returns. Rewriting it as fabs(a) <= threshold would
    // let a NaN through to the division. Zero of either sign fails here too, so the division below
    // never sees a zero. An infinity passes and gives a zero result. The absolute value serves the
    // test alone and the sign is kept: -4 passes and stores -0.25.
    if (!(std::fabs(a) > threshold<T>(1))) return false;
    *d = T(1) / a;
    // True means the destination has been written. The single-matrix entries turn it into qelOk
    // and false into qelErrSingular, while invertScalars uses it to decide whether to go on to the
    // next object.
    return true;
}

// Order-1 arrays: objects in order, the first failure ends the loop.
template <class T, class At>
QelResult invertScalars(int count, At at) {
    // The loop runs on the calling thread whatever the count, because the entries branch off for
    // order 1 before they look at the parallel limit. Results stored before a failure stay in
    // place. With sources 2, 4, 0, 5 the first two destinations become 0.5 and 0.25, the third
    // object fails, and the third and fourth destinations keep their old contents.
    for (int k = 0; k < count; ++k) {
        // The callback hides the memory layout: it returns the source pointer first and the
        // destination pointer second for object k. The strided entry steps both base pointers by k
        // object strides, the _L entry takes pointer k of each list plus a shift, and the _P entry
        // uses pointer 0 alone and adds the shift and k object strides. In that last form a shift
        // of 8 and an object stride of 16 put object 2 at 8 + 2 * 16 = 40 bytes past the pointer.
        auto [s, d] = at(k);
        // The status does not say which object failed, and a caller cannot tell from it how many
        // destinations were written.
        if (!invertScalar(s, d)) return qelErrSingular;
    }
    // Reached once every object has passed its test, and also when the count gives the loop
    // nothing to do.
    return qelOk;
}

// 2 * order * count, a 32-bit product that wraps; at or below the limit the
// kernel runs on the calling thread.
inline bool onCallingThread(int order, int count, int limit) {
    // The estimate grows linearly with the order, not with the cost of an inversion. For order 3
    // and a limit of 20000, 3333 objects give 19998 and stay on the calling thread, while 3334
    // give 20004 and go to the parallel driver. A wrapped product is compared as it stands: order
    // 4 with 536870912 objects is 2 to the power 32, which wraps to 0 and so selects the calling
    // thread.
    return wrapMul(wrapMul(2, order), count) <= limit;
}

// Element size in bytes, as an int so that it compares directly with the int strides, which also
// count bytes. An element stride equal to it means that neighbouring elements of a row are
// adjacent in memory.
template <class T>
constexpr int kE = int(sizeof(T));

}  // namespace
}  // namespace qel::inv

using namespace qel;
using namespace qel::inv;

// Defines five entries for one element type: a strided matrix, a matrix given by element pointers,
// and arrays in strided, _L and _P layouts. Arguments are checked before any pointer is followed,
// and the sequence inside firstError is part of the behaviour. Order 1 leaves before a kernel is
// chosen; it never uses buffer, yet a null buffer is still rejected. The shorter kernels take no
// element strides, so both source and destination must be contiguous to reach them. Notes inside
// the body need the block form, since a line comment would swallow the continued lines after it.
#define QEL_INV_ENTRIES(tn, T, limitL)                                                                            \
    extern "C" QelResult h9_qelmInvert_m_##tn(const T* pSrc, int srcRowStride, int srcElemStride, T* buffer,      \
                                              T* pDst, int dstRowStride, int dstElemStride, int order) {         \
        if (QelResult s = firstError(checkNotNull(pSrc, pDst, buffer), checkSize(order),                         \
                                     checkStride<T>(srcRowStride, srcElemStride),                               \
                                     checkStride<T>(dstRowStride, dstElemStride));                              \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (order == 1) return invertScalar(pSrc, pDst) ? qelOk : qelErrSingular;                               \
        if (srcElemStride == kE<T> && dstElemStride == kE<T>)                                                    \
            return h9_ownqelmInvert_m_##tn(pSrc, srcRowStride, order, buffer, pDst, dstRowStride);               \
        return h9_ownqelmInvert_m_##tn##_S2(pSrc, srcRowStride, srcElemStride, order, buffer, pDst, dstRowStride, \
                                            dstElemStride);                                                      \
    }                                                                                                           \
    extern "C" QelResult h9_qelmInvert_m_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer,                \
                                                  T* const* ppDst, int dstShift, int order) {                    \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, buffer), checkSize(order),                       \
                                     checkShift<T>(srcShift), checkShift<T>(dstShift));                         \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (order == 1)                                                                                          \
            return invertScalar(byteOffset(ppSrc[0], srcShift), byteOffset(ppDst[0], dstShift)) ? qelOk          \
                                                                                              : qelErrSingular;  \
        return h9_ownqelmInvert_m_##tn##_P(ppSrc, srcShift, order, buffer, ppDst, dstShift);                     \
    }                                                                                                           \
    extern "C" QelResult h9_qelmInvert_ma_##tn(const T* pSrc, int srcObjStride, int srcRowStride,                \
                                               int srcElemStride, T* buffer, T* pDst, int dstObjStride,          \
                                               int dstRowStride, int dstElemStride, int order, int count) {      \
        if (QelResult s = firstError(checkNotNull(pSrc, pDst, buffer), checkCount(count), checkSize(order),      \
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride),                 \
                                     checkStride<T>(dstObjStride, dstRowStride, dstElemStride));                \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (order == 1)                                                                                          \
            return invertScalars<T>(count, [&](int k) {                                                          \
                return std::pair{byteOffset(pSrc, Off(k) * srcObjStride), byteOffset(pDst, Off(k) * dstObjStride)}; \
            });                                                                                                  \
        const bool contig = srcElemStride == kE<T> && dstElemStride == kE<T>;                                    \
        if (!onCallingThread(order, count, 20000))                                                               \
            return h9_ownOMP_qelmInvert_ma_##tn(pSrc, srcObjStride, srcRowStride, srcElemStride, buffer, pDst,   \
                                                dstObjStride, dstRowStride, dstElemStride, order, count);        \
        if (contig)                                                                                              \
            return h9_ownqelmInvert_ma_##tn(pSrc, srcObjStride, srcRowStride, order, buffer, pDst, dstObjStride, \
                                            dstRowStride, count);                                                \
        return h9_ownqelmInvert_ma_##tn##_S2(pSrc, srcObjStride, srcRowStride, srcElemStride, order, buffer,     \
                                             pDst, dstObjStride, dstRowStride, dstElemStride, count);            \
    }                                                                                                           \
    extern "C" QelResult h9_qelmInvert_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride,        \
                                                   int srcElemStride, T* buffer, T* const* ppDst, int dstShift,  \
                                                   int dstRowStride, int dstElemStride, int order, int count) {  \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, buffer), checkCount(count), checkSize(order),    \
                                     checkStride<T>(srcRowStride, srcElemStride),                               \
                                     checkStride<T>(dstRowStride, dstElemStride), checkShift<T>(srcShift),      \
                                     checkShift<T>(dstShift));                                                  \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (order == 1)                                                                                          \
            return invertScalars<T>(count, [&](int k) {                                                          \
                return std::pair{byteOffset(ppSrc[k], srcShift), byteOffset(ppDst[k], dstShift)};                \
            });                                                                                                  \
        const bool contig = srcElemStride == kE<T> && dstElemStride == kE<T>;                                    \
        if (!onCallingThread(order, count, contig ? limitL : 20000))                                             \
            return h9_ownOMP_qelmInvert_ma_##tn##_L(ppSrc, srcShift, srcRowStride, srcElemStride, buffer, ppDst, \
                                                    dstShift, dstRowStride, dstElemStride, order, count);        \
        if (contig)                                                                                              \
            return h9_ownqelmInvert_ma_##tn##_L(ppSrc, srcShift, srcRowStride, order, buffer, ppDst, dstShift,   \
                                                dstRowStride, count);                                            \
        return h9_ownqelmInvert_ma_##tn##_LS2(ppSrc, srcShift, srcRowStride, srcElemStride, order, buffer,       \
                                              ppDst, dstShift, dstRowStride, dstElemStride, count);              \
    }                                                                                                           \
    extern "C" QelResult h9_qelmInvert_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride,        \
                                                   T* buffer, T* const* ppDst, int dstShift, int dstObjStride,   \
                                                   int order, int count) {                                       \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, buffer), checkCount(count), checkSize(order),    \
                                     checkStride<T>(srcObjStride), checkStride<T>(dstObjStride),                \
                                     checkShift<T>(srcShift), checkShift<T>(dstShift));                         \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (order == 1)                                                                                          \
            return invertScalars<T>(count, [&](int k) {                                                          \
                return std::pair{byteOffset(ppSrc[0], srcShift + Off(k) * srcObjStride),                        \
                                 byteOffset(ppDst[0], dstShift + Off(k) * dstObjStride)};                       \
            });                                                                                                  \
        if (!onCallingThread(order, count, 20000))                                                               \
            return h9_ownOMP_qelmInvert_ma_##tn##_P(ppSrc, srcShift, srcObjStride, buffer, ppDst, dstShift,      \
                                                    dstObjStride, order, count);                                 \
        return h9_ownqelmInvert_ma_##tn##_P(ppSrc, srcShift, srcObjStride, order, buffer, ppDst, dstShift,       \
                                            dstObjStride, count);                                                \
    }

// The first argument is pasted into the names of the entries and of the kernels and drivers they
// call, so it must agree with the element type beside it. The last argument applies solely to the
// _L entry with contiguous elements; the other array paths use 20000. For float matrices of order
// 4 that entry keeps up to 5000 objects on the calling thread (2 * 4 * 5000 = 40000), but 2500
// once either element stride is wider. For double both limits are equal, so contiguity affects
// just the choice of kernel.
QEL_INV_ENTRIES(32f, float, 40000)
QEL_INV_ENTRIES(64f, double, 20000)
