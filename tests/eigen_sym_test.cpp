// Symmetric eigenvalues and eigenvectors through the exports: every family,
// form and type against a Jacobi reference in long double, eigenvector
// residuals and orthogonality, the closed forms bit for bit, columns the
// tolerances would have dropped, failure outputs, check precedence, limits
// and the parallel split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fp_modes.h"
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

// A matrix is a vector of rows, read as m[row][column]; the helpers take the order from the number
// of rows, so a matrix must be square and may not be empty.
template <class T>
using Mat = std::vector<std::vector<T>>;

using Call = std::function<QelResult(const Desc& s, void* buf, const Desc& d, void* values, int n, int count)>;

// One row of the export table. The lambda in call gives exports of different shapes one signature,
// so a test can loop over them and ask the two flags what to expect.
struct Export {
    // The export's name without its qelm prefix, for example "EigenValuesSym_m_32f_P". It is the
    // key for named() and for the digest maps, so renaming a row breaks those lookups.
    std::string name;
    // vectors tells whether the export writes eigenvectors. If it does not, the destination handed
    // to call stays unused. array tells whether the count argument reaches the export.
    bool vectors, array;
    // The layout in which run() builds both operands. It has to agree with the QT_ARG macro that
    // the row's lambda uses to unpack the descriptors.
    Form form;
    Call call;
};

// tn is both stringized into the table name and pasted into the function name, so the two cannot
// drift apart. The lambda leaves the destination descriptor and the count unnamed, because this
// export takes neither.
#define VS(T, tn)                                                                                              \
    Export{"EigenValuesSym_m_" #tn, false, false, Form::S,                                                     \
           [](const Desc& s, void* b, const Desc&, void* v, int n, int) {                                     \
               return qelmEigenValuesSym_m_##tn(QT_ARG_MAT_S(const T, s), static_cast<T*>(b),                  \
                                                static_cast<T*>(v), n);                                        \
           }}
// The _P variants differ from the plain ones in the suffix, the Form and the QT_ARG macro. All
// three must change together, since the Form decides what the operand holds and the macro decides
// how it is passed.
#define VP(T, tn)                                                                                              \
    Export{"EigenValuesSym_m_" #tn "_P", false, false, Form::P,                                                \
           [](const Desc& s, void* b, const Desc&, void* v, int n, int) {                                     \
               return qelmEigenValuesSym_m_##tn##_P(QT_ARG_MAT_P(const T, s),                                  \
                                                    static_cast<T*>(b), static_cast<T*>(v), n);                \
           }}
// With vectors the destination goes between the buffer and the values. It is unpacked with T where
// the source is unpacked with const T.
#define VVS(T, tn)                                                                                             \
    Export{"EigenValuesVectorsSym_m_" #tn, true, false, Form::S,                                               \
           [](const Desc& s, void* b, const Desc& d, void* v, int n, int) {                                   \
               return qelmEigenValuesVectorsSym_m_##tn(QT_ARG_MAT_S(const T, s),                               \
                                                       static_cast<T*>(b), QT_ARG_MAT_S(T, d),                 \
                                                       static_cast<T*>(v), n);                                 \
           }}
#define VVP(T, tn)                                                                                             \
    Export{"EigenValuesVectorsSym_m_" #tn "_P", true, false, Form::P,                                          \
           [](const Desc& s, void* b, const Desc& d, void* v, int n, int) {                                   \
               return qelmEigenValuesVectorsSym_m_##tn##_P(QT_ARG_MAT_P(const T, s),                           \
                                                           static_cast<T*>(b), QT_ARG_MAT_P(T, d),             \
                                                           static_cast<T*>(v), n);                             \
           }}
// For arrays the count is passed last, after the order, and the values of the matrices lie one
// after another, n for each, as run() slices them.
#define VAS(T, tn)                                                                                             \
    Export{"EigenValuesSym_ma_" #tn, false, true, Form::S,                                                     \
           [](const Desc& s, void* b, const Desc&, void* v, int n, int c) {                                   \
               return qelmEigenValuesSym_ma_##tn(QT_ARG_MARR_S(const T, s),                                    \
                                                 static_cast<T*>(b), static_cast<T*>(v), n, c);                \
           }}
// The L form exists for arrays only, which is why the single-matrix macros above have no
// counterpart to it.
#define VAL(T, tn)                                                                                             \
    Export{"EigenValuesSym_ma_" #tn "_L", false, true, Form::L,                                                \
           [](const Desc& s, void* b, const Desc&, void* v, int n, int c) {                                   \
               return qelmEigenValuesSym_ma_##tn##_L(QT_ARG_MARR_L(const T, s), static_cast<T*>(b),            \
               static_cast<T*>(v), n, c);                                                                      \
           }}
#define VAP(T, tn)                                                                                             \
    Export{"EigenValuesSym_ma_" #tn "_P", false, true, Form::P,                                                \
           [](const Desc& s, void* b, const Desc&, void* v, int n, int c) {                                   \
               return qelmEigenValuesSym_ma_##tn##_P(QT_ARG_MARR_P(const T, s),                                \
                                                     static_cast<T*>(b), static_cast<T*>(v), n, c);            \
           }}
#define VVAS(T, tn)                                                                                            \
    Export{"EigenValuesVectorsSym_ma_" #tn, true, true, Form::S,                                               \
           [](const Desc& s, void* b, const Desc& d, void* v, int n, int c) {                                 \
               return qelmEigenValuesVectorsSym_ma_##tn(QT_ARG_MARR_S(const T, s),                             \
                                                        static_cast<T*>(b), QT_ARG_MARR_S(T, d),               \
                                                        static_cast<T*>(v), n, c);                             \
           }}
#define VVAL(T, tn)                                                                                            \
    Export{"EigenValuesVectorsSym_ma_" #tn "_L", true, true, Form::L,                                          \
           [](const Desc& s, void* b, const Desc& d, void* v, int n, int c) {                                 \
               return qelmEigenValuesVectorsSym_ma_##tn##_L(                                                  \
                   QT_ARG_MARR_L(const T, s), static_cast<T*>(b),                                              \
                   QT_ARG_MARR_L(T, d), static_cast<T*>(v), n, c);                                             \
           }}
#define VVAP(T, tn)                                                                                            \
    Export{"EigenValuesVectorsSym_ma_" #tn "_P", true, true, Form::P,                                          \
           [](const Desc& s, void* b, const Desc& d, void* v, int n, int c) {                                 \
               return qelmEigenValuesVectorsSym_ma_##tn##_P(QT_ARG_MARR_P(const T, s), static_cast<T*>(b),     \
                                                            QT_ARG_MARR_P(T, d),                               \
                                                            static_cast<T*>(v), n, c);                         \
           }}
// Ten exports for each type. A new export family has to be added here to reach the loops over
// exportsOf<T>(), and its name then also needs a digest, since the digest test asserts that it
// finds one.
#define ALL(T, tn) VS(T, tn), VP(T, tn), VVS(T, tn), VVP(T, tn), VAS(T, tn), VAL(T, tn), VAP(T, tn), \
                   VVAS(T, tn), VVAL(T, tn), VVAP(T, tn)

// Applies ALL to the element types, giving the tests exportsOf<T>() with the rows of one type.
QT_TYPED_TABLE(exportsOf, Export, ALL)
template <class T>
const Export& named(const std::string& n) {
    // For tests whose expectation belongs to one particular kernel; the name must be written as in
    // the table, type suffix included.
    return qt::rowNamed(exportsOf<T>(), n);
}

// What one call left behind, copied out of the strided operands so that tests can index by matrix,
// row and column whatever the form was.
template <class T>
struct Outcome {
    // The returned status is stored and not judged, because many tests expect a failure and then
    // look at the outputs.
    QelResult status;
    std::vector<std::vector<T>> values;  // per matrix
    // One matrix for each input, filled for the values-only exports too. There the entries are
    // still kUntouched, so check Export::vectors before reading them as eigenvectors.
    std::vector<Mat<T>> vectors;
    // True when the guard bytes around both the source and the destination survived the call.
    bool guards;
};

// Prefill for each output. It is exactly representable in float and double, so a plain equality
// comparison shows whether an element was written.
constexpr double kUntouched = -77.0;

// Packs the matrices into the export's form, calls it and unpacks the results. All matrices must
// have the order of the first one, and there must be at least one. A single-matrix export works on
// mats[0] and ignores the rest, so a test may pass the same list to every export and read index 0.
template <class T>
Outcome<T> run(const Export& x, const std::vector<Mat<T>>& mats, Gaps gs = qt::dense(), Gaps gd = qt::dense()) {
    const int n = int(mats[0].size()), count = int(mats.size());
    // Source and destination get different guard bytes, so bytes copied from one guard area into
    // the other would show up as damage.
    gs.guard = 0xA7;
    gd.guard = 0x5C;
    Operand<T> src(x.form, count, n, n, gs), dst(x.form, count, n, n, gd);
    src.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    dst.fill([](int, int, int) { return T(kUntouched); });
    // The work buffer takes n*n elements and the values n per matrix. The extra elements behind
    // them carry the sentinel, and the first of these is checked after the call for a write past
    // the end.
    std::vector<T> buffer(std::size_t(n) * n + 2, T(kUntouched)), values(std::size_t(n) * count + 2, T(kUntouched));
    Outcome<T> o;
    o.status = x.call(desc(src), buffer.data(), desc(dst), values.data(), n, count);
    EXPECT_EQ(buffer[std::size_t(n) * n], T(kUntouched));
    EXPECT_EQ(values[std::size_t(n) * count], T(kUntouched));
    for (int k = 0; k < count; ++k) {
        // Matrix k owns the values from k*n up to but not including (k+1)*n. With n = 3 and k = 1
        // those are the elements 3, 4 and 5.
        o.values.emplace_back(values.begin() + std::size_t(k) * n, values.begin() + std::size_t(k + 1) * n);
        Mat<T> v(n, std::vector<T>(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) v[i][j] = dst.at(k, i, j);
        o.vectors.push_back(v);
    }
    // Checked after the copies are taken; the verdict is returned instead of asserted, so the
    // caller decides whether it matters.
    o.guards = src.guardsIntact() && dst.guardsIntact();
    return o;
}

// Jacobi rotations in long double: the eigenvalues, descending.
template <class T>
std::vector<long double> jacobi(const Mat<T>& m) {
    // Works on a long double copy, so the reference carries the exact input values and its own
    // rounding stays well below what the tests measure wherever long double is wider than T.
    const int n = int(m.size());
    std::vector<std::vector<long double>> a(n, std::vector<long double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = m[i][j];
    // Cyclic sweeps over all pairs above the diagonal. Convergence normally ends the loop through
    // the test below; the limit of 100 ends it when rounding keeps the remainder above that
    // threshold.
    for (int sweep = 0; sweep < 100; ++sweep) {
        long double off = 0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) off += a[i][j] * a[i][j];
        // The threshold is absolute and applies to a sum of squares, so it suits entries of
        // moderate size. Couplings near 2^-130 have squares near 2^-260, below 1e-60, and the
        // sorted diagonal is then returned without a rotation. Tests with extreme scales compute
        // the reference from the unscaled matrix instead.
        if (off < 1e-60L) break;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                // A zero coupling needs no rotation, and the division by 2*a[p][q] below would not
                // be defined for it.
                if (a[p][q] == 0) continue;
                const long double th = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                // The smaller root of t*t + 2*th*t - 1 = 0, which keeps the angle within 45
                // degrees. For {{2, 1}, {1, 2}}: th = 0, so t = 1 and c = s = 0.7071, and the two
                // loops below turn the diagonal into 1 and 3 and the coupling into 0.
                const long double t = (th >= 0 ? 1 : -1) / (std::fabs(th) + std::sqrt(th * th + 1));
                const long double c = 1 / std::sqrt(t * t + 1), s = t * c;
                // First the columns, then the rows: together they form J'AJ, which keeps the
                // matrix symmetric and its eigenvalues unchanged. One loop without the other would
                // not be a similarity transform.
                for (int k = 0; k < n; ++k) {
                    // Both old values are saved first, because the second assignment needs the
                    // entry that the first one has just overwritten.
                    const long double kp = a[k][p], kq = a[k][q];
                    a[k][p] = c * kp - s * kq;
                    a[k][q] = s * kp + c * kq;
                }
                for (int k = 0; k < n; ++k) {
                    const long double pk = a[p][k], qk = a[q][k];
                    a[p][k] = c * pk - s * qk;
                    a[q][k] = s * pk + c * qk;
                }
            }
    }
    std::vector<long double> d(n);
    for (int i = 0; i < n; ++i) d[i] = a[i][i];
    // Sorting ascending through reverse iterators leaves the vector descending, the order in which
    // the exports return their values.
    std::sort(d.rbegin(), d.rend());
    return d;
}

