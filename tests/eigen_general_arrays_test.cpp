// General eigenvalues and eigenvectors of matrix arrays through the exports:
// every form and type by residuals of both sets (transposed convention),
// forms agreeing bit for bit, failure outputs per matrix, the check order of
// each form, and the parallel split against one thread.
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
#include "route_cases.h"
#include "scripted_core.h"
#include "typed_tables.h"

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;

// Row-major square matrix, indexed m[r][c]. It has no check on its shape, so the code below relies
// on the rows being as long as the matrix has rows.
template <class T>
using Mat = std::vector<std::vector<T>>;

using Call = std::function<QelResult(const Desc& s, const Desc& r, const Desc& l, void* re, void* im, int n, int c,
                                     void* b)>;

// One table entry per export. The form has to be the one the call passes its descriptors in,
// because run lays its operands out by form and then hands their descriptors to call.
struct Export {
    std::string name;
    Form form;
    Call call;
};

// Wraps the strided export in the erased Call signature. The void pointers are cast back to T*, so
// a caller has to pass arrays of the entry's own type; run<T> over exportsOf<T>() keeps to that.
#define AS(T, tn)                                                                                            \
    Export{"EigenValuesVectors_ma_" #tn, Form::S,                                                            \
           [](const Desc& s, const Desc& r, const Desc& l, void* re, void* im, int n, int c, void* b) {      \
               return qelmEigenValuesVectors_ma_##tn(QT_ARG_MARR_S(const T, s),                              \
                                                     QT_ARG_MARR_S(T, r),                                    \
                                                     QT_ARG_MARR_S(T, l),                                    \
                                                     static_cast<T*>(re), static_cast<T*>(im), n, c,         \
                                                     static_cast<T*>(b));                                    \
           }}
// The same wrapper for the _L export: #tn builds the name for messages and ##tn##_L pastes the
// function's own name, so AL(float, 32f) would call qelmEigenValuesVectors_ma_32f_L.
#define AL(T, tn)                                                                                            \
    Export{"EigenValuesVectors_ma_" #tn "_L", Form::L,                                                       \
           [](const Desc& s, const Desc& r, const Desc& l, void* re, void* im, int n, int c, void* b) {      \
               return qelmEigenValuesVectors_ma_##tn##_L(                                                    \
                   QT_ARG_MARR_L(const T, s), QT_ARG_MARR_L(T, r), QT_ARG_MARR_L(T, l),                      \
                   static_cast<T*>(re), static_cast<T*>(im), n, c, static_cast<T*>(b));                      \
           }}
#define AP(T, tn)                                                                                            \
    Export{"EigenValuesVectors_ma_" #tn "_P", Form::P,                                                       \
           [](const Desc& s, const Desc& r, const Desc& l, void* re, void* im, int n, int c, void* b) {      \
               return qelmEigenValuesVectors_ma_##tn##_P(                                                    \
                   QT_ARG_MARR_P(const T, s), QT_ARG_MARR_P(T, r), QT_ARG_MARR_P(T, l), static_cast<T*>(re), \
                   static_cast<T*>(im), n, c, static_cast<T*>(b));                                           \
           }}

// S comes first in the list, and the bit-for-bit comparison below takes the first outcome as its
// reference.
#define EXPORTS(T, tn) AS(T, tn), AL(T, tn), AP(T, tn)
QT_TYPED_TABLE(exportsOf, Export, EXPORTS)

constexpr double kUntouched = -77.0;

// What one call left behind, copied into plain nested vectors so that a test can index it the same
// way whatever the form: values as re[k][p], vectors as right[k][r][c], where k is the matrix.
template <class T>
struct Outcome {
    QelResult status;
    std::vector<std::vector<T>> re, im;
    std::vector<Mat<T>> right, left;
    // True only if the source and both destinations kept their guards.
    bool guards;
};

