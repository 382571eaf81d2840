// The dense matrix-vector kernels of 64f at the SSE width, strided arrays, inner sizes 1 to 4
// (5 to 8: mul_mv_dense_64f_wide.cpp; the object-pointer ones: mul_mv_dense_64f_listed.cpp;
// one unit each keeps the compile short).
#include "mul/mul_mv_dense_kernels.h"

namespace qel::mulv {
template const DenseTable<double>& denseTablePart<double, false, simd::Sse, 0>();
}  // namespace qel::mulv
