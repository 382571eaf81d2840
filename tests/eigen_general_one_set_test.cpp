// EigenValuesVectorsLeft and EigenValuesVectorsRight through the exports:
// every test runs its cases over a table of both sets (a set's convention and
// its rows of closed examples are the only things that differ): residuals of
// every form (Left: A u = lambda u, pairs u = col c - i col c+1; Right:
// transpose(A) v = lambda v, pairs v = col c + i col c+1), every form bit for
// bit, the buffer layout (nothing past 2n^2 + 3n elements is touched), the
// values and vectors of the matching set of EigenValuesVectors_ma, closed
// examples, order 1 and in place, scaled input, failure outputs, the check
// order of every form, the routing of the work measure and the parallel
// split against one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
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
using namespace qt::oneset;

// One row of each test's table: a set, its convention and its five exports
// of the type.
struct SetOf {
    Convention cv;
    // Repeats the choice made by cv as a plain flag. closedOf uses it to pick the set's own rows,
    // and the comparison with the two-set function uses it to pick the output buffer to compare
    // with.
    bool left;
    // Borrowed, not owned: it holds the address of the table that leftExports or rightExports
    // returns, so copying a SetOf copies no table.
    const std::vector<Export>* xs;
    const std::vector<Export>& exports() const { return *xs; }
};

// The function name is fixed here, which leaves a macro of type and type name that QT_TYPED_TABLE
// can take. The order of a table's entries matters to the tests below: entry 0 is called as the
// strided single-matrix function and entry 2 as the strided array function, so reordering them
// breaks those tests.
#define LEFT_EXPORTS(T, tn) QT_ONESET_EXPORTS(EigenValuesVectorsLeft, T, tn)
#define RIGHT_EXPORTS(T, tn) QT_ONESET_EXPORTS(EigenValuesVectorsRight, T, tn)
QT_TYPED_TABLE(leftExports, Export, LEFT_EXPORTS)
QT_TYPED_TABLE(rightExports, Export, RIGHT_EXPORTS)

template <class T>
std::vector<SetOf> setsOf() {
    // Both rows store addresses of what the table functions return, so those tables have to
    // outlive the returned vector. The explicit T selects the float or the double exports for both
    // sets at once.
    return {{Convention::Left, true, &leftExports<T>()}, {Convention::Right, false, &rightExports<T>()}};
}

// Runs one export on a single matrix, as an array of one for the array forms. Callers therefore
// read the results at index 0 of re, im and vec.
template <class T>
Outcome<T> runOne(const Export& x, const Mat<T>& a, Gaps g = qt::dense()) {
    return run<T>(x, std::vector<Mat<T>>{a}, g);
}

// The residual check of matrix k of o in the set's convention.
template <class T>
void expectSetOf(const SetOf& S, const Mat<T>& a, const Outcome<T>& o, int k, const std::string& what,
                 double slack = 100.0) {
    // S.cv tells expectSet how to pair the columns of a complex conjugate pair and whether to
    // multiply by the matrix or by its transpose. The slack is handed on unchanged; cases with
    // harsh scaling raise it to 1e6.
    expectSet(a, o.re[k], o.im[k], o.vec[k], S.cv, what, slack);
}

// Checks every matrix the outcome holds against the input of the same index. The loop is bounded
// by the outcome and not by mats, because the tests hand the same list of several matrices to
// single-matrix and array exports alike.
template <class T>
void expectAll(const SetOf& S, const std::vector<Mat<T>>& mats, const Outcome<T>& o, const std::string& what,
               double slack = 100.0) {
    for (std::size_t k = 0; k < o.vec.size(); ++k)
        expectSetOf(S, mats[k], o, int(k), what + " matrix " + std::to_string(k), slack);
}

// The fixture carries no state; it exists so that each test body is instantiated once for float
// and once for double through TypeParam.
template <class T>
class GeneralOneSet : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(GeneralOneSet, Types);

// Every form, orders 1 to 10, 13 and 17, gaps everywhere, arrays of three
// matrices; the queried buffer keeps everything past 2n^2 + 3n elements and
// a buffer of exactly that many, ending at an inaccessible page, suffices
// (order 1 touches none of it).
TYPED_TEST(GeneralOneSet, ResidualsEveryForm) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        // The row, object and element gaps all differ and the pointer shift is not zero, so a
        // kernel that mixed up two strides or ignored the shift would read or write the wrong
        // elements and fail the residual or guard checks.
        Gaps g;
        g.elem = 1;
        g.row = 2;
        g.obj = 3;
        g.shift = 1;
        for (const Export& x : S.exports())
            for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17}) {
                std::vector<Mat<T>> mats;
                // The seeds of two orders cannot meet, because k stays below the step of 700:
                // order 2 uses 1400 to 1402 and order 3 uses 2100 to 2102.
                for (unsigned k = 0; k < 3; ++k) mats.push_back(randomMat<T>(n, 700u * n + k));
                const std::string at = x.name + " n=" + std::to_string(n);
                // First run, with the default buffer size. An ASSERT guards the status because the
                // residuals of a failed call would mean nothing, while the guard and tail checks
                // that follow are independent of each other and use EXPECT.
                const Outcome<T> wide = run<T>(x, mats, g);
                ASSERT_EQ(wide.status, qelOk) << at;
                EXPECT_TRUE(wide.guards) << at;
                EXPECT_TRUE(wide.bufferTailKept) << at;
                expectAll(S, mats, wide, at);
                // The last argument is a size in bytes. For n = 3 the count is 2 * 9 + 9 = 27
                // elements, which is 108 bytes in float and 216 in double. The same inputs are
                // used as in the wide run, so a difference in outcome can only come from the
                // buffer.
                const Outcome<T> tight = run<T>(x, mats, g, sizeof(T) * std::size_t(2 * n * n + 3 * n));
                ASSERT_EQ(tight.status, qelOk) << at << " used size";
                EXPECT_TRUE(tight.guards) << at << " used size";
                expectAll(S, mats, tight, at + " used size");
                if (n == 1) EXPECT_TRUE(tight.bufferKept) << at;
            }
    }
}

