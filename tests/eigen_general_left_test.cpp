// EigenValuesVectorsLeft through the exports: residuals A u = lambda u of
// every form and type (pairs u = col c - i col c+1), all forms agreeing bit
// for bit, the closed examples, scaled input, failure outputs, the check
// order of every form, the routing of the work measure and the parallel
// split against one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "eigen_oneset.h"
#include "operand.h"
#include "qelm.h"
#include "route_cases.h"
#include "scripted_core.h"

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using namespace qt::oneset;

// The table is a function-local static, built on the first call for each T and then shared, so the
// reference stays valid until the program ends. The if constexpr drops the branch of the other
// precision. Order in the table matters: FormsAgreeBitForBit and InPlace take element 0 as their
// reference.
template <class T>
const std::vector<Export>& exportsOf() {
    if constexpr (sizeof(T) == 4) {
        static const std::vector<Export> v = QT_ONESET_EXPORTS(EigenValuesVectorsLeft, float, 32f);
        return v;
    } else {
        static const std::vector<Export> v = QT_ONESET_EXPORTS(EigenValuesVectorsLeft, double, 64f);
        return v;
    }
}

// Wraps the matrix in a one-element list, so its results sit at index 0 of the outcome for single
// and array exports alike.
template <class T>
Outcome<T> runOne(const Export& x, const Mat<T>& a, Gaps g = qt::dense()) {
    return run<T>(x, std::vector<Mat<T>>{a}, g);
}

// k selects the result inside the outcome, not the matrix, so the caller has to pass the a that
// produced result k.
template <class T>
void expectLeft(const Mat<T>& a, const Outcome<T>& o, int k, const std::string& what, double slack = 100.0) {
    expectSet(a, o.re[k], o.im[k], o.vec[k], Convention::Left, what, slack);
}

// The fixture holds no state. The type parameter only picks the precision, and the tests loop over
// the exports themselves, which is why the failure messages carry x.name.
template <class T>
class GeneralLeft : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(GeneralLeft, Types);

// Every export, orders 1-10, 13, 17, with gaps; arrays of three matrices.
TYPED_TEST(GeneralLeft, ResidualsEveryForm) {
    using T = TypeParam;
    // With nonzero gaps, an export that stepped by the order instead of by the strides it was
    // given would read wrong elements or disturb the guards checked below.
    Gaps g;
    g.elem = 1;
    g.row = 2;
    g.obj = 3;
    g.shift = 1;
    for (const Export& x : exportsOf<T>())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17}) {
            std::vector<Mat<T>> mats;
            // 700 * n + k with k below 3 gives a different seed for every order and position, so
            // results swapped between matrices would fail their residuals.
            for (unsigned k = 0; k < 3; ++k) mats.push_back(randomMat<T>(n, 700u * n + k));
            const Outcome<T> o = run<T>(x, mats, g);
            ASSERT_EQ(o.status, qelOk) << x.name << " n=" << n;
            EXPECT_TRUE(o.guards) << x.name << " n=" << n;
            // Bounded by the results returned, not by mats.size(), because a single-matrix export
            // does not deliver one result per matrix of the list.
            for (std::size_t k = 0; k < o.vec.size(); ++k)
                expectLeft(mats[k], o, int(k), x.name + " n=" + std::to_string(n) + " k=" + std::to_string(k));
        }
}

