// Builders of transformation, view and projection matrices: row-major 4x4,
// for row vectors multiplied from the left. Every builder writes all sixteen
// elements; those it does not name are +0. A difference written 0 - v is a
// subtraction from +0, so it never yields -0 for v = +0.
#include <math.h>

#include <initializer_list>
#include <utility>

#include "graphics3d/g3d.h"

namespace qel::g3d {
namespace {

struct At {
    int index;
    float value;
};
// +0 everywhere, then the named elements.
void fill(float* dst, std::initializer_list<At> named) {
    for (int i = 0; i < 16; ++i) dst[i] = 0.0f;
    for (const At& e : named) dst[e.index] = e.value;
}

// Sine and cosine of one angle from one call of the C library.
struct SinCos {
    float s, c;
    explicit SinCos(float angle) { ::sincosf(angle, &s, &c); }
};

// LH looks along at - eye, RH along eye - at; the rest is shared.
QelResult lookAt(const float* eye, const float* at, const float* up, float* dst, bool rightHanded) {
    float d[3], x[3], y[3], z[3];
    if (rightHanded) {
        h9_qelmSub_v3_32f(eye, at, d);
    } else {
        h9_qelmSub_v3_32f(at, eye, d);
    }
    h9_qelmNormalize_v3_32f(d, z);
    h9_qelmCrossProduct_v3_32f(up, z, x);
    h9_qelmNormalize_v3_32f(x, x);
    h9_qelmCrossProduct_v3_32f(z, x, y);
    float ex, ey, ez;
    h9_qelmMul_v3_32f(x, eye, &ex);
    h9_qelmMul_v3_32f(y, eye, &ey);
    h9_qelmMul_v3_32f(z, eye, &ez);
    fill(dst, {{0, x[0]}, {1, y[0]}, {2, z[0]},
               {4, x[1]}, {5, y[1]}, {6, z[1]},
               {8, x[2]}, {9, y[2]}, {10, z[2]},
               {12, 0.0f - ex}, {13, 0.0f - ey}, {14, 0.0f - ez}, {15, 1.0f}});
    return qelOk;
}

// Depth elements of the perspective builders: LH puts z, RH -z into w.
inline At depthScale(bool rh, float n, float f) { return {10, rh ? f / (n - f) : f / (f - n)}; }
inline At depthToW(bool rh) { return {11, rh ? -1.0f : 1.0f}; }
inline At depthOffset(float n, float f) { return {14, (n * f) / (n - f)}; }
// Orthographic depth: 1 / (f - n) for LH, 1 / (n - f) for RH, offset n / (n - f).
inline At orthoScale(bool rh, float n, float f) { return {10, rh ? 1.0f / (n - f) : 1.0f / (f - n)}; }
inline At orthoOffset(float n, float f) { return {14, n / (n - f)}; }

QelResult perspective(float* dst, float w, float h, float n, float f, bool rh) {
    fill(dst, {{0, (2.0f * n) / w}, {5, (2.0f * n) / h}, depthScale(rh, n, f), depthToW(rh), depthOffset(n, f)});
    return qelOk;
}
QelResult perspectiveFov(float* dst, float fovY, float aspect, float n, float f, bool rh) {
    const SinCos sc(fovY * 0.5f);
    const float yScale = sc.c / sc.s;
    const float xScale = yScale / aspect;
    // LH forms its offset as (0 - n*f) / (f - n).
    const At offset = rh ? depthOffset(n, f) : At{14, (0.0f - n * f) / (f - n)};
    fill(dst, {{0, xScale}, {5, yScale}, depthScale(rh, n, f), depthToW(rh), offset});
    return qelOk;
}
QelResult perspectiveOffCenter(float* dst, float l, float r, float b, float t, float n, float f, bool rh) {
    const At x = rh ? At{8, (l + r) / (r - l)} : At{8, (l + r) / (l - r)};
    const At y = rh ? At{9, (b + t) / (t - b)} : At{9, (b + t) / (b - t)};
    fill(dst, {{0, (2.0f * n) / (r - l)}, {5, (2.0f * n) / (t - b)}, x, y, depthScale(rh, n, f), depthToW(rh),
               depthOffset(n, f)});
    return qelOk;
}
QelResult ortho(float* dst, float w, float h, float n, float f, bool rh) {
    fill(dst, {{0, 2.0f / w}, {5, 2.0f / h}, orthoScale(rh, n, f), orthoOffset(n, f), {15, 1.0f}});
    return qelOk;
}
QelResult orthoOffCenter(float* dst, float l, float r, float b, float t, float n, float f, bool rh) {
    fill(dst, {{0, 2.0f / (r - l)}, {5, 2.0f / (t - b)}, orthoScale(rh, n, f), {12, (l + r) / (l - r)},
               {13, (b + t) / (b - t)}, orthoOffset(n, f), {15, 1.0f}});
    return qelOk;
}

}  // namespace
}  // namespace qel::g3d

using namespace qel::g3d;


