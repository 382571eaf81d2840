// Cholesky decomposition and solve through the exports: every form, type and
// group bit for bit against references in each kernel's order, residuals of
// factor and solution, thresholds, failure residues, in place, check
// precedence, limits and the parallel split.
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

#include "chol_reference.h"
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
using qt::chol::Back;
using qt::chol::Mat;

// ---- the decomposition exports ---------------------------------------------------

using DecompCall = std::function<QelResult(const Desc& s, const Desc& d, int order, int count)>;
// One row describes one decomposition export. `form` picks the descriptor layout its arguments are
// taken from, and `array` tells the tests whether `count` reaches the export. Rows with `array`
// false drop the count, so a run with two matrices factors just the first.
struct Decomp {
    std::string name;
    bool array;
    Form form;
    DecompCall call;
};

// Expands to five rows for one element type: one matrix in forms S and P, and arrays in forms S, L
// and P. There is no single-matrix L row. The source is passed as `const T` and the destination as
// `T`, so the same descriptor type serves both sides.
#define DEC_M(T, tn)                                                                                        \
    Decomp{"m_" #tn, false, Form::S, [](const Desc& s, const Desc& d, int n, int) {                         \
               return qelmCholeskyDecomp_m_##tn(QT_ARG_MAT_S(const T, s),                                   \
                                                QT_ARG_MAT_S(T, d), n);                                     \
           }},                                                                                              \
        Decomp{"m_" #tn "_P", false, Form::P, [](const Desc& s, const Desc& d, int n, int) {                \
                   return qelmCholeskyDecomp_m_##tn##_P(QT_ARG_MAT_P(const T, s),                           \
                                                        QT_ARG_MAT_P(T, d), n);                             \
               }},                                                                                          \
        Decomp{"ma_" #tn, true, Form::S, [](const Desc& s, const Desc& d, int n, int c) {                   \
                   return qelmCholeskyDecomp_ma_##tn(QT_ARG_MARR_S(const T, s),                             \
                                                     QT_ARG_MARR_S(T, d), n, c);                            \
               }},                                                                                          \
        Decomp{"ma_" #tn "_L", true, Form::L, [](const Desc& s, const Desc& d, int n, int c) {              \
                   return qelmCholeskyDecomp_ma_##tn##_L(QT_ARG_MARR_L(const T, s), QT_ARG_MARR_L(T, d),    \
                   n, c);                                                                                   \
               }},                                                                                          \
        Decomp{"ma_" #tn "_P", true, Form::P, [](const Desc& s, const Desc& d, int n, int c) {              \
            return qelmCholeskyDecomp_ma_##tn##_P(QT_ARG_MARR_P(const T, s),                                \
                                                  QT_ARG_MARR_P(T, d), n, c);                               \
        }}

// ---- the solve exports ----------------------------------------------------------------

enum class Group { Mv, Mva, Mava };
using SolveCall = std::function<void(const Desc& f, const Desc& b, const Desc& x, int order, int count, QelResult&)>;
// One row describes one solve export. The group says how many factors and vectors go in: Mv takes
// one factor and one vector, Mva one factor and `count` vectors, Mava `count` factors and as many
// vectors. The status comes back through the reference argument, not as a return value.
struct Solve {
    std::string name;
    Group group;
    Form form;  // of the vectors
    SolveCall call;
    // The factor follows the vectors' form except where a single matrix meets L vectors: a single
    // matrix has no L form, so mva_L takes its factor in form S. Operands for the factor must be
    // built with this form, or the row's argument macros would read a descriptor of the wrong
    // kind.
    Form factorForm() const {
        if (group == Group::Mava) return form;
        return form == Form::P ? Form::P : Form::S;
    }
};

// Expands to eight rows for one element type. The two Mv rows ignore the count they are given, so
// callers must build exactly one right-hand side for them. The mva_L row mixes forms: an S macro
// for the factor and L macros for the two vector arrays.
#define SOL(T, tn)                                                                                              \
    Solve{"mv_" #tn, Group::Mv, Form::S,                                                                        \
          [](const Desc& f, const Desc& b, const Desc& x, int n, int, QelResult& r) {                           \
              r = qelmCholeskyBackSubst_mv_##tn(QT_ARG_MAT_S(const T, f),                                       \
                                                QT_ARG_VEC_S(const T, b), QT_ARG_VEC_S(T, x), n);               \
          }},                                                                                                   \
        Solve{"mv_" #tn "_P", Group::Mv, Form::P,                                                               \
              [](const Desc& f, const Desc& b, const Desc& x, int n, int, QelResult& r) {                       \
                  r = qelmCholeskyBackSubst_mv_##tn##_P(                                                        \
                      QT_ARG_MAT_P(const T, f), QT_ARG_VEC_P(const T, b), QT_ARG_VEC_P(T, x), n);               \
              }},                                                                                               \
        Solve{"mva_" #tn, Group::Mva, Form::S,                                                                  \
              [](const Desc& f, const Desc& b, const Desc& x, int n, int c, QelResult& r) {                     \
                  r = qelmCholeskyBackSubst_mva_##tn(QT_ARG_MAT_S(const T, f),                                  \
                                                     QT_ARG_ARR_S(const T, b),                                  \
                                                     QT_ARG_ARR_S(T, x), n, c);                                 \
              }},                                                                                               \
        Solve{"mva_" #tn "_L", Group::Mva, Form::L,                                                             \
              [](const Desc& f, const Desc& b, const Desc& x, int n, int c, QelResult& r) {                     \
                  r = qelmCholeskyBackSubst_mva_##tn##_L(QT_ARG_MAT_S(const T, f),                              \
                                                         QT_ARG_ARR_L(const T, b),                              \
                                                         QT_ARG_ARR_L(T, x), n, c);                             \
              }},                                                                                               \
        Solve{"mva_" #tn "_P", Group::Mva, Form::P,                                                             \
              [](const Desc& f, const Desc& b, const Desc& x, int n, int c, QelResult& r) {                     \
                  r = qelmCholeskyBackSubst_mva_##tn##_P(                                                       \
                      QT_ARG_MAT_P(const T, f), QT_ARG_ARR_P(const T, b), QT_ARG_ARR_P(T, x), n, c);            \
              }},                                                                                               \
        Solve{"mava_" #tn, Group::Mava, Form::S,                                                                \
              [](const Desc& f, const Desc& b, const Desc& x, int n, int c, QelResult& r) {                     \
                  r = qelmCholeskyBackSubst_mava_##tn(QT_ARG_MARR_S(const T, f),                                \
                                                      QT_ARG_ARR_S(const T, b),                                 \
                                                      QT_ARG_ARR_S(T, x), n, c);                                \
              }},                                                                                               \
        Solve{"mava_" #tn "_L", Group::Mava, Form::L,                                                           \
              [](const Desc& f, const Desc& b, const Desc& x, int n, int c, QelResult& r) {                     \
                  r = qelmCholeskyBackSubst_mava_##tn##_L(                                                      \
                      QT_ARG_MARR_L(const T, f),                                                                \
                      QT_ARG_ARR_L(const T, b), QT_ARG_ARR_L(T, x), n, c);                                      \
              }},                                                                                               \
        Solve{"mava_" #tn "_P", Group::Mava, Form::P,                                                           \
              [](const Desc& f, const Desc& b, const Desc& x, int n, int c, QelResult& r) {                     \
                  r = qelmCholeskyBackSubst_mava_##tn##_P(                                                      \
                      QT_ARG_MARR_P(const T, f), QT_ARG_ARR_P(const T, b), QT_ARG_ARR_P(T, x), n, c);           \
              }}

// The tests walk these tables through decomps<T>() and solves<T>(), so an export added to a macro
// above is picked up by the looping tests. Only the tests that name a row, such as the threshold,
// scale and limit tables, need an entry of their own.
QT_TYPED_TABLE(decomps, Decomp, DEC_M)
QT_TYPED_TABLE(solves, Solve, SOL)
template <class T>
std::string tn() { return sizeof(T) == 4 ? "32f" : "64f"; }
// Returns a reference into the table, not a copy. The named threshold cases store that reference
// in their own struct.
template <class T>
const Decomp& decompNamed(const std::string& suffix) {
    return qt::rowNamed(decomps<T>(), suffix);
}
template <class T>
const Solve& solveNamed(const std::string& suffix) {
    return qt::rowNamed(solves<T>(), suffix);
}

// ---- data -----------------------------------------------------------------------------

