// 4x4 matrix operations, transformation of points and normals, projection and
// unprojection, and the matrix builders, through the exports: bit for bit
// against references in the prescribed order of operations, residual and
// long-double cross-checks independent of that order, the documented
// examples, the inversion threshold, strides of every sign and in-place use.
#include <gtest/gtest.h>

#include <math.h>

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

// Recomputes what the exports should return with scalar models that repeat the expected order of
// operations, then adds checks free of that order, such as a permutation sum, a residual and a
// round trip. M4 carries matrices between the seeded generators, the models and the calls, and
// sameValue decides equality. The models build on one another: refUnproject multiplies with
// refProduct, inverts with refInvert and maps with refCoord, while refProject chains refCoord
// three times. A change to the arithmetic order in one of these shared pieces therefore reaches
// several tests.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Smallest pivot magnitude that still counts as regular; equality passes, because refInvert
// rejects only smaller values. The constant is exact in float, so nextafter gives its direct
// neighbours in the threshold tests.
constexpr float kThreshold = 1.430511474609375e-06f;  // 3 * 2^-21

// Row-major storage: (2, 1) is e[9]. Points are treated as row vectors, so a translation sits in
// row 3, at e[12] to e[14].
struct M4 {
    float e[16];
    float& operator()(int r, int c) { return e[4 * r + c]; }
    float operator()(int r, int c) const { return e[4 * r + c]; }
};

M4 randomMatrix(unsigned seed, float range = 4.0f) {
    // The generator is seeded on each call, so a seed and range reproduce their matrix within a
    // run. Tests offset the seed, for example by 1000, to get unrelated second operands.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-range, range);
    M4 m;
    for (float& x : m.e) x = dist(gen);
    return m;
}
// Diagonally dominant, so well conditioned.
M4 wellConditioned(unsigned seed) {
    M4 m = randomMatrix(seed, 1.0f);
    // Off-diagonal entries are at most 1 in magnitude, so a row's three add up to at most 3, while
    // the shifted diagonal entry has magnitude 5 or more.
    for (int i = 0; i < 4; ++i) m(i, i) += (i % 2 ? -6.0f : 6.0f);
    return m;
}
M4 identity() {
    M4 m{};
    for (int i = 0; i < 4; ++i) m(i, i) = 1.0f;
    return m;
}

// Two NaNs match whatever their payloads. Otherwise the bits must agree, so -0 and +0 count as
// different.
bool sameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || sameBits(a, b); }
// The arguments are evaluated again when the message is printed, so they must have no side
// effects.
#define EXPECT_SAME(got, want, what) \
    EXPECT_TRUE(sameValue(got, want)) << what << ": got " << (got) << " want " << (want)

void expectSameMatrix(const float* got, const float* want, const std::string& what) {
    for (int i = 0; i < 16; ++i) EXPECT_SAME(got[i], want[i], what << " element " << i);
}

// ---- references in the prescribed order ------------------------------------

float refDet(const M4& m) {
    // A to F are the 2x2 minors of rows 2 and 3, over the column pairs (2,3), (1,3), (1,2), (0,3),
    // (0,1) and (0,2).
    const float A = m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2), B = m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1),
                C = m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1), D = m(2, 0) * m(3, 3) - m(2, 3) * m(3, 0),
                E = m(2, 0) * m(3, 1) - m(2, 1) * m(3, 0), F = m(2, 0) * m(3, 2) - m(2, 2) * m(3, 0);
    // The 3x3 minors of rows 1 to 3, where the index of c is the column left out. They share the
    // six products above, and the signs alternate in the final sum.
    const float c0 = (m(1, 1) * A - m(1, 2) * B) + m(1, 3) * C, c1 = (m(1, 0) * A - m(1, 2) * D) + m(1, 3) * F,
                c2 = (m(1, 0) * B - m(1, 1) * D) + m(1, 3) * E, c3 = (m(1, 0) * C - m(1, 1) * F) + m(1, 2) * E;
    return ((m(0, 0) * c0 - m(0, 1) * c1) + m(0, 2) * c2) - m(0, 3) * c3;
}

M4 refProduct(const M4& a, const M4& b) {
    M4 d;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d(i, j) = ((a(i, 0) * b(0, j) + a(i, 1) * b(1, j)) + a(i, 2) * b(2, j)) + a(i, 3) * b(3, j);
    return d;
}

// Gauss-Jordan over the columns of each row, written out from the rules.
struct RefInverse {
    // When this is true, det is 0 and inv is all zeros, so callers have to test it before using
    // the inverse.
    bool singular;
    float det;
    M4 inv;
};
RefInverse refInvert(const M4& a) {
    // w is reduced towards the identity while r collects the same row operations. Columns are
    // never moved; perm records which column serves as pivot for each row. The threshold is
    // applied as it stands, without the scaling that small matrices get in the export, so this
    // model fits matrices whose largest entry is at least 1.
    M4 w = a, r = identity();
    int perm[4] = {0, 1, 2, 3};
    float d = 1.0f;
    int swaps = 0;
    for (int k = 0; k < 4; ++k) {
        // Starting at k and replacing only on a strictly larger magnitude keeps the earlier column
        // on a tie. Comparisons with NaN are false, so a NaN entry never displaces the current
        // choice.
        int best = k;
        for (int i = k + 1; i < 4; ++i)
            if (std::fabs(w(k, perm[i])) > std::fabs(w(k, perm[best]))) best = i;
        // A NaN pivot is not less than the threshold, so it passes and spreads through the result.
        // That is why a NaN-filled matrix is expected to return qelOk.
        if (std::fabs(w(k, perm[best])) < kThreshold) return {true, 0.0f, {}};
        if (best != k) {
            std::swap(perm[k], perm[best]);
            ++swaps;
        }
        const float p = w(k, perm[k]);
        // The pivot enters the determinant before the row is divided by it; afterwards that
        // element is 1.
        d = d * p;
        for (int c = 0; c < 4; ++c) {
            w(k, c) = w(k, c) / p;
            r(k, c) = r(k, c) / p;
        }
        for (int j = 0; j < 4; ++j) {
            if (j == k) continue;
            // The factor is saved first, because the first pass of the next loop clears w(j,
            // perm[k]).
            const float u = w(j, perm[k]);
            // Starting at k skips the columns that served as pivots in earlier rounds, whose
            // entries in row k have already been cleared.
            for (int i = k; i < 4; ++i) w(j, perm[i]) = w(j, perm[i]) - w(k, perm[i]) * u;
            for (int c = 0; c < 4; ++c) r(j, c) = r(j, c) - u * r(k, c);
        }
    }
    M4 inv;
    // Row k of r belongs to the unknown that perm[k] names. For the exchange of rows 0 and 1, row
    // 0 finds its pivot in column 1, so perm is {1, 0, 2, 3} and r, still the identity, is written
    // back with its first two rows exchanged.
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c) inv(perm[k], c) = r(k, c);
    // An odd number of column exchanges flips the sign: the row exchange has pivots of 1 and one
    // swap, giving 0 - 1 = -1.
    return {false, swaps % 2 ? 0.0f - d : d, inv};
}

// ---- identity, transposition, determinant, product -------------------------

TEST(Graphics3DMatrices, IdentityFillAndTest) {
    M4 m;
    // A start value of 9 makes an element that the fill skipped show up.
    for (float& x : m.e) x = 9.0f;
    ASSERT_EQ(qelmIdentity_m4_32f(m.e), qelOk);
    // Multiples of 5 are the diagonal, 0, 5, 10 and 15. Comparing bits demands +0 elsewhere,
    // although the identity test below accepts -0 too.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bits(m.e[i]), bits(i % 5 == 0 ? 1.0f : 0.0f)) << i;
    int result = 7;
    ASSERT_EQ(qelmIsIdentity_m4_32f(m.e, &result), qelOk);
    EXPECT_EQ(result, 1);
    M4 negZeros = m;
    for (int i = 0; i < 16; ++i)
        if (i % 5) negZeros.e[i] = -0.0f;
    ASSERT_EQ(qelmIsIdentity_m4_32f(negZeros.e, &result), qelOk);
    EXPECT_EQ(result, 1);
    // Any one element off, or a NaN, makes it not the identity; the result is
    // stored after all reads, so it may live in the matrix itself.
    for (int i = 0; i < 16; ++i) {
        // The smallest subnormal is included so that neither a tolerance nor flushing to zero can
        // pass for an exact comparison.
        for (float bad : {kNaN, 0.5f, std::numeric_limits<float>::denorm_min()}) {
            M4 x = m;
            x.e[i] = bad;
            result = 7;
            ASSERT_EQ(qelmIsIdentity_m4_32f(x.e, &result), qelOk);
            EXPECT_EQ(result, 0) << i;
        }
    }
}

