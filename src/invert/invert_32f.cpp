// The 32f entry functions of inversion in invert_ops.h: each element type is
// a unit of its own, so that the entries compile in two halves.
#include "invert/invert_ops.h"

#include "invert_32f_entries.inc"

namespace qel::inv {

template struct Kernels<float>;

QelResult invertPackedPair4x4(const float* pSrc, int srcObjStride, float* pDst, int dstObjStride) {
    return invertPair4x4(pSrc, srcObjStride, pDst, dstObjStride);
}

}  // namespace qel::inv
