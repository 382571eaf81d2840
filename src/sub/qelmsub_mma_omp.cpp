// Parallel drivers of one matrix minus a matrix array (mma, mta, tma, tta):
// each thread runs the single-thread kernel on its slice of src2 and dst; the
// single matrix src1 is shared.
#include "add/add_mam_entry.h"
#include "parallel.h"
#include "sub_mma.h"

namespace qel {
namespace {

// Strided form: slices move the array bases by first * objStride.
template <class T, auto Contiguous, auto General>
QelResult splitOneStrided(QEL_MMA_ARGS_S(T)) {
    const bool dense = unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride);
    const T* const whole2 = src2;
    T* const wholeD = dst;
    return parallelSplit(count, [&](int first, int count) {
        const T* src2 = byteOffset(whole2, static_cast<Off>(first) * src2ObjStride);
        T* dst = byteOffset(wholeD, static_cast<Off>(first) * dstObjStride);
        (void)(dense ? Contiguous(QEL_MMA_PASS_C) : General(QEL_MMA_PASS_S));
    });
}

// Object-pointer form: slices start at pointer entry `first`.
template <class T, auto Contiguous, auto General>
QelResult splitOneObjects(QEL_MMA_ARGS_L(T)) {
    const bool dense = unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride);
    const T* const* const whole2 = src2;
    T* const* const wholeD = dst;
    return parallelSplit(count, [&](int first, int count) {
        const T* const* src2 = whole2 + first;
        T* const* dst = wholeD + first;
        (void)(dense ? Contiguous(QEL_MMA_PASS_LC) : General(QEL_MMA_PASS_L));
    });
}

// Element-pointer form: slices move the array shifts by first * objStride, a
// 32-bit offset like every offset inside an operand.
template <class T, auto Kernel>
QelResult splitOneElements(QEL_MMA_ARGS_P(T)) {
    const int shift2 = src2Shift, shiftD = dstShift;
    return parallelSplit(count, [&](int first, int count) {
        const int src2Shift = wrapAdd(shift2, wrapMul(first, src2ObjStride));
        const int dstShift = wrapAdd(shiftD, wrapMul(first, dstObjStride));
        (void)Kernel(QEL_MMA_PASS_P);
    });
}

}  // namespace
}  // namespace qel

#define QEL_MMA_DRIVERS(T, tn, grp, ...)                                                                    \
    QelResult h9_ownOMP_qelmSub_##grp##_##tn(QEL_MMA_ARGS_S(T)) {                                           \
        return qel::splitOneStrided<T, h9_ownqelmSub_##grp##_##tn, h9_ownqelmSub_##grp##_##tn##_S2>(        \
            QEL_MMA_PASS_S);                                                                                \
    }                                                                                                       \
    QelResult h9_ownOMP_qelmSub_##grp##_##tn##_L(QEL_MMA_ARGS_L(T)) {                                       \
        return qel::splitOneObjects<T, h9_ownqelmSub_##grp##_##tn##_L, h9_ownqelmSub_##grp##_##tn##_LS2>(   \
            QEL_MMA_PASS_L);                                                                                \
    }                                                                                                       \
    QelResult h9_ownOMP_qelmSub_##grp##_##tn##_P(QEL_MMA_ARGS_P(T)) {                                       \
        return qel::splitOneElements<T, h9_ownqelmSub_##grp##_##tn##_P>(QEL_MMA_PASS_P);                   \
    }

QEL_MMA_GROUPS(QEL_MMA_DRIVERS)