// The ten kernels of a type run one engine: every form gives the bits of the
// strided single-matrix function, for any buffer content on entry.
TYPED_TEST(GeneralOneSet, FormsAgreeBitForBit) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        const auto& xs = S.exports();
        for (int n : {2, 3, 4, 5, 6, 9}) {
            std::vector<Mat<T>> mats;
            // Four matrices per order, with a third argument of 10 instead of the default. They
            // are built once and shared by the reference runs and by every form, so that equal
            // bits are a fair demand.
            for (unsigned k = 0; k < 4; ++k) mats.push_back(randomMat<T>(n, 31u * n + k, 10.0));
            std::vector<Outcome<T>> ref;
            // Each reference comes from its own call of entry 0, so ref[k] holds a single matrix
            // and is read at index 0, while the outcome of the form under test is read at index k.
            for (const Mat<T>& a : mats) ref.push_back(runOne<T>(xs[0], a));
            for (const Export& x : xs)
                for (unsigned char fill : {0x00, 0xFF, 0x7F}) {
                    // The 0 leaves the buffer size at its default so that the fill byte can be
                    // given. Bytes of 0xFF make every element a NaN and bytes of 0x7F a huge
                    // finite number, so a kernel that read scratch before writing it would change
                    // its results for at least one of the fills.
                    const Outcome<T> o = run<T>(x, mats, qt::dense(), 0, fill);
                    ASSERT_EQ(o.status, qelOk);
                    for (std::size_t k = 0; k < o.vec.size(); ++k)
                        for (int r = 0; r < n; ++r) {
                            // Bits are compared instead of values, so a zero of the other sign
                            // counts as a difference.
                            EXPECT_TRUE(qt::sameBits(o.re[k][r], ref[k].re[0][r])) << x.name << " n=" << n;
                            EXPECT_TRUE(qt::sameBits(o.im[k][r], ref[k].im[0][r])) << x.name << " n=" << n;
                            for (int c = 0; c < n; ++c)
                                EXPECT_TRUE(qt::sameBits(o.vec[k][r][c], ref[k].vec[0][r][c]))
                                    << x.name << " n=" << n << " (" << r << "," << c << ")";
                        }
                }
        }
    }
}

// A buffer of exactly 2n^2 + 3n elements suffices (the rest of the queried
// size is never touched): it ends at an inaccessible page here.
TYPED_TEST(GeneralOneSet, BufferOfTheUsedSize) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        for (const Export& x : S.exports())
            for (int n : {2, 3, 5, 8}) {
                const Mat<T> a = randomMat<T>(n, 5u + n);
                // The matrix is passed twice so that an array form has to use the same tight
                // buffer for a second matrix as well. The residual check that follows reads result
                // 0, which every form produces.
                const Outcome<T> o = run<T>(x, {a, a}, qt::dense(), sizeof(T) * std::size_t(2 * n * n + 3 * n));
                ASSERT_EQ(o.status, qelOk) << x.name;
                expectSetOf(S, a, o, 0, x.name + " used size");
            }
    }
}

// Cyclic permutations, skew, companion and triangular matrices, and a Jordan
// block.
TYPED_TEST(GeneralOneSet, StructuredMatrices) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        std::vector<std::pair<std::string, Mat<T>>> cases;
        for (int n : {3, 4, 5, 6}) {
            // p is built first and the other four are copies of it, so all start as n by n zeros
            // and the loops below set only the nonzero entries.
            Mat<T> p(n, std::vector<T>(n, T(0))), s = p, c = p, u = p, l = p;
            for (int i = 0; i < n; ++i) {
                // Row i has its one in column i + 1, wrapping round: for n = 3 the ones are at
                // (0,1), (1,2) and (2,0). The eigenvalues are the n-th roots of unity, all of
                // modulus 1, so the iteration gets no help from a difference in size.
                p[i][(i + 1) % n] = T(1);
                for (int k = i + 1; k < n; ++k) {
                    // Entries grow with the distance from the diagonal: 1 next to it, then 1.5,
                    // then 2. Writing the negative at the mirrored place makes the matrix skew, so
                    // its eigenvalues are purely imaginary pairs, with an extra zero when n is
                    // odd.
                    s[i][k] = T(k - i + 1) * T(0.5);
                    s[k][i] = -s[i][k];
                    u[i][k] = T(k + i) * T(0.25);
                    l[k][i] = T(k - i) * T(0.5);
                }
                // The two triangular matrices have distinct diagonals, 1 to n rising in u and n to
                // 1 falling in l. Those diagonals are the eigenvalues, so no value is repeated.
                u[i][i] = T(i + 1);
                l[i][i] = T(n - i);
                if (i + 1 < n) c[i + 1][i] = T(1);
                // The last column holds the negated coefficients of the characteristic polynomial:
                // for n = 3 it is x^3 + 0.75 x^2 + 0.5 x + 0.25. The ones below the diagonal lie
                // in columns 0 to n - 2, so the two assignments never hit the same entry.
                c[i][n - 1] = T(-(i + 1)) * T(0.25);
            }
            const std::string sn = " n=" + std::to_string(n);
            cases.push_back({"cyclic permutation" + sn, p});
            cases.push_back({"skew" + sn, s});
            cases.push_back({"companion" + sn, c});
            cases.push_back({"upper triangular" + sn, u});
            cases.push_back({"lower triangular" + sn, l});
        }
        for (const Export& x : S.exports())
            for (const auto& [name, a] : cases) {
                const Outcome<T> o = runOne<T>(x, a);
                ASSERT_EQ(o.status, qelOk) << x.name << " " << name;
                expectSetOf(S, a, o, 0, x.name + " " + name);
            }
    }
}

