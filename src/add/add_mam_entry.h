// Entry functions of a matrix array with one matrix (sums mam, mat, tam,
// tat; differences mam, mat, tam, tat and, with the single matrix first,
// mma, mta, tma, tta): checks in each form's order, then the work measure
// chooses between the single-thread kernel and the parallel driver.
#pragma once
#include "add_mam_kernels.h"
#include "add_route.h"
#include "checks.h"
#include "forms.h"

namespace qel {

// Elements read and written: a source and a destination matrix per object
// and the single matrix once, as a 32-bit product that wraps. A wrapped,
// negative measure stays on the calling thread.
inline std::int32_t workMeasure(int width, int height, int count) {
    return wrapMul(wrapMul(width, height), wrapAdd(wrapMul(2, count), 1));
}

// Strided form: null, count, then strides and sizes in the group's order.
template <class T, bool StridesFirst, auto Contiguous, auto General, auto Driver>
QelResult enterStrided(QEL_MAM_ARGS_S(T)) {
    const QelResult strides = checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride, src2RowStride,
                                             src2ElemStride, dstObjStride, dstRowStride, dstElemStride);
    const QelResult sizes = checkSize(width, height);
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), StridesFirst ? strides : sizes,
                                 StridesFirst ? sizes : strides);
        s != qelOk)
        return s;
    return routeStrided(
        workMeasure(width, height, count), unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
        [&] {
            return Contiguous(src1, src1ObjStride, src1RowStride, src2, src2RowStride, dst, dstObjStride,
                              dstRowStride, width, height, count);
        },
        [&] {
            return General(src1, src1ObjStride, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride,
                           dst, dstObjStride, dstRowStride, dstElemStride, width, height, count);
        },
        [&] {
            return Driver(src1, src1ObjStride, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride,
                          dst, dstObjStride, dstRowStride, dstElemStride, width, height, count);
        });
}

// Object-pointer form: null, count, sizes, strides, shifts.
template <class T, auto Contiguous, auto General, auto Driver>
QelResult enterObjects(QEL_MAM_ARGS_L(T)) {
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                                 checkStride<T>(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                                dstRowStride, dstElemStride),
                                 checkShift<T>(src1Shift, dstShift));
        s != qelOk)
        return s;
    return routeObjects(
        workMeasure(width, height, count), unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
        [&] {
            return Contiguous(src1, src1Shift, src1RowStride, src2, src2RowStride, dst, dstShift, dstRowStride,
                              width, height, count);
        },
        [&] {
            return General(src1, src1Shift, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst,
                           dstShift, dstRowStride, dstElemStride, width, height, count);
        },
        [&] {
            return Driver(src1, src1Shift, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst,
                          dstShift, dstRowStride, dstElemStride, width, height, count);
        });
}

// Element-pointer form: null, count, sizes, object strides, shifts.
template <class T, auto Kernel, auto Driver>
QelResult enterElements(QEL_MAM_ARGS_P(T)) {
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                                 checkStride<T>(src1ObjStride, dstObjStride),
                                 checkShift<T>(src1Shift, src2Shift, dstShift));
        s != qelOk)
        return s;
    auto callee = workMeasure(width, height, count) < kElementLimit ? Kernel : Driver;
    return callee(src1, src1Shift, src1ObjStride, src2, src2Shift, dst, dstShift, dstObjStride, width, height, count);
}

}  // namespace qel


// The strided mam functions, the only ones with no transposed operand, test
// strides before sizes.
#define QEL_MAM_ENTRIES(op, T, tn, grp, Tr1, Tr2)                                                              \
    extern "C" QelResult h9_qelm##op##_##grp##_##tn(QEL_MAM_ARGS_S(T)) {                                      \
        return qel::enterStrided<T, !(Tr1) && !(Tr2), h9_ownqelm##op##_##grp##_##tn, h9_ownqelm##op##_##grp##_##tn##_S2, \
                                 h9_ownOMP_qelm##op##_##grp##_##tn>(                                          \
            src1, src1ObjStride, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst,  \
            dstObjStride, dstRowStride, dstElemStride, width, height, count);                              \
    }                                                                                                      \
    extern "C" QelResult h9_qelm##op##_##grp##_##tn##_L(QEL_MAM_ARGS_L(T)) {                                  \
        return qel::enterObjects<T, h9_ownqelm##op##_##grp##_##tn##_L, h9_ownqelm##op##_##grp##_##tn##_LS2,      \
                                 h9_ownOMP_qelm##op##_##grp##_##tn##_L>(                                      \
            src1, src1Shift, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst,      \
            dstShift, dstRowStride, dstElemStride, width, height, count);                                  \
    }                                                                                                      \
    extern "C" QelResult h9_qelm##op##_##grp##_##tn##_P(QEL_MAM_ARGS_P(T)) {                                  \
        return qel::enterElements<T, h9_ownqelm##op##_##grp##_##tn##_P, h9_ownOMP_qelm##op##_##grp##_##tn##_P>(  \
            src1, src1Shift, src1ObjStride, src2, src2Shift, dst, dstShift, dstObjStride, width, height,   \
            count);                                                                                        \
    }

