// QR solves through the exports: every group, form and type, square and
// tall, bit for bit against the reference in each kernel's grouping, the
// scratch buffer's final contents, residuals (A x = b, least squares), the
// named cases, unguarded divisions, in place, check precedence, limits and
// the parallel split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "qr_reference.h"
#include "scripted_core.h"
#include "typed_tables.h"

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::qr::G0;
using qt::qr::Mat;
using qt::qr::SolveRoute;

enum class Group { Mv, Mva, Mava };
using Call = std::function<QelResult(const Desc& f, void* buf, const Desc& b, const Desc& x, int w, int h, int c)>;
struct Solve {
    std::string name;
    Group group;
    Form form;  // of the vectors
    Call call;
    // An mva call in form L passes its vectors through pointers but its one factor as a plain
    // strided matrix, so L becomes S here. Form P applies to the factor as well, and mava keeps
    // one form for all operands.
    Form factorForm() const {
        if (group == Group::Mava) return form;
        return form == Form::P ? Form::P : Form::S;
    }
};

// Each row wraps one export behind the common Call signature, so the tests can loop over all of
// them. The lambdas cast the untyped buffer to T, and the mv rows leave the count parameter
// unnamed because those exports take none.
#define QR_SOLVES(T, tn)                                                                                         \
    Solve{"mv_" #tn, Group::Mv, Form::S,                                                                         \
          [](const Desc& f, void* u, const Desc& b, const Desc& x, int w, int h, int) {                          \
              return qelmQRBackSubst_mv_##tn(QT_ARG_MAT_S(const T, f), static_cast<T*>(u),                       \
                                             QT_ARG_VEC_S(const T, b), QT_ARG_VEC_S(T, x), w, h);                \
          }},                                                                                                    \
        Solve{"mv_" #tn "_P", Group::Mv, Form::P,                                                                \
              [](const Desc& f, void* u, const Desc& b, const Desc& x, int w, int h, int) {                      \
                  return qelmQRBackSubst_mv_##tn##_P(QT_ARG_MAT_P(const T, f),                                   \
                                                     static_cast<T*>(u), QT_ARG_VEC_P(const T, b),               \
                                                     QT_ARG_VEC_P(T, x), w, h);                                  \
              }},                                                                                                \
        Solve{"mva_" #tn, Group::Mva, Form::S,                                                                   \
              [](const Desc& f, void* u, const Desc& b, const Desc& x, int w, int h, int c) {                    \
                  return qelmQRBackSubst_mva_##tn(QT_ARG_MAT_S(const T, f),                                      \
                                                  static_cast<T*>(u), QT_ARG_ARR_S(const T, b),                  \
                                                  QT_ARG_ARR_S(T, x), w, h, c);                                  \
              }},                                                                                                \
        Solve{"mva_" #tn "_L", Group::Mva, Form::L,                                                              \
              [](const Desc& f, void* u, const Desc& b, const Desc& x, int w, int h, int c) {                    \
                  return qelmQRBackSubst_mva_##tn##_L(QT_ARG_MAT_S(const T, f),                                  \
                                                      static_cast<T*>(u), QT_ARG_ARR_L(const T, b),              \
                                                      QT_ARG_ARR_L(T, x), w, h, c);                              \
              }},                                                                                                \
        Solve{"mva_" #tn "_P", Group::Mva, Form::P,                                                              \
              [](const Desc& f, void* u, const Desc& b, const Desc& x, int w, int h, int c) {                    \
                  return qelmQRBackSubst_mva_##tn##_P(QT_ARG_MAT_P(const T, f),                                  \
                                                      static_cast<T*>(u), QT_ARG_ARR_P(const T, b),              \
                                                      QT_ARG_ARR_P(T, x), w, h, c);                              \
              }},                                                                                                \
        Solve{"mava_" #tn, Group::Mava, Form::S,                                                                 \
              [](const Desc& f, void* u, const Desc& b, const Desc& x, int w, int h, int c) {                    \
                  return qelmQRBackSubst_mava_##tn(QT_ARG_MARR_S(const T, f),                                    \
                                                   static_cast<T*>(u), QT_ARG_ARR_S(const T, b),                 \
                                                   QT_ARG_ARR_S(T, x), w, h, c);                                 \
              }},                                                                                                \
        Solve{"mava_" #tn "_L", Group::Mava, Form::L,                                                            \
              [](const Desc& f, void* u, const Desc& b, const Desc& x, int w, int h, int c) {                    \
                  return qelmQRBackSubst_mava_##tn##_L(                                                          \
                      QT_ARG_MARR_L(const T, f), static_cast<T*>(u),                                             \
                      QT_ARG_ARR_L(const T, b), QT_ARG_ARR_L(T, x), w, h, c);                                    \
              }},                                                                                                \
        Solve{"mava_" #tn "_P", Group::Mava, Form::P,                                                            \
              [](const Desc& f, void* u, const Desc& b, const Desc& x, int w, int h, int c) {                    \
                  return qelmQRBackSubst_mava_##tn##_P(                                                          \
                      QT_ARG_MARR_P(const T, f), static_cast<T*>(u),                                             \
                      QT_ARG_ARR_P(const T, b), QT_ARG_ARR_P(T, x), w, h, c);                                    \
              }}

QT_TYPED_TABLE(solves, Solve, QR_SOLVES)
template <class T>
const Solve& solveNamed(const std::string& name) {
    return qt::rowNamed(solves<T>(), name);
}

// The grouping of each kernel.
SolveRoute routeOf(const Solve& x, bool contig) {
    // The general grouping applies when elements are spaced apart and the form is not P. A gapped
    // mva call in form S therefore gets Orders456, while the same call with dense elements, or in
    // form P, gets Plain.
    const bool general = !contig && x.form != Form::P;
    switch (x.group) {
        case Group::Mv: return {true, general ? G0::Order6 : G0::Plain, false};
        case Group::Mva: return {false, general ? G0::Orders456 : G0::Plain, x.form != Form::P};
        default: return {true, general ? G0::Order6 : G0::Plain, x.form != Form::P};
    }
}

