// General eigenvalues through the exports: the buffer-size queries, every
// form and type checked as a set against the power sums trace(A^k) in long
// double, conjugate pairs, the closed forms bit for bit, forms agreeing bit
// for bit, failure outputs, check precedence, limits, guard pages around
// the buffer and the parallel split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "eigen_oneset.h"
#include "operand.h"
#include "qelm.h"
#include "route_cases.h"
#include "scripted_core.h"
#include "typed_tables.h"

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;

// Row-major nested vectors: a[r][c] is row r, column c. The code takes the matrix as square and
// reads its order from the outer size.
template <class T>
using Mat = std::vector<std::vector<T>>;

using Call = std::function<QelResult(const Desc& s, void* re, void* im, int n, int count, void* buf)>;

// One row of the export table. The call member hides the argument list of a form behind a common
// signature, so a test can loop over all forms. The array flag tells whether count has a meaning;
// tests read it to decide how many matrices to pass.
struct Export {
    std::string name;
    bool array;
    Form form;
    Call call;
};

// The single-matrix wrappers GS and GP leave the count parameter unnamed and drop it, so a test
// must hand them one matrix and expect n values back. The casts from void* are what let float and
// double exports share the Call type.
#define GS(T, tn)                                                                                         \
    Export{"EigenValues_m_" #tn, false, Form::S, [](const Desc& s, void* re, void* im, int n, int, void* b) { \
               return qelmEigenValues_m_##tn(QT_ARG_MAT_S(const T, s), static_cast<T*>(re),               \
                                             static_cast<T*>(im), n, static_cast<T*>(b));                     \
           }}
#define GP(T, tn)                                                                                           \
    Export{"EigenValues_m_" #tn "_P", false, Form::P,                                                       \
           [](const Desc& s, void* re, void* im, int n, int, void* b) {                                     \
               return qelmEigenValues_m_##tn##_P(QT_ARG_MAT_P(const T, s),                                  \
                                                 static_cast<T*>(re), static_cast<T*>(im), n,               \
                                                 static_cast<T*>(b));                                       \
           }}
// The array wrappers pass count on after n. Results for matrix k are expected at offset k * n of
// re and im, with no gap between matrices.
#define GAS(T, tn)                                                                                          \
    Export{"EigenValues_ma_" #tn, true, Form::S, [](const Desc& s, void* re, void* im, int n, int c, void* b) { \
               return qelmEigenValues_ma_##tn(QT_ARG_MARR_S(const T, s),                                    \
                                              static_cast<T*>(re), static_cast<T*>(im), n, c,              \
                                              static_cast<T*>(b));                                          \
           }}
#define GAL(T, tn)                                                                                          \
    Export{"EigenValues_ma_" #tn "_L", true, Form::L,                                                       \
           [](const Desc& s, void* re, void* im, int n, int c, void* b) {                                   \
               return qelmEigenValues_ma_##tn##_L(QT_ARG_MARR_L(const T, s),                                \
                                                  static_cast<T*>(re), static_cast<T*>(im), n, c,          \
                                                  static_cast<T*>(b));                                      \
           }}
#define GAP(T, tn)                                                                                          \
    Export{"EigenValues_ma_" #tn "_P", true, Form::P,                                                       \
           [](const Desc& s, void* re, void* im, int n, int c, void* b) {                                   \
               return qelmEigenValues_ma_##tn##_P(QT_ARG_MARR_P(const T, s),                                \
                                                  static_cast<T*>(re), static_cast<T*>(im), n, c,          \
                                                  static_cast<T*>(b));                                      \
           }}
// The order matters: GS comes first, and the tests use exportsOf<T>()[0] as their reference, the
// strided single-matrix function. A new form belongs after it.
#define ALL(T, tn) GS(T, tn), GP(T, tn), GAS(T, tn), GAL(T, tn), GAP(T, tn)

QT_TYPED_TABLE(exportsOf, Export, ALL)

template <class T>
int valuesBufBytes(int n) {
    // The query is chosen by element size, as the exports are named by width. For n = 4 the answer
    // is 4 * (4 + 5) elements, so 144 bytes in float and 288 in double. The status check does not
    // stop the test, hence the defined start value 0.
    int b = 0;
    if constexpr (sizeof(T) == 4) EXPECT_EQ(qelmEigenValuesGetBufSize_32f(n, &b), qelOk);
    else EXPECT_EQ(qelmEigenValuesGetBufSize_64f(n, &b), qelOk);
    return b;
}

// Result of one call, cut up by matrix: re[k][p] and im[k][p] are value p of matrix k. The status
// is kept rather than asserted, so that failing calls can be examined with the same helper.
template <class T>
struct Outcome {
    QelResult status;
    std::vector<std::vector<T>> re, im;  // per matrix
    bool guards;
};

// Marks output slots before a call. -77 is exact in float and double, so plain equality tells a
// slot that was never written from one that was.
constexpr double kUntouched = -77.0;