// Symmetric, eigenvalues spread over about [1, 2n+1] so that no product
// test fails.
template <class T>
Mat<T> randomSymmetric(int n, unsigned seed) {
    // A fixed seed makes each matrix reproducible. The diagonal is at least 2n and the other
    // entries of a row add up to at most n - 1, so the eigenvalues are about n + 1 or larger: for
    // n = 3 the diagonal is at least 6, the rest of a row at most 2, and no value falls below
    // about 4.
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(n, std::vector<T>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) a[i][j] = a[j][i] = T(u(g) + (i == j ? 2.0 * n + 1 + i * 0.7 : 0.0));
    return a;
}

// Checks one decomposition against its input: the values against jacobi(), their order, and for
// vector exports the residual and orthonormality. It relies on vals[j] belonging to column j of v,
// and on a regular result, since a refused one may come back unsorted.
template <class T>
void expectDecomposition(const Export& x, const Mat<T>& a, const std::vector<T>& vals, const Mat<T>& v,
                         double tol) {
    const int n = int(a.size());
    const std::vector<long double> ref = jacobi(a);
    long double norm = 0;
    for (auto& row : a)
        for (T e : row) norm = std::max(norm, (long double)std::fabs(e) * n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(double(vals[i]), double(ref[i]), tol * double(norm)) << x.name << " " << i;
    // Not strictly descending, because repeated eigenvalues are legitimate input.
    for (int i = 0; i + 1 < n; ++i) EXPECT_GE(vals[i], vals[i + 1]) << x.name;
    // For values-only exports v holds nothing but the sentinel, so the checks below would fail on
    // it.
    if (!x.vectors) return;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            long double av = 0;
            for (int k = 0; k < n; ++k) av += (long double)a[i][k] * v[k][j];
            // Component i of A*v_j - lambda_j*v_j. The eigenvector's sign does not matter here, so
            // kernels that choose opposite signs both pass.
            EXPECT_NEAR(double(av - (long double)vals[j] * v[i][j]), 0.0, tol * double(norm)) << x.name;
        }
        for (int l = 0; l < n; ++l) {
            long double dot = 0;
            for (int k = 0; k < n; ++k) dot += (long double)v[k][j] * v[k][l];
            // The case j == l checks unit length and the others check orthogonality. The tolerance
            // grows with n but not with the norm, as the columns of V have length one at any scale
            // of A.
            EXPECT_NEAR(double(dot), j == l ? 1.0 : 0.0, tol * n) << x.name;
        }
    }
}

// Sets all kinds of gap at once, so the elements are neither adjacent in a row nor are rows or
// objects packed, and the pointer forms get a nonzero shift. Which of these applies depends on the
// form.
Gaps gapped() {
    Gaps g;
    g.elem = 1;
    g.row = 2;
    g.obj = 1;
    g.shift = 1;
    return g;
}

template <class T>
class EigenSymTyped : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
// Each TYPED_TEST below runs once for float and once for double. Expectations that differ between
// the two are chosen by sizeof(T) == 4.
TYPED_TEST_SUITE(EigenSymTyped, Types);

// The broad check: each export, dense and gapped, at small orders, including 1 and 2 and some
// above 8, on well-conditioned input that must succeed.
TYPED_TEST(EigenSymTyped, EveryFormMatchesTheReferenceWithOrthonormalVectors) {
    using T = TypeParam;
    // About 34 units of float epsilon and 45 of double epsilon, applied relative to the norm in
    // expectDecomposition().
    const double tol = sizeof(T) == 4 ? 4e-6 : 1e-14;
    for (const Export& x : exportsOf<T>())
        for (bool gaps : {false, true})
            for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 13}) {
                // Arrays get three matrices with neighbouring seeds, for example 124, 125 and 126
                // at n = 4. As they all differ, results stored under the wrong index would not
                // match their reference.
                const int count = x.array ? 3 : 1;
                std::vector<Mat<T>> mats;
                for (int k = 0; k < count; ++k) mats.push_back(randomSymmetric<T>(n, 31 * n + k));
                SCOPED_TRACE(x.name + " n=" + std::to_string(n) + (gaps ? " gapped" : ""));
                const Outcome<T> o = run(x, mats, gaps ? gapped() : qt::dense(), gaps ? gapped() : qt::dense());
                // Stops the test at the first bad status, since the outputs of a refused call may
                // be partial or unsorted.
                ASSERT_EQ(o.status, qelOk);
                EXPECT_TRUE(o.guards);
                for (int k = 0; k < count; ++k) expectDecomposition(x, mats[k], o.values[k], o.vectors[k], tol);
            }
}

TYPED_TEST(EigenSymTyped, DifficultSpectraConverge) {
    using T = TypeParam;
    const double tol = sizeof(T) == 4 ? 4e-6 : 1e-14;
    for (int n : {4, 7, 12}) {
        // zero diagonal, ones beside it: 2*cos(j*pi/(n+1)); repeated values
        Mat<T> path(n, std::vector<T>(n, T(0))), clustered = randomSymmetric<T>(n, 5);
        // For n = 4 the values are about 1.618, 0.618, -0.618 and -1.618, so pairs of equal
        // magnitude and opposite sign occur along with a zero diagonal.
        for (int i = 0; i + 1 < n; ++i) path[i][i + 1] = path[i + 1][i] = T(1);
        // The random content is overwritten completely; only the shape is kept. With the coupling
        // of 0.5 added below, the spectrum is 3.5, 2.5 and n - 2 times the value 3, so
        // eigenvectors of the repeated value are judged by residual and orthogonality, not by
        // direction.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) clustered[i][j] = i == j ? T(3) : T(0);
        clustered[0][1] = clustered[1][0] = T(0.5);
        for (const Export& x : exportsOf<T>())
            for (const Mat<T>* a : {&path, &clustered}) {
                // At n = 7, j = 4 gives 2*cos(pi/2) = 0, which would be answered with a singular
                // status instead of qelOk.
                if (a == &path && n % 2 == 1) continue;  // odd paths have eigenvalue 0: singular by design
                const Outcome<T> o = run<T>(x, {*a});
                ASSERT_EQ(o.status, qelOk) << x.name << " n=" << n;
                expectDecomposition(x, *a, o.values[0], o.vectors[0], tol);
            }
    }
}

// A tridiagonal matrix one of whose sweeps stops early at its second rotation
// from the end: the coupling that stop made negligible is the one cleared.
TYPED_TEST(EigenSymTyped, EarlyStoppedSweepsKeepTheEigenvalues) {
    using T = TypeParam;
    // d is the diagonal and e the couplings beside it. The couplings 0.00098 and 0.000055 are
    // small next to their neighbours, and it is the particular combination of values that leads to
    // the early stop, so replacing a number may lose the case.
    const double d[6] = {1.4, 1.1, 1.9, -2.5, 0.59, 2.6}, e[5] = {0.58, 0.00098, 0.000055, 0.91, 0.87};
    Mat<T> a(6, std::vector<T>(6, T(0)));
    for (int i = 0; i < 6; ++i) a[i][i] = T(d[i]);
    // The reference is computed from this matrix after conversion to T, so rounding the decimal
    // constants to float does not count as an error of the export.
    for (int i = 0; i < 5; ++i) a[i][i + 1] = a[i + 1][i] = T(e[i]);
    const double tol = sizeof(T) == 4 ? 4e-6 : 1e-14;
    for (const Export& x : exportsOf<T>()) {
        const Outcome<T> o = run<T>(x, {a});
        ASSERT_EQ(o.status, qelOk) << x.name;
        expectDecomposition(x, a, o.values[0], o.vectors[0], tol);
    }
}

