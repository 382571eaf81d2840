// Inversion through the exports: every form and type by residual and, where a
// route's order of operations is fixed, bit for bit against a reference in
// that order; thresholds, failure residues, in place, check precedence,
// limits and the parallel split.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "invert_reference.h"
#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"
#include "typed_tables.h"

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::inv::Mat;

using Call = std::function<QelResult(const Desc& s, void* buf, const Desc& d, int order, int count)>;

// One row of the export table, which lets the same test body drive functions with different
// signatures. The call wrapper takes the source, scratch buffer, destination, order and count in
// one fixed shape and spreads the two descriptors into the argument list that the export really
// has.
struct Export {
    // The part of the function name after qelmInvert_, for example "ma_32f_L". Tests use it to
    // look a row up and to say in a trace which export failed.
    std::string name;
    int bytes;
    // Decides how many matrices a test may pass: rows with false take one matrix and drop the
    // count, so callers build a single object for them.
    bool array;
    Form form;
    Call call;
};

// The last int of the lambda is unnamed because a single-matrix export has no count argument. A
// caller that passes several matrices to such a row would therefore find the destinations after
// the first still holding their fill.
#define SINGLE_S(T, tn)                                                                                 \
    Export{"m_" #tn, sizeof(T), false, Form::S, [](const Desc& s, void* b, const Desc& d, int n, int) { \
               return qelmInvert_m_##tn(QT_ARG_MAT_S(const T, s), static_cast<T*>(b),                   \
                                        QT_ARG_MAT_S(T, d), n);                                         \
           }}
#define SINGLE_P(T, tn)                                                                                    \
    Export{"m_" #tn "_P", sizeof(T), false, Form::P, [](const Desc& s, void* b, const Desc& d, int n, int) { \
               return qelmInvert_m_##tn##_P(QT_ARG_MAT_P(const T, s), static_cast<T*>(b),                  \
                                            QT_ARG_MAT_P(T, d), n);                                        \
           }}
// The array wrappers forward order and then count, in the order the exports take them. Both are
// plain ints, so swapping them would still compile and would run a wrong problem.
#define ARRAY_S(T, tn)                                                                                       \
    Export{"ma_" #tn, sizeof(T), true, Form::S, [](const Desc& s, void* b, const Desc& d, int n, int c) {    \
               return qelmInvert_ma_##tn(QT_ARG_MARR_S(const T, s), static_cast<T*>(b),                      \
                                         QT_ARG_MARR_S(T, d), n, c);                                         \
           }}
#define ARRAY_L(T, tn)                                                                                         \
    Export{"ma_" #tn "_L", sizeof(T), true, Form::L, [](const Desc& s, void* b, const Desc& d, int n, int c) { \
               return qelmInvert_ma_##tn##_L(QT_ARG_MARR_L(const T, s),                                        \
                                             static_cast<T*>(b), QT_ARG_MARR_L(T, d), n, c);                   \
           }}
#define ARRAY_P(T, tn)                                                                                         \
    Export{"ma_" #tn "_P", sizeof(T), true, Form::P, [](const Desc& s, void* b, const Desc& d, int n, int c) { \
               return qelmInvert_ma_##tn##_P(QT_ARG_MARR_P(const T, s),                                        \
                                             static_cast<T*>(b), QT_ARG_MARR_P(T, d),                          \
                                             n, c);                                                            \
           }}

// Expands to the five rows of one element type. A new form needs its own wrapper macro and an
// entry here; the tests that loop over exportsOf then pick it up without further change.
#define EXPORTS(T, tn) \
    SINGLE_S(T, tn), SINGLE_P(T, tn), ARRAY_S(T, tn), ARRAY_L(T, tn), ARRAY_P(T, tn)
QT_TYPED_TABLE(exportsOf, Export, EXPORTS)
template <class T>
const Export& exportNamed(const std::string& name) {
    // Names carry the type, so "m_32f" belongs to the float table and "m_64f" to the double one.
    // The template argument and the name have to agree.
    return qt::rowNamed(exportsOf<T>(), name);
}

// Diagonally dominant, so every route inverts it well.
template <class T>
Mat<T> wellConditioned(int n, unsigned seed) {
    // The generator is seeded on entry, so the same order and seed give the same matrix again.
    // Tests rely on this when they rebuild an input instead of keeping it.
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(n, std::vector<T>(n));
    // Off-diagonal entries stay within 1 in size, while n + 1 with a random sign is added on the
    // diagonal. For n = 4 a diagonal entry is at least 5 - 1 = 4 in size and the other three in
    // its row sum to at most 3, so the row is dominated by its diagonal.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = T(u(g) + (i == j ? (n + 1) * (u(g) < 0 ? -1 : 1) : 0));
    return a;
}

// Runs an export on `mats` laid out in its form with the given gaps; returns
// the destination objects (untouched ones keep `fill`).
template <class T>
struct Outcome {
    QelResult status;
    // Read back after a failed call too, so that a test can tell finished objects, scratch rows
    // and untouched objects apart.
    std::vector<Mat<T>> out;
    bool guards;
};

// The common path of nearly all tests: build both operands in the export's form, fill them, call
// through the table row and copy the destination back into plain matrices. The gaps come in by
// value, so setting the guard bytes below does not reach the caller's objects.
template <class T>
Outcome<T> run(const Export& x, const std::vector<Mat<T>>& mats, Gaps gs, Gaps gd, T fill = T(-77)) {
    // The order is taken from the first matrix, so the list must not be empty and its matrices
    // must share one order.
    const int n = int(mats[0].size()), count = int(mats.size());
    // The two operands get different guard bytes, so guard bytes copied from one operand into the
    // other do not pass for intact ones.
    gs.guard = 0xA7;
    gd.guard = 0x5C;
    Operand<T> src(x.form, count, n, n, gs), dst(x.form, count, n, n, gd);
    src.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    // The fill is what later marks an element as never written. The default of -77 is far from the
    // entries that the inverses in these tests hold, so finding it again means that the call left
    // the element alone.
    dst.fill([&](int, int, int) { return fill; });
    // The scratch buffer holds n * n + n elements, for example 20 for order 4, and one such buffer
    // serves the whole call whatever the count.
    std::vector<T> buffer(std::size_t(n) * n + n);
    Outcome<T> r;
    r.status = x.call(desc(src), buffer.data(), desc(dst), n, count);
    r.out.assign(count, Mat<T>(n, std::vector<T>(n)));
    // Elements are read through the operand's own addressing, so the tests compare plain row and
    // column indices whatever the strides or pointers were.
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) r.out[k][i][j] = dst.at(k, i, j);
    r.guards = src.guardsIntact() && dst.guardsIntact();
    return r;
}

// Rows and elements without gaps, but with shuffle on. Tests that need the packed array path use
// qt::dense() with shuffle off instead.
Gaps denseRows() {
    Gaps g = qt::dense();
    g.shuffle = true;
    return g;
}
// Sets a gap at each level, elements included. The nonzero element gap is what takes the strided
// exports off their contiguous kernels, and tests check gaps.elem to tell which kind of route they
// are looking at.
Gaps elemGaps() {
    Gaps g;
    g.elem = 1;
    g.row = 1;
    g.obj = 2;
    g.shift = 1;
    return g;
}

// Largest absolute entry of a * x - I. The sums are gathered in long double so that the rounding
// of the check itself adds little to the error being measured, which matters with a tolerance near
// 1e-13.
template <class T>
double residual(const Mat<T>& a, const Mat<T>& x) {
    const int n = int(a.size());
    double worst = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            long double s = 0;
            for (int k = 0; k < n; ++k) s += (long double)a[i][k] * x[k][j];
            worst = std::max(worst, double(std::fabs(s - (i == j ? 1 : 0))));
        }
    return worst;
}

