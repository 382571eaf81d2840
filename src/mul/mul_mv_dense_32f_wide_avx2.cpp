// The dense matrix-vector kernels of 32f at the AVX2 width, strided arrays, inner sizes 5 to 8.
#include "mul/mul_mv_dense_kernels.h"

namespace qel::mulv {
template const DenseTable<float>& denseTablePart<float, false, simd::Avx2, 1>();
}  // namespace qel::mulv
