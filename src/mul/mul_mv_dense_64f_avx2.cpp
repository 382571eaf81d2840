// The dense matrix-vector kernels of 64f at the AVX2 width, strided arrays (the object-pointer
// ones are mul_mv_dense_64f_listed_avx2.cpp: one unit each keeps the compile short).
#include "mul/mul_mv_dense_kernels.h"

namespace qel::mulv {
template const DenseTable<double>& denseTable<double, false, simd::Avx2>();
}  // namespace qel::mulv