// Closed forms and worked examples, bit for bit.
TEST(EigenSym, OrderTwoClosedFormsDescending) {
    // The input is {{a, b}, {b, d}}, followed by its eigenvalues in descending order.
    struct Case {
        double a, b, d;
        std::vector<double> values;
        // Single and array kernels may return different signs, so each has its own expectation. An
        // empty list means that the vectors of that case are not compared. In the first case
        // column 0 is (0, 1), the vector of the value 3 at position (1, 1).
        std::vector<double> vectorsSingle, vectorsArray;  // V row-major
    };
    // 1/sqrt(2), the component of the unit vectors of {{2, 1}, {1, 2}}.
    const double h = std::sqrt(0.5);
    const std::vector<Case> cases = {
        {1, 0, 3, {3, 1}, {-0.0, -1, 1, -0.0}, {}},
        {3, 0, 1, {3, 1}, {-1, 0, 0, -1}, {-1, 0, 0, -1}},
        {1, 0, 1, {1, 1}, {0, -1, 1, 0}, {}},
        // a negative trace: the pair and its columns turned to descending
        {-1, 0, -3, {-1, -3}, {-1, 0, 0, 1}, {}},
        {-2, 0, -1, {-1, -2}, {}, {0, -1, -1, 0}},
        {2, 0, -2, {2, -2}, {}, {}},
        {2, 1, 2, {3, 1}, {h, -h, h, h}, {}},
    };
    for (const Case& c : cases) {
        const Mat<double> m = {{c.a, c.b}, {c.b, c.d}};
        for (const Export& x : exportsOf<double>()) {
            SCOPED_TRACE(x.name + " " + std::to_string(c.a) + "," + std::to_string(c.d));
            const Outcome<double> o = run<double>(x, {m});
            ASSERT_EQ(o.status, qelOk);
            // Exact comparison: the inputs are small integers and the expected eigenvalues are
            // integers too, so no rounding allowance is made.
            EXPECT_EQ(o.values[0][0], c.values[0]);
            EXPECT_EQ(o.values[0][1], c.values[1]);
            const std::vector<double>& want = x.array ? c.vectorsArray : c.vectorsSingle;
            if (!x.vectors || want.empty()) continue;
            // Index i runs row by row, so i = 2 is row 1, column 0. The comparison is numeric,
            // which makes -0.0 in the expected list equal to 0.0.
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(o.vectors[0][i / 2][i % 2], want[i], 1e-15) << i;
        }
    }
    // a01 is used, a10 ignored; (1, 1; 1, 1) is singular and writes nothing
    for (const Export& x : exportsOf<double>()) {
        // With a01 = 1 the values are 3 + 1 and 3 - 1. Had the 7 below the diagonal taken part,
        // the larger value would not be 4.
        const Outcome<double> o = run<double>(x, {{{3, 1}, {7, 3}}});
        EXPECT_EQ(o.values[0][0], 4.0) << x.name;
        const Outcome<double> s = run<double>(x, {{{1, 1}, {1, 1}}});
        // The determinant is 1*1 - 1*1 = 0. At order 2 the refusal comes before any output, so the
        // sentinel must still be there.
        EXPECT_EQ(s.status, qelErrSingular) << x.name;
        EXPECT_EQ(s.values[0][0], kUntouched);
        EXPECT_EQ(s.vectors[0][0][0], kUntouched);
    }
}

// diag(1, 2^-24): the determinant lies between 2^-52 and 2^-23, and the
// largest entry is 1, so each kernel's own bound decides.
TEST(EigenSym, OrderTwoDeterminantBoundsPerKernel32f) {
    // Exactly representable in float, so the determinant 1 * 2^-24 involves no rounding and the
    // outcome depends on the kernel's bound alone.
    const float t = std::ldexp(1.0f, -24);
    const Mat<float> m = {{1, 0}, {0, t}};
    Gaps wide = qt::dense();
    // A gap between elements is enough to leave the dense array kernel, and with it the smaller
    // bound that accepts this matrix.
    wide.elem = 1;
    struct Case {
        std::string name;
        // Only the source operand receives the wide gaps; the destination keeps the dense default
        // of run().
        bool wideElems;
        QelResult want;
    };
    for (const Case& c : std::vector<Case>{{"EigenValuesSym_m_32f", false, qelErrSingular},
                                           {"EigenValuesSym_ma_32f", false, qelOk},
                                           {"EigenValuesSym_ma_32f", true, qelErrSingular},
                                           {"EigenValuesSym_ma_32f_L", false, qelErrSingular},
                                           {"EigenValuesSym_ma_32f_P", false, qelErrSingular},
                                           {"EigenValuesVectorsSym_ma_32f", false, qelErrSingular}}) {
        const Outcome<float> o = run<float>(named<float>(c.name), {m}, c.wideElems ? wide : qt::dense());
        EXPECT_EQ(o.status, c.want) << c.name << (c.wideElems ? " wide" : "");
    }
    // In double 2^-24 is far above the epsilon of 2^-52, so the same matrix is regular.
    EXPECT_EQ(run<double>(named<double>("EigenValuesSym_m_64f"), {{{1, 0}, {0, double(t)}}}).status, qelOk);
}

TYPED_TEST(EigenSymTyped, ProductTestAndItsOutputs) {
    using T = TypeParam;
    // diag(1, 0, 2): the product of the eigenvalues is exactly 0, and the diagonal is deliberately
    // not in descending order, which makes it visible whether the sort ran before the refusal.
    const Mat<T> d102 = {{1, 0, 0}, {0, 0, 0}, {0, 0, 2}};
    for (const Export& x : exportsOf<T>()) {
        const Outcome<T> o = run<T>(x, {d102});
        SCOPED_TRACE(x.name);
        // Unlike order 2, a refused matrix of order 3 still has its values written, and the
        // comparisons below depend on that.
        EXPECT_EQ(o.status, qelErrSingular);
        // sorted with its columns where the test comes after the sort (one
        // matrix with vectors), unsorted in diagonal order otherwise
        const bool sortedFirst = x.vectors && !x.array;
        const std::vector<T> want = sortedFirst ? std::vector<T>{2, 1, 0} : std::vector<T>{1, 0, 2};
        EXPECT_EQ(o.values[0], want);
        // The value 1 belongs to the first unit vector, so row 0 of V holds the 1 in the column
        // where that value ended up: column 1 after the sort (2, 1, 0), column 0 in the order (1,
        // 0, 2).
        if (x.vectors) EXPECT_EQ(o.vectors[0][0][sortedFirst ? 1 : 0], T(1));
    }
    // the 32f general-stride eigenvector kernel tests before it sorts
    const Outcome<float> g = run<float>(named<float>("EigenValuesVectorsSym_m_32f"), {{{1, 0, 0}, {0, 0, 0}, {0, 0, 2}}},
                                        gapped(), gapped());
    EXPECT_EQ(g.status, qelErrSingular);
    // The same export with dense operands returns {2, 1, 0} for this matrix, so callers cannot
    // rely on an order after a singular status.
    EXPECT_EQ(g.values[0], (std::vector<float>{1, 0, 2}));
    // a matrix whose largest entry is 1 meets the bound as it stands: a
    // product of 2^-24 is singular in 32f only; a small well-conditioned one
    // is judged at its scale
    const Mat<T> tinyValue = {{1, 0, 0}, {0, 1, 0}, {0, 0, std::ldexp(T(1), -24)}};
    // The plain product 0.004^3 is 6.4e-8 and lies below the float epsilon of about 1.2e-7.
    // Relative to the largest entry the product is 1, so the matrix must be accepted.
    const Mat<T> small = {{T(0.004), 0, 0}, {0, T(0.004), 0}, {0, 0, T(0.004)}};
    for (const Export& x : exportsOf<T>()) {
        EXPECT_EQ(run<T>(x, {tinyValue}).status, sizeof(T) == 4 ? qelErrSingular : qelOk) << x.name;
        EXPECT_EQ(run<T>(x, {small}).status, qelOk) << x.name;
    }
}

// Values whose plain running product leaves the range decide by the exact
// product: diag(2^-s, 2^-s, 2^s, 2^s) padded with ones (32f 2^100, 64f
// 2^350 at orders 4 to 8) has product 1, and its eigenvalues come back;
// products exactly at, and just below or above, the bound with tiny and huge
// factors decide as the exact product does.
TYPED_TEST(EigenSymTyped, ProductOfValuesOutOfTheRange) {
    using T = TypeParam;
    // numeric_limits digits is 24 or 53, which gives eb = -23 or -52. In 32f two factors of 2^-100
    // make 2^-200, far below the smallest subnormal, so a running product would be lost as zero.
    const int s = sizeof(T) == 4 ? 100 : 350, eb = -std::numeric_limits<T>::digits + 1;  // eps = 2^eb
    struct Case {
        // Powers of two keep the products exact, and so the comparison with the bound has no
        // rounding in it. The diagonal order matters: it decides which partial products leave the
        // range first.
        std::vector<int> exps;  // diagonal exponents, the rest ones
        bool singular;
    };
    const std::vector<Case> cases = {
        {{-s, -s, s, s}, false},
        {{s, s, -s, -s}, false},
        {{-s, s, -s, s}, false},
        {{-s, -s, -s, s, s}, true},         // 2^-s
        {{-s, -s, s, s + eb}, true},        // exactly eps
        {{-s, -s, s, s + eb + 1}, false},   // 2 eps
    };
    for (int n = 4; n <= 8; ++n)
        for (const Case& c : cases) {
            // A case needs at least as many diagonal places as it has exponents, so the cases with
            // five or fewer places are skipped where the order is too small, and padded with ones
            // where it is larger.
            if (int(c.exps.size()) > n) continue;
            Mat<T> a(n, std::vector<T>(n, T(0)));
            for (int i = 0; i < n; ++i) a[i][i] = i < int(c.exps.size()) ? std::ldexp(T(1), c.exps[i]) : T(1);
            for (const Export& x : exportsOf<T>()) {
                // Two copies, so that arrays have to carry the decision over to a second object.
                // The single exports use just the first copy.
                const Outcome<T> o = run<T>(x, {a, a});
                EXPECT_EQ(o.status, c.singular ? qelErrSingular : qelOk) << x.name << " order " << n << " " << c.exps[0];
                // For a singular case the status is all that is compared here, as its outputs may
                // be unsorted.
                if (c.singular || o.status != qelOk) continue;
                std::vector<T> want;
                for (int i = 0; i < n; ++i) want.push_back(a[i][i]);
                std::sort(want.rbegin(), want.rend());
                // Exact comparison: the matrix is diagonal, so its eigenvalues are its own
                // entries, and any scaling on the way must be undone without loss. Arrays are read
                // at index 1, the second copy.
                EXPECT_EQ(o.values[x.array ? 1 : 0], want) << x.name << " order " << n;
            }
        }
}

TYPED_TEST(EigenSymTyped, NaNEndsWithoutConvergence) {
    using T = TypeParam;
    Mat<T> a = randomSymmetric<T>(4, 3);
    // Set on both sides of the diagonal, so a kernel meets it whichever triangle it reads. The
    // iteration has to end with a status instead of running on, although no comparison with a NaN
    // is true.
    a[1][2] = a[2][1] = std::numeric_limits<T>::quiet_NaN();
    for (const Export& x : exportsOf<T>()) EXPECT_EQ(run<T>(x, {a}).status, qelErrNoConvergence) << x.name;
}