TEST(Graphics3DMatrices, TransposeCopiesBitPatterns) {
    // Elements 6 and 9 are (1, 2) and (2, 1), so the two NaNs set next trade places under
    // transposition, and leaving either where it was would be noticed.
    M4 m = randomMatrix(3);
    m.e[6] = qt::special<float>(0);  // signalling NaN
    m.e[9] = qt::special<float>(1);  // quiet NaN with payload
    m.e[1] = -0.0f;
    // The seventeenth float is a sentinel that must survive the sixteen writes.
    float d[17];
    d[16] = 5.0f;
    ASSERT_EQ(qelmTranspose_m4_32f(m.e, d), qelOk);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(bits(d[4 * r + c]), bits(m(c, r)));
    EXPECT_EQ(d[16], 5.0f);
}

TEST(Graphics3DMatrices, DeterminantAndMulTransposeMatchReference) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const M4 a = randomMatrix(seed), b = randomMatrix(seed + 1000);
        float det = 0;
        ASSERT_EQ(qelmDet_m4_32f(a.e, &det), qelOk);
        EXPECT_SAME(det, refDet(a), "det seed " << seed);
        // Independent: the long double determinant by Laplace over permutations.
        long double exact = 0;
        // The 24 column orders of the Leibniz sum: one factor from each row, with column q[i] for
        // row i.
        const int p[24][4] = {{0,1,2,3},{0,1,3,2},{0,2,1,3},{0,2,3,1},{0,3,1,2},{0,3,2,1},{1,0,2,3},{1,0,3,2},
                              {1,2,0,3},{1,2,3,0},{1,3,0,2},{1,3,2,0},{2,0,1,3},{2,0,3,1},{2,1,0,3},{2,1,3,0},
                              {2,3,0,1},{2,3,1,0},{3,0,1,2},{3,0,2,1},{3,1,0,2},{3,1,2,0},{3,2,0,1},{3,2,1,0}};
        long double scale = 0;
        for (const auto& q : p) {
            // Counts pairs out of order; an odd count makes the term negative. {1, 0, 2, 3} has
            // one such pair, so its product is subtracted.
            int inv = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j) inv += q[i] > q[j];
            long double t = 1;
            for (int i = 0; i < 4; ++i) t *= a(i, q[i]);
            exact += inv % 2 ? -t : t;
            // The tolerance is taken from the sum of the magnitudes. The terms can cancel, and a
            // bound relative to a tiny determinant would then be too strict for float rounding.
            scale += std::fabs(t);
        }
        EXPECT_NEAR(det, double(exact), double(scale) * 1e-5) << seed;
        float d[16];
        ASSERT_EQ(qelmMulTranspose_m4_32f(a.e, b.e, d), qelOk);
        const M4 ab = refProduct(a, b);
        // The export stores the product transposed, so element (r, c) of a * b is looked up at d[4
        // * c + r].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_SAME(d[4 * c + r], ab(r, c), "MulTranspose seed " << seed);
    }
    // A singular matrix reports its computed determinant with qelOk.
    M4 s = randomMatrix(77);
    // Row 3 is the sum of rows 0 and 1, each rounded to float, so the matrix is singular only up
    // to rounding. The result is therefore compared with zero under a tolerance.
    for (int c = 0; c < 4; ++c) s(3, c) = s(0, c) + s(1, c);
    float det = 1;
    EXPECT_EQ(qelmDet_m4_32f(s.e, &det), qelOk);
    EXPECT_SAME(det, refDet(s), "singular det");
    EXPECT_NEAR(det, 0.0f, 1e-3f);
}

// ---- inversion -------------------------------------------------------------

TEST(Graphics3DMatrices, InvertMatchesReferenceAndIsAnInverse) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // Odd seeds give matrices fit for the residual check further down; even seeds give
        // unconstrained ones, which may come out singular.
        const M4 a = seed % 2 ? wellConditioned(seed) : randomMatrix(seed);
        const RefInverse want = refInvert(a);
        M4 inv;
        for (float& x : inv.e) x = 42.0f;
        float det = 42.0f;
        const QelResult s = qelmInvert_m4_32f(a.e, &det, inv.e);
        if (want.singular) {
            EXPECT_EQ(s, qelErrSingular);
            continue;
        }
        ASSERT_EQ(s, qelOk) << seed;
        expectSameMatrix(inv.e, want.inv.e, "inverse seed " + std::to_string(seed));
        EXPECT_SAME(det, want.det, "det seed " << seed);
        // In place, and without a determinant: the same bits.
        M4 inPlace = a;
        // The determinant pointer may be null, and the inverse must come out the same without it.
        ASSERT_EQ(qelmInvert_m4_32f(inPlace.e, nullptr, inPlace.e), qelOk);
        expectSameMatrix(inPlace.e, want.inv.e, "in place seed " + std::to_string(seed));
        if (seed % 2) {
            // Independent: A * inverse is the identity up to rounding.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    // The products are summed in long double, so that the residual mostly shows
                    // the error of the inverse and not of this check.
                    long double t = 0;
                    for (int k = 0; k < 4; ++k) t += (long double)a(i, k) * inv(k, j);
                    EXPECT_NEAR(double(t), i == j ? 1.0 : 0.0, 1e-5) << seed;
                }
            float d2 = 0;
            qelmDet_m4_32f(a.e, &d2);
            // Pivot products and cofactor expansion round differently, so the two determinants
            // agree only to a relative tolerance.
            EXPECT_NEAR(det, d2, std::fabs(d2) * 1e-5f);
        }
    }
}

// Equal largest magnitudes keep the earlier column; choosing the later one
// changes the rounding of some element for some of these matrices.
TEST(Graphics3DMatrices, InvertPivotTiesKeepTheEarlierColumn) {
    int differsFromLaterChoice = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        M4 a = randomMatrix(seed, 1.0f);
        // The tied value lies between 5 and 5.75, and the other two entries of row 0 are at most 1
        // in magnitude, so columns 0 and 2 are the only candidates for the first pivot.
        a(0, 0) = 5.0f + float(seed % 7) / 8;
        a(0, 2) = -a(0, 0);
        const RefInverse want = refInvert(a);
        ASSERT_FALSE(want.singular);
        M4 inv;
        float det = 0;
        ASSERT_EQ(qelmInvert_m4_32f(a.e, &det, inv.e), qelOk);
        expectSameMatrix(inv.e, want.inv.e, "ties seed " + std::to_string(seed));
        EXPECT_SAME(det, want.det, "ties det seed " << seed);
        // The same matrix with columns 0 and 2 exchanged makes the later
        // column the first choice; its inverse with rows 0 and 2 exchanged back
        // is what choosing the later column would give.
        M4 b = a;
        // If b is a with two columns exchanged, the inverse of b is the inverse of a with the same
        // two rows exchanged. Row 2 of later.inv therefore stands against row 0 of want.inv, and
        // the other way round.
        for (int r = 0; r < 4; ++r) std::swap(b(r, 0), b(r, 2));
        const RefInverse later = refInvert(b);
        for (int c = 0; c < 4; ++c)
            if (!sameValue(later.inv(2, c), want.inv(0, c)) || !sameValue(later.inv(0, c), want.inv(2, c)))
                ++differsFromLaterChoice;
    }
    // Without at least one difference, the bit comparison above could not tell the two tie rules
    // apart.
    EXPECT_GT(differsFromLaterChoice, 0);
}