// The values are those of EigenValuesVectors_ma bit for bit (the same Schur
// stage), the vectors its set of the same convention (Right: its first set,
// Left: its second) up to the rounding of the vector pass, and every form
// gives the same bits.
TYPED_TEST(GeneralOneSet, SetOfBothSetsAndFormsBitForBit) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        std::vector<Mat<T>> mats;
        // Four random matrices per order; the last of each four is drawn with 1e3 instead of 1, so
        // that the agreement is also tested away from unit scale.
        for (int n : {2, 3, 4, 5, 6, 8})
            for (unsigned s = 0; s < 4; ++s) mats.push_back(randomMat<T>(n, 31u * n + s, s == 3 ? 1e3 : 1.0));
        for (int n : {3, 5}) {  // structured: cyclic permutation, companion, Jordan block
            Mat<T> p(n, std::vector<T>(n, T(0))), c = p, j = p;
            for (int i = 0; i < n; ++i) {
                p[i][(i + 1) % n] = T(1);
                if (i + 1 < n) c[i + 1][i] = T(1);
                c[i][n - 1] = T(-(i + 1)) * T(0.25);
                // A single Jordan block with the value 2 repeated n times and only one independent
                // eigenvector. It is the most sensitive of the structured inputs, since tiny
                // perturbations split the repeated value.
                j[i][i] = T(2);
                if (i + 1 < n) j[i][i + 1] = T(1);
            }
            mats.push_back(p);
            mats.push_back(c);
            mats.push_back(j);
        }
        for (const Mat<T>& a : mats) {
            const int n = int(a.size());
            // Both vector outputs start as kUntouched, so an entry the reference call failed to
            // write could not pass for a computed one in the comparison below.
            std::vector<T> flat(n * n), right(n * n, T(kUntouched)), left(n * n, T(kUntouched)), re(n), im(n);
            std::vector<T> buf(bufBytes<T>(n) / sizeof(T));
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) flat[i * n + j] = a[i][j];
            QelResult s;
            // The strides of the call are in bytes: for n = 3 in float the object stride is 36,
            // the row stride 12 and the element stride 4.
            const int e = sizeof(T);
            // The branch has to be constexpr: the two functions take pointers of different element
            // types, so the call for the other type would not compile. The discarded branch is not
            // instantiated.
            if constexpr (sizeof(T) == 4)
                s = qelmEigenValuesVectors_ma_32f(flat.data(), e * n * n, e * n, e, right.data(), e * n * n, e * n, e,
                                                  left.data(), e * n * n, e * n, e, re.data(), im.data(), n, 1, buf.data());
            else
                s = qelmEigenValuesVectors_ma_64f(flat.data(), e * n * n, e * n, e, right.data(), e * n * n, e * n, e,
                                                  left.data(), e * n * n, e * n, e, re.data(), im.data(), n, 1, buf.data());
            // The reference call writes the right set to its first vector output and the left set
            // to its second; the set under test is compared with its own one.
            const std::vector<T>& both = S.left ? left : right;
            std::vector<std::vector<T>> ref;
            for (const Export& x : S.exports()) {
                const Outcome<T> o = runOne<T>(x, a);
                // The status is compared with that of the reference and not with qelOk, so the two
                // functions must also agree on whether a matrix converges. After an agreed failure
                // there are no vectors to compare and the form is skipped.
                ASSERT_EQ(o.status, s) << x.name << " n=" << n;
                if (s != qelOk) continue;
                for (int k = 0; k < n; ++k) {
                    EXPECT_EQ(o.re[0][k], re[k]) << x.name << " n=" << n;
                    EXPECT_EQ(o.im[0][k], im[k]) << x.name << " n=" << n;
                }
                std::vector<T> got;
                for (int r = 0; r < n; ++r)
                    for (int c = 0; c < n; ++c) {
                        got.push_back(o.vec[0][r][c]);
                        // The comparison goes entry by entry without aligning signs, so each
                        // column must have the same sign as in the reference as well as the same
                        // direction.
                        EXPECT_NEAR(double(o.vec[0][r][c]), double(both[r * n + c]), 1e3 * epsOf<T>())
                            << x.name << " n=" << n << " " << r << "," << c;
                    }
                // The values are appended to the vectors, giving n * n + 2n numbers per form. A
                // single bit comparison against the first form's list then covers all outputs; the
                // first form is compared with itself.
                got.insert(got.end(), o.re[0].begin(), o.re[0].end());
                got.insert(got.end(), o.im[0].begin(), o.im[0].end());
                ref.push_back(got);
                EXPECT_EQ(qt::firstBitMismatch(ref.front(), got), -1) << x.name << " n=" << n;
            }
            if (s != qelOk) continue;
            Mat<T> v(n, std::vector<T>(n));
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) v[r][c] = both[r * n + c];
            // The reference is tested by residual too, with a looser slack, so that agreement with
            // it is not the only evidence that the vectors are right.
            expectSet(a, re, im, v, S.cv, "both-sets reference n=" + std::to_string(n), 1e4);
        }
    }
}

// A closed example: the values (within valTol; 0: exactly), and the vectors
// where given (within vecTol, up to the sign of each column where anySign;
// zeros exactly where exactZeros); without vectors, the residual check.
template <class T>
struct Closed {
    const char* what;
    Mat<T> a;
    // Expected values are listed in output order, so a row also pins the order of the values. In
    // the complex pairs listed, the positive imaginary part comes first.
    std::vector<double> re, im;
    // Indexed as vec[row][column], one eigenvector column per position, and kept in double so that
    // the expected numbers are not rounded to float. Empty means that only the values are known in
    // closed form.
    Mat<double> vec;
    double valTol = 0, vecTol = 0;
    bool anySign = false, exactZeros = false;
};