// Written into the separate destination before a call, so an element the kernel fails to write
// differs from the expected solution.
template <class T>
constexpr T kFill = T(-77);
// Fills the scratch buffer and the margins around it. execute() starts the reference's buffer with
// the same value, so an unused buffer compares equal on both sides.
constexpr double kBufFill = -55.0;

// Off-diagonal elements lie between -1 and 1 and diagonal ones between 2 and 4. The seed alone
// fixes the matrix, so two runs with equal arguments see the same data.
template <class T>
Mat<T> randomMatrix(int h, int w, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(h, std::vector<T>(w));
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) a[i][j] = T(u(g) + (i == j ? 3.0 : 0.0));
    return a;
}
// Factors by the reference, not the library, so the solves are tested apart from the library's
// decomposition.
template <class T>
Mat<T> factorOf(const Mat<T>& a) {
    std::vector<T> w(a.size() + 8);
    Mat<T> f;
    EXPECT_EQ(qt::qr::factor(a, f, w.data()), qelOk);
    return f;
}

Gaps dense() { return qt::dense(); }
// Only the row, object and shift settings differ from dense(). The elem setting stays as it is
// there, and that is the one execute() uses to choose the reference's grouping.
Gaps rowGaps() {
    Gaps g = qt::dense();
    g.row = 2;
    g.obj = 3;
    g.shift = 1;
    return g;
}
// The nonzero elem gap makes execute() treat the call as non-contiguous, which selects the general
// grouping for forms S and L.
Gaps gapped() {
    Gaps g;
    g.elem = 1;
    g.row = 1;
    g.obj = 2;
    g.shift = 1;
    return g;
}

// The caller fills f and b, and a too if it wants residuals. execute() then adds the status,
// solutions, buffers and guard state. It appends to got and want, so a Run serves one execution.
template <class T>
struct Run {
    QelResult status;
    std::vector<Mat<T>> a, f;
    std::vector<std::vector<T>> b, got, want;
    std::vector<T> buffer, wantBuffer;
    bool guards;
};

// Runs x on the factors r.f and right-hand sides r.b (h x w systems) and
// fills in the solutions, the reference's (in x's grouping), the buffer and
// the guards' state.
template <class T>
void execute(const Solve& x, Run<T>& r, int h, int w, Gaps g, bool inPlace = false, int threads = 0) {
    // Elements without gaps count as contiguous even if rows or objects are spaced apart.
    const bool contig = g.elem == 0;
    const int nf = int(r.f.size()), count = int(r.b.size());
    Gaps gf = g, gb = g, gx = g;
    // A different guard byte for each operand means that guard bytes copied from one operand into
    // another do not pass as intact.
    gf.guard = 0xA7;
    gb.guard = 0x3C;
    gx.guard = 0x5C;
    gb.seed = 2;
    gx.seed = 3;
    // Vectors are operands of one row: h elements for a right-hand side, w for a solution. For
    // tall systems the two lengths differ.
    Operand<T> f(x.factorForm(), nf, h, w, gf), b(x.form, count, 1, h, gb), d(x.form, count, 1, w, gx);
    f.fill([&](int k, int i, int j) { return r.f[k][i][j]; });
    b.fill([&](int k, int, int i) { return r.b[k][i]; });
    d.fill([&](int, int, int) { return kFill<T>; });
    // The kernel gets a pointer 4 elements in, which leaves 4 margin elements before the h it may
    // use and 12 after them.
    std::vector<T> store(std::size_t(h) + 16, T(kBufFill));
    T* buf = store.data() + 4;
    {
        // The thread setting is held by a pointer because it is optional: with threads 0 the
        // surrounding setting stays in force, which expectLimit() depends on. The block ends its
        // life right after the call.
        std::unique_ptr<qt::core::ScopedThreads> st;
        if (threads > 0) st = std::make_unique<qt::core::ScopedThreads>(threads);
        r.status = x.call(desc(f), buf, desc(b), inPlace ? desc(b) : desc(d), w, h, count);
    }
    // In place, the solution occupies the first w elements of each right-hand side. The reference
    // below reads r.b, which the call does not touch, and so still sees the original values.
    Operand<T>& out = inPlace ? b : d;
    // One reference buffer is carried through all vectors in order, so it ends with what the last
    // vector left there. That is the state expected in the caller's buffer after a one-thread
    // call.
    std::vector<T> wref(static_cast<std::size_t>(h), static_cast<T>(kBufFill));
    for (int v = 0; v < count; ++v) {
        std::vector<T> gv(w);
        for (int i = 0; i < w; ++i) gv[i] = out.at(v, i);
        r.got.push_back(gv);
        // Only mava has a factor per vector; the other groups use factor 0 throughout.
        r.want.push_back(qt::qr::solve(r.f[x.group == Group::Mava ? v : 0], r.b[v], routeOf(x, contig), wref.data()));
    }
    r.buffer.assign(store.begin(), store.end());
    r.wantBuffer.assign(store.size(), T(kBufFill));
    // The offset 4 must match the offset of buf in store, otherwise the margins would be compared
    // with buffer contents.
    std::copy(wref.begin(), wref.end(), r.wantBuffer.begin() + 4);
    r.guards = f.guardsIntact() && b.guardsIntact() && d.guardsIntact();
}

// count systems of height x width; `inPlace` puts x on b's storage.
template <class T>
Run<T> runSolve(const Solve& x, int h, int w, int count, Gaps g, bool inPlace = false, int threads = 0,
                const Mat<T>* fixedFactor = nullptr) {
    const int nf = x.group == Group::Mava ? count : 1;
    Run<T> r;
    for (int k = 0; k < nf; ++k) {
        r.a.push_back(randomMatrix<T>(h, w, 37 * h + w + k));
        // With a fixed factor r.a still holds random matrices that do not belong to it, so
        // residuals against r.a make sense only without one.
        r.f.push_back(fixedFactor ? *fixedFactor : factorOf(r.a.back()));
    }
    // The seed depends on height and count alone, so runs that differ in layout, storage or thread
    // number solve for the same right-hand sides.
    std::mt19937 rng(h * 7 + count);
    std::uniform_real_distribution<double> u(-3, 3);
    r.b.assign(count, std::vector<T>(h));
    for (auto& v : r.b)
        for (auto& e : v) e = T(u(rng));
    execute(x, r, h, w, g, inPlace, threads);
    return r;
}

