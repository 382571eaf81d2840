// The pipeline benchmark's Eigen loops built for this machine's own
// instruction set (pipeline_peers_32f.cpp and _64f.cpp compiled into this
// library), in a library of its own so that they share no template code with
// the SSE3 program: one stage (or -1, the one loop over objects) of a
// pipeline on a block, bytes the element size.
#include "pipeline_blocks.h"

extern "C" __attribute__((visibility("default"))) void pipelineNative(int bytes, int kind, int shape, int stage,
                                                                      const void* block) {
    if (bytes == 4) qb::pipe::eigenPipeline32(kind, shape, stage, block);
    else qb::pipe::eigenPipeline64(kind, shape, stage, block);
}
