// One matrix times a matrix array (mma, mta, tma, tta): the kernels of every
// form as instances of the array-product engine, and the entry functions.
#include "entries.h"
#include "mul_marr_engine.h"
#include "mul_mm_kernels.h"
#include "mul_mma.h"

namespace qel::mul {
namespace {

// Elements of A plus those of every B_k and dst_k, as a 32-bit value that wraps.
template <bool T1, bool T2>
int measureMma(int w1, int h1, int w2, int h2, int count) {
    // The sizes are those of the matrices as stored, so shapeOf swaps width and height of a
    // transposed source and both layouts of one product measure the same. For mma, src1 of width 3
    // and height 2 with src2 of width 4 and height 3 gives m = 2, n = 4, k = 3; for tma, the same
    // product has src1 stored with width 2 and height 3 and gives the same m, n and k. The inner
    // dimension k is read from src1 alone, so it stands for src2 as well only if the size relation
    // holds; the entry functions call this after their checks have returned qelOk.
    const Shape s = shapeOf<T1, T2>(w1, h1, w2, h2);
    // The single matrix counts once, whatever the count; each object then adds k * n elements of
    // B_k and m * n of dst_k, factored as (m + k) * n. With m = 2, n = 4, k = 3 and count = 10
    // that is 6 + 5 * 4 * 10 = 206. Signed overflow in plain int arithmetic would be undefined,
    // hence the wrapping helpers. A huge array can therefore measure small or negative: 4x4
    // matrices give 16 + 32 * count, and a count of 67108864 wraps to -2147483632. The value
    // serves only to choose a route, so it must not be used as a size or a loop bound.
    return wrapAdd(wrapMul(w1, h1), wrapMul(wrapMul(wrapAdd(s.m, s.k), s.n), count));
}

}  // namespace
}  // namespace qel::mul

// Kernels. The contiguous ones (no suffix, _L) run SSE rows and the blocked
// loop; _S2 stores every partial sum; _LS2 runs the single-matrix kernel of
// the group on each object; _P accumulates in the destination element.
#define QEL_MULMMA_KERNELS(grp, sgl, tn, T, t1, t2, ordL, loopP)                                               \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn(QEL_MULMMA_ARGS_C(T)) {                                    \
        using namespace qel;                                                                                   \
        return mul::mulObjects<T, t1, t2, mul::Orders3to6, mul::Loop::Blocked>(                                \
            mul::every(MatDense<const T>{pSrc1, src1RowStride}),                                               \
            MatArrDense<const T>{pSrc2, src2ObjStride, src2RowStride},                                         \
            MatArrDense<T>{pDst, dstObjStride, dstRowStride}, src1Width, src1Height, src2Width, src2Height,    \
            count);                                                                                            \
    }                                                                                                          \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn##_L(QEL_MULMMA_ARGS_LC(T)) {                               \
        using namespace qel;                                                                                   \
        return mul::mulObjects<T, t1, t2, mul::ordL, mul::Loop::Blocked>(                                      \
            mul::every(MatDense<const T>{pSrc1, src1RowStride}),                                               \
            MatArrLDense<const T>{ppSrc2, src2Shift, src2RowStride},                                           \
            MatArrLDense<T>{ppDst, dstShift, dstRowStride}, src1Width, src1Height, src2Width, src2Height,      \
            count);                                                                                            \
    }                                                                                                          \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn##_S2(QEL_MULMMA_ARGS_S(T)) {                               \
        using namespace qel;                                                                                   \
        return mul::mulObjects<T, t1, t2, mul::Orders3to6, mul::Loop::EveryPartialSum>(                        \
            mul::every(MatS<const T>{pSrc1, src1RowStride, src1ElemStride}),                                   \
            MatArrS<const T>{pSrc2, src2ObjStride, src2RowStride, src2ElemStride},                             \
            MatArrS<T>{pDst, dstObjStride, dstRowStride, dstElemStride}, src1Width, src1Height, src2Width,     \
            src2Height, count);                                                                                \
    }                                                                                                          \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn##_LS2(QEL_MULMMA_ARGS_L(T)) {                              \
        using namespace qel;                                                                                   \
        for (int k = 0; k < count; ++k)                                                                        \
            (void)h9_ownqelmMul_##sgl##_##tn##_S2(pSrc1, src1RowStride, src1ElemStride, src1Width, src1Height, \
                                                  byteOffset(ppSrc2[k], src2Shift), src2RowStride,             \
                                                  src2ElemStride, src2Width, src2Height,                       \
                                                  byteOffset(ppDst[k], dstShift), dstRowStride, dstElemStride); \
        return qelOk;                                                                                          \
    }                                                                                                          \
    extern "C" QelResult h9_ownqelmMul_##grp##_##tn##_P(QEL_MULMMA_ARGS_P(T)) {                                \
        using namespace qel;                                                                                   \
        const int n = mul::shapeOf<t1, t2>(src1Width, src1Height, src2Width, src2Height).n;                   \
        return mul::mulObjects<T, t1, t2, mul::Orders3to6, mul::Loop::loopP>(                                  \
            mul::every(MatP<const T>{ppSrc1, src1Shift, src1Width}),                                           \
            MatArrP<const T>{ppSrc2, src2Shift, src2ObjStride, src2Width},                                     \
            MatArrP<T>{ppDst, dstShift, dstObjStride, n}, src1Width, src1Height, src2Width, src2Height, count); \
    }

