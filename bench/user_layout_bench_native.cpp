// The user-layout benchmark's Eigen loops built for this machine's own
// instruction set, in a library of their own so that they share no template
// code with the SSE3 program: userLayoutNative gives the loop of one type and
// case name (GROUP/SHAPE), null for a name not in the list.
#define QELM_HAVE_EIGEN 1  // this library is built only where Eigen is
#include "user_layout.h"

extern "C" __attribute__((visibility("default"))) void* userLayoutNative(int bytes, const char* name) {
    return bytes == 4 ? reinterpret_cast<void*>(qb::ul::userLayoutPeer<float>(name))
                      : reinterpret_cast<void*>(qb::ul::userLayoutPeer<double>(name));
}
