// Entry functions of the single-matrix products: validate in the fixed
// order, then run exactly one kernel on the calling thread.
#include "checks.h"
#include "entries.h"
#include "mul_mm_contig.h"
#include "mul_mm_kernels.h"
#include "mul_mm_loops.h"
#include "mul_mm_sse.h"

namespace qel::mul {
namespace {

template <bool T1, bool T2>
constexpr QelResult checkInner(int w1, int h1, int w2, int h2) {
    return innerAgrees<T1, T2>(w1, h1, w2, h2) ? qelOk : qelErrSizeMismatch;
}

// Every stride positive and a multiple of e, in one test for the common
// case; the ordered checks then only name a failure.
template <class T, class... I>
constexpr bool allPositiveMultiples(I... v) {
    return ((v > 0) && ...) && ((v | ...) & (int(sizeof(T)) - 1)) == 0;
}

// The first failing check, in order: pointers, sizes, size relation, then
// the strides operand by operand.
template <class T, bool T1, bool T2>
[[gnu::cold, gnu::noinline]] QelResult stridedStatus(const T* src1, int rs1, int es1, int w1, int h1,
                                                     const T* src2, int rs2, int es2, int w2, int h2, T* dst,
                                                     int rsd, int esd) {
    return firstError(checkNotNull(src1, src2, dst), checkSize(h1, w1, w2, h2), checkInner<T1, T2>(w1, h1, w2, h2),
                      checkStride<T>(rs1, es1), checkStride<T>(rs2, es2), checkStride<T>(rsd, esd));
}

// Dense rows in all three operands go to the contiguous kernel; the row
// strides take no part in the choice.
template <class T, bool T1, bool T2, auto Contiguous, auto GeneralStride>
QelResult mulStrided(const T* src1, int rs1, int es1, int w1, int h1, const T* src2, int rs2, int es2, int w2,
                     int h2, T* dst, int rsd, int esd) {
    const bool valid = src1 && src2 && dst && innerAgrees<T1, T2>(w1, h1, w2, h2) &&
                       checkSize(w1, h1, w2, h2) == qelOk &&
                       allPositiveMultiples<T>(rs1, es1, rs2, es2, rsd, esd);
    if (!valid) return stridedStatus<T, T1, T2>(src1, rs1, es1, w1, h1, src2, rs2, es2, w2, h2, dst, rsd, esd);
    constexpr int e = sizeof(T);
    if (es1 == e && es2 == e && esd == e) return Contiguous(src1, rs1, w1, h1, src2, rs2, w2, h2, dst, rsd);
    return GeneralStride(src1, rs1, es1, w1, h1, src2, rs2, es2, w2, h2, dst, rsd, esd);
}

template <class T, bool T1, bool T2, auto ElementPtr>
QelResult mulPointers(const T* const* src1, int sh1, int w1, int h1, const T* const* src2, int sh2, int w2,
                      int h2, T* const* dst, int shd) {
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(h1, w1, w2, h2),
                                 checkInner<T1, T2>(w1, h1, w2, h2), checkShift<T>(sh1, sh2, shd));
        s != qelOk)
        return s;
    return ElementPtr(src1, sh1, w1, h1, src2, sh2, w2, h2, dst, shd);
}

}  // namespace
}  // namespace qel::mul

// h9_qelmMul_<g>_<tn> and h9_qelmMul_<g>_<tn>_P; the strided one runs the
// contiguous kernel h9_ownqelmMul_<g>_<tn> inline.
#define QEL_MUL_ENTRIES(g, tn, T, t1, t2, src2First)                                                         \
    extern "C" QelResult h9_qelmMul_##g##_##tn(const T* src1, int src1RowStride, int src1ElemStride,         \
                                               int src1Width, int src1Height, const T* src2,                 \
                                               int src2RowStride, int src2ElemStride, int src2Width,         \
                                               int src2Height, T* dst, int dstRowStride, int dstElemStride) { \
        return qel::mul::mulStrided<T, t1, t2, qel::mul::mulContiguous<T, t1, t2>,                           \
                                    h9_ownqelmMul_##g##_##tn##_S2>(                                           \
            src1, src1RowStride, src1ElemStride, src1Width, src1Height, src2, src2RowStride, src2ElemStride, \
            src2Width, src2Height, dst, dstRowStride, dstElemStride);                                        \
    }                                                                                                         \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_P(const T* const* src1, int src1Shift, int src1Width,       \
                                                   int src1Height, const T* const* src2, int src2Shift,      \
                                                   int src2Width, int src2Height, T* const* dst,             \
                                                   int dstShift) {                                           \
        return qel::mul::mulPointers<T, t1, t2, h9_ownqelmMul_##g##_##tn##_P>(                               \
            src1, src1Shift, src1Width, src1Height, src2, src2Shift, src2Width, src2Height, dst, dstShift);  \
    }

QEL_MUL_GROUPS(QEL_MUL_ENTRIES)

extern "C" QelResult h9_qelmMul_mm4x4_32f(const float* src1, const float* src2, float* dst) {
    if (QelResult s = qel::checkNotNull(src1, src2, dst); s != qelOk) return s;
    if (qel::mul::sse::allAligned16(src1, src2, dst)) qel::mul::sse::mul4x4<true>(src1, src2, dst);
    else qel::mul::sse::mul4x4<false>(src1, src2, dst);
    return qelOk;
}