template <class T>
class InvertTyped : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(InvertTyped, Types);

// Orders 1 to 8 are taken one by one and 11 stands for larger ones. The tolerance grows with the
// order: for float at n = 11 it is 11 * 2e-5 = 2.2e-4.
TYPED_TEST(InvertTyped, EveryFormAndOrderInvertsByResidual) {
    using T = TypeParam;
    const double tol = sizeof(T) == 4 ? 2e-5 : 1e-13;
    for (const Export& x : exportsOf<T>())
        for (bool gapped : {false, true})
            for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11}) {
                // Three objects for arrays, each from its own seed (1100, 1101 and 1102 for order
                // 11), so an export that read or wrote the wrong object would leave a large
                // residual.
                const int count = x.array ? 3 : 1;
                std::vector<Mat<T>> mats;
                for (int k = 0; k < count; ++k) mats.push_back(wellConditioned<T>(n, 100 * n + k));
                const Outcome<T> r = run(x, mats, gapped ? elemGaps() : denseRows(), gapped ? elemGaps() : denseRows());
                SCOPED_TRACE(x.name + " n=" + std::to_string(n) + (gapped ? " gapped" : " dense"));
                ASSERT_EQ(r.status, qelOk);
                EXPECT_TRUE(r.guards);
                for (int k = 0; k < count; ++k) EXPECT_LT(residual(mats[k], r.out[k]), tol * n);
            }
}

// Which reference a route follows bit for bit.
enum class Ref { Scheme, SchemeArray, General, GeneralLastPivot };

// Runs an export on one or two matrices and compares the result with the reference that performs
// the same operations in the same order. A tolerance would not notice a reordered sum or product;
// equal bits do.
template <class T>
void expectBits(const Export& x, bool gapped, int n, Ref ref) {
    std::vector<Mat<T>> mats;
    const int count = x.array ? 2 : 1;
    for (int k = 0; k < count; ++k) {
        Mat<T> a = wellConditioned<T>(n, 7 * n + k);
        for (auto& row : a)
            for (auto& v : row) v = v * T(1.37);  // inexact products
        mats.push_back(a);
    }
    const Outcome<T> r = run(x, mats, gapped ? elemGaps() : denseRows(), gapped ? elemGaps() : denseRows());
    SCOPED_TRACE(x.name + " n=" + std::to_string(n) + (gapped ? " gapped" : " dense"));
    ASSERT_EQ(r.status, qelOk);
    for (int k = 0; k < count; ++k) {
        Mat<T> e;
        // The two general references are one function with a flag, and the two schemes are
        // another. The reference gets the same matrix values as the export, so a difference can
        // come only from the computation.
        QelResult s = ref == Ref::Scheme        ? qt::inv::invertScheme(mats[k], e, false)
                      : ref == Ref::SchemeArray ? qt::inv::invertScheme(mats[k], e, true)
                                                : qt::inv::invertGeneralRef(mats[k], e, ref == Ref::GeneralLastPivot);
        ASSERT_EQ(s, qelOk);
        // Adding zero turns -0 into +0 and leaves other values as they are. The sign of a zero
        // entry is thus the one difference this comparison lets pass.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(qt::bits(r.out[k][i][j] + T(0)), qt::bits(e[i][j] + T(0))) << k << " " << i << "," << j;
    }
}

// Pins which arithmetic each route uses. A change that regroups an expression in one of these
// kernels fails here even when its result is just as accurate, so the matching reference has to
// change with it.
TYPED_TEST(InvertTyped, RoutesFollowTheirOrderOfOperationsBitForBit) {
    using T = TypeParam;
    const std::string tn = sizeof(T) == 4 ? "32f" : "64f";
    for (int n : {3, 4, 5, 6}) {
        // one matrix with a general element stride or element pointers
        expectBits<T>(exportNamed<T>("m_" + tn), true, n, Ref::Scheme);
        expectBits<T>(exportNamed<T>("m_" + tn + "_P"), false, n, Ref::Scheme);
        // arrays with a general element stride or element pointers
        expectBits<T>(exportNamed<T>("ma_" + tn), true, n, Ref::SchemeArray);
        expectBits<T>(exportNamed<T>("ma_" + tn + "_L"), true, n, Ref::SchemeArray);
        expectBits<T>(exportNamed<T>("ma_" + tn + "_P"), false, n, Ref::SchemeArray);
    }
    // At these orders the dense and the gapped layouts follow the same general reference. Only
    // arrays of element pointers differ; the single-matrix export with element pointers goes with
    // the rest.
    for (int n : {2, 7, 8}) {
        for (const Export& x : exportsOf<T>())
            for (bool gapped : {false, true})
                expectBits<T>(x, gapped, n, x.array && x.form == Form::P ? Ref::GeneralLastPivot : Ref::General);
    }
    // These names exist only in the table for double, and the one in the other branch only in the
    // table for float, so the lookup has to stay behind the type test.
    if constexpr (sizeof(T) == 8) {
        // the contiguous 64f orders 5 and 6 follow the single-matrix scheme
        for (int n : {5, 6}) {
            expectBits<T>(exportNamed<T>("m_64f"), false, n, Ref::Scheme);
            expectBits<T>(exportNamed<T>("ma_64f"), false, n, Ref::Scheme);
            expectBits<T>(exportNamed<T>("ma_64f_L"), false, n, Ref::Scheme);
        }
    } else {
        // the 32f strided array inverts order 3 with one division
        expectBits<T>(exportNamed<T>("ma_32f"), false, 3, Ref::Scheme);
    }
}

// The refined reciprocal of the 32f contiguous kernels, computed here with
// the same estimate instruction.
float refined(float x, bool form4) {
    // One Newton step, 2r - x * r^2, applied to the hardware estimate r. For x = 8 and r near
    // 0.125 it gives 0.25 - 8 * 0.015625 = 0.125. The two groupings agree on paper but may round
    // differently, so the flag must match the kernel being compared. The estimate's bits can vary
    // between processors, which is why it is computed here and not written as a constant.
    const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
    return form4 ? (r + r) - x * (r * r) : (r + r) - (x * r) * r;
}

// The identity has determinant 1 and cofactors of 1 on its diagonal, so entry (0,0) of the result
// shows the reciprocal itself. The expected value is whatever refined(1) yields, which need not be
// exactly 1. Order 4 uses the other grouping from order 3.
TEST(Invert, ContiguousIdentity32fCarriesTheRefinedEstimate) {
    for (int n : {3, 4}) {
        Mat<float> id(n, std::vector<float>(n, 0.0f));
        for (int i = 0; i < n; ++i) id[i][i] = 1.0f;
        for (const char* name : {"m_32f", "ma_32f_L"}) {
            const Outcome<float> r = run<float>(exportNamed<float>(name), {id}, denseRows(), denseRows());
            ASSERT_EQ(r.status, qelOk);
            EXPECT_EQ(qt::bits(r.out[0][0][0]), qt::bits(refined(1.0f, n == 4))) << name << " " << n;
        }
    }
}

// Diagonal inputs let a test choose the determinant exactly as the product of d, and their inverse
// is known without computing it.
template <class T>
Mat<T> diag(std::vector<T> d) {
    Mat<T> a(d.size(), std::vector<T>(d.size(), T(0)));
    for (std::size_t i = 0; i < d.size(); ++i) a[i][i] = d[i];
    return a;
}

