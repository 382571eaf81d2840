// One matrix times a matrix array: dst_k = op1(A) * op2(B_k) for every
// object k, groups mma, mta, tma, tta. Kernels and drivers test nothing and
// always return qelOk; a count below 1 touches nothing.
#pragma once
#include "qelm.h"

// Argument lists, in the order of the entry functions of each form.
// Strided form:
#define QEL_MULMMA_ARGS_S(T)                                                                              \
    const T *pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const T *pSrc2, \
        int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, T *pDst, \
        int dstObjStride, int dstRowStride, int dstElemStride, int count
// Strided form, every element stride the element size:
#define QEL_MULMMA_ARGS_C(T)                                                                              \
    const T *pSrc1, int src1RowStride, int src1Width, int src1Height, const T *pSrc2, int src2ObjStride,  \
        int src2RowStride, int src2Width, int src2Height, T *pDst, int dstObjStride, int dstRowStride,    \
        int count
// Object-pointer form:
#define QEL_MULMMA_ARGS_L(T)                                                                              \
    const T *pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height,                 \
        const T *const *ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width,      \
        int src2Height, T *const *ppDst, int dstShift, int dstRowStride, int dstElemStride, int count
// Object-pointer form, every element stride the element size:
#define QEL_MULMMA_ARGS_LC(T)                                                                             \
    const T *pSrc1, int src1RowStride, int src1Width, int src1Height, const T *const *ppSrc2,             \
        int src2Shift, int src2RowStride, int src2Width, int src2Height, T *const *ppDst, int dstShift,   \
        int dstRowStride, int count
// Element-pointer form:
#define QEL_MULMMA_ARGS_P(T)                                                                              \
    const T *const *ppSrc1, int src1Shift, int src1Width, int src1Height, const T *const *ppSrc2,         \
        int src2Shift, int src2ObjStride, int src2Width, int src2Height, T *const *ppDst, int dstShift,   \
        int dstObjStride, int count

// For group grp and type tn, the kernels and drivers named as for mam (mul_mam.h).
#define QEL_MULMMA_DECLARE(grp, ...) QEL_MULMMA_DECLARE_(grp, __VA_ARGS__)
#define QEL_MULMMA_DECLARE_(grp, sgl, tn, T, ...)                          \
    extern "C" {                                                           \
    QelResult h9_ownqelmMul_##grp##_##tn(QEL_MULMMA_ARGS_C(T));            \
    QelResult h9_ownqelmMul_##grp##_##tn##_L(QEL_MULMMA_ARGS_LC(T));       \
    QelResult h9_ownqelmMul_##grp##_##tn##_S2(QEL_MULMMA_ARGS_S(T));       \
    QelResult h9_ownqelmMul_##grp##_##tn##_LS2(QEL_MULMMA_ARGS_L(T));      \
    QelResult h9_ownqelmMul_##grp##_##tn##_P(QEL_MULMMA_ARGS_P(T));        \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn(QEL_MULMMA_ARGS_S(T));        \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn##_L(QEL_MULMMA_ARGS_L(T));    \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn##_P(QEL_MULMMA_ARGS_P(T));    \
    }

// Every group and type: M(grp, sgl, tn, T, t1, t2, _L orders, P loop). The
// strided kernels carry orders 3 to 6 (blocked loop for dense rows, every
// partial sum stored otherwise), _P orders 3 to 6 and the loop that
// accumulates in dst; _L the blocked loop and the orders named here; _LS2
// calls the single-matrix kernel sgl once per object.
#define QEL_MULMMA_GROUPS(M)                                                    \
    M(mma, mm, 32f, float, false, false, Orders3to6, AccumulateRows)            \
    M(mta, mt, 32f, float, false, true, NoOrders, AccumulateRows)               \
    M(tma, tm, 32f, float, true, false, Orders3to6, AccumulateRows)             \
    M(tta, tt, 32f, float, true, true, NoOrders, AccumulateColumns)             \
    M(mma, mm, 64f, double, false, false, Orders3to6, AccumulateRows)           \
    M(mta, mt, 64f, double, false, true, Orders3to6, AccumulateRows)            \
    M(tma, tm, 64f, double, true, false, Orders3to6, AccumulateRows)            \
    M(tta, tt, 64f, double, true, true, NoOrders, AccumulateColumns)

QEL_MULMMA_GROUPS(QEL_MULMMA_DECLARE)
