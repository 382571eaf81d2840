// The Left family's vector pass and normalisation reached directly: growth
// past the range stays finite; the stop on a block without a usable pivot;
// the zero spellings of the orthogonal factor and of the pair turn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "eigen/general/ge_left.h"
#include "operand.h"

namespace {

using namespace qel::ge;

template <class T>
class LeftEngine : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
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

}  // namespace