namespace qel::ops {

struct Scaling_m4_32f : g3d::Own<Scaling_m4_32f> {
    static QelResult kernel(float* dst, float sx, float sy, float sz) {
        fill(dst, {{0, sx}, {5, sy}, {10, sz}, {15, 1.0f}});
        return qelOk;
    }
};
struct Translation_m4_32f : g3d::Own<Translation_m4_32f> {
    static QelResult kernel(float* dst, float tx, float ty, float tz) {
        fill(dst, {{0, 1.0f}, {5, 1.0f}, {10, 1.0f}, {12, tx}, {13, ty}, {14, tz}, {15, 1.0f}});
        return qelOk;
    }
};
struct RotationX_m4_32f : g3d::Own<RotationX_m4_32f> {
    static QelResult kernel(float* dst, float angle) {
        const SinCos a(angle);
        fill(dst, {{0, 1.0f}, {5, a.c}, {6, a.s}, {9, 0.0f - a.s}, {10, a.c}, {15, 1.0f}});
        return qelOk;
    }
};
struct RotationY_m4_32f : g3d::Own<RotationY_m4_32f> {
    static QelResult kernel(float* dst, float angle) {
        const SinCos a(angle);
        fill(dst, {{0, a.c}, {2, 0.0f - a.s}, {5, 1.0f}, {8, a.s}, {10, a.c}, {15, 1.0f}});
        return qelOk;
    }
};
struct RotationZ_m4_32f : g3d::Own<RotationZ_m4_32f> {
    static QelResult kernel(float* dst, float angle) {
        const SinCos a(angle);
        fill(dst, {{0, a.c}, {1, a.s}, {4, 0.0f - a.s}, {5, a.c}, {10, 1.0f}, {15, 1.0f}});
        return qelOk;
    }
};

// No test for a zero axis: its length 0 gives NaNs.
struct RotationAxis_v3m4_32f : g3d::Own<RotationAxis_v3m4_32f> {
    static QelResult kernel(const float* axis, float* dst, float angle) {
        const SinCos a(angle);
        const float len = sqrtf((axis[0] * axis[0] + axis[1] * axis[1]) + axis[2] * axis[2]);
        const float x = axis[0] / len, y = axis[1] / len, z = axis[2] / len;
        const float s = a.s, c = a.c, t = 1.0f - c;
        fill(dst, {{0, (t * x) * x + c}, {1, (t * y) * x + s * z}, {2, (t * z) * x - s * y},
                   {4, (t * x) * y - s * z}, {5, (t * y) * y + c}, {6, (t * z) * y + s * x},
                   {8, (t * x) * z + s * y}, {9, (t * y) * z - s * x}, {10, (t * z) * z + c}, {15, 1.0f}});
        return qelOk;
    }
};

// RotationZ(roll) * RotationX(pitch) * RotationY(yaw), angles taken in that
// order: yaw, pitch, roll.
struct RotationYawPitchRoll_m4_32f : g3d::Own<RotationYawPitchRoll_m4_32f> {
    static QelResult kernel(float* dst, float yaw, float pitch, float roll) {
        const SinCos y(yaw);
        const SinCos p(pitch);
        const SinCos r(roll);
        fill(dst, {{0, r.s * (y.s * p.s) + y.c * r.c}, {1, p.c * r.s}, {2, r.s * (p.s * y.c) - y.s * r.c},
                   {4, (y.s * p.s) * r.c - y.c * r.s}, {5, p.c * r.c}, {6, y.s * r.s + r.c * (p.s * y.c)},
                   {8, y.s * p.c}, {9, 0.0f - p.s}, {10, y.c * p.c}, {15, 1.0f}});
        return qelOk;
    }
};

// A builder of either hand: the hand appended to the call's arguments.
template <auto Build, bool RightHanded>
struct Handed : g3d::Own<Handed<Build, RightHanded>> {
    template <class... A>
    static QelResult kernel(A... a) {
        return Build(a..., RightHanded);
    }
};
using LookAtLH_m4_32f = Handed<&lookAt, false>;
using LookAtRH_m4_32f = Handed<&lookAt, true>;
using PerspectiveLH_m4_32f = Handed<&perspective, false>;
using PerspectiveRH_m4_32f = Handed<&perspective, true>;
using PerspectiveFovLH_m4_32f = Handed<&perspectiveFov, false>;
using PerspectiveFovRH_m4_32f = Handed<&perspectiveFov, true>;
using PerspectiveOffCenterLH_m4_32f = Handed<&perspectiveOffCenter, false>;
using PerspectiveOffCenterRH_m4_32f = Handed<&perspectiveOffCenter, true>;
using OrthoLH_m4_32f = Handed<&ortho, false>;
using OrthoRH_m4_32f = Handed<&ortho, true>;
using OrthoOffCenterLH_m4_32f = Handed<&orthoOffCenter, false>;
using OrthoOffCenterRH_m4_32f = Handed<&orthoOffCenter, true>;

}  // namespace qel::ops

#include "g3d_builders_entries.inc"