// One call on the given matrices (one matrix for the single-matrix forms);
// the buffer has exactly the queried size and ends at an inaccessible page.
template <class T>
Outcome<T> run(const Export& x, const std::vector<Mat<T>>& mats, Gaps gs = qt::dense()) {
    // The order comes from the first matrix alone: mats must not be empty, and the others must
    // have the same order. Single-matrix exports need exactly one entry.
    const int n = int(mats[0].size()), count = int(mats.size());
    Operand<T> src(x.form, count, n, n, gs);
    src.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    // The size is asked for one order and does not grow with count, so an array call has to reuse
    // the same buffer for each matrix. A write past the end faults at the page behind it instead
    // of going unnoticed.
    const int bytes = valuesBufBytes<T>(n);
    qt::PageTail buf{std::size_t(bytes)};
    // Each output gets one extra slot at the end as a sentinel. With n = 4 and count = 3 there are
    // 13 elements, and index 12 must still hold the mark after the call.
    std::vector<T> re(std::size_t(n) * count + 1, T(kUntouched)), im(std::size_t(n) * count + 1, T(kUntouched));
    Outcome<T> o;
    o.status = x.call(desc(src), re.data(), im.data(), n, count, buf.data());
    EXPECT_EQ(re.back(), T(kUntouched));
    EXPECT_EQ(im.back(), T(kUntouched));
    // Cuts the flat outputs into n values per matrix. The sentinel slot lies after the last cut
    // and is left out.
    for (int k = 0; k < count; ++k) {
        o.re.emplace_back(re.begin() + std::size_t(k) * n, re.begin() + std::size_t(k + 1) * n);
        o.im.emplace_back(im.begin() + std::size_t(k) * n, im.begin() + std::size_t(k + 1) * n);
    }
    // Records whether the bytes of the source operand that are not matrix elements survived the
    // call; the caller decides whether to test it.
    o.guards = src.guardsIntact();
    return o;
}

using qt::oneset::randomMat;
using qt::oneset::epsOf;

// The eigenvalues as a set: the power sums sum(lambda^k) against trace(A^k)
// for k = 1 .. n (they fix the set), within a tolerance scaled by ||A||^k;
// pairs adjacent with positive imaginary part first and equal real parts
// up to rounding; real values with imaginary part +0.
template <class T>
void expectSpectrum(const Mat<T>& a, const std::vector<T>& re, const std::vector<T>& im, const std::string& what,
                    double slack = 200.0) {
    using L = long double;
    // First the layout of the pairs is checked, since that is exact, then the values through the
    // power sums, which do not depend on their order.
    const int n = int(a.size());
    for (int k = 0; k < n; ++k) {
        // The comparison also holds for -0, so the sign bit needs its own test: a real value must
        // carry +0.
        if (im[k] == T(0)) {
            EXPECT_FALSE(std::signbit(im[k])) << what << " position " << k;
            continue;
        }
        // Keeps im[k + 1] in range: a nonzero imaginary part in the last slot has no partner. The
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_LT(k + 1, n) << what << " unpaired value at " << k;
        EXPECT_GT(im[k], T(0)) << what << " position " << k;
        EXPECT_EQ(im[k + 1], -im[k]) << what << " position " << k;
        // Steps over the partner, so that its negative imaginary part is not taken for the start
        // of another pair. For im = {0, 1.5, -1.5} the loop visits positions 0 and 1 only.
        ++k;
    }
    // P starts as the identity and is multiplied by A once per power, so it holds A^p when the
    // trace is taken. Using long double keeps the rounding of the check itself below that of T
    // where the type is wider.
    std::vector<std::vector<L>> A(n, std::vector<L>(n)), P(n, std::vector<L>(n, 0));
    L fro = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            A[i][j] = a[i][j];
            fro += A[i][j] * A[i][j];
            P[i][j] = i == j;
        }
    fro = std::sqrt(fro);
    // The zero matrix has norm 0, which would make every tolerance 0; 1 stands in for it.
    if (fro == 0) fro = 1;
    for (int p = 1; p <= n; ++p) {
        std::vector<std::vector<L>> Q(n, std::vector<L>(n, 0));
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k)
                for (int j = 0; j < n; ++j) Q[i][j] += P[i][k] * A[k][j];
        P = Q;
        L tr = 0;
        for (int i = 0; i < n; ++i) tr += P[i][i];
        std::complex<L> s = 0;
        for (int k = 0; k < n; ++k) s += std::pow(std::complex<L>(re[k], im[k]), p);
        // The allowance grows with the order and the power, as rounding errors do, and with
        // ||A||^p, the size of the terms. For n = 4 and p = 2 with the default slack it is 200 * 4
        // * 2 = 1600 eps times the squared norm.
        const L tol = L(slack) * n * p * L(epsOf<T>()) * std::pow(fro, L(p));
        EXPECT_NEAR(double(s.real()), double(tr), double(tol)) << what << " power " << p;
        // This also ties the real parts of a pair together. For a + ib and c - ib the second power
        // sum has imaginary part 2b(a - c), which vanishes only if the real parts agree.
        EXPECT_NEAR(double(s.imag()), 0.0, double(tol)) << what << " power " << p;
    }
}

template <class T>
class GeneralValues : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
// Runs each typed test once for float and once for double; TypeParam is the element type.
TYPED_TEST_SUITE(GeneralValues, Types);

// ---- buffer-size queries ----------------------------------------------------

using Query = QelResult (*)(int, int*);
// One query with the constants of its size formula: the expected byte count is n * (k * n + 5) *
// elem.
struct QueryCase {
    const char* name;
    Query q;
    int k, elem;
};
const QueryCase kQueries[] = {
    {"EigenValuesGetBufSize_32f", qelmEigenValuesGetBufSize_32f, 1, 4},
    {"EigenValuesGetBufSize_64f", qelmEigenValuesGetBufSize_64f, 1, 8},
    {"EigenValuesVectorsGetBufSize_32f", qelmEigenValuesVectorsGetBufSize_32f, 3, 4},
    {"EigenValuesVectorsGetBufSize_64f", qelmEigenValuesVectorsGetBufSize_64f, 3, 8},
};

