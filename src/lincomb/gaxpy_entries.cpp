// Gaxpy entry functions: null pointers, count (arrays), sizes, the two length
// matches (x before y), strides, shifts; then the work measure of the group.
#include "entries.h"
#include "lincomb/gaxpy.h"
#include "lincomb/lincomb_params.h"

// Stamps the extern "C" entries for one matrix applied to a single vector (mv), to an array of x
// sharing one y (mvav) and to arrays of both x and y (mva). Each entry runs its checks, returns
// early on a failing status, and otherwise passes views of A, x, y and dst to lc::gaxpyCall with
// an object count, a contiguity flag and a work measure. Macro arguments containing commas travel
// in parentheses, because braces and angle brackets do not protect commas from the preprocessor.
// LC_UNPAREN strips them from the check list, which must become separate function arguments.
#define LC_UNPAREN(...) __VA_ARGS__

// count, the sizes and the matches; mv has no count.
#define LC_GAXPY_SIZES checkSize(width, height, src2Len, src3Len), lc::checkMatch(src2Len, width), \
                       lc::checkMatch(src3Len, height)

// F selects the parameter list and sfx ends the name, so mvav, 32f and _L give
// h9_qelmGaxpy_mvav_32f_L. The null list keeps its parentheses because they become the call
// parentheses of checkNotNull. The order of the checks argument is the order in which firstError
// receives them, so moving one can change the status a caller sees when several arguments are bad.
// The views are formed only after the checks have passed.
#define LC_GAXPY_ENTRY(g, F, sfx, tn, T, kind, nulls, checks, A, X, Yv, D, contig, cnt, measure)               \
    extern "C" QelResult h9_qelmGaxpy_##g##_##tn##sfx(LC_PARAMS_Gaxpy_##g##_##F(T)) {                     \
        using namespace qel;                                                                            \
        if (const QelResult s = firstError(checkNotNull nulls, LC_UNPAREN checks); s != qelOk) return s; \
        return lc::gaxpyCall<lc::OrderKind::kind>(A, X, Yv, D, width, height, cnt, contig, measure);   \
    }

// The view is built from the entry's own parameter names, picked up where the macro expands, so it
// fits only entries whose list has pSrc1 and both src1 strides.
#define LC_STRIDED_A(T) (MatS<const T>{pSrc1, src1RowStride, src1ElemStride})
// The pointer form has a shift but no row stride, so the view is given the width as well.
#define LC_POINTER_A(T) (MatP<const T>{ppSrc1, src1Shift, width})

// The matches tie x to the width and y to the height: a matrix of width 4 and height 3 needs
// src2Len 4 and src3Len 3. lc::One presents a single vector where the array groups pass a vector
// array, and the count is fixed at 1. The measure is 0 whatever the matrix size. src1RowStride is
// checked but left out of unitStrides, so padding between rows does not rule out the contiguous
// path. The _P form has no element strides to test and passes false.
#define LC_MV(tn, T)                                                                                     \
    LC_GAXPY_ENTRY(mv, S, , tn, T, General, (pSrc1, pSrc2, pSrc3, pDst),                                 \
                   (LC_GAXPY_SIZES,                                                                       \
                    checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, src3ElemStride, dstElemStride)), \
                   LC_STRIDED_A(T), (lc::One<VecS<const T>>{{pSrc2, src2ElemStride}}),                       \
                   (lc::One<VecS<const T>>{{pSrc3, src3ElemStride}}), (lc::One<VecS<T>>{{pDst, dstElemStride}}), \
                   (lc::unitStrides<T>(src1ElemStride, src2ElemStride, src3ElemStride, dstElemStride)), 1, 0) \
    LC_GAXPY_ENTRY(mv, P, _P, tn, T, General, (ppSrc1, ppSrc2, ppSrc3, ppDst),                           \
                   (LC_GAXPY_SIZES, checkShift<T>(src1Shift, src2Shift, src3Shift, dstShift)), LC_POINTER_A(T), \
                   (lc::One<VecP<const T>>{{ppSrc2, src2Shift}}), (lc::One<VecP<const T>>{{ppSrc3, src3Shift}}), \
                   (lc::One<VecP<T>>{{ppDst, dstShift}}), false, 1, 0)