// Comparing bit patterns tells -0 from 0 and lets equal NaNs match. The assertion is fatal for
// this helper only; the calling test carries on after it returns.
template <class T>
void expectBits(const Run<T>& r, const std::string& what) {
    for (std::size_t v = 0; v < r.got.size(); ++v)
        for (std::size_t i = 0; i < r.got[v].size(); ++i)
            ASSERT_EQ(qt::bits(r.got[v][i]), qt::bits(r.want[v][i])) << what << " vector " << v << " elem " << i;
}

struct Shape {
    int h, w;
};
// Square orders 3 to 6, the orders that leave the buffer unused, stand beside smaller and larger
// squares. Every tall shape has h > w, since w > h is refused as a mismatch.
const Shape kShapes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {12, 12},
                         {2, 1}, {4, 3}, {6, 4}, {7, 5}, {8, 6}, {10, 3}, {20, 6}};

template <class T>
class QrSolveTyped : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(QrSolveTyped, Types);

TYPED_TEST(QrSolveTyped, EveryGroupFormAndShapeBitForBit) {
    using T = TypeParam;
    for (const Solve& x : solves<T>())
        for (int layout = 0; layout < 3; ++layout)
            for (const Shape& s : kShapes) {
                // An mv call takes exactly one vector. Three for the array groups gives a first, a
                // middle and a last object.
                const int count = x.group == Group::Mv ? 1 : 3;
                const Gaps g = layout == 0 ? dense() : layout == 1 ? rowGaps() : gapped();
                const Run<T> r = runSolve<T>(x, s.h, s.w, count, g);
                SCOPED_TRACE(x.name + " " + std::to_string(s.h) + "x" + std::to_string(s.w) + " layout " +
                             std::to_string(layout));
                ASSERT_EQ(r.status, qelOk);
                EXPECT_TRUE(r.guards);
                expectBits(r, x.name);
                // the buffer: the last vector's reflected right-hand side, or untouched
                for (std::size_t i = 0; i < r.buffer.size(); ++i)
                    ASSERT_EQ(qt::bits(r.buffer[i]), qt::bits(r.wantBuffer[i])) << "buffer " << i;
            }
}

// A x = b for square systems; A^T (A x - b) = 0 for tall ones.
TYPED_TEST(QrSolveTyped, SolutionsByResidual) {
    using T = TypeParam;
    const double tol = sizeof(T) == 4 ? 5e-5 : 1e-12;
    for (const Solve& x : solves<T>())
        for (const Shape& s : kShapes) {
            const int count = x.group == Group::Mv ? 1 : 2;
            const Run<T> r = runSolve<T>(x, s.h, s.w, count, dense());
            for (int v = 0; v < count; ++v) {
                const Mat<T>& a = r.a[x.group == Group::Mava ? v : 0];
                // The residual is formed in long double so that its own rounding stays small
                // against the tolerance where that type is wider than T.
                std::vector<long double> res(s.h);
                for (int i = 0; i < s.h; ++i) {
                    long double sum = -(long double)r.b[v][i];
                    for (int j = 0; j < s.w; ++j) sum += (long double)a[i][j] * r.got[v][j];
                    res[i] = sum;
                }
                // One check covers both shapes: for tall systems A^T r = 0 is the least-squares
                // condition, and for a regular square A it holds only if r itself is 0.
                for (int j = 0; j < s.w; ++j) {
                    long double n = 0;
                    for (int i = 0; i < s.h; ++i) n += (long double)a[i][j] * res[i];
                    EXPECT_NEAR(double(n), 0.0, tol * s.h) << x.name << " " << s.h << "x" << s.w;
                }
            }
        }
}

// In place at every layout, and split over threads, the bits of separate
// storage.
TYPED_TEST(QrSolveTyped, SolvesInPlace) {
    using T = TypeParam;
    for (const Solve& x : solves<T>())
        for (const Shape& s : {Shape{4, 4}, Shape{6, 6}, Shape{7, 7}, Shape{6, 4}, Shape{1, 1}, Shape{2, 2}, Shape{12, 12}})
            for (int layout : {0, 1, 2, 3}) {
                // Layout 3 is the threaded run, 400 vectors on 4 threads with row gaps, and an mv
                // call has no array to split.
                if (layout == 3 && x.group == Group::Mv) continue;
                const int count = x.group == Group::Mv ? 1 : layout == 3 ? 400 : 3;
                const Gaps g = layout == 0 ? dense() : layout == 2 ? gapped() : rowGaps();
                const Run<T> r = runSolve<T>(x, s.h, s.w, count, g, true, layout == 3 ? 4 : 0);
                ASSERT_EQ(r.status, qelOk);
                expectBits(r, x.name + " in place, layout " + std::to_string(layout));
            }
}

