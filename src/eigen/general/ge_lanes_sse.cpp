// The general eigenvalue groups at the SSE width: 4 x 32f, 2 x 64f, and the
// 2x2 blocks every width hands to the engine's own step.
#include "eigen/general/ge_lanes_impl.h"
#include "eigen/general/ge_schur.h"

QEL_GE_DEFINE_LANE_GROUPS(Sse)

namespace qel::ge {

void valuesPair(float* hb, float* re, float* im) { schurBlock<float, kValues>(hb, nullptr, 2, 1, re, im); }
void valuesPair(double* hb, double* re, double* im) { schurBlock<double, kValues>(hb, nullptr, 2, 1, re, im); }

}  // namespace qel::ge