// Symmetric positive definite with inexact values: M*M^T/n + I.
template <class T>
Mat<T> spd(int n, unsigned seed) {
    // The seed fixes the matrix completely, and tests depend on it: the decomposition test factors
    // a poisoned copy and later calls spd again with the same order and seed to get the clean
    // matrix for the residual.
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<double>> m(n, std::vector<double>(n));
    for (auto& r : m)
        for (auto& v : r) v = u(g);
    // The 0.013 * (i + j) term is symmetric but not positive: its lowest eigenvalue is about -0.70
    // at order 26, the largest order used here. The identity adds 1, so the sum stays positive
    // definite. That margin holds up to order 31, where the term reaches about -0.99; at order 32
    // it passes -1 and the guarantee is gone.
    Mat<T> a(n, std::vector<T>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += m[i][k] * m[j][k];
            a[i][j] = T(s / n + (i == j ? 1.0 : 0.0) + 0.013 * (i + j));
        }
    // Copies the lower triangle over the upper, so both halves agree to the last bit whatever the
    // rounding did. The solve residual multiplies by full rows and so reads the upper half too.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) a[i][j] = a[j][i];
    return a;
}

// Upper triangle poisoned: it must never be read.
template <class T>
Mat<T> poisonUpper(Mat<T> a) {
    // A NaN that entered the arithmetic would show up in the factor's bits. It would not show in
    // the status, because a NaN pivot is accepted, as the threshold test checks. So poisoned input
    // needs a comparison of values, not just a status check.
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = i + 1; j < a.size(); ++j) a[i][j] = std::numeric_limits<T>::quiet_NaN();
    return a;
}

// Marks destination elements that no kernel has written. It is exact in both types and, unlike
// NaN, equal to itself, so the tests can compare with it either by bits or with ==.
template <class T>
constexpr T kFill = T(-77);

Gaps dense() { return qt::dense(); }
// The element gap is what makes a layout non-contiguous. runSolve decides that from g.elem == 0,
// and the threshold and scale tests pair this layout with contig == false. Dropping the element
// gap would silently move those tests to the contiguous kernels.
Gaps gapped(int misalign = 0) {
    Gaps g;
    g.elem = 1;
    g.row = 1;
    g.obj = 2;
    g.shift = 1;
    g.misalign = misalign;
    return g;
}
// Contiguous elements, gaps between rows and objects only.
Gaps rowGaps(int misalign = 0) {
    // Starts from the dense layout so that the element gap stays as it is there. runSolve
    // therefore still treats the vectors as contiguous, and the expected bits come from the
    // contiguous route.
    Gaps g = qt::dense();
    g.row = 2;
    g.obj = 3;
    g.shift = 1;
    g.misalign = misalign;
    return g;
}

// `out` holds plain copies of the destination matrices, with the fill still visible where nothing
// was written. `guards` is true only if the bytes around both the source and the destination
// survived the call.
template <class T>
struct Outcome {
    QelResult status;
    std::vector<Mat<T>> out;
    bool guards;
};

// Null the element pointers above the diagonal of a pointer-form matrix.
template <class T>
void nullUpperPointers(Operand<T>& o, int n) {
    // Forms S and L have no pointer per element, so there is nothing to null. In form P one table
    // of n * n pointers serves a whole array, so one pass covers its matrices. At order 3 this
    // nulls entries 1, 2 and 5.
    if (o.form != Form::P) return;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) o.ptrs[std::size_t(i) * n + j] = nullptr;
}

// Builds both operands in the row's form, fills the destination with kFill, makes the call and
// copies the result out. `mats` must not be empty and its matrices must share one order, since the
// order is taken from mats[0] and applied to the rest.
template <class T>
Outcome<T> runDecomp(const Decomp& x, const std::vector<Mat<T>>& mats, Gaps gs, Gaps gd) {
    const int n = int(mats[0].size()), count = int(mats.size());
    // Two different guard bytes, so that gap bytes copied from the source into the destination's
    // gaps are noticed instead of matching by chance.
    gs.guard = 0xA7;
    gd.guard = 0x5C;
    Operand<T> src(x.form, count, n, n, gs), dst(x.form, count, n, n, gd);
    src.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    dst.fill([&](int, int, int) { return kFill<T>; });
    // The copy has to be made before the pointers are nulled. The read-back below visits the upper
    // triangle as well, to show that the fill is still there, and in form P it needs those
    // pointers for that.
    Operand<T> view = dst;  // keeps every pointer to read back
    nullUpperPointers(src, n);
    nullUpperPointers(dst, n);
    Outcome<T> r;
    r.status = x.call(desc(src), desc(dst), n, count);
    r.out.assign(count, Mat<T>(n, std::vector<T>(n)));
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) r.out[k][i][j] = view.at(k, i, j);
    r.guards = src.guardsIntact() && dst.guardsIntact();
    return r;
}

// The pivot at or below which a kernel rejects a matrix whose largest entry is 1 or more. Element
// pointers at order 3 use 2^-23, about 1.2e-7, even for doubles. The 64f strided array without
// contiguous elements uses 2^-52, about 2.2e-16, except at orders 3 to 5. The rest reject only
// pivots that are zero or negative.
template <class T>
T thresholdOf(const Decomp& x, int n, bool contig) {
    if (x.form == Form::P && n == 3) return T(0x1p-23);
    if (sizeof(T) == 8 && x.array && x.form == Form::S && !contig && !(n >= 3 && n <= 5)) return T(0x1p-52);
    return T(0);
}

// Reference factor with the destination's fill where nothing is written.
template <class T>
Mat<T> refFactor(const Mat<T>& a, T t, int* failRow = nullptr) {
    // The factor starts out as kFill and the reference writes into it, so the result can be
    // compared over the full square: the fill above the diagonal then checks that the kernel left
    // that part alone. The optional failRow receives the row at which the reference stopped.
    const int n = int(a.size());
    Mat<T> f(n, std::vector<T>(n, kFill<T>));
    const int fail = qt::chol::factor(a, f, t);
    if (failRow) *failRow = fail;
    return f;
}

// Compares bit patterns, so 0 and -0 differ and a NaN can match a NaN. The ASSERT inside leaves
// only this helper on a mismatch; the calling test goes on with its next step, and the `what` text
// has to say which comparison failed.
template <class T>
void expectSameBits(const Mat<T>& got, const Mat<T>& want, const std::string& what) {
    for (std::size_t i = 0; i < got.size(); ++i)
        for (std::size_t j = 0; j < got.size(); ++j)
            ASSERT_EQ(qt::bits(got[i][j]), qt::bits(want[i][j])) << what << " at " << i << "," << j;
}

template <class T>
class CholTyped : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
// Instantiates the typed tests for both element types. The bodies see the type as TypeParam and
// fetch the matching table with decomps<T>() or solves<T>().
TYPED_TEST_SUITE(CholTyped, Types);

// ---- decomposition: bits, residual, upper triangle untouched --------------------------------

template <class T>
double factorResidual(const Mat<T>& a, const Mat<T>& f) {
    // Multiplies the factor back together and returns the largest error over the lower triangle,
    // relative to the row's diagonal element. `a` must be the clean matrix, and nothing above the
    // diagonal of `f` is used, since that part still holds the fill.
    const int n = int(a.size());
    double worst = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            long double s = 0;
            for (int k = 0; k <= j; ++k) {
                // The factor stores 1/L(i,i) on its diagonal, so a diagonal element is inverted
                // before use: a stored 0.5 stands for 2. As k runs only to j and j is at most i, k
                // == i happens just in the last term of a diagonal element, where both factors are
                // the inverted one.
                const long double lik = k == i ? 1.0L / f[i][i] : f[i][k];
                const long double ljk = k == j ? 1.0L / f[j][j] : f[j][k];
                s += lik * ljk;
            }
            worst = std::max(worst, double(std::fabs(s - a[i][j]) / std::fabs((long double)a[i][i])));
        }
    return worst;
}

// Runs each decomposition row at ten orders in three layouts and checks the result twice. The bit
// comparison ties the kernel to the reference, and the residual ties the factor to the matrix, so
// a mistake shared by kernel and reference would still show.
TYPED_TEST(CholTyped, DecompositionEveryFormAndOrderBitForBit) {
    using T = TypeParam;
    const double tol = sizeof(T) == 4 ? 1e-5 : 1e-14;
    for (const Decomp& x : decomps<T>())
        for (int layout = 0; layout < 3; ++layout)
            for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13}) {
                const int count = x.array ? 3 : 1;
                std::vector<Mat<T>> mats;
                // The seed depends on k, so the matrices of an array differ and a kernel that
                // stepped to the wrong object would give wrong bits. With order 4 the three seeds
                // are 124, 125 and 126.
                for (int k = 0; k < count; ++k) mats.push_back(poisonUpper(spd<T>(n, 31 * n + k)));
                const Gaps g = layout == 0 ? dense() : layout == 1 ? rowGaps(1) : gapped(1);
                const Outcome<T> r = runDecomp(x, mats, g, g);
                SCOPED_TRACE(x.name + " n=" + std::to_string(n) + " layout " + std::to_string(layout));
                ASSERT_EQ(r.status, qelOk);
                EXPECT_TRUE(r.guards);
                for (int k = 0; k < count; ++k) {
                    // Threshold 0 is right here even for kernels with a larger one: these matrices
                    // are well conditioned, so their pivots lie far above either threshold and the
                    // decision is the same.
                    expectSameBits(r.out[k], refFactor(mats[k], T(0)), "object " + std::to_string(k));
                    // The residual is taken against a fresh matrix from the same seed, because the
                    // one passed to the kernel has NaN above its diagonal. The tolerance grows
                    // with the order, as the number of rounded terms does.
                    EXPECT_LT(factorResidual(spd<T>(n, 31 * n + k), r.out[k]), tol * n);
                }
            }
}

