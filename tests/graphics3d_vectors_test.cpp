// Fixed-size vector arithmetic and interpolation, through the exports: every
// function and size bit for bit against references that perform each
// operation in the library's order, over random values and values with signed
// zeros, infinities and NaNs; a few worked examples; in-place use.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"

namespace {

using qt::bits;
using qt::sameBits;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Random vectors; every sixth element of the "special" set is a signed zero,
// an infinity or a NaN.
std::vector<float> randomFloats(unsigned seed, int n, bool specials) {
    // The generator is seeded from the argument alone, so a failing trial gives the same values
    // again with the same standard library.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-8.0f, 8.0f);
    // Besides zeros, infinities and NaN, the set holds a subnormal whose square underflows to zero
    // and a large value whose square overflows. Those two push the length tests off the plain sum
    // of squares.
    const float odd[] = {0.0f, -0.0f, kInf, -kInf, kNaN, 1e-40f, -3.0e38f};
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The choice is a random draw, so one element in six is odd on average. Without specials
        // the short circuit skips that draw and each element comes straight from the distribution.
        v[static_cast<std::size_t>(i)] = (specials && gen() % 6 == 0) ? odd[gen() % 7] : dist(gen);
    }
    return v;
}

// Both NaN, or the same bits.
bool sameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || sameBits(a, b); }

// EXPECT_EQ will not do here: it accepts -0 for +0 and rejects NaN against NaN. The message
// argument is pasted in without parentheses, so callers can pass a chain such as c.name << "
// element " << i. The value arguments are expanded again for the message, so they must have no
// side effects.
#define EXPECT_SAME(got, want, what) \
    EXPECT_TRUE(sameValue(got, want)) << what << ": got " << (got) << " want " << (want)

constexpr int kTrials = 400;

// ---- element-wise two-operand functions ------------------------------------

using Binary = QelResult (*)(const float*, const float*, float*);
// One row of the element-wise table: n is the number of floats the function handles, and ref gives
// the expected result for one pair of elements.
struct BinaryCase {
    std::string name;
    int n;
    Binary fn;
    float (*ref)(float, float);
};

float refAdd(float a, float b) { return a + b; }
float refSub(float a, float b) { return a - b; }
// The comparison is false for a tie and for a NaN on either side, so b is returned in those cases.
// The operand order and the strict < are therefore part of the expected result: refMin(0, -0) is
// -0, and refMin(-0, 0) is +0.
float refMin(float a, float b) { return a < b ? a : b; }
float refMax(float a, float b) { return a > b ? a : b; }

