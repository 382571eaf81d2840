// The Eigen peer built for this machine's own instruction set, in a library
// of its own so that it shares no template code with the SSE3 program.
#include "mv_shapes_eigen.h"

#define NATIVE_API extern "C" __attribute__((visibility("default")))

#define NATIVE(H, W)                                                                                    \
    NATIVE_API void eigenMvNative_32f_##H##x##W(int g, const float* a, const float* x, float* d, int n) {  \
        qb::mv::eigenShapes<float, H, W>(g, a, x, d, n);                                                \
    }                                                                                                   \
    NATIVE_API void eigenMvNative_64f_##H##x##W(int g, const double* a, const double* x, double* d, int n) { \
        qb::mv::eigenShapes<double, H, W>(g, a, x, d, n);                                               \
    }
QB_MV_SHAPES(NATIVE)
