// The 32f one-matrix entry functions of inversion in invert_ops.h (m) and
// the one-matrix kernels the lane tests compare; the arrays are
// invert_ma_32f.cpp and invert_ma_pointers_32f.cpp.
#include "invert/invert_ops.h"

#include "invert_m_32f_entries.inc"

namespace qel::inv {

template QelResult Kernels<float>::one(const float*, int, int, float*, float*, int);
template QelResult Kernels<float>::s2(const float*, int, int, int, float*, float*, int, int);
template QelResult Kernels<float>::general(const float*, int, int, int, float*, float*, int, int, bool);
template QelResult Kernels<float>::two(const float*, int, int, float*, float*, int, int, bool);

}  // namespace qel::inv