TEST(Invert, PairPathMatchesOneMatrixAtATimeAndFailsInOrder) {
    // five packed, aligned 4x4 matrices: pairs (0,1), (2,3), then object 4 alone
    std::vector<Mat<float>> mats;
    for (int k = 0; k < 5; ++k) mats.push_back(wellConditioned<float>(4, 40 + k));
    // With shuffle off the matrices lie one after another in order, which is the layout the pair
    // path needs. denseRows() would not do here.
    Gaps packed = qt::dense();
    packed.shuffle = false;
    const Outcome<float> pairs = run<float>(exportNamed<float>("ma_32f"), mats, packed, packed);
    ASSERT_EQ(pairs.status, qelOk);
    for (int k = 0; k < 5; ++k) {
        // The single-matrix export serves as the reference, so pairing must not change a bit of
        // either partner's result.
        const Outcome<float> one = run<float>(exportNamed<float>("m_32f"), {mats[k]}, packed, packed);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(qt::bits(pairs.out[k][i][j]), qt::bits(one.out[0][i][j]));
    }
    // a singular matrix at every position of packed and of padded arrays:
    // the matrices before it written as a call for each alone writes them,
    // nothing after it, whether it is the first or the second of a pair
    Gaps padded = qt::dense();
    // A row gap keeps the elements contiguous within a row but stops the matrices from being
    // packed, so the same failure rules are checked with and without the pair path.
    padded.row = 1;
    const Mat<float> ones(4, std::vector<float>(4, 1.0f));
    for (const Gaps& g : {packed, padded})
        for (int count : {1, 2, 3, 4, 5})
            for (int bad = 0; bad < count; ++bad) {
                std::vector<Mat<float>> arr(mats.begin(), mats.begin() + count);
                // Both choices are exactly singular. An even position gets a diagonal with a zero
                // (first of a pair, or the odd one out at the end) and an odd position gets all
                // ones (second of a pair).
                arr[bad] = bad % 2 ? ones : diag<float>({2, 2, 0, 2});
                const Outcome<float> r = run<float>(exportNamed<float>("ma_32f"), arr, g, g);
                EXPECT_EQ(r.status, qelErrSingular);
                // The failing object itself is not examined, since neither branch covers k == bad.
                // With count 5 and bad 3, objects 0 to 2 must match their single calls and object
                // 4 must keep its fill.
                for (int k = 0; k < count; ++k) {
                    if (k < bad) {
                        const Outcome<float> one = run<float>(exportNamed<float>("m_32f"), {arr[k]}, g, g);
                        for (int i = 0; i < 4; ++i)
                            for (int j = 0; j < 4; ++j)
                                ASSERT_EQ(qt::bits(r.out[k][i][j]), qt::bits(one.out[0][i][j]))
                                    << count << " " << bad << " " << k;
                    } else if (k > bad) {
                        for (int i = 0; i < 4; ++i)
                            for (int j = 0; j < 4; ++j) ASSERT_EQ(r.out[k][i][j], -77.0f) << count << " " << bad << " " << k;
                    }
                }
            }
}

// Uses diagonal matrices to place a determinant or pivot exactly on, just below or just above a
// limit. Moving a limit by a factor of two or turning a strict comparison into a loose one breaks
// at least one row.
TEST(Invert, ThresholdsPerRoute) {
    const float fmin = std::numeric_limits<float>::min();
    const double dmin = std::numeric_limits<double>::min();
    struct Case {
        std::string name;
        bool is64, gapped;
        std::vector<double> d;
        QelResult want;
    };
    // The limit T behind these rows is 2 * n^3 * MIN. For float of order 4 that is 128 * 2^-126 =
    // 2^-119, and for order 2 it is 16 * 2^-126 = 2^-122, the square of 2^-61. For double of order
    // 3 it is 54 * MIN, or 108 * MIN on the contiguous path, so 64 * MIN separates the two and 128
    // * MIN passes both.
    const std::vector<Case> cases = {
        // order 1 needs |a| > 2*MIN
        {"m_32f", false, false, {2 * fmin}, qelErrSingular},
        {"m_32f", false, false, {std::nextafter(2 * fmin, 1.0f)}, qelOk},
        {"ma_64f_P", true, false, {2 * dmin}, qelErrSingular},
        {"m_32f", false, false, {std::nan("")}, qelErrSingular},
        // a determinant equal to T passes the fixed paths
        {"m_32f", false, false, {std::ldexp(1.0, -119), 1, 1, 1}, qelOk},
        {"m_32f", false, false, {std::ldexp(1.0, -120), 1, 1, 1}, qelErrSingular},
        {"m_32f", false, true, {std::ldexp(1.0, -119), 1, 1, 1}, qelOk},
        {"m_32f", false, true, {std::ldexp(1.0, -120), 1, 1, 1}, qelErrSingular},
        // 64f contiguous orders 3 and 4 use 4*n^3
        {"m_64f", true, false, {64 * dmin, 1, 1}, qelErrSingular},
        {"m_64f", true, true, {64 * dmin, 1, 1}, qelOk},
        {"ma_64f", true, false, {64 * dmin, 1, 1}, qelErrSingular},
        {"ma_64f", true, true, {64 * dmin, 1, 1}, qelOk},
        {"m_64f", true, false, {128 * dmin, 1, 1}, qelOk},
        // order 2: the determinant test fails at equality; the element-pointer
        // array path tests its pivots instead
        {"m_32f", false, false, {std::ldexp(1.0, -61), std::ldexp(1.0, -61)}, qelErrSingular},
        {"ma_32f_L", false, true, {std::ldexp(1.0, -61), std::ldexp(1.0, -61)}, qelErrSingular},
        {"ma_32f_P", false, false, {std::ldexp(1.0, -61), std::ldexp(1.0, -61)}, qelOk},
        {"m_32f", false, false, {std::ldexp(1.0, -60), std::ldexp(1.0, -61)}, qelOk},
        {"ma_64f_P", true, false, {1, std::nan("")}, qelErrSingular},
        {"ma_64f", true, false, {1, std::nan("")}, qelOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.d[0]) + (c.gapped ? " gapped" : ""));
        // The element type is known only at run time from the case, so the body is a generic
        // lambda. It has no parameter to deduce T from, hence the explicit operator() calls below.
        auto go = [&]<class T>() {
            // The diagonals are kept as double for both types. The float rows survive the
            // narrowing unchanged because their values were chosen as exact floats.
            std::vector<T> d(c.d.begin(), c.d.end());
            const Outcome<T> r = run<T>(exportNamed<T>(c.name), {diag(d)}, c.gapped ? elemGaps() : denseRows(),
                                 c.gapped ? elemGaps() : denseRows());
            EXPECT_EQ(r.status, c.want);
            if (c.want != qelOk) EXPECT_EQ(r.out[0][0][0], T(-77));
        };
        if (c.is64) go.template operator()<double>();
        else go.template operator()<float>();
    }
}