// The rows of the set: shared values, then its orientation, standardisation
// and pair cases.
template <class T>
std::vector<Closed<T>> closedOf(bool left) {
    // The value tolerance v4 comes to 8e-6 in float and 4e-14 in double, and the vector tolerance
    // v8 is twice that.
    const double tol = sizeof(T) == 4 ? 2e-6 : 1e-14, v4 = 4 * tol, v8 = 8 * tol;
    const double h = std::sqrt(0.5);
    // A matrix and its transpose share their eigenvalues, so these rows serve both sets and carry
    // no vectors. As an example, case C2a has trace 2.5 and determinant 1.5 + 6 = 7.5; the real
    // part is 1.25 and 1.25^2 - 7.5 = -5.9375, which gives the imaginary parts +-sqrt(5.9375).
    std::vector<Closed<T>> rows = {
        {"case A", {{1, 5}, {0, 2}}, {2, 1}, {0, 0}, {}, v4},
        {"case B", {{1, -2}, {3, 1}}, {1, 1}, {std::sqrt(6.0), -std::sqrt(6.0)}, {}, v4},
        {"case C1", {{2, 1}, {1, 3}}, {(5 - std::sqrt(5.0)) / 2, (5 + std::sqrt(5.0)) / 2}, {0, 0}, {}, v4},
        {"case C2a", {{1, 3}, {-2, 1.5}}, {1.25, 1.25}, {std::sqrt(5.9375), -std::sqrt(5.9375)}, {}, v4},
        {"case C1 equal diagonal", {{1, 2}, {2, 1}}, {-1, 3}, {0, 0}, {}, v4},
    };
    if (left) {
        // In "unequal pair" u = (sqrt(2/3), -i sqrt(1/3)); A u = (2i/sqrt(3), sqrt(2/3)), which is
        // i sqrt(2) times u. The Jordan row needs wide tolerances because a triple value with one
        // eigenvector moves by about the cube root of the rounding error, near 5e-3 in float and
        // 6e-6 in double. Its three columns all approach the first unit vector, with either sign.
        const std::vector<Closed<T>> own = {
            {"lower triangular", {{1, 0}, {1, 2}}, {1, 2}, {0, 0}, {{h, 0}, {-h, 1}}, v4, v8},
            {"upper triangular", {{1, 1}, {0, 2}}, {2, 1}, {0, 0}, {{h, -1}, {h, 0}}, v4, v8},
            {"first row wins", {{0, -1}, {1, 0}}, {0, 0}, {1, -1}, {{h, 0}, {0, h}}, v4, v8},
            {"sign rule", {{0, 1}, {-1, 0}}, {0, 0}, {1, -1}, {{-h, 0}, {0, h}}, v4, v8},
            {"unequal pair", {{0, -2}, {1, 0}}, {0, 0}, {std::sqrt(2.0), -std::sqrt(2.0)},
             {{std::sqrt(2.0 / 3), 0}, {0, std::sqrt(1.0 / 3)}}, v4, v8},
            {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, v4, v8},
            {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, v4,
             v8},
            {"Jordan", {{2, 1, 0}, {0, 2, 1}, {0, 0, 2}}, {2, 2, 2}, {0, 0, 0}, {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
             sizeof(T) == 4 ? 3e-2 : 1e-4, sizeof(T) == 4 ? 3e-2 : 1e-4, true},
        };
        rows.insert(rows.end(), own.begin(), own.end());
    } else {
        // +-i: the transposed pair (-s, 0) + i (0, s); a diagonal matrix: its
        // diagonal in order and unit vectors
        const std::vector<Closed<T>> own = {
            {"pair", {{0, 1}, {-1, 0}}, {0, 0}, {1, -1}, {{-h, 0}, {0, h}}, 0, 4e-3 * (sizeof(T) == 4) + 1e-15, false,
             true},
            {"diagonal", {{3, 0, 0}, {0, -1, 0}, {0, 0, 5}}, {3, -1, 5}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
             0, 1e-3},
        };
        rows.insert(rows.end(), own.begin(), own.end());
    }
    return rows;
}

TYPED_TEST(GeneralOneSet, ClosedExamples) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        for (const Export& x : S.exports())
            for (const Closed<T>& c : closedOf<T>(S.left)) {
                const Outcome<T> o = runOne<T>(x, c.a);
                ASSERT_EQ(o.status, qelOk) << x.name << " " << c.what;
                const int n = int(c.a.size());
                for (int p = 0; p < n; ++p) {
                    // A valTol of 0, as in the rows that belong to the right set alone, makes
                    // EXPECT_NEAR demand equality.
                    EXPECT_NEAR(double(o.re[0][p]), c.re[p], c.valTol) << x.name << " " << c.what;
                    EXPECT_NEAR(double(o.im[0][p]), c.im[p], c.valTol) << x.name << " " << c.what;
                    // A real eigenvalue must report exactly +0 as its imaginary part; -0 or a tiny
                    // remainder fails here even where valTol would allow it.
                    if (c.im[p] == 0) EXPECT_TRUE(qt::sameBits(o.im[0][p], T(0))) << x.name << " " << c.what;
                }
                // The matrices are square, so the number of rows in vec is also the number of
                // columns to check. With an empty vec the loop does nothing and the residual check
                // below takes over.
                for (int k = 0; k < int(c.vec.size()); ++k) {
                    // The sign is read from the first entry of the column, so anySign suits only
                    // rows whose expected vectors have a clearly nonzero first entry, as the
                    // Jordan row has. With a zero there, the sign would be decided by rounding.
                    const double sg = c.anySign && o.vec[0][0][k] < 0 ? -1.0 : 1.0;
                    for (int r = 0; r < n; ++r) {
                        const std::string at = x.name + " " + c.what + " (" + std::to_string(r) + "," + std::to_string(k) + ")";
                        if (c.exactZeros && c.vec[r][k] == 0) EXPECT_EQ(double(o.vec[0][r][k]), 0.0) << at;
                        else EXPECT_NEAR(sg * double(o.vec[0][r][k]), c.vec[r][k], c.vecTol) << at;
                    }
                }
                if (c.vec.empty()) expectSetOf(S, c.a, o, 0, x.name + " " + c.what);
            }
    }
}

// Order 1: vector 1, the value copied bit for bit (-0 and NaN too), +0, the
// buffer untouched.
TYPED_TEST(GeneralOneSet, OrderOne) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        const T q = std::numeric_limits<T>::quiet_NaN();
        // The NaN and the -0 are there to tell a copy from a computation: arithmetic on the value
        // could change the NaN's bits or lose the sign of the zero. That is also why the results
        // are compared by bits, as a NaN is not equal to itself.
        const std::vector<Mat<T>> ones = {{{T(2.5)}}, {{T(-3)}}, {{q}}, {{T(-2.5)}}, {{T(-0.0)}}};
        for (const Export& x : S.exports()) {
            std::vector<std::vector<Mat<T>>> calls;
            // Array exports take all five matrices in one call, the others one matrix per call.
            // Either way the result at index k belongs to mats[k], so the checks below are the
            // same for both.
            if (x.array) calls.push_back(ones);
            else
                for (const Mat<T>& one : ones) calls.push_back({one});
            for (const std::vector<Mat<T>>& mats : calls) {
                const Outcome<T> o = run<T>(x, mats);
                ASSERT_EQ(o.status, qelOk) << x.name;
                for (std::size_t k = 0; k < o.vec.size(); ++k) {
                    EXPECT_EQ(o.vec[k][0][0], T(1)) << x.name;
                    EXPECT_TRUE(qt::sameBits(o.re[k][0], mats[k][0][0])) << x.name;
                    EXPECT_TRUE(qt::sameBits(o.im[k][0], T(0))) << x.name;
                }
                EXPECT_TRUE(o.bufferKept) << x.name;
            }
        }
    }
}

// Order 1 with the destination on the source element: the value is read
// before the vector element is written.
TYPED_TEST(GeneralOneSet, OrderOneInPlace) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        constexpr int e = sizeof(T);
        for (const Export& x : S.exports()) {
            T a[2] = {T(6.5), T(-3.25)};
            T* pp[2] = {&a[0], &a[1]};
            // im starts at 1 so that the +0 must really have been written, and re starts at 0 so
            // that a missing copy shows.
            T re[2] = {0, 0}, im[2] = {1, 1}, buf[8];
            const int cnt = x.array ? 2 : 1;
            Desc d;
            // The descriptor fields are pointer, object stride, row stride, element stride and
            // shift. The object-pointer form finds matrix k through pp[k], whereas the
            // element-pointer form starts at pp[0] and reaches the second matrix by its object
            // stride of e bytes.
            if (x.form == Form::S) d = {a, e, e, e, 0};
            else if (x.form == Form::L) d = {pp, 0, e, e, 0};
            else d = {pp, e, 0, 0, 0};  // one element pointer, objects e bytes apart
            // The same descriptor is source and destination. If the vector element were written
            // first, the value read afterwards would be 1 and not 6.5.
            ASSERT_EQ(x.call(d, d, re, im, 1, cnt, buf), qelOk) << x.name;
            EXPECT_EQ(re[0], T(6.5)) << x.name;
            EXPECT_EQ(a[0], T(1)) << x.name;
            EXPECT_TRUE(qt::sameBits(im[0], T(0))) << x.name;
            if (x.array) {
                EXPECT_EQ(re[1], T(-3.25)) << x.name;
                EXPECT_EQ(a[1], T(1)) << x.name;
            }
        }
        // strided, rows and elements one element apart: a single matrix and an
        // array of two
        T a[3] = {T(6.5), T(-1), T(4)}, re[3] = {}, im[3] = {}, b[8];
        const Export& m = S.exports()[0];
        const Export& ma = S.exports()[2];
        // The first call handles a[0] alone and the second a[1] and a[2], with re and im advanced
        // to match. All strides can equal one element because a matrix of order 1 has no second
        // row or column that could overlap the next matrix.
        EXPECT_EQ(m.call({a, e, e, e, 0}, {a, e, e, e, 0}, re, im, 1, 1, b), qelOk) << m.name;
        EXPECT_EQ(ma.call({a + 1, e, e, e, 0}, {a + 1, e, e, e, 0}, re + 1, im + 1, 1, 2, b), qelOk) << ma.name;
        EXPECT_EQ(re[0], T(6.5));
        EXPECT_EQ(re[1], T(-1));
        EXPECT_EQ(re[2], T(4));
        for (T v : a) EXPECT_EQ(v, T(1));
    }
}