// The ten kernels of a type run one engine: every form gives the bits of the
// strided single-matrix function, for any buffer content on entry.
TYPED_TEST(GeneralLeft, FormsAgreeBitForBit) {
    using T = TypeParam;
    const auto& xs = exportsOf<T>();
    for (int n : {2, 3, 4, 5, 6, 9}) {
        std::vector<Mat<T>> mats;
        for (unsigned k = 0; k < 4; ++k) mats.push_back(randomMat<T>(n, 31u * n + k, 10.0));
        std::vector<Outcome<T>> ref;
        // Every matrix runs alone through element 0, so the reference for matrix k is ref[k] at
        // inner index 0, while the array forms hold it at index k.
        for (const Mat<T>& a : mats) ref.push_back(runOne<T>(xs[0], a));
        for (const Export& x : xs)
            for (unsigned char fill : {0x00, 0xFF, 0x7F}) {
                // The fill bytes make a read before a write visible: 0x00 gives zeros, 0xFF gives
                // NaN, and 0x7F gives finite values near the top of the range, about 3.4e38 in
                // float.
                const Outcome<T> o = run<T>(x, mats, qt::dense(), 0, fill);
                ASSERT_EQ(o.status, qelOk);
                for (std::size_t k = 0; k < o.vec.size(); ++k)
                    for (int r = 0; r < n; ++r) {
                        // Bits are compared rather than values, because == would accept -0 for +0
                        // and would reject two identical NaNs.
                        EXPECT_TRUE(qt::sameBits(o.re[k][r], ref[k].re[0][r])) << x.name << " n=" << n;
                        EXPECT_TRUE(qt::sameBits(o.im[k][r], ref[k].im[0][r])) << x.name << " n=" << n;
                        for (int c = 0; c < n; ++c)
                            EXPECT_TRUE(qt::sameBits(o.vec[k][r][c], ref[k].vec[0][r][c]))
                                << x.name << " n=" << n << " (" << r << "," << c << ")";
                    }
            }
    }
}

// A buffer of exactly 2n^2 + 3n elements suffices (the rest of the queried
// size is never touched): it ends at an inaccessible page here.
TYPED_TEST(GeneralLeft, BufferOfTheUsedSize) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>())
        for (int n : {2, 3, 5, 8}) {
            const Mat<T> a = randomMat<T>(n, 5u + n);
            // For n = 3 this is 2 * 9 + 9 = 27 elements. The two copies keep array exports honest
            // as well: the second matrix has to manage with the same 27, since there is no room
            // for scratch of its own.
            const Outcome<T> o = run<T>(x, {a, a}, qt::dense(), sizeof(T) * std::size_t(2 * n * n + 3 * n));
            ASSERT_EQ(o.status, qelOk) << x.name;
            expectLeft(a, o, 0, x.name + " used size");
        }
}

// The matrices have known structure: complex pairs, purely imaginary values, or values standing on
// the diagonal. The entries are small multiples of 0.25, exact in both types, so building the
// input adds no rounding.
TYPED_TEST(GeneralLeft, StructuredMatrices) {
    using T = TypeParam;
    std::vector<std::pair<std::string, Mat<T>>> cases;
    for (int n : {3, 4, 5, 6}) {
        // s, c, u and l are copied from p while it is still all zero, so they must be declared
        // before the loop starts to fill it.
        Mat<T> p(n, std::vector<T>(n, T(0))), s = p, c = p, u = p, l = p;
        for (int i = 0; i < n; ++i) {
            // The ones sit one place right of the diagonal and wrap round, so the eigenvalues are
            // the n-th roots of unity; for n = 4 they are 1, -1 and the pair i, -i.
            p[i][(i + 1) % n] = T(1);
            for (int k = i + 1; k < n; ++k) {
                // Entry (0, 1) is 1 and (0, 2) is 1.5, mirrored with the opposite sign. The
                // eigenvalues of a real skew matrix are imaginary, and an odd order adds a zero
                // one.
                s[i][k] = T(k - i + 1) * T(0.5);
                s[k][i] = -s[i][k];
                u[i][k] = T(k + i) * T(0.25);
                l[k][i] = T(k - i) * T(0.5);
            }
            // The diagonals 1..n and n..1 are the eigenvalues of the two triangular matrices. They
            // are distinct, so no eigenvector is ambiguous beyond its scale.
            u[i][i] = T(i + 1);
            l[i][i] = T(n - i);
            if (i + 1 < n) c[i + 1][i] = T(1);
            // Together with the ones below the diagonal, the last column holds the negated
            // polynomial coefficients: for n = 3 the characteristic polynomial is x^3 + 0.75 x^2 +
            // 0.5 x + 0.25.
            c[i][n - 1] = T(-(i + 1)) * T(0.25);
        }
        const std::string sn = " n=" + std::to_string(n);
        cases.push_back({"cyclic permutation" + sn, p});
        cases.push_back({"skew" + sn, s});
        cases.push_back({"companion" + sn, c});
        cases.push_back({"upper triangular" + sn, u});
        cases.push_back({"lower triangular" + sn, l});
    }
    for (const Export& x : exportsOf<T>())
        for (const auto& [name, a] : cases) {
            const Outcome<T> o = runOne<T>(x, a);
            ASSERT_EQ(o.status, qelOk) << x.name << " " << name;
            expectLeft(a, o, 0, x.name + " " + name);
        }
}

