// The SSE lane steps (4 x 32f, 2 x 64f) and the one AVX2 question.
#include "chol_lanes_impl.h"

QEL_CHOL_DEFINE_LANE_STEPS(Sse, width::Sse32, float)
QEL_CHOL_DEFINE_LANE_STEPS(Sse, width::Sse64, double)

bool qel::chol::haveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