// The destination described as the source: the eigenvectors replace it.
TYPED_TEST(GeneralOneSet, InPlace) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        const int n = 5;
        const Mat<T> a = randomMat<T>(n, 77u);
        const Export& x = S.exports()[0];
        // The reference is computed with separate source and destination before the in-place call,
        // so equal bits show that overwriting the source does not disturb the computation.
        const Outcome<T> ref = runOne<T>(x, a);
        // For n = 5 the buffer has 5 * 20 = 100 elements, more than the 2 * 25 + 15 = 65 that the
        // function uses.
        std::vector<T> m(n * n), re(n), im(n), buf(n * (3 * n + 5));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) m[i * n + j] = a[i][j];
        constexpr int e = sizeof(T);
        // The object stride is 0, which a single-matrix function accepts, since there is no second
        // matrix to step to.
        const Desc d{m.data(), 0, e * n, e, 0};
        ASSERT_EQ(x.call(d, d, re.data(), im.data(), n, 1, buf.data()), qelOk);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_TRUE(qt::sameBits(m[i * n + j], ref.vec[0][i][j]));
    }
}

// Input where a plain step would overflow or underflow although the result
// is representable: a bidiagonal matrix whose back substitution grows past
// the range of the type (unguarded: NaN or -inf columns with qelOk), the
// normalisation of a real vector whose sum of squares leaves the range, a
// tiny 2x2 whose length formula divides 0/0, whole matrices scaled far
// outside the normal range, and tiny complex pairs in O(1) matrices.
TYPED_TEST(GeneralOneSet, ScaledInput) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        constexpr bool f32 = sizeof(T) == 4;
        struct Case {
            std::string what;
            Mat<T> a;
            // Handed to the residual check; the harsher cases are given 1e6 in place of 100.
            double slack;
        };
        std::vector<Case> cases;
        // lower bidiagonal with a huge off-diagonal: its values are its diagonal
        Mat<T> bid(4, std::vector<T>(4, T(0)));
        for (int i = 0; i < 4; ++i) {
            bid[i][i] = T(i + 1);
            // With off-diagonal b, the vector of the value 1 is (1, -b, b^2/2, -b^3/6). For b =
            // 1e14 the last entry is about 1.7e41, beyond the float limit of 3.4e38, and for b =
            // 1e120 it is about 1.7e359, beyond the double limit of 1.8e308. The normalised vector
            // is still representable.
            if (i > 0) bid[i][i - 1] = f32 ? T(1e14) : T(1e120);
        }
        cases.push_back({"bidiagonal", bid, 100.0});
        // Squares are what leaves the range: entries near 2^63 have squares near 2^126, and a few
        // of them add up to more than the float limit of 2^128, while entries near 2^-80 have
        // squares near 2^-160, which round to zero. The exponents for double sit in the same way
        // around 2^1024 and 2^-1074.
        for (int e : f32 ? std::vector<int>{-80, 62, 63} : std::vector<int>{-600, 510, 511})
            for (unsigned seed : {1u, 2u, 3u}) {
                Mat<T> m = randomMat<T>(4, seed, 1.9);
                // Scaling by a power of two changes only the exponent, so the scaled matrix has
                // exactly the eigenvectors of the unscaled one.
                for (auto& row : m)
                    for (auto& v : row) v = std::ldexp(v, e);
                cases.push_back({"scaled 2^" + std::to_string(e) + " seed " + std::to_string(seed), m, 100.0});
            }
        // The square of this number, 1e-60 in float and 1e-400 in double, underflows to zero. The
        // pair's values are +-i times tiny, so a formula that multiplies the two off-diagonal
        // entries first would lose the pair.
        const T tiny = f32 ? T(1e-30) : T(1e-200);
        cases.push_back({"tiny pair", {{0, 1, 1}, {0, 0, -tiny}, {0, tiny, 0}}, 100.0});
        cases.push_back({"tiny pair", {{0, -tiny, 1}, {tiny, 0, 1}, {0, 0, 0}}, 100.0});
        // The square of this number overflows the type: 1e40 in float, 1e320 in double. For the
        // value 1 the first matrix below has the eigenvector (1, -big), whose plain sum of squares
        // is infinite. The transposed matrix brings the same vector to the right set.
        const T big = f32 ? T(1e20) : T(1e160);
        cases.push_back({"normalisation of a huge real vector", {{T(1), T(0)}, {big, T(2)}}, 1e6});
        cases.push_back({"its transpose", {{T(1), big}, {T(0), T(2)}}, 1e6});
        const int tinyExp = f32 ? -80 : -600;
        cases.push_back({"tiny 2x2",
                         {{std::ldexp(T(1), tinyExp), std::ldexp(T(2), tinyExp)},
                          {std::ldexp(T(3), tinyExp), std::ldexp(T(4), tinyExp)}},
                         100.0});
        for (int ex : f32 ? std::vector<int>{-80, 62} : std::vector<int>{-600, 510})
            for (int n : {4, 6}) {
                Mat<T> m = randomMat<T>(n, 21u + n, 4.0);
                for (auto& row : m)
                    for (auto& v : row) v = std::ldexp(v, ex);
                cases.push_back({std::to_string(n) + "x" + std::to_string(n) + " scaled by 2^" + std::to_string(ex), m, 1e6});
            }
        Mat<T> j(4, std::vector<T>(4, T(0)));
        for (int i = 0; i < 4; ++i) {
            j[i][i] = T(1);
            // Ones in the whole lower triangle: the value 1 is repeated four times with a single
            // independent eigenvector, so computed vectors crowd together and small differences of
            // values occur as divisors.
            for (int k = 0; k < i; ++k) j[i][k] = T(1);
        }
        cases.push_back({"I + ones below the diagonal", j, 1e6});
        cases.push_back({"tiny pair beside zero", {{0, 0, 0}, {1, 0, tiny}, {1, -tiny, 0}}, 1e6});
        for (const Export& x : S.exports())
            for (const Case& c : cases) {
                const Outcome<T> o = runOne<T>(x, c.a);
                ASSERT_EQ(o.status, qelOk) << x.name << " " << c.what;
                const int n = int(c.a.size());
                // Finiteness is asserted before the residual check, so that an overflowed or NaN
                // vector is reported as such and stops the test.
                for (int r = 0; r < n; ++r)
                    for (int k = 0; k < n; ++k) ASSERT_TRUE(std::isfinite(o.vec[0][r][k])) << x.name << " " << c.what;
                for (int k = 0; k < n; ++k)
                    EXPECT_TRUE(std::isfinite(o.re[0][k]) && std::isfinite(o.im[0][k])) << x.name << " " << c.what;
                // The case is found by its label, so renaming it in the list above would silently
                // drop this check. The matrix is triangular, so the values must be the diagonal
                // entries 1 to 4, exactly and in order.
                if (c.what == "bidiagonal")
                    for (int k = 0; k < 4; ++k) EXPECT_EQ(o.re[0][k], T(k + 1)) << x.name;
                expectSetOf(S, c.a, o, 0, x.name + " " + c.what, c.slack);
            }
    }
}

