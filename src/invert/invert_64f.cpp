// The 64f entry functions of inversion in invert_ops.h: each element type is
// a unit of its own, so that the entries compile in two halves.
#include "invert/invert_ops.h"

#include "invert_64f_entries.inc"

namespace qel::inv {

template struct Kernels<double>;

}  // namespace qel::inv