TEST(GeneralBufSize, SizesStatusesAndLimits) {
    // Expected bytes for orders 1 and 4, in the order of kQueries. The third entry has k = 3 and
    // elem = 4: 1 * (3 + 5) * 4 = 32, and 4 * (12 + 5) * 4 = 272. They are written out so that the
    // formula used further down is itself checked.
    const int at1[] = {24, 48, 32, 64}, at4[] = {144, 288, 272, 544};
    for (int i = 0; i < 4; ++i) {
        const QueryCase& c = kQueries[i];
        int s = -1;
        EXPECT_EQ(c.q(1, &s), qelOk) << c.name;
        EXPECT_EQ(s, at1[i]) << c.name;
        EXPECT_EQ(c.q(4, &s), qelOk) << c.name;
        EXPECT_EQ(s, at4[i]) << c.name;
        // Both arguments are bad here, which fixes the order of the checks: the pointer comes
        // before the size.
        EXPECT_EQ(c.q(0, nullptr), qelErrNullPointer) << c.name;
        for (int bad : {0, -1, std::numeric_limits<int>::min()}) {
            // A fresh mark before each refused call shows that the output is left alone, not set
            // to 0.
            s = 12345;
            EXPECT_EQ(c.q(bad, &s), qelErrBadSize) << c.name << " " << bad;
            EXPECT_EQ(s, 12345) << c.name;
        }
        // The largest order whose byte count fits, and one past it: a size
        // that does not fit 32 bits is refused, nothing written.
        int top = 1;
        while (std::int64_t(top + 1) * (std::int64_t(c.k) * (top + 1) + 5) * c.elem <= INT32_MAX) ++top;
        // For k = 1 and elem = 4 the loop stops at top = 23167, where 23167 * 23172 * 4 =
        // 2147302896 bytes still fit; order 23168 needs more than INT32_MAX.
        EXPECT_EQ(c.q(top, &s), qelOk) << c.name;
        EXPECT_EQ(std::int64_t(s), std::int64_t(top) * (std::int64_t(c.k) * top + 5) * c.elem) << c.name;
        // Checks the search for top rather than the query: the size must lie within roughly one
        // step in the order of the limit, otherwise the refusal of top + 1 would not be a test of
        // the boundary.
        EXPECT_GT(std::int64_t(s), INT32_MAX - std::int64_t(c.k) * 2 * top * c.elem) << c.name;
        s = 12345;
        EXPECT_EQ(c.q(top + 1, &s), qelErrBadSize) << c.name;
        EXPECT_EQ(s, 12345) << c.name;
        // For the largest int the byte count is about 2^64 even for k = 1 and elem = 4. A plain
        // signed 64-bit product would overflow, so the refusal must not depend on it.
        EXPECT_EQ(c.q(std::numeric_limits<int>::max(), &s), qelErrBadSize) << c.name;
    }
}

// ---- main paths -------------------------------------------------------------

TYPED_TEST(GeneralValues, EveryFormMatchesPowerSums) {
    using T = TypeParam;
    // A layout with padding, so that code which assumes adjacent elements reads wrong values. The
    // element, row and object gaps differ (1, 2, 3), so swapped strides show up as well.
    Gaps g;
    g.elem = 1;
    g.row = 2;
    g.obj = 3;
    g.shift = 2;
    for (const Export& x : exportsOf<T>())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17}) {
            const int count = x.array ? 3 : 1;
            std::vector<Mat<T>> mats;
            // The seed depends on both n and k, so the matrices of an array differ, and a result
            // taken from the wrong matrix fails its power sums.
            for (int k = 0; k < count; ++k) mats.push_back(randomMat<T>(n, 1000u * n + 7u * k + 1u));
            const Outcome<T> o = run<T>(x, mats, g);
            ASSERT_EQ(o.status, qelOk) << x.name << " n=" << n;
            EXPECT_TRUE(o.guards) << x.name;
            for (int k = 0; k < count; ++k)
                expectSpectrum(mats[k], o.re[k], o.im[k], x.name + " n=" + std::to_string(n));
        }
}

// Every form, and an array of one matrix, gives the bits of the strided
// single-matrix function.
TYPED_TEST(GeneralValues, FormsAgreeBitForBit) {
    using T = TypeParam;
    // The reference is solved from dense storage and the others from padded storage, so the bits
    // must not depend on the layout either.
    const auto& xs = exportsOf<T>();
    for (int n : {2, 3, 4, 5, 6, 11}) {
        const Mat<T> a = randomMat<T>(n, 77u + n, 3.0);
        const Outcome<T> ref = run<T>(xs[0], {a});
        ASSERT_EQ(ref.status, qelOk);
        for (const Export& x : xs) {
            Gaps g;
            g.elem = 2;
            g.row = 1;
            g.obj = 1;
            g.shift = 3;
            // Array forms get the matrix twice, and both results are held against matrix 0 of the
            // reference: the position in the array must not change a bit.
            const Outcome<T> o = run<T>(x, x.array ? std::vector<Mat<T>>{a, a} : std::vector<Mat<T>>{a}, g);
            ASSERT_EQ(o.status, qelOk) << x.name;
            for (std::size_t k = 0; k < o.re.size(); ++k)
                for (int p = 0; p < n; ++p) {
                    // Bit comparison is stricter than ==, which would let -0 pass for +0.
                    EXPECT_TRUE(qt::sameBits(o.re[k][p], ref.re[0][p])) << x.name << " n=" << n << " p=" << p;
                    EXPECT_TRUE(qt::sameBits(o.im[k][p], ref.im[0][p])) << x.name << " n=" << n << " p=" << p;
                }
        }
    }
}