// Columns whose entries below the subdiagonal the tolerances would drop are
// still reduced.
TYPED_TEST(EigenSymTyped, SmallOffDiagonalEntriesReachTheResult) {
    using T = TypeParam;
    // The constants differ by type because the couplings are placed around the precision of T.
    // Take {{1, 0, t}, {0, 1, 0}, {t, 0, 1}} with t = 1/8192: t*t = 2^-26 disappears next to 1 in
    // float, yet the eigenvalues are 1 + t, 1 and 1 - t.
    std::vector<Mat<T>> cases;
    if constexpr (sizeof(T) == 8) {
        cases.push_back({{0, 1, 1e-8}, {1, 0, 0}, {1e-8, 0, 1}});
        cases.push_back({{2, 0, 1.86e-9, 2.98e-8}, {0, -1, 0, 0}, {1.86e-9, 0, 1, 0}, {2.98e-8, 0, 0, 1}});
        cases.push_back({{1, 0, T(1) / 8192}, {0, 1, 0}, {T(1) / 8192, 0, 1}});
    } else {
        cases.push_back({{1, 0, 2e-4f}, {0, 2, 0}, {2e-4f, 0, 1}});
        cases.push_back({{1, 0, 1.0f / 8192}, {0, 1, 0}, {1.0f / 8192, 0, 1}});
        cases.push_back({{2, 1, 0.0003f}, {1, 3, 0}, {0.0003f, 0, 4}});
        cases.push_back({{1, 0.0001f, 0.0001f, 0.0001f}, {0.0001f, 2, 0, 0}, {0.0001f, 0, 3, 0}, {0.0001f, 0, 0, 4}});
    }
    // Less than two epsilon of T, tighter than in the tests above. Dropping t = 1/8192 would shift
    // a value by 1.2e-4, while the allowance in 32f is 2e-7 times the norm 3, that is 6e-7.
    const double tol = sizeof(T) == 4 ? 2e-7 : 4e-16;
    for (const Mat<T>& a : cases)
        for (const Export& x : exportsOf<T>()) {
            const Outcome<T> o = run<T>(x, {a});
            ASSERT_EQ(o.status, qelOk) << x.name;
            expectDecomposition(x, a, o.values[0], o.vectors[0], tol);
        }
}

TYPED_TEST(EigenSymTyped, ArraysStopAtTheFirstFailingMatrix) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        // Orders 2, 3 and 5 are used because order 2 has its own closed form and writes nothing on
        // refusal, unlike the larger orders.
        for (int n : {2, 3, 5}) {
            // A zero matrix between two regular ones: singular at any order, with work on either
            // side of it to compare.
            std::vector<Mat<T>> mats = {randomSymmetric<T>(n, 1), Mat<T>(n, std::vector<T>(n, T(0))),
                                        randomSymmetric<T>(n, 2)};
            const Outcome<T> o = run(x, mats);
            SCOPED_TRACE(x.name + " n=" + std::to_string(n));
            EXPECT_EQ(o.status, qelErrSingular);
            // Shows that the first matrix was finished: its values are distinct and descending,
            // while untouched elements would all be equal.
            EXPECT_GT(o.values[0][0], o.values[0][n - 1]);
            // The matrix after the failing one must not be processed. What the failing one itself
            // leaves behind is not checked here.
            for (T v : o.values[2]) EXPECT_EQ(v, T(kUntouched));
            if (x.vectors)
                for (auto& row : o.vectors[2])
                    for (T v : row) EXPECT_EQ(v, T(kUntouched));
        }
    }
}

// Fixes which error wins when several arguments are bad. Most rows break one rule or two at once,
// and the expected code names the check that has to come first.
TEST(EigenSym, CheckPrecedence) {
    float src[16] = {1}, buf[16], val[4], vec[16];
    const float* ps[16];
    float* pv[16];
    for (int i = 0; i < 16; ++i) {
        // Pointer lists for the P and L forms, each entry addressing one consecutive element. The
        // const list serves as source and the other as destination.
        ps[i] = src + i;
        pv[i] = vec + i;
    }
    // got is filled by the call itself, so all calls have run by the time the loop below compares
    // them.
    struct Case {
        const char* what;
        QelResult got, want;
    };
    // The strides are in bytes, so 8 and 4 describe a dense 2x2 float matrix and 6 is no multiple
    // of the element size. In "order before stride" both the stride 6 and the order 0 are bad, and
    // the order is reported. An object stride of 0 is refused even with a count of 1, and the last
    // row shows that a null buffer is caught before any of the 100000 objects is touched.
    const Case cases[] = {
        {"null buffer, order 1", qelmEigenValuesSym_m_32f(src, 8, 4, nullptr, val, 1), qelErrNullPointer},
        {"null before order", qelmEigenValuesSym_m_32f(src, 8, 4, buf, nullptr, 0), qelErrNullPointer},
        {"order before stride", qelmEigenValuesSym_m_32f(src, 6, 4, buf, val, 0), qelErrBadSize},
        {"row stride 6", qelmEigenValuesSym_m_32f(src, 6, 4, buf, val, 2), qelErrBadStride},
        {"elem stride -4", qelmEigenValuesSym_m_32f(src, 8, -4, buf, val, 2), qelErrBadStride},
        {"shift 2", qelmEigenValuesSym_m_32f_P(ps, 2, buf, val, 2), qelErrBadShift},
        {"vectors null dst", qelmEigenValuesVectorsSym_m_32f(src, 8, 4, buf, nullptr, 8, 4, val, 2), qelErrNullPointer},
        {"vectors dst stride", qelmEigenValuesVectorsSym_m_32f(src, 8, 4, buf, vec, 8, 2, val, 2), qelErrBadStride},
        {"vectors dst shift", qelmEigenValuesVectorsSym_m_32f_P(ps, 0, buf, pv, -8, val, 2), qelErrBadShift},
        {"ma order before count", qelmEigenValuesSym_ma_32f(src, 16, 8, 4, buf, val, 0, 0), qelErrBadSize},
        {"ma count before stride", qelmEigenValuesSym_ma_32f(src, 0, 8, 4, buf, val, 2, 0), qelErrBadCount},
        {"ma obj stride, count 1", qelmEigenValuesSym_ma_32f(src, 0, 8, 4, buf, val, 2, 1), qelErrBadStride},
        {"L shift before stride", qelmEigenValuesSym_ma_32f_L(ps, 2, 0, 4, buf, val, 2, 1), qelErrBadShift},
        {"P obj stride", qelmEigenValuesSym_ma_32f_P(ps, 0, 6, buf, val, 2, 1), qelErrBadStride},
        {"vectors ma order first", qelmEigenValuesVectorsSym_ma_32f(src, 16, 8, 4, buf, vec, 16, 8, 4, val, 0, 0),
         qelErrBadSize},
        {"vectors ma dst obj", qelmEigenValuesVectorsSym_ma_32f(src, 16, 8, 4, buf, vec, 0, 8, 4, val, 2, 1),
         qelErrBadStride},
        {"vectors L shift before stride",
         qelmEigenValuesVectorsSym_ma_32f_L(ps, 2, 0, 4, buf, pv, 0, 8, 4, val, 2, 1), qelErrBadShift},
        {"vectors P dst obj", qelmEigenValuesVectorsSym_ma_32f_P(ps, 0, 16, buf, pv, 0, -16, val, 2, 1),
         qelErrBadStride},
        {"vectors P null buffer", qelmEigenValuesVectorsSym_ma_32f_P(ps, 0, 16, nullptr, pv, 0, 16, val, 2, 100000),
         qelErrNullPointer},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TYPED_TEST(EigenSymTyped, LimitsAndTheParallelSplit) {
    using T = TypeParam;
    const std::string tn = sizeof(T) == 4 ? "32f" : "64f";
    // One threshold: the export, whether the operands have element gaps, the order of the matrices
    // and the largest count that still runs without asking for threads.
    struct L {
        std::string name;
        bool wide;
        int order, atLimit;
    };
    // The limits depend on type, form, density and order together. The L form in 32f, for example,
    // allows 2000 dense matrices of order 4 but 1000 gapped ones.
    const std::vector<L> limits = {
        {"EigenValuesSym_ma_" + tn, false, 4, 1000},
        {"EigenValuesSym_ma_" + tn + "_L", false, 4, sizeof(T) == 4 ? 2000 : 1000},
        {"EigenValuesSym_ma_" + tn + "_L", true, 4, 1000},
        {"EigenValuesSym_ma_" + tn + "_P", false, 4, 1000},
        {"EigenValuesVectorsSym_ma_" + tn, false, 3, 80},
        {"EigenValuesVectorsSym_ma_" + tn + "_P", false, 3, 80},
    };
    Gaps wide = qt::dense();
    wide.elem = 1;
    // Each limit is tried at exactly its value and one above it, which pins the comparison in the
    // export to "greater than".
    for (const L& l : limits)
        for (int count : {l.atLimit, l.atLimit + 1}) {
            std::vector<Mat<T>> mats(count, randomSymmetric<T>(l.order, 9));
            qt::core::ScopedThreads threads(4);
            // Set to zero right before the call, so that the number read afterwards belongs to
            // this call alone.
            qt::core::resetCounts();
            const Outcome<T> o = run(named<T>(l.name), mats, l.wide ? wide : qt::dense(), l.wide ? wide : qt::dense());
            EXPECT_EQ(o.status, qelOk);
            // The query count stands for the decision to split: none at the limit, exactly one
            // above it. With the limit 80, a count of 80 must give 0 and 81 must give 1.
            EXPECT_EQ(qt::core::threadQueries(), count > l.atLimit ? 1 : 0) << l.name << " " << count;
        }
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        for (int n : {3, 6}) {
            const int count = 3501;  // above every limit at order 3
            std::vector<Mat<T>> mats;
            // Seeds repeat after 17 matrices, so neighbouring objects differ and a slice that
            // starts at the wrong object gives different bits.
            for (int k = 0; k < count; ++k) mats.push_back(randomSymmetric<T>(n, k % 17));
            Outcome<T> one, many;
            {
                // The braces end the thread setting before the next one begins, so the two runs
                // differ in the number of threads and in nothing else.
                qt::core::ScopedThreads threads(1);
                one = run(x, mats);
            }
            {
                qt::core::ScopedThreads threads(6);
                many = run(x, mats);
            }
            ASSERT_EQ(one.status, qelOk);
            ASSERT_EQ(many.status, qelOk);
            for (int k = 0; k < count; ++k) {
                // Compared as bits, not within a tolerance: splitting must not change which
                // arithmetic an object goes through.
                for (int i = 0; i < n; ++i) ASSERT_EQ(qt::bits(one.values[k][i]), qt::bits(many.values[k][i]));
                if (x.vectors)
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j)
                            ASSERT_EQ(qt::bits(one.vectors[k][i][j]), qt::bits(many.vectors[k][i][j]));
            }
            // a failing matrix in the first slice: the others still complete
            mats[1] = Mat<T>(n, std::vector<T>(n, T(0)));
            qt::core::ScopedThreads threads(6);
            const Outcome<T> f = run(x, mats);
            EXPECT_EQ(f.status, qelErrSingular) << x.name;
            // Object 2 shares the slice of the failing object 1 and comes after it, so it is never
            // started.
            EXPECT_EQ(f.values[2][0], T(kUntouched));
            // The last object belongs to a different slice, which runs to its end and must give
            // the same bits as the single-threaded run, although the call as a whole reports the
            // error.
            EXPECT_EQ(qt::bits(f.values[count - 1][0]), qt::bits(one.values[count - 1][0]));
        }
    }
}