// With the other diagonal entries at 1, the determinant equals d[0]. At 2^70 the estimate r is
// near 2^-70 and r * r near 2^-140, below float's smallest normal 2^-126, so the refinement step
// would lose its digits.
TEST(Invert, LargeDeterminantsKeepARepresentableInverse32f) {
    // the estimate of 1/x vanishes near 2^126, and r*r leaves the normal
    // range from about 2^63: those reciprocals are divided instead
    for (int n : {3, 4, 5, 6})
        for (int e : {70, 100, 127}) {
            std::vector<float> d(n, 1.0f);
            // For e = 127 the expected inverse 2^-127 is subnormal, yet a power of two is still
            // exact there.
            d[0] = std::ldexp(1.0f, e);
            const Outcome<float> r = run<float>(exportNamed<float>("m_32f"), {diag(d)}, denseRows(), denseRows());
            ASSERT_EQ(r.status, qelOk);
            // The entry is divided by its expected value first. An absolute tolerance of 1e-6
            // around 2^-70 would accept zero as well.
            EXPECT_NEAR(r.out[0][0][0] / std::ldexp(1.0f, -e), 1.0f, 1e-6f) << n << " 2^" << e;
            EXPECT_NEAR(r.out[0][n - 1][n - 1], 1.0f, 1e-6f);
        }
}

// For order 7 the limit is 686 * 2^-126, a little above 2^-117, so a pivot of 2^-60 passes with
// ease. The product of seven is 2^-420, far below the smallest float, and becomes zero; a route
// that tested only its pivots would report success.
TEST(Invert, ElementPointerArrayRejectsAVanishingDeterminant) {
    // order 7, every pivot 2^-60 (above T) but their product underflows
    const Mat<float> a = diag(std::vector<float>(7, std::ldexp(1.0f, -60)));
    const Outcome<float> r = run<float>(exportNamed<float>("ma_32f_P"), {a}, denseRows(), denseRows());
    EXPECT_EQ(r.status, qelErrSingular);
    EXPECT_EQ(r.out[0][0][0], -77.0f);
}

TYPED_TEST(InvertTyped, ArraysStopAtTheFirstSingularObject) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        for (int n : {1, 3, 4, 5, 6, 7}) {
            std::vector<Mat<T>> mats;
            for (int k = 0; k < 5; ++k) mats.push_back(wellConditioned<T>(n, k));
            // A zero matrix fails on whichever test a route applies, pivot or determinant, so one
            // input serves for all the forms and orders in the loop.
            mats[2] = Mat<T>(n, std::vector<T>(n, T(0)));
            for (bool gapped : {false, true}) {
                const Outcome<T> r = run(x, mats, gapped ? elemGaps() : denseRows(), gapped ? elemGaps() : denseRows());
                SCOPED_TRACE(x.name + " n=" + std::to_string(n));
                EXPECT_EQ(r.status, qelErrSingular);
                EXPECT_TRUE(r.guards);
                // Loose on purpose: accuracy is checked elsewhere, and here it only has to be
                // clear that the object before the failure was finished.
                EXPECT_LT(residual(mats[1], r.out[1]), 1e-3);
                for (int k = 3; k < 5; ++k)
                    for (auto& row : r.out[k])
                        for (T v : row) EXPECT_EQ(v, T(-77));
                // object 2 keeps its rows but the kernel's scratch rows
                const int keepFrom = (sizeof(T) == 4 && !gapped && x.form != Form::P && n == 5) ? 1
                                     : (sizeof(T) == 4 && !gapped && x.form != Form::P && n == 6) ? 2
                                                                                                   : 0;
                for (int i = keepFrom; i < n; ++i)
                    for (T v : r.out[2][i]) EXPECT_EQ(v, T(-77));
            }
        }
    }
}

// Fixes what a failed call may leave behind in the scratch rows. Code that moves the pivot test or
// reuses another row as scratch changes these values even though the status stays the same.
TEST(Invert, PivotedKernelsLeaveTheirPivotRows32f) {
    // order 5, zero row 0: row 0 of the destination is a copy of it
    Mat<float> a = wellConditioned<float>(5, 3);
    for (auto& v : a[0]) v = 0.0f;
    Outcome<float> r = run<float>(exportNamed<float>("m_32f"), {a}, denseRows(), denseRows());
    EXPECT_EQ(r.status, qelErrSingular);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(r.out[0][0][j], 0.0f);
    EXPECT_EQ(r.out[0][1][0], -77.0f);
    // order 6, zero row 1: row 1 holds zeros, row 0 the reciprocal pivot and
    // the exchanged row 0
    Mat<float> b = wellConditioned<float>(6, 4);
    for (auto& v : b[1]) v = 0.0f;
    // The largest entry is the 8 in column 4, so column 4 trades places with column 0. That puts
    // the old first entry, 1, at index 4, and the freed slot at index 0 takes the reciprocal of 8.
    b[0] = {1, 2, 3, 4, 8, 5};
    r = run<float>(exportNamed<float>("m_32f"), {b}, denseRows(), denseRows());
    EXPECT_EQ(r.status, qelErrSingular);
    EXPECT_EQ(r.out[0][0][0], refined(8.0f, true));
    EXPECT_EQ(r.out[0][0][4], 1.0f);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(r.out[0][1][j], 0.0f);
    EXPECT_EQ(r.out[0][2][0], -77.0f);
}

TEST(Invert, PivotTiesChooseTheirColumnAndStillInvertTheSource) {
    // In the first row 2 and -2 tie between columns 0 and 3, in the second -2 and 2 tie between
    // columns 1 and 4, and the third has a clear winner in column 4. Whichever column wins,
    // undoing the exchange must give the inverse of the original matrix.
    const std::vector<std::vector<float>> rows5 = {{2, -1, 0.5, -2, 1}, {1, -2, 0.5, 1, 2}, {1, -2, 0.5, 1, 3}};
    for (const auto& row0 : rows5) {
        Mat<float> a = wellConditioned<float>(5, 9);
        a[0] = row0;
        const Outcome<float> r = run<float>(exportNamed<float>("m_32f"), {a}, denseRows(), denseRows());
        ASSERT_EQ(r.status, qelOk);
        EXPECT_LT(residual(a, r.out[0]), 1e-4);
    }
    // Walks through the 30 ordered pairs of different pivot columns for the two eliminated rows,
    // since a mistake in undoing one particular pair of exchanges would show up only for that
    // pair.
    for (int k1 = 0; k1 < 6; ++k1)
        for (int k2 = 0; k2 < 6; ++k2) {
            // With equal columns rows 0 and 1 would be identical and the matrix singular.
            if (k2 == k1) continue;
            Mat<float> a = wellConditioned<float>(6, 11);
            for (auto& v : a[0]) v = 0.1f;
            a[0][k1] = 9.0f;
            for (auto& v : a[1]) v = 0.1f;
            a[1][k2] = 9.0f;
            const Outcome<float> r = run<float>(exportNamed<float>("m_32f"), {a}, denseRows(), denseRows());
            ASSERT_EQ(r.status, qelOk);
            EXPECT_LT(residual(a, r.out[0]), 1e-3) << k1 << " " << k2;
        }
}

// Computes the expected result with separate operands and then passes one operand as both source
// and destination. Equal bits show that no source element is read after its place has been
// overwritten.
template <class T>
void expectInPlace(const Export& x, int n) {
    const int count = x.array ? 2 : 1;
    std::vector<Mat<T>> mats;
    for (int k = 0; k < count; ++k) mats.push_back(wellConditioned<T>(n, 50 + k));
    const Outcome<T> apart = run(x, mats, denseRows(), denseRows());
    // Built by hand because run() makes two separate operands. The layout is the same as in the
    // run above; another layout could select another route and change the bits.
    Operand<T> m(x.form, count, n, n, denseRows());
    m.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    std::vector<T> buffer(std::size_t(n) * n + n);
    ASSERT_EQ(x.call(desc(m), buffer.data(), desc(m), n, count), qelOk);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(qt::bits(m.at(k, i, j)), qt::bits(apart.out[k][i][j])) << x.name << " n=" << n;
}

