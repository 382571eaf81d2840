// Kernels of the single-matrix products dst = op1(src1) * op2(src2). They
// test nothing: the caller guarantees non-null pointers, sizes of at least 1
// that satisfy the group's size relation, strides (shifts) that are positive
// (non-negative) multiples of the element size, and no overlap of dst with a
// source beyond the cases each kernel's read order settles. All return qelOk.
#pragma once
#include "mul_mm_contig.h"
#include "mul_mm_loops.h"

// The general-stride kernels by their kernel names, h9_ownqelmMul_<g>_<tn>_S2,
// taking the arguments of the strided export.
#define QEL_MUL_GENERAL_STRIDE(g, t1, t2)                                                       \
    inline constexpr auto h9_ownqelmMul_##g##_32f_S2 = qel::mul::generalStride<float, t1, t2>; \
    inline constexpr auto h9_ownqelmMul_##g##_64f_S2 = qel::mul::generalStride<double, t1, t2>;
QEL_MUL_GENERAL_STRIDE(mm, false, false)
QEL_MUL_GENERAL_STRIDE(mt, false, true)
QEL_MUL_GENERAL_STRIDE(tm, true, false)
QEL_MUL_GENERAL_STRIDE(tt, true, true)
#undef QEL_MUL_GENERAL_STRIDE
