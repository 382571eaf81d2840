// Cross products: two single 3-vectors (vv), an array with one vector (vav),
// one vector with an array (vva) and two arrays (vava). Each array group and
// form tests null pointers first, then count, strides and shifts in its own
// order. The measures are 2 * count (vav, vva: alone up to 19999) and
// 3 * count (vava: up to 20000), the 32f object-pointer forms up to 39999 and
// 40000; vva_64f_P never forks.
#include "entries.h"
#include "vecops/vecops_cross.h"

namespace qel::vec {
namespace {

// Both branches compute the same three formulas, so with separate memory they give equal values.
// They differ only in when the sources are read relative to the writes, which matters once pDst
// overlaps a source.
template <class T>
QelResult crossVv(const T* pSrc1, int src1ElemStride, const T* pSrc2, int src2ElemStride, T* pDst, int dstElemStride) {
    // Checks come before a view is built, so a rejected call returns with pDst untouched. The
    // element type is spelled out for checkStride because the strides are plain ints from which T
    // cannot be deduced.
    if (const QelResult s = firstError(checkNotNull(pSrc1, pSrc2, pDst),
                                       checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride));
        s != qelOk)
        return s;
    // With all three strides equal to the element size, the six inputs are read before the first
    // write, so pDst may be pSrc1 or pSrc2: (1,2,3) x (4,5,6) in place gives (-3,6,-3). The
    // strided branch stores c0 before reading for c1, so with pDst on pSrc1 at equal strides the
    // same input gives (-3,30,-135). Swapping the branches or merging them would change results
    // for overlapping calls.
    if (unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride))
        crossObjects(RunOne<const T>{pSrc1}, RunOne<const T>{pSrc2}, RunOne<T>{pDst}, 1);
    else
        crossInterleaved(VecS<const T>{pSrc1, src1ElemStride}, VecS<const T>{pSrc2, src2ElemStride},
                         VecS<T>{pDst, dstElemStride});
    // Success depends on the arguments alone; a product that overflows to infinity or gives NaN is
    // stored and still returns qelOk.
    return qelOk;
}

// Each operand is an array of three element pointers plus one byte shift, so there is no stride to
// compare and no dense branch to choose.
template <class T>
QelResult crossVvP(const T* const* ppSrc1, int src1Shift, const T* const* ppSrc2, int src2Shift, T* const* ppDst,
                   int dstShift) {
    // Same pattern as crossVv, with shifts in place of strides.
    if (const QelResult s =
            firstError(checkNotNull(ppSrc1, ppSrc2, ppDst), checkShift<T>(src1Shift, src2Shift, dstShift));
        s != qelOk)
        return s;
    // Pointers and inputs are fetched again for every result element. If a destination element is
    // also a source element, c0 still uses the old values, while c1 and c2 may see results already
    // stored.
    crossInterleaved(VecP<const T>{ppSrc1, src1Shift}, VecP<const T>{ppSrc2, src2Shift}, VecP<T>{ppDst, dstShift});
    return qelOk;
}

}  // namespace
}  // namespace qel::vec

// The type tag is pasted into the symbol because extern "C" functions cannot be overloaded: 32f
// yields h9_qelmCrossProduct_vv_32f and the same name with _P. Both forward directly, since one
// product has no count to check or work to split.
#define QEL_CROSS_VV(tn, T)                                                                                    \
    extern "C" QelResult h9_qelmCrossProduct_vv_##tn(const T* pSrc1, int src1ElemStride, const T* pSrc2,       \
                                                     int src2ElemStride, T* pDst, int dstElemStride) {         \
        return qel::vec::crossVv(pSrc1, src1ElemStride, pSrc2, src2ElemStride, pDst, dstElemStride);           \
    }                                                                                                          \
    extern "C" QelResult h9_qelmCrossProduct_vv_##tn##_P(const T* const* ppSrc1, int src1Shift,                \
                                                         const T* const* ppSrc2, int src2Shift, T* const* ppDst, \
                                                         int dstShift) {                                       \
        return qel::vec::crossVvP(ppSrc1, src1Shift, ppSrc2, src2Shift, ppDst, dstShift);                      \
    }

// The name count is resolved where the macro expands, so it must be a parameter there. A count of
// 9999 measures 19998 and stays within 19999; 10000 measures 20000 and exceeds it. The product
// wraps at 32 bits, so 1073741824 gives -2147483648.
#define QEL_MEASURE_2 vec::measureCross(2, count)
// Under the limit of 20000, a count of 6666 measures 19998 and stays on the calling thread, while
// 6667 measures 20001 and goes to the driver.
#define QEL_MEASURE_3 vec::measureCross(3, count)

