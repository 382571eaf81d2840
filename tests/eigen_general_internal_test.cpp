// General eigen engine pieces reached directly: the rescaled hypotenuse and
// norm against long double where plain squares leave the range (and their
// plain bits elsewhere), and a chase whose first reflector is the identity
// leaving the matrix unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "eigen/general/ge_engine.h"
#include "eigen/general/ge_vectors.h"
#include "operand.h"

namespace {

using qel::ge::hypot2;
using qel::ge::norm;

template <class T>
class GeneralEngine : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(GeneralEngine, Types);

TYPED_TEST(GeneralEngine, HypotenuseAndNormRescaleOnlyOutOfRange) {
    using T = TypeParam;
    using L = long double;
    const int lim = std::numeric_limits<T>::max_exponent;
    // far outside the range of the squares, both ways
    for (int e : {-lim / 2 - 20, -lim / 2 - 3, lim / 2 + 3, lim - 10}) {
        const T u = std::ldexp(T(3), e), v = std::ldexp(T(1), e), w = std::ldexp(T(2), e);
        const L h = std::sqrt(L(u) * L(u) + L(v) * L(v));
        EXPECT_NEAR(double(hypot2(u, v) / h), 1.0, 4 * std::numeric_limits<T>::epsilon()) << e;
        const T y[3] = {u, v, w};
        const L nrm = std::sqrt(L(u) * L(u) + L(v) * L(v) + L(w) * L(w));
        EXPECT_NEAR(double(norm(y, 3, 1) / nrm), 1.0, 4 * std::numeric_limits<T>::epsilon()) << e;
    }
    // the 32f pair of 2x2 hypotenuse of b + c and a - d from
    // [[2e-25, 1e-25], [3e-25, 1e-25]]
    if constexpr (sizeof(T) == 4) {
        const float h = hypot2(4e-25f, 1e-25f);
        EXPECT_NEAR(double(h), std::sqrt(17.0) * 1e-25, 1e-31);
    }
    // in range: the plain bits
    const T a = T(3), b = T(4);
    EXPECT_TRUE(qt::sameBits(hypot2(a, b), T(b * T(std::sqrt(1.0 + double((a * a) / (b * b)))))));
    const T y[2] = {a, b};
    EXPECT_TRUE(qt::sameBits(norm(y, 2, 1), std::sqrt(a * a + b * b)));
    // below tinyValue: the larger alone
    EXPECT_EQ(hypot2(T(1), std::ldexp(T(1), -lim + 3)), T(1));
}

// Order 4, zero diagonal but H(0, 0), a huge H(1, 2): the start row stops at
// m = 1 > lo with e1 = 0 and e2 below tinyValue, so the first reflector of
// the chase is the identity; the sweep must not flip H(1, 0).
// Real columns come out of the length normalisation with unit length however
// small they are (their sum of squares at or below tinyValue, or subnormal);
// an all-zero column stays zero.
TYPED_TEST(GeneralEngine, NormalisationOfTinyRealColumns) {
    using T = TypeParam;
    const int lim = std::numeric_limits<T>::min_exponent;  // 2^(lim-1) is the smallest normal
    for (int e : {lim / 2 - 1, lim / 2 - 2, lim / 2 - 10}) {
        std::vector<T> v(9, T(0));  // 3 x 3, the middle column zero
        v[0] = std::ldexp(T(1), e);
        v[2] = std::ldexp(T(0.75), e);
        v[6] = T(1);
        const T im[3] = {T(0), T(0), T(0)};
        qel::ge::normaliseSet(v.data(), 3, im);
        EXPECT_NEAR(double(v[0]), 0.8, 4e-7) << e;
        EXPECT_NEAR(double(v[2]), 0.6, 4e-7) << e;
        for (int r = 3; r < 6; ++r) EXPECT_EQ(v[r], T(0));
        // a unit column is scaled by the Newton step from the processor's
        // reciprocal square root estimate of 1, which need not give 1 exactly
        EXPECT_EQ(v[6], qel::ge::rsqrtNewtonNorm(T(1)));
    }
}

// The Left family's solves spell their negations 0 - x: a zero imaginary
// part whose two products are -0 and +0 comes out +0 there, -0 elsewhere.
TEST(GeneralEngineSolver, ZeroSpellingOfTheComplexSolves) {
    using namespace qel::ge;
    // (0 - 1 + i*1) y = 0: dr*bi = -0, di*br = +0
    const auto plain = solveComplex1<float>(0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1e-30f, false, 0.0f, 1.0f);
    const auto zm = solveComplex1<float, true>(0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1e-30f, false, 0.0f, 1.0f);
    EXPECT_TRUE(std::signbit(plain.x1i));
    EXPECT_FALSE(std::signbit(zm.x1i));
    EXPECT_TRUE(qt::sameBits(plain.x1r, zm.x1r));
}

TEST(GeneralEngineChase, IdentityReflectorLeavesMatrix) {
    const int n = 4;
    std::vector<double> H(n * n, 0.0);
    auto at = [&](int r, int c) -> double& { return H[r + c * n]; };
    at(0, 0) = 1.0;
    at(1, 0) = 0.5;
    at(0, 1) = 0.25;
    at(2, 1) = 0.75;
    at(1, 2) = 0x1p1000;
    at(3, 2) = 0x1p-40;
    at(2, 3) = -2.0;
    at(0, 3) = 1.5;
    const std::vector<double> before = H;
    qel::ge::schurSweep<double, qel::ge::kValues>(H.data(), nullptr, n, 0, n - 1, 0);
    for (int i = 0; i < n * n; ++i) EXPECT_TRUE(qt::sameBits(H[i], before[i])) << "entry " << i;
}

// The shifted small-system solver on its worked examples.
TEST(GeneralEngineSolver, WorkedExamples) {
    using namespace qel::ge;
    const VecConsts<double> K(4);
    // block [[1, 2], [3, 4]] in column order, right-hand side (5, 6)
    const double c[4] = {1, 3, 2, 4};
    Solved<double> s;
    ASSERT_TRUE(solveReal2(c, 5.0, 6.0, 1e-10, true, 1.0, K.ceiling, s));
    EXPECT_EQ(s.x1r, -4.0);
    EXPECT_EQ(s.x2r, 4.5);
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_EQ(s.norm, 4.5);
    // complex order 1: t = 1, lambda = 1 + 2i, b = 4
    const Solved<double> z = solveComplex1(1.0, 1.0, 2.0, 4.0, 0.0, 1e-10, true, 1.0, K.ceiling);
    EXPECT_EQ(z.x1r, 0.0);
    EXPECT_EQ(z.x1i, 2.0);
    EXPECT_EQ(z.norm, 2.0);
    // pivot ties: all equal -> position 0; below the floor -> a stop
    const double tiny[4] = {1e-12, -1e-12, 1e-12, 1e-12};
    EXPECT_FALSE(solveReal2(tiny, 1.0, 1.0, 1e-10, true, 1.0, K.ceiling, s));
    EXPECT_FALSE(solveComplex2(tiny, 1e-13, 1.0, 0.0, 1.0, 0.0, 1e-10, true, 1.0, K.ceiling, s));
}

// 32f T = [[1, 1, 1], [0, 1, 1e-9], [0, -1e-9, 1]]: the real value 1 at
// position 0 meets the block of rows 1, 2 of the pair 1 +- 1e-9 i, whose
// shifted coefficients all lie below the pivot floor.
TEST(GeneralEngineSolver, SmallPivotStops) {
    using namespace qel::ge;
    const int n = 3;
    std::vector<float> T(n * n, 0.0f), V(n * n, 0.0f), w(3 * n, 0.0f);
    auto t = [&](int r, int c) -> float& { return T[r + c * n]; };
    t(0, 0) = t(1, 1) = t(2, 2) = 1.0f;
    t(0, 1) = t(0, 2) = 1.0f;
    t(1, 2) = 1e-9f;
    t(2, 1) = -1e-9f;
    for (int i = 0; i < n; ++i) V[i + i * n] = 1.0f;
    const VecConsts<float> K(n);
    std::vector<float> V2 = V;
    EXPECT_EQ(firstSet(T.data(), V.data(), n, w.data(), w.data() + n, w.data() + 2 * n, K), qelOk);
    EXPECT_EQ(secondSet(T.data(), V2.data(), n, w.data(), w.data() + n, w.data() + 2 * n, K), qelErrSmallPivot);
}

}  // namespace
