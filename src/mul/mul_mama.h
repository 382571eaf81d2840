// Two matrix arrays: dst_k = op1(A_k) * op2(B_k) for every object k, groups
// mama, mata, tama, tata. Kernels and drivers test nothing and always return
// qelOk; a count below 1 touches nothing.
#pragma once
#include "qelm.h"

// Argument lists, in the order of the entry functions of each form.
// Strided form:
#define QEL_MULMAMA_ARGS_S(T)                                                                             \
    const T *src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, \
        const T *src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width,           \
        int src2Height, T *dst, int dstObjStride, int dstRowStride, int dstElemStride, int count
// Strided form, every element stride the element size:
#define QEL_MULMAMA_ARGS_C(T)                                                                             \
    const T *src1, int src1ObjStride, int src1RowStride, int src1Width, int src1Height, const T *src2,    \
        int src2ObjStride, int src2RowStride, int src2Width, int src2Height, T *dst, int dstObjStride,    \
        int dstRowStride, int count
// Object-pointer form:
#define QEL_MULMAMA_ARGS_L(T)                                                                             \
    const T *const *src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width,            \
        int src1Height, const T *const *src2, int src2Shift, int src2RowStride, int src2ElemStride,       \
        int src2Width, int src2Height, T *const *dst, int dstShift, int dstRowStride, int dstElemStride,  \
        int count
// Object-pointer form, every element stride the element size:
#define QEL_MULMAMA_ARGS_LC(T)                                                                            \
    const T *const *src1, int src1Shift, int src1RowStride, int src1Width, int src1Height,                \
        const T *const *src2, int src2Shift, int src2RowStride, int src2Width, int src2Height,            \
        T *const *dst, int dstShift, int dstRowStride, int count
// Element-pointer form:
#define QEL_MULMAMA_ARGS_P(T)                                                                             \
    const T *const *src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height,                \
        const T *const *src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height,            \
        T *const *dst, int dstShift, int dstObjStride, int count

// For group grp and type tn, the kernels and drivers named as for mam (mul_mam.h).
#define QEL_MULMAMA_DECLARE(grp, ...) QEL_MULMAMA_DECLARE_(grp, __VA_ARGS__)
#define QEL_MULMAMA_DECLARE_(grp, sgl, tn, T, ...)                         \
    extern "C" {                                                           \
    QelResult h9_ownqelmMul_##grp##_##tn(QEL_MULMAMA_ARGS_C(T));           \
    QelResult h9_ownqelmMul_##grp##_##tn##_L(QEL_MULMAMA_ARGS_LC(T));      \
    QelResult h9_ownqelmMul_##grp##_##tn##_S2(QEL_MULMAMA_ARGS_S(T));      \
    QelResult h9_ownqelmMul_##grp##_##tn##_LS2(QEL_MULMAMA_ARGS_L(T));     \
    QelResult h9_ownqelmMul_##grp##_##tn##_P(QEL_MULMAMA_ARGS_P(T));       \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn(QEL_MULMAMA_ARGS_S(T));       \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn##_L(QEL_MULMAMA_ARGS_L(T));   \
    QelResult h9_ownOMP_qelmMul_##grp##_##tn##_P(QEL_MULMAMA_ARGS_P(T));   \
    }

// Every group and type: M(grp, sgl, tn, T, t1, t2, S2 orders, contiguous
// 64f loop, P loop). The contiguous kernels carry orders 3 to 6 and, but
// for 64f mata, the blocked loop; _S2 stores every partial sum; _P carries
// orders 3 to 6 and accumulates in dst; _LS2 calls the single-matrix kernel
// sgl once per object.
#define QEL_MULMAMA_GROUPS(M)                                                                          \
    M(mama, mm, 32f, float, false, false, Orders3to5, Blocked, AccumulateRows)                    \
    M(mata, mt, 32f, float, false, true, Orders3to6, Blocked, AccumulateRows)                          \
    M(tama, tm, 32f, float, true, false, Orders3to6, Blocked, AccumulateRows)                          \
    M(tata, tt, 32f, float, true, true, Orders3to6, Blocked, AccumulateColumns)                        \
    M(mama, mm, 64f, double, false, false, Orders3to6, Blocked, AccumulateRows)                        \
    M(mata, mt, 64f, double, false, true, Orders3to6, EveryPartialSum, AccumulateRows)                 \
    M(tama, tm, 64f, double, true, false, Orders3to6, Blocked, AccumulateRows)                         \
    M(tata, tt, 64f, double, true, true, Orders3to6, Blocked, AccumulateColumns)

QEL_MULMAMA_GROUPS(QEL_MULMAMA_DECLARE)