TEST(Graphics3DMatrices, InvertPivotThresholdAndFailureContents) {
    struct Case {
        std::string name;
        M4 m;
        QelResult status;
    };
    // Row 0 holds nothing but x, so x is the first pivot whatever the column search does. The
    // determinant is then x, and element (0, 0) of the inverse is 1 / x.
    auto diag = [](float x) {
        M4 m = identity();
        m(0, 0) = x;
        return m;
    };
    // rank-deficient, refused at any scale
    M4 small{};
    for (int i = 0; i < 3; ++i) small(i, i) = 1e-6f;
    M4 lastRowZero = wellConditioned(5);
    // The first three rows reduce normally and row 3 stays zero, so the failure comes only at the
    // last pivot, after work has been done that must not reach dst.
    for (int c = 0; c < 4; ++c) lastRowZero(3, c) = 0.0f;
    M4 nanFilled;
    for (float& x : nanFilled.e) x = kNaN;
    M4 negDiag = diag(-kThreshold);
    std::vector<Case> cases = {
        {"threshold exactly", diag(kThreshold), qelOk},
        {"negative threshold", negDiag, qelOk},
        {"just below", diag(std::nextafter(kThreshold, 0.0f)), qelErrSingular},
        {"just above", diag(std::nextafter(kThreshold, 1.0f)), qelOk},
        {"1e-6 diag(1, 1, 1, 0)", small, qelErrSingular},
        {"row 3 zero", lastRowZero, qelErrSingular},
        {"NaN filled", nanFilled, qelOk},
    };
    for (const Case& c : cases) {
        M4 dst;
        // 42 shows whether a failed inversion leaves dst alone, whereas det is expected to be
        // overwritten with +0.
        for (float& x : dst.e) x = 42.0f;
        float det = 42.0f;
        EXPECT_EQ(qelmInvert_m4_32f(c.m.e, &det, dst.e), c.status) << c.name;
        if (c.status == qelErrSingular) {
            EXPECT_EQ(bits(det), bits(0.0f)) << c.name;
            for (float x : dst.e) EXPECT_EQ(x, 42.0f) << c.name << ": dst written on failure";
            // In place, the source survives a failure.
            M4 inPlace = c.m;
            EXPECT_EQ(qelmInvert_m4_32f(inPlace.e, nullptr, inPlace.e), qelErrSingular);
            expectSameMatrix(inPlace.e, c.m.e, c.name + " in place");
        } else if (c.name == "NaN filled") {
            for (float x : dst.e) EXPECT_TRUE(std::isnan(x));
        } else {
            // Exact equality holds because the other three pivots are 1.
            EXPECT_EQ(det, c.m(0, 0)) << c.name;
            EXPECT_EQ(dst(0, 0), 1.0f / c.m(0, 0)) << c.name;
        }
    }
    // The identity, and the row exchange that is its own inverse (odd column order).
    M4 d;
    float det = 0;
    const M4 id = identity();
    ASSERT_EQ(qelmInvert_m4_32f(id.e, &det, d.e), qelOk);
    expectSameMatrix(d.e, id.e, "identity");
    EXPECT_EQ(det, 1.0f);
    M4 swap01{};
    // A single column exchange: the inverse equals the matrix itself and the determinant must be
    // -1, which checks the sign rule.
    swap01(0, 1) = swap01(1, 0) = swap01(2, 2) = swap01(3, 3) = 1.0f;
    ASSERT_EQ(qelmInvert_m4_32f(swap01.e, &det, d.e), qelOk);
    expectSameMatrix(d.e, swap01.e, "row exchange");
    EXPECT_EQ(det, -1.0f);
}

// ---- transformation of points and normals ----------------------------------

// The homogeneous row (x, y, z, w) * M in the prescribed orders.
void refAffine(const M4& m, const float* s, int n, float* d) {
    for (int c = 0; c < 4; ++c) {
        // A two-element source stands for (x, y, 0, 1) and a three-element one for (x, y, z, 1),
        // so row 3 is added without a multiplication, right after the x term. Only the
        // four-element form multiplies row 3, by its own w, and adds it last.
        if (n == 2) d[c] = (s[0] * m(0, c) + m(3, c)) + s[1] * m(1, c);
        if (n == 3) d[c] = ((s[0] * m(0, c) + m(3, c)) + s[1] * m(1, c)) + s[2] * m(2, c);
        if (n == 4) d[c] = ((s[0] * m(0, c) + s[1] * m(1, c)) + s[2] * m(2, c)) + s[3] * m(3, c);
    }
}
void refNormal(const M4& m, const float* s, int n, float* d) {
    for (int c = 0; c < n; ++c) {
        // Row 3 is never read, so a translation has no effect on a normal, and there is no
        // division by w.
        d[c] = s[0] * m(0, c) + s[1] * m(1, c);
        if (n == 3) d[c] = d[c] + s[2] * m(2, c);
    }
}
void refCoord(const M4& m, const float* s, int n, bool array, float* d) {
    // The coordinates are copied before d is written, so d may be the same storage as s.
    const float x = s[0], y = s[1];
    // Single and array forms add the same terms in different orders, and so can differ in the last
    // bits; the array flag selects the order. A zero w is not intercepted, so the division yields
    // infinity or NaN.
    if (n == 2 && !array) {
        const float w = (x * m(0, 3) + m(3, 3)) + y * m(1, 3);
        d[0] = ((x * m(0, 0) + m(3, 0)) + y * m(1, 0)) / w;
        d[1] = ((x * m(0, 1) + m(3, 1)) + y * m(1, 1)) / w;
    } else if (n == 2) {
        // In the array orders w and d[0] start from the y term, while the remaining coordinates
        // start from the x term. The asymmetry is deliberate here and must be kept for the bits to
        // match.
        const float w = (y * m(1, 3) + m(3, 3)) + x * m(0, 3);
        d[0] = ((y * m(1, 0) + m(3, 0)) + x * m(0, 0)) / w;
        d[1] = ((x * m(0, 1) + m(3, 1)) + y * m(1, 1)) / w;
    } else if (!array) {
        const float z = s[2];
        // The single three-element form adds two pairs: the translation with the z term, and the x
        // term with the y term.
        const float w = (m(3, 3) + z * m(2, 3)) + (x * m(0, 3) + y * m(1, 3));
        for (int c = 0; c < 3; ++c) d[c] = ((m(3, c) + z * m(2, c)) + (x * m(0, c) + y * m(1, c))) / w;
    } else {
        const float z = s[2];
        const float w = ((y * m(1, 3) + m(3, 3)) + z * m(2, 3)) + x * m(0, 3);
        d[0] = (((y * m(1, 0) + m(3, 0)) + z * m(2, 0)) + x * m(0, 0)) / w;
        for (int c = 1; c < 3; ++c) d[c] = (((x * m(0, c) + m(3, c)) + y * m(1, c)) + z * m(2, c)) / w;
    }
}