// Stamped before the entry functions, which call these kernels by name. The kernels check no
// argument themselves, so a new caller has to validate first. The _L and unsuffixed ones take no
// element strides and fit only operands without gaps between elements, which is why the entries
// reach them through Route::Dense alone. In _P the pointer tables of the sources are as wide as
// the stored matrices, while that of dst is as wide as the result: n is src2Width, or src2Height
// when src2 is transposed. _LS2 applies the shift to each object's pointer before the call and
// does nothing for a count of 0.
QEL_MULMMA_GROUPS(QEL_MULMMA_KERNELS)

// Entry functions: pointers, count, sizes, size relation, then the strides
// operand by operand, then the shifts; the work measure picks the callee.
#define QEL_MULMMA_ENTRIES(grp, sgl, tn, T, t1, t2, ...)                                                        \
    extern "C" QelResult h9_qelmMul_##grp##_##tn(QEL_MULMMA_ARGS_S(T)) {                                       \
        using namespace qel;                                                                                   \
        if (QelResult s = firstError(mul::checkOperands<t1, t2>(pSrc1, pSrc2, pDst, src1Width, src1Height,     \
                                                                src2Width, src2Height, count),                 \
                                     checkStride<T>(src1RowStride, src1ElemStride),                            \
                                     checkStride<T>(src2ObjStride, src2RowStride, src2ElemStride),             \
                                     checkStride<T>(dstObjStride, dstRowStride, dstElemStride));               \
            s != qelOk)                                                                                        \
            return s;                                                                                          \
        const int m = mul::measureMma<t1, t2>(src1Width, src1Height, src2Width, src2Height, count);            \
        switch (mul::routeStrided(mul::denseRows<T>(src1ElemStride, src2ElemStride, dstElemStride), m)) {     \
            case mul::Route::Dense:                                                                            \
                return h9_ownqelmMul_##grp##_##tn(pSrc1, src1RowStride, src1Width, src1Height, pSrc2,          \
                                                  src2ObjStride, src2RowStride, src2Width, src2Height, pDst,   \
                                                  dstObjStride, dstRowStride, count);                          \
            case mul::Route::General:                                                                          \
                return h9_ownqelmMul_##grp##_##tn##_S2(pSrc1, src1RowStride, src1ElemStride, src1Width,        \
                                                       src1Height, pSrc2, src2ObjStride, src2RowStride,        \
                                                       src2ElemStride, src2Width, src2Height, pDst,            \
                                                       dstObjStride, dstRowStride, dstElemStride, count);      \
            default:                                                                                           \
                return h9_ownOMP_qelmMul_##grp##_##tn(pSrc1, src1RowStride, src1ElemStride, src1Width,         \
                                                      src1Height, pSrc2, src2ObjStride, src2RowStride,         \
                                                      src2ElemStride, src2Width, src2Height, pDst,             \
                                                      dstObjStride, dstRowStride, dstElemStride, count);       \
        }                                                                                                      \
    }                                                                                                          \
    extern "C" QelResult h9_qelmMul_##grp##_##tn##_L(QEL_MULMMA_ARGS_L(T)) {                                   \
        using namespace qel;                                                                                   \
        if (QelResult s = firstError(mul::checkOperands<t1, t2>(pSrc1, ppSrc2, ppDst, src1Width, src1Height,   \
                                                                src2Width, src2Height, count),                 \
                                     checkStride<T>(src1RowStride, src1ElemStride, src2RowStride,              \
                                                    src2ElemStride, dstRowStride, dstElemStride),              \
                                     checkShift<T>(src2Shift, dstShift));                                      \
            s != qelOk)                                                                                        \
            return s;                                                                                          \
        const int m = mul::measureMma<t1, t2>(src1Width, src1Height, src2Width, src2Height, count);            \
        switch (mul::routeObjects(mul::denseRows<T>(src1ElemStride, src2ElemStride, dstElemStride), m)) {     \
            case mul::Route::Dense:                                                                            \
                return h9_ownqelmMul_##grp##_##tn##_L(pSrc1, src1RowStride, src1Width, src1Height, ppSrc2,     \
                                                      src2Shift, src2RowStride, src2Width, src2Height, ppDst,  \
                                                      dstShift, dstRowStride, count);                          \
            case mul::Route::General:                                                                          \
                return h9_ownqelmMul_##grp##_##tn##_LS2(pSrc1, src1RowStride, src1ElemStride, src1Width,       \
                                                        src1Height, ppSrc2, src2Shift, src2RowStride,          \
                                                        src2ElemStride, src2Width, src2Height, ppDst,          \
                                                        dstShift, dstRowStride, dstElemStride, count);         \
            default:                                                                                           \
                return h9_ownOMP_qelmMul_##grp##_##tn##_L(pSrc1, src1RowStride, src1ElemStride, src1Width,     \
                                                          src1Height, ppSrc2, src2Shift, src2RowStride,        \
                                                          src2ElemStride, src2Width, src2Height, ppDst,        \
                                                          dstShift, dstRowStride, dstElemStride, count);       \
        }                                                                                                      \
    }                                                                                                          \
    extern "C" QelResult h9_qelmMul_##grp##_##tn##_P(QEL_MULMMA_ARGS_P(T)) {                                   \
        using namespace qel;                                                                                   \
        if (QelResult s = firstError(mul::checkOperands<t1, t2>(ppSrc1, ppSrc2, ppDst, src1Width, src1Height,  \
                                                                src2Width, src2Height, count),                 \
                                     checkStride<T>(src2ObjStride, dstObjStride),                              \
                                     checkShift<T>(src1Shift, src2Shift, dstShift));                           \
            s != qelOk)                                                                                        \
            return s;                                                                                          \
        const int m = mul::measureMma<t1, t2>(src1Width, src1Height, src2Width, src2Height, count);            \
        auto callee = mul::routeElements(m) == mul::Route::Driver ? h9_ownOMP_qelmMul_##grp##_##tn##_P         \
                                                                  : h9_ownqelmMul_##grp##_##tn##_P;            \
        return callee(ppSrc1, src1Shift, src1Width, src1Height, ppSrc2, src2Shift, src2ObjStride, src2Width,   \
                      src2Height, ppDst, dstShift, dstObjStride, count);                                       \
    }

QEL_MULMMA_GROUPS(QEL_MULMMA_ENTRIES)