// Closed examples: orientation, the standardisation cases, the pair turn
// and its sign rule, zero and identity, a Jordan block.
TYPED_TEST(GeneralLeft, ClosedExamples) {
    using T = TypeParam;
    // Base tolerance per precision; values are allowed 4 times this and vector components 8 times.
    const double tol = sizeof(T) == 4 ? 2e-6 : 1e-14;
    const double h = std::sqrt(0.5);
    // vec is written by rows, and its column k belongs to value k. For a complex pair, columns k
    // and k + 1 are the two real columns that the pair shares.
    struct Case {
        const char* what;
        Mat<T> a;
        std::vector<double> re, im;
        Mat<double> vec;  // empty: values only
        double vecTol = 0;  // 0: rounding; otherwise this, up to the sign of each column
    };
    // The first case fixes the orientation: for value 1 the column (h, -h) satisfies A u = u,
    // while u^T A = u^T would give (1, 0). In the unequal pair, u = (sqrt(2/3), -i sqrt(1/3))
    // satisfies A u = i sqrt(2) u, and the squares of both columns together sum to 1.
    const std::vector<Case> cases = {
        {"lower triangular", {{1, 0}, {1, 2}}, {1, 2}, {0, 0}, {{h, 0}, {-h, 1}}},
        {"upper triangular", {{1, 1}, {0, 2}}, {2, 1}, {0, 0}, {{h, -1}, {h, 0}}},
        {"case A", {{1, 5}, {0, 2}}, {2, 1}, {0, 0}, {}},
        {"case B", {{1, -2}, {3, 1}}, {1, 1}, {std::sqrt(6.0), -std::sqrt(6.0)}, {}},
        {"case C1", {{2, 1}, {1, 3}}, {(5 - std::sqrt(5.0)) / 2, (5 + std::sqrt(5.0)) / 2}, {0, 0}, {}},
        {"case C2a", {{1, 3}, {-2, 1.5}}, {1.25, 1.25}, {std::sqrt(5.9375), -std::sqrt(5.9375)}, {}},
        {"case C1 equal diagonal", {{1, 2}, {2, 1}}, {-1, 3}, {0, 0}, {}},
        {"first row wins", {{0, -1}, {1, 0}}, {0, 0}, {1, -1}, {{h, 0}, {0, h}}},
        {"sign rule", {{0, 1}, {-1, 0}}, {0, 0}, {1, -1}, {{-h, 0}, {0, h}}},
        {"unequal pair", {{0, -2}, {1, 0}}, {0, 0}, {std::sqrt(2.0), -std::sqrt(2.0)},
         {{std::sqrt(2.0 / 3), 0}, {0, std::sqrt(1.0 / 3)}}},
        {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"Jordan", {{2, 1, 0}, {0, 2, 1}, {0, 0, 2}}, {2, 2, 2}, {0, 0, 0}, {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
         sizeof(T) == 4 ? 3e-2 : 1e-4},
    };
    for (const Export& x : exportsOf<T>())
        for (const Case& c : cases) {
            const Outcome<T> o = runOne<T>(x, c.a);
            ASSERT_EQ(o.status, qelOk) << x.name << " " << c.what;
            const int n = int(c.a.size());
            const double vt = c.vecTol ? c.vecTol : 8 * tol;
            for (int p = 0; p < n; ++p) {
                // The Jordan block needs its own tolerance. Its triple eigenvalue moves by about
                // the cube root of a perturbation, so float rounding near 1e-7 already shifts it
                // by about 5e-3, and double rounding near 2e-16 by about 6e-6.
                EXPECT_NEAR(double(o.re[0][p]), c.re[p], c.vecTol ? c.vecTol : 4 * tol) << x.name << " " << c.what;
                EXPECT_NEAR(double(o.im[0][p]), c.im[p], c.vecTol ? c.vecTol : 4 * tol) << x.name << " " << c.what;
                // A real eigenvalue must report +0 exactly; EXPECT_NEAR alone would let -0 or a
                // rounding residue pass.
                if (c.im[p] == 0) EXPECT_TRUE(qt::sameBits(o.im[0][p], T(0))) << x.name << " " << c.what;
            }
            for (int k = 0; k < int(c.vec.size()); ++k) {
                // Only cases with their own vecTol may have a flipped column, and the sign of the
                // first component decides. In the other cases the sign is part of the expected
                // result.
                const double sg = c.vecTol && o.vec[0][0][k] < 0 ? -1.0 : 1.0;
                for (int r = 0; r < n; ++r)
                    EXPECT_NEAR(sg * double(o.vec[0][r][k]), c.vec[r][k], vt)
                        << x.name << " " << c.what << " (" << r << "," << k << ")";
            }
            // Cases without listed vectors still have theirs checked, through the residual.
            if (c.vec.empty()) expectLeft(c.a, o, 0, x.name + " " + c.what);
        }
}

// Order 1: vector 1, the value copied bit for bit (NaN too), +0; in place
// the value is read before the vector is written.
TYPED_TEST(GeneralLeft, OrderOne) {
    using T = TypeParam;
    const T q = std::numeric_limits<T>::quiet_NaN();
    for (const Export& x : exportsOf<T>()) {
        // Three 1x1 matrices, the last one NaN. The NaN has to come back as the value with status
        // qelOk, and its vector is still 1.
        const Outcome<T> o = run<T>(x, {{{T(2.5)}}, {{T(-3)}}, {{q}}});
        ASSERT_EQ(o.status, qelOk) << x.name;
        const T want[] = {T(2.5), T(-3), q};
        for (std::size_t k = 0; k < o.vec.size(); ++k) {
            EXPECT_EQ(o.vec[k][0][0], T(1)) << x.name;
            EXPECT_TRUE(qt::sameBits(o.re[k][0], want[k])) << x.name;
            EXPECT_TRUE(qt::sameBits(o.im[k][0], T(0))) << x.name;
        }
    }
    // One array serves as source and destination: the single form takes a[0] and the array form
    // takes a[1] and a[2], so its results start at re + 1. Writing the 1 before reading the value
    // would return 1 instead of 6.5. The buffer of 8 is n * (3n + 5) for n = 1.
    T a[3] = {T(6.5), T(-1), T(4)}, re[3] = {}, im[3] = {}, b[8];
    QelResult s1, s2;
    if constexpr (sizeof(T) == 4) {
        s1 = qelmEigenValuesVectorsLeft_m_32f(a, 4, 4, a, 4, 4, re, im, 1, b);
        s2 = qelmEigenValuesVectorsLeft_ma_32f(a + 1, 4, 4, 4, a + 1, 4, 4, 4, re + 1, im + 1, 1, 2, b);
    } else {
        s1 = qelmEigenValuesVectorsLeft_m_64f(a, 8, 8, a, 8, 8, re, im, 1, b);
        s2 = qelmEigenValuesVectorsLeft_ma_64f(a + 1, 8, 8, 8, a + 1, 8, 8, 8, re + 1, im + 1, 1, 2, b);
    }
    EXPECT_EQ(s1, qelOk);
    EXPECT_EQ(s2, qelOk);
    EXPECT_EQ(re[0], T(6.5));
    EXPECT_EQ(re[1], T(-1));
    EXPECT_EQ(re[2], T(4));
    for (T v : a) EXPECT_EQ(v, T(1));
}

// The destination described as the source: the eigenvectors replace it.
TYPED_TEST(GeneralLeft, InPlace) {
    using T = TypeParam;
    const int n = 5;
    const Mat<T> a = randomMat<T>(n, 77u);
    const Outcome<T> ref = runOne<T>(exportsOf<T>()[0], a);
    // n * (3n + 5) is 100 elements for n = 5, above the 65 that BufferOfTheUsedSize shows to be
    // enough.
    std::vector<T> m(n * n), re(n), im(n), buf(n * (3 * n + 5));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m[i * n + j] = a[i][j];
    constexpr int e = sizeof(T);
    QelResult s;
    // Source and destination share pointer, row stride and element stride, so m[i * n + j] means
    // the same place before and after the call.
    if constexpr (e == 4) s = qelmEigenValuesVectorsLeft_m_32f(m.data(), e * n, e, m.data(), e * n, e, re.data(), im.data(), n, buf.data());
    else s = qelmEigenValuesVectorsLeft_m_64f(m.data(), e * n, e, m.data(), e * n, e, re.data(), im.data(), n, buf.data());
    ASSERT_EQ(s, qelOk);
    // The reference came from a call with separate operands, so equal bits show that overwriting
    // the source does not feed back into the computation.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) EXPECT_TRUE(qt::sameBits(m[i * n + j], ref.vec[0][i][j]));
}

// Input whose unscaled steps would overflow or underflow.
TYPED_TEST(GeneralLeft, ScaledInput) {
    using T = TypeParam;
    constexpr bool f32 = sizeof(T) == 4;
    // lower bidiagonal with a huge off-diagonal: the back substitution grows
    // past the range of the type (unguarded: NaN or -inf columns with qelOk)
    Mat<T> bid(4, std::vector<T>(4, T(0)));
    for (int i = 0; i < 4; ++i) {
        bid[i][i] = T(i + 1);
        // For value 1 the components grow by off / 1, off / 2 and off / 3. In float that is 1e42 /
        // 6, beyond 3.4e38; in double it is 1e360 / 6, beyond 1.8e308.
        if (i > 0) bid[i][i - 1] = f32 ? T(1e14) : T(1e120);
    }
    // a tiny 2x2 whose lengths of squares underflow, tiny and huge matrices
    Mat<T> small2 = {{T(1), T(2)}, {T(3), T(4)}};
    // Scaling by a power of two is exact here. In float the square of 2^-80 is 2^-160, below the
    // smallest subnormal 2^-149; double still holds it, so this matrix is used for float only.
    for (auto& row : small2)
        for (auto& v : row) v = std::ldexp(v, -80);
    std::vector<std::pair<std::string, Mat<T>>> scaled;
    // The exponents sit at the edges for squares: 2^63 squared is 2^126 in float and 2^511 squared
    // is 2^1022 in double, so a short sum of squares can overflow, while 2^-80 and 2^-600
    // underflow when squared.
    for (int e : f32 ? std::vector<int>{-80, 62, 63} : std::vector<int>{-600, 510, 511})
        for (unsigned seed : {1u, 2u, 3u}) {
            Mat<T> m = randomMat<T>(4, seed, 1.9);
            for (auto& row : m)
                for (auto& v : row) v = std::ldexp(v, e);
            scaled.push_back({"scaled 2^" + std::to_string(e) + " seed " + std::to_string(seed), m});
        }
    for (const Export& x : exportsOf<T>()) {
        const Outcome<T> o = runOne<T>(x, bid);
        ASSERT_EQ(o.status, qelOk) << x.name;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) ASSERT_TRUE(std::isfinite(o.vec[0][r][c])) << x.name << " bidiagonal";
        // Exact equality holds because the diagonal entries are the eigenvalues and are small
        // integers; the huge off-diagonal entries must not disturb them.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(o.re[0][k], T(k + 1)) << x.name;
        expectLeft(bid, o, 0, x.name + " bidiagonal");
        if (f32) {  // 2^-80 [[1, 2], [3, 4]]: the values scale exactly
            const Outcome<T> t = runOne<T>(x, small2);
            ASSERT_EQ(t.status, qelOk) << x.name;
            // Sorted, because this check is about the size of the values and not about the order
            // in which they are returned.
            std::vector<double> got = {double(t.re[0][0]), double(t.re[0][1])};
            std::sort(got.begin(), got.end());
            // Trace 5 and determinant -2 give (5 ± sqrt(33)) / 2, about -0.372 and 5.372. The
            // tolerance is scaled by 2^-80 too; a plain 1e-6 would accept zero for values near
            // 4.4e-24.
            const double d = std::sqrt(33.0);
            EXPECT_NEAR(got[0], std::ldexp((5 - d) / 2, -80), std::ldexp(1e-6, -80)) << x.name;
            EXPECT_NEAR(got[1], std::ldexp((5 + d) / 2, -80), std::ldexp(1e-6, -80)) << x.name;
            expectLeft(small2, t, 0, x.name + " tiny 2x2");
        }
        for (const auto& [what, m] : scaled) {
            const Outcome<T> os = runOne<T>(x, m);
            ASSERT_EQ(os.status, qelOk) << x.name << " " << what;
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(std::isfinite(os.re[0][k]) && std::isfinite(os.im[0][k])) << x.name << " " << what;
            expectLeft(m, os, 0, x.name + " " + what);
        }
    }
}

