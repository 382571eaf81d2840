// The dense matrix-vector kernels of 64f at the SSE width, strided arrays (the object-pointer
// ones are mul_mv_dense_64f_listed.cpp: one unit each keeps the compile short).
#include "mul/mul_mv_dense_kernels.h"

namespace qel::mulv {
template const DenseTable<double>& denseTable<double, false, simd::Sse>();
}  // namespace qel::mulv
