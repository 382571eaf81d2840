// EigenValuesVectorsRight through the exports, all ten functions: residuals
// of transpose(A) v = lambda v with unit length, the values and vectors of
// the first set of EigenValuesVectors_ma, every form bit for bit, the buffer
// layout (nothing past 2n^2 + 3n elements is touched), order 1 in place,
// scaled input, failure outputs, the check table, the work-measure limit and
// the parallel split.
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
#include "scripted_core.h"
#include "typed_tables.h"

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;

using qt::oneset::Export;
using qt::oneset::Mat;
using qt::oneset::randomMat;

// Binds the function name, which leaves the two parameters (T, tn) that the table macro on the
// next line hands over. The result, exportsOf<T>(), is the list that every test below loops over.
#define EXPORTS(T, tn) QT_ONESET_EXPORTS(EigenValuesVectorsRight, T, tn)
QT_TYPED_TABLE(exportsOf, Export, EXPORTS)

constexpr double kUntouched = -77.0;

// The query answers in bytes, so the result is divided by the element size. It covers more than
// the 2n^2 + 3n elements that the engine may write, and runRight watches the surplus.
template <class T>
int bufElems(int n) {
    int b = 0;
    if constexpr (sizeof(T) == 4) EXPECT_EQ(qelmEigenValuesVectorsGetBufSize_32f(n, &b), qelOk);
    else EXPECT_EQ(qelmEigenValuesVectorsGetBufSize_64f(n, &b), qelOk);
    return b / int(sizeof(T));
}

// What one call left behind, copied out of the strided operands so that calls through different
// forms can be compared directly. The values of matrix k start at k * n in `re` and `im`.
template <class T>
struct Outcome {
    QelResult status;
    std::vector<T> re, im;         // count * n
    std::vector<Mat<T>> vectors;   // per matrix
    std::vector<bool> untouched;   // per matrix: every vector element kept
    bool guards;
    // Says something only for a run that was not `tight`: a tight buffer has no elements past the
    // used part, so the flag simply stays true there.
    bool bufferTailKept;           // elements from 2n^2 + 3n on keep their contents
    bool bufferKept;               // the whole buffer keeps its contents
};

// One call on `mats` (one matrix per object). The buffer is the queried size
// with its used part ending where an inaccessible page begins when `tight`.
template <class T>
Outcome<T> runRight(const Export& x, const std::vector<Mat<T>>& mats, Gaps g = qt::dense(), bool tight = false) {
    // The order is taken from the first matrix, so `mats` must not be empty and its matrices must
    // share one order.
    const int count = int(mats.size()), n = int(mats[0].size());
    Gaps gs = g, gd = g;
    // Source and destination get different guard bytes, so gap bytes copied along from the source
    // would not pass for the destination's own.
    gs.guard = 0xA7;
    gd.guard = 0x5C;
    gd.seed = g.seed + 7;
    Operand<T> src(x.form, count, n, n, gs), dst(x.form, count, n, n, gd);
    src.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    dst.fill([](int, int, int) { return T(kUntouched); });
    // For order 3 the used part is 2 * 9 + 3 * 3 = 27 elements. A tight page holds exactly these,
    // so touching element 27 faults at once instead of being noticed afterwards.
    const int used = 2 * n * n + 3 * n, total = bufElems<T>(n);
    qt::PageTail page{std::size_t(tight ? used : total) * sizeof(T)};
    T* buf = page.as<T>();
    for (int i = 0; i < (tight ? used : total); ++i) buf[i] = T(kUntouched);
    // One spare element follows the count * n values. It must still hold the marker after the
    // call, and it is popped before the values go into the outcome.
    std::vector<T> re(count * n + 1, T(kUntouched)), im(count * n + 1, T(kUntouched));
    Outcome<T> o;
    o.status = x.call(desc(src), desc(dst), re.data(), im.data(), n, count, buf);
    EXPECT_EQ(re.back(), T(kUntouched)) << x.name;
    EXPECT_EQ(im.back(), T(kUntouched)) << x.name;
    re.pop_back();
    im.pop_back();
    o.re = re;
    o.im = im;
    for (int k = 0; k < count; ++k) {
        Mat<T> v(n, std::vector<T>(n));
        bool same = true;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                v[r][c] = dst.at(k, r, c);
                // A component of a unit-length vector cannot be -77, so a matching element was not
                // written with a result. A NaN compares unequal and therefore counts as written.
                same = same && v[r][c] == T(kUntouched);
            }
        o.vectors.push_back(v);
        o.untouched.push_back(same);
    }
    o.guards = src.guardsIntact() && dst.guardsIntact();
    o.bufferTailKept = o.bufferKept = true;
    // The bound has to follow `tight` again, because reading past the used part of a tight page
    // would itself fault.
    for (int i = 0; i < (tight ? used : total); ++i)
        if (buf[i] != T(kUntouched)) (i >= used ? o.bufferTailKept : o.bufferKept) = false;
    // The loop charges a change in the tail to bufferTailKept alone. Merging the two flags makes
    // bufferKept speak for the whole buffer.
    o.bufferKept = o.bufferKept && o.bufferTailKept;
    return o;
}