// Closed outcomes of orders 1 and 2, exact in both types.
TYPED_TEST(GeneralValues, SmallOrdersExact) {
    using T = TypeParam;
    struct Case {
        Mat<T> a;
        std::vector<T> re, im;
    };
    const T inf = std::numeric_limits<T>::infinity();
    // The order of the values is part of what is expected. Split values come in diagonal order,
    // unsorted, as in 4, -2, 9 or 2, 7. A real pair from an unsplit 2x2 block has the smaller
    // value first (-1, 1), and a complex pair has the positive imaginary part first.
    const std::vector<Case> cases = {
        {{{T(3.5)}}, {T(3.5)}, {T(0)}},
        {{{-inf}}, {-inf}, {T(0)}},
        {{{T(0), T(1)}, {T(1), T(0)}}, {T(-1), T(1)}, {T(0), T(0)}},
        {{{T(0), T(-1)}, {T(1), T(0)}}, {T(0), T(0)}, {T(1), T(-1)}},
        {{{T(2), T(0)}, {T(5), T(7)}}, {T(2), T(7)}, {T(0), T(0)}},
        // |A(0, 1)| <= eps splits at once, whatever A(1, 0) is
        {{{T(1), epsOf<T>()}, {T(1e6), T(-4)}}, {T(1), T(-4)}, {T(0), T(0)}},
        {{{T(4), T(0), T(0)}, {T(0), T(-2), T(0)}, {T(0), T(0), T(9)}}, {T(4), T(-2), T(9)}, {T(0), T(0), T(0)}},
    };
    for (const Export& x : exportsOf<T>())
        for (const Case& c : cases) {
            const Outcome<T> o = run<T>(x, {c.a});
            ASSERT_EQ(o.status, qelOk) << x.name;
            for (std::size_t p = 0; p < c.re.size(); ++p) {
                EXPECT_TRUE(qt::sameBits(o.re[0][p], c.re[p])) << x.name << " p=" << p << " " << o.re[0][p];
                EXPECT_TRUE(qt::sameBits(o.im[0][p], c.im[p])) << x.name << " p=" << p << " " << o.im[0][p];
            }
        }
    // [[1, 2], [3, 1]]: 1 - sqrt 6 first, then 1 + sqrt 6.
    const Outcome<T> o = run<T>(exportsOf<T>()[0], {{{T(1), T(2)}, {T(3), T(1)}}});
    // Trace 2 and determinant -5 give x^2 - 2x - 5 = 0. Its roots are irrational, so this case
    // needs a tolerance and stands outside the exact table.
    EXPECT_NEAR(double(o.re[0][0]), 1 - std::sqrt(6.0), 4 * epsOf<T>());
    EXPECT_NEAR(double(o.re[0][1]), 1 + std::sqrt(6.0), 4 * epsOf<T>());
    // A subdiagonal of H (A(0, 1)) of exactly eps splits; just above it
    // does not, and the pair is complex.
    const T above = std::nextafter(epsOf<T>(), T(1));
    // Without the split the values would be +-i * sqrt(eps), clearly nonzero. The imaginary part
    // therefore shows which branch was taken: exactly +0 at eps, positive for the next larger
    // number.
    const Outcome<T> at = run<T>(exportsOf<T>()[0], {{{T(0), epsOf<T>()}, {T(-1), T(0)}}});
    EXPECT_TRUE(qt::sameBits(at.im[0][0], T(0)));
    const Outcome<T> q = run<T>(exportsOf<T>()[0], {{{T(0), above}, {T(-1), T(0)}}});
    EXPECT_GT(q.im[0][0], T(0));
}

// Structured matrices: permutations, companion, Jordan, defective, skew.
TYPED_TEST(GeneralValues, StructuredMatrices) {
    using T = TypeParam;
    std::vector<std::pair<std::string, Mat<T>>> cases;
    // Orders from 3 up, so that the matrices go beyond the closed forms for orders 1 and 2.
    for (int n : {3, 4, 5, 6}) {
        Mat<T> p(n, std::vector<T>(n, T(0))), j(n, std::vector<T>(n, T(0))), s(n, std::vector<T>(n, T(0))),
            c(n, std::vector<T>(n, T(0)));
        for (int i = 0; i < n; ++i) {
            // The ones sit right of the diagonal and wrap round in the last row. The eigenvalues
            // are the n-th roots of unity, all of modulus 1.
            p[i][(i + 1) % n] = T(1);
            j[i][i] = T(2);
            if (i + 1 < n) j[i][i + 1] = T(1);
            for (int k = i + 1; k < n; ++k) {
                // For n = 3 the upper entries are 1, 1.5 and 1, mirrored with the opposite sign. A
                // real skew matrix has purely imaginary values, plus a 0 when n is odd.
                s[i][k] = T(k - i + 1) * T(0.5);
                s[k][i] = -s[i][k];
            }
            if (i + 1 < n) c[i + 1][i] = T(1);
            // The last column holds the negated coefficients of the characteristic polynomial. For
            // n = 3 that is x^3 + 0.75 x^2 + 0.5 x + 0.25. Multiples of 1/4 are exact in both
            // types.
            c[i][n - 1] = T(-(i + 1)) * T(0.25);
        }
        // Four cases are added per order, and the order of these lines is used below: cases[4] is
        // the cyclic permutation for n = 4. The name prefix "Jordan" also selects the wider slack.
        cases.push_back({"cyclic permutation n=" + std::to_string(n), p});
        cases.push_back({"Jordan n=" + std::to_string(n), j});
        cases.push_back({"skew n=" + std::to_string(n), s});
        cases.push_back({"companion n=" + std::to_string(n), c});
    }
    for (const Export& x : exportsOf<T>())
        for (const auto& [name, a] : cases) {
            const Outcome<T> o = run<T>(x, {a});
            ASSERT_EQ(o.status, qelOk) << x.name << " " << name;
            // a Jordan block's values are sensitive: only the power sums hold
            expectSpectrum(a, o.re[0], o.im[0], x.name + " " + name, name.rfind("Jordan", 0) == 0 ? 1e4 : 200.0);
        }
    // Cyclic permutation of order 4: +-1 and +-i.
    const Outcome<T> o = run<T>(exportsOf<T>()[0], {cases[4].second});
    // Both counters count values, not pairs: 2 in pairs means the single conjugate pair +-i.
    int reals = 0, pairs = 0;
    for (int p = 0; p < 4; ++p) {
        if (o.im[0][p] == T(0)) {
            ++reals;
            EXPECT_NEAR(std::fabs(double(o.re[0][p])), 1.0, 1e3 * epsOf<T>());
        } else {
            ++pairs;
            EXPECT_NEAR(std::fabs(double(o.im[0][p])), 1.0, 1e3 * epsOf<T>());
        }
    }
    EXPECT_EQ(reals, 2);
    EXPECT_EQ(pairs, 2);
}