TEST(QrSolve, NamedCases) {
    float buf[4] = {9, 9, 9, 9};
    // 1 x 1: a division, unguarded
    const float a0 = 0, b0 = 2;
    float x0 = 0;
    // The single element is both the factor and the divisor, so x = 2 / 0 is infinite and the
    // status is still qelOk.
    ASSERT_EQ(qelmQRBackSubst_mv_32f(&a0, 4, 4, buf, &b0, 4, &x0, 4, 1, 1), qelOk);
    EXPECT_TRUE(std::isinf(x0));
    // least squares: rows (1,2), (3,4), (5,6), b = (1,2,4)
    const Mat<double> a = {{1, 2}, {3, 4}, {5, 6}};
    const Mat<double> f = factorOf(a);
    const double fd[6] = {f[0][0], f[0][1], f[1][0], f[1][1], f[2][0], f[2][1]};
    const double b[3] = {1, 2, 4};
    double x[2], w[3];
    // By the normal equations, A^T A = (35, 44; 44, 56) and A^T b = (27, 34) with determinant 24,
    // so x = (16/24, 2/24). The residual is (-1/6, 1/3, -1/6).
    ASSERT_EQ(qelmQRBackSubst_mv_64f(fd, 16, 8, w, b, 8, x, 8, 2, 3), qelOk);
    EXPECT_NEAR(x[0], 2.0 / 3, 1e-12);
    EXPECT_NEAR(x[1], 1.0 / 12, 1e-12);
    // The reflected right-hand side keeps its part outside the column space in the elements after
    // the first w. Here that is one element, equal to the residual's norm sqrt(6)/6 up to its
    // sign.
    EXPECT_NEAR(std::fabs(w[2]), 0.408248, 1e-6);
    // two 2 x 1 factors (-5, 0.5) with b = (3, 4) and (4, -3)
    const double f2[4] = {-5, 0.5, -5, 0.5}, b2[4] = {3, 4, 4, -3};
    double x2[2], w2[2];
    // The stored vector is (1, 0.5) with its 1 implied, so c = 2 / 1.25 = 1.6. For b = (3, 4) the
    // dot product 5 times c is 8, giving (-5, 0) and x = 1. For (4, -3) it is 2.5 times 1.6 = 4,
    // giving (0, -5) and x = 0 / -5 = -0.
    ASSERT_EQ(qelmQRBackSubst_mava_64f(f2, 16, 8, 8, w2, b2, 16, 8, x2, 8, 8, 1, 2, 2), qelOk);
    EXPECT_EQ(x2[0], 1.0);
    EXPECT_EQ(qt::bits(x2[1]), qt::bits(-0.0));
    // The buffer holds the second vector's reflected copy, since each vector overwrites the one
    // before.
    EXPECT_EQ(w2[0], 0.0);
    EXPECT_EQ(w2[1], -5.0);
    const float f2f[4] = {-5, 0.5f, -5, 0.5f}, b2f[4] = {3, 4, 4, -3};
    float x2f[2];
    ASSERT_EQ(qelmQRBackSubst_mava_32f(f2f, 8, 4, 4, buf, b2f, 8, 4, x2f, 4, 4, 1, 2, 2), qelOk);
    EXPECT_EQ(x2f[0], 1.0f);
    EXPECT_EQ(qt::bits(x2f[1]), qt::bits(-0.0f));
}

// A zero R(1, 1): elements after it in the substitution are infinite or
// NaN, the others finite, status qelOk.
TYPED_TEST(QrSolveTyped, ZeroDiagonalDividesUnguarded) {
    using T = TypeParam;
    for (const Solve& x : solves<T>())
        for (int n : {4, 7}) {
            Mat<T> f = factorOf(randomMatrix<T>(n, n, 3));
            // Back substitution runs from the last element to the first, so elements from 2 on are
            // finished before this divisor is met. Element 1 is divided by it, and element 0 then
            // uses element 1.
            f[1][1] = T(0);
            const int count = x.group == Group::Mv ? 1 : 2;
            const Run<T> r = runSolve<T>(x, n, n, count, dense(), false, 0, &f);
            ASSERT_EQ(r.status, qelOk);
            for (int v = 0; v < count; ++v) {
                for (int i = 2; i < n; ++i) EXPECT_TRUE(std::isfinite(r.got[v][i])) << x.name;
                for (int i = 0; i < 2; ++i) EXPECT_FALSE(std::isfinite(r.got[v][i])) << x.name;
            }
            expectBits(r, x.name + " zero diagonal");  // no scaled redo of a division by zero
        }
}

// The factor of `a` by the library's own decomposition.
template <class T>
QelResult libraryFactor(const Mat<T>& a, Mat<T>& f) {
    const int h = int(a.size()), w = int(a[0].size());
    std::vector<T> m(std::size_t(h) * w), buf(h);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) m[std::size_t(i) * w + j] = a[i][j];
    const int rs = w * int(sizeof(T)), es = int(sizeof(T));
    QelResult s;
    // Source and destination are the same array, so the factor replaces the matrix copy in m and
    // the argument a stays unchanged.
    if constexpr (sizeof(T) == 4) s = qelmQRDecomp_m_32f(m.data(), rs, es, buf.data(), m.data(), rs, es, w, h);
    else s = qelmQRDecomp_m_64f(m.data(), rs, es, buf.data(), m.data(), rs, es, w, h);
    // f is filled whatever the status is, so callers must test the status before they use it.
    f.assign(h, std::vector<T>(w));
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) f[i][j] = m[std::size_t(i) * w + j];
    return s;
}

// ||A x - b|| / (||A|| ||x|| + ||b||) for square A, and
// ||A^T (A x - b)|| / (||A|| (||A|| ||x|| + ||b||)) for tall A, in long
// double (Frobenius and Euclidean norms); infinite for a non-finite x.
template <class T>
long double relativeResidual(const Mat<T>& a, const std::vector<T>& x, const std::vector<T>& b) {
    const std::size_t h = a.size(), w = a[0].size();
    long double na = 0, nx = 0, nb = 0;
    for (std::size_t j = 0; j < w; ++j) {
        // Infinity fails any finite tolerance, so a NaN or infinite solution cannot slip through
        // as a small residual.
        if (!std::isfinite(x[j])) return INFINITY;
        nx += (long double)x[j] * x[j];
    }
    std::vector<long double> r(h);
    for (std::size_t i = 0; i < h; ++i) {
        r[i] = -(long double)b[i];
        nb += (long double)b[i] * b[i];
        for (std::size_t j = 0; j < w; ++j) {
            r[i] += (long double)a[i][j] * x[j];
            na += (long double)a[i][j] * a[i][j];
        }
    }
    na = std::sqrt(na);
    const long double scale = na * std::sqrt(nx) + std::sqrt(nb);
    long double nr = 0;
    // For a square system the residual itself must vanish. In a tall one it generally does not, so
    // only its projection on the columns is measured below, with one more factor ||A|| in the
    // divisor.
    if (h == w) {
        for (long double e : r) nr += e * e;
        return std::sqrt(nr) / scale;
    }
    for (std::size_t j = 0; j < w; ++j) {
        long double e = 0;
        for (std::size_t i = 0; i < h; ++i) e += (long double)a[i][j] * r[i];
        nr += e * e;
    }
    return std::sqrt(nr) / (na * scale);
}

// Squares on both sides of orders 3 to 6, and two tall shapes, used by the tests that work near
// the limits of the range.
std::vector<Shape> rangeShapes() { return {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {6, 4}, {10, 3}}; }

