// General eigenvalues and eigenvectors of one matrix through the exports:
// eigenvector residuals in long double for both sets with the transposed
// convention (transpose(A) v = lambda v for vectorsRight, A u = lambda u for
// vectorsLeft), unit length, the values against EigenValues, the closed
// examples, failure outputs, check precedence and guard pages.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "eigen_oneset.h"
#include "operand.h"
#include "qelm.h"
#include "typed_tables.h"

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;

template <class T>
using Mat = std::vector<std::vector<T>>;

using Call = std::function<QelResult(const Desc& s, const Desc& r, const Desc& l, void* re, void* im, int n, void* b)>;

// One table entry. The value and buffer pointers are void so that the 32f and 64f exports share
// this signature; call casts them back to the T the entry was built with, so an entry from
// exportsOf<T>() must be given storage of that same T. The form tells run how to lay out the
// operands.
struct Export {
    std::string name;
    Form form;
    Call call;
};

// The lambda captures nothing and spells out the argument order: source (const), right, left, re,
// im, n, buffer. The token tn is pasted into both the function name and the string, so a failure
// message names the export that was called.
#define VS(T, tn)                                                                                           \
    Export{"EigenValuesVectors_m_" #tn, Form::S,                                                            \
           [](const Desc& s, const Desc& r, const Desc& l, void* re, void* im, int n, void* b) {            \
               return qelmEigenValuesVectors_m_##tn(QT_ARG_MAT_S(const T, s),                               \
                                                    QT_ARG_MAT_S(T, r),                                     \
                                                    QT_ARG_MAT_S(T, l),                                     \
                                                    static_cast<T*>(re), static_cast<T*>(im), n,            \
                                                    static_cast<T*>(b));                                    \
           }}
#define VP(T, tn)                                                                                           \
    Export{"EigenValuesVectors_m_" #tn "_P", Form::P,                                                       \
           [](const Desc& s, const Desc& r, const Desc& l, void* re, void* im, int n, void* b) {            \
               return qelmEigenValuesVectors_m_##tn##_P(                                                    \
                   QT_ARG_MAT_P(const T, s), QT_ARG_MAT_P(T, r),                                            \
                   QT_ARG_MAT_P(T, l), static_cast<T*>(re), static_cast<T*>(im), n,                         \
                   static_cast<T*>(b));                                                                     \
           }}

// The strided entry is listed before the pointer one, so index 0 of a table, which
// ValuesAgreeWithValuesOnly runs, is a strided export.
#define EXPORTS(T, tn) VS(T, tn), VP(T, tn)
QT_TYPED_TABLE(exportsOf, Export, EXPORTS)

constexpr double kUntouched = -77.0;

// Dense copies of what one call left behind, so the tests can index [r][c] without knowing the
// strides. re and im hold exactly n values; the extra slot that run checks is already dropped.
template <class T>
struct Outcome {
    QelResult status;
    std::vector<T> re, im;
    Mat<T> right, left;
    bool guards;
    // True while each element of both destinations still compares equal to kUntouched. One changed
    // element in either set clears it, and a NaN written there clears it too, because NaN compares
    // unequal.
    bool destUntouched;
};

template <class T>
int vectorsBufBytes(int n) {
    int b = 0;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // returning int. A failed query is therefore recorded and b is returned as it stands, 0 if the
    // call left it alone.
    if constexpr (sizeof(T) == 4) EXPECT_EQ(qelmEigenValuesVectorsGetBufSize_32f(n, &b), qelOk);
    else EXPECT_EQ(qelmEigenValuesVectorsGetBufSize_64f(n, &b), qelOk);
    return b;
}

