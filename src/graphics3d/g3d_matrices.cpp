// Operations on single row-major 4x4 matrices: identity fill and test,
// transposition, determinant, transpose of a product and inversion.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics3d/g3d.h"
#include "graphics3d/g3d_sse.h"
#include "scale_rule.h"

namespace qel::g3d {
namespace {

// Pivot threshold of the inversion, 3*2^-21 (bit pattern 0x35C00000), for a
// matrix whose largest entry is at least 1 (below 1: the scale rule).
constexpr float kPivotThreshold = 3.0f / 2097152.0f;
static_assert(kPivotThreshold == 1.430511474609375e-06f);

// The scale rule (scale_rule.h): a pivot candidate, of degree 1 in the
// entries, meets the threshold times 2^-s. Asked only where the plain
// threshold refuses; a matrix whose largest entry is at least 1 is refused
// as it stands.
inline bool refusedAtScale(float largestCandidate, const float* src) {
    struct Packed {
        const float* p;
        float at(int r, int c) const { return p[4 * r + c]; }
    };
    const int s = scaleUpExponent(largestMagnitude<float>(Packed{src}, 4, 4));
    return compareScaled(largestCandidate, kPivotThreshold, s) < 0;
}

}  // namespace
}  // namespace qel::g3d

using qel::g3d::at4;


namespace qel::ops {

struct Identity_m4_32f : g3d::Own<Identity_m4_32f> {
    static QelResult kernel(float* dst) {
        for (int i = 0; i < 16; ++i) dst[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        return qelOk;
    }
};

// IEEE equality in index order: -0 counts as 0, a NaN anywhere gives 0.
struct IsIdentity_m4_32f : g3d::Own<IsIdentity_m4_32f> {
    static QelResult kernel(const float* src, int* result) {
        int same = 1;
        for (int i = 0; i < 16; ++i) {
            if (src[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) {
                same = 0;
                break;
            }
        }
        *result = same;
        return qelOk;
    }
};

// Bit copies in destination order: signed zeros and NaN payloads survive.
struct Transpose_m4_32f : g3d::Own<Transpose_m4_32f> {
    static QelResult kernel(const float* src, float* dst) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) std::memcpy(dst + at4(r, c), src + at4(c, r), sizeof(float));
        }
        return qelOk;
    }
};

// Cofactor expansion along row 0 with the 2x2 minors of rows 2 and 3 and the
// 3x3 minors of rows 1 to 3 expanded along row 1. No tolerance.
struct Det_m4_32f : g3d::Own<Det_m4_32f> {
    static QelResult kernel(const float* m, float* det) {
        const float A = m[10] * m[15] - m[11] * m[14];
        const float B = m[9] * m[15] - m[11] * m[13];
        const float C = m[9] * m[14] - m[10] * m[13];
        const float D = m[8] * m[15] - m[11] * m[12];
        const float E = m[8] * m[13] - m[9] * m[12];
        const float F = m[8] * m[14] - m[10] * m[12];
        const float c0 = (m[5] * A - m[6] * B) + m[7] * C;
        const float c1 = (m[4] * A - m[6] * D) + m[7] * F;
        const float c2 = (m[4] * B - m[5] * D) + m[7] * E;
        const float c3 = (m[4] * C - m[5] * F) + m[6] * E;
        *det = ((m[0] * c0 - m[1] * c1) + m[2] * c2) - m[3] * c3;
        return qelOk;
    }
};

// dst = transpose(src1 * src2); dst must not overlap a source. Row r of the
// product is ((a_r0*B0 + a_r1*B1) + a_r2*B2) + a_r3*B3 over the rows Bk of b,
// one lane per column; the four rows are then stored as columns.
struct MulTranspose_m4_32f : g3d::Own<MulTranspose_m4_32f> {
    static QelResult kernel(const float* a, const float* b, float* dst) {
        using namespace qel::g3d::sse;
        const V4 b0 = load4(b), b1 = load4(b + 4), b2 = load4(b + 8), b3 = load4(b + 12);
        V4 p[4];
        for (int r = 0; r < 4; ++r) {
            const float* ar = a + 4 * r;
            p[r] = add(add(add(mul(bc(ar[0]), b0), mul(bc(ar[1]), b1)), mul(bc(ar[2]), b2)), mul(bc(ar[3]), b3));
        }
        _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);
        for (int c = 0; c < 4; ++c) store4(dst + 4 * c, p[c]);
        return qelOk;
    }
};

// Gauss-Jordan elimination with pivoting over the columns of each row, one
// SSE vector per row of W and of the right-hand side R. The update of W runs
// over all four columns: the already pivoted ones are never read again, so
// the columns perm[k..3] get exactly their bits. The source is read only
// into W (and again for the scale rule, before anything is written), and dst
// and det are written only at the end (det also on failure), so dst may
// equal src.
struct Invert_m4_32f : g3d::Own<Invert_m4_32f> {
    static QelResult kernel(const float* src, float* det, float* dst) {
        using namespace qel::g3d::sse;
        alignas(16) float w[4][4];
        alignas(16) float r[4][4];
        std::memcpy(w, src, sizeof w);
        h9_qelmIdentity_m4_32f(&r[0][0]);
        int perm[4] = {0, 1, 2, 3};
        float d = 1.0f;
        bool odd = false;
        for (int k = 0; k < 4; ++k) {
            // Strictly greater replaces: ties keep the earlier column, a NaN never
            // replaces, and a NaN at position k stays the choice.
            int best = k;
            float mag = std::fabs(w[k][perm[k]]);
            for (int i = k + 1; i < 4; ++i) {
                const float cand = std::fabs(w[k][perm[i]]);
                if (cand > mag) {
                    mag = cand;
                    best = i;
                }
            }
            if (mag < qel::g3d::kPivotThreshold && qel::g3d::refusedAtScale(mag, src)) {
                if (det != nullptr) *det = 0.0f;
                return qelErrSingular;
            }
            if (best != k) {
                const int t = perm[k];
                perm[k] = perm[best];
                perm[best] = t;
                odd = !odd;
            }
            const int pc = perm[k];
            const float p = w[k][pc];
            d = d * p;
            const V4 wk = div(_mm_load_ps(w[k]), bc(p));
            const V4 rk = div(_mm_load_ps(r[k]), bc(p));
            _mm_store_ps(w[k], wk);
            _mm_store_ps(r[k], rk);
            for (int j = 0; j < 4; ++j) {
                if (j == k) continue;
                const V4 u = bc(w[j][pc]);
                _mm_store_ps(w[j], sub(_mm_load_ps(w[j]), mul(wk, u)));
                _mm_store_ps(r[j], sub(_mm_load_ps(r[j]), mul(u, rk)));
            }
        }
        for (int k = 0; k < 4; ++k) std::memcpy(dst + at4(perm[k], 0), r[k], 4 * sizeof(float));
        if (det != nullptr) *det = odd ? 0.0f - d : d;
        return qelOk;
    }
};

}  // namespace qel::ops

#include "g3d_matrices_entries.inc"