// Systems scaled by powers of two across the range, factored by the
// library: a factor that fails is the decomposition's affair; every other
// solve gives a small residual, with b at the matrix's scale (x near 1) and
// with b unscaled (x near the inverse scale).
TYPED_TEST(QrSolveTyped, PowerOfTwoScaledSystemsSolve) {
    using T = TypeParam;
    const bool f32 = sizeof(T) == 4;
    const long double tol = f32 ? 1e-6L : 2e-15L;  // times the height
    // The listed exponents sit around the point where squares leave the range: 2^64 squared is
    // 2^128 for float and 2^512 squared is 2^1024 for double. One more lies near the top of each
    // range.
    const std::vector<int> exps = f32 ? qt::qr::scaleExponents(100, 10, {63, 64, 65, 120})
                                      : qt::qr::scaleExponents(900, 90, {511, 512, 513, 1019});
    int solved = 0;
    for (const Solve& x : solves<T>())
        for (const Shape& s : rangeShapes())
            for (int e : exps) {
                const Mat<T> a = qt::qr::scaledMatrix<T>(s.h, s.w, 11 * s.h + s.w, e);
                Mat<T> f;
                if (libraryFactor(a, f) != qelOk) continue;
                // With b at exponent e the scale cancels and x is of ordinary size. With b at 0
                // the solution carries the inverse scale, so for a large e it becomes very small.
                for (int be : {e, 0}) {
                    const int count = x.group == Group::Mv ? 1 : 2;
                    Run<T> r;
                    r.a = {a};
                    r.f.assign(x.group == Group::Mava ? count : 1, f);
                    std::mt19937 rng(s.h + e);
                    std::uniform_real_distribution<double> u(-1, 1);
                    r.b.assign(count, std::vector<T>(s.h));
                    for (auto& v : r.b)
                        for (auto& el : v) el = T(std::ldexp(u(rng), be));
                    // Most exponents run dense, and multiples of 20 run gapped, so both groupings
                    // meet scaled data: 63 is dense, 120 is gapped.
                    execute(x, r, s.h, s.w, e % 20 ? dense() : gapped());
                    SCOPED_TRACE(x.name + " " + std::to_string(s.h) + "x" + std::to_string(s.w) + " scale 2^" +
                                 std::to_string(e) + ", b at 2^" + std::to_string(be));
                    ASSERT_EQ(r.status, qelOk);
                    for (int v = 0; v < count; ++v) EXPECT_LE(relativeResidual(a, r.got[v], r.b[v]), tol * s.h);
                    // Counts the solves above 2^60 or 2^508. Without it the test would pass even
                    // if the decomposition refused all the large systems and the loop skipped
                    // them.
                    solved += e > (f32 ? 60 : 508);
                }
            }
    EXPECT_GT(solved, 0);
}

// x against the long double solve from the same factor, relative to |x|.
template <class T>
void expectNearExact(const Run<T>& r, const Solve& x, long double tol) {
    for (std::size_t v = 0; v < r.got.size(); ++v) {
        // The exact solve starts from the same factor, so errors of the decomposition do not enter
        // and the tolerance measures the solve alone.
        const auto want = qt::qr::solveExact(r.f[x.group == Group::Mava ? v : 0], r.b[v]);
        long double nx = 0;
        // The error of each element is judged against the largest one, because a small element may
        // legitimately carry rounding of that size.
        for (long double e : want) nx = std::max(nx, std::fabs(e));
        for (std::size_t i = 0; i < want.size(); ++i) {
            ASSERT_TRUE(std::isfinite(r.got[v][i])) << x.name << " vector " << v << " elem " << i;
            EXPECT_LE(std::fabs(r.got[v][i] - want[i]), tol * nx) << x.name << " vector " << v << " elem " << i;
        }
    }
}

// A factor whose vectors square out of range (entries near 2^70 in 32f,
// 2^600 in 64f): c overflows, the reflection does not.
TYPED_TEST(QrSolveTyped, FactorVectorsBeyondTheSquareRootOfTheRange) {
    using T = TypeParam;
    const int big = sizeof(T) == 4 ? 70 : 600;
    for (const Solve& x : solves<T>())
        for (const Shape& s : rangeShapes()) {
            const int count = x.group == Group::Mv ? 1 : 2;
            Run<T> r;
            Mat<T> f = qt::qr::scaledMatrix<T>(s.h, s.w, 5 * s.h + s.w, 0);
            // Only the part strictly below the diagonal is scaled, which is where the reflection
            // vectors are stored. R keeps its ordinary size, so the solution stays in range
            // although the squares reach about 2^140 or 2^1200.
            for (int i = 0; i < s.h; ++i)
                for (int j = 0; j < std::min(i, s.w); ++j) f[i][j] = T(std::ldexp(double(f[i][j]), big));
            r.f.assign(x.group == Group::Mava ? count : 1, f);
            r.b.assign(count, std::vector<T>(s.h));
            for (int v = 0; v < count; ++v)
                for (int i = 0; i < s.h; ++i) r.b[v][i] = T(std::sin(1.0 + i + 7 * v));
            execute(x, r, s.h, s.w, gapped());
            SCOPED_TRACE(x.name + " " + std::to_string(s.h) + "x" + std::to_string(s.w));
            ASSERT_EQ(r.status, qelOk);
            expectNearExact(r, x, sizeof(T) == 4 ? 1e-5L : 1e-13L);
        }
}