// ---- accuracy of the eigenvectors, scaled inputs --------------------------

// The three measures of one decomposition, each in units of order*eps (times
// the largest entry for values and residuals): values against the reference
// (sorted, since a singular matrix may come back unsorted), the residual
// |A v - lambda v| of every column and the distance of V'V from I.
struct Quality {
    // The last two stay 0 when no vectors are measured, so worst() then reflects the values alone.
    double values = 0, residual = 0, orthogonality = 0;
    // The single number compared with a limit. A result of 16 means an error of 16 * order * eps,
    // relative to the largest entry for values and residuals.
    double worst() const { return std::max(values, std::max(residual, orthogonality)); }
};

// Measures without asserting, so callers choose the limit. When the export was given a * scale, a
// and ref stay unscaled and scale undoes the factor on the returned values; the vectors need no
// correction because scaling a matrix does not change them.
template <class T>
Quality quality(const Mat<T>& a, const std::vector<long double>& ref, std::vector<T> vals, const Mat<T>& v,
                bool vectors, long double scale = 1) {
    const int n = int(a.size());
    const long double eps = std::numeric_limits<T>::epsilon();
    long double norm = 0;
    for (auto& row : a)
        for (T e : row) norm = std::max(norm, (long double)std::fabs(e));
    // Avoids a division by zero for the zero matrix.
    if (norm == 0) norm = 1;
    // One unit of error. For order 4 in float with a largest entry of 2 it is 4 * 1.19e-7 * 2,
    // about 9.5e-7.
    const long double unit = n * eps * norm;
    Quality q;
    std::vector<long double> lam(vals.begin(), vals.end());
    // Divided in long double, where the scaled values fit; with a power of two as scale the
    // division adds no rounding.
    for (long double& l : lam) l /= scale;
    // A sorted copy serves the comparison with ref, while lam keeps the returned order, because
    // lam[j] must stay paired with column j in the residual below.
    std::vector<long double> sorted = lam;
    std::sort(sorted.rbegin(), sorted.rend());
    for (int i = 0; i < n; ++i) q.values = std::max(q.values, double(std::fabs(sorted[i] - ref[i]) / unit));
    if (!vectors) return q;
    for (int j = 0; j < n; ++j) {
        long double r2 = 0;
        for (int i = 0; i < n; ++i) {
            long double av = 0;
            for (int k = 0; k < n; ++k) av += (long double)a[i][k] * v[k][j];
            av -= lam[j] * v[i][j];
            r2 += av * av;
        }
        // The Euclidean length of the residual of column j. The worst column counts, so a single
        // mixed-up pair of vectors is not averaged away.
        q.residual = std::max(q.residual, double(std::sqrt(r2) / unit));
        for (int l = 0; l < n; ++l) {
            long double dot = 0;
            for (int k = 0; k < n; ++k) dot += (long double)v[k][j] * v[k][l];
            // Measured in order*eps without the norm, since V'V is near the identity whatever the
            // size of A.
            q.orthogonality = std::max(q.orthogonality, double(std::fabs(dot - (j == l ? 1 : 0)) / (n * eps)));
        }
    }
    return q;
}

// Diagonal but for one to three tiny couplings between rows at least two
// apart, with repeated diagonal values.
template <class T>
Mat<T> nearlyDiagonal(int n, std::mt19937& g) {
    // Few distinct values, with 1 appearing three times, so most matrices have repeated
    // eigenvalues that the tiny couplings barely separate.
    static const double diag[8] = {1, 1, 2, -1, 3, 1, -2, 2};
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(n, std::vector<T>(n, T(0)));
    for (int i = 0; i < n; ++i) a[i][i] = T(diag[g() % 8]);
    // The squares of these couplings are about 1e-8 and 1e-16, below the epsilon of their type, so
    // next to a diagonal of size 1 they vanish from a sum of squares.
    const double tiny = sizeof(T) == 4 ? 1e-4 : 1e-8;
    // The limit of one to three is drawn anew on each pass, which also advances the generator;
    // rewriting the condition would change all matrices made after this one. The counter c bounds
    // the search, because at small orders many pairs are rejected: at n = 3 just 2 of the 9 index
    // pairs are far enough apart.
    for (int c = 0, made = 0; made < 1 + int(g() % 3) && c < 100; ++c) {
        const int i = int(g() % n), j = int(g() % n);
        // Neighbouring rows are skipped so that the coupling lies outside the tridiagonal band and
        // has to be removed by the reduction.
        if (std::abs(i - j) < 2) continue;
        a[i][j] = a[j][i] = T(u(g) * tiny);
        ++made;
    }
    return a;
}

// Dense and graded: a(i, j) = r * 10^-(i+j), r uniform in [-1, 1].
template <class T>
Mat<T> graded(int n, std::mt19937& g) {
    // At order 4 the entries shrink from size 1 at the top left to at most 1e-6 at the bottom
    // right, so the eigenvalues span many magnitudes.
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(n, std::vector<T>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) a[i][j] = a[j][i] = T(u(g) * std::pow(10.0, -(i + j)));
    return a;
}

// No diagonal shift, so the eigenvalues take both signs and may lie near zero. The digest test
// builds its matrices with this function too, so another order of draws or another formula changes
// the digests.
template <class T>
Mat<T> denseUniform(int n, std::mt19937& g) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(n, std::vector<T>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) a[i][j] = a[j][i] = T(u(g));
    return a;
}

// Every eigenvector kernel (each export dense and with gaps, which reach the
// general-stride kernels) on nearly diagonal, graded and dense matrices: the
// values, the residual of every column and the orthogonality of V stay at
// rounding level. A singular status (the product test) still leaves the
// complete decomposition, so it is checked too.
TYPED_TEST(EigenSymTyped, VectorsOfNearlyDiagonalGradedAndDenseMatrices) {
    using T = TypeParam;
    // A family of matrices: its generator, how many to make, and the range of orders, both ends
    // included.
    struct Class {
        const char* name;
        Mat<T> (*make)(int, std::mt19937&);
        int count, lo, hi;
    };
    // The orders start at 3 because a refused matrix of order 2 writes nothing, while the check
    // below also inspects the results of singular ones. The families make 1700 matrices together.
    const Class classes[] = {{"nearly diagonal", nearlyDiagonal<T>, 900, 3, 12},
                             {"graded", graded<T>, 600, 3, 8},
                             {"dense", denseUniform<T>, 200, 3, 16}};
    std::vector<Mat<T>> mats;
    std::vector<std::string> names;
    // One generator runs through all families, so each matrix depends on the draws before it;
    // changing a count or a range changes every matrix that follows.
    std::mt19937 g(2024);
    for (const Class& c : classes)
        for (int i = 0; i < c.count; ++i) {
            mats.push_back(c.make(c.lo + int(g() % (c.hi - c.lo + 1)), g));
            names.push_back(c.name);
        }
    // Computed once for each matrix, as each reference is used by all vector exports in both
    // layouts.
    std::vector<std::vector<long double>> refs;
    for (const Mat<T>& a : mats) refs.push_back(jacobi(a));
    for (const Export& x : exportsOf<T>()) {
        if (!x.vectors) continue;
        for (bool gaps : {false, true}) {
            // Failures are counted and the first one is described, so a broken kernel gives one
            // message per layout instead of hundreds.
            int failures = 0;
            std::string first;
            for (std::size_t m = 0; m < mats.size(); ++m) {
                const Outcome<T> o = gaps ? run<T>(x, {mats[m]}, gapped(), gapped()) : run<T>(x, {mats[m]});
                const Quality q = quality(mats[m], refs[m], o.values[0], o.vectors[0], true);
                // A status such as qelErrNoConvergence counts as a failure even if the numbers
                // look right. The limit of 64 units leaves room for the graded and repeated
                // spectra.
                const bool ok = (o.status == qelOk || o.status == qelErrSingular) && q.worst() <= 64;
                if (!ok && failures++ == 0)
                    first = names[m] + " #" + std::to_string(m) + " n=" + std::to_string(mats[m].size()) +
                            " status " + std::to_string(o.status) + " residual " + std::to_string(q.residual) +
                            " values " + std::to_string(q.values) + " orthogonality " + std::to_string(q.orthogonality);
            }
            EXPECT_EQ(failures, 0) << x.name << (gaps ? " gapped" : "") << ", first: " << first;
        }
    }
}

// The cases that a sweep ending early at a tiny but nonzero radius broke:
// two columns came out as mixtures of the eigenvectors of two eigenvalues.
TEST(EigenSym, SweepsRunOnThroughTinyRadii) {
    // The couplings are given as hexadecimal literals because the behaviour depends on their exact
    // bits; a decimal rewrite could lose the case.
    Mat<double> a64(11, std::vector<double>(11, 0.0));
    const double d64[11] = {1, -1, 2, 2, -1, -2, -2, 1, 3, 1, -1};
    for (int i = 0; i < 11; ++i) a64[i][i] = d64[i];
    a64[0][9] = a64[9][0] = -0x1.5c2d3f2fca4ddp-21;
    a64[3][7] = a64[7][3] = -0x1.54b2c326abc42p-28;
    a64[3][10] = a64[10][3] = 0x1.7c1a2032ed5b2p-27;
    // A graded 4x4 matrix, from about 0.5 at the top left down to about 3e-7 at the bottom right.
    const Mat<double> g64 = {
        {-0x1.0dd44770f82cep-1, -0x1.9d09d4506ce67p-8, 0x1.15b9457b4edc4p-7, 0x1.5133badb6cd9ap-13},
        {-0x1.9d09d4506ce67p-8, -0x1.c5fe86ed5ee15p-16, 0x1.8f8b9a21e62bdp-12, -0x1.9387f35d9d8eep-14},
        {0x1.15b9457b4edc4p-7, 0x1.8f8b9a21e62bdp-12, 0x1.5eb9befcc1663p-14, 0x1.601b084e826fap-18},
        {0x1.5133badb6cd9ap-13, -0x1.9387f35d9d8eep-14, 0x1.601b084e826fap-18, 0x1.3b5613544a0d7p-22}};
    Mat<float> a32(7, std::vector<float>(7, 0.0f));
    const float d32[7] = {1, 1, 2, -2, 1, 2, 1};
    for (int i = 0; i < 7; ++i) a32[i][i] = d32[i];
    a32[1][4] = a32[4][1] = 0x1.3382b6p-12f;
    a32[1][6] = a32[6][1] = 0x1.5a82dep-13f;
    // A generic lambda, so one body serves both types; T is taken from the matrix elements.
    auto check = [](const auto& a) {
        using T = std::decay_t<decltype(a[0][0])>;
        const std::vector<long double> ref = jacobi(a);
        for (const Export& x : exportsOf<T>()) {
            if (!x.vectors) continue;
            const Outcome<T> o = run<T>(x, {a});
            const Quality q = quality(a, ref, o.values[0], o.vectors[0], true);
            // The product of the values may be small enough to be refused. At these orders the
            // decomposition is still written, so it is measured under either status.
            EXPECT_TRUE(o.status == qelOk || o.status == qelErrSingular) << x.name;
            EXPECT_LE(q.worst(), 16) << x.name << " n=" << a.size() << " residual " << q.residual;
        }
    };
    check(a64);
    check(g64);
    check(a32);
}