// The 2x2 hypotenuse and the sums of squares of the reduction stay right
// for entries whose squares leave the range: tiny and huge matrices give
// the scaled spectrum of a moderate one.
TYPED_TEST(GeneralValues, TinyAndHugeEntries) {
    using T = TypeParam;
    // The entries themselves fit, but their squares do not. In float, 2^140 is above the maximum
    // near 2^128 and 2^-140 is below the smallest normal 2^-126; in double, 2^1080 and 2^-1080
    // leave the range in the same way.
    const int e = sizeof(T) == 4 ? 70 : 540;
    for (int sign : {-1, 1}) {
        // A power of two changes only the exponent, so the scaled matrix has exactly scaled
        // eigenvalues and no rounding enters through the test data.
        const T f = std::ldexp(T(1), sign * e);
        for (int n : {3, 4, 5}) {
            Mat<T> a = randomMat<T>(n, 4242u + n);
            for (auto& row : a)
                for (auto& v : row) v *= T(2);
            Mat<T> s = a;
            for (auto& row : s)
                for (auto& v : row) v *= f;
            const Outcome<T> ref = run<T>(exportsOf<T>()[0], {a});
            const Outcome<T> o = run<T>(exportsOf<T>()[0], {s});
            ASSERT_EQ(o.status, qelOk);
            for (int p = 0; p < n; ++p) {
                EXPECT_TRUE(std::isfinite(o.re[0][p]) && std::isfinite(o.im[0][p])) << "n=" << n << " p=" << p;
            }
            // The values are scaled back and compared with the unscaled matrix. Power sums of the
            // scaled one would themselves leave the range of double, to which expectSpectrum
            // converts them.
            std::vector<T> re(n), im(n);
            for (int p = 0; p < n; ++p) {
                re[p] = o.re[0][p] / f;
                im[p] = o.im[0][p] / f;
            }
            expectSpectrum(a, re, im, (sign > 0 ? "huge n=" : "tiny n=") + std::to_string(n));
        }
    }
}

