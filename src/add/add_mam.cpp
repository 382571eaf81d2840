// Entry functions of a matrix array plus one matrix (mam, mat, tam, tat): the
// checks in each form's order, then the work measure chooses between the
// single-thread kernel and the parallel driver.
#include "add_mam_entry.h"
#include "entries.h"

// The strided mam functions, the only ones with no transposed operand, test
// strides before sizes.
#define QEL_MAM_ENTRIES(T, tn, grp, Tr1, Tr2)                                                              \
    extern "C" QelResult h9_qelmAdd_##grp##_##tn(QEL_MAM_ARGS_S(T)) {                                      \
        return qel::enterStrided<T, !(Tr1) && !(Tr2), h9_ownqelmAdd_##grp##_##tn, h9_ownqelmAdd_##grp##_##tn##_S2, \
                                 h9_ownOMP_qelmAdd_##grp##_##tn>(                                          \
            src1, src1ObjStride, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst,  \
            dstObjStride, dstRowStride, dstElemStride, width, height, count);                              \
    }                                                                                                      \
    extern "C" QelResult h9_qelmAdd_##grp##_##tn##_L(QEL_MAM_ARGS_L(T)) {                                  \
        return qel::enterObjects<T, h9_ownqelmAdd_##grp##_##tn##_L, h9_ownqelmAdd_##grp##_##tn##_LS2,      \
                                 h9_ownOMP_qelmAdd_##grp##_##tn##_L>(                                      \
            src1, src1Shift, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst,      \
            dstShift, dstRowStride, dstElemStride, width, height, count);                                  \
    }                                                                                                      \
    extern "C" QelResult h9_qelmAdd_##grp##_##tn##_P(QEL_MAM_ARGS_P(T)) {                                  \
        return qel::enterElements<T, h9_ownqelmAdd_##grp##_##tn##_P, h9_ownOMP_qelmAdd_##grp##_##tn##_P>(  \
            src1, src1Shift, src1ObjStride, src2, src2Shift, dst, dstShift, dstObjStride, width, height,   \
            count);                                                                                        \
    }

QEL_MAM_GROUPS(QEL_MAM_ENTRIES)
