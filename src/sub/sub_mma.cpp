// Entry functions of one matrix minus a matrix array (mma, mta, tma, tta):
// the checks in each form's order, then the work measure and limits of a
// matrix array with one matrix choose between kernel and driver.
#include "add/add_mam_entry.h"
#include "entries.h"
#include "sub_mma.h"

namespace qel {
namespace {

// Strided form: null, count, then strides and sizes in the group's order
// (mma, with no transposed operand, tests strides first).
template <class T, bool StridesFirst, auto Contiguous, auto General, auto Driver>
QelResult enterOneStrided(QEL_MMA_ARGS_S(T)) {
    const QelResult strides = checkStride<T>(src1RowStride, src1ElemStride, src2ObjStride, src2RowStride,
                                             src2ElemStride, dstObjStride, dstRowStride, dstElemStride);
    const QelResult sizes = checkSize(width, height);
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), StridesFirst ? strides : sizes,
                                 StridesFirst ? sizes : strides);
        s != qelOk)
        return s;
    return routeStrided(
        workMeasure(width, height, count), unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
        [&] { return Contiguous(QEL_MMA_PASS_C); }, [&] { return General(QEL_MMA_PASS_S); },
        [&] { return Driver(QEL_MMA_PASS_S); });
}

// Object-pointer form: null, count, sizes, strides, shifts of the arrays.
template <class T, auto Contiguous, auto General, auto Driver>
QelResult enterOneObjects(QEL_MMA_ARGS_L(T)) {
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                                 checkStride<T>(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                dstRowStride, dstElemStride),
                                 checkShift<T>(src2Shift, dstShift));
        s != qelOk)
        return s;
    return routeObjects(
        workMeasure(width, height, count), unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
        [&] { return Contiguous(QEL_MMA_PASS_LC); }, [&] { return General(QEL_MMA_PASS_L); },
        [&] { return Driver(QEL_MMA_PASS_L); });
}

// Element-pointer form: null, count, sizes, object strides, shifts.
template <class T, auto Kernel, auto Driver>
QelResult enterOneElements(QEL_MMA_ARGS_P(T)) {
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                                 checkStride<T>(src2ObjStride, dstObjStride),
                                 checkShift<T>(src1Shift, src2Shift, dstShift));
        s != qelOk)
        return s;
    return routeElements(
        workMeasure(width, height, count), [&] { return Kernel(QEL_MMA_PASS_P); },
        [&] { return Driver(QEL_MMA_PASS_P); });
}

}  // namespace
}  // namespace qel

#define QEL_MMA_ENTRIES(T, tn, grp, Tr1, Tr2)                                                               \
    extern "C" QelResult h9_qelmSub_##grp##_##tn(QEL_MMA_ARGS_S(T)) {                                       \
        return qel::enterOneStrided<T, !(Tr1) && !(Tr2), h9_ownqelmSub_##grp##_##tn,                        \
                                    h9_ownqelmSub_##grp##_##tn##_S2, h9_ownOMP_qelmSub_##grp##_##tn>(       \
            QEL_MMA_PASS_S);                                                                                \
    }                                                                                                       \
    extern "C" QelResult h9_qelmSub_##grp##_##tn##_L(QEL_MMA_ARGS_L(T)) {                                   \
        return qel::enterOneObjects<T, h9_ownqelmSub_##grp##_##tn##_L, h9_ownqelmSub_##grp##_##tn##_LS2,    \
                                    h9_ownOMP_qelmSub_##grp##_##tn##_L>(QEL_MMA_PASS_L);                    \
    }                                                                                                       \
    extern "C" QelResult h9_qelmSub_##grp##_##tn##_P(QEL_MMA_ARGS_P(T)) {                                   \
        return qel::enterOneElements<T, h9_ownqelmSub_##grp##_##tn##_P, h9_ownOMP_qelmSub_##grp##_##tn##_P>( \
            QEL_MMA_PASS_P);                                                                                \
    }

QEL_MMA_GROUPS(QEL_MMA_ENTRIES)