// Right-hand sides near the largest number: the reflected copy's norm may
// exceed it, x does not. On the general path the buffer keeps the reflected
// copy, infinite only where it is beyond the range.
TYPED_TEST(QrSolveTyped, RightSidesNearTheLargestNumber) {
    using T = TypeParam;
    // The exponent is 127 for float and 1023 for double, so a factor below 2 in front of 2^top is
    // still finite. The largest used below is 1.95, at i = 9.
    const int top = std::numeric_limits<T>::max_exponent - 1;
    const long double tol = sizeof(T) == 4 ? 1e-5L : 1e-13L;
    for (const Solve& x : solves<T>())
        for (const Shape& s : rangeShapes()) {
            const int count = x.group == Group::Mv ? 1 : 2;
            Run<T> r;
            Mat<T> f;
            ASSERT_EQ(libraryFactor(qt::qr::scaledMatrix<T>(s.h, s.w, 3 * s.h + s.w, 0), f), qelOk);
            r.f.assign(x.group == Group::Mava ? count : 1, f);
            r.b.assign(count, std::vector<T>(s.h));
            for (int v = 0; v < count; ++v)
                for (int i = 0; i < s.h; ++i)
                    r.b[v][i] = T(std::ldexp((i + v) % 2 ? -1.5 - 0.05 * i : 1.25 + 0.05 * i, top));
            execute(x, r, s.h, s.w, dense());
            SCOPED_TRACE(x.name + " " + std::to_string(s.h) + "x" + std::to_string(s.w));
            ASSERT_EQ(r.status, qelOk);
            expectNearExact(r, x, tol);
            // The square orders 3 to 6 leave the caller's buffer alone, so there is no reflected
            // copy to compare.
            if (s.h == s.w && s.w >= 3 && s.w <= 6) continue;  // buffer unused
            std::vector<long double> reflected;
            // Only the last vector is recomputed, because the buffer keeps just its copy.
            qt::qr::solveExact(f, r.b[count - 1], &reflected);
            long double nb = 0;
            for (T e : r.b[count - 1]) nb += (long double)e * e;
            for (int i = 0; i < s.h; ++i) {
                // The 4 skips the margin that execute() puts in front of the buffer.
                const T got = r.buffer[4 + i];
                // Elements this close to the limit may round to infinity in T, so neither their
                // finiteness nor their value is tested.
                if (std::fabs(reflected[i]) > 0.999L * std::numeric_limits<T>::max()) continue;
                ASSERT_TRUE(std::isfinite(got)) << i;
                // Reflections preserve the Euclidean norm, so the norm of b is the natural scale
                // for errors in the reflected copy.
                EXPECT_LE(std::fabs(got - reflected[i]), tol * std::sqrt(nb)) << i;
            }
        }
}

// Reflections in range, but R(0, 1) x(1) and R(0, 2) x(2) overflow and
// cancel: x = (1, 2^E, -2^E, 0, ...), 16 * 2^E just beyond the range. The
// stored vectors are zero, so each reflection negates one element of b.
TYPED_TEST(QrSolveTyped, BackSubstitutionProductsBeyondTheRange) {
    using T = TypeParam;
    // The exponent is 124 for float and 1020 for double, so 16 times 2^e is 2^128 or 2^1024, the
    // first power of two that does not fit.
    const int e = std::numeric_limits<T>::max_exponent - 4;
    for (const Solve& x : solves<T>())
        for (const Shape& s : std::vector<Shape>{{3, 3}, {4, 4}, {6, 6}, {7, 7}, {5, 3}}) {
            // r0 is the number of reflections: w - 1 for a square matrix, whose last column has
            // nothing below the diagonal, and w for a tall one.
            const int count = x.group == Group::Mv ? 1 : 2, r0 = s.h == s.w ? s.w - 1 : s.w;
            Mat<T> f(s.h, std::vector<T>(s.w, T(0)));
            for (int i = 0; i < s.w; ++i) {
                f[i][i] = 4;
                // Rows from 1 on stay in range: row 1 gives 4 * 2^e - 2^e = 3 * 2^e and row 2
                // gives -4 * 2^e. The overflowing products are confined to row 0.
                if (i > 0 && i + 1 < s.w) f[i][i + 1] = 1;
            }
            f[0][1] = f[0][2] = 16;
            std::vector<long double> xt(s.w, 0.0L);
            xt[0] = 1;
            xt[1] = std::ldexp(1.0L, e);
            xt[2] = -xt[1];
            std::vector<T> b(s.h, T(0));
            for (int i = 0; i < s.w; ++i) {
                long double wi = 0;
                for (int j = i; j < s.w; ++j) wi += (long double)f[i][j] * xt[j];
                // b is built backwards from the solution as R x, with the sign turned for each row
                // that a reflection will negate. In the 3 x 3 case that is rows 0 and 1, while in
                // the 5 x 3 case it is all three.
                b[i] = T(i < r0 ? -wi : wi);
            }
            Run<T> r;
            r.f.assign(x.group == Group::Mava ? count : 1, f);
            r.b.assign(count, b);
            execute(x, r, s.h, s.w, gapped());
            SCOPED_TRACE(x.name + " " + std::to_string(s.h) + "x" + std::to_string(s.w));
            ASSERT_EQ(r.status, qelOk);
            for (int v = 0; v < count; ++v)
                for (int i = 0; i < s.w; ++i) {
                    ASSERT_TRUE(std::isfinite(r.got[v][i])) << i;
                    // The tolerance is relative to 2^e, the largest element of the solution.
                    EXPECT_LE(std::fabs(r.got[v][i] - xt[i]), (sizeof(T) == 4 ? 1e-6L : 1e-15L) * xt[1]) << i;
                }
        }
}

// Scaled systems split over threads give the bits of one thread.
TYPED_TEST(QrSolveTyped, ScaledSystemsSplitEqualsOneThread) {
    using T = TypeParam;
    const int top = std::numeric_limits<T>::max_exponent - 1;
    for (const Solve& x : solves<T>()) {
        if (x.group == Group::Mv) continue;
        for (const Shape& s : std::vector<Shape>{{5, 5}, {7, 7}}) {
            // 401 does not divide by 3, so the threads cannot all get equal shares.
            const int count = 401;
            Run<T> one, three;
            Mat<T> f;
            ASSERT_EQ(libraryFactor(qt::qr::scaledMatrix<T>(s.h, s.w, 9, 0), f), qelOk);
            one.f.assign(x.group == Group::Mava ? count : 1, f);
            one.b.assign(count, std::vector<T>(s.h));
            for (int v = 0; v < count; ++v)
                for (int i = 0; i < s.h; ++i)
                    one.b[v][i] = T(std::ldexp((i + v) % 2 ? -1.5 + 0.001 * v : 1.25 + 0.05 * i, top - v % 2));
            three.f = one.f;
            three.b = one.b;
            execute(x, one, s.h, s.w, dense(), false, 1);
            execute(x, three, s.h, s.w, dense(), false, 3);
            ASSERT_EQ(three.status, qelOk);
            for (int v = 0; v < count; ++v)
                for (int i = 0; i < s.w; ++i) {
                    // Equal bits alone would also accept the same infinity or NaN from both runs,
                    // so finiteness is required as well.
                    ASSERT_TRUE(std::isfinite(one.got[v][i])) << x.name;
                    ASSERT_EQ(qt::bits(three.got[v][i]), qt::bits(one.got[v][i])) << x.name;
                }
        }
    }
}