// Contiguous source with a general-stride destination takes the general kernel.
TEST(Chol, MixedElementStridesGiveTheContiguousBits) {
    const Mat<float> a = spd<float>(5, 3);
    // Only the destination gets an element gap. The two runs share the source layout, so any
    // difference in bits comes from the kernel chosen by the destination's stride.
    Gaps gs = dense(), gd = gapped();
    const Outcome<float> mixed = runDecomp<float>(decompNamed<float>("m_32f"), {a}, gs, gd);
    const Outcome<float> contig = runDecomp<float>(decompNamed<float>("m_32f"), {a}, gs, gs);
    ASSERT_EQ(mixed.status, qelOk);
    expectSameBits(mixed.out[0], contig.out[0], "mixed");
}

// ---- decomposition: thresholds, exactly, below and above ---------------------------------------

// Identity with d at the last diagonal element: d(n-1) is d itself.
template <class T>
Mat<T> identityWith(int n, T d) {
    Mat<T> a(n, std::vector<T>(n, T(0)));
    for (int i = 0; i < n; ++i) a[i][i] = T(1);
    // At order 1 this overwrites the only 1, so the matrix is d alone and d sets its own scale.
    // The threshold test has to treat that order separately for this reason.
    a[n - 1][n - 1] = d;
    return a;
}

// Pins the comparison to the last bit: the threshold itself and the value just below it must fail,
// and the next value above must pass. The identity in front keeps the scale at 1 and subtracts
// nothing from d, so the kernel judges exactly the number given.
TYPED_TEST(CholTyped, ThresholdsPerKernelExactlyBelowAndAbove) {
    using T = TypeParam;
    const T tiny = std::numeric_limits<T>::denorm_min();
    for (const Decomp& x : decomps<T>())
        for (bool contig : {true, false})
            for (int n : {1, 2, 3, 4, 5, 6, 7}) {
                // Form P has no element stride, so a run without contiguous elements would add no
                // other kernel.
                if (x.form == Form::P && !contig) continue;
                const T t = thresholdOf<T>(x, n, contig);
                // Zero, negative zero and a negative pivot fail in every kernel, whatever its
                // threshold. Negative zero is listed apart because it has the sign bit set but
                // still compares equal to zero.
                std::vector<T> fails = {T(0), T(-0.0), T(-1)}, passes = {T(1)};
                if (t > 0) {
                    // at order 1 the matrix is d alone: its own scale, so t passes
                    std::vector<T>& atT = n == 1 ? passes : fails;
                    // For example, with t = 2^-23 at order 3, t and its lower neighbour are
                    // rejected. At order 1 with t = 2^-52 both pass, because the matrix is judged
                    // by its own size and not against 1.
                    atT.push_back(t);
                    atT.push_back(std::nextafter(t, T(0)));
                    passes.push_back(std::nextafter(t, T(1)));
                } else {
                    // With threshold 0 any positive pivot is enough, down to the smallest
                    // subnormal. A kernel that flushed subnormals to zero before the comparison
                    // would fail here.
                    passes.push_back(tiny);
                    passes.push_back(std::numeric_limits<T>::min());
                }
                // A NaN pivot is accepted, which fits a test of the form d <= t, since comparisons
                // with NaN are false. Rewriting such a test as !(d > t) would change the status
                // and break this case.
                passes.push_back(std::numeric_limits<T>::quiet_NaN());
                const Gaps g = contig ? dense() : gapped();
                for (bool pass : {true, false})
                    for (T d : pass ? passes : fails) {
                        const int count = x.array ? 2 : 1;
                        // Array rows get two identical matrices, so both would fail or pass alike
                        // and the expected status does not depend on which is processed first.
                        const std::vector<Mat<T>> mats(count, identityWith<T>(n, d));
                        const Outcome<T> r = runDecomp(x, mats, g, g);
                        EXPECT_EQ(r.status, pass ? qelOk : qelErrNotPositiveDefinite)
                            << x.name << " n=" << n << " contig=" << contig << " d=" << d;
                    }
            }
}

// The named cases: element pointers at order 3 reject 1e-8, the strided
// form and order 4 accept it; the 64f general-stride array rejects 1e-17 at
// order 6 but not at order 5 nor with contiguous elements.
TEST(Chol, NamedThresholdCases) {
    struct Case {
        const Decomp& x;
        bool contig;
        int n;
        double d;
        QelResult want;
    };
    // The values sit between the two thresholds and zero. 1e-8 is below 2^-23 (about 1.2e-7), so
    // only the order 3 pointer rows reject it. 1e-17 is below 2^-52 (about 2.2e-16), so only the
    // 64f strided array without contiguous elements rejects it, and only outside orders 3 to 5.
    const Case cases[] = {
        {decompNamed<float>("m_32f_P"), true, 3, 1e-8, qelErrNotPositiveDefinite},
        {decompNamed<float>("ma_32f_P"), true, 3, 1e-8, qelErrNotPositiveDefinite},
        {decompNamed<float>("m_32f"), true, 3, 1e-8, qelOk},
        {decompNamed<float>("m_32f_P"), true, 4, 1e-8, qelOk},
        {decompNamed<double>("m_64f_P"), true, 3, 1e-8, qelErrNotPositiveDefinite},
        {decompNamed<double>("ma_64f"), false, 6, 1e-17, qelErrNotPositiveDefinite},
        {decompNamed<double>("ma_64f"), true, 6, 1e-17, qelOk},
        {decompNamed<double>("ma_64f"), false, 5, 1e-17, qelOk},
        {decompNamed<double>("ma_64f_L"), false, 6, 1e-17, qelOk},
        {decompNamed<double>("m_64f"), false, 6, 1e-17, qelOk},
    };
    for (const Case& c : cases) {
        // The table mixes both element types, and the row's name decides which operand type is
        // built. A 64f row run with float operands would hand the export a descriptor of the wrong
        // element size.
        if (c.x.name.find("32f") != std::string::npos) {
            const Outcome<float> r = runDecomp<float>(c.x, {identityWith<float>(c.n, float(c.d))},
                                               c.contig ? dense() : gapped(), c.contig ? dense() : gapped());
            EXPECT_EQ(r.status, c.want) << c.x.name << " n=" << c.n;
        } else {
            const Outcome<double> r = runDecomp<double>(c.x, {identityWith<double>(c.n, c.d)}, c.contig ? dense() : gapped(),
                                                c.contig ? dense() : gapped());
            EXPECT_EQ(r.status, c.want) << c.x.name << " n=" << c.n;
        }
    }
}

// ---- decomposition: the scale rule -----------------------------------------------------------

// Symmetric matrices whose largest magnitude lies in [1, 2), so that every
// scale 2^e below 1 is judged as scale 1: positive definite ones (nearly
// diagonal, graded, clustered) and one with a zero row and column.
enum class Kind { NearlyDiagonal, Graded, Clustered, ZeroRow };
// The list has to name every kind that the scale test should cover. The kind's number also goes
// into the matrix seed there, so reordering the enum changes the test data.
const Kind kKinds[] = {Kind::NearlyDiagonal, Kind::Graded, Kind::Clustered, Kind::ZeroRow};

// Fills the lower triangle and mirrors it. A random number is drawn for each element even when the
// kind ignores it, so the kinds share one random sequence for a given seed.
template <class T>
Mat<T> kindOf(Kind kind, int n, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(n, std::vector<T>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            // The base case has diagonal values between 1.25 and 1.75 and off-diagonal ones no
            // larger than 0.001, so at the orders used here each row is dominated by its diagonal
            // and the matrix is positive definite.
            const double v = u(g), d = i == j ? 1.5 + 0.25 * v : 1e-3 * v;
            double x = d;
            // Each element is scaled by 2^-(i + j), which amounts to scaling row i and column i by
            // 2^-i. That keeps the matrix positive definite, because before scaling the
            // off-diagonal elements of a row add up to less than 0.5 against a diagonal of 1.5.
            if (kind == Kind::Graded) x = std::ldexp(i == j ? 1.5 : 0.5 * v / n, -(i + j));
            // Ones everywhere with 1.05 on the diagonal has the eigenvalue 0.05 repeated n - 1
            // times and n + 0.05 once. It is positive definite, but its later pivots are much
            // smaller than its entries.
            if (kind == Kind::Clustered) x = i == j ? 1.05 : 1.0;
            // The zero row and column sit at index n / 2, so the pivot there is exactly zero at
            // any scale. At order 1 that index is 0 and the whole matrix is the single zero.
            if (kind == Kind::ZeroRow && (i == n / 2 || j == n / 2)) x = 0.0;
            a[i][j] = a[j][i] = T(x);
        }
    return a;
}

