// Parallel drivers of a matrix array with one matrix: one thread-count
// question, then each thread runs the single-thread kernel on its slice of
// the arrays; the single matrix is shared.
#pragma once
#include "add_mam_entry.h"
#include "forms.h"
#include "parallel.h"

namespace qel {

// Strided form: slices move the base pointers by first * objStride.
template <class T, auto Contiguous, auto General>
QelResult splitStrided(QEL_MAM_ARGS_S(T)) {
    // Decided once for the whole call, since the element strides are the same in every slice. One
    // differing stride is enough to choose General: float strides 4, 4, 8 are not dense.
    const bool dense = unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride);
    return parallelSplit(count, [&](int first, int n) {
        // The cast precedes the product so that it is formed in Off, not int: first 70000 with
        // stride 40000 gives 2,800,000,000, beyond a 32-bit int.
        const T* s1 = byteOffset(src1, static_cast<Off>(first) * src1ObjStride);
        // Destination objects that overlap one another or src2 would make the sums depend on
        // thread timing.
        T* d = byteOffset(dst, static_cast<Off>(first) * dstObjStride);
        // Contiguous receives no element strides, so it may run only when dense holds. Both calls
        // take the slice length n, not count.
        if (dense)
            (void)Contiguous(s1, src1ObjStride, src1RowStride, src2, src2RowStride, d, dstObjStride, dstRowStride,
                             width, height, n);
        else
            (void)General(s1, src1ObjStride, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, d,
                          dstObjStride, dstRowStride, dstElemStride, width, height, n);
    });
}

// Object-pointer form: slices start at pointer entry `first`.
template <class T, auto Contiguous, auto General>
QelResult splitObjects(QEL_MAM_ARGS_L(T)) {
    const bool dense = unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride);
    // Stepping the pointer arrays by entries leaves both shifts unchanged, because a shift applies
    // within each object. With first 8, the slice's object 0 is the call's object 8. The kernels'
    // statuses are dropped, so the caller sees only what parallelSplit returns.
    return parallelSplit(count, [&](int first, int n) {
        if (dense)
            (void)Contiguous(src1 + first, src1Shift, src1RowStride, src2, src2RowStride, dst + first, dstShift,
                             dstRowStride, width, height, n);
        else
            (void)General(src1 + first, src1Shift, src1RowStride, src1ElemStride, src2, src2RowStride,
                          src2ElemStride, dst + first, dstShift, dstRowStride, dstElemStride, width, height, n);
    });
}

// Element-pointer form: slices move the shifts by first * objStride, a
// 32-bit offset like every offset inside an operand.
template <class T, auto Kernel>
QelResult splitElements(QEL_MAM_ARGS_P(T)) {
    // The pointer tables stay put and only the shifts move: shift 16, stride 64 and first 3 give
    // 16 + 192 = 208. src2Shift is passed as it is, since every slice reads the same matrix.
    return parallelSplit(count, [&](int first, int n) {
        (void)Kernel(src1, wrapAdd(src1Shift, wrapMul(first, src1ObjStride)), src1ObjStride, src2, src2Shift, dst,
                     wrapAdd(dstShift, wrapMul(first, dstObjStride)), dstObjStride, width, height, n);
    });
}

}  // namespace qel


// Defines the strided, _L and _P drivers of one group and type; Add, tam, 32f gives
// h9_ownOMP_qelmAdd_tam_32f and its two suffixed forms. The contiguous kernel must come before the
// _S2 or _LS2 one in the template arguments, as their parameter lists differ. Arguments after grp
// are accepted but have no effect on the expansion.
#define QEL_MAM_DRIVERS(op, T, tn, grp, ...)                                                                  \
    QelResult h9_ownOMP_qelm##op##_##grp##_##tn(QEL_MAM_ARGS_S(T)) {                                         \
        return qel::splitStrided<T, h9_ownqelm##op##_##grp##_##tn, h9_ownqelm##op##_##grp##_##tn##_S2>(         \
            src1, src1ObjStride, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst, \
            dstObjStride, dstRowStride, dstElemStride, width, height, count);                             \
    }                                                                                                     \
    QelResult h9_ownOMP_qelm##op##_##grp##_##tn##_L(QEL_MAM_ARGS_L(T)) {                                     \
        return qel::splitObjects<T, h9_ownqelm##op##_##grp##_##tn##_L, h9_ownqelm##op##_##grp##_##tn##_LS2>(    \
            src1, src1Shift, src1RowStride, src1ElemStride, src2, src2RowStride, src2ElemStride, dst,     \
            dstShift, dstRowStride, dstElemStride, width, height, count);                                 \
    }                                                                                                     \
    QelResult h9_ownOMP_qelm##op##_##grp##_##tn##_P(QEL_MAM_ARGS_P(T)) {                                     \
        return qel::splitElements<T, h9_ownqelm##op##_##grp##_##tn##_P>(src1, src1Shift, src1ObjStride, src2, \
                                                                     src2Shift, dst, dstShift,            \
                                                                     dstObjStride, width, height, count); \
    }