template <class T>
Outcome<T> run(const Export& x, const Mat<T>& a, Gaps g = qt::dense()) {
    const int n = int(a.size());
    // The three operands share the layout g but get different guard bytes, and the destinations
    // get seeds of their own. Guard bytes copied from one operand into another operand's gaps then
    // do not look intact.
    Gaps gs = g, gr = g, gl = g;
    gs.guard = 0xA7;
    gr.guard = 0x5C;
    gl.guard = 0x3E;
    gr.seed = 2;
    gl.seed = 3;
    Operand<T> src(x.form, 1, n, n, gs), right(x.form, 1, n, n, gr), left(x.form, 1, n, n, gl);
    src.fill([&](int, int r, int c) { return a[r][c]; });
    right.fill([](int, int, int) { return T(kUntouched); });
    left.fill([](int, int, int) { return T(kUntouched); });
    // The work buffer has exactly the byte count the library reports for this n, with no slack
    // added. The value arrays are one element longer than n, and that extra slot has to keep
    // kUntouched through the call.
    qt::PageTail buf{std::size_t(vectorsBufBytes<T>(n))};
    std::vector<T> re(n + 1, T(kUntouched)), im(n + 1, T(kUntouched));
    Outcome<T> o;
    o.status = x.call(desc(src), desc(right), desc(left), re.data(), im.data(), n, buf.data());
    // Both extra slots must be checked before the pop_back calls remove them; afterwards re and im
    // can be copied out as plain n-element results.
    EXPECT_EQ(re[n], T(kUntouched));
    EXPECT_EQ(im[n], T(kUntouched));
    re.pop_back();
    im.pop_back();
    o.re = re;
    o.im = im;
    o.right.assign(n, std::vector<T>(n));
    o.left.assign(n, std::vector<T>(n));
    o.destUntouched = true;
    // The destinations are read back through Operand::at, which hides the layout of the form. This
    // happens whatever the status is, since the failure tests need to see the destination contents
    // as well.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            o.right[r][c] = right.at(0, r, c);
            o.left[r][c] = left.at(0, r, c);
            o.destUntouched = o.destUntouched && o.right[r][c] == T(kUntouched) && o.left[r][c] == T(kUntouched);
        }
    o.guards = src.guardsIntact() && right.guardsIntact() && left.guardsIntact();
    return o;
}

using qt::oneset::randomMat;
using qt::oneset::epsOf;

// Both sets in their conventions (transpose(A) v = lambda v for vectorsRight,
// A u = lambda u for vectorsLeft), each vector of unit length.
template <class T>
void expectVectors(const Mat<T>& a, const Outcome<T>& o, const std::string& what, double slack = 100.0) {
    // The same re and im serve both calls because a matrix and its transpose have the same
    // eigenvalues; the convention argument selects which of the two products is checked. slack is
    // passed through and loosens the bound for badly conditioned input.
    qt::oneset::expectSet(a, o.re, o.im, o.right, qt::oneset::Convention::Right, what + " right", slack);
    qt::oneset::expectSet(a, o.re, o.im, o.left, qt::oneset::Convention::Left, what + " left", slack);
}

template <class T>
class GeneralVectors : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(GeneralVectors, Types);

TYPED_TEST(GeneralVectors, ResidualsEveryForm) {
    using T = TypeParam;
    Gaps g;
    g.elem = 1;
    g.row = 2;
    g.shift = 1;
    for (const Export& x : exportsOf<T>())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17})
            for (unsigned seed : {1u, 2u}) {
                // The seed 900 n + seed differs for each pair of order and seed in these lists (n
                // = 2 gives 1801 and 1802), so no two iterations share a random stream. The status
                // is asserted first, because residuals of a failed run would mean nothing.
                const Mat<T> a = randomMat<T>(n, 900u * n + seed);
                const Outcome<T> o = run<T>(x, a, g);
                ASSERT_EQ(o.status, qelOk) << x.name << " n=" << n;
                EXPECT_TRUE(o.guards) << x.name << " n=" << n;
                expectVectors(a, o, x.name + " n=" + std::to_string(n));
            }
}