// The in-place promise is tested for orders 1 to 6 only; larger orders are not covered here.
TYPED_TEST(InvertTyped, InPlaceUpToOrderSix) {
    for (const Export& x : exportsOf<TypeParam>())
        for (int n : {1, 2, 3, 4, 5, 6}) expectInPlace<TypeParam>(x, n);
}

// Where a row has two bad arguments, the expected code shows which check comes first: null
// pointers before the size, the count before the order, the order before the strides and the
// strides before the shifts. Callers can see this order, so moving a check changes behaviour.
TEST(Invert, CheckPrecedence) {
    float buf[64], src[16], dst[16];
    std::fill(std::begin(src), std::end(src), 1.0f);
    const float* ps[16];
    float* pd[16];
    // The element-pointer forms take one pointer per matrix element, so these arrays point at
    // single floats and not at rows.
    for (int i = 0; i < 16; ++i) {
        ps[i] = src + i;
        pd[i] = dst + i;
    }
    struct Case {
        const char* what;
        QelResult got, want;
    };
    // Strides and shifts are in bytes: 4 is one float, 8 a row of two and 16 a whole 2x2 matrix. A
    // stride of 6 or 2 is rejected because it is no multiple of the element size, and a shift of
    // -4 because it is negative. The calls run while this array is being built; the loop below
    // only compares.
    const Case cases[] = {
        {"null buffer", qelmInvert_m_32f(src, 8, 4, nullptr, dst, 8, 4, 2), qelErrNullPointer},
        {"null before size", qelmInvert_m_32f(nullptr, 8, 4, buf, dst, 8, 4, 0), qelErrNullPointer},
        {"order 0", qelmInvert_m_32f(src, 8, 4, buf, dst, 8, 4, 0), qelErrBadSize},
        {"size before stride", qelmInvert_m_32f(src, 0, 4, buf, dst, 8, 4, -1), qelErrBadSize},
        {"row stride 6", qelmInvert_m_32f(src, 6, 4, buf, dst, 8, 4, 2), qelErrBadStride},
        {"dst stride 0", qelmInvert_m_64f(reinterpret_cast<const double*>(src), 16, 8, reinterpret_cast<double*>(buf),
                                          reinterpret_cast<double*>(dst), 16, 0, 2),
         qelErrBadStride},
        {"P shift 2", qelmInvert_m_32f_P(ps, 2, buf, pd, 0, 2), qelErrBadShift},
        {"P shift 0 ok", qelmInvert_m_32f_P(ps, 0, buf, pd, 0, 1), qelOk},
        {"P null buffer", qelmInvert_m_32f_P(ps, 0, nullptr, pd, 0, 1), qelErrNullPointer},
        {"count before order", qelmInvert_ma_32f(src, 16, 8, 4, buf, dst, 16, 8, 4, 0, 0), qelErrBadCount},
        {"ma order", qelmInvert_ma_32f(src, 16, 8, 4, buf, dst, 16, 8, 4, 0, 1), qelErrBadSize},
        {"ma obj stride", qelmInvert_ma_32f(src, 2, 8, 4, buf, dst, 16, 8, 4, 2, 1), qelErrBadStride},
        {"L stride before shift", qelmInvert_ma_32f_L(ps, 2, 8, 3, buf, pd, 0, 8, 4, 2, 1), qelErrBadStride},
        {"L shift", qelmInvert_ma_32f_L(ps, 2, 8, 4, buf, pd, 0, 8, 4, 2, 1), qelErrBadShift},
        {"L dst shift", qelmInvert_ma_32f_L(ps, 0, 8, 4, buf, pd, -4, 8, 4, 2, 1), qelErrBadShift},
        {"P obj stride before shift", qelmInvert_ma_32f_P(ps, 3, 0, buf, pd, 0, 4, 2, 1), qelErrBadStride},
        {"P array shift", qelmInvert_ma_32f_P(ps, 3, 4, buf, pd, 0, 4, 2, 1), qelErrBadShift},
        {"P array null", qelmInvert_ma_32f_P(ps, 0, 4, buf, nullptr, 0, 4, 2, 1), qelErrNullPointer},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Only the destination's element stride is bad, the source being well formed, so an export that
// checked the destination late could already have written to it.
TEST(Invert, RejectedCallsWriteNothing) {
    float src[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9}, buf[6];
    EXPECT_EQ(qelmInvert_ma_32f(src, 16, 8, 4, buf, dst, 16, 8, 6, 2, 1), qelErrBadStride);
    for (float v : dst) EXPECT_EQ(v, 9.0f);
}

// The thread count is asked only above the limit, and the split gives the
// same bytes as one thread.
TYPED_TEST(InvertTyped, LimitsAndTheParallelSplit) {
    using T = TypeParam;
    struct L {
        std::string name;
        bool gapped;
        // Largest count that must still run without asking for the thread count. The test takes
        // this count and the next one, so an off-by-one in the comparison fails.
        int order, atLimit;
    };
    const std::string tn = sizeof(T) == 4 ? "32f" : "64f";
    const std::vector<L> limits = {
        {"ma_" + tn, false, 2, 5000},
        {"ma_" + tn, true, 2, 5000},
        {"ma_" + tn + "_L", false, 2, sizeof(T) == 4 ? 10000 : 5000},
        {"ma_" + tn + "_L", true, 2, 5000},
        {"ma_" + tn + "_P", false, 2, 5000},
    };
    for (const L& l : limits) {
        const Export& x = exportNamed<T>(l.name);
        for (int count : {l.atLimit, l.atLimit + 1}) {
            std::vector<Mat<T>> mats;
            // The determinant is 3 * (2 + k % 7) - 1, at least 5, so no object fails and the
            // thread query is the only thing that changes between the two counts.
            for (int k = 0; k < count; ++k) mats.push_back({{T(2 + k % 7), T(1)}, {T(1), T(3)}});
            qt::core::ScopedThreads threads(4);
            // Must come right before the run, since the counter is shared and would still hold
            // queries from the previous count.
            qt::core::resetCounts();
            const Outcome<T> r = run(x, mats, l.gapped ? elemGaps() : denseRows(), l.gapped ? elemGaps() : denseRows());
            EXPECT_EQ(r.status, qelOk);
            EXPECT_EQ(qt::core::threadQueries(), count > l.atLimit ? 1 : 0) << l.name << " " << count;
        }
    }
    // parallel equals one thread; then a failing matrix in the first and the
    // last slice (uneven count)
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        for (int n : {3, 4, 6, 7}) {
            // Keeps n * count above 20000, the largest product in the table above (order 2 with
            // 10000 objects). For n = 7 this gives 2860 objects, or 20020. None of the four counts
            // divides evenly by the seven threads.
            const int count = 20000 / n + 3;  // above every limit
            std::vector<Mat<T>> mats(count);
            // Just 13 different matrices are generated and then repeated, which keeps the setup
            // cheap. The copy reads an index below 13, which has been filled by then.
            for (int k = 0; k < count; ++k) mats[k] = k < 13 ? wellConditioned<T>(n, k) : mats[k % 13];
            // Captures mats by reference, so the second use below sees the singular matrices put
            // in after the first.
            auto both = [&] {
                Outcome<T> one, many;
                {
                    qt::core::ScopedThreads threads(1);
                    one = run(x, mats, denseRows(), denseRows());
                }
                {
                    qt::core::ScopedThreads threads(7);
                    many = run(x, mats, denseRows(), denseRows());
                }
                return std::pair{one, many};
            };
            SCOPED_TRACE(x.name + " n=" + std::to_string(n));
            {
                auto [one, many] = both();
                ASSERT_EQ(one.status, qelOk);
                ASSERT_EQ(many.status, qelOk);
                for (int k = 0; k < count; ++k)
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j)
                            ASSERT_EQ(qt::bits(one.out[k][i][j]), qt::bits(many.out[k][i][j])) << k;
            }
            // One failure at the very start of the first slice and one at the last object but one.
            // The last slice thus has a neighbour on either side to check: count - 3 must be
            // written and count - 1 must not.
            mats[0] = Mat<T>(n, std::vector<T>(n, T(0)));
            mats[count - 2] = mats[0];
            auto [one, many] = both();
            EXPECT_EQ(one.status, qelErrSingular);
            EXPECT_EQ(many.status, qelErrSingular);
            // one thread stops at object 0; the split completes the other slices
            EXPECT_EQ(one.out[1][0][0], T(-77));
            // The middle object belongs to a slice without a failing matrix. Callers can therefore
            // find inverses behind the first singular object when the work was split, which never
            // happens on one thread.
            EXPECT_NE(many.out[count / 2][0][0], T(-77));
            EXPECT_EQ(many.out[count - 1][0][0], T(-77));
            EXPECT_NE(many.out[count - 3][0][0], T(-77));
        }
    }
}