// Runs one export over mats and gathers the result. The order is read from the first matrix, so
// mats must not be empty and its matrices must share one order. The status is returned rather than
// checked, which lets the failure tests use this too.
template <class T>
Outcome<T> run(const Export& x, const std::vector<Mat<T>>& mats, Gaps g = qt::dense()) {
    const int n = int(mats[0].size()), count = int(mats.size());
    Gaps gs = g, gr = g, gl = g;
    // The three operands get different guard values, so gap bytes carried from one operand into
    // another would not pass for the guard expected there.
    gs.guard = 0xA7;
    gr.guard = 0x5C;
    gl.guard = 0x3E;
    gr.seed = 2;
    gl.seed = 3;
    Operand<T> src(x.form, count, n, n, gs), right(x.form, count, n, n, gr), left(x.form, count, n, n, gl);
    src.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    // Both destinations start at the marker value, which is how the failure tests tell an entry
    // that was not written from a computed one.
    right.fill([](int, int, int) { return T(kUntouched); });
    left.fill([](int, int, int) { return T(kUntouched); });
    int bytes = 0;
    // The size query differs by type, and the buffer gets exactly the number of bytes it reports,
    // with no slack.
    if constexpr (sizeof(T) == 4) qelmEigenValuesVectorsGetBufSize_32f(n, &bytes);
    else qelmEigenValuesVectorsGetBufSize_64f(n, &bytes);
    qt::PageTail buf{std::size_t(bytes)};
    // One slot more than the values need, as an end marker: for order 4 and 2 matrices there are 9
    // slots, and index 8 must still hold the marker after the call.
    std::vector<T> re(std::size_t(n) * count + 1, T(kUntouched)), im(re.size(), T(kUntouched));
    Outcome<T> o;
    o.status = x.call(desc(src), desc(right), desc(left), re.data(), im.data(), n, count, buf.data());
    EXPECT_EQ(re.back(), T(kUntouched));
    EXPECT_EQ(im.back(), T(kUntouched));
    for (int k = 0; k < count; ++k) {
        // Cuts the flat value array into one piece per matrix: with n = 4, matrix 1 takes slots 4
        // to 7.
        o.re.emplace_back(re.begin() + std::size_t(k) * n, re.begin() + std::size_t(k + 1) * n);
        o.im.emplace_back(im.begin() + std::size_t(k) * n, im.begin() + std::size_t(k + 1) * n);
        Mat<T> R(n, std::vector<T>(n)), L = R;
        // Entries are read back through at(), which takes care of the form's layout and gaps, so
        // the outcomes of different forms can be compared directly.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                R[r][c] = right.at(k, r, c);
                L[r][c] = left.at(k, r, c);
            }
        o.right.push_back(R);
        o.left.push_back(L);
    }
    o.guards = src.guardsIntact() && right.guardsIntact() && left.guardsIntact();
    return o;
}

using qt::oneset::randomMat;

// Both sets in their conventions (transpose(A) v = lambda v for vectorsRight,
// A u = lambda u for vectorsLeft).
template <class T>
void expectVectors(const Mat<T>& a, const std::vector<T>& re, const std::vector<T>& im, const Mat<T>& right,
                   const Mat<T>& left, const std::string& what) {
    qt::oneset::expectSet(a, re, im, right, qt::oneset::Convention::Right, what + " right");
    qt::oneset::expectSet(a, re, im, left, qt::oneset::Convention::Left, what + " left");
}

template <class T>
class GeneralArrays : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
// Instantiates every test of this suite for float and for double.
TYPED_TEST_SUITE(GeneralArrays, Types);

TYPED_TEST(GeneralArrays, ResidualsAndFormsAgree) {
    using T = TypeParam;
    // Non-zero gaps and a shift move the strides away from the packed layout, so an export that
    // ignored a stride or a shift would read or write the wrong elements. The other tests here use
    // the dense layout.
    Gaps g;
    g.elem = 1;
    g.row = 1;
    g.obj = 2;
    g.shift = 1;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 10, 13}) {
        std::vector<Mat<T>> mats;
        // The seeds do not repeat across orders: order 1 uses 300 to 302, order 2 uses 600 to 602.
        for (int k = 0; k < 3; ++k) mats.push_back(randomMat<T>(n, 300u * n + k));
        std::vector<Outcome<T>> outs;
        for (const Export& x : exportsOf<T>()) {
            outs.push_back(run<T>(x, mats, g));
            // This reference lasts only until the next push_back, which may move the outcomes; it
            // is used within this pass alone.
            const Outcome<T>& o = outs.back();
            // A fatal check: the comparison below is reached only when every form has succeeded
            // and left complete results.
            ASSERT_EQ(o.status, qelOk) << x.name << " n=" << n;
            EXPECT_TRUE(o.guards) << x.name;
            for (int k = 0; k < 3; ++k)
                expectVectors(mats[k], o.re[k], o.im[k], o.right[k], o.left[k], x.name + " n=" + std::to_string(n));
        }
        // Compares the later forms with the first. Residuals alone would accept differences in
        // rounding; this demands identical results.
        for (std::size_t f = 1; f < outs.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                for (int p = 0; p < n; ++p) {
                    // An ordinary == would take +0 and -0 for equal, so the bits are compared.
                    EXPECT_TRUE(qt::sameBits(outs[f].re[k][p], outs[0].re[k][p])) << "form " << f;
                    EXPECT_TRUE(qt::sameBits(outs[f].im[k][p], outs[0].im[k][p])) << "form " << f;
                }
                for (int r = 0; r < n; ++r)
                    for (int c = 0; c < n; ++c) {
                        EXPECT_TRUE(qt::sameBits(outs[f].right[k][r][c], outs[0].right[k][r][c])) << "form " << f;
                        EXPECT_TRUE(qt::sameBits(outs[f].left[k][r][c], outs[0].left[k][r][c])) << "form " << f;
                    }
            }
    }
}