template <class T>
T epsOf() { return std::numeric_limits<T>::epsilon(); }

// transpose(A) v = lambda v with v = col k + i col k+1 for a pair, unit length.
template <class T>
void expectRight(const Mat<T>& a, const T* re, const T* im, const Mat<T>& V, const std::string& what,
                 double slack = 100.0) {
    // Raw pointers let a caller pass the values of one matrix from the middle of an array result;
    // exactly n elements are copied from each.
    const std::size_t n = a.size();
    qt::oneset::expectSet(a, std::vector<T>(re, re + n), std::vector<T>(im, im + n), V, qt::oneset::Convention::Right,
                          what, slack);
}

template <class T>
void expectAllRight(const std::vector<Mat<T>>& mats, const Outcome<T>& o, const std::string& what,
                    double slack = 100.0) {
    // With order 4, matrix 2 has its values at elements 8 to 11 of `re` and `im`, while its
    // vectors are already separate in o.vectors[2].
    const int n = int(mats[0].size());
    for (std::size_t k = 0; k < mats.size(); ++k)
        expectRight(mats[k], o.re.data() + k * n, o.im.data() + k * n, o.vectors[k],
                    what + " matrix " + std::to_string(k), slack);
}

// The empty fixture only carries the element type. Each test runs for float and for double, and
// picks type-dependent constants by sizeof(T).
template <class T>
class GeneralRight : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(GeneralRight, Types);

// Every form, orders 1 to 10 and 13, gaps everywhere, the used part of the
// buffer ending at an inaccessible page.
TYPED_TEST(GeneralRight, ResidualsEveryFormWithinTheLayout) {
    using T = TypeParam;
    // With all four gaps nonzero, code that takes the elements, rows or objects as adjacent lands
    // in a gap, where it reads wrong values or damages a guard.
    Gaps g;
    g.elem = 1;
    g.row = 2;
    g.obj = 3;
    g.shift = 1;
    for (const Export& x : exportsOf<T>())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) {
            std::vector<Mat<T>> mats;
            for (int k = 0; k < (x.array ? 3 : 1); ++k) mats.push_back(randomMat<T>(n, 700u * n + k));
            const Outcome<T> o = runRight<T>(x, mats, g, true);
            ASSERT_EQ(o.status, qelOk) << x.name << " n=" << n;
            EXPECT_TRUE(o.guards) << x.name << " n=" << n;
            expectAllRight(mats, o, x.name + " n=" + std::to_string(n));
            // Order 1 needs no scratch, so even the used part of 2 + 3 = 5 elements has to keep
            // its marker.
            if (n == 1) EXPECT_TRUE(o.bufferKept) << x.name;
            // The tight run cannot report on the tail, so the same matrices go through once more,
            // dense and with the full queried buffer, to show that the surplus stays as it was.
            const Outcome<T> wide = runRight<T>(x, mats);
            EXPECT_TRUE(wide.bufferTailKept) << x.name << " n=" << n;
        }
}