// Matrices whose largest entry lies in [1/2, 1), scaled down by 2^e: the
// values are those of the scaled matrix to a tolerance relative to its size,
// in every form and in arrays that mix scales; once every subdiagonal entry
// falls under eps (dense matrices far down) they are exactly 2^e times the
// values of the unscaled matrix.
TYPED_TEST(GeneralValues, SmallScalesKeepRelativeAccuracy) {
    using T = TypeParam;
    const std::vector<int> exps = sizeof(T) == 4 ? std::vector<int>{-3, -8, -16, -22, -30, -60, -100}
                                                 : std::vector<int>{-3, -10, -30, -45, -60, -200, -600, -900};
    // Scale from which the bit-for-bit check applies. Entries stay below 1, so an 8x8 matrix has
    // norm under 8. Times 2^-30 that is under 2^-27, below the float epsilon 2^-23; times 2^-60 it
    // is under 2^-57, below the double epsilon 2^-52.
    const int exact = sizeof(T) == 4 ? -30 : -60;
    // frexp splits the largest magnitude into m * 2^e with m in [1/2, 1), and 2^-e is then applied
    // to all entries. A maximum of 5 is 0.625 * 2^3, so everything is divided by 8. A zero matrix
    // gives e = 0 and stays as it is.
    auto normalised = [](Mat<T> a) {
        T mx = 0;
        for (auto& row : a)
            for (T v : row) mx = std::max(mx, std::fabs(v));
        int e = 0;
        std::frexp(mx, &e);
        for (auto& row : a)
            for (T& v : row) v = std::ldexp(v, -e);
        return a;
    };
    // The dense flag admits a case to the bit-for-bit comparison at far-down scales; the other
    // cases are held to the tolerance only.
    struct Case {
        std::string name;
        Mat<T> a;
        bool dense;
    };
    std::vector<Case> cases;
    for (int n : {2, 3, 4, 6, 8}) {
        const std::string tag = " n=" + std::to_string(n);
        Mat<T> w = randomMat<T>(n, 900u + n), g = randomMat<T>(n, 950u + n), d = randomMat<T>(n, 970u + n),
               c = randomMat<T>(n, 990u + n);
        for (int i = 0; i < n; ++i) {
            // Adding n to the diagonal moves every eigenvalue by n and leaves the differences
            // between them unchanged.
            w[i][i] += T(n);
            for (int j = 0; j < n; ++j) {
                // The factor falls by 4 with each step right or down. For n = 8 the last corner is
                // scaled by 2^-28, so one matrix spans many magnitudes.
                g[i][j] = std::ldexp(g[i][j], -2 * (i + j));  // graded
                d[i][j] = i == j ? T(i + 1) : d[i][j] * T(1e-3);  // nearly diagonal
                c[i][j] = (i == j ? T(1) : T(0)) + c[i][j] * T(1e-3);  // clustered near 1
            }
        }
        cases.push_back({"well-conditioned" + tag, normalised(w), true});
        cases.push_back({"random" + tag, normalised(randomMat<T>(n, 930u + n)), true});
        cases.push_back({"graded" + tag, normalised(g), false});
        cases.push_back({"nearly diagonal" + tag, normalised(d), false});
        cases.push_back({"clustered" + tag, normalised(c), false});
    }
    auto scaledBy = [](Mat<T> a, int e) {
        for (auto& row : a)
            for (T& v : row) v = std::ldexp(v, e);
        return a;
    };
    for (const Export& x : exportsOf<T>())
        for (const Case& c : cases) {
            // Each export supplies its own unscaled reference, so a failure here points to the
            // handling of scale and not to a difference between forms.
            const Outcome<T> ref = run<T>(x, {c.a});
            ASSERT_EQ(ref.status, qelOk) << x.name << " " << c.name;
            for (int e : exps) {
                const std::string what = x.name + " " + c.name + " scale 2^" + std::to_string(e);
                const Mat<T> s = scaledBy(c.a, e);
                // arrays: the scaled matrix between two unscaled ones
                const Outcome<T> o = run<T>(x, x.array ? std::vector<Mat<T>>{c.a, s, c.a} : std::vector<Mat<T>>{s});
                ASSERT_EQ(o.status, qelOk) << what;
                // The scaled matrix is in the middle of the three for arrays, and is the only one
                // otherwise.
                const std::size_t k = x.array ? 1 : 0;
                expectSpectrum(s, o.re[k], o.im[k], what);
                const int n = int(c.a.size());
                // Visits the two outer matrices, 0 and 2, and does nothing for single forms. Their
                // bits must equal those from solving the matrix alone: state left over from a
                // neighbour of another scale, before or after, would show here.
                for (std::size_t other = 0; x.array && other < 3; other += 2)
                    for (int p = 0; p < n; ++p)
                        EXPECT_TRUE(qt::sameBits(o.re[other][p], ref.re[0][p]) &&
                                    qt::sameBits(o.im[other][p], ref.im[0][p]))
                            << what << " unscaled neighbour " << other << " p=" << p;
                // Exponents are negative, so e > exact means not small enough. In float the bit
                // check runs for -30, -60 and -100, in double for -60, -200, -600 and -900.
                if (!c.dense || e > exact) continue;
                for (int p = 0; p < n; ++p) {
                    EXPECT_TRUE(qt::sameBits(o.re[k][p], std::ldexp(ref.re[0][p], e))) << what << " p=" << p;
                    EXPECT_TRUE(qt::sameBits(o.im[k][p], std::ldexp(ref.im[0][p], e))) << what << " p=" << p;
                }
            }
        }
}

// ---- failure outputs ----------------------------------------------------------

TYPED_TEST(GeneralValues, NoConvergenceOutputs) {
    using T = TypeParam;
    const T q = std::numeric_limits<T>::quiet_NaN();
    const Mat<T> good = randomMat<T>(4, 5u);
    // The 3x3 block with not-a-number on its diagonal cannot converge, while the last row and
    // column hold only the 7. That value separates, so a failed call still reports position 3 and
    // leaves positions 0 to 2 unwritten.
    const Mat<T> bad = {{q, T(1), T(0), T(0)}, {T(1), q, T(1), T(0)}, {T(1), T(1), q, T(0)}, {T(0), T(0), T(0), T(7)}};
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) {
            // a huge matrix fails again when solved scaled: only the value it
            // found is scaled back
            for (int e : {0, sizeof(T) == 4 ? 40 : 300}) {
                // Scaling leaves the not-a-number entries as they are and turns 7 into 7 * 2^e,
                // which is exact. The expected value can therefore be compared with ==.
                Mat<T> a = bad;
                for (auto& row : a)
                    for (auto& v : row) v = std::ldexp(v, e);
                const Outcome<T> o = run<T>(x, {a});
                EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
                EXPECT_EQ(o.re[0][3], std::ldexp(T(7), e));
                EXPECT_TRUE(qt::sameBits(o.im[0][3], T(0)));
                for (int p = 0; p < 3; ++p) {
                    EXPECT_EQ(o.re[0][p], T(kUntouched)) << x.name;
                    EXPECT_EQ(o.im[0][p], T(kUntouched)) << x.name;
                }
            }
            continue;
        }
        // The failure sits between two solvable matrices to show all three outcomes: the one
        // before is complete, the failing one partly written, the one after not written at all.
        // Three matrices of order 4 are a work measure of 60, far below the limit for splitting.
        const Outcome<T> o = run<T>(x, {good, bad, good});
        EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
        for (int p = 0; p < 4; ++p) {
            EXPECT_NE(o.re[0][p], T(kUntouched)) << x.name;
            EXPECT_EQ(o.re[2][p], T(kUntouched)) << x.name;
            EXPECT_EQ(o.im[2][p], T(kUntouched)) << x.name;
        }
        EXPECT_EQ(o.re[1][3], T(7)) << x.name;
        for (int p = 0; p < 3; ++p) EXPECT_EQ(o.re[1][p], T(kUntouched)) << x.name;
        // All not-a-number of order 3: nothing written, the next never read.
        const Mat<T> nan3(3, std::vector<T>(3, q));
        const Outcome<T> o3 = run<T>(x, {nan3, randomMat<T>(3, 9u)});
        EXPECT_EQ(o3.status, qelErrNoConvergence) << x.name;
        for (int k = 0; k < 2; ++k)
            for (int p = 0; p < 3; ++p) EXPECT_EQ(o3.re[k][p], T(kUntouched)) << x.name;
        // Orders 1 and 2 run no sweep.
        for (int n : {1, 2}) {
            // With no iteration there is nothing to fail: the call returns qelOk and the
            // not-a-number goes through to the result. Callers cannot take qelOk as proof of
            // finite values.
            const Mat<T> nan(n, std::vector<T>(n, q));
            const Outcome<T> on = run<T>(x, {nan, randomMat<T>(n, 3u)});
            EXPECT_EQ(on.status, qelOk) << x.name << " n=" << n;
            EXPECT_TRUE(std::isnan(on.re[0][0])) << x.name;
        }
    }
}

