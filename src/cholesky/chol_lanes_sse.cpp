// The SSE lane steps: 4 x 32f, 2 x 64f.
#include "chol_lanes_impl.h"

namespace {
using F4 = qel::simd::Vec<float, qel::simd::Sse>;
using D2 = qel::simd::Vec<double, qel::simd::Sse>;
}  // namespace

QEL_CHOL_DEFINE_LANE_STEPS(Sse, F4, float)
QEL_CHOL_DEFINE_LANE_STEPS(Sse, D2, double)