// The order inside each parenthesised check list decides which error a call with several bad
// arguments returns: with a bad stride and a bad count, vav reports the stride, vva and vava the
// count. Keep the orders as they are, and keep the parentheses, which pass the list as one macro
// argument. The empty argument after S leaves that form without a suffix. limit2L and limit3L
// reach only the L forms, and VVA_P_ENTRY replaces the entry macro for vva_P alone.
#define QEL_CROSS_ARRAYS(tn, T, limit2L, limit3L, VVA_P_ENTRY)                                                   \
    QEL_VEC_ENTRY(cross_vav, tn, T, S, ,                                                                      \
                    (checkNotNull(pSrc1, pSrc2, pDst),                                                         \
                     checkStride<T>(src1ObjStride, src1ElemStride, src2ElemStride, dstObjStride, dstElemStride), \
                     checkCount(count)),                                                                       \
                    QEL_MEASURE_2, 19999)                                                                      \
    QEL_VEC_ENTRY(cross_vav, tn, T, L, _L,                                                                    \
                    (checkNotNull(ppSrc1, pSrc2, ppDst), checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride), \
                     checkShift<T>(src1Shift, dstShift), checkCount(count)),                                   \
                    QEL_MEASURE_2, limit2L)                                                                    \
    QEL_VEC_ENTRY(cross_vav, tn, T, P, _P,                                                                    \
                    (checkNotNull(ppSrc1, ppSrc2, ppDst), checkStride<T>(src1ObjStride, dstObjStride),         \
                     checkCount(count), checkShift<T>(src1Shift, src2Shift, dstShift)),                        \
                    QEL_MEASURE_2, 19999)                                                                      \
    QEL_VEC_ENTRY(cross_vva, tn, T, S, ,                                                                      \
                    (checkNotNull(pSrc1, pSrc2, pDst), checkCount(count),                                      \
                     checkStride<T>(src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride, dstElemStride)), \
                    QEL_MEASURE_2, 19999)                                                                      \
    QEL_VEC_ENTRY(cross_vva, tn, T, L, _L,                                                                    \
                    (checkNotNull(pSrc1, ppSrc2, ppDst), checkCount(count),                                    \
                     checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride), checkShift<T>(src2Shift, dstShift)), \
                    QEL_MEASURE_2, limit2L)                                                                    \
    VVA_P_ENTRY(cross_vva, tn, T, P, _P,                                                                    \
                    (checkNotNull(ppSrc1, ppSrc2, ppDst), checkCount(count),                                   \
                     checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)), \
                    QEL_MEASURE_2, 19999)                                                                      \
    QEL_VEC_ENTRY(cross_vava, tn, T, S, ,                                                                     \
                    (checkNotNull(pSrc1, pSrc2, pDst), checkCount(count),                                      \
                     checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride, \
                                    dstElemStride)),                                                           \
                    QEL_MEASURE_3, 20000)                                                                      \
    QEL_VEC_ENTRY(cross_vava, tn, T, L, _L,                                                                   \
                    (checkNotNull(ppSrc1, ppSrc2, ppDst), checkCount(count),                                   \
                     checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),                            \
                     checkShift<T>(src1Shift, src2Shift, dstShift)),                                           \
                    QEL_MEASURE_3, limit3L)                                                                    \
    QEL_VEC_ENTRY(cross_vava, tn, T, P, _P,                                                                   \
                    (checkNotNull(ppSrc1, ppSrc2, ppDst), checkCount(count),                                   \
                     checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),                               \
                     checkShift<T>(src1Shift, src2Shift, dstShift)),                                           \
                    QEL_MEASURE_3, 20000)

// Tag and element type must agree, as the macros do not tie one to the other. In the array groups
// below, the type also sets the L limits: a vav_L call with count 15000 measures 30000, which
// stays on the calling thread for 32f but goes to the driver for 64f.
QEL_CROSS_VV(32f, float)
QEL_CROSS_VV(64f, double)

// vva_64f_P has no driver: it never forks.
QEL_CROSS_ARRAYS(32f, float, 39999, 40000, QEL_VEC_ENTRY)
QEL_CROSS_ARRAYS(64f, double, 19999, 20000, QEL_CROSS_ENTRY_ALONE)