// At every even scale 2^-40 to 1 (where L scales exactly, by 2^(e/2)) in
// every form, the status of scale 1 and its factor scaled: L by 2^(e/2),
// the stored 1/L(i,i) by 2^(-e/2), bit for bit.
TYPED_TEST(CholTyped, PowerOfTwoScalesDecideAsScaleOne) {
    using T = TypeParam;
    for (const Decomp& x : decomps<T>())
        for (bool contig : {true, false})
            for (int n : {1, 2, 3, 4, 6, 7, 9})
                for (Kind kind : kKinds) {
                    if (x.form == Form::P && !contig) continue;
                    const Gaps g = contig ? dense() : gapped();
                    const Mat<T> a = kindOf<T>(kind, n, 5 * n + int(kind));
                    const int count = x.array ? 2 : 1;
                    const Outcome<T> one = runDecomp(x, std::vector<Mat<T>>(count, a), g, g);
                    SCOPED_TRACE(x.name + " n=" + std::to_string(n) + " contig=" + std::to_string(contig) +
                                 " kind " + std::to_string(int(kind)));
                    // The zero-row kind has to be rejected at scale 1 first, because the loop
                    // below only demands that smaller scales agree with this run. Without the
                    // check, a kernel that was wrong at every scale in the same way would pass.
                    ASSERT_EQ(one.status, kind == Kind::ZeroRow ? qelErrNotPositiveDefinite : qelOk);
                    // Steps of two keep the exponent even. The square root of 2^e is then itself a
                    // power of two, so scaling adds no rounding. An odd exponent would bring in a
                    // factor of sqrt(2) and the bits could no longer be predicted by ldexp.
                    for (int e = -2; e >= -40; e -= 2) {
                        Mat<T> b = a;
                        for (auto& row : b)
                            for (T& v : row) v = std::ldexp(v, e);
                        const Outcome<T> r = runDecomp(x, std::vector<Mat<T>>(count, b), g, g);
                        ASSERT_EQ(r.status, one.status) << "scale 2^" << e;
                        EXPECT_TRUE(r.guards);
                        // For a rejected matrix only the status and the guards are compared; what
                        // a failing row leaves behind is the subject of the residue test.
                        if (r.status != qelOk) continue;
                        for (int k = 0; k < count; ++k)
                            for (int i = 0; i < n; ++i)
                                for (int j = 0; j <= i; ++j) {
                                    // The stored diagonal is a reciprocal, so its exponent moves
                                    // the other way. At e = -40 the off-diagonal elements shrink
                                    // by 2^-20 while the diagonal ones grow by 2^20.
                                    const T want = std::ldexp(one.out[k][i][j], i == j ? -e / 2 : e / 2);
                                    ASSERT_EQ(qt::bits(r.out[k][i][j]), qt::bits(want))
                                        << "scale 2^" << e << " at " << i << "," << j;
                                }
                    }
                }
}

// The named cases of the nonzero thresholds: tiny multiples of I are
// factored, diag(1, .., 1, 0) times any power of ten is not, and an entry of
// 1 or more keeps the threshold as it stands (the thresholds test above).
TEST(Chol, NamedScaleCases) {
    struct Case {
        const char* suffix;
        bool contig;
        int n;
        double d, last;
        QelResult want;
    };
    // 1e-8 on the whole diagonal passes at order 3 because the pivots are as large as the matrix
    // itself. The same 1e-8 after ones is rejected, as the scale is then 1 and 1e-8 lies below
    // 2^-23. A last element of 0 is rejected however small the others are.
    const Case cases[] = {
        {"m_32f_P", true, 3, 1e-8, 1e-8, qelOk},
        {"ma_32f_P", true, 3, 1e-8, 1e-8, qelOk},
        {"m_64f_P", true, 3, 1e-8, 1e-8, qelOk},
        {"ma_64f", false, 6, 1e-17, 1e-17, qelOk},
        {"ma_64f", false, 2, 1e-17, 1e-17, qelOk},
        {"ma_64f", false, 8, 1e-20, 1e-20, qelOk},
        {"m_32f_P", true, 3, 1, 1e-8, qelErrNotPositiveDefinite},
        {"ma_64f", false, 6, 1, 1e-17, qelErrNotPositiveDefinite},
        {"m_32f_P", true, 3, 1e-8, 0, qelErrNotPositiveDefinite},
        {"ma_64f", false, 7, 1e-8, 0, qelErrNotPositiveDefinite},
    };
    // Builds the diagonal in double with `last` in the final place. The branches below convert it,
    // so both element types start from the same numbers.
    const auto diagonal = [](int n, double d, double last) {
        std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
        for (int i = 0; i < n; ++i) a[i][i] = i + 1 < n ? d : last;
        return a;
    };
    for (const Case& c : cases) {
        const auto a = diagonal(c.n, c.d, c.last);
        const Gaps g = c.contig ? dense() : gapped();
        QelResult got;
        if (std::string(c.suffix).find("32f") != std::string::npos) {
            Mat<float> m(c.n, std::vector<float>(c.n));
            for (int i = 0; i < c.n; ++i)
                for (int j = 0; j < c.n; ++j) m[i][j] = float(a[i][j]);
            // Two copies are passed whatever the row. Single-matrix rows ignore the count and
            // factor the first copy only, which is enough because just the status is used here.
            got = runDecomp<float>(decompNamed<float>(c.suffix), {m, m}, g, g).status;
        } else {
            Mat<double> m(c.n, std::vector<double>(c.n));
            for (int i = 0; i < c.n; ++i)
                for (int j = 0; j < c.n; ++j) m[i][j] = a[i][j];
            got = runDecomp<double>(decompNamed<double>(c.suffix), {m, m}, g, g).status;
        }
        EXPECT_EQ(got, c.want) << c.suffix << " n=" << c.n << " d=" << c.d << " last=" << c.last;
    }
    // Covers scales that are powers of ten and so not exact in binary. The smallest, 1e-30, is
    // still a normal float, so the two leading pivots stay positive and it is the zero in the last
    // place that causes the rejection.
    for (const char* suffix : {"m_32f_P", "m_64f_P"})
        for (int k = 0; k <= 30; k += 3) {
            const double p = std::pow(10.0, -k);
            Mat<double> m = {{p, 0, 0}, {0, p, 0}, {0, 0, 0}};
            Mat<float> mf = {{float(p), 0, 0}, {0, float(p), 0}, {0, 0, 0}};
            const QelResult got = std::string(suffix).find("32f") != std::string::npos ? runDecomp<float>(decompNamed<float>(suffix), {mf}, dense(), dense()).status
                                                   : runDecomp<double>(decompNamed<double>(suffix), {m}, dense(), dense()).status;
            EXPECT_EQ(got, qelErrNotPositiveDefinite) << suffix << " 1e-" << k;
        }
}

// The 32f reciprocal of a subnormal or infinite d is exact; normal d keep
// the estimate's bits (the bit-for-bit test above), NaN stays NaN.
TEST(Chol, SubnormalAndInfinitePivots32f) {
    // At order 1 the whole factor is 1/sqrt(d), which exposes the reciprocal on its own. The
    // expected value is computed in double and rounded once. For the smallest subnormal, 2^-149,
    // it is 2^74.5, about 2.7e22, well inside the float range; for infinity it is 0.
    for (const Decomp& x : decomps<float>())
        for (float d : {std::numeric_limits<float>::denorm_min(), 3e-39f, std::numeric_limits<float>::infinity()}) {
            const float want = float(1.0 / std::sqrt(double(d)));
            const Outcome<float> r = runDecomp<float>(x, {identityWith<float>(1, d)}, dense(), dense());
            ASSERT_EQ(r.status, qelOk) << x.name;
            EXPECT_EQ(qt::bits(r.out[0][0][0]), qt::bits(want)) << x.name << " d=" << d;
            EXPECT_TRUE(std::isfinite(r.out[0][0][0]));
        }
}

// ---- decomposition: failure residues ------------------------------------------------------------

// What a failing row leaves, per kernel and path.
enum class Residue { ElementsOfRow, NothingOfRow, NothingBeforeRow2 };
// Forms S and L, and form P below order 3 or above 6, leave the off-diagonal elements already
// computed for the failing row. Form P at order 4 leaves only the completed rows before it. Form P
// at orders 3, 5 and 6 does the same, but a failure in row 0 or 1 leaves the destination
// untouched.
Residue residueOf(const Decomp& x, int n) {
    if (x.form != Form::P || n < 3 || n > 6) return Residue::ElementsOfRow;
    return n == 4 ? Residue::NothingOfRow : Residue::NothingBeforeRow2;
}

