// The homogeneous transform of a strided array of 3D points by one strided
// 4x4 matrix taking column vectors: (x', y', z', w') = M * (x, y, z, 1), each
// result divided by w'. A point whose |w'| is at most FLT_MIN, or NaN, gets
// FLT_MAX in all three elements and the call reports qelErrZeroDivisor once
// every point is done.
//
//   h9_qelmAffineTransform3DH_mva_32f          entry: the call layer over Affine3DH
//   h9_ownqelmAffineTransform3DH_mva_32f       contiguous kernel (element strides 4)
//   h9_ownqelmAffineTransform3DH_mva_32f_S2    general-stride kernel
//   h9_ownOMP_qelmAffineTransform3DH_mva_32f   the layer's drive(): contiguous slices of points, the
//                                              matrix shared, the first failing slice's status returned
//                                              once every slice is done
#pragma once
#include "array_views.h"
#include "graphics3d/g3d.h"
#include "layer.h"

namespace qel::g3d {

struct Call3DH {
    Repeated<MatS<const float>> m;
    VecArrS<const float> src;
    VecArrS<float> dst;
    int n;
    bool unit;
    int count() const { return n; }
    bool contiguous() const { return unit; }
    Call3DH slice(int first, int cnt) const { return {m, src.slice(first), dst.slice(first), cnt, unit}; }
};

// Null, count, then each operand's strides; the driver above a measure of
// 6 * count = 1984 (wrapping in 32 bits).
struct Affine3DH {
    using Elem = float;
    static constexpr RouteRow routes[] = {{kFormS, Unit::Any, 0, 1984, Cmp::Inclusive}};
    // src1, src2, dst; count
    using Operands = Args<arg::Mat<const float>, arg::VecArr<const float>, arg::VecArr<float>>;
    static Call3DH make(bool unit, Repeated<MatS<const float>> m, VecArrS<const float> src, VecArrS<float> dst,
                        int count) {
        return {m, src, dst, count, unit};
    }
    static std::int32_t measure(const Call3DH& c) { return wrapMul(6, c.n); }
    // The kernel for the whole array or one slice of it.
    static QelResult run(const Call3DH& c) {
        const MatS<const float>& m = c.m.m;
        if (c.unit)
            return h9_ownqelmAffineTransform3DH_mva_32f(m.base, int(m.rowStride), c.src.base, int(c.src.objStride),
                                                        c.dst.base, int(c.dst.objStride), c.n);
        return h9_ownqelmAffineTransform3DH_mva_32f_S2(m.base, int(m.rowStride), int(m.elemStride), c.src.base,
                                                       int(c.src.objStride), int(c.src.elemStride), c.dst.base,
                                                       int(c.dst.objStride), int(c.dst.elemStride), c.n);
    }
};

}  // namespace qel::g3d

namespace qel::ops {
using AffineTransform3DH_mva_32f = g3d::Affine3DH;
}