// 32f columns whose entries below the diagonal are all subnormal: the array
// kernels' stored reflector keeps its bits, so they agree with the rest.
TEST(EigenSym, SubnormalColumnsKeepTheEigenvalues) {
    // 2^-130 lies below 2^-126, the smallest normal float, so t and its small multiples used here
    // are subnormal, and their squares are zero in float.
    const float t = 0x1p-130f;
    const std::vector<Mat<float>> cases = {
        {{1, -0x1.1298p-136f, 0x1.92cp-139f}, {-0x1.1298p-136f, 2, -0x1.e354p-134f}, {0x1.92cp-139f, -0x1.e354p-134f, 1}},
        {{2, 3 * t, -5 * t}, {3 * t, 1, 0}, {-5 * t, 0, 3}},
        {{1, 0, t, -t}, {0, 4, 7 * t, 0}, {t, 7 * t, 2, 0}, {-t, 0, 0, 3}},
        {{-3, t, t, t, t}, {t, 2, t, t, t}, {t, t, 1, t, t}, {t, t, t, 5, t}, {t, t, t, t, 4}},
    };
    for (const Mat<float>& a : cases) {
        const int n = int(a.size());
        // Couplings this small cannot move an eigenvalue of size 1 by anything float can show, so
        // the expected values are simply the sorted diagonal.
        std::vector<float> want(n);
        for (int i = 0; i < n; ++i) want[i] = a[i][i];
        std::sort(want.rbegin(), want.rend());
        for (const Export& x : exportsOf<float>()) {
            const Outcome<float> o = run<float>(x, {a});
            ASSERT_EQ(o.status, qelOk) << x.name;
            // Four epsilon relative to the largest value. For the second case want is {3, 2, 1}
            // and the allowance about 1.4e-6.
            for (int i = 0; i < n; ++i) EXPECT_NEAR(o.values[0][i], want[i], 4 * 0x1p-23f * want[0]) << x.name << " n=" << n;
            if (x.vectors)
                EXPECT_LE(quality(a, jacobi(a), o.values[0], o.vectors[0], true).worst(), 16) << x.name;
        }
    }
}

// Order 1 with the vector matrix over the source: the element is read first.
TYPED_TEST(EigenSymTyped, OrderOneInPlace) {
    using T = TypeParam;
    // Source and destination are the same operand here, which run() cannot express, so the call is
    // set up by hand.
    for (const Export& x : exportsOf<T>()) {
        if (!x.vectors) continue;
        const int count = x.array ? 3 : 1;
        Operand<T> m(x.form, count, 1, 1, gapped());
        // Gives -2.5, -3.5 and -4.5: exact in both types, different for each object, and never
        // equal to the 1 that the call writes as the vector.
        m.fill([](int k, int, int) { return T(-2.5 - k); });
        std::vector<T> buffer(2), values(count, T(kUntouched));
        Desc d = desc(m);
        // The same descriptor is passed as source and destination. If the vector were stored
        // before the element was read, the returned value would be 1 instead of -2.5.
        ASSERT_EQ(x.call(d, buffer.data(), d, values.data(), 1, count), qelOk) << x.name;
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(values[k], T(-2.5 - k)) << x.name;
            EXPECT_EQ(m.at(k, 0, 0), T(1)) << x.name;
        }
    }
}