// The values of the tiny 2x2: 2^-80 (32f) or 2^-600 (64f) times those of
// [[1, 2], [3, 4]], real.
TYPED_TEST(GeneralOneSet, TinyBlockValues) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        const int ex = sizeof(T) == 4 ? -80 : -600;
        const Mat<T> a = {{std::ldexp(T(1), ex), std::ldexp(T(2), ex)}, {std::ldexp(T(3), ex), std::ldexp(T(4), ex)}};
        // The unscaled matrix has trace 5 and determinant 4 - 6 = -2, so its values are (5 +-
        // sqrt(33)) / 2, about -0.372 and 5.372.
        const double r = std::sqrt(33.0);
        for (const Export& x : S.exports()) {
            const Outcome<T> o = runOne<T>(x, a);
            ASSERT_EQ(o.status, qelOk);
            // The scale is taken out in double, where 2^-80 and 2^-600 are both ordinary numbers,
            // so the comparison can use a plain tolerance. Sorting makes the test independent of
            // the order in which the two values are returned.
            std::vector<double> got = {std::ldexp(double(o.re[0][0]), -ex), std::ldexp(double(o.re[0][1]), -ex)};
            std::sort(got.begin(), got.end());
            EXPECT_NEAR(got[0], (5 - r) / 2, 1e-6) << x.name;
            EXPECT_NEAR(got[1], (5 + r) / 2, 1e-6) << x.name;
            EXPECT_TRUE(qt::sameBits(o.im[0][0], T(0)) && qt::sameBits(o.im[0][1], T(0))) << x.name;
        }
    }
}

// No convergence: the values of the blocks found so far stay, the rest and
// the vectors untouched; in an array the matrices before are complete and
// those after untouched.
TYPED_TEST(GeneralOneSet, NoConvergence) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        const T q = std::numeric_limits<T>::quiet_NaN();
        const Mat<T> good = randomMat<T>(3, 3u), bad = {{1, q, 0.5}, {0.2, 2, 1}, {0.3, 0.1, 3}};
        // The last row is zero but for its diagonal, so the value 7 separates at once as a block
        // of its own. The leading 3 by 3 part is full of NaN and cannot converge, which gives a
        // failure with exactly one value already found.
        const Mat<T> bad4 = {{q, 1, 0, 0}, {1, q, 1, 0}, {1, 1, q, 0}, {0, 0, 0, 7}};
        for (const Export& x : S.exports()) {
            // Index of the failing matrix in the outcome: the middle of three for an array, the
            // only one otherwise.
            const int at = x.array ? 1 : 0;
            const Outcome<T> o = x.array ? run<T>(x, {good, bad, good}) : runOne<T>(x, bad);
            EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
            EXPECT_TRUE(o.untouched[at]) << x.name;
            if (x.array) {
                expectSetOf(S, good, o, 0, x.name + " before the failure");
                EXPECT_TRUE(o.untouched[2]) << x.name;
            }
            const Outcome<T> o4 = runOne<T>(x, bad4);
            EXPECT_EQ(o4.status, qelErrNoConvergence) << x.name;
            // The value that was found is stored at its final place, position 3, although the call
            // fails; positions 0 to 2 keep the marker.
            EXPECT_EQ(o4.re[0][3], T(7)) << x.name;
            for (int p = 0; p < 3; ++p) EXPECT_EQ(o4.re[0][p], T(kUntouched)) << x.name;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_EQ(o4.vec[0][r][c], T(kUntouched)) << x.name;
            EXPECT_TRUE(o.guards && o4.guards) << x.name;
            // the 4x4 between two good ones
            const std::vector<Mat<T>> mats = {randomMat<T>(4, 3u), bad4, randomMat<T>(4, 4u)};
            const Outcome<T> oa = x.array ? run<T>(x, mats) : runOne<T>(x, bad4);
            EXPECT_EQ(oa.status, qelErrNoConvergence) << x.name;
            // Only the vectors are required to be untouched here, because this matrix has already
            // written its value 7. The matrix after it is checked for untouched vectors and
            // values.
            EXPECT_TRUE(oa.vecUntouched[at]) << x.name;
            EXPECT_EQ(oa.re[at][3], T(7)) << x.name;
            for (int p = 0; p < 3; ++p) EXPECT_EQ(oa.re[at][p], T(kUntouched)) << x.name;
            if (x.array) {
                expectSetOf(S, mats[0], oa, 0, x.name + " before");
                EXPECT_TRUE(oa.vecUntouched[2]) << x.name;
                for (int p = 0; p < 4; ++p) EXPECT_EQ(oa.re[2][p], T(kUntouched)) << x.name;
            }
            EXPECT_TRUE(oa.guards) << x.name;
        }
    }
}