// Lower bidiagonal with a huge subdiagonal: the back-substitution of the
// second set grows past the range (no growth guard in the array engine), so
// those vectors are solved again with power-of-two scaling.
TYPED_TEST(GeneralArrays, SecondSetGrowthIsScaled) {
    using T = TypeParam;
    // Chosen so that two factors fit the type and three do not. For the value 1 the second set's
    // vector runs 1, -big, big^2/2, -big^3/6: in float 1e28 fits but 1e42 is beyond about 3.4e38,
    // and in double 1e280 fits but 1e420 does not.
    const T big = sizeof(T) == 4 ? T(1e14) : T(1e140);
    Mat<T> a(4, std::vector<T>(4, T(0)));
    for (int i = 0; i < 4; ++i) {
        // The matrix is triangular, so its eigenvalues are the distinct diagonal entries 1, 2, 3
        // and 4.
        a[i][i] = T(i + 1);
        if (i > 0) a[i][i - 1] = big;
    }
    for (const Export& x : exportsOf<T>()) {
        const Outcome<T> o = run<T>(x, {a, a});
        ASSERT_EQ(o.status, qelOk) << x.name;
        for (int k = 0; k < 2; ++k) {
            // Finiteness is asserted before the residuals, so an overflow is reported as such and
            // ends the test there.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    ASSERT_TRUE(std::isfinite(o.left[k][r][c]) && std::isfinite(o.right[k][r][c])) << x.name;
            expectVectors(a, o.re[k], o.im[k], o.right[k], o.left[k], x.name + " bidiagonal");
        }
    }
}

// The third matrix fails: the first two complete, the third keeps its
// destinations (its trailing value written), the rest untouched.
TYPED_TEST(GeneralArrays, FailureStopsAtTheMatrix) {
    using T = TypeParam;
    const T q = std::numeric_limits<T>::quiet_NaN();
    // The NaNs fill the diagonal of the leading 3x3 block, while row 3 and column 3 are zero
    // except for the 7. That last value is therefore decoupled and can be settled before the block
    // fails to converge.
    const Mat<T> bad = {{q, T(1), T(0), T(0)}, {T(1), q, T(1), T(0)}, {T(1), T(1), q, T(0)}, {T(0), T(0), T(0), T(7)}};
    for (const Export& x : exportsOf<T>()) {
        std::vector<Mat<T>> mats = {randomMat<T>(4, 1u), randomMat<T>(4, 2u), bad, randomMat<T>(4, 3u)};
        const Outcome<T> o = run<T>(x, mats);
        EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
        for (int k = 0; k < 2; ++k) expectVectors(mats[k], o.re[k], o.im[k], o.right[k], o.left[k], x.name);
        // The decoupled value is stored even though the matrix as a whole fails.
        EXPECT_EQ(o.re[2][3], T(7)) << x.name;
        // Covers the failing matrix and the one after it: neither may have any vector entry
        // written.
        for (int k = 2; k < 4; ++k)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    EXPECT_EQ(o.right[k][r][c], T(kUntouched)) << x.name << " k=" << k;
                    EXPECT_EQ(o.left[k][r][c], T(kUntouched)) << x.name << " k=" << k;
                }
        // Matrix 3 is ordinary and would succeed by itself; its untouched values show that the
        // call ended at matrix 2.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(o.re[3][p], T(kUntouched)) << x.name;
        EXPECT_TRUE(o.guards);
    }
}