// Well-conditioned matrices (random plus order times I) scaled by powers of
// two across the range: a call either fails or returns the scaled values and
// vectors, though squares, determinants and radii would leave the range.
TYPED_TEST(EigenSymTyped, PowerOfTwoScaledMatrices) {
    using T = TypeParam;
    // The lists include the points where squares leave the range: 2^64 squared is 2^128 in float
    // and 2^512 squared is 2^1024 in double, both just beyond the largest finite number. On the
    // small side 2^-100 squared is zero in float.
    const std::vector<int> scales = sizeof(T) == 4 ? std::vector<int>{-100, -64, -40, -20, 0, 20, 40, 60, 64, 80, 100}
                                                   : std::vector<int>{-900, -700, -512, -300, 0, 300, 500, 512, 700, 900};
    for (int n = 2; n <= 8; ++n) {
        std::mt19937 g(77 + n);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        Mat<T> a(n, std::vector<T>(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) a[i][j] = a[j][i] = T(u(g) + (i == j ? n : 0));
        // Taken from the unscaled matrix, because scaling by 2^sc multiplies the eigenvalues by
        // exactly that factor and jacobi() stops at an absolute threshold.
        const std::vector<long double> ref = jacobi(a);
        for (int sc : scales) {
            Mat<T> b = a;
            for (auto& row : b)
                for (T& e : row) e = std::ldexp(e, sc);
            for (const Export& x : exportsOf<T>()) {
                const Outcome<T> o = run<T>(x, {b});
                // A reported failure is acceptable here; what must not happen is qelOk together
                // with wrong numbers.
                if (o.status != qelOk) continue;
                // The factor is formed in long double, and a and ref stay at scale 1, so the check
                // itself does not leave the range.
                const Quality q = quality(a, ref, o.values[0], o.vectors[0], x.vectors, std::ldexp(1.0L, sc));
                EXPECT_LE(q.worst(), 16) << x.name << " n=" << n << " scale 2^" << sc << " values " << q.values
                                         << " residual " << q.residual;
            }
        }
    }
}

// ---- the bound and working precision ----------------------------------------

// A matrix the bound (the product of the values; order 2: the determinant)
// refuses is singular only where its values are singular to working
// precision too: the smallest magnitude at most order * eps times the
// largest.
template <class T>
struct Judged {
    // Names the case in the trace output, as many cases differ only in order or scale.
    std::string name;
    Mat<T> a;
    // The expected verdict. It is the same for all exports, dense or by pointer, single or array.
    bool singular;
};

// A diagonal matrix with each entry multiplied by 2^e, which is exact as long as the result stays
// in the normal range.
template <class T>
Mat<T> diagonal(const std::vector<T>& d, int e = 0) {
    Mat<T> a(d.size(), std::vector<T>(d.size(), T(0)));
    for (std::size_t i = 0; i < d.size(); ++i) a[i][i] = std::ldexp(d[i], e);
    return a;
}

// Regular matrices the bound alone refused (diag(1, 1, c, c) padded with
// ones, c far above order * eps; graded ones), scaled by powers of two;
// orders 1 and 2; and singular ones: diag(1, ..., 1, 0) at scales from 1e-6
// to 1e6 (64f 1e-30 to 1e30), two equal rows, the 1x1 zero.
template <class T>
std::vector<Judged<T>> judgedCases() {
    // In 32f c*c = 1e-8 is below epsilon, so the product alone would refuse diag(1, 1, c, c). Its
    // smallest value, 1e-4, is however far above order * eps, about 4.8e-7 at order 4, so the
    // matrix counts as regular. In 64f the numbers are 1e-18 against 2.2e-16, and 1e-9 against
    // 8.9e-16.
    const T c = sizeof(T) == 4 ? T(1e-4) : T(1e-9), g = sizeof(T) == 4 ? T(0.3) : T(0.05);
    std::vector<Judged<T>> v;
    for (int n = 4; n <= 8; ++n) {
        std::vector<T> d(n, T(1));
        d[n - 2] = d[n - 1] = c;
        for (int e : {-30, 0, 30}) v.push_back({"diag(1, c, c) order " + std::to_string(n) + " 2^" + std::to_string(e),
                                               diagonal(d, e), false});
    }
    // Entry (i, j) is g^(i+j), a quarter of that off the diagonal. At order 5 in 32f the
    // determinant is about 2e-11, below epsilon, while the smallest eigenvalue stays near 6e-5.
    for (int n = 4; n <= 6; ++n) {
        Mat<T> a(n, std::vector<T>(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) a[i][j] = T(std::pow(double(g), i + j) * (i == j ? 1.0 : 0.25));
        v.push_back({"graded order " + std::to_string(n), a, false});
    }
    v.push_back({"1x1 -2.5", {{T(-2.5)}}, false});
    // At order 1 the smallest and the largest magnitude are the same number, so any nonzero
    // element is regular, however small.
    v.push_back({"1x1 least subnormal", {{std::numeric_limits<T>::denorm_min()}}, false});
    v.push_back({"diag(1, c)", diagonal<T>({1, c}), false});
    const std::vector<double> scales =
        sizeof(T) == 4 ? std::vector<double>{1e-6, 1, 1e6} : std::vector<double>{1e-30, 1e-6, 1, 1e6, 1e30};
    for (int n = 2; n <= 8; ++n)
        for (double s : scales) {
            std::vector<T> d(n, T(s));
            // An exact zero eigenvalue. The verdict must be the same at every scale, which a bound
            // on the unscaled determinant or product cannot guarantee by itself.
            d[n - 1] = T(0);
            v.push_back({"diag(1, 0) order " + std::to_string(n) + " times " + std::to_string(s), diagonal(d), true});
        }
    v.push_back({"1x1 zero", {{T(0)}}, true});
    // Negative zero compares equal to zero, so it has to be refused like the positive one.
    v.push_back({"1x1 -0", {{-T(0)}}, true});
    // the first and last rows equal
    v.push_back({"equal rows order 4", {{3, 3, -3, 3}, {3, 3, -3, 3}, {-3, -3, -3, -3}, {3, 3, -3, 3}}, true});
    // Small integers are stored exactly, so the two rows really are equal and the matrix is
    // singular before any rounding. The computed smallest value may still come out as a tiny
    // nonzero number, and it has to be recognized as such.
    v.push_back({"equal rows order 5",
                 {{-2, 2, -3, -3, -2}, {2, 0, 1, 3, 2}, {-3, 1, 3, 1, -3}, {-3, 3, 1, 1, -3}, {-2, 2, -3, -3, -2}},
                 true});
    v.push_back({"equal rows order 7",
                 {{1, -1, -2, 3, -1, 2, 1},
                  {-1, 1, 2, 2, -2, 1, -1},
                  {-2, 2, 2, -3, 1, -3, -2},
                  {3, 2, -3, -1, 0, -2, 3},
                  {-1, -2, 1, 0, 0, 2, -1},
                  {2, 1, -3, -2, 2, -3, 2},
                  {1, -1, -2, 3, -1, 2, 1}},
                 true});
    return v;
}

// Compares matrix ka of one outcome with matrix kb of another, bit by bit. For values-only exports
// the vectors are the sentinel on both sides and therefore agree.
template <class T>
void expectSameBits(const Outcome<T>& a, int ka, const Outcome<T>& b, int kb, const std::string& what) {
    for (std::size_t i = 0; i < a.values[ka].size(); ++i)
        EXPECT_EQ(qt::bits(a.values[ka][i]), qt::bits(b.values[kb][i])) << what << " value " << i;
    for (std::size_t i = 0; i < a.vectors[ka].size(); ++i)
        for (std::size_t j = 0; j < a.vectors[ka].size(); ++j)
            EXPECT_EQ(qt::bits(a.vectors[ka][i][j]), qt::bits(b.vectors[kb][i][j])) << what << " vector " << i << j;
}

// Every export: the status, the values and vectors of the regular cases,
// nothing written for a refused order 1 or 2; in an array the refused
// matrix still stops the call (the objects before it as each alone, those
// after it untouched).
TYPED_TEST(EigenSymTyped, RefusedOnlyWhereSingularToWorkingPrecision) {
    using T = TypeParam;
    const std::vector<Judged<T>> cases = judgedCases<T>();
    for (const Export& x : exportsOf<T>())
        for (const Judged<T>& c : cases) {
            SCOPED_TRACE(x.name + " " + c.name);
            const int n = int(c.a.size());
            const Outcome<T> o = run<T>(x, {c.a});
            ASSERT_EQ(o.status, c.singular ? qelErrSingular : qelOk);
            if (!c.singular) {
                EXPECT_LE(quality(c.a, jacobi(c.a), o.values[0], o.vectors[0], x.vectors).worst(), 16);
                // Order 1 involves no arithmetic: the value is the element itself, also for the
                // least subnormal, and the vector is +1 even for a negative element.
                if (n == 1) {
                    EXPECT_EQ(o.values[0][0], c.a[0][0]);
                    if (x.vectors) EXPECT_EQ(o.vectors[0][0][0], T(1));
                }
            } else if (n <= 2) {
                EXPECT_EQ(o.values[0][0], T(kUntouched));
                if (x.vectors) EXPECT_EQ(o.vectors[0][0][0], T(kUntouched));
            }
            if (!x.array || !c.singular) continue;
            // a regular matrix of the order (one the bound alone refused where there is one) before it
            Mat<T> before = randomSymmetric<T>(n, 3);
            // Takes the first regular case of this order: diag(1, c) at order 2, or the diag(1, c,
            // c) matrix scaled by 2^-30 at order 4. Order 3 has none in the list, so the random
            // matrix remains.
            for (const Judged<T>& r : cases)
                if (!r.singular && int(r.a.size()) == n) {
                    before = r.a;
                    break;
                }
            // Object 2 is the refused one. Object 1 is regular but close to the bound, so
            // accepting it must neither end the call nor disturb what follows.
            const Outcome<T> arr = run<T>(x, {randomSymmetric<T>(n, 4), before, c.a, randomSymmetric<T>(n, 5)});
            EXPECT_EQ(arr.status, qelErrSingular);
            // A matrix in an array must give the same bits as alone, which also shows that no
            // state left by object 0 reaches it.
            expectSameBits(arr, 1, run<T>(x, {before}), 0, "object 1");
            // The refused matrix leaves in the array exactly what it leaves alone: nothing at
            // orders 1 and 2, and its values, with the vectors where the export has them, at
            // higher orders.
            expectSameBits(arr, 2, o, 0, "object 2");
            for (T e : arr.values[3]) EXPECT_EQ(e, T(kUntouched));
            if (x.vectors)
                for (auto& row : arr.vectors[3])
                    for (T e : row) EXPECT_EQ(e, T(kUntouched));
        }
}

// Order 2 below 1 with a trace within eps but not at the matrix's scale:
// every form takes the values by the trace's sign, the exact diagonal of
// diag(2^-10, -(2^-10 - 2^-23)) and its mirror in 32f, and the vectors
// belong to their values (the first column follows the same trace test).
TYPED_TEST(EigenSymTyped, OrderTwoTraceJudgedAtScale) {
    using T = TypeParam;
    const T eps = std::numeric_limits<T>::epsilon();
    // In 32f p = 2^-10 and q = 2^-10 - 2^-23, both exact. The trace of diag(p, -q) is eps, tiny
    // next to 1 but 2^-13 relative to p, so at the matrix's own scale its sign is significant.
    const T p = std::ldexp(T(1), -10), q = p - eps;
    for (const Export& x : exportsOf<T>())
        for (int sign : {1, -1}) {
            SCOPED_TRACE(x.name + (sign > 0 ? " positive trace" : " negative trace"));
            // The second matrix has the trace -eps and its larger value q first, so a kernel that
            // treated either trace as zero or mixed up the sign would return the wrong pair.
            const Mat<T> a = sign > 0 ? Mat<T>{{p, 0}, {0, -q}} : Mat<T>{{q, 0}, {0, -p}};
            const Outcome<T> o = run<T>(x, {a});
            ASSERT_EQ(o.status, qelOk);
            EXPECT_EQ(o.values[0], (sign > 0 ? std::vector<T>{p, -q} : std::vector<T>{q, -p}));
            // The input is already diagonal and in descending order, so the first vector is the
            // first unit vector up to its sign.
            if (x.vectors) EXPECT_EQ(std::fabs(o.vectors[0][0][0]), T(1));
        }
    // rotated: R diag(d, -d + t) R^T, d about 2^-j, |t| eps/4 to eps
    std::mt19937 g(2);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int j = 4; j <= 20; ++j)
        for (int k = 0; k < 6; ++k) {
            // k / 2 - 2 runs through -2, -1 and 0, so t is eps/4, eps/2 or eps, with the sign
            // alternating between even and odd k.
            const double d = std::ldexp(0.5 + 0.25 * u(g), -j), t = (k % 2 ? -1 : 1) * std::ldexp(double(eps), k / 2 - 2);
            // l0 and l1 are the eigenvalues before rotation by th, an angle of at most one radian.
            // They nearly cancel in the trace, leaving t.
            const double th = u(g), c = std::cos(th), s = std::sin(th), l0 = d, l1 = -d + t;
            const Mat<T> a = {{T(c * c * l0 + s * s * l1), T(c * s * (l0 - l1))},
                              {T(c * s * (l0 - l1)), T(s * s * l0 + c * c * l1)}};
            // The reference comes from the rounded matrix a, not from l0 and l1, because rounding
            // the entries to T can change a trace this small considerably.
            const std::vector<long double> ref = jacobi(a);
            for (const Export& x : exportsOf<T>()) {
                const Outcome<T> o = run<T>(x, {a});
                // Refusal is allowed for these; if a call succeeds, its values and vectors have to
                // be right.
                if (o.status != qelOk) continue;
                EXPECT_LE(quality(a, ref, o.values[0], o.vectors[0], x.vectors).worst(), 16)
                    << x.name << " 2^-" << j << " case " << k;
            }
        }
}

// Positive definite matrices of users (dense H D H, graded D^1/2 (I + R/10)
// D^1/2, nearly diagonal, two clusters at 1 and 1/k), their eigenvalues
// spread up to a condition number k a hundred times inside working
// precision, scaled by powers of two: each export accepts every one, and its
// values (and vectors) match the reference at rounding level.
TYPED_TEST(EigenSymTyped, ConditionedMatricesAreRegular) {
    using T = TypeParam;
    const long double eps = std::numeric_limits<T>::epsilon();
    std::mt19937 g(58);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 3; n <= 8; ++n) {
        // The largest condition number used. At order 3 in 32f it is 1 / (300 * 1.19e-7), about
        // 28000, so the smallest eigenvalue stays about a hundred times above order * eps.
        const double kMax = double(1 / (100 * n * eps));
        for (int kind = 0; kind < 4; ++kind)
            for (int e : {-40, -7, 0, 9, 40}) {
                // Between the square root of kMax and kMax, so the cases gather at the demanding
                // end of the range.
                const double k = std::pow(kMax, 0.5 + 0.5 * std::fabs(u(g)));
                std::vector<double> d(n);
                // Kind 3 alternates between 1/k and 1, making two clusters; the others fall
                // geometrically from 1 to 1/k. With n = 3 and k = 10000 that is 1, 0.01 and
                // 0.0001.
                for (int i = 0; i < n; ++i)
                    d[i] = kind == 3 ? (i % 2 ? 1.0 : 1.0 / k) : std::pow(k, -double(i) / (n - 1));
                std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
                // Builds H*D*H with the reflection H = I - 2ww'/(w'w). H is orthogonal and
                // symmetric, so the eigenvalues of the dense result are the entries of d, up to
                // rounding.
                if (kind == 0) {
                    std::vector<double> w(n);
                    double ww = 0;
                    for (double& x : w) {
                        x = u(g);
                        ww += x * x;
                    }
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j)
                            for (int l = 0; l < n; ++l)
                                a[i][j] += ((i == l) - 2 * w[i] * w[l] / ww) * d[l] * ((l == j) - 2 * w[l] * w[j] / ww);
                } else {
                    // Kind 1 couples the rows by up to a tenth of sqrt(d[i]*d[j]). Kinds 2 and 3
                    // use a factor far below epsilon, which leaves them diagonal to working
                    // precision without being exactly so.
                    const double off = kind == 1 ? 0.1 : 1e-3 * double(eps);
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j <= i; ++j)
                            a[i][j] = a[j][i] = std::sqrt(d[i] * d[j]) * (i == j ? 1.0 : off * u(g));
                }
                Mat<T> m(n, std::vector<T>(n));
                // Converted to T first and scaled afterwards. The scaling is exact, so all values
                // of e that keep the entries normal see the same rounded matrix.
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) m[i][j] = std::ldexp(T(a[i][j]), e);
                // Computed from the rounded matrix, so the conversion to T is not held against the
                // export, even where it moves the smallest eigenvalue noticeably.
                const std::vector<long double> ref = jacobi(m);
                for (const Export& x : exportsOf<T>()) {
                    SCOPED_TRACE(x.name + " order " + std::to_string(n) + " kind " + std::to_string(kind) +
                                 " 2^" + std::to_string(e) + " k " + std::to_string(k));
                    const Outcome<T> o = run<T>(x, {m, m});
                    ASSERT_EQ(o.status, qelOk);
                    // Arrays have both copies checked; the single exports wrote one result, and
                    // index 1 would hold sentinels.
                    for (int j = 0; j < (x.array ? 2 : 1); ++j)
                        EXPECT_LE(quality(m, ref, o.values[j], o.vectors[j], x.vectors).worst(), 16);
                }
            }
    }
}