using Single = QelResult (*)(const float*, const float*, float*);
using Array = QelResult (*)(const float*, const float*, int, float*, int, int);
// Affine returns four components without dividing, Coord divides by the fourth column's result,
// and Normal leaves translation out.
enum class Kind { Affine, Coord, Normal };
struct Transform {
    std::string name;
    Kind kind;
    // Numbers of floats read and written per vector. The tests derive the packed strides and the
    // place of the sentinel from them.
    int in, out;
    Single one;
    Array many;
};
// Both the single-vector and the array test walk this table, so a new row is covered by the two of
// them at once.
const Transform kTransforms[] = {
    {"Affine_v2", Kind::Affine, 2, 4, qelmAffineTransform_m4v2_32f, qelmAffineTransform_m4v2a_32f},
    {"Affine_v3", Kind::Affine, 3, 4, qelmAffineTransform_m4v3_32f, qelmAffineTransform_m4v3a_32f},
    {"Affine_v4", Kind::Affine, 4, 4, qelmAffineTransform_m4v4_32f, qelmAffineTransform_m4v4a_32f},
    {"Coord_v2", Kind::Coord, 2, 2, qelmAffineTransformCoord_m4v2_32f, qelmAffineTransformCoord_m4v2a_32f},
    {"Coord_v3", Kind::Coord, 3, 3, qelmAffineTransformCoord_m4v3_32f, qelmAffineTransformCoord_m4v3a_32f},
    {"Normal_v2", Kind::Normal, 2, 2, qelmAffineTransformNormal_m4v2_32f, qelmAffineTransformNormal_m4v2a_32f},
    {"Normal_v3", Kind::Normal, 3, 3, qelmAffineTransformNormal_m4v3_32f, qelmAffineTransformNormal_m4v3a_32f},
};
void refTransform(const Transform& t, const M4& m, const float* s, bool array, float* d) {
    switch (t.kind) {
        case Kind::Affine: refAffine(m, s, t.in, d); break;
        case Kind::Normal: refNormal(m, s, t.in, d); break;
        // Only this kind depends on the array flag; the other two use one order for both forms.
        case Kind::Coord: refCoord(m, s, t.in, array, d); break;
    }
}

TEST(Graphics3DTransform, SingleVectorsMatchReference) {
    for (const Transform& t : kTransforms) {
        for (unsigned seed = 1; seed <= 200; ++seed) {
            const M4 m = randomMatrix(seed);
            const M4 v = randomMatrix(seed + 500);
            // The largest output has four floats, so the fifth slot leaves room for the sentinel
            // at d[t.out].
            float d[5], want[4];
            d[t.out] = 99.0f;
            ASSERT_EQ(t.one(m.e, v.e, d), qelOk);
            refTransform(t, m, v.e, false, want);
            for (int i = 0; i < t.out; ++i) EXPECT_SAME(d[i], want[i], t.name << " seed " << seed);
            EXPECT_EQ(d[t.out], 99.0f) << t.name << " wrote past its vector";
        }
    }
    // Coord_m4v3 in place.
    const M4 m = randomMatrix(9);
    float p[3] = {0.5f, -1.25f, 2.0f}, want[3];
    // The expected values are taken before the call, which overwrites p.
    refCoord(m, p, 3, false, want);
    ASSERT_EQ(qelmAffineTransformCoord_m4v3_32f(m.e, p, p), qelOk);
    for (int i = 0; i < 3; ++i) EXPECT_SAME(p[i], want[i], "in place");
}

TEST(Graphics3DTransform, DocumentedValues) {
    const M4 id = identity();
    const float p[3] = {3.5f, -2.0f, 7.0f};
    float d[4];
    ASSERT_EQ(qelmAffineTransform_m4v2_32f(id.e, p, d), qelOk);
    EXPECT_EQ(d[0], 3.5f);
    EXPECT_EQ(d[1], -2.0f);
    EXPECT_EQ(d[2], 0.0f);
    EXPECT_EQ(d[3], 1.0f);
    ASSERT_EQ(qelmAffineTransform_m4v3_32f(id.e, p, d), qelOk);
    EXPECT_EQ(d[2], 7.0f);
    EXPECT_EQ(d[3], 1.0f);
    M4 tr = identity();
    // The translation goes into row 3. The normal transform must ignore it, while the coordinate
    // transform gives 3.5 + 10 = 13.5 and 7 + 30 = 37.
    tr(3, 0) = 10.0f;
    tr(3, 1) = 20.0f;
    tr(3, 2) = 30.0f;
    ASSERT_EQ(qelmAffineTransformNormal_m4v3_32f(tr.e, p, d), qelOk);
    EXPECT_EQ(d[0], 3.5f);
    EXPECT_EQ(d[2], 7.0f);
    ASSERT_EQ(qelmAffineTransformCoord_m4v3_32f(tr.e, p, d), qelOk);
    EXPECT_EQ(d[0], 13.5f);
    EXPECT_EQ(d[2], 37.0f);
    M4 flat = identity();
    // With this element cleared, w at the origin is 0, and 0 / 0 gives NaN with a status of qelOk.
    flat(3, 3) = 0.0f;
    const float origin[2] = {0.0f, 0.0f};
    ASSERT_EQ(qelmAffineTransformCoord_m4v2_32f(flat.e, origin, d), qelOk);
    EXPECT_TRUE(std::isnan(d[0]) || std::isinf(d[0]));
}

// Array forms through strides of every sign: packed, padded, zero (the same
// vector each time) and negative (backwards from the pointer); nothing is
// written outside the destination vectors, and count <= 0 writes nothing.
TEST(Graphics3DTransform, ArraysFollowTheirStridesAndOrders) {
    constexpr int kCount = 7;
    for (const Transform& t : kTransforms) {
        const int inBytes = 4 * t.in, outBytes = 4 * t.out;
        struct Strides {
            int src, dst;
        } strides[] = {{inBytes, outBytes}, {inBytes + 8, outBytes + 12}, {0, outBytes}, {-inBytes, -outBytes - 4},
                       {12, 16}};
        for (const Strides& s : strides) {
            // A source stride shorter than a vector would make neighbouring sources overlap. In
            // practice this drops the 12-byte stride for the four-element transform, whose vectors
            // take 16 bytes.
            if (s.src != 0 && std::abs(s.src) < inBytes) continue;
            const M4 m = randomMatrix(41);
            // Arenas large enough for kCount vectors either way from the middle.
            std::vector<float> src(200), dst(200, 555.0f), want(200, 555.0f);
            std::mt19937 gen(3);
            std::uniform_real_distribution<float> dist(-5.0f, 5.0f);
            for (float& x : src) x = dist(gen);
            // The middle leaves room both ways: the widest forward stride is 28 bytes, so the
            // seventh vector starts at 100 + 6 * 7 = 142, and the furthest backward one, at -20
            // bytes, starts at 100 - 30 = 70.
            const int mid = 100;
            for (int k = 0; k < kCount; ++k) {
                // Strides are in bytes and multiples of 4, so dividing by 4 gives exact float
                // offsets, negative ones included.
                refTransform(t, m, &src[mid + k * s.src / 4], true, &want[mid + k * s.dst / 4]);
            }
            ASSERT_EQ(t.many(m.e, &src[mid], s.src, &dst[mid], s.dst, kCount), qelOk);
            for (std::size_t i = 0; i < dst.size(); ++i)
                EXPECT_SAME(dst[i], want[i], t.name << " strides " << s.src << "," << s.dst << " float " << i);
            for (int count : {0, -1, -100}) {
                std::vector<float> untouched(200, 555.0f);
                ASSERT_EQ(t.many(m.e, &src[mid], s.src, &untouched[mid], s.dst, count), qelOk);
                for (float x : untouched) EXPECT_EQ(x, 555.0f) << t.name << " count " << count;
            }
        }
    }
}

// ---- projection and unprojection -------------------------------------------

struct View {
    float w, h, minZ, maxZ;
};
void refProject(const M4& m1, const M4& m2, const M4& m3, const float* s, const View& v, float* d) {
    float q[3], r[3];
    // The point passes through m3, then m2, then m1, with a division by w at each step.
    // Multiplying the matrices first would round differently.
    refCoord(m3, s, 3, false, q);
    refCoord(m2, q, 3, false, r);
    refCoord(m1, r, 3, false, q);
    // Maps -1..1 to 0..w. The y line runs the other way, so that +1 lands on 0: with a height of
    // 480, q[1] = 1 gives 0 and q[1] = 0 gives 240.
    d[0] = (v.w * (q[0] + 1.0f)) * 0.5f;
    d[1] = (v.h * (1.0f - q[1])) * 0.5f;
    d[2] = v.minZ * (1.0f - q[2]) + v.maxZ * q[2];
}
void refDevice(const float* s, const View& v, float* d) {
    // Undoes the viewport mapping of refProject: with a width of 640, x = 320 gives 640 / 640 - 1
    // = 0. Equal depth limits make the z line divide by zero.
    d[0] = (2.0f * s[0]) / v.w - 1.0f;
    d[1] = (-2.0f * s[1]) / v.h + 1.0f;
    d[2] = (s[2] - v.minZ) / (v.maxZ - v.minZ);
}
// false when the combined matrix counts as singular.
bool refUnproject(const M4& m1, const M4& m2, const M4& m3, const float* s, const View& v, float* d) {
    // Row vectors meet m3 first, so the combined matrix is (m3 * m2) * m1. It is inverted once,
    // and the point then needs a single division by w.
    const RefInverse r = refInvert(refProduct(refProduct(m3, m2), m1));
    float n[3];
    refDevice(s, v, n);
    // On failure d is left unwritten, although the one-point export stores the device coordinates
    // in that case.
    if (r.singular) return false;
    refCoord(r.inv, n, 3, false, d);
    return true;
}