// The values are those of EigenValuesVectors_ma bit for bit (the same Schur
// stage), the vectors its first set up to the rounding of the vector pass,
// and every form gives the same bits.
TYPED_TEST(GeneralRight, FirstSetOfBothSetsAndFormsBitForBit) {
    using T = TypeParam;
    std::vector<Mat<T>> mats;
    for (int n : {2, 3, 4, 5, 6, 8})
        for (unsigned s = 0; s < 4; ++s) mats.push_back(randomMat<T>(n, 31u * n + s, s == 3 ? 1e3 : 1.0));
    {  // structured: cyclic permutation, companion, Jordan block
        for (int n : {3, 5}) {
            // `c` and `j` are copied while `p` is still zero, so the loop below fills three
            // independent matrices.
            Mat<T> p(n, std::vector<T>(n, T(0))), c = p, j = p;
            for (int i = 0; i < n; ++i) {
                p[i][(i + 1) % n] = T(1);
                if (i + 1 < n) c[i + 1][i] = T(1);
                // For n = 3 the last column is -0.25, -0.5, -0.75, which gives the characteristic
                // polynomial x^3 + 0.75x^2 + 0.5x + 0.25.
                c[i][n - 1] = T(-(i + 1)) * T(0.25);
                // The Jordan block has the eigenvalue 2 repeated n times but only one eigenvector
                // direction, so the computed columns are nearly parallel.
                j[i][i] = T(2);
                if (i + 1 < n) j[i][i + 1] = T(1);
            }
            mats.push_back(p);
            mats.push_back(c);
            mats.push_back(j);
        }
    }
    for (const Mat<T>& a : mats) {
        const int n = int(a.size());
        std::vector<T> flat(n * n), right(n * n, T(kUntouched)), left(n * n), re(n), im(n), buf(bufElems<T>(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) flat[i * n + j] = a[i][j];
        QelResult s;
        // Strides are in bytes and passed as object, row, element: 72, 24, 8 for a double matrix
        // of order 3. `flat`, `right` and `left` are therefore dense and row-major.
        const int e = sizeof(T);
        if constexpr (sizeof(T) == 4)
            s = qelmEigenValuesVectors_ma_32f(flat.data(), e * n * n, e * n, e, right.data(), e * n * n, e * n, e,
                                              left.data(), e * n * n, e * n, e, re.data(), im.data(), n, 1, buf.data());
        else
            s = qelmEigenValuesVectors_ma_64f(flat.data(), e * n * n, e * n, e, right.data(), e * n * n, e * n, e,
                                              left.data(), e * n * n, e * n, e, re.data(), im.data(), n, 1, buf.data());
        // Collects the result of each form; the first one becomes the reference for the others.
        std::vector<std::vector<T>> ref;
        for (const Export& x : exportsOf<T>()) {
            const Outcome<T> o = runRight<T>(x, {a});
            // A matrix on which the two-set function fails must fail here with the same status.
            // There is then nothing to compare, and the loop moves on to the next form.
            ASSERT_EQ(o.status, s) << x.name << " n=" << n;
            if (s != qelOk) continue;
            for (int k = 0; k < n; ++k) {
                EXPECT_EQ(o.re[k], re[k]) << x.name << " n=" << n;
                EXPECT_EQ(o.im[k], im[k]) << x.name << " n=" << n;
            }
            std::vector<T> got;
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) {
                    got.push_back(o.vectors[0][r][c]);
                    // The margin is about 1.2e-4 for float and 2.2e-13 for double. An absolute
                    // bound fits because the vectors have unit length.
                    EXPECT_NEAR(double(o.vectors[0][r][c]), double(right[r * n + c]), 1e3 * epsOf<T>())
                        << x.name << " n=" << n << " " << r << "," << c;
                }
            // Appending the values to the vector elements lets a single bit comparison cover the
            // whole result of a form.
            got.insert(got.end(), o.re.begin(), o.re.end());
            got.insert(got.end(), o.im.begin(), o.im.end());
            ref.push_back(got);
            EXPECT_EQ(qt::firstBitMismatch(ref.front(), got), -1) << x.name << " n=" << n;
        }
        // The reference is held to the eigenvalue equation as well; otherwise an error common to
        // both functions would go through the comparisons above.
        if (s == qelOk) expectRight(a, re.data(), im.data(), [&] {
            Mat<T> v(n, std::vector<T>(n));
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) v[r][c] = right[r * n + c];
            return v;
        }(), "both-sets reference n=" + std::to_string(n), 1e4);
    }
}

