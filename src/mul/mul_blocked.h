// Products past the shape kernels (inner size or columns above 8): one
// register-blocked kernel with every size at run time. op2(B_k) is read
// where it stands when its rows are adjacent elements, else packed row by
// row (lanes past N zero); op1(A_k) where its columns are, else packed
// column by column (once for a repeated operand); dst_k is computed in
// tiles of six rows (four for the last seven or eight, then the rest) by
// two registers of columns, each lane one element running the
// sequence of the general loops: +0 first, then acc + a(i,k) * b(k,j) in
// increasing k, every product and sum rounded. An object with a NaN in its
// result is computed again by the job's redo, as in the shape kernels.
//
// The destination objects are apart from every source (the callers copy a
// source that meets one first).
#pragma once
#include "mul_shapes.h"

namespace qel::mul::blocked {

// The kernel at each width: false where it cannot have the room to pack
// op2(B_k), and the job then takes its general loop.
template <class T>
bool runSse(const shapes::Job<T>& job, int n, int k);
template <class T>
bool runAvx2(const shapes::Job<T>& job, int n, int k);

}  // namespace qel::mul::blocked