// A tiny complex pair inside an O(1) matrix: finite unit vectors.
TYPED_TEST(GeneralLeft, TinyPairBesideZero) {
    using T = TypeParam;
    // The square of c underflows to zero in either type: 1e-60 in float and 1e-400 in double.
    const T c = sizeof(T) == 4 ? T(1e-30) : T(1e-200);
    // The eigenvalues are 0 and ±ic in both matrices. The first has the zero ahead of the pair
    // block and the second has it behind, so both orders of the blocks are solved.
    const Mat<T> cases[] = {{{0, 1, 1}, {0, 0, -c}, {0, c, 0}}, {{0, -c, 1}, {c, 0, 1}, {0, 0, 0}}};
    for (const Export& x : exportsOf<T>())
        for (const Mat<T>& a : cases) {
            const Outcome<T> o = runOne<T>(x, a);
            ASSERT_EQ(o.status, qelOk) << x.name;
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(o.vec[0][r][k])) << x.name;
            expectLeft(a, o, 0, x.name + " tiny pair");
        }
}

// A failing matrix: its values found so far stay, its vectors and every
// later matrix are untouched, earlier matrices are complete.
TYPED_TEST(GeneralLeft, NoConvergence) {
    using T = TypeParam;
    const T q = std::numeric_limits<T>::quiet_NaN();
    const Mat<T> good = randomMat<T>(3, 3u), bad = {{1, q, 0.5}, {0.2, 2, 1}, {0.3, 0.1, 3}};
    // The last row and column are decoupled, so the value 7 can be found before the NaN block of
    // rows 0 to 2 fails. That makes the values kept from a failed matrix observable.
    const Mat<T> bad4 = {{q, 1, 0, 0}, {1, q, 1, 0}, {1, 1, q, 0}, {0, 0, 0, 7}};
    for (const Export& x : exportsOf<T>()) {
        // An array export gets the failing matrix in the middle, which shows both what happened
        // before it and what must not happen after it; a single export gets it alone, at index 0.
        const Outcome<T> o = x.array ? run<T>(x, {good, bad, good}) : runOne<T>(x, bad);
        EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
        EXPECT_TRUE(o.untouched[x.array ? 1 : 0]) << x.name;
        if (x.array) {
            expectLeft(good, o, 0, x.name + " before the failure");
            EXPECT_TRUE(o.untouched[2]) << x.name;
        }
        const Outcome<T> o4 = runOne<T>(x, bad4);
        EXPECT_EQ(o4.status, qelErrNoConvergence) << x.name;
        EXPECT_EQ(o4.re[0][3], T(7)) << x.name;
        // The positions whose values were not found must keep their fill, so a caller sees neither
        // a partial iterate nor a NaN there.
        for (int p = 0; p < 3; ++p) EXPECT_EQ(o4.re[0][p], T(kUntouched)) << x.name;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(o4.vec[0][r][c], T(kUntouched)) << x.name;
        EXPECT_TRUE(o.guards && o4.guards) << x.name;
    }
}

