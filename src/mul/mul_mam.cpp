// A matrix array times one matrix (mam, mat, tam, tat): the kernels of every
// form as instances of the array-product engine, and the entry functions.
#include "entries.h"
#include "mul_mam.h"
#include "mul_marr_engine.h"
#include "mul_mm_kernels.h"

namespace qel::mul {
namespace {

// Elements of B plus those of every A_k and dst_k, as a 32-bit value that wraps.
template <bool T1, bool T2>
int measureMam(int w1, int h1, int w2, int h2, int count) {
    // The entry functions pass the stored sizes of both operands, so the transpositions have to be
    // settled before elements can be counted. The second operand needs no such step, as w2 * h2 is
    // the same number whichever way it is read.
    const Shape s = shapeOf<T1, T2>(w1, h1, w2, h2);
    // B is added outside the product with count because every object is multiplied by the same B.
    // With all sizes 4 and a count of 1000 this gives 16 + 4 * (4 + 4) * 1000 = 32016. The
    // wrapping helpers keep overflow defined where plain int arithmetic would not be: a count of
    // 2^27 makes the second term 32 * 2^27 = 2^32, which wraps to 0 and leaves a measure of 16.
    // The entries use the result only to pick a callee, never as a size or a loop bound, so a
    // wrapped value changes the route and not the extent of the product.
    return wrapAdd(wrapMul(w2, h2), wrapMul(wrapMul(s.m, wrapAdd(s.k, s.n)), count));
}

}  // namespace
}  // namespace qel::mul

// Kernels. The contiguous ones (no suffix, _L) carry orders 3 to 6 on SSE
// rows and the blocked loop; _S2 stores every partial sum; _P accumulates in
// the destination element.
#define QEL_MULMAM_KERNELS(grp, sgl, tn, T, t1, t2, ordS2, ordP, loopP)                                        \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn(QEL_MULMAM_ARGS_C(T)) {                                    \
        using namespace qel;                                                                                   \
        return mul::mulObjects<T, t1, t2, mul::Orders3to6, mul::Loop::Blocked>(                                \
            MatArrDense<const T>{src1, src1ObjStride, src1RowStride}, mul::every(MatDense<const T>{src2, src2RowStride}), \
            MatArrDense<T>{dst, dstObjStride, dstRowStride}, src1Width, src1Height, src2Width, src2Height, count); \
    }                                                                                                          \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn##_L(QEL_MULMAM_ARGS_LC(T)) {                               \
        using namespace qel;                                                                                   \
        return mul::mulObjects<T, t1, t2, mul::Orders3to6, mul::Loop::Blocked>(                                \
            MatArrLDense<const T>{src1, src1Shift, src1RowStride}, mul::every(MatDense<const T>{src2, src2RowStride}), \
            MatArrLDense<T>{dst, dstShift, dstRowStride}, src1Width, src1Height, src2Width, src2Height, count);   \
    }                                                                                                          \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn##_S2(QEL_MULMAM_ARGS_S(T)) {                               \
        using namespace qel;                                                                                   \
        return mul::mulObjects<T, t1, t2, mul::ordS2, mul::Loop::EveryPartialSum>(                             \
            MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},                              \
            mul::every(MatS<const T>{src2, src2RowStride, src2ElemStride}),                                    \
            MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}, src1Width, src1Height, src2Width,      \
            src2Height, count);                                                                                \
    }                                                                                                          \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn##_LS2(QEL_MULMAM_ARGS_L(T)) {                              \
        using namespace qel;                                                                                   \
        if constexpr (sizeof(T) == 8) {                                                                        \
            for (int k = 0; k < count; ++k)                                                                    \
                (void)h9_ownqelmMul_##sgl##_##tn##_S2(byteOffset(src1[k], src1Shift), src1RowStride,           \
                                                      src1ElemStride, src1Width, src1Height, src2,             \
                                                      src2RowStride, src2ElemStride, src2Width, src2Height,    \
                                                      byteOffset(dst[k], dstShift), dstRowStride,              \
                                                      dstElemStride);                                          \
            return qelOk;                                                                                      \
        } else {                                                                                               \
            return mul::mulObjects<T, t1, t2, mul::Orders<3>, mul::Loop::AccumulateRows>(                      \
                MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},                              \
                mul::every(MatS<const T>{src2, src2RowStride, src2ElemStride}),                                \
                MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}, src1Width, src1Height, src2Width,      \
                src2Height, count);                                                                            \
        }                                                                                                      \
    }                                                                                                          \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn##_P(QEL_MULMAM_ARGS_P(T)) {                                \
        using namespace qel;                                                                                   \
        const int n = mul::shapeOf<t1, t2>(src1Width, src1Height, src2Width, src2Height).n;                   \
        return mul::mulObjects<T, t1, t2, mul::ordP, mul::Loop::loopP>(                                        \
            MatArrP<const T>{src1, src1Shift, src1ObjStride, src1Width},                                       \
            mul::every(MatP<const T>{src2, src2Shift, src2Width}), MatArrP<T>{dst, dstShift, dstObjStride, n}, \
            src1Width, src1Height, src2Width, src2Height, count);                                              \
    }

// Each row of the group list stamps five kernels here and three entries below, so a new row must
// supply every column that either macro reads. The kernels check nothing themselves: pointers,
// sizes, strides and shifts must have passed the entry's checks. Those without a suffix and _L
// take no element strides and rely on adjacent elements. For 8-byte elements _LS2 calls the sgl
// group's _S2 kernel once per object, with the shift already added to each pointer, and drops its
// status; 4-byte elements go through the engine. _P derives the destination view's last argument
// from the shape, since callers pass sizes only for the sources.
QEL_MULMAM_GROUPS(QEL_MULMAM_KERNELS)