TYPED_TEST(GeneralVectors, StructuredMatrices) {
    using T = TypeParam;
    std::vector<std::pair<std::string, Mat<T>>> cases;
    for (int n : {3, 4, 5, 6}) {
        // s, c and u start as copies of the zero matrix p, so the loops below set just the nonzero
        // entries. The four shapes at four orders make 16 cases.
        Mat<T> p(n, std::vector<T>(n, T(0))), s = p, c = p, u = p;
        for (int i = 0; i < n; ++i) {
            // Row i has its single one in column i + 1, wrapping at the end. The eigenvalues are
            // the n-th roots of unity, so for n = 4 they are 1, i, -1 and -i, all of modulus one.
            p[i][(i + 1) % n] = T(1);
            for (int k = i + 1; k < n; ++k) {
                // Each pair is mirrored with opposite sign over a zero diagonal, for example
                // s[0][2] = 1.5 and s[2][0] = -1.5. The eigenvalues of such a matrix are purely
                // imaginary, and an odd order has a zero among them.
                s[i][k] = T(k - i + 1) * T(0.5);
                s[k][i] = -s[i][k];
                u[i][k] = T(k + i) * T(0.25);
            }
            // The triangular matrix has its eigenvalues on the diagonal, here 1 to n, which are
            // real and distinct. The entries above are multiples of a quarter and so exact in both
            // types.
            u[i][i] = T(i + 1);
            if (i + 1 < n) c[i + 1][i] = T(1);
            // With ones below the diagonal and this last column, c is the companion matrix of a
            // polynomial whose x^i coefficient is (i + 1) / 4. For n = 3 that is x^3 + 0.75 x^2 +
            // 0.5 x + 0.25.
            c[i][n - 1] = T(-(i + 1)) * T(0.25);
        }
        cases.push_back({"cyclic permutation n=" + std::to_string(n), p});
        cases.push_back({"skew n=" + std::to_string(n), s});
        cases.push_back({"companion n=" + std::to_string(n), c});
        cases.push_back({"upper triangular n=" + std::to_string(n), u});
    }
    for (const Export& x : exportsOf<T>())
        for (const auto& [name, a] : cases) {
            const Outcome<T> o = run<T>(x, a);
            ASSERT_EQ(o.status, qelOk) << x.name << " " << name;
            expectVectors(a, o, x.name + " " + name);
        }
}

// The values are those of EigenValues for well-scaled input, up to rounding.
TYPED_TEST(GeneralVectors, ValuesAgreeWithValuesOnly) {
    using T = TypeParam;
    for (int n : {3, 4, 6}) {
        const Mat<T> a = randomMat<T>(n, 55u + n);
        const Outcome<T> o = run<T>(exportsOf<T>()[0], a);
        ASSERT_EQ(o.status, qelOk);
        std::vector<T> flat(n * n), re(n), im(n), buf(n * (n + 5));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) flat[i * n + j] = a[i][j];
        QelResult s;
        // The strides are in bytes: a dense order-3 matrix passes 12 and 4 in 32f, 24 and 8 in
        // 64f.
        if constexpr (sizeof(T) == 4) s = qelmEigenValues_m_32f(flat.data(), 4 * n, 4, re.data(), im.data(), n, buf.data());
        else s = qelmEigenValues_m_64f(flat.data(), 8 * n, 8, re.data(), im.data(), n, buf.data());
        ASSERT_EQ(s, qelOk);
        // as sets: every value of one has a close partner in the other
        for (int k = 0; k < n; ++k) {
            // The two routines need not give the values in the same order, so each value of the
            // vectors run is compared with its nearest partner, as a distance in the complex
            // plane. The start value 1e300 is larger than any distance expected here.
            double best = 1e300;
            for (int p = 0; p < n; ++p)
                best = std::min(best, std::abs(std::complex<double>(o.re[k], o.im[k]) - std::complex<double>(re[p], im[p])));
            EXPECT_LT(best, 1e3 * epsOf<T>()) << "n=" << n << " k=" << k;
        }
    }
}