// mvav: measure width*count + height*(count + 1).
#define LC_MVAV_MEASURE (lc::measureOf(width, count) + lc::measureOf(height, std::int64_t{count} + 1))
// One y serves every object, hence lc::One for src3 in all three forms and the GeneralY2 order.
// The measure counts y once and dst once per object: width 4, height 3 and count 10 give 4*10 +
// 3*11 = 73. Count is widened before 1 is added, so the largest int does not overflow. Object
// strides are checked but not part of the contiguity flag, so gaps between vectors are allowed.
#define LC_MVAV(tn, T)                                                                                   \
    LC_GAXPY_ENTRY(mvav, S, , tn, T, GeneralY2, (pSrc1, pSrc2, pSrc3, pDst),                             \
                   (checkCount(count), LC_GAXPY_SIZES,                                                    \
                    checkStride<T>(src1RowStride, src1ElemStride, src2ObjStride, src2ElemStride, src3ElemStride, \
                                   dstObjStride, dstElemStride)),                                         \
                   LC_STRIDED_A(T), (VecArrS<const T>{pSrc2, src2ObjStride, src2ElemStride}),                \
                   (lc::One<VecS<const T>>{{pSrc3, src3ElemStride}}),                                     \
                   (VecArrS<T>{pDst, dstObjStride, dstElemStride}),                                       \
                   (lc::unitStrides<T>(src1ElemStride, src2ElemStride, src3ElemStride, dstElemStride)),   \
                   count, LC_MVAV_MEASURE)                                                                       \
    LC_GAXPY_ENTRY(mvav, L, _L, tn, T, GeneralY2, (pSrc1, ppSrc2, pSrc3, ppDst),                         \
                   (checkCount(count), LC_GAXPY_SIZES,                                                    \
                    checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, src3ElemStride, dstElemStride), \
                    checkShift<T>(src2Shift, dstShift)),                                                  \
                   LC_STRIDED_A(T), (VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}),                   \
                   (lc::One<VecS<const T>>{{pSrc3, src3ElemStride}}),                                     \
                   (VecArrL<T>{ppDst, dstShift, dstElemStride}),                                          \
                   (lc::unitStrides<T>(src1ElemStride, src2ElemStride, src3ElemStride, dstElemStride)),   \
                   count, LC_MVAV_MEASURE)                                                                       \
    LC_GAXPY_ENTRY(mvav, P, _P, tn, T, GeneralY2, (ppSrc1, ppSrc2, ppSrc3, ppDst),                       \
                   (checkCount(count), LC_GAXPY_SIZES, checkStride<T>(src2ObjStride, dstObjStride),       \
                    checkShift<T>(src1Shift, src2Shift, dstShift, src3Shift)),                            \
                   LC_POINTER_A(T), (VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}),                    \
                   (lc::One<VecP<const T>>{{ppSrc3, src3Shift}}), (VecArrP<T>{ppDst, dstShift, dstObjStride}), \
                   false, count, LC_MVAV_MEASURE)

// mva: measure count*(width + 2*height).
#define LC_MVA_MEASURE lc::measureOf(count, std::int64_t{width} + 2 * std::int64_t{height})
// Each object has its own y, so src3 becomes a vector array and its object stride or shift joins
// the checks. The measure therefore counts height twice per object, for y and dst: width 4, height
// 3 and count 10 give 10*(4 + 6) = 100.
#define LC_MVA(tn, T)                                                                                    \
    LC_GAXPY_ENTRY(mva, S, , tn, T, General, (pSrc1, pSrc2, pSrc3, pDst),                                \
                   (checkCount(count), LC_GAXPY_SIZES,                                                    \
                    checkStride<T>(src1RowStride, src1ElemStride, src2ObjStride, src2ElemStride, src3ObjStride, \
                                   src3ElemStride, dstObjStride, dstElemStride)),                         \
                   LC_STRIDED_A(T), (VecArrS<const T>{pSrc2, src2ObjStride, src2ElemStride}),                \
                   (VecArrS<const T>{pSrc3, src3ObjStride, src3ElemStride}),                              \
                   (VecArrS<T>{pDst, dstObjStride, dstElemStride}),                                       \
                   (lc::unitStrides<T>(src1ElemStride, src2ElemStride, src3ElemStride, dstElemStride)),   \
                   count, LC_MVA_MEASURE)                                                                        \
    LC_GAXPY_ENTRY(mva, L, _L, tn, T, General, (pSrc1, ppSrc2, ppSrc3, ppDst),                           \
                   (checkCount(count), LC_GAXPY_SIZES,                                                    \
                    checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, src3ElemStride, dstElemStride), \
                    checkShift<T>(src2Shift, src3Shift, dstShift)),                                       \
                   LC_STRIDED_A(T), (VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}),                   \
                   (VecArrL<const T>{ppSrc3, src3Shift, src3ElemStride}),                                 \
                   (VecArrL<T>{ppDst, dstShift, dstElemStride}),                                          \
                   (lc::unitStrides<T>(src1ElemStride, src2ElemStride, src3ElemStride, dstElemStride)),   \
                   count, LC_MVA_MEASURE)                                                                        \
    LC_GAXPY_ENTRY(mva, P, _P, tn, T, General, (ppSrc1, ppSrc2, ppSrc3, ppDst),                          \
                   (checkCount(count), LC_GAXPY_SIZES, checkStride<T>(src2ObjStride, src3ObjStride, dstObjStride), \
                    checkShift<T>(src1Shift, src2Shift, dstShift, src3Shift)),                            \
                   LC_POINTER_A(T), (VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}),                    \
                   (VecArrP<const T>{ppSrc3, src3Shift, src3ObjStride}),                                  \
                   (VecArrP<T>{ppDst, dstShift, dstObjStride}), false, count, LC_MVA_MEASURE)

// The tag goes only into the function name and the type only into the code, so the two must be
// kept in step by hand.
LC_MV(32f, float)
LC_MV(64f, double)
LC_MVAV(32f, float)
LC_MVAV(64f, double)
LC_MVA(32f, float)
LC_MVA(64f, double)