// Entry functions: pointers, count, sizes, size relation, then the strides
// operand by operand, then the shifts; the work measure picks the callee.
#define QEL_MULMAM_ENTRIES(grp, sgl, tn, T, t1, t2, ...)                                                        \
    extern "C" QelResult h9_qelmMul_##grp##_##tn(QEL_MULMAM_ARGS_S(T)) {                                       \
        using namespace qel;                                                                                   \
        if (QelResult s = firstError(                                                                          \
                mul::checkOperands<t1, t2>(src1, src2, dst, src1Width, src1Height, src2Width, src2Height, count), \
                checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride, src2RowStride, src2ElemStride,    \
                               dstObjStride, dstRowStride, dstElemStride));                                    \
            s != qelOk)                                                                                        \
            return s;                                                                                          \
        const int m = mul::measureMam<t1, t2>(src1Width, src1Height, src2Width, src2Height, count);            \
        switch (mul::routeStrided(mul::denseRows<T>(src1ElemStride, src2ElemStride, dstElemStride), m)) {     \
            case mul::Route::Dense:                                                                            \
                return h9_ownqelmMul_##grp##_##tn(src1, src1ObjStride, src1RowStride, src1Width, src1Height,   \
                                                  src2, src2RowStride, src2Width, src2Height, dst,             \
                                                  dstObjStride, dstRowStride, count);                          \
            case mul::Route::General:                                                                          \
                return h9_ownqelmMul_##grp##_##tn##_S2(src1, src1ObjStride, src1RowStride, src1ElemStride,     \
                                                       src1Width, src1Height, src2, src2RowStride,             \
                                                       src2ElemStride, src2Width, src2Height, dst,             \
                                                       dstObjStride, dstRowStride, dstElemStride, count);      \
            default:                                                                                           \
                return h9_ownOMP_qelmMul_##grp##_##tn(src1, src1ObjStride, src1RowStride, src1ElemStride,      \
                                                      src1Width, src1Height, src2, src2RowStride,              \
                                                      src2ElemStride, src2Width, src2Height, dst,              \
                                                      dstObjStride, dstRowStride, dstElemStride, count);       \
        }                                                                                                      \
    }                                                                                                          \
    extern "C" QelResult h9_qelmMul_##grp##_##tn##_L(QEL_MULMAM_ARGS_L(T)) {                                   \
        using namespace qel;                                                                                   \
        if (QelResult s = firstError(                                                                          \
                mul::checkOperands<t1, t2>(src1, src2, dst, src1Width, src1Height, src2Width, src2Height, count), \
                checkStride<T>(src1RowStride, src1ElemStride, src2RowStride, src2ElemStride, dstRowStride,     \
                               dstElemStride),                                                                 \
                checkShift<T>(src1Shift, dstShift));                                                           \
            s != qelOk)                                                                                        \
            return s;                                                                                          \
        const int m = mul::measureMam<t1, t2>(src1Width, src1Height, src2Width, src2Height, count);            \
        switch (mul::routeObjects(mul::denseRows<T>(src1ElemStride, src2ElemStride, dstElemStride), m)) {     \
            case mul::Route::Dense:                                                                            \
                return h9_ownqelmMul_##grp##_##tn##_L(src1, src1Shift, src1RowStride, src1Width, src1Height,   \
                                                      src2, src2RowStride, src2Width, src2Height, dst,         \
                                                      dstShift, dstRowStride, count);                          \
            case mul::Route::General:                                                                          \
                return h9_ownqelmMul_##grp##_##tn##_LS2(src1, src1Shift, src1RowStride, src1ElemStride,        \
                                                        src1Width, src1Height, src2, src2RowStride,            \
                                                        src2ElemStride, src2Width, src2Height, dst, dstShift,  \
                                                        dstRowStride, dstElemStride, count);                   \
            default:                                                                                           \
                return h9_ownOMP_qelmMul_##grp##_##tn##_L(src1, src1Shift, src1RowStride, src1ElemStride,      \
                                                          src1Width, src1Height, src2, src2RowStride,          \
                                                          src2ElemStride, src2Width, src2Height, dst,          \
                                                          dstShift, dstRowStride, dstElemStride, count);       \
        }                                                                                                      \
    }                                                                                                          \
    extern "C" QelResult h9_qelmMul_##grp##_##tn##_P(QEL_MULMAM_ARGS_P(T)) {                                   \
        using namespace qel;                                                                                   \
        if (QelResult s = firstError(                                                                          \
                mul::checkOperands<t1, t2>(src1, src2, dst, src1Width, src1Height, src2Width, src2Height, count), \
                checkStride<T>(src1ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift));   \
            s != qelOk)                                                                                        \
            return s;                                                                                          \
        const int m = mul::measureMam<t1, t2>(src1Width, src1Height, src2Width, src2Height, count);            \
        auto callee = mul::routeElements(m) == mul::Route::Driver ? h9_ownOMP_qelmMul_##grp##_##tn##_P         \
                                                                  : h9_ownqelmMul_##grp##_##tn##_P;            \
        return callee(src1, src1Shift, src1ObjStride, src1Width, src1Height, src2, src2Shift, src2Width,       \
                      src2Height, dst, dstShift, dstObjStride, count);                                         \
    }

QEL_MULMAM_GROUPS(QEL_MULMAM_ENTRIES)
