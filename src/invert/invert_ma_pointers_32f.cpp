// The 32f object-pointer and element-pointer array entry functions of
// inversion in invert_ops.h (ma_L, ma_P) and the object-pointer array
// kernel the lane tests compare.
#include "invert/invert_ops.h"

#include "invert_ma_pointers_32f_entries.inc"

namespace qel::inv {

template QelResult Kernels<float>::maL(const float* const*, int, int, int, float*, float* const*, int, int, int);

}  // namespace qel::inv