TEST(Graphics3DProjection, MatchesReferenceInPlaceAndOverArrays) {
    const View v{640.0f, 480.0f, 0.1f, 0.9f};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // Diagonally dominant factors keep the combined matrix invertible, which the ASSERT_TRUE
        // on refUnproject depends on.
        const M4 m1 = wellConditioned(seed), m2 = wellConditioned(seed + 100), m3 = wellConditioned(seed + 200);
        const M4 pts = randomMatrix(seed + 300, 100.0f);  // four points of three floats (plus one spare)
        float d[3], want[3];
        ASSERT_EQ(qelmProject_m4v3_32f(m1.e, m2.e, m3.e, pts.e, d, v.w, v.h, v.minZ, v.maxZ), qelOk);
        refProject(m1, m2, m3, pts.e, v, want);
        for (int i = 0; i < 3; ++i) EXPECT_SAME(d[i], want[i], "project seed " << seed);
        float inPlace[3] = {pts.e[0], pts.e[1], pts.e[2]};
        ASSERT_EQ(qelmProject_m4v3_32f(m1.e, m2.e, m3.e, inPlace, inPlace, v.w, v.h, v.minZ, v.maxZ), qelOk);
        for (int i = 0; i < 3; ++i) EXPECT_SAME(inPlace[i], want[i], "project in place");
        ASSERT_TRUE(refUnproject(m1, m2, m3, pts.e, v, want));
        ASSERT_EQ(qelmUnproject_m4v3_32f(m1.e, m2.e, m3.e, pts.e, d, v.w, v.h, v.minZ, v.maxZ), qelOk);
        for (int i = 0; i < 3; ++i) EXPECT_SAME(d[i], want[i], "unproject seed " << seed);
        float back[3] = {pts.e[0], pts.e[1], pts.e[2]};
        ASSERT_EQ(qelmUnproject_m4v3_32f(m1.e, m2.e, m3.e, back, back, v.w, v.h, v.minZ, v.maxZ), qelOk);
        for (int i = 0; i < 3; ++i) EXPECT_SAME(back[i], want[i], "unproject in place");

        // Arrays: four points with a padded source stride, in place and not.
        for (bool unproject : {false, true}) {
            // The two array exports share one signature, so the same checks serve both directions.
            auto fn = unproject ? qelmUnproject_m4v3a_32f : qelmProject_m4v3a_32f;
            float out[16];
            for (float& x : out) x = 555.0f;
            // The source steps 16 bytes and the destination 12, so the four results fill out[0] to
            // out[11] and the last four floats must keep 555.
            ASSERT_EQ(fn(m1.e, m2.e, m3.e, pts.e, 16, out, 12, 4, v.w, v.h, v.minZ, v.maxZ), qelOk);
            M4 same = pts;
            ASSERT_EQ(fn(m1.e, m2.e, m3.e, same.e, 16, same.e, 16, 4, v.w, v.h, v.minZ, v.maxZ), qelOk);
            for (int k = 0; k < 4; ++k) {
                if (unproject) {
                    refUnproject(m1, m2, m3, pts.e + 4 * k, v, want);
                } else {
                    refProject(m1, m2, m3, pts.e + 4 * k, v, want);
                }
                for (int i = 0; i < 3; ++i) {
                    EXPECT_SAME(out[3 * k + i], want[i], "array point " << k << " unproject " << unproject);
                    EXPECT_SAME(same.e[4 * k + i], want[i], "array in place point " << k);
                }
                // With a 16-byte stride the fourth float of a point is padding and must keep its
                // value in place.
                EXPECT_EQ(same.e[4 * k + 3], pts.e[4 * k + 3]) << "padding written";
            }
            for (int i = 12; i < 16; ++i) EXPECT_EQ(out[i], 555.0f);
        }
        // Round trip (independent of the order of operations).
        float proj[3], round[3];
        qelmProject_m4v3_32f(m1.e, m2.e, m3.e, pts.e, proj, v.w, v.h, v.minZ, v.maxZ);
        qelmUnproject_m4v3_32f(m1.e, m2.e, m3.e, proj, round, v.w, v.h, v.minZ, v.maxZ);
        // Two mappings add their rounding errors, so the tolerance grows with the coordinate:
        // about 0.1 for a value of 100.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(round[i], pts.e[i], 1e-3f * (1.0f + std::fabs(pts.e[i])));
    }
}

TEST(Graphics3DProjection, DocumentedValuesAndSingularProducts) {
    const M4 id = identity();
    const View v{640.0f, 480.0f, 0.0f, 1.0f};
    float d[3];
    // Through identity matrices the origin maps to the centre, (320, 240, 0), and (-1, 1, 1) maps
    // to the top left corner at full depth, (0, 0, 1).
    const float origin[3] = {0, 0, 0}, corner[3] = {-1, 1, 1}, centre[3] = {320, 240, 0};
    ASSERT_EQ(qelmProject_m4v3_32f(id.e, id.e, id.e, origin, d, v.w, v.h, v.minZ, v.maxZ), qelOk);
    EXPECT_EQ(d[0], 320.0f);
    EXPECT_EQ(d[1], 240.0f);
    EXPECT_EQ(d[2], 0.0f);
    ASSERT_EQ(qelmProject_m4v3_32f(id.e, id.e, id.e, corner, d, v.w, v.h, v.minZ, v.maxZ), qelOk);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 0.0f);
    EXPECT_EQ(d[2], 1.0f);
    ASSERT_EQ(qelmUnproject_m4v3_32f(id.e, id.e, id.e, centre, d, v.w, v.h, v.minZ, v.maxZ), qelOk);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 0.0f);
    EXPECT_EQ(d[2], 0.0f);
    // Equal depth planes: an infinite or NaN depth, still qelOk.
    ASSERT_EQ(qelmUnproject_m4v3_32f(id.e, id.e, id.e, corner, d, v.w, v.h, 0.5f, 0.5f), qelOk);
    // The depth is (1 - 0.5) / 0, which is infinite, and infinity times the identity's zeros turns
    // w into NaN. The test asks only for a value that is not finite.
    EXPECT_FALSE(std::isfinite(d[2]));

    // A singular product: the one-point form leaves the device coordinates,
    // the array form writes nothing, whatever the count.
    const M4 zero{};
    const float p[3] = {100.0f, 50.0f, 0.25f};
    float want[3];
    // For this point the device coordinates are 200 / 640 - 1 = -0.6875, -100 / 480 + 1 =
    // 0.791..., and 0.25.
    refDevice(p, v, want);
    float one[3] = {7, 7, 7};
    EXPECT_EQ(qelmUnproject_m4v3_32f(zero.e, id.e, id.e, p, one, v.w, v.h, v.minZ, v.maxZ), qelErrSingular);
    for (int i = 0; i < 3; ++i) EXPECT_SAME(one[i], want[i], "device coordinates");
    // In place the point itself is overwritten before the failure is known.
    float same[3] = {p[0], p[1], p[2]};
    EXPECT_EQ(qelmUnproject_m4v3_32f(zero.e, id.e, id.e, same, same, v.w, v.h, v.minZ, v.maxZ), qelErrSingular);
    for (int i = 0; i < 3; ++i) EXPECT_SAME(same[i], want[i], "in place device coordinates");
    // Count 0 is included because the array form reports the singular product even when there is
    // no point to transform. With regular matrices the same count gives qelOk.
    for (int count : {0, 1, 3}) {
        float arr[9];
        for (float& x : arr) x = 7.0f;
        EXPECT_EQ(qelmUnproject_m4v3a_32f(zero.e, id.e, id.e, p, 0, arr, 12, count, v.w, v.h, v.minZ, v.maxZ),
                  qelErrSingular);
        for (float x : arr) EXPECT_EQ(x, 7.0f);
        EXPECT_EQ(qelmUnproject_m4v3a_32f(id.e, id.e, id.e, p, 0, arr, 12, 0, v.w, v.h, v.minZ,
                                          v.maxZ),
                  qelOk);
        for (float x : arr) EXPECT_EQ(x, 7.0f);
    }
    float arr[3] = {7, 7, 7};
    EXPECT_EQ(qelmProject_m4v3a_32f(id.e, id.e, id.e, p, 12, arr, 12, -2, v.w, v.h, v.minZ, v.maxZ), qelOk);
    for (float x : arr) EXPECT_EQ(x, 7.0f);
}