// One table of invalid arguments for every function: the status, its
// precedence, and nothing written.
TYPED_TEST(GeneralOneSet, CheckPrecedence) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        // constexpr lets the lambdas of the table read e without capturing it.
        constexpr int e = sizeof(T);
        // The first three bits select forms and All is their union. Arrays is an extra condition
        // and not a form, so it has to be combined with at least one form bit: used alone it would
        // select nothing.
        enum Which { All = 7, Strided = 1, ObjPtr = 2, ElemPtr = 4, Arrays = 8 };
        struct Row {
            const char* what;
            int forms;  // bits: 1 strided, 2 object-pointer, 4 element-pointer; 8 arrays only
            QelResult expect;
            // Spoils one or more arguments of an otherwise valid call. A row that breaks several
            // at once fixes which check comes first. Together the rows demand this order: null
            // pointers, order, count, source shift, source strides, destination shift, destination
            // strides.
            std::function<void(Desc& s, Desc& d, int& nulls, int& n, int& count)> breakIt;
        };
        // nulls: bit 0 buffer, 1 re, 2 im
        const std::vector<Row> rows = {
            {"null source first", All, qelErrNullPointer, [](Desc& s, Desc& d, int&, int& n, int& c) { s.ptr = nullptr; d.ptr = nullptr; n = 0; c = 0; }},
            {"null source with bad order", All, qelErrNullPointer, [](Desc& s, Desc&, int&, int& n, int&) { s.ptr = nullptr; n = 0; }},
            {"null buffer with order 0", All, qelErrNullPointer, [](Desc&, Desc&, int& z, int& n, int&) { z = 1; n = 0; }},
            {"null buffer", All, qelErrNullPointer, [](Desc&, Desc& d, int& z, int& n, int&) { z = 1; n = 0; d.ptr = nullptr; }},
            {"null re", All, qelErrNullPointer, [](Desc& s, Desc&, int& z, int&, int&) { z = 2; s.row = 0; s.shift = -e; }},
            {"null re before count", All, qelErrNullPointer, [](Desc& s, Desc&, int& z, int&, int& c) { z = 2; s.row = 0; c = 0; }},
            {"null im", All, qelErrNullPointer, [](Desc&, Desc&, int& z, int& n, int&) { z = 4; n = -1; }},
            {"null im before shift", All, qelErrNullPointer, [](Desc& s, Desc&, int& z, int&, int&) { z = 4; s.shift = -e; }},
            {"null destination with order 0", All, qelErrNullPointer, [](Desc&, Desc& d, int&, int& n, int&) { d.ptr = nullptr; n = 0; }},
            {"null destination", All, qelErrNullPointer, [](Desc&, Desc& d, int&, int& n, int&) { d.ptr = nullptr; n = -3; }},
            {"order 0 before count and strides", All, qelErrBadSize, [](Desc& s, Desc&, int&, int& n, int& c) { n = 0; c = 0; s.row = 0; s.shift = 1; s.obj = 0; }},
            {"order 0 before count", All, qelErrBadSize, [](Desc& s, Desc&, int&, int& n, int& c) { n = 0; c = 0; s.row = 0; s.shift = 1; }},
            {"negative order", All, qelErrBadSize, [](Desc&, Desc& d, int&, int& n, int&) { n = -1; d.elem = 3; }},
            {"count 0 before strides", All | Arrays, qelErrBadCount, [](Desc& s, Desc&, int&, int&, int& c) { c = 0; s.row = 0; s.obj = 0; s.shift = -e; }},
            {"source object stride 0", Strided | ElemPtr | Arrays, qelErrBadStride, [](Desc& s, Desc&, int&, int&, int&) { s.obj = 0; }},
            {"source row stride 0", Strided | ObjPtr, qelErrBadStride, [](Desc& s, Desc& d, int&, int&, int&) { s.row = 0; d.shift = -e; }},
            {"source row stride 0 before destination", Strided | ObjPtr, qelErrBadStride, [](Desc& s, Desc& d, int&, int&, int&) { s.row = 0; d.elem = 3; }},
            {"source elem stride 6 / 12", Strided | ObjPtr, qelErrBadStride, [](Desc& s, Desc&, int&, int&, int&) { s.elem = e == 4 ? 6 : 12; }},
            {"destination elem stride 6", Strided, qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.elem = 6; }},
            {"destination elem stride 2", Strided | ObjPtr, qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.elem = 2; }},
            {"destination object stride half", Strided | ElemPtr | Arrays, qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.obj = e / 2; }},
            {"destination row stride negative", Strided | ObjPtr, qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.row = -e; }},
            {"source shift before source strides", ObjPtr | ElemPtr, qelErrBadShift, [](Desc& s, Desc&, int&, int&, int&) { s.shift = -e; s.row = 0; s.obj = 0; }},
            {"source shift before destination stride", ObjPtr | ElemPtr, qelErrBadShift, [](Desc& s, Desc& d, int&, int&, int&) { s.shift = -e; d.row = 0; d.obj = 0; }},
            {"source shift 2", ObjPtr | ElemPtr, qelErrBadShift, [](Desc& s, Desc&, int&, int&, int&) { s.shift = 2; }},
            {"source element-pointer object stride before destination", ElemPtr | Arrays, qelErrBadStride, [](Desc& s, Desc& d, int&, int&, int&) { s.obj = 0; d.shift = -e; }},
            {"source stride before destination shift", ObjPtr | ElemPtr | Arrays, qelErrBadStride, [](Desc& s, Desc& d, int&, int&, int&) { s.row = -e; s.obj = -e; d.shift = -e; }},
            {"destination shift before destination strides", ObjPtr | ElemPtr, qelErrBadShift, [](Desc&, Desc& d, int&, int&, int&) { d.shift = -e; d.row = 0; d.obj = 0; }},
            {"destination shift odd", ObjPtr | ElemPtr, qelErrBadShift, [](Desc&, Desc& d, int&, int&, int&) { d.shift = e == 8 ? 4 : 2; }},
            {"destination shift 4 in 64f / -4", ObjPtr | ElemPtr, qelErrBadShift, [](Desc&, Desc& d, int&, int&, int&) { d.shift = e == 8 ? 4 : -4; }},
        };
        auto bit = [](Form f) { return f == Form::S ? 1 : f == Form::L ? 2 : 4; };
        for (const Export& x : S.exports())
            for (const Row& row : rows) {
                // A row runs when it names the export's form and, if it carries Arrays, only on
                // array exports. For example Strided | ElemPtr | Arrays is 13, which leaves out
                // the object-pointer form and all single-matrix functions.
                if (!(row.forms & bit(x.form)) || ((row.forms & Arrays) && !x.array)) continue;
                Operand<T> src(x.form, 2, 3, 3, qt::dense()), dst(x.form, 2, 3, 3, qt::dense());
                src.fillRandom(5);
                dst.fill([](int, int, int) { return T(kUntouched); });
                // The row changes these descriptors and not the operands, so dst can still be read
                // back through dst.at after a row has set d.ptr to null.
                Desc s = desc(src), d = desc(dst);
                // Starting point of each row: two matrices of order 3 and no null pointer. The
                // buffer has 42 elements, above the 27 in use, and re and im hold 3 values for
                // each of the two matrices.
                int nulls = 0, n = 3, count = 2;
                row.breakIt(s, d, nulls, n, count);
                std::vector<T> buf(3 * 14, T(kUntouched)), re(6, T(kUntouched)), im(6, T(kUntouched));
                const QelResult st = x.call(s, d, nulls & 2 ? nullptr : re.data(), nulls & 4 ? nullptr : im.data(), n,
                                            count, nulls & 1 ? nullptr : buf.data());
                EXPECT_EQ(st, row.expect) << x.name << ": " << row.what;
                // A rejected call must leave the buffer, both value arrays and the destination as
                // they were, so the marker is expected in every element.
                for (T v : buf) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
                for (T v : re) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
                for (T v : im) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
                for (int k = 0; k < 2; ++k)
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j) EXPECT_EQ(dst.at(k, i, j), T(kUntouched)) << x.name << ": " << row.what;
            }
    }
}

