// Saxpy and LComb of a vector array and one vector: dst_k from src1_k and the
// same src2 for every k. Measure len*(2*count + 1).
#include "lincomb/combine_arrays.h"

// Three entry forms for one operation and type. src2 is a single vector, so it has no object
// stride to check and is wrapped in lc::One to be indexed by k like the arrays. The measure counts
// src1 and dst once per vector and src2 once: len 4 and count 10 give 4 * 21 = 84, with count
// widened before doubling. The parentheses around each view keep the commas inside its braces from
// splitting macro arguments. _P passes false for contig because its elements are reached through
// pointers and have no stride to test.
#define LC_VAV(Op, tn, T)                                                                                    \
    LC_COMBINE_ENTRY(Op, vav, S, , tn, T, (pSrc1, pSrc2, pDst),                                              \
                     (checkStride<T>(src1ObjStride, src1ElemStride, src2ElemStride, dstObjStride, dstElemStride)), \
                     (VecArrS<const T>{pSrc1, src1ObjStride, src1ElemStride}),                               \
                     (lc::One<VecS<const T>>{{pSrc2, src2ElemStride}}),                                      \
                     (VecArrS<T>{pDst, dstObjStride, dstElemStride}),                                        \
                     (lc::unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)),                    \
                     lc::measureOf(len, 2 * std::int64_t{count} + 1))                                        \
    LC_COMBINE_ENTRY(Op, vav, L, _L, tn, T, (ppSrc1, pSrc2, ppDst),                                          \
                     (checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),                         \
                      checkShift<T>(src1Shift, dstShift)),                                                   \
                     (VecArrL<const T>{ppSrc1, src1Shift, src1ElemStride}),                                  \
                     (lc::One<VecS<const T>>{{pSrc2, src2ElemStride}}),                                      \
                     (VecArrL<T>{ppDst, dstShift, dstElemStride}),                                           \
                     (lc::unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)),                    \
                     lc::measureOf(len, 2 * std::int64_t{count} + 1))                                        \
    LC_COMBINE_ENTRY(Op, vav, P, _P, tn, T, (ppSrc1, ppSrc2, ppDst),                                         \
                     (checkStride<T>(src1ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)), \
                     (VecArrP<const T>{ppSrc1, src1Shift, src1ObjStride}),                                   \
                     (lc::One<VecP<const T>>{{ppSrc2, src2Shift}}),                                          \
                     (VecArrP<T>{ppDst, dstShift, dstObjStride}), false,                                     \
                     lc::measureOf(len, 2 * std::int64_t{count} + 1))

// Expands to h9_qelmSaxpy_vav_32f and _64f, each with its _L and _P forms. The operation name is
// pasted into the LC_PARAMS_ and LC_RULE_ macro names, so a new operation needs both before it can
// be listed here.
LC_BOTH_TYPES(LC_VAV, Saxpy)
LC_BOTH_TYPES(LC_VAV, LComb)