// One table per form: the first failing check in the form's order decides;
// nothing is written.
TYPED_TEST(GeneralArrays, CheckPrecedence) {
    using T = TypeParam;
    // Strides are in bytes, so e + 1 is a stride that is no multiple of the element size. Being
    // constexpr, e can be used in the lambdas below without a capture.
    constexpr int e = sizeof(T);
    struct Row {
        const char* what;
        // Letters of the forms the row applies to; the other forms skip it.
        const char* forms;
        QelResult expect;
        std::function<void(Desc& s, Desc& r, Desc& l, bool& nullBuf, int& n, int& c)> breakIt;
    };
    // Most rows break several arguments at once, and the expected status names the check that must
    // win. In "count before strides" the count, row stride, shift and object stride are all bad,
    // yet the answer must be qelErrBadCount. A change to the order of checks in an export shows up
    // here.
    const std::vector<Row> rows = {
        {"null left with order 0", "SLP", qelErrNullPointer, [](Desc&, Desc&, Desc& l, bool&, int& n, int&) { l.ptr = nullptr; n = 0; }},
        {"null buffer", "SLP", qelErrNullPointer, [](Desc&, Desc&, Desc&, bool& b, int& n, int& c) { b = true; n = 0; c = 0; }},
        {"order before count", "SLP", qelErrBadSize, [](Desc&, Desc&, Desc&, bool&, int& n, int& c) { n = 0; c = 0; }},
        {"count before strides", "SLP", qelErrBadCount, [](Desc& s, Desc&, Desc&, bool&, int&, int& c) { c = 0; s.row = 0; s.shift = 1; s.obj = 0; }},
        {"S: source before right", "S", qelErrBadStride, [](Desc& s, Desc& r, Desc&, bool&, int&, int&) { s.obj = 0; r.elem = 2; }},
        {"S: left elem stride", "S", qelErrBadStride, [](Desc&, Desc&, Desc& l, bool&, int&, int&) { l.elem = e + 1; }},
        {"source shift first", "LP", qelErrBadShift, [](Desc& s, Desc& r, Desc&, bool&, int&, int&) { s.shift = -e; s.row = 0; s.obj = 0; r.row = 0; r.obj = 0; }},
        {"source strides before right shift", "LP", qelErrBadStride, [](Desc& s, Desc& r, Desc&, bool&, int&, int&) { s.elem = 0; s.obj = 0; r.shift = 1; }},
        {"right shift before right stride", "LP", qelErrBadShift, [](Desc&, Desc& r, Desc&, bool&, int&, int&) { r.shift = 2; r.row = 0; r.obj = 0; }},
        {"left shift before right stride", "LP", qelErrBadShift, [](Desc&, Desc& r, Desc& l, bool&, int&, int&) { l.shift = -e; r.row = 0; r.obj = 0; }},
        {"L: left row stride", "L", qelErrBadStride, [](Desc&, Desc&, Desc& l, bool&, int&, int&) { l.row = -e; }},
        {"L: right elem stride", "L", qelErrBadStride, [](Desc&, Desc& r, Desc&, bool&, int&, int&) { r.elem = 3; }},
        {"P: left obj stride", "P", qelErrBadStride, [](Desc&, Desc&, Desc& l, bool&, int&, int&) { l.obj = 0; }},
    };
    for (const Export& x : exportsOf<T>()) {
        // Indexing the string this way needs the enumerators S, L and P to have the values 0, 1
        // and 2.
        const char code = "SLP"[int(x.form)];
        for (const Row& row : rows) {
            if (!std::strchr(row.forms, code)) continue;
            Operand<T> src(x.form, 2, 3, 3, qt::dense()), right(x.form, 2, 3, 3, qt::dense()),
                left(x.form, 2, 3, 3, qt::dense());
            src.fillRandom(5);
            right.fill([](int, int, int) { return T(kUntouched); });
            left.fill([](int, int, int) { return T(kUntouched); });
            // breakIt alters these descriptors, not the operands, so right and left can still be
            // read through at() after a call that was given a null pointer or a bad stride.
            Desc s = desc(src), r = desc(right), l = desc(left);
            bool nb = false;
            // Valid values to start from, so that whatever fails comes from the row's own changes.
            int n = 3, count = 2;
            row.breakIt(s, r, l, nb, n, count);
            // Sized for order 3 and 2 matrices: 6 values, and 3 * (3 * 3 + 5) = 42 buffer
            // elements. The marker fill shows whether a rejected call touched them.
            std::vector<T> buf(3 * 14, T(kUntouched)), re(6, T(kUntouched)), im(6, T(kUntouched));
            const QelResult st = x.call(s, r, l, re.data(), im.data(), n, count, nb ? nullptr : buf.data());
            EXPECT_EQ(st, row.expect) << x.name << ": " << row.what;
            for (T v : buf) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (T v : re) EXPECT_EQ(v, T(kUntouched)) << x.name << ": " << row.what;
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        EXPECT_EQ(right.at(k, i, j), T(kUntouched)) << x.name << ": " << row.what;
                        EXPECT_EQ(left.at(k, i, j), T(kUntouched)) << x.name << ": " << row.what;
                    }
        }
    }
}