// ---- builders --------------------------------------------------------------

struct SC {
    float s, c;
};
// The single-precision routine is needed here: the expected matrices are compared by bits, and a
// double result rounded to float could differ in the last place.
SC sc(float a) {
    SC r;
    ::sincosf(a, &r.s, &r.c);
    return r;
}
M4 rows(std::initializer_list<float> v) {
    // The list must hold exactly 16 values in row order, because the matrix starts uninitialised
    // and the loop does not count.
    M4 m;
    int i = 0;
    for (float x : v) m.e[i++] = x;
    return m;
}

TEST(Graphics3DBuilders, TransformationBuildersMatchReference) {
    float d[16];
    for (int trial = 0; trial < 100; ++trial) {
        // A range of 3.5 takes the angles slightly past half a turn in both directions.
        const M4 r = randomMatrix(trial + 1, 3.5f);
        const float a = r.e[0], b = r.e[1], c = r.e[2];
        // Reads d, which the builder call in the first argument has already filled by the time the
        // body runs. Each check must therefore come before another builder reuses d.
        auto check = [&](QelResult s, const M4& want, const char* what) {
            ASSERT_EQ(s, qelOk);
            expectSameMatrix(d, want.e, std::string(what) + " trial " + std::to_string(trial));
        };
        check(qelmScaling_m4_32f(d, a, b, c), rows({a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, 1}), "Scaling");
        check(qelmTranslation_m4_32f(d, a, b, c), rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, a, b, c, 1}),
              "Translation");
        const SC t = sc(a);
        // Written as 0 - s, not -s, because the two differ when the sine is zero: the subtraction
        // gives +0 and the negation gives -0.
        check(qelmRotationX_m4_32f(d, a), rows({1, 0, 0, 0, 0, t.c, t.s, 0, 0, 0.0f - t.s, t.c, 0, 0, 0, 0, 1}), "X");
        check(qelmRotationY_m4_32f(d, a), rows({t.c, 0, 0.0f - t.s, 0, 0, 1, 0, 0, t.s, 0, t.c, 0, 0, 0, 0, 1}), "Y");
        check(qelmRotationZ_m4_32f(d, a), rows({t.c, t.s, 0, 0, 0.0f - t.s, t.c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), "Z");
        const float axis[3] = {r.e[3], r.e[4], r.e[5]};
        // The axis need not have unit length. The squares are added left to right, which the bit
        // comparison depends on.
        const float L = std::sqrt((axis[0] * axis[0] + axis[1] * axis[1]) + axis[2] * axis[2]);
        const float x = axis[0] / L, y = axis[1] / L, z = axis[2] / L, s = t.s, co = t.c, u = 1.0f - co;
        check(qelmRotationAxis_v3m4_32f(axis, d, a),
              rows({(u * x) * x + co, (u * y) * x + s * z, (u * z) * x - s * y, 0, (u * x) * y - s * z,
                    (u * y) * y + co, (u * z) * y + s * x, 0, (u * x) * z + s * y, (u * y) * z - s * x,
                    (u * z) * z + co, 0, 0, 0, 0, 1}),
              "Axis");
        // The first angle turns about y, the second about x and the third about z.
        const SC Y = sc(a), P = sc(b), R = sc(c);
        check(qelmRotationYawPitchRoll_m4_32f(d, a, b, c),
              rows({R.s * (Y.s * P.s) + Y.c * R.c, P.c * R.s, R.s * (P.s * Y.c) - Y.s * R.c, 0,
                    (Y.s * P.s) * R.c - Y.c * R.s, P.c * R.c, Y.s * R.s + R.c * (P.s * Y.c), 0, Y.s * P.c,
                    0.0f - P.s, Y.c * P.c, 0, 0, 0, 0, 1}),
              "YawPitchRoll");
        // Independent: every rotation is orthonormal with determinant 1.
        float det = 0;
        // d still holds the yaw-pitch-roll matrix from the last check, so this is the determinant
        // being measured.
        qelmDet_m4_32f(d, &det);
        EXPECT_NEAR(det, 1.0f, 1e-5f);
    }
}

TEST(Graphics3DBuilders, TransformationBuilderExamples) {
    float d[16], e[16];
    ASSERT_EQ(qelmRotationX_m4_32f(d, 0.0f), qelOk);
    expectSameMatrix(d, identity().e, "RotationX(0)");
    const float half = 1.57079637f;
    ASSERT_EQ(qelmRotationZ_m4_32f(d, half), qelOk);
    const float x1[3] = {1, 0, 0};
    float p[3];
    qelmAffineTransformCoord_m4v3_32f(d, x1, p);
    // The float nearest to half of pi has a cosine of about -4e-8, not 0, hence the tolerance.
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], 1.0f, 1e-6f);
    for (float angle : {0.3f, -2.5f, 3.0f}) {
        // A length of 2 normalises to exactly (0, 0, 1), so the axis form can be compared with
        // RotationZ by bits.
        const float axis[3] = {0, 0, 2};
        ASSERT_EQ(qelmRotationAxis_v3m4_32f(axis, d, angle), qelOk);
        ASSERT_EQ(qelmRotationZ_m4_32f(e, angle), qelOk);
        for (int i = 0; i < 16; ++i) {
            // Index 10 is left out because RotationZ stores a plain 1 there, while the axis form
            // computes (1 - c) + c, which rounding may move off 1.
            if (i != 10) EXPECT_SAME(d[i], e[i], "axis vs Z index " << i);
        }
        const float c = sc(angle).c;
        EXPECT_EQ(d[10], c + (1.0f - c));
        // Of the three angles only 0.3 has a non-negative cosine, about 0.955.
        if (c >= 0) EXPECT_EQ(d[10], 1.0f);
        ASSERT_EQ(qelmRotationYawPitchRoll_m4_32f(d, angle, 0.0f, 0.0f), qelOk);
        ASSERT_EQ(qelmRotationY_m4_32f(e, angle), qelOk);
        // Compared by value and not by bits, because products with zero in the combined formula
        // may carry a minus sign.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(d[i], e[i]) << "yaw " << i;
        ASSERT_EQ(qelmRotationYawPitchRoll_m4_32f(d, 0.0f, angle, 0.0f), qelOk);
        ASSERT_EQ(qelmRotationX_m4_32f(e, angle), qelOk);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(d[i], e[i]) << "pitch " << i;
    }
    // Look-at views.
    const float eye0[3] = {0, 0, 0}, at0[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    ASSERT_EQ(qelmLookAtLH_m4_32f(eye0, at0, up, d), qelOk);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d[i], identity().e[i]) << i;
    ASSERT_EQ(qelmLookAtRH_m4_32f(eye0, at0, up, d), qelOk);
    // The right-handed view takes z as eye - at = (0, 0, -1). Then x = up cross z = (-1, 0, 0) and
    // y = z cross x = (0, 1, 0), which gives this diagonal.
    const float diag[4] = {-1, 1, -1, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d[i], i % 5 == 0 ? diag[i / 5] : 0.0f) << i;
    const float eye1[3] = {1, 2, 3}, at1[3] = {1, 2, 4};
    ASSERT_EQ(qelmLookAtLH_m4_32f(eye1, at1, up, d), qelOk);
    // The last row holds the negated dot products of the three axes with the eye, here -1, -2 and
    // -3.
    const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d[i], want[i]) << i;
    // With the eye on the target the direction is zero, and normalising it divides 0 by 0. The
    // status is still qelOk.
    ASSERT_EQ(qelmLookAtLH_m4_32f(eye1, eye1, up, d), qelOk);
    EXPECT_TRUE(std::isnan(d[0]));
}

