// The 64f strided array entry function of inversion in invert_ops.h (ma)
// and the strided array kernel the lane tests compare; the pointer forms
// are invert_ma_pointers_64f.cpp, the one-matrix entries invert_m_64f.cpp:
// each element type, group and form set is a unit of its own, so that the
// entries compile in parts.
#include "invert/invert_ops.h"

#include "invert_ma_64f_entries.inc"

namespace qel::inv {

template QelResult Kernels<double>::ma(const double*, int, int, int, double*, double*, int, int, int);

}  // namespace qel::inv