TEST(QrSolve, CheckPrecedence) {
    float m[64] = {1, 0, 0, 1}, v[8] = {1, 1}, buf[8] = {-1, -1};
    const float* pm[4] = {m, m + 1, m + 2, m + 3};
    const float* pv[2] = {v, v + 1};
    // The writable pointers lead into v, the same array as the right-hand sides, so the checks
    // after the loop notice a refused call that wrote a solution.
    float* wv[2] = {v, v + 1};
    struct Case {
        const char* what;
        QelResult got, want;
    };
    // The calls run while this array is initialised, and several carry two faults at once to show
    // which is reported. Null pointers win over the count, the count over size and stride, stride
    // over shift, and both of those over a width greater than the height.
    const Case cases[] = {
        {"mv null buffer", qelmQRBackSubst_mv_32f(m, 8, 4, nullptr, v, 4, v, 4, 2, 2), qelErrNullPointer},
        {"mv size", qelmQRBackSubst_mv_32f(m, 8, 4, buf, v, 4, v, 4, 0, 2), qelErrBadSize},
        {"mv stride before mismatch", qelmQRBackSubst_mv_32f(m, 8, 4, buf, v, 2, v, 4, 3, 2), qelErrBadStride},
        {"mv mismatch", qelmQRBackSubst_mv_32f(m, 8, 4, buf, v, 4, v, 4, 3, 2), qelErrSizeMismatch},
        {"mv_P shift", qelmQRBackSubst_mv_32f_P(pm, 0, buf, pv, -4, wv, 0, 2, 2), qelErrBadShift},
        {"mv_P mismatch", qelmQRBackSubst_mv_32f_P(pm, 0, buf, pv, 0, wv, 0, 2, 1), qelErrSizeMismatch},
        {"mva null with count 0", qelmQRBackSubst_mva_32f(m, 8, 4, buf, v, 8, 4, nullptr, 8, 4, 2, 2, 0), qelErrNullPointer},
        {"mva count before mismatch", qelmQRBackSubst_mva_32f(m, 8, 4, buf, v, 8, 4, v, 8, 4, 3, 0, 0), qelErrBadCount},
        {"mva count before size", qelmQRBackSubst_mva_32f(m, 8, 4, buf, v, 8, 4, v, 8, 4, 0, 2, 0), qelErrBadCount},
        {"mva obj stride", qelmQRBackSubst_mva_32f(m, 8, 4, buf, v, 0, 4, v, 8, 4, 2, 2, 1), qelErrBadStride},
        {"mva null buffer 4x4", qelmQRBackSubst_mva_32f(m, 16, 4, nullptr, v, 16, 4, v, 16, 4, 4, 4, 1), qelErrNullPointer},
        {"mva_L stride before mismatch", qelmQRBackSubst_mva_32f_L(m, 8, 4, buf, pv, 0, 2, wv, 0, 4, 3, 2, 1), qelErrBadStride},
        {"mva_L shift before mismatch", qelmQRBackSubst_mva_32f_L(m, 8, 4, buf, pv, -4, 4, wv, 0, 4, 3, 2, 1), qelErrBadShift},
        {"mva_L mismatch", qelmQRBackSubst_mva_32f_L(m, 8, 4, buf, pv, 0, 4, wv, 0, 4, 3, 2, 1), qelErrSizeMismatch},
        {"mva_P stride before shift", qelmQRBackSubst_mva_32f_P(pm, -4, buf, pv, 0, 6, wv, 0, 8, 2, 2, 1), qelErrBadStride},
        {"mva_P src shift", qelmQRBackSubst_mva_32f_P(pm, -4, buf, pv, 0, 8, wv, 0, 8, 2, 2, 1), qelErrBadShift},
        {"mava count with bad stride", qelmQRBackSubst_mava_32f(m, 0, 8, 4, buf, v, 8, 4, v, 8, 4, 2, 2, 0), qelErrBadCount},
        {"mava size", qelmQRBackSubst_mava_32f(m, 16, 8, 4, buf, v, 8, 4, v, 8, 4, 2, 0, 1), qelErrBadSize},
        {"mava src obj stride", qelmQRBackSubst_mava_32f(m, 0, 8, 4, buf, v, 8, 4, v, 8, 4, 2, 2, 1), qelErrBadStride},
        {"mava mismatch", qelmQRBackSubst_mava_32f(m, 16, 8, 4, buf, v, 8, 4, v, 8, 4, 2, 1, 1), qelErrSizeMismatch},
        {"mava_L shift", qelmQRBackSubst_mava_32f_L(pm, -4, 8, 4, buf, pv, 0, 4, wv, 0, 4, 2, 2, 1), qelErrBadShift},
        {"mava_L stride before shift", qelmQRBackSubst_mava_32f_L(pm, -4, 8, 6, buf, pv, 0, 4, wv, 0, 4, 2, 2, 1), qelErrBadStride},
        {"mava_P stride", qelmQRBackSubst_mava_32f_P(pm, 0, 2, buf, pv, 0, 8, wv, 0, 8, 2, 2, 1), qelErrBadStride},
        {"mava_P dst shift", qelmQRBackSubst_mava_32f_P(pm, 0, 16, buf, pv, 0, 8, wv, 2, 8, 2, 2, 1), qelErrBadShift},
        {"mava_P null buffer", qelmQRBackSubst_mava_32f_P(pm, 0, 16, nullptr, pv, 0, 8, wv, 0, 8, 2, 2, 1), qelErrNullPointer},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // A refused call must leave the operands and the buffer as they were.
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 1.0f);
    EXPECT_EQ(buf[0], -1.0f);
}