// Takes the reference's partial factor and puts the fill back wherever the kernel at hand would
// not have written yet. The reference runs with threshold 0, so the matrix must fail through a
// pivot that is zero or negative.
template <class T>
Mat<T> expectedResidue(const Mat<T>& a, Residue res, int failRow) {
    int fail = -2;
    Mat<T> f = refFactor(a, T(0), &fail);
    // Confirms that the test matrix fails in the intended row. If it failed earlier, the residue
    // built below would describe a different case.
    EXPECT_EQ(fail, failRow);
    const int n = int(a.size());
    const bool nothingAtAll = res == Residue::NothingBeforeRow2 && failRow <= 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // With ElementsOfRow and a failure in row 2, rows 0 and 1 are kept together with
            // elements (2,0) and (2,1), while the diagonal (2,2) keeps the fill. With the other
            // two kinds, row 2 keeps the fill altogether. The upper triangle was never overwritten
            // by the reference and needs no care here.
            const bool written = !nothingAtAll && (i < failRow || (i == failRow && j < i && res == Residue::ElementsOfRow));
            if (!written) f[i][j] = kFill<T>;
        }
    return f;
}

// Row `row` of an spd matrix made to fail: its diagonal far below the sum.
template <class T>
Mat<T> failingAt(int n, int row, unsigned seed) {
    // The rows before `row` are unchanged, so their pivots stay positive. At `row` the pivot is -3
    // minus a sum of squares, hence negative, and the failure falls exactly there.
    Mat<T> a = spd<T>(n, seed);
    a[row][row] = T(-3);
    return poisonUpper(a);
}

// Separate storage with a known fill shows which elements each kernel had written when it gave up.
// Anyone reordering the writes of a kernel has to change residueOf along with it.
TYPED_TEST(CholTyped, FailureResiduesPerKernel) {
    using T = TypeParam;
    for (const Decomp& x : decomps<T>())
        for (int n : {1, 2, 3, 4, 5, 6, 7})
            for (int row : {0, 1, 2, n - 1}) {
                // The row list is shared by all orders, so rows beyond the matrix are skipped. At
                // orders up to 3 the entry n - 1 repeats an earlier one, which just runs the same
                // case twice.
                if (row >= n) continue;
                const Mat<T> a = failingAt<T>(n, row, 5 * n + row);
                const Outcome<T> r = runDecomp<T>(x, {a}, gapped(), gapped());
                SCOPED_TRACE(x.name + " n=" + std::to_string(n) + " row=" + std::to_string(row));
                ASSERT_EQ(r.status, qelErrNotPositiveDefinite);
                EXPECT_TRUE(r.guards);
                expectSameBits(r.out[0], expectedResidue(a, residueOf(x, n), row), "residue");
            }
}

TYPED_TEST(CholTyped, ArraysStopAtTheFirstFailingMatrix) {
    using T = TypeParam;
    // One thread makes the order of work sequential. With several threads a failure stops only its
    // own slice, and later matrices could be factored after all.
    qt::core::ScopedThreads one(1);
    for (const Decomp& x : decomps<T>()) {
        if (!x.array) continue;
        for (int n : {1, 3, 4, 5, 7}) {
            std::vector<Mat<T>> mats;
            for (int k = 0; k < 5; ++k) mats.push_back(poisonUpper(spd<T>(n, 70 + k)));
            // The failure is put in the last row, so the partial factor is as large as possible.
            // The matrices before it must be complete and those after it must still hold the fill.
            mats[2] = failingAt<T>(n, n - 1, 9);
            const Outcome<T> r = runDecomp(x, mats, dense(), dense());
            SCOPED_TRACE(x.name + " n=" + std::to_string(n));
            ASSERT_EQ(r.status, qelErrNotPositiveDefinite);
            for (int k : {0, 1}) expectSameBits(r.out[k], refFactor(mats[k], T(0)), "factored");
            expectSameBits(r.out[2], expectedResidue(mats[2], residueOf(x, n), n - 1), "partial");
            for (int k : {3, 4})
                for (const auto& row : r.out[k])
                    for (T v : row) EXPECT_EQ(v, kFill<T>);
        }
    }
}

// In place: every source element is read before its place is written.
// At scale 2^-40 too: the scale of a matrix factored in place is that of
// the source, not of the factor overwriting it.
TYPED_TEST(CholTyped, DecompositionInPlace) {
    using T = TypeParam;
    for (const Decomp& x : decomps<T>())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 9})
            for (int e : {0, -40}) {
            const int count = x.array ? 2 : 1;
            std::vector<Mat<T>> mats;
            for (int k = 0; k < count; ++k) {
                mats.push_back(spd<T>(n, 40 + k));
                for (auto& row : mats.back())
                    for (T& v : row) v = std::ldexp(v, e);
            }
            // One operand serves as source and destination. It is neither poisoned nor given null
            // pointers, so that its upper triangle can be read back afterwards and compared with
            // the input.
            Operand<T> m(x.form, count, n, n, gapped());
            m.fill([&](int k, int r, int c) { return mats[k][r][c]; });
            ASSERT_EQ(x.call(desc(m), desc(m), n, count), qelOk);
            for (int k = 0; k < count; ++k) {
                // The reference works on the saved copy in `mats`, since the operand has been
                // overwritten by now. It leaves its fill above the diagonal, which the loop below
                // replaces by the input values, because in place those elements simply stay as
                // they were.
                Mat<T> want = refFactor(mats[k], T(0));
                for (int i = 0; i < n; ++i)
                    for (int j = i + 1; j < n; ++j) want[i][j] = mats[k][i][j];  // upper kept
                Mat<T> got(n, std::vector<T>(n));
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) got[i][j] = m.at(k, i, j);
                expectSameBits(got, want, x.name + " n=" + std::to_string(n) + " scale 2^" + std::to_string(e));
            }
            }
}

// ---- solves ---------------------------------------------------------------------------------------

// The backward order and the lane evaluation of each kernel.
struct SolveRoute {
    // `back` selects the order of the backward substitution in the reference, and `lanes` says
    // whether the reference has to take the output address into account. Both influence rounding,
    // so a wrong entry gives small bit differences, not grossly wrong solutions.
    Back back;
    bool lanes;
};
// Maps an export, layout and order to the evaluation the reference must copy. For contiguous
// mv_32f, order 4 gives Listed without lanes and order 7 gives Inc with lanes. For mva_32f_L,
// order 4 gives Dec and order 7 gives Inc, both without lanes. The first test comes first because
// form P and gapped elements take Dec at every order.
template <class T>
SolveRoute routeOf(const Solve& x, bool contig, int n) {
    const bool fixed = n >= 3 && n <= 6;
    if (!contig || x.form == Form::P) return {Back::Dec, false};
    const bool f32 = sizeof(T) == 4;
    if (x.group == Group::Mv && f32) return {fixed ? Back::Listed : Back::Inc, !fixed};
    if (x.group == Group::Mva && f32 && x.form == Form::S) return {fixed ? Back::Dec : Back::Inc, !fixed};
    return {fixed ? Back::Dec : Back::Inc, false};
}

// Builds factor, right-hand sides and destinations for `count` systems.
template <class T>
struct SolveRun {
    QelResult status;
    std::vector<std::vector<T>> got, want;
    std::vector<Mat<T>> a;
    bool guards;
};

// Builds the operands, calls the export and computes the expected vectors along the route from
// routeOf. Rows of group Mv need count 1. With `inPlace` the right-hand side is also the
// destination. A `threads` value of 0 leaves the current thread setting alone.
template <class T>
SolveRun<T> runSolve(const Solve& x, int n, int count, Gaps g, bool inPlace = false, int threads = 0) {
    const bool contig = g.elem == 0;
    const int nf = x.group == Group::Mava ? count : 1;
    Gaps gf = g, gb = g, gx = g;
    // The three operands get different guard bytes, so gap bytes carried from one operand into
    // another are detected.
    gf.guard = 0xA7;
    gb.guard = 0x3C;
    gx.guard = 0x5C;
    gb.seed = 2;
    gx.seed = 3;
    Operand<T> f(x.factorForm(), nf, n, n, gf), b(x.form, count, 1, n, gb), d(x.form, count, 1, n, gx);
    SolveRun<T> r;
    std::vector<Mat<T>> fs;
    for (int k = 0; k < nf; ++k) {
        r.a.push_back(spd<T>(n, 17 * n + k));
        Mat<T> fk = refFactor(r.a.back(), T(0));
        // Here the upper triangle holds NaN and not the fill, so a solve that used it would spoil
        // its result. In form P the pointers to it are nulled as well, which turns such a read
        // into a crash. The factor is not read back, so no copy with full pointers is needed.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) fk[i][j] = std::numeric_limits<T>::quiet_NaN();
        fs.push_back(fk);
    }
    f.fill([&](int k, int i, int j) { return fs[k][i][j]; });
    nullUpperPointers(f, n);
    // Seeded from the order and the count, so two runs of the same size get the same right-hand
    // sides. The parallel test compares results across runs and relies on that.
    std::mt19937 rng(n * 7 + count);
    std::uniform_real_distribution<double> u(-3, 3);
    std::vector<std::vector<T>> rhs(count, std::vector<T>(n));
    for (auto& v : rhs)
        for (auto& e : v) e = T(u(rng));
    b.fill([&](int k, int, int i) { return rhs[k][i]; });
    d.fill([&](int, int, int) { return kFill<T>; });
    Operand<T>& out = inPlace ? b : d;
    {
        // The thread setting applies to the call alone and ends with this block. It is held by a
        // pointer so that it can be left out when no count was asked for.
        std::unique_ptr<qt::core::ScopedThreads> st;
        if (threads > 0) st = std::make_unique<qt::core::ScopedThreads>(threads);
        x.call(desc(f), desc(b), desc(out), n, count, r.status);
    }
    const SolveRoute route = routeOf<T>(x, contig, n);
    for (int v = 0; v < count; ++v) {
        std::vector<T> gv(n);
        for (int i = 0; i < n; ++i) gv[i] = out.at(v, i);
        r.got.push_back(gv);
        // With lane evaluation the bits depend on where the output vector starts, so the lane
        // count comes from the address of each vector and not once for the array. -1 tells the
        // reference that no lanes are used.
        const int lanes = route.lanes ? qt::chol::lanesOf(out.addr(v, 0, 0)) : -1;
        // Uses the saved `rhs`, not operand b, because an in-place run has replaced b by the
        // solution. Mava has a factor for each vector; the other groups reuse the first.
        r.want.push_back(qt::chol::solve(fs[x.group == Group::Mava ? v : 0], rhs[v], route.back, lanes));
    }
    r.guards = f.guardsIntact() && b.guardsIntact() && d.guardsIntact();
    return r;
}

