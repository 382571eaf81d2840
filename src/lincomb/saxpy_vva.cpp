// Saxpy of one vector and a vector array: dst_k = (src1*scale) + src2_k, the
// same src1 for every k. Measure len*(2*count + 1).
#include "lincomb/combine_arrays.h"

// Stamps the strided, object-pointer (_L) and element-pointer (_P) entries that combine one src1
// with every vector of src2. lc::One lets the single src1 stand where an array view is expected,
// so it has an element stride or a shift but no object stride. The contiguity flag looks at
// element strides alone, so gaps between vectors are allowed, and _P passes false because it has
// no element strides. The measure counts src1 once and src2 and dst once per object: len 100 and
// count 10 give 100*21 = 2100.
#define LC_VVA(Op, tn, T)                                                                                    \
    LC_COMBINE_ENTRY(Op, vva, S, , tn, T, (pSrc1, pSrc2, pDst),                                              \
                     (checkStride<T>(src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride, dstElemStride)), \
                     (lc::One<VecS<const T>>{{pSrc1, src1ElemStride}}),                                      \
                     (VecArrS<const T>{pSrc2, src2ObjStride, src2ElemStride}),                               \
                     (VecArrS<T>{pDst, dstObjStride, dstElemStride}),                                        \
                     (lc::unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)),                    \
                     lc::measureOf(len, 2 * std::int64_t{count} + 1))                                        \
    LC_COMBINE_ENTRY(Op, vva, L, _L, tn, T, (pSrc1, ppSrc2, ppDst),                                          \
                     (checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),                         \
                      checkShift<T>(src2Shift, dstShift)),                                                   \
                     (lc::One<VecS<const T>>{{pSrc1, src1ElemStride}}),                                      \
                     (VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}),                                  \
                     (VecArrL<T>{ppDst, dstShift, dstElemStride}),                                           \
                     (lc::unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)),                    \
                     lc::measureOf(len, 2 * std::int64_t{count} + 1))                                        \
    LC_COMBINE_ENTRY(Op, vva, P, _P, tn, T, (ppSrc1, ppSrc2, ppDst),                                         \
                     (checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)), \
                     (lc::One<VecP<const T>>{{ppSrc1, src1Shift}}),                                          \
                     (VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}),                                   \
                     (VecArrP<T>{ppDst, dstShift, dstObjStride}), false,                                     \
                     lc::measureOf(len, 2 * std::int64_t{count} + 1))

// LC_VVA is handed over by name without arguments, so it expands only once LC_BOTH_TYPES supplies
// them. Its parameters must therefore stay in the order Op, tn, T.
LC_BOTH_TYPES(LC_VVA, Saxpy)