TYPED_TEST(GeneralVectors, ClosedExamples) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        // order 1: both sets 1, the value copied
        const Outcome<T> o1 = run<T>(x, {{T(-2.5)}});
        EXPECT_EQ(o1.status, qelOk);
        EXPECT_EQ(o1.right[0][0], T(1));
        EXPECT_EQ(o1.left[0][0], T(1));
        EXPECT_EQ(o1.re[0], T(-2.5));
        // sameBits also rejects -0, which EXPECT_EQ would accept as equal to 0.
        EXPECT_TRUE(qt::sameBits(o1.im[0], T(0)));
        // &a is both the source and vectorsRight. Had the unit vector been stored before the value
        // was read, re would come out as 1; the expected end state is re = 6.5 and a = 1. The call
        // is written out per type because run gives each operand its own storage.
        if (x.form == Form::S) {  // order 1 in place: the value is read first
            T a = T(6.5), other = T(0);
            T re = 0, im = 0;
            QelResult st;
            std::vector<T> b(8);
            if constexpr (sizeof(T) == 4) st = qelmEigenValuesVectors_m_32f(&a, 4, 4, &a, 4, 4, &other, 4, 4, &re, &im, 1, b.data());
            else st = qelmEigenValuesVectors_m_64f(&a, 8, 8, &a, 8, 8, &other, 8, 8, &re, &im, 1, b.data());
            EXPECT_EQ(st, qelOk);
            EXPECT_EQ(re, T(6.5));
            EXPECT_EQ(a, T(1));
        }
        // [[0, 1], [-1, 0]]: +-i, both sets (-s, 0) and (0, s)
        const Outcome<T> o = run<T>(x, {{T(0), T(1)}, {T(-1), T(0)}});
        ASSERT_EQ(o.status, qelOk);
        // The order within the pair is fixed too: +i comes first. For vectorsRight, columns 0 and
        // 1 are the real and imaginary parts of v = (-s, i s), and transpose(A) v = (-i s, -s) = i
        // v.
        EXPECT_EQ(o.re[0], T(0));
        EXPECT_EQ(o.re[1], T(0));
        EXPECT_EQ(o.im[0], T(1));
        EXPECT_EQ(o.im[1], T(-1));
        const double s = std::sqrt(0.5);
        for (const Mat<T>* V : {&o.right, &o.left}) {
            // The comparison in the tolerance is 0 or 1, so 64f is held to 1e-15 and 32f to about
            // 4e-3.
            EXPECT_NEAR(double((*V)[0][0]), -s, 4e-3 * (sizeof(T) == 4) + 1e-15);
            EXPECT_NEAR(double((*V)[1][0]), 0.0, 1e-6);
            EXPECT_NEAR(double((*V)[0][1]), 0.0, 1e-6);
            EXPECT_NEAR(double((*V)[1][1]), s, 4e-3 * (sizeof(T) == 4) + 1e-15);
        }
        // a diagonal matrix: the diagonal in order and identity vectors
        const Outcome<T> d = run<T>(x, {{T(3), T(0), T(0)}, {T(0), T(-1), T(0)}, {T(0), T(0), T(5)}});
        ASSERT_EQ(d.status, qelOk);
        // The values are compared exactly and in diagonal order; sorting them would give -1, 3, 5
        // and fail. The vector checks below fix the sign as well, since -1 on the diagonal would
        // miss 1.0.
        EXPECT_EQ(d.re, (std::vector<T>{T(3), T(-1), T(5)}));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(double(d.right[r][c]), r == c ? 1.0 : 0.0, 1e-3) << x.name;
                EXPECT_NEAR(double(d.left[r][c]), r == c ? 1.0 : 0.0, 1e-3) << x.name;
            }
    }
}

// Input whose plain steps would overflow or underflow: a 32f Jordan-like
// block I + ones below the diagonal (its back-substitution grows past the
// range of the sums of squares), the 32f 2x2 whose hypotenuse of squares
// underflows, and huge matrices.
TYPED_TEST(GeneralVectors, ScaledSteps) {
    using T = TypeParam;
    Mat<T> j(4, std::vector<T>(4, T(0)));
    for (int i = 0; i < 4; ++i) {
        j[i][i] = T(1);
        for (int k = 0; k < i; ++k) j[i][k] = T(1);
    }
    const Mat<T> tiny2 = {{T(2e-25), T(1e-25)}, {T(3e-25), T(1e-25)}};
    for (const Export& x : exportsOf<T>()) {
        const Outcome<T> o = run<T>(x, j);
        ASSERT_EQ(o.status, qelOk) << x.name;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_TRUE(std::isfinite(o.right[r][c])) << x.name << " right " << r << "," << c;
                EXPECT_TRUE(std::isfinite(o.left[r][c])) << x.name << " left " << r << "," << c;
            }
        expectVectors(j, o, x.name + " Jordan", 1e6);
        const Outcome<T> t = run<T>(x, tiny2);
        ASSERT_EQ(t.status, qelOk) << x.name;
        // In units of 1e-25 tiny2 has trace 3 and determinant -1, so its values are (3 - sqrt(13))
        // / 2 = -0.303 and (3 + sqrt(13)) / 2 = 3.303. They are sorted before comparing, and 1e-31
        // is about 1e-6 of the unit.
        const double disc = std::sqrt(9.0 + 4.0);
        std::vector<double> got = {double(t.re[0]), double(t.re[1])};
        std::sort(got.begin(), got.end());
        EXPECT_NEAR(got[0], (3 - disc) / 2 * 1e-25, 1e-31) << x.name;
        EXPECT_NEAR(got[1], (3 + disc) / 2 * 1e-25, 1e-31) << x.name;
        EXPECT_TRUE(qt::sameBits(t.im[0], T(0)));
        // tiny: scaled by 2^-80 (32f) or 2^-600 (64f), the values scale
        Mat<T> small = randomMat<T>(4, 21u);
        // ldexp changes just the exponent, so the test matrix is the random one at another scale.
        // The square of an entry near 2^-80 or 2^-600 is below the smallest subnormal of its type.
        for (auto& row : small)
            for (auto& v : row) v = std::ldexp(v, sizeof(T) == 4 ? -80 : -600);
        const Outcome<T> os = run<T>(x, small);
        ASSERT_EQ(os.status, qelOk) << x.name;
        expectVectors(small, os, x.name + " tiny");
        // The square of an entry near 2^70 is 2^140, past the 32f range of 2^128, and near 2^540
        // it is 2^1080, past the 64f range of 2^1024. The entries themselves are representable.
        const int e = sizeof(T) == 4 ? 70 : 540;
        Mat<T> h = randomMat<T>(4, 17u);
        for (auto& row : h)
            for (auto& v : row) v = std::ldexp(v, e);
        const Outcome<T> oh = run<T>(x, h);
        ASSERT_EQ(oh.status, qelOk) << x.name;
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(oh.re[k]) && std::isfinite(oh.im[k])) << x.name;
        expectVectors(h, oh, x.name + " huge");
    }
}