// Work measure ((3*order)*order + order) * count: up to 7000 the kernel runs
// on the calling thread with the caller's buffer, without asking for
// threads; above it the driver asks once, and its threads use scratch of
// their own.
TYPED_TEST(GeneralOneSet, WorkMeasureChoosesThePath) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        for (const Export& x : S.exports()) {
            if (!x.array) continue;
            // Each pair of rows straddles the limit of 7000. Order 1 gives 4 per matrix, so 1750
            // matrices reach 7000 and 1751 reach 7004; order 3 gives 30, so 6990 and 7020; order 4
            // gives 52, so 6968 and 7020; a single matrix of order 48 gives 6960 and one of order
            // 49 gives 7252.
            qt::expectRoutes(x.name, {{1, 1750, false}, {1, 1751, true}, {3, 233, false}, {3, 234, true}, {4, 134, false},
                                      {4, 135, true}, {48, 1, false}, {49, 1, true}},
                             [&](int n, int count) {
                                 return run<T>(x, std::vector<Mat<T>>(count, randomMat<T>(n, 9u + n))).status;
                             });
            qt::core::ScopedThreads st(3);
            // The same limit seen through the buffer: order 2 costs 14, so 500 matrices make
            // exactly 7000 and 501 make 7014; order 8 costs 200, so 35 make 7000 and 36 make 7200.
            // Order 1 would be useless here, as it leaves the buffer alone on either path.
            for (auto [n, count, onCaller] : {std::tuple{2, 500, true}, std::tuple{2, 501, false},
                                              std::tuple{8, 35, true}, std::tuple{8, 36, false}}) {
                std::vector<Mat<T>> mats;
                for (int k = 0; k < count; ++k) mats.push_back(randomMat<T>(n, 11u * k + n));
                const Outcome<T> o = run<T>(x, mats);
                ASSERT_EQ(o.status, qelOk) << x.name;
                EXPECT_EQ(o.bufferKept, !onCaller) << x.name << " n=" << n << " count=" << count;
                expectAll(S, mats, o, x.name);
            }
        }
    }
}

// The split with scripted thread counts and uneven slices gives the bits of
// one thread; a failing matrix stops only its own slice, and keeps the
// values found so far, never its vectors.
TYPED_TEST(GeneralOneSet, ParallelSplit) {
    using T = TypeParam;
    for (const SetOf& S : setsOf<T>()) {
        const T q = std::numeric_limits<T>::quiet_NaN();
        struct Split {
            int count;
            std::function<Mat<T>(int k)> matrix;
            std::vector<int> threads;
            // bad is the index of the matrix replaced by badMatrix, and sliceEnd is one past the
            // last matrix of the slice it falls in. Both hold for the division among 4 threads, so
            // they must be recomputed if count or that thread number changes.
            int bad, sliceEnd;  // with 4 threads
            Mat<T> badMatrix;
        };
        const int n = 4;
        // Both counts lie above the work limit, 52 * 137 = 7124 and 52 * 135 = 7020, so the driver
        // does ask for threads. Neither divides evenly by 4: for 137 the slice with index 1 covers
        // matrices 35 to 68, for 135 it covers 34 to 67.
        const std::vector<Split> splits = {
            // 137: slices of 35, 34, 34, 34; matrix 50 fails in slice 1
            {137, [](int k) { return randomMat<T>(n, 4000u + k, 3.0); }, {3, 4, 7}, 50, 69,
             {{q, 1, 0, 0}, {1, q, 1, 0}, {1, 1, q, 0}, {1, 0, 1, q}}},
            // 135 (W = 52 * 135 > 7000): slices of 34, 34, 34, 33; matrix 40 fails slice 1
            {135, [](int k) { return randomMat<T>(n, 5u * k + 1); }, {2, 4, 7}, 40, 68, Mat<T>(n, std::vector<T>(n, q))},
        };
        for (const Split& sp : splits) {
            std::vector<Mat<T>> mats;
            for (int k = 0; k < sp.count; ++k) mats.push_back(sp.matrix(k));
            for (const Export& x : S.exports()) {
                if (!x.array) continue;
                Outcome<T> one;
                {
                    // The inner block ends the scripted count of 1 before the loop below sets
                    // other counts.
                    qt::core::ScopedThreads t(1);
                    one = run<T>(x, mats);
                }
                ASSERT_EQ(one.status, qelOk);
                // With a single thread the work stays on the caller's buffer even above the limit,
                // so the buffer is expected to change here, whereas it must be kept in the runs
                // with several threads.
                EXPECT_FALSE(one.bufferKept);
                for (int threads : sp.threads) {
                    qt::core::ScopedThreads t(threads);
                    const Outcome<T> o = run<T>(x, mats);
                    ASSERT_EQ(o.status, qelOk) << x.name << " threads=" << threads;
                    EXPECT_TRUE(o.guards);
                    EXPECT_TRUE(o.bufferKept) << x.name;
                    for (int k = 0; k < sp.count; ++k) {
                        // A difference here would mean that a result depends on which thread
                        // handled the matrix or on what that thread's scratch held before.
                        ASSERT_EQ(qt::firstBitMismatch(o.re[k], one.re[k]), -1) << x.name << " k=" << k;
                        ASSERT_EQ(qt::firstBitMismatch(o.im[k], one.im[k]), -1) << x.name << " k=" << k;
                        for (int r = 0; r < n; ++r)
                            ASSERT_EQ(qt::firstBitMismatch(o.vec[k][r], one.vec[k][r]), -1) << x.name << " k=" << k;
                    }
                }
                std::vector<Mat<T>> withBad = mats;
                // Only this entry differs from mats, so the one-thread outcome remains the
                // reference for each matrix that is still completed.
                withBad[sp.bad] = sp.badMatrix;
                // The count has to be 4, because bad and sliceEnd describe that division.
                qt::core::ScopedThreads t(4);
                const Outcome<T> o = run<T>(x, withBad);
                EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
                for (int k = 0; k < sp.count; ++k) {
                    // For the first split this holds for matrices 50 to 68. Matrices 35 to 49
                    // share the slice but come before the failure, so they must be complete, as
                    // must those of the other three slices.
                    const bool stopped = k >= sp.bad && k < sp.sliceEnd;
                    EXPECT_EQ(o.vecUntouched[k], stopped) << x.name << " matrix " << k;
                    if (stopped) {
                        // The failing matrix may have stored values found before it gave up, so
                        // only the ones after it in the slice must have untouched values as well
                        // as vectors.
                        if (k > sp.bad) EXPECT_TRUE(o.untouched[k]) << x.name << " k=" << k;
                        continue;
                    }
                    for (int r = 0; r < n; ++r)
                        ASSERT_EQ(qt::firstBitMismatch(o.vec[k][r], one.vec[k][r]), -1) << x.name << " k=" << k;
                }
            }
        }
    }
}

}  // namespace