TYPED_TEST(GeneralRight, ClosedExamples) {
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    for (const Export& x : exportsOf<T>()) {
        // order 1: the value bit for bit (also -0 and NaN), vector 1, buffer untouched
        const std::vector<Mat<T>> ones = {{{T(-2.5)}}, {{T(-0.0)}}, {{nan}}};
        // A function without a count takes one matrix only. It gets the -0 case, in which a lost
        // sign would go unnoticed by an ordinary comparison.
        const Outcome<T> o1 = runRight<T>(x, x.array ? ones : std::vector<Mat<T>>{ones[1]});
        ASSERT_EQ(o1.status, qelOk);
        for (std::size_t k = 0; k < o1.vectors.size(); ++k) {
            EXPECT_EQ(o1.vectors[k][0][0], T(1)) << x.name;
            // Bits are compared because NaN is unequal to itself and -0 equals +0 under ==.
            EXPECT_TRUE(qt::sameBits(o1.re[k], (x.array ? ones[k] : ones[1])[0][0])) << x.name;
            EXPECT_TRUE(qt::sameBits(o1.im[k], T(0))) << x.name;
        }
        EXPECT_TRUE(o1.bufferKept) << x.name;
        // [[0, 1], [-1, 0]]: +-i; the transposed pair (-s, 0) + i (0, s)
        const Outcome<T> o = runRight<T>(x, {{{T(0), T(1)}, {T(-1), T(0)}}});
        ASSERT_EQ(o.status, qelOk);
        EXPECT_EQ(o.re, (std::vector<T>{T(0), T(0)}));
        // The value with the positive imaginary part comes first; its vector has the real part in
        // column 0 and the imaginary part in column 1.
        EXPECT_EQ(o.im, (std::vector<T>{T(1), T(-1)}));
        const double s = std::sqrt(0.5);
        // By hand: transpose(A) = [[0, -1], [1, 0]] and v = (-s, i s) give (-i s, -s), which is i
        // times v. Multiplying by the comparison adds the 4e-3 margin for float only; double keeps
        // 1e-15.
        EXPECT_NEAR(double(o.vectors[0][0][0]), -s, 4e-3 * (sizeof(T) == 4) + 1e-15);
        EXPECT_EQ(double(o.vectors[0][1][0]), 0.0);
        EXPECT_EQ(double(o.vectors[0][0][1]), 0.0);
        EXPECT_NEAR(double(o.vectors[0][1][1]), s, 4e-3 * (sizeof(T) == 4) + 1e-15);
        // a diagonal matrix: its diagonal in order and unit vectors
        const Outcome<T> d = runRight<T>(x, {{{T(3), T(0), T(0)}, {T(0), T(-1), T(0)}, {T(0), T(0), T(5)}}});
        ASSERT_EQ(d.status, qelOk);
        // The values must come out as 3, -1, 5, in diagonal order and not sorted by size.
        EXPECT_EQ(d.re, (std::vector<T>{T(3), T(-1), T(5)}));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(double(d.vectors[0][r][c]), r == c ? 1.0 : 0.0, 1e-3) << x.name;
    }
}

// Order 1 with the destination on the source element: the value is read
// before the vector element is written.
TYPED_TEST(GeneralRight, OrderOneInPlace) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    for (const Export& x : exportsOf<T>()) {
        T a[2] = {T(6.5), T(-3.25)};
        // The object-pointer form takes one pointer per matrix and so uses both entries. The
        // element-pointer form starts from pp[0] alone and reaches a[1] through its object stride.
        T* pp[2] = {&a[0], &a[1]};
        // `im` starts at 1, so the +0 expected below can only come from the call.
        T re[2] = {0, 0}, im[2] = {1, 1}, buf[8];
        const int cnt = x.array ? 2 : 1;
        Desc d;
        if (x.form == Form::S) d = {a, e, e, e, 0};
        else if (x.form == Form::L) d = {pp, 0, e, e, 0};
        else d = {pp, e, 0, 0, 0};  // one element pointer, objects e bytes apart
        ASSERT_EQ(x.call(d, d, re, im, 1, cnt, buf), qelOk) << x.name;
        // Had the vector element been written first, the value read back would be 1 instead of
        // 6.5.
        EXPECT_EQ(re[0], T(6.5)) << x.name;
        EXPECT_EQ(a[0], T(1)) << x.name;
        EXPECT_TRUE(qt::sameBits(im[0], T(0))) << x.name;
        if (x.array) {
            EXPECT_EQ(re[1], T(-3.25)) << x.name;
            EXPECT_EQ(a[1], T(1)) << x.name;
        }
    }
}

