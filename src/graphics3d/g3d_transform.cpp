// Transformation of points and directions by a row-major 4x4 matrix (row
// vectors from the left), one vector or a strided array, and projection onto
// a viewport and back.
//
// The four columns of a result are the lanes of one SSE vector, each lane the
// same sequence of single-precision operations as its scalar formula; where
// the elements follow different orders (the array Coord forms), both orders
// run over all lanes and each element takes its own.
// Sources other than the in-place Coord_m4v3 must not overlap the
// destination, so each source vector is read once.
#include "graphics3d/g3d.h"
#include "graphics3d/g3d_sse.h"

namespace qel::g3d {
namespace {

using namespace sse;

inline V4 row(const float* m, int r) { return load4(m + 4 * r); }

// The matrix rows, loaded once per call.
struct Rows {
    V4 r0, r1, r2, r3;
    explicit Rows(const float* m) : r0(row(m, 0)), r1(row(m, 1)), r2(row(m, 2)), r3(row(m, 3)) {}
};

// ---- one vector, lanes c = 0..3 -------------------------------------------

// (x*m0c + m3c) + y*m1c: the point (x, y, 0, 1).
struct Affine2 {
    static void apply(const Rows& m, const float* s, float* d) {
        _mm_storeu_ps(d, add(add(mul(bc(s[0]), m.r0), m.r3), mul(bc(s[1]), m.r1)));
    }
};
// ((x*m0c + m3c) + y*m1c) + z*m2c: the point (x, y, z, 1).
struct Affine3 {
    static void apply(const Rows& m, const float* s, float* d) {
        _mm_storeu_ps(d, add(add(add(mul(bc(s[0]), m.r0), m.r3), mul(bc(s[1]), m.r1)), mul(bc(s[2]), m.r2)));
    }
};
// ((x*m0c + y*m1c) + z*m2c) + w*m3c.
struct Affine4 {
    static void apply(const Rows& m, const float* s, float* d) {
        _mm_storeu_ps(d, add(add(add(mul(bc(s[0]), m.r0), mul(bc(s[1]), m.r1)), mul(bc(s[2]), m.r2)),
                             mul(bc(s[3]), m.r3)));
    }
};
// Directions: x*m0c + y*m1c (c < 2) and (x*m0c + y*m1c) + z*m2c (c < 3).
struct Normal2 {
    static void apply(const Rows& m, const float* s, float* d) {
        store2(d, add(mul(bc(s[0]), m.r0), mul(bc(s[1]), m.r1)));
    }
};
struct Normal3 {
    static void apply(const Rows& m, const float* s, float* d) {
        store3(d, add(add(mul(bc(s[0]), m.r0), mul(bc(s[1]), m.r1)), mul(bc(s[2]), m.r2)));
    }
};
// Coord forms: every lane divided by lane 3, W (no reciprocal).
inline V4 byW(V4 h) { return div(h, lane3(h)); }
// ((x*m0c + m3c) + y*m1c) / W.
struct Coord2 {
    static void apply(const Rows& m, const float* s, float* d) {
        store2(d, byW(add(add(mul(bc(s[0]), m.r0), m.r3), mul(bc(s[1]), m.r1))));
    }
};
// ((m3c + z*m2c) + (x*m0c + y*m1c)) / W; the whole source is read first, so
// dst may equal src.
struct Coord3 {
    static void apply(const Rows& m, const float* s, float* d) {
        const V4 x = bc(s[0]), y = bc(s[1]), z = bc(s[2]);
        store3(d, byW(add(add(m.r3, mul(z, m.r2)), add(mul(x, m.r0), mul(y, m.r1)))));
    }
};

// Array Coord forms: W and dst[0] in one order, the other elements in
// another; both orders run over all lanes and the lanes are then picked.
struct Coord2a {
    static void apply(const Rows& m, const float* s, float* d) {
        const V4 x = bc(s[0]), y = bc(s[1]);
        const V4 yFirst = add(add(mul(y, m.r1), m.r3), mul(x, m.r0));  // (y*m1c + m3c) + x*m0c
        const V4 xFirst = add(add(mul(x, m.r0), m.r3), mul(y, m.r1));  // (x*m0c + m3c) + y*m1c
        store2(d, byW(select(laneMask(true, false, false, true), yFirst, xFirst)));
    }
};
struct Coord3a {
    static void apply(const Rows& m, const float* s, float* d) {
        const V4 x = bc(s[0]), y = bc(s[1]), z = bc(s[2]);
        const V4 yFirst = add(add(add(mul(y, m.r1), m.r3), mul(z, m.r2)), mul(x, m.r0));
        const V4 xFirst = add(add(add(mul(x, m.r0), m.r3), mul(y, m.r1)), mul(z, m.r2));
        store3(d, byW(select(laneMask(true, false, false, true), yFirst, xFirst)));
    }
};

// ---- single vectors and strided arrays -------------------------------------

template <class Op>
QelResult one(const float* mat, const float* src, float* dst) {
    Op::apply(Rows(mat), src, dst);
    return qelOk;
}

// Vectors 0 .. count-1 in order, each pointer stepped by its own byte stride;
// nothing is written for count <= 0.
template <class Op>
QelResult many(const float* mat, const float* src, int srcObjStride, float* dst, int dstObjStride, int count) {
    const Rows m(mat);
    for (int k = 0; k < count; ++k) {
        Op::apply(m, src, dst);
        src = step(src, srcObjStride);
        dst = step(dst, dstObjStride);
    }
    return qelOk;
}
// Product of two row-major 4x4 matrices, each element ((a_i0*b_0j + a_i1*b_1j)
// + a_i2*b_2j) + a_i3*b_3j.
void product(const float* a, const float* b, float* d) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            d[at4(i, j)] = ((a[at4(i, 0)] * b[at4(0, j)] + a[at4(i, 1)] * b[at4(1, j)]) + a[at4(i, 2)] * b[at4(2, j)]) +
                           a[at4(i, 3)] * b[at4(3, j)];
        }
    }
}