// Builds three table rows from one name by stringizing and token pasting. SIZES3(qelmAdd, refAdd)
// starts with {"qelmAdd_v2", 2, qelmAdd_v2_32f, refAdd}. A function must follow this naming
// pattern to be listed this way.
#define SIZES3(prefix, ref) {#prefix "_v2", 2, prefix##_v2_32f, ref}, {#prefix "_v3", 3, prefix##_v3_32f, ref}, \
                            {#prefix "_v4", 4, prefix##_v4_32f, ref}
const BinaryCase kBinary[] = {SIZES3(qelmAdd, refAdd), SIZES3(qelmSub, refSub), SIZES3(qelmMin, refMin),
                              SIZES3(qelmMax, refMax)};

// Each case runs three times on the same data: into a separate buffer, over the first source and
// over the second. The expected values are computed beforehand from a and b, which no call
// overwrites.
TEST(Graphics3DVectors, ElementwiseMatchesReferenceSeparateAndInPlace) {
    for (const BinaryCase& c : kBinary) {
        for (int trial = 0; trial < kTrials; ++trial) {
            // The seeds 3t+1 and 3t+2 give the two operands different data and never repeat
            // between trials. Four elements are always drawn, and the smaller sizes use the first
            // n.
            const auto a = randomFloats(3 * trial + 1, 4, trial % 2 == 1);
            const auto b = randomFloats(3 * trial + 2, 4, trial % 2 == 1);
            // Five floats leave room for the guard even after a four-element vector.
            float want[5], dst[5], in1[5], in2[5];
            for (int i = 0; i < c.n; ++i) want[i] = c.ref(a[i], b[i]);
            // One guard float past the vector.
            for (float* p : {dst, in1, in2}) p[c.n] = 1234.5f;
            // Only n floats are copied (4 is the size of a float in bytes), so the guard at index
            // n survives.
            std::memcpy(in1, a.data(), 4 * c.n);
            std::memcpy(in2, b.data(), 4 * c.n);
            ASSERT_EQ(c.fn(a.data(), b.data(), dst), qelOk);
            ASSERT_EQ(c.fn(in1, b.data(), in1), qelOk);
            ASSERT_EQ(c.fn(a.data(), in2, in2), qelOk);
            for (int i = 0; i < c.n; ++i) {
                EXPECT_SAME(dst[i], want[i], c.name << " element " << i);
                EXPECT_SAME(in1[i], want[i], c.name << " in place on src1, element " << i);
                EXPECT_SAME(in2[i], want[i], c.name << " in place on src2, element " << i);
            }
            EXPECT_EQ(dst[c.n], 1234.5f) << c.name << " wrote past its vector";
        }
    }
}

// Worked cases for the rule in refMin and refMax. For max(0, -0), 0 > -0 is false, so -0 is
// expected; max(1, NaN) gives NaN but max(NaN, 2) gives 2. Swapping the operands would change
// these answers.
TEST(Graphics3DVectors, MinMaxTakeTheSecondOperandOnTiesAndNaN) {
    struct Case {
        Binary fn;
        float a[2], b[2], want[2];
    } cases[] = {
        {qelmMax_v2_32f, {0.0f, 1.0f}, {-0.0f, kNaN}, {-0.0f, kNaN}},
        {qelmMax_v2_32f, {kNaN, 3.0f}, {2.0f, 1.0f}, {2.0f, 3.0f}},
        {qelmMax_v2_32f, {-0.0f, 2.0f}, {0.0f, 2.0f}, {0.0f, 2.0f}},
        {qelmMin_v2_32f, {-0.0f, kNaN}, {0.0f, 5.0f}, {0.0f, 5.0f}},
        {qelmMin_v2_32f, {0.0f, 4.0f}, {-0.0f, kNaN}, {-0.0f, kNaN}},
        {qelmMin_v2_32f, {-kInf, 1.0f}, {kNaN, 0.5f}, {kNaN, 0.5f}},
    };
    for (const Case& c : cases) {
        float d[2];
        ASSERT_EQ(c.fn(c.a, c.b, d), qelOk);
        for (int i = 0; i < 2; ++i) EXPECT_SAME(d[i], c.want[i], "element " << i);
    }
}

// ---- scaling, products, lengths --------------------------------------------

float refDot(const float* a, const float* b, int n) {
    // Adds from left to right, rounding in float at each step. Float addition is not associative,
    // so regrouping the terms could change the last bit and break the exact comparisons. The first
    // two elements are read unconditionally, so n must be at least 2.
    float s = a[0] * b[0];
    s = s + a[1] * b[1];
    if (n > 2) s = s + a[2] * b[2];
    if (n > 3) s = s + a[3] * b[3];
    return s;
}

// The plain sum of squares is used where it is finite and normal, where an
// element is infinite or NaN, and for a zero vector; otherwise the length is
// formed on the vector scaled by a power of two, close to the exact one.
bool plainInRange(const float* a, int n, float s) {
    // The argument s is the float sum of squares of a. For {1e-40, 0} it is 0 although the vector
    // is not zero, and for {-3e38, 0} it is infinite although every element is finite; both return
    // false. {0, -0} counts as zero and {inf, 1} as not finite, so both return true.
    bool finite = true, zero = true;
    for (int i = 0; i < n; ++i) finite = finite && std::isfinite(a[i]), zero = zero && a[i] == 0.0f;
    return (std::isfinite(s) && s >= FLT_MIN) || !finite || zero || std::isnan(s);
}
// The cast widens the product before it is formed, so squares that overflow or vanish in float
// stay representable: (3e38)^2 is about 9e76 and (1e-40)^2 about 1e-80.
long double wideLength(const float* a, int n) {
    long double s = 0;
    for (int i = 0; i < n; ++i) s += (long double)a[i] * a[i];
    return std::sqrt(s);
}

// The function tables are indexed by n - 2, so the two-element version must stay first. Every
// third trial uses special values, and then the scale factor may be special too.
TEST(Graphics3DVectors, ScalingProductsAndLengthsMatchReference) {
    using Pair = QelResult (*)(const float*, const float*, float*);
    using One = QelResult (*)(const float*, float*);
    using Scale = QelResult (*)(const float*, float*, float);
    const Scale mulC[] = {qelmMulC_v2_32f, qelmMulC_v3_32f, qelmMulC_v4_32f};
    const Pair dotP[] = {qelmDotProduct_v2_32f, qelmDotProduct_v3_32f, qelmDotProduct_v4_32f};
    const One lenSqr[] = {qelmLenSqr_v2_32f, qelmLenSqr_v3_32f, qelmLenSqr_v4_32f};
    const One len[] = {qelmLen_v2_32f, qelmLen_v3_32f, qelmLen_v4_32f};
    for (int n = 2; n <= 4; ++n) {
        for (int trial = 0; trial < kTrials; ++trial) {
            const bool odd = trial % 3 == 2;
            const auto a = randomFloats(7 * trial + 1, 4, odd);
            const auto b = randomFloats(7 * trial + 2, 4, odd);
            const float val = randomFloats(7 * trial + 3, 1, odd)[0];
            float d[4], inPlace[4];
            std::memcpy(inPlace, a.data(), sizeof inPlace);
            ASSERT_EQ(mulC[n - 2](a.data(), d, val), qelOk);
            ASSERT_EQ(mulC[n - 2](inPlace, inPlace, val), qelOk);
            for (int i = 0; i < n; ++i) {
                EXPECT_SAME(d[i], a[i] * val, "MulC n " << n);
                EXPECT_SAME(inPlace[i], a[i] * val, "MulC in place n " << n);
            }
            float s = 0;
            ASSERT_EQ(dotP[n - 2](a.data(), b.data(), &s), qelOk);
            EXPECT_SAME(s, refDot(a.data(), b.data(), n), "Dot n " << n);
            ASSERT_EQ(lenSqr[n - 2](a.data(), &s), qelOk);
            EXPECT_SAME(s, refDot(a.data(), a.data(), n), "LenSqr n " << n);
            ASSERT_EQ(len[n - 2](a.data(), &s), qelOk);
            // On the plain path the length must match the float reference bit for bit. Otherwise
            // the reference is a wider computation with different rounding, so a distance of up to
            // 2 ulps is accepted.
            if (plainInRange(a.data(), n, refDot(a.data(), a.data(), n)))
                EXPECT_SAME(s, std::sqrt(refDot(a.data(), a.data(), n)), "Len n " << n);
            else
                EXPECT_LE(qt::ulpDistance(s, float(wideLength(a.data(), n))), 2u) << "Len n " << n;
            // Scalar results may be stored into a source.
            float alias[4];
            // The result goes over element 1, which every size reads as input. A function that
            // stored a partial sum there before reading it would fail.
            std::memcpy(alias, a.data(), sizeof alias);
            ASSERT_EQ(dotP[n - 2](alias, b.data(), alias + 1), qelOk);
            EXPECT_SAME(alias[1], refDot(a.data(), b.data(), n), "Dot into src1 n " << n);
        }
    }
}

// Normalize: divisions by the length; the 4-element length adds x0*x0 last.
TEST(Graphics3DVectors, NormalizeDividesByItsOwnLength) {
    using One = QelResult (*)(const float*, float*);
    const One norm[] = {qelmNormalize_v2_32f, qelmNormalize_v3_32f, qelmNormalize_v4_32f};
    for (int n = 2; n <= 4; ++n) {
        for (int trial = 0; trial < kTrials; ++trial) {
            const auto a = randomFloats(11 * trial + 5, 4, trial % 4 == 3);
            // Sizes 2 and 3 add in index order. For size 4 the other order may round to a
            // different sum, so refDot cannot serve as its reference.
            const float sum = n == 4 ? ((a[1] * a[1] + a[2] * a[2]) + a[3] * a[3]) + a[0] * a[0]
                                     : refDot(a.data(), a.data(), n);
            const float L = std::sqrt(sum);
            float d[4], inPlace[4];
            std::memcpy(inPlace, a.data(), sizeof inPlace);
            ASSERT_EQ(norm[n - 2](a.data(), d), qelOk);
            ASSERT_EQ(norm[n - 2](inPlace, inPlace), qelOk);
            const bool plain = plainInRange(a.data(), n, sum);
            for (int i = 0; i < n; ++i) {
                // Each element is divided by the length; multiplying by a reciprocal would round
                // twice and could miss the last bit. A zero vector takes the plain branch, where
                // 0/0 gives the expected NaN.
                const float want = plain ? a[i] / L : float(a[i] / wideLength(a.data(), n));
                if (plain) EXPECT_SAME(d[i], want, "Normalize n " << n << " element " << i);
                else EXPECT_LE(qt::ulpDistance(d[i], want), 4u) << "Normalize n " << n << " element " << i;
                // Compared with the separate result, not with want, so the match must be exact
                // even where want is only approximate. It breaks if an element is overwritten
                // before the length has been formed.
                EXPECT_SAME(inPlace[i], d[i], "Normalize in place n " << n);
            }
        }
    }
    // The documented vector whose 4-element normalisation differs from a
    // division by Len_v4 in some element.
    const float v[4] = {0.754321813583374f, -2.6068267822265625f, -2.920992136001587f, 2.0248146057128906f};
    float viaLen, d[4];
    ASSERT_EQ(qelmLen_v4_32f(v, &viaLen), qelOk);
    ASSERT_EQ(qelmNormalize_v4_32f(v, d), qelOk);
    bool differs = false;
    // One differing element is enough. The literals matter to the last digit, because for many
    // other vectors both orders of addition round to the same length.
    for (int i = 0; i < 4; ++i) differs = differs || !sameBits(d[i], v[i] / viaLen);
    EXPECT_TRUE(differs);
    // A zero vector: length +0, normalisation NaN, still qelOk.
    const float zero[3] = {0, 0, 0};
    // Starting at -1 ensures that an output left unwritten cannot pass as zero. The bit comparison
    // below also rejects -0.
    float z3[3], zl = -1;
    EXPECT_EQ(qelmLen_v3_32f(zero, &zl), qelOk);
    EXPECT_TRUE(sameBits(zl, 0.0f));
    EXPECT_EQ(qelmNormalize_v3_32f(zero, z3), qelOk);
    for (float x : z3) EXPECT_TRUE(std::isnan(x));
}

// ---- cross products --------------------------------------------------------

TEST(Graphics3DVectors, CrossProductsMatchReference) {
    for (int trial = 0; trial < kTrials; ++trial) {
        const bool odd = trial % 5 == 4;
        const auto a = randomFloats(13 * trial + 1, 4, odd);
        const auto b = randomFloats(13 * trial + 2, 4, odd);
        const auto c = randomFloats(13 * trial + 3, 4, odd);
        // The v3 and v4 buffers have one element more than the result, preset to 77 to reveal a
        // write past the end.
        float d2 = 0, d3[4], d4[5];
        d3[3] = 77.0f;
        d4[4] = 77.0f;
        ASSERT_EQ(qelmCrossProduct_v2_32f(a.data(), b.data(), &d2), qelOk);
        EXPECT_SAME(d2, a[0] * b[1] - a[1] * b[0], "v2");
        ASSERT_EQ(qelmCrossProduct_v3_32f(a.data(), b.data(), d3), qelOk);
        EXPECT_SAME(d3[0], a[1] * b[2] - a[2] * b[1], "v3[0]");
        EXPECT_SAME(d3[1], a[2] * b[0] - a[0] * b[2], "v3[1]");
        EXPECT_SAME(d3[2], a[0] * b[1] - a[1] * b[0], "v3[2]");
        EXPECT_EQ(d3[3], 77.0f);
        ASSERT_EQ(qelmCrossProduct_v4_32f(a.data(), b.data(), c.data(), d4), qelOk);
        // The 2x2 minor of b and c for columns i and j. The four results below expand along a with
        // alternating signs, each leaving out the column of its own index.
        auto mi = [&](int i, int j) { return b[i] * c[j] - b[j] * c[i]; };
        const float m23 = mi(2, 3), m13 = mi(1, 3), m12 = mi(1, 2), m03 = mi(0, 3), m02 = mi(0, 2), m01 = mi(0, 1);
        EXPECT_SAME(d4[0], (a[1] * m23 - a[2] * m13) + a[3] * m12, "v4[0]");
        // A unary minus would turn a bracket of +0 into -0 and fail the bit comparison, so the
        // subtraction must stay.
        EXPECT_SAME(d4[1], 0.0f - ((a[0] * m23 - a[2] * m03) + a[3] * m02), "v4[1]");
        EXPECT_SAME(d4[2], (a[0] * m13 - a[1] * m03) + a[3] * m01, "v4[2]");
        EXPECT_SAME(d4[3], 0.0f - ((a[0] * m12 - a[1] * m02) + a[2] * m01), "v4[3]");
        EXPECT_EQ(d4[4], 77.0f);
    }
    const float e0[4] = {1, 0, 0, 0}, e1[4] = {0, 1, 0, 0}, e2[4] = {0, 0, 1, 0};
    float d[4];
    ASSERT_EQ(qelmCrossProduct_v4_32f(e0, e1, e2, d), qelOk);
    // A zero bracket negated by subtraction from +0 stays +0.
    EXPECT_EQ(bits(d[0]), bits(0.0f));
    EXPECT_EQ(bits(d[1]), bits(0.0f));
    EXPECT_EQ(bits(d[2]), bits(0.0f));
    // Here m12 = 1*1 - 0*0 = 1, so the bracket is 1*1 - 0 + 0 = 1 and the last element is 0 - 1 =
    // -1.
    EXPECT_EQ(d[3], -1.0f);
    float s;
    // Swapping the operands flips the sign, which fixes the orientation: e0 with e1 gives 1*1 -
    // 0*0 = 1.
    ASSERT_EQ(qelmCrossProduct_v2_32f(e0, e1, &s), qelOk);
    EXPECT_EQ(s, 1.0f);
    ASSERT_EQ(qelmCrossProduct_v2_32f(e1, e0, &s), qelOk);
    EXPECT_EQ(s, -1.0f);
    // The result of v3 is orthogonal to both sources (independent check).
    const float u[3] = {1.5f, -2.0f, 0.25f}, w[3] = {-0.5f, 3.0f, 4.0f};
    // The product is (-8.75, -6.125, 3.5). Its dot product with u is -13.125 + 12.25 + 0.875 = 0,
    // and with w 4.375 - 18.375 + 14 = 0.
    ASSERT_EQ(qelmCrossProduct_v3_32f(u, w, d), qelOk);
    EXPECT_NEAR(refDot(d, u, 3), 0.0f, 1e-5f);
    EXPECT_NEAR(refDot(d, w, 3), 0.0f, 1e-5f);
}

// ---- interpolation ---------------------------------------------------------

struct Weights {
    // h1 multiplies the point difference p1 - p2, h2 the first tangent and h3 the second.
    float h1, h2, h3;
};
// s2 and s3 in single precision, the weights in double, each rounded once.
Weights refWeights(float s) {
    // The square and cube are rounded to float before they are widened. Forming them in double
    // would keep extra bits and could change the final weights. For s = 0.5 the weights are -0.5,
    // 0.125 and -0.125.
    const float s2 = s * s, s3 = s2 * s;
    const double d = s, d2 = s2, d3 = s3;
    return {float((d3 - 3.0 * d2) + d3), float(((d - d2) - d2) + d3), float(d3 - d2)};
}
float refHermite(float p1, float t1, float p2, float t2, Weights w) {
    // Arguments alternate point, tangent, point, tangent, as in the Hermite exports. Since h1 runs
    // from 0 to -1, the first term moves the result from p1 towards p2.
    return (p1 - p2) * w.h1 + ((p1 + t1 * w.h2) + t2 * w.h3);
}

using Hermite = QelResult (*)(const float*, const float*, const float*, const float*, float*, float);
using Linear = QelResult (*)(const float*, const float*, float*, float);
using Bary = QelResult (*)(const float*, const float*, const float*, float*, float, float);
const Hermite kHermite[] = {qelmHermite_v2_32f, qelmHermite_v3_32f, qelmHermite_v4_32f};
// These share the Hermite signature, but their four sources are consecutive points and the curve
// runs between the second and third.
const Hermite kCatmull[] = {qelmInterpolationCatmullRom_v2_32f, qelmInterpolationCatmullRom_v3_32f,
                            qelmInterpolationCatmullRom_v4_32f};
const Linear kLinear[] = {qelmInterpolationLinear_v2_32f, qelmInterpolationLinear_v3_32f,
                          qelmInterpolationLinear_v4_32f};
const Bary kBary[] = {qelmBaryCentric_v2_32f, qelmBaryCentric_v3_32f, qelmBaryCentric_v4_32f};

// Every function of the family, with dst separate and equal to each source in turn.
TEST(Graphics3DInterpolation, EveryFamilyMatchesReferenceInAnyAliasing) {
    for (int n = 2; n <= 4; ++n) {
        for (int trial = 0; trial < 150; ++trial) {
            const bool odd = trial % 7 == 6;
            std::vector<std::vector<float>> src;
            for (int i = 0; i < 4; ++i) src.push_back(randomFloats(17 * trial + i + 100 * n, 4, odd));
            // Every tenth trial uses exactly 0, 0.5 or 1: trial 0 gives 0, trial 10 gives 0.5 and
            // trial 20 gives 1. The others fall between -2 and 2, so extrapolation is covered as
            // well.
            const float f = trial % 10 == 0 ? float(trial % 3) * 0.5f : randomFloats(17 * trial + 9, 1, false)[0] / 4;
            const float g = randomFloats(17 * trial + 10, 1, false)[0] / 4;
            const Weights w = refWeights(f);
            float want[4][4];  // by family: linear, bary, hermite, catmull-rom
            for (int i = 0; i < n; ++i) {
                const float a = src[0][i], b = src[1][i], c = src[2][i], d = src[3][i];
                want[0][i] = a + (b - a) * f;
                want[1][i] = ((b - a) * f + a) + (c - a) * g;
                want[2][i] = refHermite(a, b, c, d, w);
                // Catmull-Rom is the Hermite reference applied to the middle points b and c, with
                // half the distance between each one's neighbours as its tangent.
                want[3][i] = refHermite(b, (c - a) * 0.5f, c, (d - b) * 0.5f, w);
            }
            // alias -1: separate dst; otherwise dst is source `alias`.
            for (int alias = -1; alias < 4; ++alias) {
                for (int family = 0; family < 4; ++family) {
                    // An alias index at or beyond the number of sources has nothing to overlap and
                    // is skipped, which leaves 3, 4, 5 and 5 runs for the four families.
                    const int sources = family == 0 ? 2 : family == 1 ? 3 : 4;
                    if (alias >= sources) continue;
                    float buf[4][4], out[4];
                    // The sources are copied afresh for every call, because an aliased call
                    // overwrites one of them.
                    for (int i = 0; i < 4; ++i) std::memcpy(buf[i], src[static_cast<std::size_t>(i)].data(), 16);
                    float* d = alias < 0 ? out : buf[alias];
                    QelResult s = qelOk;
                    switch (family) {
                        case 0: s = kLinear[n - 2](buf[0], buf[1], d, f); break;
                        case 1: s = kBary[n - 2](buf[0], buf[1], buf[2], d, f, g); break;
                        case 2: s = kHermite[n - 2](buf[0], buf[1], buf[2], buf[3], d, f); break;
                        default: s = kCatmull[n - 2](buf[0], buf[1], buf[2], buf[3], d, f); break;
                    }
                    ASSERT_EQ(s, qelOk);
                    for (int i = 0; i < n; ++i) {
                        EXPECT_SAME(d[i], want[family][i],
                                    "family " << family << " n " << n << " alias " << alias << " element " << i);
                    }
                }
            }
        }
    }
}

TEST(Graphics3DInterpolation, DocumentedValues) {
    const float zero[4] = {0, 0, 0, 0}, one[4] = {1, 1, 1, 1}, minus[4] = {-1, -1, -1, -1};
    float d[4];
    // Hermite at 0.5 from 0 to 1 with flat tangents: 0.5.
    ASSERT_EQ(qelmHermite_v4_32f(zero, zero, one, zero, d, 0.5f), qelOk);
    for (float x : d) EXPECT_EQ(x, 0.5f);
    // Weights formed in double: h1 and h2 at the float nearest 0.1.
    ASSERT_EQ(qelmHermite_v3_32f(zero, zero, minus, zero, d, 0.1f), qelOk);
    // With p1 = 0, p2 = -1 and zero tangents the result is h1 itself, 2*0.001 - 3*0.01 = -0.028.
    // The two literals are neighbouring floats, so the check distinguishes a single ulp.
    EXPECT_EQ(d[0], -0.0280000027f);
    EXPECT_NE(d[0], -0.0280000009f);
    ASSERT_EQ(qelmHermite_v3_32f(zero, one, zero, zero, d, 0.1f), qelOk);
    // With only the first tangent nonzero the result is h2, 0.1 - 0.02 + 0.001 = 0.081.
    EXPECT_EQ(d[0], 0.0810000002f);
    EXPECT_NE(d[0], 0.0810000077f);
    // Factor 1: weights (-1, 0, 0).
    const float p1[2] = {3.25f, -7.5f}, p2[2] = {0.1f, 9.0f}, t[2] = {100.0f, -100.0f};
    ASSERT_EQ(qelmHermite_v2_32f(p1, t, p2, t, d, 1.0f), qelOk);
    // Mathematically this is p2, but p1 - p2 is rounded first: 3.25 - 0.1 loses low bits of 0.1f,
    // so comparing with p2 would fail. The tangents of 100 would expose any weight that is not
    // exactly zero.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(d[i], (p1[i] - p2[i]) * -1.0f + p1[i]);
    ASSERT_EQ(qelmHermite_v2_32f(p1, t, p2, t, d, 0.0f), qelOk);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(d[i], p1[i]);
    // Catmull-Rom through equally spaced points 0, 1, 2, 3: 1 + factor within an ulp.
    const float q0[3] = {0, 0, 0}, q1[3] = {1, 1, 1}, q2[3] = {2, 2, 2}, q3[3] = {3, 3, 3};
    // Both tangents are 1, for example (2 - 0) * 0.5, and the cubic terms cancel to leave 1 + f.
    // The weights are rounded separately, so the cancellation is not always exact.
    for (float f : {0.0f, 0.125f, 0.3f, 0.5f, 0.77f, 1.0f}) {
        ASSERT_EQ(qelmInterpolationCatmullRom_v3_32f(q0, q1, q2, q3, d, f), qelOk);
        for (int i = 0; i < 3; ++i) EXPECT_LE(qt::ulpDistance(d[i], 1.0f + f), 1u) << f;
    }
    // Linear and barycentric end points.
    const float a[2] = {0.1f, 5.0f}, b[2] = {0.7f, -3.0f}, c[2] = {2.0f, 2.0f};
    ASSERT_EQ(qelmInterpolationLinear_v2_32f(a, b, d, 0.0f), qelOk);
    EXPECT_TRUE(sameBits(d[0], a[0]) && sameBits(d[1], a[1]));
    ASSERT_EQ(qelmInterpolationLinear_v2_32f(a, b, d, 1.0f), qelOk);
    // The expected value repeats the library's arithmetic instead of naming b, because a + (b - a)
    // need not round back to b.
    EXPECT_EQ(d[0], a[0] + (b[0] - a[0]));
    ASSERT_EQ(qelmBaryCentric_v2_32f(a, b, c, d, 0.0f, 0.0f), qelOk);
    EXPECT_TRUE(sameBits(d[0], a[0]) && sameBits(d[1], a[1]));
    ASSERT_EQ(qelmBaryCentric_v2_32f(a, b, c, d, 1.0f, 0.0f), qelOk);
    EXPECT_EQ(d[0], (b[0] - a[0]) + a[0]);
}

}  // namespace
