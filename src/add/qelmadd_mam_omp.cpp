// Parallel drivers of a matrix array plus one matrix (mam, mat, tam, tat):
// one thread-count question, then each thread runs the single-thread kernel
// on its slice of src1 and dst; the single matrix src2 is shared.
#include "add_mam_split.h"

#define QEL_MAM_DRIVERS(T, tn, grp, ...)                                                                  \
    QelResult h9_ownOMP_qelmAdd_##grp##_##tn(QEL_MAM_ARGS_S(T)) {                                         \
        return qel::splitStrided<T, h9_ownqelmAdd_##grp##_##tn, h9_ownqelmAdd_##grp##_##tn##_S2>(         \
            src1, src1ObjStride, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst, \
            dstObjStride, dstRowStride, dstElemStride, width, height, count);                             \
    }                                                                                                     \
    QelResult h9_ownOMP_qelmAdd_##grp##_##tn##_L(QEL_MAM_ARGS_L(T)) {                                     \
        return qel::splitObjects<T, h9_ownqelmAdd_##grp##_##tn##_L, h9_ownqelmAdd_##grp##_##tn##_LS2>(    \
            src1, src1Shift, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst,     \
            dstShift, dstRowStride, dstElemStride, width, height, count);                                 \
    }                                                                                                     \
    QelResult h9_ownOMP_qelmAdd_##grp##_##tn##_P(QEL_MAM_ARGS_P(T)) {                                     \
        return qel::splitElements<T, h9_ownqelmAdd_##grp##_##tn##_P>(src1, src1Shift, src1ObjStride, src2, \
                                                                     src2Shift, dst, dstShift,            \
                                                                     dstObjStride, width, height, count); \
    }

QEL_MAM_GROUPS(QEL_MAM_DRIVERS)
