// Entry function and kernels of the homogeneous array transform.
#include <xmmintrin.h>

#include <cfloat>
#include <cmath>

#include "entries.h"
#include "forms.h"
#include "graphics3d/affine3dh.h"

namespace qel::g3d {
namespace {

// Strided element e of point k: base + k*objStride + e*elemStride.
struct Point {
    float x, y, z;
};
inline Point load(const float* p, Off elemStride) {
    return {*p, *byteOffset(p, elemStride), *byteOffset(p, 2 * elemStride)};
}
inline void store(float* p, Off elemStride, float x, float y, float z) {
    *p = x;
    *byteOffset(p, elemStride) = y;
    *byteOffset(p, 2 * elemStride) = z;
}

// |w'| above FLT_MIN; false for NaN.
inline bool divisible(float w) { return std::fabs(w) > FLT_MIN; }

}  // namespace
}  // namespace qel::g3d

using namespace qel;
using namespace qel::g3d;

extern "C" {

// The matrix held as its four columns, one lane per output row; a point costs
// three broadcasts, three lane-wise products and three lane-wise sums,
// (x*m_r0 + y*m_r1) + (z*m_r2 + m_r3), then one reciprocal of w' and one
// lane-wise product. The next point is read before the current one is
// stored, but only while there is a next point in this call: reading past the
// last point would leave the operand, and in place it would race with the
// thread that owns the next slice.
QelResult h9_ownqelmAffineTransform3DH_mva_32f(const float* src1, int src1RowStride, const float* src2,
                                               int src2ObjStride, float* dst, int dstObjStride, int count) {
    const MatS<const float> m{src1, src1RowStride, 4};
    __m128 col[4];
    for (int c = 0; c < 4; ++c) col[c] = _mm_setr_ps(m.at(0, c), m.at(1, c), m.at(2, c), m.at(3, c));
    if (count <= 0) return qelOk;
    QelResult status = qelOk;
    const Off srcStep = src2ObjStride, dstStep = dstObjStride;
    Point p = load(src2, 4);
    for (int k = 0; k < count; ++k) {
        const __m128 h = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), col[0]), _mm_mul_ps(_mm_set1_ps(p.y), col[1])),
                                    _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.z), col[2]), col[3]));
        if (k + 1 < count) p = load(byteOffset(src2, (k + 1) * srcStep), 4);
        float* d = byteOffset(dst, k * dstStep);
        const float w = _mm_cvtss_f32(_mm_shuffle_ps(h, h, _MM_SHUFFLE(3, 3, 3, 3)));
        if (divisible(w)) {
            const __m128 r = _mm_mul_ps(h, _mm_set1_ps(1.0f / w));
            _mm_storel_pi(reinterpret_cast<__m64*>(d), r);
            _mm_store_ss(d + 2, _mm_movehl_ps(r, r));
        } else {
            store(d, 4, FLT_MAX, FLT_MAX, FLT_MAX);
            status = qelErrZeroDivisor;
        }
    }
    return status;
}

// Every element through its stride; each row formed as
// ((x*m_r0 + m_r3) + y*m_r1) + z*m_r2, w' first and x', y', z' only when w'
// can divide. The same bounded read-ahead as the contiguous kernel.
QelResult h9_ownqelmAffineTransform3DH_mva_32f_S2(const float* src1, int src1RowStride, int src1ElemStride,
                                                  const float* src2, int src2ObjStride, int src2ElemStride,
                                                  float* dst, int dstObjStride, int dstElemStride, int count) {
    const MatS<const float> m{src1, src1RowStride, src1ElemStride};
    float a[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) a[r][c] = m.at(r, c);
    }
    auto rowOf = [&a](const Point& p, int r) { return ((p.x * a[r][0] + a[r][3]) + p.y * a[r][1]) + p.z * a[r][2]; };
    if (count <= 0) return qelOk;
    QelResult status = qelOk;
    const Off srcStep = src2ObjStride, dstStep = dstObjStride;
    Point p = load(src2, src2ElemStride);
    for (int k = 0; k < count; ++k) {
        const Point cur = p;
        if (k + 1 < count) p = load(byteOffset(src2, (k + 1) * srcStep), src2ElemStride);
        float* d = byteOffset(dst, k * dstStep);
        const float w = rowOf(cur, 3);
        if (divisible(w)) {
            const float q = 1.0f / w;
            store(d, dstElemStride, rowOf(cur, 0) * q, rowOf(cur, 1) * q, rowOf(cur, 2) * q);
        } else {
            store(d, dstElemStride, FLT_MAX, FLT_MAX, FLT_MAX);
            status = qelErrZeroDivisor;
        }
    }
    return status;
}

}  // extern "C"

#include "graphics3d_entries.inc"
