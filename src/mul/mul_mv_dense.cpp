// The dense matrix-vector kernels at the SSE width.
#include "mul/mul_mv_dense_kernels.h"

namespace qel::mulv {
template const DenseTable<float, false>& denseTable<float, false, simd::Sse>();
template const DenseTable<float, true>& denseTable<float, true, simd::Sse>();
template const DenseTable<double, false>& denseTable<double, false, simd::Sse>();
template const DenseTable<double, true>& denseTable<double, true, simd::Sse>();
}  // namespace qel::mulv
