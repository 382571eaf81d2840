// The dense matrix-vector kernels of 32f at the SSE width, object-pointer arrays.
#include "mul/mul_mv_dense_kernels.h"

namespace qel::mulv {
template const DenseTable<float>& denseTablePart<float, true, simd::Sse, 0>();
}  // namespace qel::mulv