TYPED_TEST(CholTyped, SolvesEveryFormAndOrderBitForBit) {
    using T = TypeParam;
    for (const Solve& x : solves<T>())
        for (int layout = 0; layout < 4; ++layout)
            for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 17, 26}) {
                // Three vectors are enough to cover the step from one object to the next. The
                // orders include the special ones, 3 to 6, and go on to 26, so longer loops with
                // various remainders are covered too.
                const int count = x.group == Group::Mv ? 1 : 3;
                // misaligned dense layouts move the lane evaluation's start
                const Gaps g = layout == 0 ? dense() : layout == 1 ? rowGaps(1) : layout == 2 ? rowGaps(2) : gapped(3);
                const SolveRun<T> r = runSolve<T>(x, n, count, g);
                SCOPED_TRACE(x.name + " n=" + std::to_string(n) + " layout " + std::to_string(layout));
                ASSERT_EQ(r.status, qelOk);
                EXPECT_TRUE(r.guards);
                for (int v = 0; v < count; ++v) {
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ(qt::bits(r.got[v][i]), qt::bits(r.want[v][i])) << "vector " << v << " elem " << i;
                }
            }
}

// A x = b residual against the right-hand side itself.
TYPED_TEST(CholTyped, SolutionsSatisfyTheSystem) {
    using T = TypeParam;
    // The tolerance is absolute, which works because the right-hand sides built below lie between
    // 1 and 3.
    const double tol = sizeof(T) == 4 ? 2e-5 : 1e-13;
    for (const Solve& x : solves<T>())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 10, 20}) {
            const int count = x.group == Group::Mv ? 1 : 2;
            const int nf = x.group == Group::Mava ? count : 1;
            Operand<T> f(x.factorForm(), nf, n, n, dense()), b(x.form, count, 1, n, dense()),
                d(x.form, count, 1, n, dense());
            std::vector<Mat<T>> as;
            for (int k = 0; k < nf; ++k) as.push_back(spd<T>(n, 3 * n + k));
            // The factor comes from the reference, so this test judges the solve without relying
            // on the decomposition export. Its upper triangle holds kFill, and a solve that read
            // it would miss the right-hand side by far more than the tolerance.
            f.fill([&](int k, int i, int j) { return refFactor(as[k], T(0))[i][j]; });
            b.fill([&](int k, int, int i) { return T(1 + ((i + k) % 3)); });
            QelResult s;
            x.call(desc(f), desc(b), desc(d), n, count, s);
            ASSERT_EQ(s, qelOk);
            for (int v = 0; v < count; ++v) {
                const Mat<T>& a = as[x.group == Group::Mava ? v : 0];
                for (int i = 0; i < n; ++i) {
                    long double sum = 0;
                    // Full rows of the original matrix are multiplied in long double, so the error
                    // seen is that of the solution and hardly that of the check.
                    for (int j = 0; j < n; ++j) sum += (long double)a[i][j] * d.at(v, j);
                    EXPECT_NEAR(double(sum), double(b.at(v, i)), tol * n) << x.name << " n=" << n;
                }
            }
        }
}

TEST(Chol, NamedSolveCases) {
    // order 3, exact: the factor of ((4,2,2),(2,5,3),(2,3,6))
    const double f3[9] = {0.5, 0, 0, 1, 0.5, 0, 1, 1, 0.5};
    const double b3[3] = {8, 10, 11};
    double x3[3];
    ASSERT_EQ(qelmCholeskyBackSubst_mv_64f(f3, 24, 8, b3, 8, x3, 8, 3), qelOk);
    for (double v : x3) EXPECT_EQ(v, 1.0);
    const float f3f[9] = {0.5f, 0, 0, 1, 0.5f, 0, 1, 1, 0.5f};
    const float b3f[3] = {8, 10, 11};
    float x3f[3];
    ASSERT_EQ(qelmCholeskyBackSubst_mv_32f(f3f, 12, 4, b3f, 4, x3f, 4, 3), qelOk);
    for (float v : x3f) EXPECT_EQ(v, 1.0f);
    // order 2 and order 1
    const float f2[4] = {0.5f, 0, 1, 0.5f}, b2[2] = {2, 3};
    // Forward gives 2 * 0.5 = 1 and (3 - 1) * 0.5 = 1. Backward gives 1 * 0.5 = 0.5 and then (1 -
    // 0.5) * 0.5 = 0.25.
    float x2[2];
    ASSERT_EQ(qelmCholeskyBackSubst_mava_32f(f2, 16, 8, 4, b2, 8, 4, x2, 8, 4, 2, 1), qelOk);
    EXPECT_EQ(x2[0], 0.25f);
    EXPECT_EQ(x2[1], 0.5f);
    const double f1 = 0.5, b1 = 2;
    double x1 = 0;
    // At order 1 the stored reciprocal is applied twice, once in each direction: 2 * 0.5 * 0.5 =
    // 0.5, the solution of 4x = 2.
    ASSERT_EQ(qelmCholeskyBackSubst_mva_64f(&f1, 8, 8, &b1, 8, 8, &x1, 8, 8, 1, 1), qelOk);
    EXPECT_EQ(x1, 0.5);
}

// In place at every layout, and split over threads, the bits of separate
// storage.
TYPED_TEST(CholTyped, SolvesInPlace) {
    using T = TypeParam;
    for (const Solve& x : solves<T>())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 11, 12})
            for (int layout : {0, 1, 2, 3}) {
                // Layout 3 is the threaded run. It is left out for group Mv, which has nothing to
                // split, and limited to orders 2, 5 and 11 to save time, as it solves 1000
                // systems.
                if (layout == 3 && (x.group == Group::Mv || n % 3 != 2)) continue;
                const int count = x.group == Group::Mv ? 1 : layout == 3 ? 1000 : 3;
                const Gaps g = layout == 0 ? dense() : layout == 2 ? gapped() : rowGaps();
                // Layouts 1 and 3 share the same gaps and differ in count and threads, so a
                // failure in layout 3 alone points to the split.
                const SolveRun<T> r = runSolve<T>(x, n, count, g, true, layout == 3 ? 4 : 0);
                ASSERT_EQ(r.status, qelOk);
                for (int v = 0; v < count; ++v)
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ(qt::bits(r.got[v][i]), qt::bits(r.want[v][i]))
                            << x.name << " n=" << n << " layout " << layout;
            }
}

// ---- guard pages ------------------------------------------------------------------------------------

