// The 64f one-matrix entry functions of inversion in invert_ops.h (m) and
// the one-matrix kernels the lane tests compare; the arrays are
// invert_ma_64f.cpp and invert_ma_pointers_64f.cpp.
#include "invert/invert_ops.h"

#include "invert_m_64f_entries.inc"

namespace qel::inv {

template QelResult Kernels<double>::one(const double*, int, int, double*, double*, int);
template QelResult Kernels<double>::s2(const double*, int, int, int, double*, double*, int, int);
template QelResult Kernels<double>::general(const double*, int, int, int, double*, double*, int, int, bool);
template QelResult Kernels<double>::two(const double*, int, int, double*, double*, int, int, bool);

}  // namespace qel::inv