// ---- argument checks ------------------------------------------------------------

// One table: each row breaks some arguments; the first failing check in the
// family's order decides. Rows name the forms they apply to.
TYPED_TEST(GeneralValues, CheckPrecedence) {
    using T = TypeParam;
    // Element size in bytes. Strides and shift in Desc are byte counts, so the rows build bad
    // values from it: e + 2 is 6 or 10, no multiple of 4 or 8.
    constexpr int e = sizeof(T);
    // One row of the precedence table. breakIt spoils the argument under test and often others
    // whose checks come later; the expected status then proves which check ran first.
    struct Row {
        const char* what;
        const char* forms;  // subset of "mMSLP": m single strided, M single P, S/L/P arrays
        QelResult expect;
        std::function<void(Desc&, bool& nullBuf, bool& nullRe, bool& nullIm, int& n, int& count)> breakIt;
    };
    // Together the rows fix the order null pointers, order, count, shift, strides. For example,
    // "count 0 before shift" also sets a bad shift and a zero object stride, yet must report the
    // count. Moving a check in the library changes the status of such a row.
    const std::vector<Row> rows = {
        {"null source", "mMSLP", qelErrNullPointer, [](Desc& d, bool&, bool&, bool&, int& n, int& c) { d.ptr = nullptr; n = 0; c = 0; }},
        {"null buffer", "mMSLP", qelErrNullPointer, [](Desc& d, bool& b, bool&, bool&, int& n, int&) { b = true; n = 0; d.row = 0; }},
        {"null re", "mMSLP", qelErrNullPointer, [](Desc&, bool&, bool& r, bool&, int& n, int&) { r = true; n = -1; }},
        {"null im", "mMSLP", qelErrNullPointer, [](Desc& d, bool&, bool&, bool& i, int&, int&) { i = true; d.shift = -e; }},
        {"order 0 before count and strides", "mMSLP", qelErrBadSize, [](Desc& d, bool&, bool&, bool&, int& n, int& c) { n = 0; c = 0; d.row = 0; d.shift = 1; }},
        {"count 0 before shift", "SLP", qelErrBadCount, [](Desc& d, bool&, bool&, bool&, int&, int& c) { c = 0; d.shift = 1; d.obj = 0; }},
        {"shift before strides", "MLP", qelErrBadShift, [](Desc& d, bool&, bool&, bool&, int&, int&) { d.shift = 2; d.row = 0; d.obj = 0; }},
        {"negative shift", "MLP", qelErrBadShift, [](Desc& d, bool&, bool&, bool&, int&, int&) { d.shift = -e; }},
        {"row stride 0", "mSL", qelErrBadStride, [](Desc& d, bool&, bool&, bool&, int&, int&) { d.row = 0; }},
        {"elem stride not a multiple", "mSL", qelErrBadStride, [](Desc& d, bool&, bool&, bool&, int&, int&) { d.elem = e + 2; }},
        {"negative elem stride", "mSL", qelErrBadStride, [](Desc& d, bool&, bool&, bool&, int&, int&) { d.elem = -e; }},
        {"obj stride 0", "SP", qelErrBadStride, [](Desc& d, bool&, bool&, bool&, int&, int&) { d.obj = 0; }},
    };
    for (const Export& x : exportsOf<T>()) {
        // Maps an export to its letter in Row::forms. Indexing "SLP" relies on the enumerators of
        // Form having the values S = 0, L = 1, P = 2.
        const char code = !x.array ? (x.form == Form::S ? 'm' : 'M') : "SLP"[int(x.form)];
        for (const Row& r : rows) {
            if (!std::strchr(r.forms, code)) continue;
            Operand<T> src(x.form, 2, 3, 3, qt::dense());
            src.fillRandom(3);
            // The row changes this copy of the description, never the operand, which is built anew
            // for each row.
            Desc d = desc(src);
            bool nb = false, nr = false, ni = false;
            int n = 3, count = 2;
            r.breakIt(d, nb, nr, ni, n, count);
            // Full size for the valid arguments: 3 * (3 + 5) = 24 buffer elements and 3 * 2 = 6
            // values. A check that wrongly lets a call through then writes into real memory, and
            // the marks reveal it.
            std::vector<T> buf(3 * 8, T(kUntouched)), re(6, T(kUntouched)), im(6, T(kUntouched));
            const QelResult s = x.call(d, nr ? nullptr : re.data(), ni ? nullptr : im.data(), n, count,
                                       nb ? nullptr : buf.data());
            EXPECT_EQ(s, r.expect) << x.name << ": " << r.what;
            // A refused call must leave all three arrays unchanged, including those whose own
            // pointer was valid while another was null.
            for (T v : buf) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << r.what;
            for (T v : re) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << r.what;
            for (T v : im) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << r.what;
        }
    }
    // objStride is tested even for one matrix.
    Operand<T> one(Form::S, 1, 2, 2, qt::dense());
    one.fillRandom(1);
    // Exact sizes for order 2: 2 * (2 + 5) = 14 buffer elements and 2 values.
    std::vector<T> buf(14), re(2), im(2);
    // The exports are called directly to pass objStride 0 with count 1. No second matrix is ever
    // reached, so the stride would not matter for addressing, but it is still refused.
    if constexpr (sizeof(T) == 4)
        EXPECT_EQ(qelmEigenValues_ma_32f(one.base, 0, one.rowStride, one.elemStride, re.data(), im.data(), 2, 1, buf.data()), qelErrBadStride);
    else
        EXPECT_EQ(qelmEigenValues_ma_64f(one.base, 0, one.rowStride, one.elemStride, re.data(), im.data(), 2, 1, buf.data()), qelErrBadStride);
}

