// The one-set engines of EigenValuesVectorsLeft and EigenValuesVectorsRight
// reached directly. Both: each stays inside its 2n^2 + 3n elements of
// scratch. Left: its vector pass and normalisation (growth past the range
// stays finite; the stop on a block without a usable pivot; the zero
// spellings of the orthogonal factor and of the pair turn). Right: the
// orthogonal factor scales the columns of reflectors that were not made by
// (0 - tau), so their entries are +0 rather than -0; the work measure of the
// array functions, including one that wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "eigen/general/ge_groups.h"
#include "eigen/general/ge_left.h"
#include "eigen/general/ge_right.h"
#include "operand.h"

namespace {

using namespace qel::ge;

// One row of the suite: the element type, the set and its Schur policy.
template <class T, class S, const SchurPolicy& P>
struct Engine {
    using Type = T;
    using Set = S;
    static constexpr const SchurPolicy& policy = P;
};

template <class E>
class OneSetEngine : public ::testing::Test {};
struct EngineNames {
    template <class E>
    static std::string GetName(int) {
        return std::string(std::is_same_v<typename E::Set, LeftSet> ? "Left" : "Right") +
               (sizeof(typename E::Type) == 4 ? "32f" : "64f");
    }
};
using Engines = ::testing::Types<Engine<float, LeftSet, kLeft>, Engine<double, LeftSet, kLeft>,
                                 Engine<float, RightSet, kRight>, Engine<double, RightSet, kRight>>;
TYPED_TEST_SUITE(OneSetEngine, Engines, EngineNames);

// The engine writes only the first 2n^2 + 3n elements of its buffer.
TYPED_TEST(OneSetEngine, ScratchLayout) {
    using T = typename TypeParam::Type;
    for (int n : {2, 3, 5, 9}) {
        const int used = 2 * n * n + 3 * n, total = n * (3 * n + 5);
        std::vector<T> buf(total, T(-7)), re(n), im(n);
        for (int i = 0; i < n * n; ++i) buf[i] = T(std::sin(1.0 + i));
        ASSERT_EQ((oneSetOfCopy<T, TypeParam::policy, typename TypeParam::Set>(buf.data(), n, re.data(), im.data(),
                                                                              nullptr)),
                  qelOk);
        for (int i = used; i < total; ++i) EXPECT_EQ(buf[i], T(-7)) << "n=" << n << " element " << i;
    }
}

using Types = ::testing::Types<float, double>;

template <class T>
class LeftEngine : public ::testing::Test {};
TYPED_TEST_SUITE(LeftEngine, Types);

// Upper bidiagonal T = diag(1..n) + off on the superdiagonal, Z = I: the
// Left pass and the resulting columns.
template <class T>
std::vector<T> passOf(int n, T off, QelResult& status) {
    std::vector<T> t(std::size_t(n) * n, T(0)), z(t.size(), T(0)), w(3 * std::size_t(n), T(0));
    for (int i = 0; i < n; ++i) {
        t[i + std::size_t(i) * n] = T(i + 1);
        if (i + 1 < n) t[i + std::size_t(i + 1) * n] = off;
        z[i + std::size_t(i) * n] = T(1);
    }
    status = LeftSet::pass<T>(t.data(), z.data(), n, w.data(), w.data() + n, w.data() + 2 * n, VecConsts<T>(n));
    return z;
}

// Growth past bigNum but short of overflow (1e32 / 1e290) and past the range
// (1e14 / 1e120 per step): finite columns whose largest magnitude is 1, each
// an eigenvector of the bidiagonal matrix (u^T T = lambda u^T checked in
// long double relative to the column).
TYPED_TEST(LeftEngine, GrowthStaysFinite) {
    using T = TypeParam;
    constexpr bool f32 = sizeof(T) == 4;
    for (const auto& [n, off] : {std::pair<int, T>{5, f32 ? T(1e8) : T(1e72)}, {4, f32 ? T(1e14) : T(1e120)}}) {
        QelResult st;
        const std::vector<T> z = passOf<T>(n, off, st);
        ASSERT_EQ(st, qelOk);
        for (int c = 0; c < n; ++c) {
            T mx = T(0);
            for (int r = 0; r < n; ++r) {
                ASSERT_TRUE(std::isfinite(z[r + n * c])) << r << "," << c;
                mx = std::fmax(mx, std::fabs(z[r + n * c]));
            }
            EXPECT_NEAR(double(mx), 1.0, 4 * double(std::numeric_limits<T>::epsilon())) << c;
            // (u^T T)_j = u_j (j + 1) + u_{j-1} off against lambda u_j, lambda = c + 1
            for (int j = 0; j < n; ++j) {
                const long double lhs = (long double)z[j + n * c] * (j + 1) + (j ? (long double)z[j - 1 + n * c] * off : 0);
                const long double scale = std::fabs((long double)off) + n;
                EXPECT_LE(std::fabs(lhs - (long double)(c + 1) * z[j + n * c]),
                          100 * scale * std::numeric_limits<T>::epsilon()) << n << ": " << j << "," << c;
            }
        }
    }
}

// T = [[1, 1, 1], [0, 1, d], [0, -d, 1]]: the real value 1 at position 0
// meets the pair block of rows 1, 2, whose shifted coefficients all lie
// below the pivot floor.
TYPED_TEST(LeftEngine, SmallPivotStops) {
    using T = TypeParam;
    const int n = 3;
    const T d = sizeof(T) == 4 ? T(1e-9) : T(1e-20);
    std::vector<T> t(n * n, T(0)), z(n * n, T(0)), w(3 * n, T(0));
    auto at = [&](int r, int c) -> T& { return t[r + c * n]; };
    at(0, 0) = at(1, 1) = at(2, 2) = at(0, 1) = at(0, 2) = T(1);
    at(1, 2) = d;
    at(2, 1) = -d;
    for (int i = 0; i < n; ++i) z[i + i * n] = T(1);
    EXPECT_EQ(LeftSet::pass<T>(t.data(), z.data(), n, w.data(), w.data() + n, w.data() + 2 * n, VecConsts<T>(n)),
              qelErrSmallPivot);
}

// An upper triangular work matrix gives no reflector: Z is the identity bit
// for bit, its zeros +0 ((0 - tau) times a +0 entry).
TYPED_TEST(LeftEngine, OrthogonalFactorOfTriangularIsIdentity) {
    using T = TypeParam;
    for (int n : {3, 4, 6}) {
        std::vector<T> h(std::size_t(n) * n, T(0)), z(h.size(), T(-9)), w(2 * std::size_t(n), T(0));
        for (int c = 0; c < n; ++c)
            for (int r = 0; r <= c; ++r) h[r + std::size_t(c) * n] = T(r + 2 * c + 1);
        hessenberg(h.data(), n, w.data(), w.data() + n, true);
        formQ<T, true>(h.data(), z.data(), n, w.data(), w.data() + n);
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < n; ++r)
                EXPECT_TRUE(qt::sameBits(z[r + std::size_t(c) * n], r == c ? T(1) : T(0))) << n << ": " << r << "," << c;
    }
}

