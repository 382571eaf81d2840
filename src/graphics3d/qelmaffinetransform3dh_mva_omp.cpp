// Parallel driver of the homogeneous array transform: contiguous slices of
// points, one per thread, the matrix shared; the first failing slice's status
// is returned, and every slice is completed.
#include "forms.h"
#include "graphics3d/affine3dh.h"
#include "parallel.h"

extern "C" QelResult h9_ownOMP_qelmAffineTransform3DH_mva_32f(const float* src1, int src1RowStride,
                                                              int src1ElemStride, const float* src2,
                                                              int src2ObjStride, int src2ElemStride, float* dst,
                                                              int dstObjStride, int dstElemStride, int count) {
    using qel::byteOffset;
    using qel::Off;
    return qel::parallelSplit(count, [&](int first, int n) {
        return qel::g3d::kernel3DH(src1, src1RowStride, src1ElemStride,
                                   byteOffset(src2, static_cast<Off>(first) * src2ObjStride), src2ObjStride,
                                   src2ElemStride, byteOffset(dst, static_cast<Off>(first) * dstObjStride),
                                   dstObjStride, dstElemStride, n);
    });
}