// ---- parallel split ---------------------------------------------------------------

// Above the work limit the split over 1, 3 and 4 threads (uneven counts)
// gives the bits of the calling thread; the caller's buffer is not touched
// on the split path, but must not be null.
TYPED_TEST(GeneralValues, ParallelEqualsOneThread) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        // 501 also makes uneven slices: 4 * 125 + 1 and 7 * 71 + 4. Only with 3 threads do the
        // slices come out equal, at 167.
        const int n = 4, count = 501;  // (16 + 4) * 501 > 10000
        std::vector<Mat<T>> mats;
        for (int k = 0; k < count; ++k) mats.push_back(randomMat<T>(n, 31u * k + 5u));
        // Declared outside the inner block so that the result outlives the one-thread scope, which
        // ends before the loop opens scopes of its own.
        Outcome<T> ref;
        {
            qt::core::ScopedThreads one(1);
            ref = run<T>(x, mats);
        }
        ASSERT_EQ(ref.status, qelOk);
        for (int th : {3, 4, 7}) {
            qt::core::ScopedThreads st(th);
            const Outcome<T> o = run<T>(x, mats);
            ASSERT_EQ(o.status, qelOk) << x.name << " threads " << th;
            for (int k = 0; k < count; ++k)
                for (int p = 0; p < n; ++p) {
                    // ASSERT stops at the first difference; a broken split could otherwise print
                    // up to 4008 messages for one thread count.
                    ASSERT_TRUE(qt::sameBits(o.re[k][p], ref.re[k][p])) << x.name << " k=" << k;
                    ASSERT_TRUE(qt::sameBits(o.im[k][p], ref.im[k][p])) << x.name << " k=" << k;
                }
        }
        // A failing matrix in one slice: the others complete.
        const T q = std::numeric_limits<T>::quiet_NaN();
        // Replaces one matrix after the reference was taken, so ref stays valid for every index
        // but 10.
        mats[10] = {{q, T(1), T(0), T(0)}, {T(1), q, T(1), T(0)}, {T(1), T(1), q, T(0)}, {T(0), T(0), T(0), T(7)}};
        qt::core::ScopedThreads st(4);
        const Outcome<T> o = run<T>(x, mats);
        // One failing slice is enough to set the status of the whole call, although the other
        // slices finish their work.
        EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
        // With 4 threads a slice holds about 125 matrices, so 9, 10 and 11 fall into the first and
        // 500 into the last. Within the slice, 9 is finished before the failure and 11 is never
        // started.
        EXPECT_EQ(o.re[11][0], T(kUntouched)) << x.name;  // same slice, after the failure
        EXPECT_TRUE(qt::sameBits(o.re[count - 1][0], ref.re[count - 1][0])) << x.name;  // another slice
        EXPECT_TRUE(qt::sameBits(o.re[9][0], ref.re[9][0])) << x.name;
    }
}

// Work measure (order*order + order) * count: up to 10000 the kernel runs
// without asking for threads; above it the driver asks once.
TYPED_TEST(GeneralValues, WorkMeasureChoosesThePath) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        // Rows are order, count and whether threads are asked for, placed on both sides of the
        // limit: 2 * 5000 = 10000 stays and 2 * 5001 = 10002 splits; 20 * 500 = 10000 stays; 90 *
        // 111 = 9990 stays and 90 * 112 = 10080 splits.
        qt::expectRoutes(x.name, {{1, 5000, false}, {1, 5001, true}, {4, 500, false}, {4, 501, true}, {9, 111, false},
                                  {9, 112, true}},
                         [&](int n, int count) {
                             // Only the route and the status matter here, so one random matrix is
                             // repeated count times.
                             return run<T>(x, std::vector<Mat<T>>(count, randomMat<T>(n, 7u + n))).status;
                         });
    }
}

}  // namespace