// The pair turn negates as 0 - x: with b_p = +0 the sine is +0, so a row
// with b_r = -0 keeps -0 (cs * b_r - sn * a_r).
TYPED_TEST(LeftEngine, PairTurnSignRuleSpelling) {
    using T = TypeParam;
    std::vector<T> v = {T(-0.8), T(0.6), T(0), T(-0.0)};  // a = (-0.8, 0.6), b = (+0, -0)
    const std::vector<T> im = {T(1), T(-1)};
    normaliseSet<T, true>(v.data(), 2, im.data());
    EXPECT_LT(v[0], T(0));  // the sign rule fired: the component becomes -rho
    EXPECT_TRUE(qt::sameBits(v[2], T(0)));
    EXPECT_TRUE(qt::sameBits(v[3], T(-0.0)));
}

template <class T>
class RightEngine : public ::testing::Test {};
TYPED_TEST_SUITE(RightEngine, Types);

// A matrix already in Hessenberg form with a zero below the subdiagonal: no
// reflector is made (tau = 0), and the stored tail +0 becomes (0 - 0) * +0.
TYPED_TEST(RightEngine, UnmadeReflectorGivesPositiveZero) {
    using T = TypeParam;
    const int n = 3;
    const std::vector<T> m = {3, 0, 0, 0, -1, 0, 0, 0, 5};  // diagonal, column-major
    for (bool spelled : {true, false}) {
        std::vector<T> H = m, Q(n * n, T(9)), tau(n), work(n);
        qel::ge::hessenberg(H.data(), n, tau.data(), work.data(), true);
        EXPECT_EQ(tau[0], T(0));
        if (spelled) qel::ge::formQ<T, true>(H.data(), Q.data(), n, tau.data(), work.data());
        else qel::ge::formQ<T>(H.data(), Q.data(), n, tau.data(), work.data());
        const T q21 = Q[2 + 1 * n];
        EXPECT_EQ(q21, T(0));
        EXPECT_EQ(std::signbit(q21), !spelled) << (spelled ? "0 - tau" : "-tau");
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) EXPECT_EQ(Q[r + c * n], r == c ? T(1) : T(0));
    }
}

// order*(3*order + 1)*count at or below 7000 stays on the calling thread;
// a product that wraps to a negative number does too.
TEST(RightEngineMeasure, LimitAndWrap) {
    using qel::Form;
    // one limit for every form, contiguity and element type
    const qel::Limit lim = qel::limitOf(qel::ge::kVectorsRoutes, Form::S, false, 4);
    for (Form f : {Form::S, Form::L, Form::P})
        for (bool unit : {false, true})
            for (int bytes : {4, 8}) {
                const qel::Limit l = qel::limitOf(qel::ge::kVectorsRoutes, f, unit, bytes);
                EXPECT_EQ(l.value, lim.value);
                EXPECT_EQ(l.cmp, lim.cmp);
            }
    auto vectorsOnCallingThread = [&](int n, int count) { return lim.stays(qel::ge::vectorsMeasure(n, count)); };
    EXPECT_TRUE(vectorsOnCallingThread(2, 500));
    EXPECT_FALSE(vectorsOnCallingThread(2, 501));
    EXPECT_TRUE(vectorsOnCallingThread(8, 35));
    EXPECT_FALSE(vectorsOnCallingThread(49, 1));
    EXPECT_TRUE(vectorsOnCallingThread(30, 1000000));  // 2 730 000 000 wraps below zero
    EXPECT_FALSE(vectorsOnCallingThread(30, 786000));
}

}  // namespace