// Operands that end where an inaccessible page begins: nothing past them is
// read or written.
TYPED_TEST(CholTyped, OperandsAtThePageEnd) {
    using T = TypeParam;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 9}) {
        const std::size_t nn = std::size_t(n) * n;
        const Mat<T> a = spd<T>(n, n);
        // The sizes match the data exactly: two matrices and two vectors without gaps. The last
        // element of the second object therefore touches the inaccessible page, and a vector load
        // that ran past it would fault.
        qt::PageTail src(nn * sizeof(T) * 2), dst(nn * sizeof(T) * 2), b(n * sizeof(T) * 2), x(n * sizeof(T) * 2);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) src.as<T>()[k * nn + i * n + j] = a[i][j];
        const int e = int(sizeof(T));
        QelResult s;
        // The exports take pointers of a fixed element type, so the branch for the other type
        // would not compile. `if constexpr` discards it for each instantiation.
        if constexpr (sizeof(T) == 4) {
            s = qelmCholeskyDecomp_ma_32f(src.as<T>(), int(nn) * e, n * e, e, dst.as<T>(), int(nn) * e, n * e, e, n, 2);
        } else {
            s = qelmCholeskyDecomp_ma_64f(src.as<T>(), int(nn) * e, n * e, e, dst.as<T>(), int(nn) * e, n * e, e, n, 2);
        }
        ASSERT_EQ(s, qelOk);
        for (int i = 0; i < 2 * n; ++i) b.as<T>()[i] = T(i + 1);
        if constexpr (sizeof(T) == 4) {
            s = qelmCholeskyBackSubst_mava_32f(dst.as<T>(), int(nn) * e, n * e, e, b.as<T>(), n * e, e, x.as<T>(), n * e,
                                               e, n, 2);
            // Repeats the second system with the single-vector export. Its factor, right-hand side
            // and solution are the last objects of their buffers, so this kernel too has to stop
            // right at the page boundary.
            EXPECT_EQ(qelmCholeskyBackSubst_mv_32f(dst.as<T>() + nn, n * e, e, b.as<T>() + n, e, x.as<T>() + n, e, n), qelOk);
        } else {
            s = qelmCholeskyBackSubst_mava_64f(dst.as<T>(), int(nn) * e, n * e, e, b.as<T>(), n * e, e, x.as<T>(), n * e,
                                               e, n, 2);
            EXPECT_EQ(qelmCholeskyBackSubst_mv_64f(dst.as<T>() + nn, n * e, e, b.as<T>() + n, e, x.as<T>() + n, e, n), qelOk);
        }
        ASSERT_EQ(s, qelOk);
    }
}

// ---- check precedence ----------------------------------------------------------------------------------

TEST(Chol, CheckPrecedence) {
    // The leading 2 by 2 block is the identity, though the array is larger than that. Most calls
    // below are meant to be turned away before touching it.
    float m[64] = {1, 0, 0, 1}, v[8] = {1, 1};
    const float* pm[4] = {m, m + 1, m + 2, m + 3};
    float* wm[4] = {m, m + 1, m + 2, m + 3};
    const float* pv[2] = {v, v + 1};
    float* wv[2] = {v, v + 1};
    struct Case {
        const char* what;
        QelResult got, want;
    };
    // The calls run while this table is built, and the loop below only compares. Many rows break
    // two rules at once, and the expected code shows which check comes first. mva_L differs from
    // its siblings: it reports strides and shifts before the order, and the order before the
    // count, while mva and mva_P report the count before the order.
    const Case cases[] = {
        // one matrix
        {"m null before size", qelmCholeskyDecomp_m_32f(m, 8, 4, nullptr, 8, 4, 0), qelErrNullPointer},
        {"m order 0", qelmCholeskyDecomp_m_32f(m, 8, 4, m, 8, 4, 0), qelErrBadSize},
        {"m size before stride", qelmCholeskyDecomp_m_32f(m, 6, 4, m, 8, 4, -1), qelErrBadSize},
        {"m row stride 6", qelmCholeskyDecomp_m_32f(m, 6, 4, m, 8, 4, 2), qelErrBadStride},
        {"m dst elem 0", qelmCholeskyDecomp_m_32f(m, 8, 4, m, 8, 0, 2), qelErrBadStride},
        {"m_P shift -4", qelmCholeskyDecomp_m_32f_P(pm, -4, wm, 0, 2), qelErrBadShift},
        {"m_P shift 2", qelmCholeskyDecomp_m_32f_P(pm, 0, wm, 2, 2), qelErrBadShift},
        {"m_P size before shift", qelmCholeskyDecomp_m_32f_P(pm, -4, wm, 0, 0), qelErrBadSize},
        {"m_P null", qelmCholeskyDecomp_m_32f_P(nullptr, 0, wm, 0, 2), qelErrNullPointer},
        {"m_64f stride 4", qelmCholeskyDecomp_m_64f(reinterpret_cast<double*>(m), 16, 4,
                                                    reinterpret_cast<double*>(m), 16, 8, 2), qelErrBadStride},
        // matrix arrays: count before order before strides before shifts
        {"ma count and order 0", qelmCholeskyDecomp_ma_32f(m, 16, 8, 4, m, 16, 8, 4, 0, 0), qelErrBadCount},
        {"ma null and count 0", qelmCholeskyDecomp_ma_32f(m, 16, 8, 4, nullptr, 16, 8, 4, 2, 0), qelErrNullPointer},
        {"ma order 0", qelmCholeskyDecomp_ma_32f(m, 16, 8, 4, m, 16, 8, 4, 0, 1), qelErrBadSize},
        {"ma obj stride 0", qelmCholeskyDecomp_ma_32f(m, 0, 8, 4, m, 16, 8, 4, 2, 1), qelErrBadStride},
        {"ma_L stride before shift", qelmCholeskyDecomp_ma_32f_L(pm, -4, 8, 4, wm, 0, 8, 2, 2, 1), qelErrBadStride},
        {"ma_L shift", qelmCholeskyDecomp_ma_32f_L(pm, -4, 8, 4, wm, 0, 8, 4, 2, 1), qelErrBadShift},
        {"ma_P stride before shift", qelmCholeskyDecomp_ma_32f_P(pm, -4, 16, wm, 0, 6, 2, 1), qelErrBadStride},
        {"ma_P shift", qelmCholeskyDecomp_ma_32f_P(pm, -4, 16, wm, 0, 16, 2, 1), qelErrBadShift},
        {"ma_P count", qelmCholeskyDecomp_ma_32f_P(pm, -4, 6, wm, 0, 6, 0, 0), qelErrBadCount},
        // one vector
        {"mv null before size", qelmCholeskyBackSubst_mv_32f(m, 8, 4, nullptr, 4, v, 4, 0), qelErrNullPointer},
        {"mv size before stride", qelmCholeskyBackSubst_mv_32f(m, 2, 4, v, 4, v, 4, 0), qelErrBadSize},
        {"mv row stride 6", qelmCholeskyBackSubst_mv_32f(m, 6, 4, v, 4, v, 4, 2), qelErrBadStride},
        {"mv negative elem stride", qelmCholeskyBackSubst_mv_32f(m, 8, 4, v, -4, v, 4, 2), qelErrBadStride},
        {"mv_P src2 shift -4", qelmCholeskyBackSubst_mv_32f_P(pm, 0, pv, -4, wv, 0, 2), qelErrBadShift},
        {"mv_P size before shift", qelmCholeskyBackSubst_mv_32f_P(pm, 0, pv, -4, wv, 0, 0), qelErrBadSize},
        // one factor, vector arrays: per form
        {"mva null and count 0", qelmCholeskyBackSubst_mva_32f(m, 8, 4, v, 8, 4, nullptr, 8, 4, 2, 0), qelErrNullPointer},
        {"mva count before order", qelmCholeskyBackSubst_mva_32f(m, 8, 4, v, 8, 4, v, 8, 4, 0, 0), qelErrBadCount},
        {"mva order before stride", qelmCholeskyBackSubst_mva_32f(m, 6, 4, v, 8, 4, v, 8, 4, 0, 1), qelErrBadSize},
        {"mva dst obj stride", qelmCholeskyBackSubst_mva_32f(m, 8, 4, v, 8, 4, v, 2, 4, 2, 1), qelErrBadStride},
        {"mva_L stride before order and count",
         qelmCholeskyBackSubst_mva_32f_L(m, 8, 2, pv, 0, 4, wv, 0, 4, 0, 0), qelErrBadStride},
        {"mva_L shift before order", qelmCholeskyBackSubst_mva_32f_L(m, 8, 4, pv, -4, 4, wv, 0, 4, 0, 0), qelErrBadShift},
        {"mva_L order before count", qelmCholeskyBackSubst_mva_32f_L(m, 8, 4, pv, 0, 4, wv, 0, 4, 0, 0), qelErrBadSize},
        {"mva_L count", qelmCholeskyBackSubst_mva_32f_L(m, 8, 4, pv, 0, 4, wv, 0, 4, 2, 0), qelErrBadCount},
        {"mva_L null", qelmCholeskyBackSubst_mva_32f_L(nullptr, 8, 2, pv, 0, 4, wv, 0, 4, 0, 0), qelErrNullPointer},
        {"mva_P count before order", qelmCholeskyBackSubst_mva_32f_P(pm, 0, pv, 0, 4, wv, 0, 4, 0, 0), qelErrBadCount},
        {"mva_P null and count 0", qelmCholeskyBackSubst_mva_32f_P(pm, 0, pv, 0, 4, nullptr, 0, 4, 2, 0), qelErrNullPointer},
        {"mva_P stride before shift", qelmCholeskyBackSubst_mva_32f_P(pm, -4, pv, 0, 6, wv, 0, 4, 2, 1), qelErrBadStride},
        {"mva_P src shift", qelmCholeskyBackSubst_mva_32f_P(pm, -4, pv, 0, 4, wv, 0, 4, 2, 1), qelErrBadShift},
        // factor arrays and vector arrays
        {"mava null and count 0", qelmCholeskyBackSubst_mava_32f(m, 16, 8, 4, v, 8, 4, nullptr, 8, 4, 2, 0), qelErrNullPointer},
        {"mava count before order", qelmCholeskyBackSubst_mava_32f(m, 16, 8, 4, v, 8, 4, v, 8, 4, 0, 0), qelErrBadCount},
        {"mava order before stride", qelmCholeskyBackSubst_mava_32f(m, 0, 8, 4, v, 8, 4, v, 8, 4, 0, 1), qelErrBadSize},
        {"mava src obj stride", qelmCholeskyBackSubst_mava_32f(m, 0, 8, 4, v, 8, 4, v, 8, 4, 2, 1), qelErrBadStride},
        {"mava_L stride before shift", qelmCholeskyBackSubst_mava_32f_L(pm, -4, 8, 4, pv, 0, 4, wv, 0, 6, 2, 1), qelErrBadStride},
        {"mava_L src shift", qelmCholeskyBackSubst_mava_32f_L(pm, -4, 8, 4, pv, 0, 4, wv, 0, 4, 2, 1), qelErrBadShift},
        {"mava_P stride before shift", qelmCholeskyBackSubst_mava_32f_P(pm, -4, 16, pv, 0, 2, wv, 0, 8, 2, 1), qelErrBadStride},
        {"mava_P dst shift", qelmCholeskyBackSubst_mava_32f_P(pm, 0, 16, pv, 0, 8, wv, 6, 8, 2, 1), qelErrBadShift},
        {"mava_64f_P shift 4", qelmCholeskyBackSubst_mava_64f_P(reinterpret_cast<const double* const*>(pm), 4, 32,
                                                                 reinterpret_cast<const double* const*>(pv), 0, 16,
                                                                 reinterpret_cast<double* const*>(wv), 0, 16, 2, 1),
         qelErrBadShift},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // nothing written by any rejected call
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[1], 0.0f);
    EXPECT_EQ(m[3], 1.0f);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 1.0f);
}

