// Entry functions of the element-wise operations on two matrix arrays (sums
// mama, tama, tata; differences mama, mata, tama, tata): checks in their
// fixed order, the work measure, then one kernel or the driver.
#pragma once
#include <cstdint>

#include "add_mama.h"
#include "add_route.h"
#include "checks.h"
#include "forms.h"

namespace qel::arrsum {

// Reads and writes of the call: two source reads and one write per element,
// as a wrapping 32-bit product. A wrapped value below a limit keeps the call
// on the calling thread; the sums are the same either way.
inline std::int32_t workMeasure(int width, int height, int count) {
    return wrapMul(wrapMul(wrapMul(3, width), height), count);
}

template <class T, auto Contiguous, auto General, auto Driver>
QelResult entryS(QEL_MAMA_ARGS_S(T)) {
    if (auto s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                            checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride, src2ObjStride,
                                           src2RowStride, src2ElemStride, dstObjStride, dstRowStride,
                                           dstElemStride));
        s != qelOk)
        return s;
    return routeStrided(
        workMeasure(width, height, count), unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
        [&] { return Contiguous(QEL_MAMA_PASS_C); }, [&] { return General(QEL_MAMA_PASS_S); },
        [&] { return Driver(QEL_MAMA_PASS_S); });
}

template <class T, auto Contiguous, auto General, auto Driver>
QelResult entryL(QEL_MAMA_ARGS_L(T)) {
    if (auto s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                            checkStride<T>(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,
                                           dstRowStride, dstElemStride),
                            checkShift<T>(src1Shift, src2Shift, dstShift));
        s != qelOk)
        return s;
    return routeObjects(
        workMeasure(width, height, count), unitElemStrides<T>(src1ElemStride, src2ElemStride, dstElemStride),
        [&] { return Contiguous(QEL_MAMA_PASS_CL); }, [&] { return General(QEL_MAMA_PASS_L); },
        [&] { return Driver(QEL_MAMA_PASS_L); });
}

template <class T, auto Kernel, auto Driver>
QelResult entryP(QEL_MAMA_ARGS_P(T)) {
    if (auto s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(width, height),
                            checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),
                            checkShift<T>(src1Shift, src2Shift, dstShift));
        s != qelOk)
        return s;
    return routeElements(
        workMeasure(width, height, count), [&] { return Kernel(QEL_MAMA_PASS_P); },
        [&] { return Driver(QEL_MAMA_PASS_P); });
}

}  // namespace qel::arrsum


#define QEL_MAMA_ENTRIES_OP(op, g, T, tn)                                                                     \
    extern "C" QelResult h9_qelm##op##_##g##_##tn(QEL_MAMA_ARGS_S(T)) {                                  \
        return qel::arrsum::entryS<T, h9_ownqelm##op##_##g##_##tn, h9_ownqelm##op##_##g##_##tn##_S2,        \
                                   h9_ownOMP_qelm##op##_##g##_##tn>(QEL_MAMA_PASS_S);                     \
    }                                                                                                  \
    extern "C" QelResult h9_qelm##op##_##g##_##tn##_L(QEL_MAMA_ARGS_L(T)) {                              \
        return qel::arrsum::entryL<T, h9_ownqelm##op##_##g##_##tn##_L, h9_ownqelm##op##_##g##_##tn##_LS2,   \
                                   h9_ownOMP_qelm##op##_##g##_##tn##_L>(QEL_MAMA_PASS_L);                 \
    }                                                                                                  \
    extern "C" QelResult h9_qelm##op##_##g##_##tn##_P(QEL_MAMA_ARGS_P(T)) {                              \
        return qel::arrsum::entryP<T, h9_ownqelm##op##_##g##_##tn##_P, h9_ownOMP_qelm##op##_##g##_##tn##_P>( \
            QEL_MAMA_PASS_P);                                                                          \
    }