// Input where a plain step would overflow or underflow although the result
// is representable: the normalisation of a real vector whose sum of squares
// leaves the range, a tiny 2x2 whose length formula divides 0/0, whole
// matrices scaled far outside the normal range, and a tiny complex pair in
// an O(1) matrix.
TYPED_TEST(GeneralRight, ScaledSteps) {
    using T = TypeParam;
    constexpr bool f32 = sizeof(T) == 4;
    std::vector<std::pair<std::string, Mat<T>>> cases;
    // The square of `big` leaves the range: 1e40 against about 3.4e38 for float, 1e320 against
    // about 1.8e308 for double. In the first case the vector for the value 2 is proportional to
    // (big, 1), so its plain sum of squares is infinite.
    const T big = f32 ? T(1e20) : T(1e160);
    cases.push_back({"normalisation of a huge real vector", {{T(1), T(0)}, {big, T(2)}}});
    cases.push_back({"its transpose", {{T(1), big}, {T(0), T(2)}}});
    // Products of two such elements vanish: 2^-160 is below the smallest float subnormal 2^-149,
    // and 2^-1200 is below 2^-1074 for double.
    const int tinyExp = f32 ? -80 : -600;
    cases.push_back({"tiny 2x2", {{std::ldexp(T(1), tinyExp), std::ldexp(T(2), tinyExp)},
                                  {std::ldexp(T(3), tinyExp), std::ldexp(T(4), tinyExp)}}});
    // The upper exponents work the other way: an element of 4 scaled by 2^62 is 2^64, whose square
    // 2^128 no longer fits a float. With 2^510 the square is 2^1024, too large for a double.
    for (int ex : f32 ? std::vector<int>{-80, 62} : std::vector<int>{-600, 510}) {
        for (int n : {4, 6}) {
            Mat<T> m = randomMat<T>(n, 21u + n, 4.0);
            for (auto& row : m)
                for (auto& v : row) v = std::ldexp(v, ex);
            cases.push_back({std::to_string(n) + "x" + std::to_string(n) + " scaled by 2^" + std::to_string(ex), m});
        }
    }
    {
        // A lower triangular matrix with the eigenvalue 1 four times and a single eigenvector
        // direction, so the vector pass meets zero differences between eigenvalues.
        Mat<T> j(4, std::vector<T>(4, T(0)));
        for (int i = 0; i < 4; ++i) {
            j[i][i] = T(1);
            for (int k = 0; k < i; ++k) j[i][k] = T(1);
        }
        cases.push_back({"I + ones below the diagonal", j});
    }
    // The lower right block [[0, c], [-c, 0]] has the values +-ic. Its product c * c underflows to
    // zero, so a test on that product alone could not tell the pair from a double zero.
    const T c = f32 ? T(1e-30) : T(1e-200);
    cases.push_back({"tiny pair beside zero", {{0, 0, 0}, {1, 0, c}, {1, -c, 0}}});
    for (const Export& x : exportsOf<T>())
        for (const auto& [name, a] : cases) {
            const Outcome<T> o = runRight<T>(x, {a});
            EXPECT_EQ(o.status, qelOk) << x.name << " " << name;
            // Skipping just this case lets the remaining ones still run and report.
            if (o.status != qelOk) continue;
            const int n = int(a.size());
            // Finiteness is checked before the residual, which would have no meaning with an
            // infinity or NaN in it.
            for (int r = 0; r < n; ++r)
                for (int k = 0; k < n; ++k) ASSERT_TRUE(std::isfinite(o.vectors[0][r][k])) << x.name << " " << name;
            for (int k = 0; k < n; ++k) ASSERT_TRUE(std::isfinite(o.re[k]) && std::isfinite(o.im[k])) << x.name << " " << name;
            expectRight(a, o.re.data(), o.im.data(), o.vectors[0], x.name + " " + name, 1e6);
        }
}

