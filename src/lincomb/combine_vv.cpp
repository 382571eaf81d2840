// Saxpy and LComb of single vectors: checked, then one kernel on this thread.
#include "entries.h"
#include "lincomb/combine.h"
#include "lincomb/lincomb_params.h"

// The name scale is looked up where the macro expands, so the entry's parameter list must declare
// it. Brace initialisation also rejects a narrowing value, such as a double parameter for the
// float rule. combine_arrays.h defines the same macro; keep both alike so single vectors and
// arrays follow one rule.
#define LC_RULE_Saxpy(T) qel::lc::Saxpy<T>{scale}
// The scales bind by position to the members of LComb. With scales 2 and 3 and elements 1 and 10
// the result is 2 + 30 = 32; swapped, it would be 23.
#define LC_RULE_LComb(T) qel::lc::LComb<T>{scale1, scale2}

// There is no count, hence no work measure and no thread split. Unit strides go to combineVector,
// which handles overlap: for float, len 8 and pDst = pSrc1 + 1, the addresses differ by 4 bytes,
// less than 32, so elements go one by one and d[0] is read back as a[1]. Other strides, and the _P
// form, use combineEach with each vector wrapped as an array of one. The kernels return nothing,
// so only the checks can yield an error.
#define LC_VV(Op, tn, T)                                                                                   \
    extern "C" QelResult h9_qelm##Op##_vv_##tn(LC_PARAMS_##Op##_vv_S(T)) {                                \
        using namespace qel;                                                                              \
        if (const QelResult s = firstError(checkNotNull(pSrc1, pSrc2, pDst), checkSize(len),              \
                                           checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride)); \
            s != qelOk)                                                                                   \
            return s;                                                                                     \
        const auto rule = LC_RULE_##Op(T);                                                                \
        if (lc::unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride))                            \
            lc::combineVector(rule, pSrc1, pSrc2, pDst, len);                                             \
        else                                                                                              \
            lc::combineEach(rule, lc::One<VecS<const T>>{{pSrc1, src1ElemStride}},                        \
                            lc::One<VecS<const T>>{{pSrc2, src2ElemStride}},                              \
                            lc::One<VecS<T>>{{pDst, dstElemStride}}, len, 1);                             \
        return qelOk;                                                                                     \
    }                                                                                                     \
    extern "C" QelResult h9_qelm##Op##_vv_##tn##_P(LC_PARAMS_##Op##_vv_P(T)) {                            \
        using namespace qel;                                                                              \
        if (const QelResult s = firstError(checkNotNull(ppSrc1, ppSrc2, ppDst), checkSize(len),           \
                                           checkShift<T>(src1Shift, src2Shift, dstShift));                \
            s != qelOk)                                                                                   \
            return s;                                                                                     \
        lc::combineEach(LC_RULE_##Op(T), lc::One<VecP<const T>>{{ppSrc1, src1Shift}},                     \
                        lc::One<VecP<const T>>{{ppSrc2, src2Shift}}, lc::One<VecP<T>>{{ppDst, dstShift}}, \
                        len, 1);                                                                          \
        return qelOk;                                                                                     \
    }

// Each line defines a strided entry and its _P entry. The types are written out because
// LC_BOTH_TYPES belongs to combine_arrays.h, which is not included here.
LC_VV(Saxpy, 32f, float)
LC_VV(Saxpy, 64f, double)
LC_VV(LComb, 32f, float)
LC_VV(LComb, 64f, double)
