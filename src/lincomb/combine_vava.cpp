// Saxpy and LComb of two vector arrays, vector by vector. Measure 3*len*count.
#include "lincomb/combine_arrays.h"

// Unlike the vav group, src2 advances with k, so it brings its own object stride or shift into the
// checks, and the measure counts three full arrays: len 4 and count 10 give 120. The contig test
// looks at element strides alone. Gaps between vectors are a separate question, settled by
// denseArray in combineContiguous: for float and len 5 an object stride of 20 bytes is dense,
// while 32 is not. The form letter also reaches combineLimit, where L sets the list flag and S and
// P leave it false.
#define LC_VAVA(Op, tn, T)                                                                                   \
    LC_COMBINE_ENTRY(Op, vava, S, , tn, T, (pSrc1, pSrc2, pDst),                                             \
                     (checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, src2ElemStride,          \
                                     dstObjStride, dstElemStride)),                                          \
                     (VecArrS<const T>{pSrc1, src1ObjStride, src1ElemStride}),                               \
                     (VecArrS<const T>{pSrc2, src2ObjStride, src2ElemStride}),                               \
                     (VecArrS<T>{pDst, dstObjStride, dstElemStride}),                                        \
                     (lc::unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)),                    \
                     lc::measureOf(3, len, count))                                                           \
    LC_COMBINE_ENTRY(Op, vava, L, _L, tn, T, (ppSrc1, ppSrc2, ppDst),                                        \
                     (checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),                         \
                      checkShift<T>(src1Shift, src2Shift, dstShift)),                                        \
                     (VecArrL<const T>{ppSrc1, src1Shift, src1ElemStride}),                                  \
                     (VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}),                                  \
                     (VecArrL<T>{ppDst, dstShift, dstElemStride}),                                           \
                     (lc::unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)),                    \
                     lc::measureOf(3, len, count))                                                           \
    LC_COMBINE_ENTRY(Op, vava, P, _P, tn, T, (ppSrc1, ppSrc2, ppDst),                                        \
                     (checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),                            \
                      checkShift<T>(src1Shift, src2Shift, dstShift)),                                        \
                     (VecArrP<const T>{ppSrc1, src1Shift, src1ObjStride}),                                   \
                     (VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}),                                   \
                     (VecArrP<T>{ppDst, dstShift, dstObjStride}), false, lc::measureOf(3, len, count))

// The order of the two sources matters for Saxpy, since scale applies to src1_k and src2_k is
// added unscaled. The LComb line below scales both, so its parameter list has to declare scale1
// and scale2 under exactly those names for the rule macro to find them.
LC_BOTH_TYPES(LC_VAVA, Saxpy)
LC_BOTH_TYPES(LC_VAVA, LComb)
