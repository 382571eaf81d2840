// The dense matrix-vector kernels of 64f at the SSE width, strided arrays, inner sizes 5 to 8.
#include "mul/mul_mv_dense_kernels.h"

namespace qel::mulv {
template const DenseTable<double>& denseTablePart<double, false, simd::Sse, 1>();
}  // namespace qel::mulv