// Check order of every form; a rejected call writes nothing.
TYPED_TEST(GeneralLeft, CheckPrecedence) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    // Most rows break several arguments at once, and the expected status tells which check comes
    // first. The first row has null pointers, order 0 and count 0 together, and the null pointer
    // must win.
    struct Row {
        const char* what;
        const char* forms;  // m: single strided, p: single element-pointer, S, L, P: array forms
        QelResult expect;
        std::function<void(Desc& s, Desc& d, int& nulls, int& n, int& count)> breakIt;
    };
    // nulls: bit 0 buffer, 1 re, 2 im
    const std::vector<Row> rows = {
        {"null source first", "mpSLP", qelErrNullPointer, [](Desc& s, Desc& d, int&, int& n, int& c) { s.ptr = nullptr; d.ptr = nullptr; n = 0; c = 0; }},
        {"null buffer with order 0", "mpSLP", qelErrNullPointer, [](Desc&, Desc&, int& z, int& n, int&) { z = 1; n = 0; }},
        {"null re", "mpSLP", qelErrNullPointer, [](Desc& s, Desc&, int& z, int&, int&) { z = 2; s.row = 0; s.shift = -e; }},
        {"null im", "mpSLP", qelErrNullPointer, [](Desc&, Desc&, int& z, int& n, int&) { z = 4; n = -1; }},
        {"null destination with order 0", "mpSLP", qelErrNullPointer, [](Desc&, Desc& d, int&, int& n, int&) { d.ptr = nullptr; n = 0; }},
        {"order 0 before count and strides", "mpSLP", qelErrBadSize, [](Desc& s, Desc&, int&, int& n, int& c) { n = 0; c = 0; s.row = 0; s.shift = 1; s.obj = 0; }},
        {"count 0 before strides", "SLP", qelErrBadCount, [](Desc& s, Desc&, int&, int&, int& c) { c = 0; s.row = 0; s.obj = 0; s.shift = -e; }},
        {"source object stride 0", "S", qelErrBadStride, [](Desc& s, Desc&, int&, int&, int&) { s.obj = 0; }},
        {"source row stride 0", "mSL", qelErrBadStride, [](Desc& s, Desc& d, int&, int&, int&) { s.row = 0; d.shift = -e; }},
        {"destination elem stride 6", "mS", qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.elem = 6; }},
        {"destination object stride half", "SP", qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.obj = e / 2; }},
        {"destination row stride negative", "mSL", qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.row = -e; }},
        {"source shift before source strides", "pLP", qelErrBadShift, [](Desc& s, Desc&, int&, int&, int&) { s.shift = -e; s.row = 0; s.obj = 0; }},
        {"source shift 2", "pLP", qelErrBadShift, [](Desc& s, Desc&, int&, int&, int&) { s.shift = 2; }},
        {"source element-pointer object stride before destination", "P", qelErrBadStride, [](Desc& s, Desc& d, int&, int&, int&) { s.obj = 0; d.shift = -e; }},
        {"destination shift before destination strides", "pLP", qelErrBadShift, [](Desc&, Desc& d, int&, int&, int&) { d.shift = -e; d.row = 0; d.obj = 0; }},
        {"destination shift odd", "pLP", qelErrBadShift, [](Desc&, Desc& d, int&, int&, int&) { d.shift = e == 8 ? 4 : 2; }},
    };
    for (const Export& x : exportsOf<T>()) {
        // Maps the export to the letter used in Row::forms. A single export that is not strided
        // counts as element-pointer, p.
        const char key = x.array ? (x.form == Form::S ? 'S' : x.form == Form::L ? 'L' : 'P') : (x.form == Form::S ? 'm' : 'p');
        for (const Row& row : rows) {
            if (std::string(row.forms).find(key) == std::string::npos) continue;
            // Each row starts from fresh valid operands, two matrices of order 3, so the damage
            // done by one row cannot reach the next.
            Operand<T> src(x.form, 2, 3, 3, qt::dense()), dst(x.form, 2, 3, 3, qt::dense());
            src.fillRandom(5);
            dst.fill([](int, int, int) { return T(kUntouched); });
            Desc s = desc(src), d = desc(dst);
            int nulls = 0, n = 3, count = 2;
            row.breakIt(s, d, nulls, n, count);
            // The sizes fit the unbroken call: 3 * (3 * 3 + 5) = 42 buffer elements and 2 * 3
            // values. The fill makes any write before the rejection visible.
            std::vector<T> buf(3 * 14, T(kUntouched)), re(6, T(kUntouched)), im(6, T(kUntouched));
            const QelResult st = x.call(s, d, nulls & 2 ? nullptr : re.data(), nulls & 4 ? nullptr : im.data(), n,
                                        count, nulls & 1 ? nullptr : buf.data());
            EXPECT_EQ(st, row.expect) << x.name << ": " << row.what;
            for (T v : buf) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (T v : re) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (T v : im) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            // Read through dst and not through the descriptor d, whose pointer, strides or shift
            // the row may have broken.
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) EXPECT_EQ(dst.at(k, i, j), T(kUntouched)) << x.name << ": " << row.what;
        }
    }
}

