// Kernels of the single-matrix products dst = op1(src1) * op2(src2). They
// test nothing: the caller guarantees non-null pointers, sizes of at least 1
// that satisfy the group's size relation, strides (shifts) that are positive
// (non-negative) multiples of the element size, and no overlap of dst with a
// source beyond the cases each kernel's read order settles. All return qelOk.
#pragma once
#include "qelm.h"

extern "C" {

// General element strides. The matrix-array products call these once per
// object with this same thirteen-argument list.
QelResult h9_ownqelmMul_mm_32f_S2(const float* src1, int src1RowStride, int src1ElemStride, int src1Width,
                                 int src1Height, const float* src2, int src2RowStride, int src2ElemStride,
                                 int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QelResult h9_ownqelmMul_mm_64f_S2(const double* src1, int src1RowStride, int src1ElemStride, int src1Width,
                                 int src1Height, const double* src2, int src2RowStride, int src2ElemStride,
                                 int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QelResult h9_ownqelmMul_mt_32f_S2(const float* src1, int src1RowStride, int src1ElemStride, int src1Width,
                                 int src1Height, const float* src2, int src2RowStride, int src2ElemStride,
                                 int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QelResult h9_ownqelmMul_mt_64f_S2(const double* src1, int src1RowStride, int src1ElemStride, int src1Width,
                                 int src1Height, const double* src2, int src2RowStride, int src2ElemStride,
                                 int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QelResult h9_ownqelmMul_tm_32f_S2(const float* src1, int src1RowStride, int src1ElemStride, int src1Width,
                                 int src1Height, const float* src2, int src2RowStride, int src2ElemStride,
                                 int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QelResult h9_ownqelmMul_tm_64f_S2(const double* src1, int src1RowStride, int src1ElemStride, int src1Width,
                                 int src1Height, const double* src2, int src2RowStride, int src2ElemStride,
                                 int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QelResult h9_ownqelmMul_tt_32f_S2(const float* src1, int src1RowStride, int src1ElemStride, int src1Width,
                                 int src1Height, const float* src2, int src2RowStride, int src2ElemStride,
                                 int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QelResult h9_ownqelmMul_tt_64f_S2(const double* src1, int src1RowStride, int src1ElemStride, int src1Width,
                                 int src1Height, const double* src2, int src2RowStride, int src2ElemStride,
                                 int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);

// Element stride equal to the element size in all three operands.
QelResult h9_ownqelmMul_mm_32f(const float* src1, int src1RowStride, int src1Width, int src1Height,
                              const float* src2, int src2RowStride, int src2Width, int src2Height, float* dst,
                              int dstRowStride);
QelResult h9_ownqelmMul_mm_64f(const double* src1, int src1RowStride, int src1Width, int src1Height,
                              const double* src2, int src2RowStride, int src2Width, int src2Height, double* dst,
                              int dstRowStride);
QelResult h9_ownqelmMul_mt_32f(const float* src1, int src1RowStride, int src1Width, int src1Height,
                              const float* src2, int src2RowStride, int src2Width, int src2Height, float* dst,
                              int dstRowStride);
QelResult h9_ownqelmMul_mt_64f(const double* src1, int src1RowStride, int src1Width, int src1Height,
                              const double* src2, int src2RowStride, int src2Width, int src2Height, double* dst,
                              int dstRowStride);
QelResult h9_ownqelmMul_tm_32f(const float* src1, int src1RowStride, int src1Width, int src1Height,
                              const float* src2, int src2RowStride, int src2Width, int src2Height, float* dst,
                              int dstRowStride);
QelResult h9_ownqelmMul_tm_64f(const double* src1, int src1RowStride, int src1Width, int src1Height,
                              const double* src2, int src2RowStride, int src2Width, int src2Height, double* dst,
                              int dstRowStride);
QelResult h9_ownqelmMul_tt_32f(const float* src1, int src1RowStride, int src1Width, int src1Height,
                              const float* src2, int src2RowStride, int src2Width, int src2Height, float* dst,
                              int dstRowStride);
QelResult h9_ownqelmMul_tt_64f(const double* src1, int src1RowStride, int src1Width, int src1Height,
                              const double* src2, int src2RowStride, int src2Width, int src2Height, double* dst,
                              int dstRowStride);

// Element-pointer form.
QelResult h9_ownqelmMul_mm_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height,
                                const float* const* src2, int src2Shift, int src2Width, int src2Height,
                                float* const* dst, int dstShift);
QelResult h9_ownqelmMul_mm_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height,
                                const double* const* src2, int src2Shift, int src2Width, int src2Height,
                                double* const* dst, int dstShift);
QelResult h9_ownqelmMul_mt_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height,
                                const float* const* src2, int src2Shift, int src2Width, int src2Height,
                                float* const* dst, int dstShift);
QelResult h9_ownqelmMul_mt_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height,
                                const double* const* src2, int src2Shift, int src2Width, int src2Height,
                                double* const* dst, int dstShift);
QelResult h9_ownqelmMul_tm_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height,
                                const float* const* src2, int src2Shift, int src2Width, int src2Height,
                                float* const* dst, int dstShift);
QelResult h9_ownqelmMul_tm_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height,
                                const double* const* src2, int src2Shift, int src2Width, int src2Height,
                                double* const* dst, int dstShift);
QelResult h9_ownqelmMul_tt_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height,
                                const float* const* src2, int src2Shift, int src2Width, int src2Height,
                                float* const* dst, int dstShift);
QelResult h9_ownqelmMul_tt_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height,
                                const double* const* src2, int src2Shift, int src2Width, int src2Height,
                                double* const* dst, int dstShift);
}

// The groups and types, for instantiating kernels and entry functions once
// each: group, type name, element type, src1 and src2 used transposed, and
// which fixed orders of the general-stride kernel read all of src2 first.
#define QEL_MUL_GROUPS(X)                           \
    X(mm, 32f, float, false, false, Order3Only)     \
    X(mt, 32f, float, false, true, Always)          \
    X(tm, 32f, float, true, false, Always)          \
    X(tt, 32f, float, true, true, Always)           \
    X(mm, 64f, double, false, false, Never)         \
    X(mt, 64f, double, false, true, Always)         \
    X(tm, 64f, double, true, false, Always)         \
    X(tt, 64f, double, true, true, Always)