// Look-at against a reference built from the vector functions' rules.
TEST(Graphics3DBuilders, LookAtMatchesReference) {
    auto normalize = [](const float* v, float* o) {
        const float L = std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) o[i] = v[i] / L;
    };
    auto cross = [](const float* a, const float* b, float* o) {
        o[0] = a[1] * b[2] - a[2] * b[1];
        o[1] = a[2] * b[0] - a[0] * b[2];
        o[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const float* a, const float* b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; };
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const M4 r = randomMatrix(seed, 10.0f);
        const float *eye = r.e, *at = r.e + 3, *up = r.e + 6;
        for (bool rh : {false, true}) {
            float dir[3], z[3], xc[3], x[3], y[3];
            // The only difference between the two forms is the sign of the viewing direction; the
            // other steps are shared.
            for (int i = 0; i < 3; ++i) dir[i] = rh ? eye[i] - at[i] : at[i] - eye[i];
            normalize(dir, z);
            cross(up, z, xc);
            // up is neither a unit vector nor perpendicular to z, so this cross product needs
            // normalising. The next one does not, because z and x are already perpendicular unit
            // vectors.
            normalize(xc, x);
            cross(z, x, y);
            // The axes go into the columns, so that a row vector times this matrix yields its dot
            // products with them.
            const M4 want = rows({x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                                  0.0f - dot(x, eye), 0.0f - dot(y, eye), 0.0f - dot(z, eye), 1});
            float d[16];
            ASSERT_EQ((rh ? qelmLookAtRH_m4_32f : qelmLookAtLH_m4_32f)(eye, at, up, d), qelOk);
            expectSameMatrix(d, want.e, std::string(rh ? "RH" : "LH") + " seed " + std::to_string(seed));
        }
    }
}

TEST(Graphics3DBuilders, ProjectionBuildersMatchTheirTables) {
    for (int trial = 0; trial < 100; ++trial) {
        const M4 r = randomMatrix(trial + 7, 50.0f);
        // The parameters are arbitrary and may be negative, since only the formulas are compared.
        // The field of view is divided by 20 to stay within 2.5 radians either way.
        const float w = r.e[0], h = r.e[1], n = r.e[2], f = r.e[3], l = r.e[4], rt = r.e[5], b = r.e[6],
                    t = r.e[7], fov = r.e[8] / 20, asp = r.e[9];
        const SC s = sc(fov * 0.5f);
        // Cotangent of half the angle, formed as cosine over sine; the x scale is derived from it
        // by one more division.
        const float yS = s.c / s.s, xS = yS / asp;
        struct Case {
            const char* name;
            QelResult status;
            M4 want;
        };
        // Each builder writes its own row, because the initialiser list below runs all ten calls
        // before anything is compared. A new builder needs another row here and a higher loop
        // bound.
        float d[10][16];
        // Handedness shows in the sign of the depth terms. Groupings such as (0 - n * f) / (f - n)
        // and (n * f) / (n - f) are equal in value but differ in the sign of a zero result, so
        // they must not be unified.
        const Case cases[] = {
            {"PerspectiveLH", qelmPerspectiveLH_m4_32f(d[0], w, h, n, f),
             rows({(2 * n) / w, 0, 0, 0, 0, (2 * n) / h, 0, 0, 0, 0, f / (f - n), 1, 0, 0, (n * f) / (n - f), 0})},
            {"PerspectiveRH", qelmPerspectiveRH_m4_32f(d[1], w, h, n, f),
             rows({(2 * n) / w, 0, 0, 0, 0, (2 * n) / h, 0, 0, 0, 0, f / (n - f), -1, 0, 0, (n * f) / (n - f), 0})},
            {"PerspectiveFovLH", qelmPerspectiveFovLH_m4_32f(d[2], fov, asp, n, f),
             rows({xS, 0, 0, 0, 0, yS, 0, 0, 0, 0, f / (f - n), 1, 0, 0, (0.0f - n * f) / (f - n), 0})},
            {"PerspectiveFovRH", qelmPerspectiveFovRH_m4_32f(d[3], fov, asp, n, f),
             rows({xS, 0, 0, 0, 0, yS, 0, 0, 0, 0, f / (n - f), -1, 0, 0, (n * f) / (n - f), 0})},
            {"PerspectiveOffCenterLH", qelmPerspectiveOffCenterLH_m4_32f(d[4], l, rt, b, t, n, f),
             rows({(2 * n) / (rt - l), 0, 0, 0, 0, (2 * n) / (t - b), 0, 0, (l + rt) / (l - rt), (b + t) / (b - t),
                   f / (f - n), 1, 0, 0, (n * f) / (n - f), 0})},
            {"PerspectiveOffCenterRH", qelmPerspectiveOffCenterRH_m4_32f(d[5], l, rt, b, t, n, f),
             rows({(2 * n) / (rt - l), 0, 0, 0, 0, (2 * n) / (t - b), 0, 0, (l + rt) / (rt - l), (b + t) / (t - b),
                   f / (n - f), -1, 0, 0, (n * f) / (n - f), 0})},
            {"OrthoLH", qelmOrthoLH_m4_32f(d[6], w, h, n, f),
             rows({2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (f - n), 0, 0, 0, n / (n - f), 1})},
            {"OrthoRH", qelmOrthoRH_m4_32f(d[7], w, h, n, f),
             rows({2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (n - f), 0, 0, 0, n / (n - f), 1})},
            {"OrthoOffCenterLH", qelmOrthoOffCenterLH_m4_32f(d[8], l, rt, b, t, n, f),
             rows({2 / (rt - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (f - n), 0, (l + rt) / (l - rt),
                   (b + t) / (b - t), n / (n - f), 1})},
            {"OrthoOffCenterRH", qelmOrthoOffCenterRH_m4_32f(d[9], l, rt, b, t, n, f),
             rows({2 / (rt - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (n - f), 0, (l + rt) / (l - rt),
                   (b + t) / (b - t), n / (n - f), 1})},
        };
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(cases[i].status, qelOk);
            expectSameMatrix(d[i], cases[i].want.e, std::string(cases[i].name) + " trial " + std::to_string(trial));
        }
    }
}

TEST(Graphics3DBuilders, ProjectionBuilderExamples) {
    float d[16];
    ASSERT_EQ(qelmPerspectiveLH_m4_32f(d, 2, 2, 1, 10), qelOk);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[5], 1.0f);
    // With near 1 and far 10, f / (f - n) is 10 / 9 and n * f / (n - f) is 10 / -9.
    EXPECT_EQ(d[10], 10.0f / 9.0f);
    EXPECT_EQ(d[11], 1.0f);
    EXPECT_EQ(d[14], -10.0f / 9.0f);
    EXPECT_EQ(bits(d[15]), bits(0.0f));
    ASSERT_EQ(qelmPerspectiveRH_m4_32f(d, 2, 2, 1, 10), qelOk);
    EXPECT_EQ(d[10], -10.0f / 9.0f);
    EXPECT_EQ(d[11], -1.0f);
    EXPECT_EQ(d[14], -10.0f / 9.0f);
    ASSERT_EQ(qelmPerspectiveFovLH_m4_32f(d, 1.0f, 2.0f, 1, 10), qelOk);
    // An aspect ratio of 2 halves the x scale; dividing by 2 is exact, so plain equality holds.
    EXPECT_EQ(d[0], d[5] / 2.0f);
    ASSERT_EQ(qelmPerspectiveFovLH_m4_32f(d, 1.57079637f, 1.0f, 1, 10), qelOk);
    EXPECT_NEAR(d[0], 1.0f, 1e-6f);
    EXPECT_NEAR(d[5], 1.0f, 1e-6f);
    ASSERT_EQ(qelmPerspectiveFovLH_m4_32f(d, 1.0f, 1.0f, 0.0f, 10), qelOk);
    // A near plane of 0 separates the two forms: (0 - 0) / 10 is +0 here, while the right-handed 0
    // / (0 - 10) is -0.
    EXPECT_EQ(bits(d[14]), bits(0.0f));
    ASSERT_EQ(qelmPerspectiveFovRH_m4_32f(d, 1.0f, 1.0f, 0.0f, 10), qelOk);
    EXPECT_EQ(bits(d[14]), bits(-0.0f));
    ASSERT_EQ(qelmOrthoOffCenterLH_m4_32f(d, -1, 1, -1, 1, 0, 1), qelOk);
    for (int i : {0, 5, 10, 15}) EXPECT_EQ(d[i], 1.0f);
    // Symmetric bounds give 0 / -2 in the first two, and near 0 with far 1 gives 0 / -1 in the
    // third, so all three are negative zeros.
    for (int i : {12, 13, 14}) EXPECT_EQ(bits(d[i]), bits(-0.0f)) << i;
    // Equal planes: infinity or NaN at index 10, still qelOk.
    ASSERT_EQ(qelmOrthoLH_m4_32f(d, 2, 2, 3, 3), qelOk);
    EXPECT_FALSE(std::isfinite(d[10]));
    ASSERT_EQ(qelmPerspectiveRH_m4_32f(d, 2, 2, 3, 3), qelOk);
    EXPECT_FALSE(std::isfinite(d[10]));
}

}  // namespace

