// Parallel drivers of the element-wise operations on two matrix arrays: the
// one split of the library over the same kernels the entry functions call.
// The element-stride test is made once, so the calling thread and every
// slice run the same kernel variant.
#pragma once
#include "add_mama_entry.h"
#include "forms.h"
#include "parallel.h"

namespace qel::arrsum {

// Strided: the three bases move by first * objStride bytes.
template <class T, auto Contiguous, auto General>
QelResult driverS(QEL_MAMA_ARGS_S(T)) {
    const bool unit = unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride);
    auto run = [&](const T* src1, const T* src2, T* dst, int count) {
        return unit ? Contiguous(QEL_MAMA_PASS_C) : General(QEL_MAMA_PASS_S);
    };
    return parallelSplit(count, [&](int first, int n) {
        return run(byteOffset(src1, Off{first} * src1ObjStride), byteOffset(src2, Off{first} * src2ObjStride),
                   byteOffset(dst, Off{first} * dstObjStride), n);
    });
}

// Object-pointer: the pointer arrays move by `first` entries.
template <class T, auto Contiguous, auto General>
QelResult driverL(QEL_MAMA_ARGS_L(T)) {
    const bool unit = unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride);
    auto run = [&](const T* const* src1, const T* const* src2, T* const* dst, int count) {
        return unit ? Contiguous(QEL_MAMA_PASS_CL) : General(QEL_MAMA_PASS_L);
    };
    return parallelSplit(count, [&](int first, int n) { return run(src1 + first, src2 + first, dst + first, n); });
}

// Element-pointer: the shifts move by first * objStride bytes, in 32 bits.
template <class T, auto Kernel>
QelResult driverP(QEL_MAMA_ARGS_P(T)) {
    auto run = [&](int src1Shift, int src2Shift, int dstShift, int count) { return Kernel(QEL_MAMA_PASS_P); };
    return parallelSplit(count, [&](int first, int n) {
        return run(wrapAdd(src1Shift, wrapMul(first, src1ObjStride)), wrapAdd(src2Shift, wrapMul(first, src2ObjStride)),
                   wrapAdd(dstShift, wrapMul(first, dstObjStride)), n);
    });
}

}  // namespace qel::arrsum


#define QEL_MAMA_DRIVERS_OP(op, g, T, tn)                                                                      \
    extern "C" QelResult h9_ownOMP_qelm##op##_##g##_##tn(QEL_MAMA_ARGS_S(T)) {                            \
        return qel::arrsum::driverS<T, h9_ownqelm##op##_##g##_##tn, h9_ownqelm##op##_##g##_##tn##_S2>(        \
            QEL_MAMA_PASS_S);                                                                           \
    }                                                                                                   \
    extern "C" QelResult h9_ownOMP_qelm##op##_##g##_##tn##_L(QEL_MAMA_ARGS_L(T)) {                        \
        return qel::arrsum::driverL<T, h9_ownqelm##op##_##g##_##tn##_L, h9_ownqelm##op##_##g##_##tn##_LS2>(   \
            QEL_MAMA_PASS_L);                                                                           \
    }                                                                                                   \
    extern "C" QelResult h9_ownOMP_qelm##op##_##g##_##tn##_P(QEL_MAMA_ARGS_P(T)) {                        \
        return qel::arrsum::driverP<T, h9_ownqelm##op##_##g##_##tn##_P>(QEL_MAMA_PASS_P);                  \
    }

