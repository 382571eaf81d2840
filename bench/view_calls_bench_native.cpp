// The view-calls benchmark's Eigen loops built for this machine's own
// instruction set, in a library of their own so that they share no template
// code with the SSE3 program: viewCallsNative gives the loop of one type and
// case name, null for a name not in the list.
#define QELM_HAVE_EIGEN 1  // this library is built only where Eigen is
#include "view_calls.h"

extern "C" __attribute__((visibility("default"))) void* viewCallsNative(int bytes, const char* name) {
    return bytes == 4 ? reinterpret_cast<void*>(qb::vc::viewCallsPeer<float>(name))
                      : reinterpret_cast<void*>(qb::vc::viewCallsPeer<double>(name));
}