namespace {

// Regular matrices whose largest entry lies in [1, 2): the identity, a
// rotation about a skew axis with a translation, and a diagonally dominant
// one brought into that range.
std::vector<M4> regularAtOne() {
    M4 rot = identity();
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    // Turns the first two axes by 0.7 radians. With the translation set next, the largest entry is
    // 1.25 in magnitude.
    rot(0, 0) = c, rot(0, 1) = s, rot(1, 0) = -s, rot(1, 1) = c;
    rot(3, 0) = 0.5f, rot(3, 1) = -1.25f, rot(3, 2) = 0.75f;
    M4 dom = wellConditioned(11);
    // Multiplying by a power of two changes only the exponent, so the mantissas of the matrix are
    // kept.
    for (float& x : dom.e) x = std::ldexp(x, -3);  // entries below 7 * 2^-3 + 2^-3
    return {identity(), rot, dom};
}

}  // namespace

// The scale rule: a regular matrix times 2^-j (j = 0 to 40) is inverted,
// with the inverse of scale 1 times 2^j and the determinant times 2^-4j, bit
// for bit; unprojecting through such a product gives the points of scale 1.
// Rank-deficient matrices are refused at every scale; one whose largest
// entry is at least 1 meets the threshold as it stands.
TEST(Graphics3DMatrices, InvertJudgesSmallMatricesAtTheirScale) {
    const View v{640, 480, 0.25f, 1};
    const float pts[9] = {10, 20, 0.5f, 320, 240, 0.75f, 600, 5, 0.3f};
    for (const M4& a : regularAtOne()) {
        M4 inv1;
        float det1 = 0;
        ASSERT_EQ(qelmInvert_m4_32f(a.e, &det1, inv1.e), qelOk);
        float un1[9];
        // With the other two matrices the identity, the combined matrix is a itself. These points
        // are the yardstick for the scaled runs.
        ASSERT_EQ(qelmUnproject_m4v3a_32f(a.e, identity().e, identity().e, pts, 12, un1, 12, 3, v.w, v.h, v.minZ, v.maxZ),
                  qelOk);
        for (int j = 1; j <= 40; ++j) {
            SCOPED_TRACE("2^-" + std::to_string(j));
            M4 b = a, inv;
            for (float& x : b.e) x = std::ldexp(x, -j);
            float det = 0;
            ASSERT_EQ(qelmInvert_m4_32f(b.e, &det, inv.e), qelOk);
            // Scaling by 2^-j scales the inverse by 2^j. Only exponents move, so bit equality can
            // be demanded and not just closeness.
            for (int i = 0; i < 16; ++i) EXPECT_SAME(inv.e[i], std::ldexp(inv1.e[i], j), "element " << i);
            // Four rows each contribute 2^-j. At j = 40 the factor is 2^-160, below the smallest
            // subnormal 2^-149, so for a determinant of 1 the expected value is 0 although the
            // inverse is still exact.
            EXPECT_SAME(det, std::ldexp(det1, -4 * j), "det");
            M4 inPlace = b;
            ASSERT_EQ(qelmInvert_m4_32f(inPlace.e, nullptr, inPlace.e), qelOk);
            expectSameMatrix(inPlace.e, inv.e, "in place");
            float un[9], one[3];
            ASSERT_EQ(qelmUnproject_m4v3a_32f(b.e, identity().e, identity().e, pts, 12, un, 12, 3, v.w, v.h, v.minZ,
                                              v.maxZ),
                      qelOk);
            // Here the scaled matrix takes the second position and the point is the second of the
            // three, hence the comparison with un1[3 + i].
            ASSERT_EQ(qelmUnproject_m4v3_32f(identity().e, b.e, identity().e, pts + 3, one, v.w, v.h, v.minZ, v.maxZ),
                      qelOk);
            // The factor 2^j appears in both the numerators and w, so the division cancels it and
            // the points must not change.
            for (int i = 0; i < 9; ++i) EXPECT_SAME(un[i], un1[i], "point element " << i);
            for (int i = 0; i < 3; ++i) EXPECT_SAME(one[i], un1[3 + i], "one point element " << i);
        }
    }
    // rank-deficient: diag(1, 1, 1, 0) times powers of ten, and a matrix with
    // two equal rows at powers of two
    for (int k = -12; k <= 12; ++k) {
        M4 d{}, dst{};
        for (int i = 0; i < 3; ++i) d(i, i) = float(std::pow(10.0, k));
        EXPECT_EQ(qelmInvert_m4_32f(d.e, nullptr, dst.e), qelErrSingular) << "10^" << k;
        float p[3];
        EXPECT_EQ(qelmUnproject_m4v3_32f(d.e, identity().e, identity().e, pts, p, v.w, v.h, v.minZ, v.maxZ),
                  qelErrSingular)
            << "10^" << k;
    }
    for (int j = -40; j <= 0; j += 4) {
        M4 r = randomMatrix(3, 1.0f), dst{};
        // Rows 1 and 2 are made equal before scaling, so the matrix is rank-deficient at each of
        // the scales.
        for (int c = 0; c < 4; ++c) r(2, c) = r(1, c);
        for (float& x : r.e) x = std::ldexp(x, j);
        EXPECT_EQ(qelmInvert_m4_32f(r.e, nullptr, dst.e), qelErrSingular) << "2^" << j;
    }
    // largest entry at least 1: a pivot just below the threshold is refused
    for (float big : {1.0f, 8.0f}) {
        M4 d = identity(), dst{};
        d(0, 0) = big;
        // 2097152 is 2^21, so this is the float just below kThreshold. The matrix is diagonal,
        // which makes the entry the last pivot unchanged.
        d(3, 3) = std::nextafter(3.0f / 2097152.0f, 0.0f);
        EXPECT_EQ(qelmInvert_m4_32f(d.e, nullptr, dst.e), qelErrSingular) << big;
        d(3, 3) = 3.0f / 2097152.0f;
        EXPECT_EQ(qelmInvert_m4_32f(d.e, nullptr, dst.e), qelOk) << big;
    }
}