// Work measure ((3*order)*order + order) * count: up to 7000 the kernel runs
// without asking for threads; above it the driver asks once.
TYPED_TEST(GeneralLeft, WorkMeasureChoosesThePath) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        // Each entry is order, count and whether threads are requested. Order 3 costs 30 per
        // matrix, so 233 give 6990 and 234 give 7020; order 1 reaches exactly 7000 at 1750, which
        // still stays on the calling thread. A single matrix crosses between order 48 (6960) and
        // 49 (7252).
        qt::expectRoutes(x.name, {{1, 1750, false}, {1, 1751, true}, {3, 233, false}, {3, 234, true}, {4, 134, false},
                                  {4, 135, true}, {48, 1, false}, {49, 1, true}},
                         [&](int n, int count) {
                             return run<T>(x, std::vector<Mat<T>>(count, randomMat<T>(n, 9u + n))).status;
                         });
    }
}

// The split with scripted thread counts and uneven slices gives the bits of
// one thread; a failing matrix stops only its own slice.
TYPED_TEST(GeneralLeft, ParallelSplit) {
    using T = TypeParam;
    // Order 4 costs 52 per matrix, so 137 matrices measure 7124 and take the threaded path. 137
    // leaves a remainder for 3, 4 and 7 threads, which makes the slices uneven.
    const int n = 4, count = 137;
    std::vector<Mat<T>> mats;
    for (int k = 0; k < count; ++k) mats.push_back(randomMat<T>(n, 4000u + k, 3.0));
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        Outcome<T> one;
        {
            // The inner block ends the one-thread setting before the loop below installs its own
            // counts.
            qt::core::ScopedThreads t(1);
            one = run<T>(x, mats);
        }
        ASSERT_EQ(one.status, qelOk);
        for (int threads : {3, 4, 7}) {
            qt::core::ScopedThreads t(threads);
            const Outcome<T> o = run<T>(x, mats);
            ASSERT_EQ(o.status, qelOk) << x.name << " threads=" << threads;
            EXPECT_TRUE(o.guards);
            for (int k = 0; k < count; ++k)
                for (int r = 0; r < n; ++r) {
                    ASSERT_TRUE(qt::sameBits(o.re[k][r], one.re[k][r])) << x.name << " k=" << k;
                    ASSERT_TRUE(qt::sameBits(o.im[k][r], one.im[k][r])) << x.name << " k=" << k;
                    for (int c = 0; c < n; ++c) ASSERT_TRUE(qt::sameBits(o.vec[k][r][c], one.vec[k][r][c])) << x.name << " k=" << k;
                }
        }
        // 4 threads over 137: slices of 35, 34, 34, 34; matrix 50 fails in slice 1
        std::vector<Mat<T>> withBad = mats;
        // Slice 1 covers matrices 35 to 68. Those from 35 to 49 are finished before the failure at
        // 50, and 51 to 68 are never started.
        const T q = std::numeric_limits<T>::quiet_NaN();
        withBad[50] = {{q, 1, 0, 0}, {1, q, 1, 0}, {1, 1, q, 0}, {1, 0, 1, q}};
        qt::core::ScopedThreads t(4);
        const Outcome<T> o = run<T>(x, withBad);
        // The call reports the failure although the other three slices run to their end.
        EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
        for (int k = 0; k < count; ++k) {
            // 69 is the first matrix of slice 2, so exactly 50 to 68 lack vectors. If the slicing
            // changes, both this range and the position of the failing matrix have to follow.
            const bool stopped = k >= 50 && k < 69;
            if (stopped) {  // the failing matrix keeps values found so far, never its vectors
                if (k > 50) EXPECT_TRUE(o.untouched[k]) << x.name << " k=" << k;
                for (int r = 0; r < n; ++r)
                    for (int c = 0; c < n; ++c) EXPECT_EQ(o.vec[k][r][c], T(kUntouched)) << x.name << " k=" << k;
                continue;
            }
            // Everything outside the stopped range has to match the one-thread run on the
            // unspoiled input, including the matrices of slice 1 ahead of the failure.
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) ASSERT_TRUE(qt::sameBits(o.vec[k][r][c], one.vec[k][r][c])) << x.name << " k=" << k;
        }
    }
}

}  // namespace
