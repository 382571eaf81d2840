// Fixed-size vector arithmetic, products, lengths, normalisation and
// interpolation on packed 2-, 3- and 4-element vectors. One template per
// operation over the size n; the three exported sizes instantiate it.
//
// Element-wise operations read element i and store it before element i+1 is
// read, so dst may equal a source; scalar results are stored after all reads.
#include <cmath>

#include "graphics3d/g3d.h"
#include "graphics3d/g3d_sse.h"
#include "rescale.h"

namespace qel::g3d {
namespace {

template <int N>
QelResult addV(const float* a, const float* b, float* d) {
    for (int i = 0; i < N; ++i) d[i] = a[i] + b[i];
    return qelOk;
}
template <int N>
QelResult subV(const float* a, const float* b, float* d) {
    for (int i = 0; i < N; ++i) d[i] = a[i] - b[i];
    return qelOk;
}
// Ties (+0 against -0 included) and NaNs select src2.
template <int N>
QelResult minV(const float* a, const float* b, float* d) {
    for (int i = 0; i < N; ++i) d[i] = a[i] < b[i] ? a[i] : b[i];
    return qelOk;
}
template <int N>
QelResult maxV(const float* a, const float* b, float* d) {
    for (int i = 0; i < N; ++i) d[i] = a[i] > b[i] ? a[i] : b[i];
    return qelOk;
}
template <int N>
QelResult mulCV(const float* s, float* d, float val) {
    for (int i = 0; i < N; ++i) d[i] = s[i] * val;
    return qelOk;
}

// ((a0*b0 + a1*b1) + a2*b2) + a3*b3, terms beyond n left out.
template <int N>
float dot(const float* a, const float* b) {
    float s = a[0] * b[0];
    for (int i = 1; i < N; ++i) s = s + a[i] * b[i];
    return s;
}
template <int N>
QelResult dotV(const float* a, const float* b, float* d) {
    *d = dot<N>(a, b);
    return qelOk;
}
template <int N>
QelResult lenSqrV(const float* s, float* d) {
    *d = dot<N>(s, s);
    return qelOk;
}
template <int N>
[[gnu::noinline]] QelResult plainLen(const float* s, float* d) {
    *d = std::sqrt(dot<N>(s, s));
    return qelOk;
}

// The length of Normalize; the 4-element form adds x0*x0 last.
template <int N>
float normalizeLength(const float* s) {
    if constexpr (N == 4) {
        return std::sqrt(((s[1] * s[1] + s[2] * s[2]) + s[3] * s[3]) + s[0] * s[0]);
    } else {
        return std::sqrt(dot<N>(s, s));
    }
}
// Divisions by the length, one per lane, not products with its reciprocal;
// no test of a zero length (0/0 gives NaN). The whole vector is read before
// it is stored, which in place gives what element-by-element order gives.
template <int N>
[[gnu::noinline]] QelResult plainNormalize(const float* s, float* d) {
    const float len = normalizeLength<N>(s);
    sse::store<N>(d, sse::div(sse::load<N>(s), sse::bc(len)));
    return qelOk;
}

// A non-zero finite vector whose sum of squares leaves the normal range gets
// its length, and its normalisation, again from the vector scaled by a power
// of two (rescale.h). The plain functions stay out of line so that their
// code is what it is without this; the source is held before they run, as
// dst may be (or point into) it.
template <int N>
QelResult lenV(const float* s, float* d) {
    const sse::V4 v = sse::load<N>(s);
    plainLen<N>(s, d);
    if (normLeftRange(*d)) {
        alignas(16) float c[4];
        _mm_store_ps(c, v);
        *d = checkedNorm(*d, [&c](int i) { return c[i]; }, N);
    }
    return qelOk;
}
template <int N>
QelResult normalizeV(const float* s, float* d) {
    const sse::V4 v = sse::load<N>(s);
    plainNormalize<N>(s, d);
    alignas(16) float c[4];
    _mm_store_ps(c, v);
    if (!normLeftRange(normalizeLength<N>(c))) return qelOk;
    int e = 0;
    if (!normExponent<float>([&c](int i) { return c[i]; }, N, e)) return qelOk;
    for (int i = 0; i < N; ++i) c[i] = std::ldexp(c[i], -e);
    const float scaledLen = std::sqrt(scaledSquares<float>([&c](int i) { return c[i]; }, N, 0));
    for (int i = 0; i < N; ++i) d[i] = c[i] / scaledLen;
    return qelOk;
}

template <int N>
QelResult linearV(const float* a, const float* b, float* d, float factor) {
    for (int i = 0; i < N; ++i) d[i] = a[i] + (b[i] - a[i]) * factor;
    return qelOk;
}
template <int N>
QelResult baryV(const float* a, const float* b, const float* c, float* d, float w2, float w3) {
    for (int i = 0; i < N; ++i) d[i] = ((b[i] - a[i]) * w2 + a[i]) + (c[i] - a[i]) * w3;
    return qelOk;
}

// Hermite weights: s2 and s3 in single precision, combined in double and
// rounded once each.
struct HermiteWeights {
    float h1, h2, h3;
};
inline HermiteWeights hermiteWeights(float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    const double ds = s, ds2 = s2, ds3 = s3;
    return {static_cast<float>((ds3 - 3.0 * ds2) + ds3), static_cast<float>(((ds - ds2) - ds2) + ds3),
            static_cast<float>(ds3 - ds2)};
}
template <int N>
QelResult hermiteV(const float* p1, const float* t1, const float* p2, const float* t2, float* d, float s) {
    const HermiteWeights w = hermiteWeights(s);
    for (int i = 0; i < N; ++i) d[i] = (p1[i] - p2[i]) * w.h1 + ((p1[i] + t1[i] * w.h2) + t2[i] * w.h3);
    return qelOk;
}

// Tangents complete in private storage before the Hermite call writes dst,
// so dst may equal any control point.
template <int N, QelResult (*Hermite)(const float*, const float*, const float*, const float*, float*, float)>
QelResult catmullRomV(const float* p0, const float* p1, const float* p2, const float* p3, float* d, float s) {
    float t1[N], t2[N];
    for (int i = 0; i < N; ++i) {
        t1[i] = (p2[i] - p0[i]) * 0.5f;
        t2[i] = (p3[i] - p1[i]) * 0.5f;
    }
    return Hermite(p1, t1, p2, t2, d, s);
}

}  // namespace
}  // namespace qel::g3d