// The values of the tiny 2x2: 2^-80 (32f) times those of [[1, 2], [3, 4]].
TYPED_TEST(GeneralRight, TinyBlockValues) {
    using T = TypeParam;
    const int ex = sizeof(T) == 4 ? -80 : -600;
    const Mat<T> a = {{std::ldexp(T(1), ex), std::ldexp(T(2), ex)}, {std::ldexp(T(3), ex), std::ldexp(T(4), ex)}};
    // [[1, 2], [3, 4]] has trace 5 and determinant -2, so its values are (5 +- sqrt(33)) / 2,
    // about -0.372 and 5.372.
    const double r = std::sqrt(33.0);
    for (const Export& x : exportsOf<T>()) {
        const Outcome<T> o = runRight<T>(x, {a});
        ASSERT_EQ(o.status, qelOk);
        // Widening to double comes before scaling back. The values are then sorted, because their
        // order is not part of this check.
        std::vector<double> got = {std::ldexp(double(o.re[0]), -ex), std::ldexp(double(o.re[1]), -ex)};
        std::sort(got.begin(), got.end());
        EXPECT_NEAR(got[0], (5 - r) / 2, 1e-5) << x.name;
        EXPECT_NEAR(got[1], (5 + r) / 2, 1e-5) << x.name;
        EXPECT_TRUE(qt::sameBits(o.im[0], T(0)) && qt::sameBits(o.im[1], T(0))) << x.name;
    }
}

// No convergence: the values of the blocks found so far, the rest and the
// vectors untouched; in an array the matrices before are complete and those
// after untouched.
TYPED_TEST(GeneralRight, FailureStopsAtTheMatrix) {
    using T = TypeParam;
    const T q = std::numeric_limits<T>::quiet_NaN();
    // The last row and column are zero apart from the 7, so that value splits off from the NaN
    // block and is found before the failure. This is why re[3] is set while the three values
    // before it keep their marker.
    const Mat<T> bad = {{q, T(1), T(0), T(0)}, {T(1), q, T(1), T(0)}, {T(1), T(1), q, T(0)}, {T(0), T(0), T(0), T(7)}};
    for (const Export& x : exportsOf<T>()) {
        std::vector<Mat<T>> mats = {bad};
        if (x.array) mats = {randomMat<T>(4, 3u), bad, randomMat<T>(4, 4u)};
        const int at = x.array ? 1 : 0;
        const Outcome<T> o = runRight<T>(x, mats);
        EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
        EXPECT_TRUE(o.untouched[at]) << x.name;
        EXPECT_EQ(o.re[at * 4 + 3], T(7)) << x.name;
        for (int p = 0; p < 3; ++p) EXPECT_EQ(o.re[at * 4 + p], T(kUntouched)) << x.name;
        if (x.array) {
            expectRight(mats[0], o.re.data(), o.im.data(), o.vectors[0], x.name + " before");
            EXPECT_TRUE(o.untouched[2]) << x.name;
            // Elements 8 to 11 belong to the third matrix, which must not be started after the
            // second has failed.
            for (int p = 8; p < 12; ++p) EXPECT_EQ(o.re[p], T(kUntouched)) << x.name;
        }
        EXPECT_TRUE(o.guards) << x.name;
    }
}