// Entries within a few binades of overflow: the shifts and radii of the
// sweeps, a few times the norm, overflowed, and a rotation of an infinite
// radius turned to zero, giving plainly wrong values with qelOk.
TEST(EigenSym, EntriesNearOverflowKeepTheirValues) {
    // The largest entry is about 1.9 * 2^126 and the float range ends just below 2^128, so adding
    // a few such entries already overflows.
    const Mat<float> a32 = {{0x1.43cdb8p+125f, -0x1.c17fcap+123f, 0x1.e38fe8p+126f},
                            {-0x1.c17fcap+123f, 0x1.aa3d3p+126f, -0x1.41e9c8p+126f},
                            {0x1.e38fe8p+126f, -0x1.41e9c8p+126f, -0x1.1ce91p+125f}};
    const Mat<double> a64 = {
        {0x1.3a7b068c9a6b2p+1022, 0x1.880c73940f4p+1019, 0x1.01be93c56bcfap+1022, -0x1.f9d21bb328a75p+1022},
        {0x1.880c73940f4p+1019, 0x1.c9d0ecf9d19fep+1022, 0x1.4acafc5213e88p+1021, -0x1.ee7250f9ed7p+1020},
        {0x1.01be93c56bcfap+1022, 0x1.4acafc5213e88p+1021, -0x1.2c537986de3eep+1022, -0x1.2a3794779e6ep+1020},
        {-0x1.f9d21bb328a75p+1022, -0x1.ee7250f9ed7p+1020, -0x1.2a3794779e6ep+1020, 0x1.e862e32749a52p+1022}};
    auto check = [](const auto& a, int e) {
        using T = std::decay_t<decltype(a[0][0])>;
        // Brings the entries down to about size 1 before the reference is computed. Changing only
        // the exponent loses no bits, so the reference belongs to the same matrix.
        auto unit = a;
        for (auto& row : unit)
            for (T& x : row) x = std::ldexp(x, -e);
        const std::vector<long double> ref = jacobi(unit);
        for (const Export& x : exportsOf<T>()) {
            const Outcome<T> o = run<T>(x, {a});
            ASSERT_EQ(o.status, qelOk) << x.name;
            // Divides the returned values by 2^e again, so that all error measures are formed at
            // scale 1.
            const Quality q = quality(unit, ref, o.values[0], o.vectors[0], x.vectors, std::ldexp(1.0L, e));
            EXPECT_LE(q.worst(), 16) << x.name << " values " << q.values << " residual " << q.residual;
        }
    };
    check(a32, 127);
    check(a64, 1023);
}


// Digests of the results at scale 1, where no sum of squares leaves the range.
const std::map<std::string, std::uint64_t> kDigests32 = {
    {"EigenValuesSym_m_32f", 0x9b7c1fd86c93b05eull},
    {"EigenValuesSym_m_32f_P", 0x9b7c1fd86c93b05eull},
    {"EigenValuesVectorsSym_m_32f", 0x762bade3afd85c72ull},
    {"EigenValuesVectorsSym_m_32f_P", 0x762bade3afd85c72ull},
    {"EigenValuesSym_ma_32f", 0x9b7c1fd86c93b05eull},
    {"EigenValuesSym_ma_32f_L", 0x9b7c1fd86c93b05eull},
    {"EigenValuesSym_ma_32f_P", 0x9b7c1fd86c93b05eull},
    {"EigenValuesVectorsSym_ma_32f", 0x723b8420523874b0ull},
    {"EigenValuesVectorsSym_ma_32f_L", 0x60ee0f3dac6d8c3bull},
    {"EigenValuesVectorsSym_ma_32f_P", 0x723b8420523874b0ull},
};
// The keys are the table names, and equal digests mean equal bits. The five values-only exports
// share one digest, the two single vector exports another and the three array forms a third, while
// in 32f the L form has a digest of its own. An intended change in the arithmetic requires new
// numbers here.
const std::map<std::string, std::uint64_t> kDigests64 = {
    {"EigenValuesSym_m_64f", 0xc9bb5e2c1f8193f6ull},
    {"EigenValuesSym_m_64f_P", 0xc9bb5e2c1f8193f6ull},
    {"EigenValuesVectorsSym_m_64f", 0x1a1db48a74b7d616ull},
    {"EigenValuesVectorsSym_m_64f_P", 0x1a1db48a74b7d616ull},
    {"EigenValuesSym_ma_64f", 0xc9bb5e2c1f8193f6ull},
    {"EigenValuesSym_ma_64f_L", 0xc9bb5e2c1f8193f6ull},
    {"EigenValuesSym_ma_64f_P", 0xc9bb5e2c1f8193f6ull},
    {"EigenValuesVectorsSym_ma_64f", 0x1a620f2887691489ull},
    {"EigenValuesVectorsSym_ma_64f_L", 0x1a620f2887691489ull},
    {"EigenValuesVectorsSym_ma_64f_P", 0x1a620f2887691489ull},
};

// At scale 1 nothing leaves the range, and every export keeps the bits it had
// before the scaled forms existed: a digest of status, values and vectors
// over random well-conditioned and dense matrices of orders 2 to 8.
TYPED_TEST(EigenSymTyped, UnscaledResultsKeepTheirBits) {
    using T = TypeParam;
    const std::map<std::string, std::uint64_t> want = sizeof(T) == 4 ? kDigests32 : kDigests64;
    for (const Export& x : exportsOf<T>()) {
        std::uint64_t h = 1469598103934665603ull;
        // Exclusive or, then multiply, modulo 2^64. The result depends on the order of the words
        // as well as on their content, so swapped values or columns change it too.
        auto mix = [&h](std::uint64_t w) { h = (h ^ w) * 1099511628211ull; };
        for (int n = 2; n <= 8; ++n)
            for (int kind = 0; kind < 2; ++kind) {
                // Each order and kind has its own seed, for example 520 and 521 at n = 2, so a
                // matrix does not depend on which cases ran before it.
                std::mt19937 g(500 + 10 * n + kind);
                Mat<T> a = denseUniform<T>(n, g);
                // Adding n to the diagonal gives the well-conditioned kind; kind 1 stays as drawn
                // and may be refused, in which case the status is part of the digest.
                if (kind == 0)
                    for (int i = 0; i < n; ++i) a[i][i] = a[i][i] + T(n);
                const Outcome<T> o = run<T>(x, {a});
                // The status goes in first, so a changed verdict shows even if the outputs stay
                // equal. Widening through a signed type gives a negative code one defined 64-bit
                // form.
                mix(std::uint64_t(std::int64_t(o.status)));
                // The raw bits are mixed in, so a change in the last place or in the sign of a
                // zero alters the digest.
                for (T v : o.values[0]) mix(std::uint64_t(qt::bits(v)));
                if (x.vectors)
                    for (auto& row : o.vectors[0])
                        for (T v : row) mix(std::uint64_t(qt::bits(v)));
            }
        const auto it = want.find(x.name);
        // Stops for a table row without a recorded digest, and so keeps the line below from
        // dereferencing the end iterator.
        ASSERT_NE(it, want.end()) << x.name;
        EXPECT_EQ(h, it->second) << x.name << std::hex << ": digest 0x" << h << ", before 0x" << it->second;
    }
}

}  // namespace

namespace {

// Entries whose squares leave the range (32f 2^120, 64f 2^1000) in every
// mode: under round-down and toward zero an overflow stops at the largest
// finite number, not at infinity, and the range rescue still takes over.
// With flushing the sweeps need subnormal sines above 2^96 (32f) and 2^960
// (64f), as the header says; below that every call succeeds. Directed
// rounding errs one way at every step, and the sweeps the absolute
// tolerance asks for at such scales add those errors up: the bound there is
// wider.
TYPED_TEST(EigenSymTyped, LargeEntriesInEveryMode) {
    using T = TypeParam;
    // Repeats the whole test under each floating-point mode in the table.
    for (const qt::FpMode& mode : qt::kFpModes) {
        // Both facts are read from the mode's control bits: whether subnormals are flushed, and
        // whether rounding is directed instead of to nearest. The first chooses the scale and the
        // second the error limit.
        const bool flush = (mode.csr & 0x8040) != 0, directed = (mode.csr & 0x6000) != 0;
        const double tol = directed ? 256 : 16;
        // The entries are multiplied by 2^e, so squares of about 2^240 or 2^2000 are far out of
        // range. With flushing the test stays at 2^96 and 2^960, the largest scales for which
        // success is required.
        const int e = sizeof(T) == 4 ? (flush ? 96 : 120) : (flush ? 960 : 1000);
        for (int n = 2; n <= 8; ++n)
            for (int kind = 0; kind < 2; ++kind)
                for (unsigned seed = 0; seed < 6; ++seed) {
                    std::mt19937 g(900 + 10 * n + seed);
                    const Mat<T> a = kind == 0 ? randomSymmetric<T>(n, 900 + seed) : denseUniform<T>(n, g);
                    // The reference, the scaling and the later measurement run outside the mode's
                    // scope, so the mode under test affects the export and not the yardstick.
                    const std::vector<long double> ref = jacobi(a);
                    Mat<T> b = a;
                    for (auto& row : b)
                        for (T& x : row) x = std::ldexp(x, e);
                    for (const Export& x : exportsOf<T>()) {
                        SCOPED_TRACE(x.name + " " + mode.name + " order " + std::to_string(n) + " kind " +
                                     std::to_string(kind) + " seed " + std::to_string(seed));
                        // Declared before the inner block so that the result outlives the mode
                        // setting, which ends with that block.
                        Outcome<T> o;
                        {
                            const qt::ScopedFpMode in(mode.csr);
                            // Two copies let the array exports show that the second object fares
                            // as well as the first; the single ones read only one.
                            o = run<T>(x, {b, b});
                        }
                        ASSERT_EQ(o.status, qelOk);
                        for (int k = 0; k < (x.array ? 2 : 1); ++k) {
                            // a is the unscaled matrix, and 2^e is formed in long double to take
                            // the scale out of the returned values.
                            const Quality q = quality(a, ref, o.values[k], o.vectors[k], x.vectors, std::ldexp(1.0L, e));
                            EXPECT_LE(q.worst(), tol) << "values " << q.values << " residual " << q.residual;
                        }
                    }
                }
    }
}

}  // namespace
