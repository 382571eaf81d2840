// The AVX2 lane steps: 8 x 32f, 4 x 64f; entered only where simd::useAvx2().
#include "chol_lanes_impl.h"

namespace {
using F8 = qel::simd::Vec<float, qel::simd::Avx2>;
using D4 = qel::simd::Vec<double, qel::simd::Avx2>;
}  // namespace

QEL_CHOL_DEFINE_LANE_STEPS(Avx2, F8, float)
QEL_CHOL_DEFINE_LANE_STEPS(Avx2, D4, double)