struct Viewport {
    float w, h, minZ, maxZ;
};

// Through mat3, then mat2, then mat1, each step divided by its own W, then
// onto the viewport.
void projectPoint(const float* mat1, const float* mat2, const float* mat3, const float* src, float* dst,
                  const Viewport& vp) {
    float q[3];
    h9_qelmAffineTransformCoord_m4v3_32f(mat3, src, q);
    h9_qelmAffineTransformCoord_m4v3_32f(mat2, q, q);
    h9_qelmAffineTransformCoord_m4v3_32f(mat1, q, q);
    dst[0] = (vp.w * (q[0] + 1.0f)) * 0.5f;
    dst[1] = (vp.h * (1.0f - q[1])) * 0.5f;
    dst[2] = vp.minZ * (1.0f - q[2]) + vp.maxZ * q[2];
}

// Normalised device coordinates of a viewport point, each element stored as
// soon as it is formed (element i read before element i is written).
void toDevice(const float* src, float* dst, const Viewport& vp, float range) {
    dst[0] = (2.0f * src[0]) / vp.w - 1.0f;
    dst[1] = (-2.0f * src[1]) / vp.h + 1.0f;
    dst[2] = (src[2] - vp.minZ) / range;
}

// The inverse of (mat3 * mat2) * mat1, without a determinant.
QelResult combinedInverse(const float* mat1, const float* mat2, const float* mat3, float* inv) {
    float t[16], u[16];
    product(mat3, mat2, t);
    product(t, mat1, u);
    return h9_qelmInvert_m4_32f(u, nullptr, inv);
}

}  // namespace
}  // namespace qel::g3d

using namespace qel::g3d;