// ---- limits and the parallel split ------------------------------------------------------------------

struct Limit {
    // One entry gives the point where an array export starts to consider threads, for a given
    // layout and order.
    std::string name;  // decomposition or solve suffix
    bool contig;
    int n, atLimit;    // the largest count that stays on the calling thread
};

// Runs the export at the limit and one object beyond it and counts how often the thread number was
// asked for. Staying on the calling thread means no query; going past the limit means exactly one.
template <class T>
void expectLimit(const Limit& l) {
    for (int count : {l.atLimit, l.atLimit + 1}) {
        const Gaps g = l.contig ? dense() : gapped();
        // Set before the counters are cleared, so that nothing done while setting up can be
        // counted.
        qt::core::ScopedThreads threads(4);
        qt::core::resetCounts();
        // Solve names contain a "v" (mva, mava) and decomposition names (m, ma) do not, so the
        // letter tells the two tables apart.
        bool isDecomp = l.name.rfind("m", 0) == 0 && l.name.find("v") == std::string::npos;
        if (isDecomp) {
            std::vector<Mat<T>> mats(count, spd<T>(l.n, 1));
            ASSERT_EQ(runDecomp(decompNamed<T>(l.name), mats, g, g).status, qelOk);
        } else {
            ASSERT_EQ(runSolve<T>(solveNamed<T>(l.name), l.n, count, g).status, qelOk);
        }
        EXPECT_EQ(qt::core::threadQueries(), count > l.atLimit ? 1 : 0) << l.name << " " << count;
    }
}

TEST(Chol, WorkLimits) {
    // The ma_32f_L entries fit order squared times count, held against 2000. At order 6, 36 * 55 =
    // 1980 stays and 36 * 56 = 2016 goes past; at order 5, 25 * 80 = 2000 is equal and still
    // stays.
    const Limit f32[] = {
        {"ma_32f", true, 5, 300},   {"ma_32f", false, 5, 300},   {"ma_32f_L", true, 6, 55},
        {"ma_32f_L", false, 6, 55}, {"ma_32f_P", true, 6, 55},   {"mva_32f", true, 6, 97},
        {"mva_32f", false, 6, 97},  {"mva_32f_L", true, 6, 57},  {"mva_32f_P", true, 6, 57},
        {"mva_32f_L", true, 1, 359}, {"mava_32f", true, 3, 136}, {"mava_32f", false, 3, 113},
        {"mava_32f_L", true, 3, 113}, {"mava_32f_P", true, 3, 113},
        // measures equal to the 2000 limit stay
        {"ma_32f_L", true, 5, 80},  {"ma_32f_L", false, 5, 80},  {"ma_32f_P", true, 5, 80},
    };
    // The limit can depend on the layout and not just on the export: at order 6, ma_64f_L stays up
    // to 20 matrices with contiguous elements but up to 55 with gaps.
    const Limit f64[] = {
        {"ma_64f", true, 5, 80},    {"ma_64f", false, 5, 80},    {"ma_64f_L", true, 6, 20},
        {"ma_64f_L", false, 6, 55}, {"ma_64f_P", true, 6, 55},   {"mva_64f", true, 6, 57},
        {"mva_64f_P", true, 6, 57}, {"mva_64f_L", false, 6, 57}, {"mava_64f", true, 3, 113},
        {"mava_64f_L", false, 3, 113}, {"mava_64f_P", true, 4, 85},
        {"ma_64f_L", false, 5, 80}, {"ma_64f_P", true, 5, 80},
    };
    for (const Limit& l : f32) expectLimit<float>(l);
    for (const Limit& l : f64) expectLimit<double>(l);
}

// Split over 3 threads with uneven counts: the same bits as one thread; a
// failing matrix stops only its own slice.
TYPED_TEST(CholTyped, ParallelSplitEqualsOneThread) {
    using T = TypeParam;
    for (const Decomp& x : decomps<T>()) {
        if (!x.array) continue;
        for (int n : {3, 6, 7})
            for (int count : {1000, 1001}) {
                std::vector<Mat<T>> mats;
                // Thirteen different matrices repeat through the array. Neither 1000 nor 1001
                // divided by 3 gives a multiple of 13, so a slice that started at the wrong object
                // would usually meet a different matrix and yield other bits.
                for (int k = 0; k < count; ++k) mats.push_back(spd<T>(n, 1000 + k % 13));
                Outcome<T> one, three;
                {
                    qt::core::ScopedThreads t(1);
                    one = runDecomp(x, mats, rowGaps(), rowGaps());
                }
                {
                    qt::core::ScopedThreads t(3);
                    qt::core::resetCounts();
                    three = runDecomp(x, mats, rowGaps(), rowGaps());
                    EXPECT_EQ(qt::core::threadQueries(), 1);  // asked once
                }
                ASSERT_EQ(one.status, qelOk);
                ASSERT_EQ(three.status, qelOk);
                for (int k = 0; k < count; ++k) expectSameBits(three.out[k], one.out[k], x.name);
                // matrix in the middle slice fails: the last slice completes
                mats[count / 2] = failingAt<T>(n, 1, 4);
                qt::core::ScopedThreads t(3);
                const Outcome<T> r = runDecomp(x, mats, rowGaps(), rowGaps());
                EXPECT_EQ(r.status, qelErrNotPositiveDefinite);
                // The first and last matrices were not changed, so the results of the earlier
                // one-thread run still serve as the expected bits for them.
                expectSameBits(r.out[count - 1], one.out[count - 1], x.name + " last slice");
                expectSameBits(r.out[0], one.out[0], x.name + " first slice");
                for (T v : r.out[count / 2 + 1][0]) EXPECT_EQ(v, kFill<T>);
            }
    }
    for (const Solve& x : solves<T>()) {
        // Group Mv solves a single system and has no count to divide.
        if (x.group == Group::Mv) continue;
        for (int n : {4, 9})
            for (int count : {700, 701}) {
                const SolveRun<T> one = runSolve<T>(x, n, count, rowGaps(), false, 1);
                // The gapped run may follow another evaluation order than the contiguous one and
                // then differs in its last bits. It is therefore checked against its own
                // reference, while the two runs with rowGaps() share a route and can be compared
                // directly.
                const SolveRun<T> three = runSolve<T>(x, n, count, gapped(), false, 3);
                const SolveRun<T> threeC = runSolve<T>(x, n, count, rowGaps(), false, 3);
                ASSERT_EQ(three.status, qelOk);
                for (int v = 0; v < count; ++v)
                    for (int i = 0; i < n; ++i) {
                        ASSERT_EQ(qt::bits(one.got[v][i]), qt::bits(threeC.got[v][i])) << x.name;
                        ASSERT_EQ(qt::bits(three.got[v][i]), qt::bits(three.want[v][i])) << x.name;
                    }
            }
    }
}

}  // namespace