// Order 1 never splits, however long the array: no thread question, and the
// first failing object ends the call with every later one untouched.
TYPED_TEST(InvertTyped, OrderOneArraysStayOnTheCallingThread) {
    using T = TypeParam;
    // The zero sits deep in the array, so a run that split the work would be likely to write
    // objects behind it. Object 29999 must hold 1 / 4 exactly and object 30000 must still hold its
    // fill.
    const int count = 50000, failing = 30000;  // 2 * count is above every limit
    std::vector<Mat<T>> mats(count, Mat<T>{{T(4)}});
    mats[failing][0][0] = T(0);
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        SCOPED_TRACE(x.name);
        qt::core::ScopedThreads threads(4);
        qt::core::resetCounts();
        const Outcome<T> r = run(x, mats, denseRows(), denseRows());
        EXPECT_EQ(r.status, qelErrSingular);
        EXPECT_EQ(qt::core::threadQueries(), 0);
        EXPECT_EQ(r.out[failing - 1][0][0], T(0.25));
        EXPECT_EQ(r.out[failing][0][0], T(-77));
        EXPECT_EQ(r.out[count - 1][0][0], T(-77));
    }
}

// ---- entries far from 1: determinants, cofactors and reciprocals out of range

template <class T>
Mat<T> scaled(const Mat<T>& a, int e) {
    // Multiplying by 2^e changes only exponents, so the scaled matrix has the same digits unless
    // an entry overflows or turns subnormal. Its determinant grows by 2^(e * n) and its inverse
    // shrinks by 2^e, which the tests below use to reuse one reference for many scales.
    Mat<T> b = a;
    for (auto& row : b)
        for (auto& v : row) v = std::ldexp(v, e);
    return b;
}

// Largest error of x, taken back to scale 1 by 2^e, against the exact
// inverse at scale 1, relative to that inverse's largest entry; infinite
// when x holds a non-finite entry.
template <class T>
double scaledError(const Mat<T>& x, const Mat<long double>& want, int e) {
    long double worst = 0, top = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j) {
            // The test has to be explicit: std::max(worst, NaN) compares false and returns worst,
            // so a NaN entry would otherwise vanish from the result.
            if (!std::isfinite(x[i][j])) return INFINITY;
            top = std::max(top, std::fabs(want[i][j]));
            // The inverse of 2^e * A is 2^-e times that of A, so multiplying by 2^e brings the
            // entry back to the scale of the reference.
            worst = std::max(worst, std::fabs(std::ldexp((long double)x[i][j], e) - want[i][j]));
        }
    return double(worst / top);
}

// Well-conditioned inputs: diagonally dominant, nearly diagonal, dominant
// with rows graded by 2^-6, 1, 2^6, and eigenvalues clustered near n + 1.
template <class T>
Mat<T> conditionedKind(int kind, int n, unsigned seed) {
    Mat<T> a = wellConditioned<T>(n, seed);
    // A second generator with a shifted seed, so the replaced entries do not repeat the numbers
    // already used for the matrix being altered.
    std::mt19937 g(seed + 17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (kind == 1 && i != j) a[i][j] = T(1e-3 * u(g));
            // i % 3 - 1 runs through -1, 0, 1, so rows 0, 1 and 2 are multiplied by 2^-6, 1 and
            // 2^6 and the pattern repeats. With 8 rows the exponents sum to -6, so the determinant
            // moves by a factor of 2^-6 only.
            if (kind == 2) a[i][j] = std::ldexp(a[i][j], 6 * (i % 3 - 1));
            if (kind == 3) a[i][j] = i == j ? T(n + 1) : T(0.05 * u(g));
        }
    return a;
}

// Dense rows (contiguous kernels; for 32f 4x4 arrays also the packed, aligned
// pair path) and element gaps (cofactor scheme and general stride).
std::vector<Gaps> layoutsOf(const Export& x) {
    std::vector<Gaps> v = {denseRows(), elemGaps()};
    // Packed storage is added only for the strided arrays, the form in which the 4x4 float
    // matrices can be taken in pairs.
    if (x.array && x.form == Form::S) {
        Gaps packed = qt::dense();
        packed.shuffle = false;
        v.push_back(packed);
    }
    return v;
}

// Every form, order 2 to 8 and scale 2^e across the type's range: either the
// inverse to a relative tolerance or a failure, and a failure only where the
// determinant at that scale is within reach of the singularity threshold.
TYPED_TEST(InvertTyped, PowerOfTwoScalesInvertOrFailOnlyByTheThreshold) {
    using T = TypeParam;
    const bool is32 = sizeof(T) == 4;
    const double tol = is32 ? 3e-5 : 1e-13;
    std::vector<int> scales;
    // The regular grid runs from 2^-100 to 2^100 in steps of 2^5 for float and from 2^-900 to
    // 2^900 in steps of 2^50 for double. The extra exponents land mostly between those steps; 2^64
    // at order 2, for instance, puts a determinant just past float's largest value.
    const int top = is32 ? 100 : 900, step = is32 ? 5 : 50;
    for (int e = -top; e <= top; e += step) scales.push_back(e);
    for (int e : is32 ? std::vector<int>{-28, -15, 42, 43, 63, 64} : std::vector<int>{-120, 170, 256, 333, 512})
        scales.push_back(e);
    for (const Export& x : exportsOf<T>())
        for (const Gaps& gaps : layoutsOf(x))
            for (int n = 2; n <= 8; ++n)
                for (int kind = 0; kind < 4; ++kind) {
                    const int count = x.array ? 2 : 1;
                    std::vector<Mat<T>> mats;
                    std::vector<Mat<long double>> want;
                    std::vector<long double> det(count);
                    for (int k = 0; k < count; ++k) {
                        mats.push_back(conditionedKind<T>(kind, n, 31 * n + 7 * kind + k));
                        // The reference inverse and determinant are computed once at scale 1. The
                        // scales in the loop below shift them by known powers of two, so no
                        // reference is needed per scale.
                        want.push_back(qt::inv::inverseLD(mats[k], &det[k]));
                    }
                    for (int e : scales) {
                        std::vector<Mat<T>> in;
                        for (const Mat<T>& a : mats) in.push_back(scaled(a, e));
                        const Outcome<T> r = run(x, in, gaps, gaps);
                        SCOPED_TRACE(x.name + " n=" + std::to_string(n) + " kind " + std::to_string(kind) +
                                     " 2^" + std::to_string(e) + " elem gap " + std::to_string(gaps.elem) +
                                     (gaps.shuffle ? "" : " packed"));
                        ASSERT_TRUE(r.guards);
                        // The margin is 32 * n^3 * MIN, which is 16 times the usual limit of 2 *
                        // n^3 * MIN and 8 times the larger one of the contiguous double kernels.
                        // At order 2 in float it is 2^-118 against 2^-122. One object near the
                        // limit is enough to excuse the call, because one failing object fails the
                        // whole array.
                        bool farFromThreshold = true;
                        for (int k = 0; k < count; ++k)
                            farFromThreshold &= std::fabs(std::ldexp(det[k], e * n)) >=
                                                32.0L * n * n * n * std::numeric_limits<T>::min();
                        // A failure is accepted when some determinant is small, but never because
                        // one is large: an overflowing determinant lies far above the margin, so
                        // such a matrix has to be inverted.
                        if (r.status != qelOk) {
                            EXPECT_EQ(r.status, qelErrSingular);
                            EXPECT_FALSE(farFromThreshold);
                            continue;
                        }
                        for (int k = 0; k < count; ++k) EXPECT_LT(scaledError(r.out[k], want[k], e), tol * n) << k;
                    }
                }
}

