// The Eigen loops of the shapes benchmark built for this machine's own
// instruction set, in a library of their own so that they share no template
// code with the SSE3 program: eigenNativeShape gives the loop of one type
// and shape, null for a shape not in the list.
#include "mul_shapes.h"
#include "peers_eigen.h"

extern "C" __attribute__((visibility("default"))) void* eigenNativeShape(int bytes, int r, int k, int c) {
#define QB_NATIVE(R, K, C)                                                                          \
    if (r == R && k == K && c == C)                                                                 \
        return bytes == 4 ? reinterpret_cast<void*>(&qb::eigenShapeLoop<float, R, K, C>)            \
                          : reinterpret_cast<void*>(&qb::eigenShapeLoop<double, R, K, C>);
    QB_PRODUCT_SHAPES(QB_NATIVE)
    QB_BLOCKED_SHAPES(QB_NATIVE)
#undef QB_NATIVE
    return nullptr;
}