namespace qel::ops {

struct Project_m4v3_32f : g3d::Own<Project_m4v3_32f> {
    static QelResult kernel(const float* mat1, const float* mat2, const float* mat3, const float* src, float* dst,
                            float viewportWidth, float viewportHeight, float viewportMinZ, float viewportMaxZ) {
        projectPoint(mat1, mat2, mat3, src, dst, {viewportWidth, viewportHeight, viewportMinZ, viewportMaxZ});
        return qelOk;
    }
};

struct Project_m4v3a_32f : g3d::Own<Project_m4v3a_32f> {
    static QelResult kernel(const float* mat1, const float* mat2, const float* mat3, const float* src, int srcObjStride,
                            float* dst, int dstObjStride, int count, float viewportWidth, float viewportHeight,
                            float viewportMinZ, float viewportMaxZ) {
        const Viewport vp{viewportWidth, viewportHeight, viewportMinZ, viewportMaxZ};
        for (int k = 0; k < count; ++k) {
            projectPoint(mat1, mat2, mat3, src, dst, vp);
            src = step(src, srcObjStride);
            dst = step(dst, dstObjStride);
        }
        return qelOk;
    }
};

// On a singular product dst keeps the device coordinates already stored.
struct Unproject_m4v3_32f : g3d::Own<Unproject_m4v3_32f> {
    static QelResult kernel(const float* mat1, const float* mat2, const float* mat3, const float* src, float* dst,
                            float viewportWidth, float viewportHeight, float viewportMinZ, float viewportMaxZ) {
        const Viewport vp{viewportWidth, viewportHeight, viewportMinZ, viewportMaxZ};
        toDevice(src, dst, vp, viewportMaxZ - viewportMinZ);
        float inv[16];
        if (QelResult s = combinedInverse(mat1, mat2, mat3, inv); s != qelOk) return s;
        return h9_qelmAffineTransformCoord_m4v3_32f(inv, dst, dst);
    }
};

// The inverse first: on a singular product nothing is written.
struct Unproject_m4v3a_32f : g3d::Own<Unproject_m4v3a_32f> {
    static QelResult kernel(const float* mat1, const float* mat2, const float* mat3, const float* src, int srcObjStride,
                            float* dst, int dstObjStride, int count, float viewportWidth, float viewportHeight,
                            float viewportMinZ, float viewportMaxZ) {
        float inv[16];
        if (QelResult s = combinedInverse(mat1, mat2, mat3, inv); s != qelOk) return s;
        const Viewport vp{viewportWidth, viewportHeight, viewportMinZ, viewportMaxZ};
        const float range = viewportMaxZ - viewportMinZ;
        for (int k = 0; k < count; ++k) {
            float ndc[3];
            toDevice(src, ndc, vp, range);
            h9_qelmAffineTransformCoord_m4v3_32f(inv, ndc, dst);
            src = step(src, srcObjStride);
            dst = step(dst, dstObjStride);
        }
        return qelOk;
    }
};

}  // namespace qel::ops

namespace qel::ops {
using AffineTransform_m4v2_32f = g3d::Direct<g3d::one<g3d::Affine2>>;
using AffineTransform_m4v3_32f = g3d::Direct<g3d::one<g3d::Affine3>>;
using AffineTransform_m4v4_32f = g3d::Direct<g3d::one<g3d::Affine4>>;
using AffineTransformCoord_m4v2_32f = g3d::Direct<g3d::one<g3d::Coord2>>;
using AffineTransformCoord_m4v3_32f = g3d::Direct<g3d::one<g3d::Coord3>>;
using AffineTransformNormal_m4v2_32f = g3d::Direct<g3d::one<g3d::Normal2>>;
using AffineTransformNormal_m4v3_32f = g3d::Direct<g3d::one<g3d::Normal3>>;
using AffineTransform_m4v2a_32f = g3d::Direct<g3d::many<g3d::Affine2>>;
using AffineTransform_m4v3a_32f = g3d::Direct<g3d::many<g3d::Affine3>>;
using AffineTransform_m4v4a_32f = g3d::Direct<g3d::many<g3d::Affine4>>;
using AffineTransformCoord_m4v2a_32f = g3d::Direct<g3d::many<g3d::Coord2a>>;
using AffineTransformCoord_m4v3a_32f = g3d::Direct<g3d::many<g3d::Coord3a>>;
using AffineTransformNormal_m4v2a_32f = g3d::Direct<g3d::many<g3d::Normal2>>;
using AffineTransformNormal_m4v3a_32f = g3d::Direct<g3d::many<g3d::Normal3>>;
}  // namespace qel::ops

#include "g3d_transform_entries.inc"