// The cases reported: scaled identities whose determinant leaves the range.
TEST(Invert, ScaledIdentitiesInvertInEveryForm) {
    struct Case {
        bool is64;
        int n;
        double s;
    };
    // In float 1e13 cubed is 1e39 and 1e10 to the fourth is 1e40, both above the largest value of
    // about 3.4e38. With 2^-28 the determinant 2^-112 still fits, but the square of its
    // reciprocal, 2^224, does not. In double 1e100 overflows the determinant from order 4 on,
    // while orders 2 and 3 stay in range.
    std::vector<Case> cases = {
        {false, 3, 1e13}, {false, 4, 1e10}, {false, 4, std::ldexp(1.0, -28)}, {false, 7, 1e6}, {false, 2, 1e20},
    };
    for (int n = 2; n <= 8; ++n) cases.push_back({true, n, 1e100});
    for (const Case& c : cases) {
        auto go = [&]<class T>() {
            const T s = T(c.s);
            for (const Export& x : exportsOf<T>())
                for (const Gaps& gaps : layoutsOf(x)) {
                    std::vector<T> d(c.n, s);
                    const Mat<T> a = diag(d);
                    const Outcome<T> r = run<T>(x, std::vector<Mat<T>>(x.array ? 2 : 1, a), gaps, gaps);
                    SCOPED_TRACE(x.name + " n=" + std::to_string(c.n) + " " + std::to_string(c.s));
                    ASSERT_EQ(r.status, qelOk);
                    for (const Mat<T>& out : r.out)
                        for (int i = 0; i < c.n; ++i)
                            for (int j = 0; j < c.n; ++j) {
                                // Off-diagonal zeros must stay exactly zero, since an overflow in
                                // between could turn them into NaN. The diagonal is multiplied by
                                // s, so the tolerance is relative to the size of the entry.
                                if (i != j) EXPECT_EQ(out[i][j], T(0));
                                else EXPECT_NEAR(double(out[i][j]) * double(s), 1.0, 1e-6);
                            }
                }
        };
        if (c.is64) go.template operator()<double>();
        else go.template operator()<float>();
    }
}

// A matrix whose run leaves the range is the same computation on the matrix
// brought to the scale of 1 by a power of two, its result scaled back: bit
// for bit on the routes whose order of operations the references follow.
TYPED_TEST(InvertTyped, OutOfRangeRunsRepeatTheirRouteOnTheRescaledMatrix) {
    using T = TypeParam;
    const std::string tn = sizeof(T) == 4 ? "32f" : "64f";
    // At order 2 a product of two entries is already about 2^140 in float and 2^1200 in double,
    // beyond the largest exponents of 127 and 1023.
    const int e = sizeof(T) == 4 ? 70 : 600;  // every determinant of order 2 on overflows
    auto check = [&](const Export& x, bool gapped, int n, Ref ref) {
        const int count = x.array ? 2 : 1;
        std::vector<Mat<T>> mats;
        // The second object is scaled by one more power of two than the first, so a scale carried
        // over from one object to the next would give wrong bits.
        for (int k = 0; k < count; ++k) mats.push_back(scaled(wellConditioned<T>(n, 13 * n + k), e + k));
        const Outcome<T> r = run(x, mats, gapped ? elemGaps() : denseRows(), gapped ? elemGaps() : denseRows());
        SCOPED_TRACE(x.name + " n=" + std::to_string(n) + (gapped ? " gapped" : " dense"));
        ASSERT_EQ(r.status, qelOk);
        for (int k = 0; k < count; ++k) {
            // If b = 2^s * A, the inverse of A is 2^s times the inverse of b. The same s therefore
            // brings the matrix down and the result back: with s = -72 both are multiplied by
            // 2^-72.
            const int s = qt::inv::exponentToUnit(mats[k]);
            Mat<T> y;
            const Mat<T> b = scaled(mats[k], s);
            const bool lastPivot = ref == Ref::GeneralLastPivot;
            const QelResult st = ref == Ref::Scheme        ? qt::inv::invertScheme(b, y, false)
                                 : ref == Ref::SchemeArray ? qt::inv::invertScheme(b, y, true)
                                                           : qt::inv::invertGeneralRef(b, y, lastPivot);
            ASSERT_EQ(st, qelOk);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    EXPECT_EQ(qt::bits(r.out[k][i][j] + T(0)), qt::bits(y[i][j] * std::ldexp(T(1), s) + T(0)))
                        << k << " " << i << "," << j;
        }
    };
    // The same pairing of exports and references as in the test at normal scale, without its extra
    // dense cases. A route that changes its order of operations has to be updated in both places.
    for (int n : {3, 4, 5, 6}) {
        check(exportNamed<T>("m_" + tn), true, n, Ref::Scheme);
        check(exportNamed<T>("m_" + tn + "_P"), false, n, Ref::Scheme);
        check(exportNamed<T>("ma_" + tn), true, n, Ref::SchemeArray);
        check(exportNamed<T>("ma_" + tn + "_L"), true, n, Ref::SchemeArray);
        check(exportNamed<T>("ma_" + tn + "_P"), false, n, Ref::SchemeArray);
    }
    for (int n : {2, 7, 8})
        for (const Export& x : exportsOf<T>())
            for (bool gapped : {false, true})
                check(x, gapped, n, x.array && x.form == Form::P ? Ref::GeneralLastPivot : Ref::General);
}

