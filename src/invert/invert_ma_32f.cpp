// The 32f strided array entry function of inversion in invert_ops.h (ma)
// and the strided array kernel the lane tests compare; the pointer forms
// are invert_ma_pointers_32f.cpp, the one-matrix entries invert_m_32f.cpp:
// each element type, group and form set is a unit of its own, so that the
// entries compile in parts.
#include "invert/invert_ops.h"

#include "invert_ma_32f_entries.inc"

namespace qel::inv {

template QelResult Kernels<float>::ma(const float*, int, int, int, float*, float*, int, int, int);

QelResult invertPackedPair4x4(const float* pSrc, int srcObjStride, float* pDst, int dstObjStride) {
    return invertPair4x4(pSrc, srcObjStride, pDst, dstObjStride);
}

}  // namespace qel::inv
