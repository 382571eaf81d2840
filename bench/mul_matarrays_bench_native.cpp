// The Eigen peer built for this machine's own instruction set, in a library
// of its own so that it shares no template code with the SSE3 program.
#include "peers_eigen.h"

#define NATIVE_API extern "C" __attribute__((visibility("default")))

#define NATIVE(T, tn, N)                                                                                \
    NATIVE_API void eigenNative_##tn##_##N(int op, const T* a, const T* b, T* d, int lo, int hi) {     \
        qb::eigenLoop<T, N>(op, a, b, d, lo, hi);                                                    \
    }
NATIVE(float, 32f, 3)
NATIVE(float, 32f, 4)
NATIVE(float, 32f, 6)
NATIVE(double, 64f, 3)
NATIVE(double, 64f, 4)
NATIVE(double, 64f, 6)