// One table of invalid arguments for every function: the status, its
// precedence, and nothing written.
TYPED_TEST(GeneralRight, CheckPrecedence) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    // The first three bits match what `bit` returns for a form. Arrays lies outside All, so a row
    // has to ask for it separately.
    enum Which { All = 7, Strided = 1, ObjPtr = 2, ElemPtr = 4, Arrays = 8 };
    struct Row {
        const char* what;
        int forms;  // bits: 1 strided, 2 object-pointer, 4 element-pointer; 8 arrays only
        QelResult expect;
        // Works on copies of the two descriptors and often breaks several arguments at once. The
        // expected status then belongs to the check that comes first.
        std::function<void(Desc& s, Desc& d, int& nulls, int& n, int& count)> breakIt;
    };
    // nulls: bit 0 buffer, 1 re, 2 im
    const std::vector<Row> rows = {
        {"null source with bad order", All, qelErrNullPointer, [](Desc& s, Desc&, int&, int& n, int&) { s.ptr = nullptr; n = 0; }},
        {"null buffer", All, qelErrNullPointer, [](Desc&, Desc& d, int& z, int& n, int&) { z = 1; n = 0; d.ptr = nullptr; }},
        {"null re", All, qelErrNullPointer, [](Desc& s, Desc&, int& z, int&, int& c) { z = 2; s.row = 0; c = 0; }},
        {"null im", All, qelErrNullPointer, [](Desc& s, Desc&, int& z, int&, int&) { z = 4; s.shift = -e; }},
        {"null destination", All, qelErrNullPointer, [](Desc&, Desc& d, int&, int& n, int&) { d.ptr = nullptr; n = -3; }},
        {"order 0 before count", All, qelErrBadSize, [](Desc& s, Desc&, int&, int& n, int& c) { n = 0; c = 0; s.row = 0; s.shift = 1; }},
        {"negative order", All, qelErrBadSize, [](Desc&, Desc& d, int&, int& n, int&) { n = -1; d.elem = 3; }},
        {"count 0 before strides", All | Arrays, qelErrBadCount, [](Desc& s, Desc&, int&, int&, int& c) { c = 0; s.row = 0; s.obj = 0; s.shift = -e; }},
        {"source row stride 0", Strided | ObjPtr, qelErrBadStride, [](Desc& s, Desc& d, int&, int&, int&) { s.row = 0; d.elem = 3; }},
        {"source elem stride 6 / 12", Strided | ObjPtr, qelErrBadStride, [](Desc& s, Desc&, int&, int&, int&) { s.elem = e == 4 ? 6 : 12; }},
        {"source object stride 0", Strided | ElemPtr | Arrays, qelErrBadStride, [](Desc& s, Desc&, int&, int&, int&) { s.obj = 0; }},
        {"destination elem stride 2", Strided | ObjPtr, qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.elem = 2; }},
        {"destination row stride negative", Strided | ObjPtr, qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.row = -e; }},
        {"destination object stride 4 in 64f / 2", Strided | ElemPtr | Arrays, qelErrBadStride, [](Desc&, Desc& d, int&, int&, int&) { d.obj = e == 8 ? 4 : 2; }},
        {"source shift before destination stride", ObjPtr | ElemPtr, qelErrBadShift, [](Desc& s, Desc& d, int&, int&, int&) { s.shift = -e; d.row = 0; d.obj = 0; }},
        {"source shift 2", ObjPtr | ElemPtr, qelErrBadShift, [](Desc& s, Desc&, int&, int&, int&) { s.shift = 2; }},
        {"source stride before destination shift", ObjPtr | ElemPtr | Arrays, qelErrBadStride, [](Desc& s, Desc& d, int&, int&, int&) { s.row = -e; s.obj = -e; d.shift = -e; }},
        {"destination shift 4 in 64f / -4", ObjPtr | ElemPtr, qelErrBadShift, [](Desc&, Desc& d, int&, int&, int&) { d.shift = e == 8 ? 4 : -4; }},
    };
    auto bit = [](Form f) { return f == Form::S ? 1 : f == Form::L ? 2 : 4; };
    for (const Export& x : exportsOf<T>())
        for (const Row& row : rows) {
            // A row is skipped when the form does not use the broken field, or when it needs a
            // count and the function takes none.
            if (!(row.forms & bit(x.form)) || ((row.forms & Arrays) && !x.array)) continue;
            // Both operands hold two matrices even for functions that take one, so the second
            // destination matrix is watched as well.
            Operand<T> src(x.form, 2, 3, 3, qt::dense()), dst(x.form, 2, 3, 3, qt::dense());
            src.fillRandom(5);
            dst.fill([](int, int, int) { return T(kUntouched); });
            Desc s = desc(src), d = desc(dst);
            int nulls = 0, n = 3, count = x.array ? 2 : 1;
            row.breakIt(s, d, nulls, n, count);
            // Some rows set the count to 0 along with another fault; a function without a count
            // goes back to its single matrix.
            if (!x.array) count = 1;
            std::vector<T> buf(3 * 14, T(kUntouched)), re(6, T(kUntouched)), im(6, T(kUntouched));
            const QelResult st = x.call(s, d, nulls & 2 ? nullptr : re.data(), nulls & 4 ? nullptr : im.data(), n,
                                        count, nulls & 1 ? nullptr : buf.data());
            EXPECT_EQ(st, row.expect) << x.name << ": " << row.what;
            for (T v : buf) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (T v : re) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (T v : im) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) EXPECT_EQ(dst.at(k, i, j), T(kUntouched)) << x.name << ": " << row.what;
        }
}

