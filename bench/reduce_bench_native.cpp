// The small-object Eigen loops of reduce_bench built for this machine's own
// instruction set, in a library of their own so that they share no template
// code with the SSE3 program: smallPeerNative gives the loop of one type,
// operation (0 inverse, 1 determinant) and order, null for another order.
#define QELM_HAVE_EIGEN 1  // this library is built only where Eigen is
#include "small_inverse.h"

extern "C" __attribute__((visibility("default"))) void* smallPeerNative(int bytes, int op, int n) {
    const auto o = qb::small::Op(op);
    return bytes == 4 ? reinterpret_cast<void*>(qb::small::smallPeer<float>(o, n))
                      : reinterpret_cast<void*>(qb::small::smallPeer<double>(o, n));
}
