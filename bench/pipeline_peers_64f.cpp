// The pipeline benchmark's Eigen loops in 64f, one object per type, in the
// program (SSE3) and in its native twin.
#include "pipeline_eigen.h"

void qb::pipe::eigenPipeline64(int kind, int shape, int stage, const void* block) {
    eigenRun<double>(kind, shape, stage, block);
}
