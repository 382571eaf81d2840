// Parallel drivers of one matrix times a matrix array (mma, mta, tma, tta):
// one thread-count question decides the fork and is the number requested;
// each thread runs the single-thread kernel on its slice of the array
// operand and dst, all sharing the single matrix A.
#include "mul_marr_engine.h"
#include "mul_mma.h"

// Stamps three drivers per group and type, which differ in how a slice starting at object first is
// reached. The contiguous form moves the src2 and dst base pointers by first objects, the _L form
// moves the pointer arrays (first = 3 passes ppSrc2 + 3 and ppDst + 3), and the _P form keeps
// ppSrc2 and ppDst and moves their shifts instead. Object strides go on unchanged, since the
// kernel still steps through n objects itself. The src1 arguments take no offset from first, so
// each slice multiplies by the same matrix. dense is worked out before the split, so one call uses
// one kernel for all slices.
#define QEL_MULMMA_DRIVERS(grp, sgl, tn, T, ...)                                                               \
    extern "C" QelResult h9_ownOMP_qelmMul_##grp##_##tn(QEL_MULMMA_ARGS_S(T)) {                                \
        using namespace qel;                                                                                   \
        const bool dense = mul::denseRows<T>(src1ElemStride, src2ElemStride, dstElemStride);                  \
        return parallelSplit(count, [&](int first, int n) {                                                    \
            const T* s2 = mul::objectAt(pSrc2, first, src2ObjStride);                                          \
            T* d = mul::objectAt(pDst, first, dstObjStride);                                                   \
            if (dense)                                                                                         \
                return h9_ownqelmMul_##grp##_##tn(pSrc1, src1RowStride, src1Width, src1Height, s2,             \
                                                  src2ObjStride, src2RowStride, src2Width, src2Height, d,      \
                                                  dstObjStride, dstRowStride, n);                              \
            return h9_ownqelmMul_##grp##_##tn##_S2(pSrc1, src1RowStride, src1ElemStride, src1Width,            \
                                                   src1Height, s2, src2ObjStride, src2RowStride,               \
                                                   src2ElemStride, src2Width, src2Height, d, dstObjStride,     \
                                                   dstRowStride, dstElemStride, n);                            \
        });                                                                                                    \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmMul_##grp##_##tn##_L(QEL_MULMMA_ARGS_L(T)) {                            \
        using namespace qel;                                                                                   \
        const bool dense = mul::denseRows<T>(src1ElemStride, src2ElemStride, dstElemStride);                  \
        return parallelSplit(count, [&](int first, int n) {                                                    \
            if (dense)                                                                                         \
                return h9_ownqelmMul_##grp##_##tn##_L(pSrc1, src1RowStride, src1Width, src1Height,             \
                                                      ppSrc2 + first, src2Shift, src2RowStride, src2Width,     \
                                                      src2Height, ppDst + first, dstShift, dstRowStride, n);   \
            return h9_ownqelmMul_##grp##_##tn##_LS2(pSrc1, src1RowStride, src1ElemStride, src1Width,           \
                                                    src1Height, ppSrc2 + first, src2Shift, src2RowStride,      \
                                                    src2ElemStride, src2Width, src2Height, ppDst + first,      \
                                                    dstShift, dstRowStride, dstElemStride, n);                 \
        });                                                                                                    \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmMul_##grp##_##tn##_P(QEL_MULMMA_ARGS_P(T)) {                            \
        using namespace qel;                                                                                   \
        return parallelSplit(count, [&](int first, int n) {                                                    \
            return h9_ownqelmMul_##grp##_##tn##_P(ppSrc1, src1Shift, src1Width, src1Height, ppSrc2,            \
                                                  mul::shiftAt(src2Shift, first, src2ObjStride), src2ObjStride, \
                                                  src2Width, src2Height, ppDst,                                \
                                                  mul::shiftAt(dstShift, first, dstObjStride), dstObjStride,   \
                                                  n);                                                          \
        });                                                                                                    \
    }

// Hands the stamping macro to the group list, so an entry there yields the contiguous, _L and _P
// drivers. Names are built by pasting grp and tn, so an entry needs five kernels spelled to match:
// the bare name, _S2, _L, _LS2 and _P. The first and third take no element strides and run when
// the denseRows test holds; _S2 and _LS2 take all three element strides and run otherwise. The _P
// driver has no element strides to test and goes straight to its one kernel. A new group belongs
// in the list, with its kernels declared before this line.
QEL_MULMMA_GROUPS(QEL_MULMMA_DRIVERS)
