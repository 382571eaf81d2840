// The homogeneous transform of a strided array of 3D points by one strided
// 4x4 matrix taking column vectors: (x', y', z', w') = M * (x, y, z, 1), each
// result divided by w'. A point whose |w'| is at most FLT_MIN, or NaN, gets
// FLT_MAX in all three elements and the call reports qelErrZeroDivisor once
// every point is done.
//
//   h9_qelmAffineTransform3DH_mva_32f          entry: checks, work measure, path
//   h9_ownqelmAffineTransform3DH_mva_32f       contiguous kernel (element strides 4)
//   h9_ownqelmAffineTransform3DH_mva_32f_S2    general-stride kernel
//   h9_ownOMP_qelmAffineTransform3DH_mva_32f   parallel driver, qelmaffinetransform3dh_mva_omp.cpp
#pragma once
#include "graphics3d/g3d.h"

namespace qel::g3d {

// The element-stride test that picks the contiguous kernel.
inline bool contiguous3DH(int src1ElemStride, int src2ElemStride, int dstElemStride) {
    return src1ElemStride == 4 && src2ElemStride == 4 && dstElemStride == 4;
}

// The kernel for the whole array or one slice of it.
inline QelResult kernel3DH(const float* src1, int src1RowStride, int src1ElemStride, const float* src2,
                           int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride,
                           int count) {
    if (contiguous3DH(src1ElemStride, src2ElemStride, dstElemStride)) {
        return h9_ownqelmAffineTransform3DH_mva_32f(src1, src1RowStride, src2, src2ObjStride, dst, dstObjStride,
                                                    count);
    }
    return h9_ownqelmAffineTransform3DH_mva_32f_S2(src1, src1RowStride, src1ElemStride, src2, src2ObjStride,
                                                   src2ElemStride, dst, dstObjStride, dstElemStride, count);
}

}  // namespace qel::g3d
