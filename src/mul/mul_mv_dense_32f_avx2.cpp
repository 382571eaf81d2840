// The dense matrix-vector kernels of 32f at the AVX2 width, strided arrays, inner sizes 1 to 4
// (5 to 8: mul_mv_dense_32f_wide_avx2.cpp; the object-pointer ones:
// mul_mv_dense_32f_listed_avx2.cpp; one unit each keeps the compile short).
#include "mul/mul_mv_dense_kernels.h"

namespace qel::mulv {
template const DenseTable<float>& denseTablePart<float, false, simd::Avx2, 0>();
}  // namespace qel::mulv