using namespace qel::g3d;

QelResult h9_qelmMul_v3_32f(const float* src1, const float* src2, float* dst) {
    return dotV<3>(src1, src2, dst);
}

namespace qel::ops {

struct InterpolationCatmullRom_v2_32f : g3d::Own<InterpolationCatmullRom_v2_32f> {
    static QelResult kernel(const float* pos0, const float* pos1, const float* pos2, const float* pos3, float* dst,
                            float factor) {
        return catmullRomV<2, hermiteV<2>>(pos0, pos1, pos2, pos3, dst, factor);
    }
};
struct InterpolationCatmullRom_v3_32f : g3d::Own<InterpolationCatmullRom_v3_32f> {
    static QelResult kernel(const float* pos0, const float* pos1, const float* pos2, const float* pos3, float* dst,
                            float factor) {
        return catmullRomV<3, hermiteV<3>>(pos0, pos1, pos2, pos3, dst, factor);
    }
};
struct InterpolationCatmullRom_v4_32f : g3d::Own<InterpolationCatmullRom_v4_32f> {
    static QelResult kernel(const float* pos0, const float* pos1, const float* pos2, const float* pos3, float* dst,
                            float factor) {
        return catmullRomV<4, hermiteV<4>>(pos0, pos1, pos2, pos3, dst, factor);
    }
};


struct CrossProduct_v2_32f : g3d::Own<CrossProduct_v2_32f> {
    static QelResult kernel(const float* src1, const float* src2, float* dst) {
        *dst = src1[0] * src2[1] - src1[1] * src2[0];
        return qelOk;
    }
};

// dst must not overlap a source; each element is stored before the operands
// of the next are read.
struct CrossProduct_v3_32f : g3d::Own<CrossProduct_v3_32f> {
    static QelResult kernel(const float* a, const float* b, float* dst) {
        dst[0] = a[1] * b[2] - a[2] * b[1];
        dst[1] = a[2] * b[0] - a[0] * b[2];
        dst[2] = a[0] * b[1] - a[1] * b[0];
        return qelOk;
    }
};

// Each element the signed 3x3 determinant of rows a, b, c without one column,
// expanded along a; the negations are subtractions from +0.
struct CrossProduct_v4_32f : g3d::Own<CrossProduct_v4_32f> {
    static QelResult kernel(const float* a, const float* b, const float* c, float* dst) {
        auto m = [&](int i, int j) { return b[i] * c[j] - b[j] * c[i]; };
        dst[0] = (a[1] * m(2, 3) - a[2] * m(1, 3)) + a[3] * m(1, 2);
        dst[1] = 0.0f - ((a[0] * m(2, 3) - a[2] * m(0, 3)) + a[3] * m(0, 2));
        dst[2] = (a[0] * m(1, 3) - a[1] * m(0, 3)) + a[3] * m(0, 1);
        dst[3] = 0.0f - ((a[0] * m(1, 2) - a[1] * m(0, 2)) + a[2] * m(0, 1));
        return qelOk;
    }
};

}  // namespace qel::ops