// The thresholds keep deciding: tiny well-conditioned matrices stay singular
// with the destination untouched, and a NaN entry still spreads.
TYPED_TEST(InvertTyped, ThresholdsStillDecideAtTinyScales) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>())
        for (const Gaps& gaps : layoutsOf(x))
            for (int n : {2, 3, 4, 5, 6, 7}) {
                SCOPED_TRACE(x.name + " n=" + std::to_string(n));
                // entries of normal size, determinants of order 4 on (those the
                // 32f pivoted kernels test) far below the threshold
                const int e = -(sizeof(T) == 4 ? 140 : 1040) / std::min(n, 4) - 2;
                const Mat<T> a = scaled(wellConditioned<T>(n, 5 * n), e);
                const Outcome<T> r = run<T>(x, {a}, gaps, gaps);
                EXPECT_EQ(r.status, qelErrSingular);
                // The check starts at row n - 4, which is row 1 for order 5 and row 2 for order 6,
                // the first row behind the scratch rows. Order 7 uses the same formula and so
                // leaves its first three rows unchecked.
                const bool scratchRows = sizeof(T) == 4 && x.form != Form::P && gaps.elem == 0 && n >= 5;
                for (int i = scratchRows ? n - 4 : 0; i < n; ++i)
                    for (T v : r.out[0][i]) EXPECT_EQ(v, T(-77));
                if (sizeof(T) == 4 && scratchRows) {
                    // at 2^-100 the first refined reciprocal of these kernels
                    // overflows and every later number is NaN; at the matrix's
                    // own scale the Schur determinant is below the threshold
                    const Outcome<T> t = run<T>(x, {scaled(wellConditioned<T>(n, 5 * n), -100)}, gaps, gaps);
                    EXPECT_EQ(t.status, qelErrSingular);
                    for (int i = n - 4; i < n; ++i)
                        for (T v : t.out[0][i]) EXPECT_EQ(v, T(-77));
                }
                Mat<T> b = wellConditioned<T>(n, 3);
                // A single NaN in the last row and first column. Either outcome is accepted, but a
                // call that reports success must not hand back a partly finite inverse that hides
                // the bad input.
                b[n - 1][0] = std::numeric_limits<T>::quiet_NaN();
                const Outcome<T> q = run<T>(x, {b}, gaps, gaps);
                if (q.status == qelOk)
                    for (const auto& row : q.out[0])
                        for (T v : row) EXPECT_TRUE(std::isnan(v));
            }
}

// A matrix that is singular at scale 1 (its determinant cancels exactly)
// stays singular where its determinant or cofactors overflow: the rescaled
// run cancels to zero as well, and nothing past the scratch rows is written.
TYPED_TEST(InvertTyped, ExactlySingularMatricesStaySingularAtLargeScales) {
    using T = TypeParam;
    const int top = sizeof(T) == 4 ? 100 : 900;
    // Counts the scaled runs that were really checked. Combinations can be skipped below, and
    // without the final check the test would pass even if it had skipped them all.
    int decided = 0;
    for (const Export& x : exportsOf<T>())
        for (const Gaps& gaps : layoutsOf(x))
            for (int n = 3; n <= 8; ++n)
                for (int kind = 0; kind < 3; ++kind) {
                    std::mt19937 g(7 * n + kind);
                    std::uniform_int_distribution<int> d(-4, 4);
                    Mat<T> a(n, std::vector<T>(n));
                    // Kind 0 counts upwards and has rank 2 (for n = 3 the rows 1 2 3, 4 5 6, 7 8
                    // 9), kind 1 is a product of a column and a row and has rank 1, and kind 2
                    // repeats its last row but one. The entries are small integers, exact in both
                    // types.
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j)
                            a[i][j] = kind == 0   ? T(i * n + j + 1)
                                      : kind == 1 ? T((i + 1) * (j + 2))
                                      : i == n - 1 ? a[n - 2][j]
                                                   : T(d(g));
                    // Rounding in a route may leave a tiny nonzero determinant in place of zero
                    // and let the matrix pass at scale 1. Those combinations say nothing about the
                    // rescaled run and are left out.
                    if (run<T>(x, {a}, gaps, gaps).status != qelErrSingular) continue;
                    const bool scratchRows = sizeof(T) == 4 && x.form != Form::P && gaps.elem == 0 && n >= 5 && n <= 6;
                    // The last exponent is tied to the order so that e * n exceeds 2 * top. For
                    // float at n = 8 it is 28, moving the determinant by 2^224 although single
                    // entries stay moderate.
                    for (int e : {top / 2, top, 2 * top / n + 3}) {
                        SCOPED_TRACE(x.name + " n=" + std::to_string(n) + " kind " + std::to_string(kind) + " 2^" +
                                     std::to_string(e) + " elem gap " + std::to_string(gaps.elem));
                        const Outcome<T> r = run<T>(x, {scaled(a, e)}, gaps, gaps);
                        ASSERT_TRUE(r.guards);
                        EXPECT_EQ(r.status, qelErrSingular);
                        // Skips two rows for both orders, though order 5 has just one scratch row
                        // in the check of failing arrays above.
                        for (int i = scratchRows ? 2 : 0; i < n; ++i)
                            for (T v : r.out[0][i]) EXPECT_EQ(v, T(-77));
                        ++decided;
                    }
                }
    EXPECT_GT(decided, 100);
}

// Rescued objects keep the array rules: objects before a failing one hold
// their inverses, later ones are untouched, and the parallel split gives the
// bytes of one thread.
TYPED_TEST(InvertTyped, ArraysOfOutOfRangeMatricesKeepTheirRules) {
    using T = TypeParam;
    const int e = sizeof(T) == 4 ? 60 : 600;
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        for (const Gaps& gaps : layoutsOf(x))
            for (int n : {2, 3, 4, 5, 6, 7}) {
                SCOPED_TRACE(x.name + " n=" + std::to_string(n) + (gaps.shuffle ? "" : " packed"));
                std::vector<Mat<T>> mats;
                // Only object 1 is moved far from 1. It sits between an ordinary matrix and the
                // singular one, so handling it must neither disturb its neighbour nor stop the
                // scan from reaching object 2.
                for (int k = 0; k < 5; ++k) mats.push_back(scaled(wellConditioned<T>(n, 70 + k), k == 1 ? e : 0));
                mats[2] = Mat<T>(n, std::vector<T>(n, T(0)));
                const Outcome<T> r = run(x, mats, gaps, gaps);
                EXPECT_EQ(r.status, qelErrSingular);
                for (int k = 0; k < 2; ++k) {
                    const int ek = k == 1 ? e : 0;
                    // The reference is taken from the matrix brought back to scale 1, and
                    // scaledError moves the computed inverse by the same exponent. The way back is
                    // exact, because no entry left the normal range.
                    EXPECT_LT(scaledError(r.out[k], qt::inv::inverseLD(scaled(mats[k], -ek)), ek),
                              sizeof(T) == 4 ? 1e-4 : 1e-12);
                }
                for (int k = 3; k < 5; ++k)
                    for (const auto& row : r.out[k])
                        for (T v : row) EXPECT_EQ(v, T(-77));
            }
        for (int n : {2, 4}) {  // the general path; closed forms and the 32f pairs
            const int count = 20000 / n + 3;
            std::vector<Mat<T>> mats(count);
            // Mixes scales inside the array: objects with k % 3 == 0 get -e / 8, which is 2^-7 for
            // float, and the rest get 2^e. Large and ordinary matrices thus share slices and, at
            // order 4 in float, may share a pair.
            for (int k = 0; k < count; ++k)
                mats[k] = k < 13 ? scaled(wellConditioned<T>(n, k), k % 3 ? e : -e / 8) : mats[k % 13];
            Outcome<T> one, many;
            {
                // Each thread count lives in its own block, so the setting for the first run has
                // ended before the second one begins.
                qt::core::ScopedThreads threads(1);
                one = run(x, mats, denseRows(), denseRows());
            }
            {
                qt::core::ScopedThreads threads(5);
                many = run(x, mats, denseRows(), denseRows());
            }
            SCOPED_TRACE(x.name + " split n=" + std::to_string(n));
            // The statuses must agree before the elements are compared, since one thread and a
            // split run may leave different objects written when a matrix fails.
            ASSERT_EQ(one.status, many.status);
            for (int k = 0; k < count; ++k)
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        ASSERT_EQ(qt::bits(one.out[k][i][j]), qt::bits(many.out[k][i][j])) << k;
        }
    }
}

}  // namespace
