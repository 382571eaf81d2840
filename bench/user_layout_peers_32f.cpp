// The user-layout benchmark's 32f Eigen loops, for the program and for its
// native twin.
#ifndef QELM_HAVE_EIGEN
#define QELM_HAVE_EIGEN 1  // built only where Eigen is
#endif
#include "user_layout.h"

template qb::ul::PeerFn<float> qb::ul::userLayoutPeer<float>(const std::string&);