// The work measure order*(3*order + 1)*count decides: 7000 (order 2, 500
// matrices) stays on the calling thread with the caller's buffer, 7014 (501)
// goes to the driver, whose threads use scratch of their own.
TYPED_TEST(GeneralRight, WorkMeasureLimit) {
    using T = TypeParam;
    // More than one thread is needed here, so that going to the driver differs from staying on the
    // calling thread.
    qt::core::ScopedThreads st(3);
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        // Order 2 gives 2 * 7 * 500 = 7000 and order 8 gives 8 * 25 * 35 = 7000, both exactly at
        // the limit. One more matrix makes 7014 and 7200.
        for (auto [n, count, onCaller] : {std::tuple{2, 500, true}, std::tuple{2, 501, false},
                                          std::tuple{8, 35, true}, std::tuple{8, 36, false}}) {
            std::vector<Mat<T>> mats;
            for (int k = 0; k < count; ++k) mats.push_back(randomMat<T>(n, 11u * k + n));
            const Outcome<T> o = runRight<T>(x, mats);
            ASSERT_EQ(o.status, qelOk) << x.name;
            // The caller's buffer tells the two routes apart: it is written only when the work
            // stays on the calling thread, while status and results look the same either way.
            EXPECT_EQ(o.bufferKept, !onCaller) << x.name << " n=" << n << " count=" << count;
            expectAllRight(mats, o, x.name);
        }
    }
}

// Split over scripted thread counts with uneven slices: bit for bit the
// single-thread results; a failing matrix fails its slice only.
TYPED_TEST(GeneralRight, ParallelEqualsOneThread) {
    using T = TypeParam;
    // The measure is 7020, just above the limit, so the thread count set below decides how the
    // work is divided.
    const int n = 4, count = 135;  // W = 52 * 135 > 7000
    std::vector<Mat<T>> mats;
    for (int k = 0; k < count; ++k) mats.push_back(randomMat<T>(n, 5u * k + 1));
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        Outcome<T> one;
        {
            qt::core::ScopedThreads st(1);
            one = runRight<T>(x, mats);
        }
        ASSERT_EQ(one.status, qelOk);
        // With one thread the work runs in the caller's buffer even above the limit; the split
        // runs below must leave it alone.
        EXPECT_FALSE(one.bufferKept);
        // 135 is not divisible by 2, 4 or 7, so the slices differ in length each time; two
        // threads, for example, get 68 and 67.
        for (int th : {2, 4, 7}) {
            qt::core::ScopedThreads st(th);
            const Outcome<T> o = runRight<T>(x, mats);
            ASSERT_EQ(o.status, qelOk) << x.name << " threads " << th;
            EXPECT_TRUE(o.bufferKept) << x.name;
            EXPECT_EQ(qt::firstBitMismatch(o.re, one.re), -1) << x.name << " threads " << th;
            EXPECT_EQ(qt::firstBitMismatch(o.im, one.im), -1) << x.name << " threads " << th;
            for (int k = 0; k < count; ++k)
                for (int r = 0; r < n; ++r)
                    ASSERT_EQ(qt::firstBitMismatch(o.vectors[k][r], one.vectors[k][r]), -1) << x.name << " " << k;
        }
        // 4 threads over 135: slices of 34, 34, 34, 33; matrix 40 fails slice 1
        std::vector<Mat<T>> withBad = mats;
        const T q = std::numeric_limits<T>::quiet_NaN();
        for (auto& row : withBad[40])
            for (auto& v : row) v = q;
        qt::core::ScopedThreads st(4);
        const Outcome<T> o = runRight<T>(x, withBad);
        EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
        for (int k = 0; k < count; ++k) {
            // Slice 1 covers matrices 34 to 67. Those from 34 to 39 were finished before the
            // failure, 40 to 67 stay untouched, and the other three slices run to their end.
            const bool after = k >= 40 && k < 68;
            EXPECT_EQ(o.untouched[k], after) << x.name << " matrix " << k;
            if (!after) EXPECT_EQ(qt::firstBitMismatch(o.vectors[k][0], one.vectors[k][0]), -1) << x.name << " " << k;
        }
    }
}

}  // namespace
