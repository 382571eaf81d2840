// The matrix-matrix products on the call layer: one description per group
// and type (the kernels it chooses from), and their entry functions,
// stamped from the public header. The parallel driver of every array group
// is the layer's drive().
#pragma once
#include <type_traits>

#include "entries.h"
#include "mul_mm_groups.h"

namespace qel::ops {

using mul::Family;
using mul::Kernels;

// Two single matrices: strided and element-pointer forms; 4x4 of 32f.
#define QEL_MUL_MM_OPS(g, t1, t2)                 \
    using Mul_##g##_32f = mul::Mm<float, t1, t2>; \
    using Mul_##g##_64f = mul::Mm<double, t1, t2>;
QEL_MUL_MM_OPS(mm, false, false)
QEL_MUL_MM_OPS(mt, false, true)
QEL_MUL_MM_OPS(tm, true, false)
QEL_MUL_MM_OPS(tt, true, true)
#undef QEL_MUL_MM_OPS
using Mul_mm4x4_32f = mul::Mm4x4;

// The array groups: a matrix array times one matrix (mam..tat), two matrix
// arrays (mama..tata), one matrix times a matrix array (mma..tta); their
// kernels by form are mul::matKernel()'s.
#define QEL_MUL_ARRAY_OPS(F, g, t1, t2)                                                           \
    using Mul_##g##_32f = mul::F<float, t1, t2, Kernels<float, t1, t2, Family::F>>; \
    using Mul_##g##_64f = mul::F<double, t1, t2, Kernels<double, t1, t2, Family::F>>;
QEL_MUL_ARRAY_OPS(Mam, mam, false, false)
QEL_MUL_ARRAY_OPS(Mam, mat, false, true)
QEL_MUL_ARRAY_OPS(Mam, tam, true, false)
QEL_MUL_ARRAY_OPS(Mam, tat, true, true)
QEL_MUL_ARRAY_OPS(Mama, mama, false, false)
QEL_MUL_ARRAY_OPS(Mama, mata, false, true)
QEL_MUL_ARRAY_OPS(Mama, tama, true, false)
QEL_MUL_ARRAY_OPS(Mama, tata, true, true)
QEL_MUL_ARRAY_OPS(Mma, mma, false, false)
QEL_MUL_ARRAY_OPS(Mma, mta, false, true)
QEL_MUL_ARRAY_OPS(Mma, tma, true, false)
QEL_MUL_ARRAY_OPS(Mma, tta, true, true)
#undef QEL_MUL_ARRAY_OPS

}  // namespace qel::ops