// A tiny complex pair beside a zero eigenvalue in an O(1) matrix: the shifted
// 1x1 systems divide by |d|^2 that underflows to zero.
TYPED_TEST(GeneralVectors, TinyPairBesideZero) {
    using T = TypeParam;
    // c is representable in T but c * c is not: 1e-60 in 32f and 1e-400 in 64f both round to zero.
    // The two matrices have the eigenvalues 0, i c and -i c, with the zero on the first diagonal
    // position in one and on the last in the other.
    const T c = sizeof(T) == 4 ? T(1e-30) : T(1e-200);
    // transposes of [[0, 1, 1], [0, 0, -c], [0, c, 0]] and [[0, -c, 1], [c, 0, 1], [0, 0, 0]]
    const Mat<T> cases[] = {{{0, 0, 0}, {1, 0, c}, {1, -c, 0}}, {{0, c, 0}, {-c, 0, 0}, {1, 1, 0}}};
    for (const Export& x : exportsOf<T>())
        for (const Mat<T>& a : cases) {
            const Outcome<T> o = run<T>(x, a);
            ASSERT_EQ(o.status, qelOk) << x.name;
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    ASSERT_TRUE(std::isfinite(o.right[r][k]) && std::isfinite(o.left[r][k])) << x.name;
            expectVectors(a, o, x.name + " tiny pair");
        }
}

// Also for tiny and huge matrices, which run scaled: only the values the run
// found are scaled back, the others keep the caller's contents.
TYPED_TEST(GeneralVectors, NoConvergenceLeavesVectors) {
    using T = TypeParam;
    const T q = std::numeric_limits<T>::quiet_NaN();
    // The last row and column are zero apart from the 7, so that eigenvalue stands apart from the
    // NaN block and can be found although the block does not converge. Scaling by 2^e keeps the
    // NaNs and turns the 7 into 7 * 2^e.
    const Mat<T> bad = {{q, T(1), T(0), T(0)}, {T(1), q, T(1), T(0)}, {T(1), T(1), q, T(0)}, {T(0), T(0), T(0), T(7)}};
    const int tinyExp = sizeof(T) == 4 ? -70 : -600, hugeExp = sizeof(T) == 4 ? 40 : 300;
    for (const Export& x : exportsOf<T>())
        for (int e : {0, tinyExp, hugeExp}) {
            Mat<T> a = bad;
            for (auto& row : a)
                for (auto& v : row) v = std::ldexp(v, e);
            const Outcome<T> o = run<T>(x, a);
            EXPECT_EQ(o.status, qelErrNoConvergence) << x.name << " 2^" << e;
            EXPECT_TRUE(o.destUntouched) << x.name;
            EXPECT_EQ(o.re[3], std::ldexp(T(7), e)) << x.name << " 2^" << e;
            // The slots of the values not found must hold exactly -77. A step that scaled back all
            // four values would multiply these by a power of two as well and show up at the tiny
            // or huge exponent.
            for (int p = 0; p < 3; ++p) {
                EXPECT_EQ(o.re[p], T(kUntouched)) << x.name << " 2^" << e;
                EXPECT_EQ(o.im[p], T(kUntouched)) << x.name << " 2^" << e;
            }
            EXPECT_TRUE(o.guards);
        }
}