namespace qel::ops {
using Add_v2_32f = g3d::Direct<g3d::addV<2>>;
using Add_v3_32f = g3d::Direct<g3d::addV<3>>;
using Add_v4_32f = g3d::Direct<g3d::addV<4>>;
using Sub_v2_32f = g3d::Direct<g3d::subV<2>>;
using Sub_v3_32f = g3d::Direct<g3d::subV<3>>;
using Sub_v4_32f = g3d::Direct<g3d::subV<4>>;
using Min_v2_32f = g3d::Direct<g3d::minV<2>>;
using Min_v3_32f = g3d::Direct<g3d::minV<3>>;
using Min_v4_32f = g3d::Direct<g3d::minV<4>>;
using Max_v2_32f = g3d::Direct<g3d::maxV<2>>;
using Max_v3_32f = g3d::Direct<g3d::maxV<3>>;
using Max_v4_32f = g3d::Direct<g3d::maxV<4>>;
using MulC_v2_32f = g3d::Direct<g3d::mulCV<2>>;
using MulC_v3_32f = g3d::Direct<g3d::mulCV<3>>;
using MulC_v4_32f = g3d::Direct<g3d::mulCV<4>>;
using DotProduct_v2_32f = g3d::Direct<g3d::dotV<2>>;
using DotProduct_v3_32f = g3d::Direct<g3d::dotV<3>>;
using DotProduct_v4_32f = g3d::Direct<g3d::dotV<4>>;
using LenSqr_v2_32f = g3d::Direct<g3d::lenSqrV<2>>;
using LenSqr_v3_32f = g3d::Direct<g3d::lenSqrV<3>>;
using LenSqr_v4_32f = g3d::Direct<g3d::lenSqrV<4>>;
using Len_v2_32f = g3d::Direct<g3d::lenV<2>>;
using Len_v3_32f = g3d::Direct<g3d::lenV<3>>;
using Len_v4_32f = g3d::Direct<g3d::lenV<4>>;
using Normalize_v2_32f = g3d::Direct<g3d::normalizeV<2>>;
using Normalize_v3_32f = g3d::Direct<g3d::normalizeV<3>>;
using Normalize_v4_32f = g3d::Direct<g3d::normalizeV<4>>;
using InterpolationLinear_v2_32f = g3d::Direct<g3d::linearV<2>>;
using InterpolationLinear_v3_32f = g3d::Direct<g3d::linearV<3>>;
using InterpolationLinear_v4_32f = g3d::Direct<g3d::linearV<4>>;
using BaryCentric_v2_32f = g3d::Direct<g3d::baryV<2>>;
using BaryCentric_v3_32f = g3d::Direct<g3d::baryV<3>>;
using BaryCentric_v4_32f = g3d::Direct<g3d::baryV<4>>;
using Hermite_v2_32f = g3d::Direct<g3d::hermiteV<2>>;
using Hermite_v3_32f = g3d::Direct<g3d::hermiteV<3>>;
using Hermite_v4_32f = g3d::Direct<g3d::hermiteV<4>>;
}  // namespace qel::ops

#include "g3d_vectors_entries.inc"