struct Limit {
    const char* name;
    // n is the order of the square systems; atLimit is the largest count that still runs without
    // asking for the number of threads.
    int n, atLimit;
};
template <class T>
void expectLimit(const Limit& l) {
    for (bool contig : {true, false})
        for (int count : {l.atLimit, l.atLimit + 1}) {
            qt::core::ScopedThreads threads(4);
            qt::core::resetCounts();
            // No thread number is passed, so the setting of 4 made above applies during the call.
            const Run<T> r = runSolve<T>(solveNamed<T>(l.name), l.n, l.n, count, contig ? dense() : gapped());
            ASSERT_EQ(r.status, qelOk);
            // The query count shows which side of the limit a call took: for mva_32f at order 20,
            // 60 vectors ask nothing and 61 ask once.
            EXPECT_EQ(qt::core::threadQueries(), count > l.atLimit ? 1 : 0) << l.name << " " << count;
        }
}

TEST(QrSolve, WorkLimits) {
    const Limit f32[] = {{"mva_32f", 20, 60}, {"mva_32f_L", 20, 35}, {"mva_32f_P", 20, 35},
                         {"mava_32f", 5, 80}, {"mava_32f_L", 4, 75}, {"mava_32f_P", 4, 75}};
    const Limit f64[] = {{"mva_64f", 20, 60}, {"mva_64f_L", 20, 35}, {"mava_64f", 5, 80}, {"mava_64f_P", 4, 75}};
    for (const Limit& l : f32) expectLimit<float>(l);
    for (const Limit& l : f64) expectLimit<double>(l);
}

// Factors, right-hand sides, solutions and the buffer ending where an
// inaccessible page begins: nothing past them is read or written.
TYPED_TEST(QrSolveTyped, OperandsAndBufferAtThePageEnd) {
    using T = TypeParam;
    const int e = int(sizeof(T));
    for (const Shape& s : {Shape{1, 1}, Shape{4, 4}, Shape{7, 7}, Shape{9, 4}, Shape{12, 12}}) {
        const int count = 3, hw = s.h * s.w;
        // Each block has exactly the size its operand needs, with no slack, so the last element of
        // each operand is the last accessible one.
        qt::PageTail src(std::size_t(hw) * count * e), dst(std::size_t(hw) * count * e),
            b(std::size_t(s.h) * count * e), x(std::size_t(s.w) * count * e), buf(std::size_t(s.h) * e);
        for (int k = 0; k < count; ++k) {
            const Mat<T> a = randomMatrix<T>(s.h, s.w, 5 + k);
            for (int i = 0; i < s.h; ++i)
                for (int j = 0; j < s.w; ++j) src.as<T>()[k * hw + i * s.w + j] = a[i][j];
        }
        for (int i = 0; i < s.h * count; ++i) b.as<T>()[i] = T(i % 5 + 1);
        const int row = s.w * e, obj = hw * e;
        QelResult d, m, v;
        // The calls depend on each other: the decomposition fills dst, which both solves then read
        // as their factors.
        if constexpr (sizeof(T) == 4) {
            d = qelmQRDecomp_ma_32f(src.as<T>(), obj, row, e, buf.as<T>(), dst.as<T>(), obj, row, e, s.w, s.h, count);
            m = qelmQRBackSubst_mava_32f(dst.as<T>(), obj, row, e, buf.as<T>(), b.as<T>(), s.h * e, e, x.as<T>(),
                                         s.w * e, e, s.w, s.h, count);
            // The single solve takes the third system, whose factor, right-hand side and solution
            // all end at the page boundary. It writes over the solution the array call left there.
            v = qelmQRBackSubst_mv_32f(dst.as<T>() + 2 * hw, row, e, buf.as<T>(), b.as<T>() + 2 * s.h, e,
                                       x.as<T>() + 2 * s.w, e, s.w, s.h);
        } else {
            d = qelmQRDecomp_ma_64f(src.as<T>(), obj, row, e, buf.as<T>(), dst.as<T>(), obj, row, e, s.w, s.h, count);
            m = qelmQRBackSubst_mava_64f(dst.as<T>(), obj, row, e, buf.as<T>(), b.as<T>(), s.h * e, e, x.as<T>(),
                                         s.w * e, e, s.w, s.h, count);
            v = qelmQRBackSubst_mv_64f(dst.as<T>() + 2 * hw, row, e, buf.as<T>(), b.as<T>() + 2 * s.h, e,
                                       x.as<T>() + 2 * s.w, e, s.w, s.h);
        }
        EXPECT_EQ(d, qelOk);
        EXPECT_EQ(m, qelOk);
        EXPECT_EQ(v, qelOk);
    }
}

// The solves have no address-dependent sums: a split gives the one-thread
// bits, and a forking call leaves the caller's buffer alone.
TYPED_TEST(QrSolveTyped, ParallelSplitEqualsOneThread) {
    using T = TypeParam;
    for (const Solve& x : solves<T>()) {
        if (x.group == Group::Mv) continue;
        for (const Shape& s : {Shape{4, 4}, Shape{6, 6}, Shape{9, 9}, Shape{8, 5}})
            for (int count : {400, 401}) {
                // Both runs generate identical factors and right-hand sides, because the seeds do
                // not depend on the thread number.
                const Run<T> one = runSolve<T>(x, s.h, s.w, count, rowGaps(), false, 1);
                const Run<T> three = runSolve<T>(x, s.h, s.w, count, rowGaps(), false, 3);
                ASSERT_EQ(three.status, qelOk);
                expectBits(three, x.name + " split");
                // The bits are compared with the one-thread run directly, in addition to the
                // reference above.
                for (int v = 0; v < count; ++v)
                    for (int i = 0; i < s.w; ++i) ASSERT_EQ(qt::bits(one.got[v][i]), qt::bits(three.got[v][i]));
                // After a split the whole buffer must still hold its fill, including the h
                // elements where a one-thread call of the general path leaves the last vector's
                // reflected copy.
                EXPECT_TRUE(std::all_of(three.buffer.begin(), three.buffer.end(), [](T b) { return b == T(kBufFill); }))
                    << x.name;
            }
    }
}

}  // namespace