TYPED_TEST(GeneralVectors, CheckPrecedence) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    // One broken call. strided and pointer say which forms the row applies to, since stride errors
    // belong to one form and shift errors to the other. breakIt edits descriptors and n that are
    // valid beforehand. Where a row breaks several things at once, expect is the error that must
    // win: a null source with n = 0 reports the null pointer, and n = 0 with a zero row stride
    // reports the size.
    struct Row {
        const char* what;
        bool strided, pointer;
        QelResult expect;
        std::function<void(Desc& s, Desc& r, Desc& l, int& nulls, int& n)> breakIt;
    };
    // nulls: bit 0 buffer, 1 re, 2 im
    const std::vector<Row> rows = {
        {"null source first", true, true, qelErrNullPointer, [](Desc& s, Desc&, Desc& l, int&, int& n) { s.ptr = nullptr; l.ptr = nullptr; n = 0; }},
        {"null buffer", true, true, qelErrNullPointer, [](Desc&, Desc&, Desc&, int& z, int& n) { z = 1; n = 0; }},
        {"null im", true, true, qelErrNullPointer, [](Desc& s, Desc&, Desc&, int& z, int&) { z = 4; s.row = 0; s.shift = -e; }},
        {"null right", true, true, qelErrNullPointer, [](Desc&, Desc& r, Desc&, int&, int& n) { r.ptr = nullptr; n = -3; }},
        {"null left", true, true, qelErrNullPointer, [](Desc&, Desc&, Desc& l, int&, int&) { l.ptr = nullptr; }},
        {"order 0 before strides", true, true, qelErrBadSize, [](Desc& s, Desc&, Desc&, int&, int& n) { n = 0; s.row = 0; s.shift = 1; }},
        {"source stride", true, false, qelErrBadStride, [](Desc& s, Desc& r, Desc&, int&, int&) { s.row = 0; r.elem = 3; }},
        {"right elem stride 2", true, false, qelErrBadStride, [](Desc&, Desc& r, Desc&, int&, int&) { r.elem = 2; }},
        {"left row stride negative", true, false, qelErrBadStride, [](Desc&, Desc&, Desc& l, int&, int&) { l.row = -e; }},
        {"source shift", false, true, qelErrBadShift, [](Desc& s, Desc&, Desc&, int&, int&) { s.shift = -e; }},
        {"right shift", false, true, qelErrBadShift, [](Desc&, Desc& r, Desc&, int&, int&) { r.shift = 2; }},
        {"left shift", false, true, qelErrBadShift, [](Desc&, Desc&, Desc& l, int&, int&) { l.shift = -8; }},
    };
    for (const Export& x : exportsOf<T>())
        for (const Row& row : rows) {
            if (x.form == Form::S ? !row.strided : !row.pointer) continue;
            Operand<T> src(x.form, 1, 3, 3, qt::dense()), right(x.form, 1, 3, 3, qt::dense()),
                left(x.form, 1, 3, 3, qt::dense());
            src.fillRandom(5);
            right.fill([](int, int, int) { return T(kUntouched); });
            left.fill([](int, int, int) { return T(kUntouched); });
            // The descriptors are copies that breakIt may spoil. The operands stay intact, so the
            // destinations can still be read through right.at and left.at when r.ptr or l.ptr was
            // set to null.
            Desc s = desc(src), r = desc(right), l = desc(left);
            int nulls = 0, n = 3;
            row.breakIt(s, r, l, nulls, n);
            std::vector<T> buf(3 * 14, T(kUntouched)), re(3, T(kUntouched)), im(3, T(kUntouched));
            const QelResult st = x.call(s, r, l, nulls & 2 ? nullptr : re.data(), nulls & 4 ? nullptr : im.data(), n,
                                        nulls & 1 ? nullptr : buf.data());
            EXPECT_EQ(st, row.expect) << x.name << ": " << row.what;
            // A refused call must not have written anything first: the buffer, re and both
            // destinations still hold the fill value.
            for (T v : buf) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (T v : re) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(right.at(0, i, j), T(kUntouched)) << x.name << ": " << row.what;
                    EXPECT_EQ(left.at(0, i, j), T(kUntouched)) << x.name << ": " << row.what;
                }
        }
}

}  // namespace