// Above the limit ((3*16 + 4) * 135 = 7020) the split over 3 and 4 threads
// gives the bits of one thread; a failing matrix stops only its own slice.
TYPED_TEST(GeneralArrays, ParallelEqualsOneThread) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        // 135 is the smallest count above the limit at order 4, since 52 * 134 = 6968 stays below
        // it. It splits evenly over 3 threads, 45 each, but not over 4.
        const int n = 4, count = 135;
        std::vector<Mat<T>> mats;
        for (int k = 0; k < count; ++k) mats.push_back(randomMat<T>(n, 7u * k + 3u));
        Outcome<T> ref;
        {
            // The inner block ends the one-thread setting before the loop below sets its own,
            // while ref outlives it.
            qt::core::ScopedThreads one(1);
            ref = run<T>(x, mats);
        }
        ASSERT_EQ(ref.status, qelOk);
        for (int th : {3, 4}) {
            qt::core::ScopedThreads st(th);
            const Outcome<T> o = run<T>(x, mats);
            ASSERT_EQ(o.status, qelOk) << x.name;
            for (int k = 0; k < count; ++k) {
                for (int p = 0; p < n; ++p) ASSERT_TRUE(qt::sameBits(o.re[k][p], ref.re[k][p])) << x.name << k;
                for (int r = 0; r < n; ++r)
                    for (int c = 0; c < n; ++c) {
                        ASSERT_TRUE(qt::sameBits(o.right[k][r][c], ref.right[k][r][c])) << x.name << k;
                        ASSERT_TRUE(qt::sameBits(o.left[k][r][c], ref.left[k][r][c])) << x.name << k;
                    }
            }
        }
        const T q = std::numeric_limits<T>::quiet_NaN();
        // Only matrix 5 is replaced, so ref, computed earlier, still holds the right answers for
        // the others.
        mats[5] = {{q, T(1), T(0), T(0)}, {T(1), q, T(1), T(0)}, {T(1), T(1), q, T(0)}, {T(0), T(0), T(0), T(7)}};
        qt::core::ScopedThreads st(4);
        const Outcome<T> o = run<T>(x, mats);
        EXPECT_EQ(o.status, qelErrNoConvergence) << x.name;
        EXPECT_EQ(o.right[6][0][0], T(kUntouched)) << x.name;  // same slice, after the failure
        // The last matrix lies in another slice and must be finished even though the call reports
        // a failure.
        EXPECT_TRUE(qt::sameBits(o.right[count - 1][0][0], ref.right[count - 1][0][0])) << x.name;
        // Matrix 4 comes just before the failing one in the same slice, so its results must be
        // complete.
        EXPECT_TRUE(qt::sameBits(o.left[4][1][1], ref.left[4][1][1])) << x.name;
    }
}

// Work measure ((3*order)*order + order) * count: up to 7000 the kernel runs
// without asking for threads; above it the driver asks once.
TYPED_TEST(GeneralArrays, WorkMeasureChoosesThePath) {
    using T = TypeParam;
    // Rows are order, count and whether threads are asked for, in pairs on both sides of 7000. One
    // matrix costs 4 at order 1, 14 at order 2 and 52 at order 4, so 1750 and 500 matrices land
    // exactly on 7000 and stay on the direct path, while 1751 gives 7004 and 501 gives 7014.
    for (const Export& x : exportsOf<T>())
        qt::expectRoutes(x.name, {{1, 1750, false}, {1, 1751, true}, {2, 500, false}, {2, 501, true}, {4, 134, false},
                                  {4, 135, true}},
                         [&](int n, int count) {
                             // The measure depends on order and count alone, so copies of one
                             // random matrix are enough.
                             return run<T>(x, std::vector<Mat<T>>(count, randomMat<T>(n, 5u + n))).status;
                         });
}

}  // namespace
