// Well-conditioned inputs (random plus order times the identity) multiplied by
// powers of two across each type's range: a call either reports a status other
// than qelOk or returns the scaled answer, wherever that answer is
// representable. Determinants, traces, Frobenius and vector norms, dot
// products, LU and Cholesky factors and solves, the general eigen functions
// and the 3D functions, every form and type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"
#include "vec_args.h"

namespace {

using qt::Desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using LD = long double;
// Entries are addressed as m[row][column] and every row is its own vector, so a Mat has no layout
// an export could read. place() and readBack() carry entries between a Mat and an Operand.
template <class T>
using Mat = std::vector<std::vector<T>>;

// Exponents of the scale: 2^-100..2^100 in steps of 4 (32f), 2^-900..2^900
// in steps of 12 (64f).
template <class T>
std::vector<int> exponents() {
    // The element size tells float from double. The top is a multiple of the step in both cases,
    // so the list is symmetric and contains 0: 51 exponents for float, 151 for double.
    const int top = sizeof(T) == 4 ? 100 : 900, step = sizeof(T) == 4 ? 4 : 12;
    std::vector<int> e;
    for (int k = -top; k <= top; k += step) e.push_back(k);
    return e;
}

// An answer counts as representable well inside the normal range: clear of
// the determinant's zero threshold below and of overflow above.
template <class T>
bool representable(LD v) {
    // For float the accepted magnitudes run from 2^-112 to 2^126, for double from 2^-1008 to
    // 2^1022. The test is made in long double, before any rounding to T. Zero, infinity and NaN
    // all give false, so a reference that left the range of long double is skipped rather than
    // compared.
    v = std::fabs(v);
    return v >= std::ldexp(LD(1), std::numeric_limits<T>::min_exponent + 13) &&
           v <= std::ldexp(LD(1), std::numeric_limits<T>::max_exponent - 2);
}

template <class T>
LD tol(int n) {
    // Grows with the amount of arithmetic behind one result: tol<float>(4) is 256 epsilon, about
    // 3e-5. Callers pass the order or length, or n * n where a whole matrix feeds a single number.
    return LD(64) * n * std::numeric_limits<T>::epsilon();
}

// Calls, refusals (a status other than qelOk) and faults (qelOk with a wrong
// or non-finite answer) of one export.
struct Tally {
    // Tally has no constructor, so Tally t{name} fills this member and leaves the counters at
    // zero. It must stay the first member for that to work.
    std::string name;
    int calls = 0, refused = 0, faults = 0;
    std::string first;
    void refuse() { ++calls, ++refused; }
    // Verdict is defined further down. Naming it with struct here declares it in the enclosing
    // namespace, which is enough for a reference parameter; the body of judge has to follow the
    // full definition.
    void judge(const struct Verdict& v);
    // The check happens when the tally goes out of scope, so one export yields one failure message
    // however many calls went wrong. Refusals are counted but do not fail the test. A copied Tally
    // would report twice, so keep it a plain local that outlives all calls it counts.
    ~Tally() {
        if (std::getenv("QT_SWEEP_SUMMARY"))
            std::printf("%-40s calls %5d refused %5d faults %5d  %s\n", name.c_str(), calls, refused, faults,
                        first.c_str());
        EXPECT_EQ(faults, 0) << name << ": " << faults << " of " << calls
                             << " calls return qelOk with a wrong answer; first: " << first;
    }
};

// The judgement of one call: the first wrong result it returned, if any.
struct Verdict {
    // Stays true when no comparison fails. Loops may go on calling fail() for later elements of
    // the same call, because only the first message is kept.
    bool good = true;
    std::ostringstream what;
    std::ostream& fail() {
        // From the second failure on the stream is put in a failed state, so whatever the caller
        // inserts is dropped and the text of the first failure stays as it was. The order matters:
        // testing good after clearing it would silence the first message too.
        if (!good) what.setstate(std::ios::failbit);
        good = false;
        return what;
    }
};
void Tally::judge(const Verdict& v) {
    ++calls;
    // The increment is reached only for a bad verdict, so faults counts calls, not wrong elements.
    // A call with three wrong matrices adds one, and only the first bad call of the tally leaves
    // its text in first.
    if (!v.good && faults++ == 0) first = v.what.str();
}

std::string where(int n, int e, const char* extra = "") {
    std::ostringstream s;
    s << "order " << n << " scale 2^" << e << extra;
    return s.str();
}

template <class T>
bool close(T got, LD want, LD scale, LD t) {
    // NaN and infinity are rejected before the difference is taken. The allowance is t * scale
    // rather than t * want, because a sum that cancels can be much smaller than its terms: the
    // caller passes the magnitude that the rounding errors really follow.
    return std::isfinite(got) && std::fabs(LD(got) - want) <= t * scale;
}

// Random entries in [-1, 1] plus n on the diagonal; symmetric when asked.
template <class T>
Mat<T> wellConditioned(int n, unsigned seed, bool symmetric = false) {
    // Seed and order fix the sequence, so a failing case named by its order and matrix number can
    // be rebuilt exactly. Drawing in double and then rounding gives float and double matrices the
    // same underlying numbers.
    std::mt19937 rng(seed * 7919u + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(n, std::vector<T>(n));
    for (auto& row : a)
        for (T& v : row) v = T(u(rng));
    // The lower triangle is copied over the upper one before the diagonal is raised. Together with
    // the next step this gives Cholesky a symmetric matrix whose diagonal dominates its rows.
    if (symmetric)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j) a[j][i] = a[i][j];
    // Each diagonal entry ends up in [n-1, n+1], while the other n-1 entries of its row sum to at
    // most n-1 in magnitude. That keeps pivots away from zero, and it bounds every eigenvalue by
    // 2n in magnitude, a bound that sweepEigen uses for its tolerance.
    for (int i = 0; i < n; ++i) a[i][i] += T(n);
    return a;
}
template <class T>
std::vector<T> randomVector(int n, unsigned seed) {
    std::mt19937 rng(seed * 104729u + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<T> v(n);
    for (T& x : v) x = T(u(rng));
    return v;
}
template <class T>
Mat<T> scaled(Mat<T> a, int e) {
    // ldexp changes only the exponent, so the result is exact as long as it stays in the normal
    // range. The scaled problem is then the same problem as the unscaled one, and its reference
    // answer can be scaled instead of computed again. The parameter is a copy, so the base matrix
    // survives for the next exponent.
    for (auto& row : a)
        for (T& v : row) v = std::ldexp(v, e);
    return a;
}

// Layouts: dense, gaps between elements (the general-stride kernels), and the
// default of the pointer forms.
Gaps layoutOf(Form f, bool gapped) {
    // Form::P ignores the gapped flag, which is why the sweeps run it in one layout only. Form::L
    // takes the default layout when not gapped, but does accept the gaps below.
    if (f == Form::P || (f == Form::L && !gapped)) return Gaps{};
    if (!gapped) return qt::dense();
    Gaps g;
    g.elem = 1;
    g.row = 2;
    g.obj = 3;
    return g;
}
template <class T>
void place(Operand<T>& o, const std::vector<Mat<T>>& m) {
    o.fill([&](int k, int r, int c) { return m[k][r][c]; });
}
template <class T>
Mat<T> readBack(const Operand<T>& o, int k) {
    // The size comes from the operand, so the same function serves factors and eigenvector sets.
    // Reading through at() keeps it independent of form and gaps.
    Mat<T> m(o.height, std::vector<T>(o.width));
    for (int r = 0; r < o.height; ++r)
        for (int c = 0; c < o.width; ++c) m[r][c] = o.at(k, r, c);
    return m;
}

// An export and its operand layouts: single exports run one object, arrays
// several (lanes and a remainder).
struct Shape {
    Form form;
    bool array;
    bool gapped;
    int arrayCount;
    // For single exports arrayCount is ignored. Sizing operands and outputs by this method lets
    // one loop body handle both kinds.
    int count() const { return array ? arrayCount : 1; }
};
std::vector<Shape> shapesOf(Form f, bool array, int arrayCount = 5) {
    if (f != Form::P) return {{f, array, false, arrayCount}, {f, array, true, arrayCount}};
    return {{f, array, false, arrayCount}};
}
std::string label(const std::string& name, const Shape& s) { return name + (s.gapped ? " (gaps)" : ""); }

// ---- reductions -------------------------------------------------------------

enum class Red { Trace, Frob, Det };
struct RedExport {
    std::string name;
    Red op;
    Form form;
    bool array;
    // The buffer and the destination travel as void pointers, so one signature serves float and
    // double; the lambda behind it casts them back to its own T. The caller must therefore take
    // exports and buffers from the same T.
    std::function<QelResult(const Desc&, int n, void* buf, void* dst, int count)> call;
};
// The size arguments differ by reduction: one order for the trace, width and height for the
// Frobenius norm, and the order plus a work buffer for the determinant. RTYPE picks one by pasting
// the op name onto RSZ_.
#define RSZ_Trace(T) n
#define RSZ_Frob(T) n, n
#define RSZ_Det(T) n, static_cast<T*>(buf)
// The variadic part is the complete argument list of the export. It is expanded inside the lambda,
// so it refers to the lambda's own s, n, buf, dst and count. The void casts quiet the exports that
// take no buffer or count. Stringizing gives names such as Trace_m_32f_P.
#define RONE(op, name, T, tn, grp, sfx, F, arr, ...)                                                      \
    RedExport{#name "_" #grp "_" #tn #sfx, Red::op, Form::F, arr,                                         \
              [](const Desc& s, int n, void* buf, void* dst, int count) {                                 \
                  (void)buf, (void)count;                                                                 \
                  return qelm##name##_##grp##_##tn##sfx(__VA_ARGS__);                                     \
              }}
// One line per form of one reduction: two single-matrix exports, then three array exports that
// take the count as a last argument. A new op needs an RSZ_ macro, a Red value and a case in
// reduceWide.
#define RTYPE(op, name, T, tn)                                                                               \
    RONE(op, name, T, tn, m, , S, false, QT_ARG_MAT_S(const T, s), RSZ_##op(T), static_cast<T*>(dst)),            \
        RONE(op, name, T, tn, m, _P, P, false, QT_ARG_MAT_P(const T, s), RSZ_##op(T), static_cast<T*>(dst)),            \
        RONE(op, name, T, tn, ma, , S, true, QT_ARG_MARR_S(const T, s), RSZ_##op(T), static_cast<T*>(dst),  \
             count),                                                                                         \
        RONE(op, name, T, tn, ma, _L, L, true, QT_ARG_MARR_L(const T, s), RSZ_##op(T),                    \
             static_cast<T*>(dst), count),                                                                   \
        RONE(op, name, T, tn, ma, _P, P, true, QT_ARG_MARR_P(const T, s), RSZ_##op(T), static_cast<T*>(dst), count)

// The general template has no body; only the float and double specializations exist, since the
// type suffix of an export cannot be formed from T.
template <class T>
std::vector<RedExport> reductions();
template <>
std::vector<RedExport> reductions<float>() {
    return {RTYPE(Trace, Trace, float, 32f), RTYPE(Frob, FrobNorm, float, 32f), RTYPE(Det, Det, float, 32f)};
}
template <>
std::vector<RedExport> reductions<double>() {
    return {RTYPE(Trace, Trace, double, 64f), RTYPE(Frob, FrobNorm, double, 64f), RTYPE(Det, Det, double, 64f)};
}

// Gaussian elimination with row pivoting; the parameter is a copy that serves as workspace. For
// {{1,2},{3,4}} the rows swap and d becomes -1, the pivot 3 makes it -3, and the remaining entry 2
// - 4/3 = 2/3 gives -2. A column without a nonzero pivot would divide by zero, so use it on
// nonsingular input.
LD detWide(Mat<LD> w) {
    const int n = int(w.size());
    LD d = 1;
    for (int j = 0; j < n; ++j) {
        int p = j;
        for (int i = j + 1; i < n; ++i)
            if (std::fabs(w[i][j]) > std::fabs(w[p][j])) p = i;
        if (p != j) std::swap(w[p], w[j]), d = -d;
        d *= w[j][j];
        for (int i = j + 1; i < n; ++i) {
            const LD f = w[i][j] / w[j][j];
            for (int k = j; k < n; ++k) w[i][k] -= f * w[j][k];
        }
    }
    return d;
}
template <class T>
Mat<LD> widen(const Mat<T>& a) {
    // Both element types convert to long double without rounding. The matrix must have at least
    // one row, because the width is read from the first.
    Mat<LD> w(a.size(), std::vector<LD>(a[0].size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[0].size(); ++j) w[i][j] = a[i][j];
    return w;
}

// The reduction of one unscaled matrix in long double, its magnitude for the
// tolerance, and the power of the scale it carries.
struct Reduced {
    // The reduction at scale 2^e is value * 2^(e * power). size is what rounding errors are
    // measured against, and it can exceed the magnitude of value when terms cancel.
    LD value, size;
    int power;
};
template <class T>
Reduced reduceWide(Red op, const Mat<T>& a) {
    const int n = int(a.size());
    LD v = 0, m = 0;
    switch (op) {
        case Red::Trace:
            // The sum of magnitudes goes into size, so a trace made small by entries of opposite
            // sign would still get a tolerance that fits its terms.
            for (int i = 0; i < n; ++i) v += a[i][i], m += std::fabs(LD(a[i][i]));
            return {v, m, 1};
        case Red::Frob:
            for (auto& row : a)
                for (T x : row) v += LD(x) * x;
            return {std::sqrt(v), std::sqrt(v), 1};
        // Scaling a matrix by s multiplies its determinant by s to the power n, so the order
        // itself is the power: order 3 at scale 2^-8 carries 2^-24.
        case Red::Det: v = detWide(widen(a)); return {v, std::fabs(v), n};
    }
    return {};
}

template <class T>
void sweepReductions() {
    for (const auto& x : reductions<T>())
        for (const Shape& sh : shapesOf(x.form, x.array, 9)) {
            Tally t{label(x.name, sh)};
            // The references are computed once per order, at scale 1, and then reused for every
            // exponent.
            for (int n = 2; n <= 8; ++n) {
                std::vector<Mat<T>> base;
                std::vector<Reduced> ref;
                for (int k = 0; k < sh.count(); ++k) {
                    base.push_back(wellConditioned<T>(n, k));
                    ref.push_back(reduceWide(x.op, base.back()));
                }
                std::vector<T> buf(n * n + n + 1);
                for (int e : exponents<T>()) {
                    const LD f = std::ldexp(LD(1), e * ref[0].power);
                    // The scaled answer of the first matrix decides for the whole array whether
                    // this exponent is tried. This bites mostly for determinants: at order 8 the
                    // value is near 8^8 = 2^24, so in float only exponents from about -16 to 12
                    // remain, although the inputs themselves fit at all of them.
                    if (!representable<T>(ref[0].size * f)) continue;
                    Operand<T> o(sh.form, sh.count(), n, n, layoutOf(sh.form, sh.gapped));
                    std::vector<Mat<T>> m;
                    for (auto& b : base) m.push_back(scaled(b, e));
                    place(o, m);
                    // The references here are positive, so -1 cannot pass as an answer: a slot the
                    // call left unwritten shows up as a fault.
                    std::vector<T> out(sh.count(), T(-1));
                    if (x.call(qt::desc(o), n, buf.data(), out.data(), sh.count()) != qelOk) {
                        t.refuse();
                        continue;
                    }
                    Verdict v;
                    // Each matrix has its own reference and size, but they share the factor f,
                    // since the whole array is scaled by the same exponent.
                    for (int k = 0; k < sh.count(); ++k)
                        if (!close(out[k], ref[k].value * f, ref[k].size * f, tol<T>(n * n)))
                            v.fail() << where(n, e) << " matrix " << k << ": " << out[k] << " for "
                                     << double(ref[k].value * f);
                    t.judge(v);
                }
            }
        }
}

// Arrays above the single-thread limit, split over three threads: every
// slice recovers its own out-of-range norms, and a mixed array keeps the
// in-range results of the one-thread call bit for bit.
template <class T>
void splitNorms() {
    // The exponents are chosen so that the norm fits and its squares do not: 2^80 squares to
    // 2^160, past the float range, and 2^700 to 2^1400, past the double range. The negative scale
    // underflows in the same way. A count of 6001 does not divide evenly by three threads.
    const int n = 4, count = 6001, e = sizeof(T) == 4 ? 80 : 700;
    std::vector<T> a(std::size_t(count) * n * n), frob1(count), frob3(count), l2_1(count), l2_3(count);
    std::vector<LD> want(count), wantV(count);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k = 0; k < count; ++k) {
        // Large, small and unscaled matrices alternate, so any run of three neighbours holds one
        // of each and every slice meets all cases.
        const int ek = k % 3 == 0 ? e : (k % 3 == 1 ? -e : 0);
        LD ss = 0, sv = 0;
        for (int i = 0; i < n * n; ++i) {
            const T v = T(u(rng));
            a[std::size_t(k) * n * n + i] = std::ldexp(v, ek);
            // The sums use the unscaled values, and the scale is applied to the finished norm. The
            // first n elements are also summed alone, because the L2 norm below reads just the
            // first row of each matrix as its vector.
            ss += LD(v) * v;
            if (i < n) sv += LD(v) * v;
        }
        want[k] = std::ldexp(std::sqrt(ss), ek);
        wantV[k] = std::ldexp(std::sqrt(sv), ek);
    }
    auto call = [&](int threads, std::vector<T>& frob, std::vector<T>& l2) {
        qt::core::ScopedThreads t(threads);
        // Strides are in bytes: e4 is the element size, 4 or 8, row spans one matrix row and obj
        // one whole matrix. The vector call reuses obj as the distance between vectors, which is
        // how it lands on first rows.
        const int e4 = sizeof(T), row = n * e4, obj = n * n * e4;
        QelResult s1, s2;
        if constexpr (sizeof(T) == 4) {
            s1 = qelmFrobNorm_ma_32f(a.data(), obj, row, e4, n, n, frob.data(), count);
            s2 = qelmL2Norm_va_32f(a.data(), obj, e4, l2.data(), n, count);
        } else {
            s1 = qelmFrobNorm_ma_64f(a.data(), obj, row, e4, n, n, frob.data(), count);
            s2 = qelmL2Norm_va_64f(a.data(), obj, e4, l2.data(), n, count);
        }
        // Unlike the sweeps, this test does not accept a refusal: both calls must return qelOk
        // with the out-of-range matrices in the array.
        EXPECT_EQ(s1, qelOk);
        EXPECT_EQ(s2, qelOk);
    };
    call(1, frob1, l2_1);
    call(3, frob3, l2_3);
    for (int k = 0; k < count; ++k) {
        EXPECT_TRUE(close(frob3[k], want[k], want[k], tol<T>(n * n))) << k << ": " << frob3[k];
        EXPECT_TRUE(close(l2_3[k], wantV[k], wantV[k], tol<T>(n))) << k << ": " << l2_3[k];
        // These are the unscaled matrices. Their neighbours need the out-of-range treatment, and
        // comparing bits instead of values shows that neither this nor the split changed the
        // result for a matrix that did not need it.
        if (k % 3 == 2) {
            EXPECT_EQ(qt::bits(frob3[k]), qt::bits(frob1[k])) << k;
            EXPECT_EQ(qt::bits(l2_3[k]), qt::bits(l2_1[k])) << k;
        }
    }
}
TEST(ScaledInput, NormArraysSplitOverThreads32f) { splitNorms<float>(); }
TEST(ScaledInput, NormArraysSplitOverThreads64f) { splitNorms<double>(); }

TEST(ScaledInput, Reductions32f) { sweepReductions<float>(); }
TEST(ScaledInput, Reductions64f) { sweepReductions<double>(); }

// ---- vector norms and dot products -------------------------------------------

using qt::vec::Kind;
struct VecArgs {
    Desc a, b;
    void* dst;
    int len, count;
};
struct VecExport {
    std::string name;
    bool dot;
    Form form;
    Kind ka, kb;
    // A plain function pointer is enough because the lambdas capture nothing; all they need
    // arrives in VecArgs.
    QelResult (*call)(const VecArgs&);
};
// The norms have no second operand: with KB as NONE, the comma and the second argument both have
// to vanish for the call to fit. tail is either empty or a macro that brings its own leading
// comma, so it is written right after v.len.
#define VONE(dot, fn, g, tn, TT, F, sfx, KA, KB, tail)                                          \
    VecExport{#fn "_" #g "_" #tn #sfx, dot, Form::F, Kind::KA, Kind::KB, [](const VecArgs& v) {  \
                  using T = TT;                                                                \
                  return qelm##fn##_##g##_##tn##sfx(QT_ARG(const T, KA, F, v.a) QT_COMMA_##KB QT_ARG(const T, KB, F, v.b), \
                                                    static_cast<T*>(v.dst), v.len tail);       \
              }}
// The comma is part of the macro. Passed by name, it counts as one macro argument and turns into
// two tokens of the call only after the arguments have been split.
#define VCOUNT , v.count
#define VARRAYS(dot, fn, g, tn, TT, KA, KB) \
    VONE(dot, fn, g, tn, TT, S, , KA, KB, VCOUNT), VONE(dot, fn, g, tn, TT, L, _L, KA, KB, VCOUNT), \
        VONE(dot, fn, g, tn, TT, P, _P, KA, KB, VCOUNT)
#define VTYPE(tn, TT)                                                                                      \
    VONE(false, L2Norm, v, tn, TT, S, , VEC, NONE, ), VONE(false, L2Norm, v, tn, TT, P, _P, VEC, NONE, ),     \
        VARRAYS(false, L2Norm, va, tn, TT, ARR, NONE), VONE(true, DotProduct, vv, tn, TT, S, , VEC, VEC, ),  \
        VONE(true, DotProduct, vv, tn, TT, P, _P, VEC, VEC, ), VARRAYS(true, DotProduct, vav, tn, TT, ARR, VEC), \
        VARRAYS(true, DotProduct, vava, tn, TT, ARR, ARR)

template <class T>
std::vector<VecExport> vectorExports();
template <>
std::vector<VecExport> vectorExports<float>() {
    return {VTYPE(32f, float)};
}
template <>
std::vector<VecExport> vectorExports<double>() {
    return {VTYPE(64f, double)};
}

// Norms of x = 2^e x0, and dot products of x with y = 2^e y0, y0 close to x0
// so that the sum does not cancel.
template <class T>
void sweepVectors() {
    const std::vector<int> lengths = {2, 3, 4, 5, 6, 7, 8, 12, 17};
    for (const auto& x : vectorExports<T>()) {
        const bool array = x.ka == Kind::ARR;
        const int count = array ? 9 : 1;
        const Form fa = qt::vec::formOf(x.ka, x.form), fb = qt::vec::formOf(x.kb, x.form);
        for (bool gapped : {false, true}) {
            // Form::P has no gapped layout, so a second pass would repeat the first.
            if (gapped && x.form == Form::P) continue;
            Tally t{x.name + (gapped ? " (gaps)" : "")};
            for (int n : lengths) {
                const int countB = x.kb == Kind::ARR ? count : 1;
                std::vector<std::vector<T>> x0, y0;
                std::vector<LD> ref, size;
                for (int k = 0; k < count; ++k) {
                    x0.push_back(randomVector<T>(n, k));
                    y0.push_back(x0.back());
                    const auto w = randomVector<T>(n, k + 100);
                    // Each y is its x plus at most 1/8 per element, so x times y is close to the
                    // square of the norm and stays clear of zero. When one vector serves the whole
                    // array, only y0[0] is altered and used.
                    if (k < countB)
                        for (int i = 0; i < n; ++i) y0[k][i] += T(0.125) * w[i];
                }
                for (int k = 0; k < count; ++k) {
                    const auto& y = y0[x.kb == Kind::ARR ? k : 0];
                    LD v = 0, m = 0;
                    for (int i = 0; i < n; ++i) {
                        v += x.dot ? LD(x0[k][i]) * y[i] : LD(x0[k][i]) * x0[k][i];
                        // With a single shared y, the products for k above 0 pair unrelated
                        // vectors and may cancel. Summing the magnitudes gives those a tolerance
                        // that matches their terms.
                        m += std::fabs(x.dot ? LD(x0[k][i]) * y[i] : LD(x0[k][i]) * x0[k][i]);
                    }
                    ref.push_back(x.dot ? v : std::sqrt(v));
                    size.push_back(x.dot ? m : std::sqrt(v));
                }
                for (int e : exponents<T>()) {
                    // Both factors of a dot product carry 2^e, so it scales by 2^(2e), while a
                    // norm scales by 2^e. At exponent 80 a float norm is still tested although its
                    // squares overflow, and the dot product is normally skipped as out of range.
                    const LD f = std::ldexp(LD(1), x.dot ? 2 * e : e);
                    if (!representable<T>(ref[0] * f)) continue;
                    Operand<T> a(fa, count, 1, n, layoutOf(fa, gapped));
                    a.fill([&](int k, int, int c) { return std::ldexp(x0[k][c], e); });
                    Desc db{};
                    // Declared outside the branch so that the operand db was taken from is still
                    // alive at the call. For norms it stays empty and db stays zeroed.
                    std::unique_ptr<Operand<T>> b;
                    if (x.kb != Kind::NONE) {
                        b = std::make_unique<Operand<T>>(fb, countB, 1, n, layoutOf(fb, gapped));
                        b->fill([&](int k, int, int c) { return std::ldexp(y0[k][c], e); });
                        db = qt::desc(*b);
                    }
                    std::vector<T> out(count, T(-1));
                    if (x.call({qt::desc(a), db, out.data(), n, count}) != qelOk) {
                        t.refuse();
                        continue;
                    }
                    Verdict v;
                    for (int k = 0; k < count; ++k)
                        if (!close(out[k], ref[k] * f, size[k] * f, tol<T>(n)))
                            v.fail() << "length " << n << " scale 2^" << e << " vector " << k << ": " << out[k]
                                     << " for " << double(ref[k] * f);
                    t.judge(v);
                }
            }
        }
    }
}

TEST(ScaledInput, Vectors32f) { sweepVectors<float>(); }
TEST(ScaledInput, Vectors64f) { sweepVectors<double>(); }

// ---- LU and Cholesky ----------------------------------------------------------

#define PIV_lu() , v.piv
#define PIV_chol()

// Decompositions and solves behind one argument shape.
struct FacArgs {
    Desc a, b, d;
    // Holds n entries per matrix, one matrix after another; matrix k starts at k * n. Cholesky
    // calls leave it out.
    int* piv;
    int n, count;
};
struct FacExport {
    std::string name;
    Form form;        // of the factor
    Form formB;       // of the right-hand sides (solves)
    bool arrayA;      // an array of matrices or factors
    bool arrayB;      // an array of right-hand sides
    QelResult (*call)(const FacArgs&);
};
// The argument order is source, pivots if the family has them, destination, order and, for arrays,
// count. The matrix macro is used twice, so source and destination share one form.
#define FDEC(fam, fn, tn, TT, grp, sfx, F, arr, MA, tail)                                                     \
    FacExport{#fn "_" #grp "_" #tn #sfx, Form::F, Form::F, arr, false, [](const FacArgs& v) {                \
                  using T = TT;                                                                              \
                  return qelm##fn##_##grp##_##tn##sfx(QT_ARG_##MA(const T, v.a) PIV_##fam(), QT_ARG_##MA(T, v.d), v.n tail); \
              }}
// The factor and the right-hand sides have separate forms, as one solve combines Form::S for the
// factor with Form::L for the vectors. The solution uses the form of the right-hand sides.
#define FSOL(fam, fn, tn, TT, grp, sfx, FA, FB, arrA, MA, VA, tail)                                        \
    FacExport{#fn "_" #grp "_" #tn #sfx, Form::FA, Form::FB, arrA, true, [](const FacArgs& v) {            \
                  using T = TT;                                                                            \
                  return qelm##fn##_##grp##_##tn##sfx(QT_ARG_##MA(const T, v.a) PIV_##fam(), QT_ARG_##VA(const T, v.b), \
                                                      QT_ARG_##VA(T, v.d), v.n tail);                            \
              }}
#define FCOUNT , v.count
// The order of the first entry matters: factorDense calls element 0 and relies on it being the
// strided single-matrix decomposition. The two _mv_ solves are spelled out because FSOL marks its
// entries as having an array of right-hand sides.
#define FFAMILY(fam, dec, sol, tn, TT)                                                                          \
    FDEC(fam, dec, tn, TT, m, , S, false, MAT_S, ), FDEC(fam, dec, tn, TT, m, _P, P, false, MAT_P, ),                \
        FDEC(fam, dec, tn, TT, ma, , S, true, MARR_S, FCOUNT), FDEC(fam, dec, tn, TT, ma, _L, L, true, MARR_L, FCOUNT), \
        FDEC(fam, dec, tn, TT, ma, _P, P, true, MARR_P, FCOUNT),                                                  \
        FacExport{#sol "_mv_" #tn, Form::S, Form::S, false, false,                                             \
                  [](const FacArgs& v) {                                                                      \
                      using T = TT;                                                                           \
                      return qelm##sol##_mv_##tn(QT_ARG_MAT_S(const T, v.a) PIV_##fam(), QT_ARG_VEC_S(const T, v.b),        \
                                                 QT_ARG_VEC_S(T, v.d), v.n);                                          \
                  }},                                                                                         \
        FacExport{#sol "_mv_" #tn "_P", Form::P, Form::P, false, false,                                        \
                  [](const FacArgs& v) {                                                                      \
                      using T = TT;                                                                           \
                      return qelm##sol##_mv_##tn##_P(QT_ARG_MAT_P(const T, v.a) PIV_##fam(), QT_ARG_VEC_P(const T, v.b),    \
                                                     QT_ARG_VEC_P(T, v.d), v.n);                                      \
                  }},                                                                                         \
        FSOL(fam, sol, tn, TT, mva, , S, S, false, MAT_S, ARR_S, FCOUNT),                                          \
        FSOL(fam, sol, tn, TT, mva, _L, S, L, false, MAT_S, ARR_L, FCOUNT),                                        \
        FSOL(fam, sol, tn, TT, mva, _P, P, P, false, MAT_P, ARR_P, FCOUNT),                                        \
        FSOL(fam, sol, tn, TT, mava, , S, S, true, MARR_S, ARR_S, FCOUNT),                                         \
        FSOL(fam, sol, tn, TT, mava, _L, L, L, true, MARR_L, ARR_L, FCOUNT),                                       \
        FSOL(fam, sol, tn, TT, mava, _P, P, P, true, MARR_P, ARR_P, FCOUNT)

enum class Fac { LU, Chol };
template <class T>
std::vector<FacExport> factorExports(Fac f);
template <>
std::vector<FacExport> factorExports<float>(Fac f) {
    if (f == Fac::LU) return {FFAMILY(lu, LUDecomp, LUBackSubst, 32f, float)};
    return {FFAMILY(chol, CholeskyDecomp, CholeskyBackSubst, 32f, float)};
}
template <>
std::vector<FacExport> factorExports<double>(Fac f) {
    if (f == Fac::LU) return {FFAMILY(lu, LUDecomp, LUBackSubst, 64f, double)};
    return {FFAMILY(chol, CholeskyDecomp, CholeskyBackSubst, 64f, double)};
}

// x from a factor as the decompositions lay it out, in long double: LU rows
// stay in place (piv names the physical row of each logical one), Cholesky
// keeps L below the diagonal and 1/L(i,i) on it.
template <class T>
std::vector<LD> solveWide(Fac f, const Mat<T>& F, const int* piv, const std::vector<LD>& b) {
    // LU example with rows {2,1},{4,3}: piv is {1,0}, row 1 stays {4,3} and row 0 becomes
    // {0.5,-0.5}. For b = {3,7}, y is 7 and then 3 - 0.5 * 7 = -0.5. Going back, x[1] = -0.5 /
    // -0.5 = 1 and x[0] = (7 - 3) / 4 = 1.
    const int n = int(F.size());
    std::vector<LD> y(n), x(n);
    for (int i = 0; i < n; ++i) {
        // The right-hand side is read through the same physical row as the factor, so b needs no
        // permutation beforehand.
        const int r = f == Fac::LU ? piv[i] : i;
        LD s = b[r];
        for (int j = 0; j < i; ++j) s -= LD(F[r][j]) * y[j];
        // L of the LU factor has an implied unit diagonal, so nothing is divided here. For
        // Cholesky the stored diagonal is already a reciprocal: with L(i,i) = 2 it holds 0.5, and
        // multiplying does the division.
        y[i] = f == Fac::LU ? s : s * F[i][i];
    }
    for (int i = n - 1; i >= 0; --i) {
        const int r = f == Fac::LU ? piv[i] : i;
        LD s = y[i];
        // Cholesky stores no upper factor, so the transpose of L is read by swapping the indices.
        for (int j = i + 1; j < n; ++j) s -= (f == Fac::LU ? LD(F[r][j]) : LD(F[j][i])) * x[j];
        x[i] = f == Fac::LU ? s / F[r][i] : s * F[i][i];
    }
    return x;
}
template <class T>
std::vector<LD> times(const Mat<T>& a, const std::vector<T>& x) {
    // The sums start at zero and are kept in long double, so the right-hand side belongs to the
    // chosen x almost exactly.
    std::vector<LD> b(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j) b[i] += LD(a[i][j]) * x[j];
    return b;
}
template <class T, class X>
bool matches(const std::vector<X>& got, const std::vector<T>& want, LD t) {
    // The tolerance is absolute, which fits because the wanted entries lie in [-1, 1]. NaN would
    // slip through the comparison alone, hence the separate finite test.
    for (std::size_t i = 0; i < want.size(); ++i)
        if (!std::isfinite(LD(got[i])) || std::fabs(LD(got[i]) - want[i]) > t) return false;
    return true;
}

// The dense factor of each matrix by the strided one-matrix decomposition.
template <class T>
bool factorDense(Fac f, const Mat<T>& a, Mat<T>& F, int* piv) {
    const auto exports = factorExports<T>(f);
    const int n = int(a.size());
    Operand<T> src(Form::S, 1, n, n, qt::dense()), dst(Form::S, 1, n, n, qt::dense());
    place(src, {a});
    // Element 0 is the strided single-matrix decomposition. On a refusal F is left as it was, and
    // the caller must not use it. piv needs room for n entries.
    if (exports[0].call({qt::desc(src), {}, qt::desc(dst), piv, n, 1}) != qelOk) return false;
    F = readBack(dst, 0);
    return true;
}

template <class T>
void sweepFactors(Fac fac) {
    for (const auto& x : factorExports<T>(fac)) {
        // The export name decides between checking a factor and checking a solution, so a solve
        // must keep BackSubst in its name.
        const bool solve = x.name.find("BackSubst") != std::string::npos;
        // The mva solves use one factor for five right-hand sides and the mava solves pair five
        // with five; decompositions have no right-hand sides and follow countA.
        const int countA = x.arrayA ? 5 : 1, countB = x.arrayB ? 5 : 1, count = std::max(countA, countB);
        for (bool gapped : {false, true}) {
            if (gapped && x.form == Form::P && x.formB == Form::P) continue;
            Tally t{x.name + (gapped ? " (gaps)" : "")};
            for (int n = 2; n <= 8; ++n) {
                std::vector<Mat<T>> base;
                std::vector<std::vector<T>> x0;
                for (int k = 0; k < countA; ++k) base.push_back(wellConditioned<T>(n, k, fac == Fac::Chol));
                for (int k = 0; k < count; ++k) x0.push_back(randomVector<T>(n, k));
                for (int e : exponents<T>()) {
                    std::vector<Mat<T>> m;
                    for (auto& b : base) m.push_back(scaled(b, e));
                    Operand<T> a(x.form, countA, n, n, layoutOf(x.form, gapped));
                    std::vector<int> piv(countA * n, -1);
                    std::vector<std::vector<LD>> rhs;
                    // The right-hand side is built from the scaled matrix, so 2^e stands on both
                    // sides and the solution stays x0 at every exponent. That is why this sweep
                    // has no representable() filter.
                    for (int k = 0; k < count; ++k) rhs.push_back(times(m[x.arrayA ? k : 0], x0[k]));
                    Verdict v;
                    if (!solve) {
                        place(a, m);
                        Operand<T> d(x.form, countA, n, n, layoutOf(x.form, gapped));
                        if (x.call({qt::desc(a), {}, qt::desc(d), piv.data(), n, countA}) != qelOk) {
                            t.refuse();
                            continue;
                        }
                        for (int k = 0; k < countA; ++k) {
                            // The factor is not compared element by element. It is used to solve
                            // for a known x, which shows a wrong factor, a wrong pivot or a lost
                            // scale without a second factorization to compare with.
                            const auto sol = solveWide(fac, readBack(d, k), piv.data() + k * n, rhs[k]);
                            if (!matches(sol, x0[k], tol<T>(n)))
                                v.fail() << where(n, e) << " matrix " << k << ": x[0] " << double(sol[0])
                                         << " for " << x0[k][0];
                        }
                    } else {
                        std::vector<Mat<T>> F(countA);
                        bool refused = false;
                        // All matrices are factored even after one refusal, as the compound
                        // assignment does not short-circuit. A refused decomposition counts as a
                        // refusal of the solve, since there is no factor to test it with.
                        for (int k = 0; k < countA; ++k) refused |= !factorDense(fac, m[k], F[k], piv.data() + k * n);
                        if (refused) {
                            t.refuse();
                            continue;
                        }
                        place(a, F);
                        Operand<T> b(x.formB, countB, 1, n, layoutOf(x.formB, gapped)),
                            d(x.formB, countB, 1, n, layoutOf(x.formB, gapped));
                        // Here the right-hand side is rounded to T, the form in which the export
                        // reads it.
                        b.fill([&](int k, int, int c) { return T(rhs[k][c]); });
                        if (x.call({qt::desc(a), qt::desc(b), qt::desc(d), piv.data(), n, count}) != qelOk) {
                            t.refuse();
                            continue;
                        }
                        for (int k = 0; k < count; ++k) {
                            std::vector<T> got(n);
                            for (int i = 0; i < n; ++i) got[i] = d.at(k, i);
                            if (!matches(got, x0[k], tol<T>(n)))
                                v.fail() << where(n, e) << " system " << k << ": x[0] " << got[0] << " for "
                                         << x0[k][0];
                        }
                    }
                    t.judge(v);
                }
            }
        }
    }
}

TEST(ScaledInput, LU32f) { sweepFactors<float>(Fac::LU); }
TEST(ScaledInput, LU64f) { sweepFactors<double>(Fac::LU); }
TEST(ScaledInput, Cholesky32f) { sweepFactors<float>(Fac::Chol); }
TEST(ScaledInput, Cholesky64f) { sweepFactors<double>(Fac::Chol); }

// ---- general eigen ------------------------------------------------------------

// Which vector sets an export returns: none, the right-named (columns v with
// transpose(A) v = lambda v), the left-named (A u = lambda u), or both.
enum Sets { kNone = 0, kRight = 1, kLeft = 2 };
struct EigArgs {
    Desc s, r, l;
    void *re, *im, *buf;
    int n, count;
};
struct EigExport {
    std::string name;
    Form form;
    bool array;
    int sets;
    QelResult (*call)(const EigArgs&);
};
// The eigenvalue outputs and the order are the same in all these exports. The vector destinations
// go before this block; the count, if any, and the work buffer go after it.
#define E_VAL , static_cast<T*>(v.re), static_cast<T*>(v.im), v.n
#define E_ONE(fam, tn, TT, grp, sfx, F, arr, sets, SRC, VEC, tail)                                  \
    EigExport{#fam "_" #grp "_" #tn #sfx, Form::F, arr, sets, [](const EigArgs& v) {                \
                  using T = TT;                                                                     \
                  return qelm##fam##_##grp##_##tn##sfx(QT_ARG_##SRC(const T, v.s) VEC E_VAL tail, static_cast<T*>(v.buf)); \
              }}
#define E_NOVEC(M)
// Each of these macros brings its own leading comma, so a vector set is either inserted whole or,
// through the matching E_NO_ macro, leaves no trace in the call.
#define E_R_MAT_S , QT_ARG_MAT_S(T, v.r)
#define E_R_MAT_P , QT_ARG_MAT_P(T, v.r)
#define E_R_MARR_S , QT_ARG_MARR_S(T, v.r)
#define E_R_MARR_L , QT_ARG_MARR_L(T, v.r)
#define E_R_MARR_P , QT_ARG_MARR_P(T, v.r)
#define E_L_MAT_S , QT_ARG_MAT_S(T, v.l)
#define E_L_MAT_P , QT_ARG_MAT_P(T, v.l)
#define E_L_MARR_S , QT_ARG_MARR_S(T, v.l)
#define E_L_MARR_L , QT_ARG_MARR_L(T, v.l)
#define E_L_MARR_P , QT_ARG_MARR_P(T, v.l)
// RV and LV are prefixes. Pasting the form onto E_R_, E_L_ or E_NO_ selects the macro that yields
// that set's destination in the right form, or nothing.
#define E_FAM(fam, tn, TT, sets, RV, LV)                                                                          \
    E_ONE(fam, tn, TT, m, , S, false, sets, MAT_S, RV##MAT_S LV##MAT_S, ),                                              \
        E_ONE(fam, tn, TT, m, _P, P, false, sets, MAT_P, RV##MAT_P LV##MAT_P, ),                                        \
        E_ONE(fam, tn, TT, ma, , S, true, sets, MARR_S, RV##MARR_S LV##MARR_S, FCOUNT),                                 \
        E_ONE(fam, tn, TT, ma, _L, L, true, sets, MARR_L, RV##MARR_L LV##MARR_L, FCOUNT),                               \
        E_ONE(fam, tn, TT, ma, _P, P, true, sets, MARR_P, RV##MARR_P LV##MARR_P, FCOUNT)
// The E_NO_ macros may follow this definition, because pasted names are looked up only where E_ALL
// is expanded, further down.
#define E_ALL(tn, TT)                                                                                         \
    E_FAM(EigenValues, tn, TT, kNone, E_NO_, E_NO_), E_FAM(EigenValuesVectors, tn, TT, kRight | kLeft, E_R_, E_L_), \
        E_FAM(EigenValuesVectorsLeft, tn, TT, kLeft, E_NO_, E_L_),                                           \
        E_FAM(EigenValuesVectorsRight, tn, TT, kRight, E_R_, E_NO_)
#define E_NO_MAT_S
#define E_NO_MAT_P
#define E_NO_MARR_S
#define E_NO_MARR_L
#define E_NO_MARR_P

template <class T>
std::vector<EigExport> eigenExports();
template <>
std::vector<EigExport> eigenExports<float>() {
    return {E_ALL(32f, float)};
}
template <>
std::vector<EigExport> eigenExports<double>() {
    return {E_ALL(64f, double)};
}

// The largest distance from a value of want to the nearest unused value of got.
template <class T>
LD valueDistance(const std::vector<std::complex<LD>>& want, const T* re, const T* im, int n) {
    // Each returned value can be matched once, so a repeated eigenvalue must be returned as often
    // as it is wanted. For wanted {3, 3} and returned {3, 5} the first match costs 0 and the
    // second 2, and the result is 2. The order of the returned values does not matter.
    std::vector<bool> used(n);
    LD worst = 0;
    for (const auto& w : want) {
        int best = -1;
        LD d = std::numeric_limits<LD>::infinity();
        for (int j = 0; j < n; ++j)
            if (!used[j] && std::isfinite(LD(re[j])) && std::isfinite(LD(im[j])) &&
                std::abs(std::complex<LD>(re[j], im[j]) - w) < d)
                best = j, d = std::abs(std::complex<LD>(re[j], im[j]) - w);
        // No finite unused value is left, so d is still infinity. That fails the caller's
        // comparison, and a NaN eigenvalue thus counts as a fault.
        if (best < 0) return d;
        used[best] = true;
        worst = std::max(worst, d);
    }
    return worst;
}

// The largest residual of a vector set relative to the Frobenius norm of a, or
// infinity where a vector is not of unit length or not finite.
template <class T>
LD setResidual(const Mat<T>& a, const T* re, const T* im, const Mat<T>& V, bool left) {
    using LC = std::complex<LD>;
    const int n = int(a.size());
    LD fro = 0, worst = 0;
    for (auto& row : a)
        for (T v : row) fro += LD(v) * v;
    fro = std::sqrt(fro);
    for (int k = 0; k < n; ++k) {
        // A nonzero imaginary part opens a conjugate pair whose vector is spread over two columns:
        // the real part in k, the imaginary part in k + 1. The bound on k keeps a stray complex
        // value in the last place from reading past the matrix.
        const bool pair = im[k] != T(0) && k + 1 < n;
        const LC lambda(re[k], im[k]);
        std::vector<LC> x(n);
        LD len = 0;
        for (int r = 0; r < n; ++r) {
            // The stored imaginary column belongs to the first value of the pair for the
            // right-named set and to its conjugate for the left-named one, so the sign is turned
            // there to fit lambda.
            x[r] = LC(V[r][k], pair ? (left ? -1.0L : 1.0L) * V[r][k + 1] : 0.0L);
            len += std::norm(x[r]);
        }
        // Checking the length first matters: a zero vector would otherwise have residual zero and
        // pass as perfect.
        if (!std::isfinite(len) || std::fabs(std::sqrt(len) - 1) > tol<T>(n)) return INFINITY;
        LD res = 0;
        for (int i = 0; i < n; ++i) {
            LC s = 0;
            // Both sets are checked by one loop; the right-named vectors belong to the transpose,
            // so the indices are swapped for them.
            for (int j = 0; j < n; ++j) s += (left ? LD(a[i][j]) : LD(a[j][i])) * x[j];
            res += std::norm(s - lambda * x[i]);
        }
        // The residual and the norm both carry the scale 2^e, so the ratio can be held to the same
        // tolerance at every exponent.
        worst = std::max(worst, std::sqrt(res) / fro);
        // The second column of the pair has been used, and its vector is the conjugate of this
        // one, so it needs no check of its own.
        if (pair) ++k;
    }
    return worst;
}

template <class T>
int eigenBufBytes(int n) {
    // The size is in bytes, so callers divide by the element size and add one element to cover a
    // remainder. The one size is used for all four eigen functions, with or without vectors.
    int b = 0;
    if constexpr (sizeof(T) == 4) qelmEigenValuesVectorsGetBufSize_32f(n, &b);
    else qelmEigenValuesVectorsGetBufSize_64f(n, &b);
    return b;
}

// Values against the export's own values at scale 1, scaled; vectors by their
// residuals against the scaled matrix.
template <class T>
void sweepEigen() {
    for (const auto& x : eigenExports<T>())
        for (const Shape& sh : shapesOf(x.form, x.array, 2)) {
            Tally t{label(x.name, sh)};
            const int count = sh.count();
            for (int n = 2; n <= 8; ++n) {
                std::vector<Mat<T>> base;
                for (int k = 0; k < count; ++k) base.push_back(wellConditioned<T>(n, k));
                std::vector<T> buf(eigenBufBytes<T>(n) / sizeof(T) + 1);
                std::vector<T> re(n * count), im(n * count);
                // Every run builds its source anew but writes the eigenvalues to the shared re and
                // im, so results needed later must be copied before the next call. Both vector
                // operands are always passed, and an export without a set just ignores its
                // operand.
                auto run = [&](int e, Operand<T>& r, Operand<T>& l) {
                    Operand<T> a(sh.form, count, n, n, layoutOf(sh.form, sh.gapped));
                    std::vector<Mat<T>> m;
                    for (auto& b : base) m.push_back(scaled(b, e));
                    place(a, m);
                    return x.call({qt::desc(a), qt::desc(r), qt::desc(l), re.data(), im.data(), buf.data(), n, count});
                };
                auto out = [&] { return Operand<T>(sh.form, count, n, n, layoutOf(sh.form, sh.gapped)); };
                Operand<T> r0 = out(), l0 = out();
                // Without an answer at scale 1 there is nothing to compare with, so the order is
                // left out and not tallied. The values are then copied to want before the next run
                // overwrites them.
                if (run(0, r0, l0) != qelOk) continue;
                std::vector<std::vector<std::complex<LD>>> want(count);
                for (int k = 0; k < count; ++k)
                    for (int i = 0; i < n; ++i) want[k].emplace_back(re[k * n + i], im[k * n + i]);
                for (int e : exponents<T>()) {
                    Operand<T> r = out(), l = out();
                    if (run(e, r, l) != qelOk) {
                        t.refuse();
                        continue;
                    }
                    const LD f = std::ldexp(LD(1), e);
                    Verdict v;
                    for (int k = 0; k < count; ++k) {
                        auto w = want[k];
                        for (auto& z : w) z *= f;
                        // Twice the order times the scale bounds the magnitude of the eigenvalues,
                        // given how the diagonal is built. At order 8 and 2^100 this is 2^104,
                        // still inside the float range, so no exponent has to be skipped.
                        const LD fro = f * n * 2;
                        const LD dv = valueDistance(w, re.data() + k * n, im.data() + k * n, n);
                        // Written as a negated comparison so that a NaN distance also counts as a
                        // failure.
                        if (!(dv <= 4 * tol<T>(n) * fro))
                            v.fail() << where(n, e) << " matrix " << k << ": values off by " << double(dv / fro);
                        const Mat<T> a = scaled(base[k], e);
                        for (int set : {kRight, kLeft}) {
                            if (!(x.sets & set)) continue;
                            const LD res = setResidual(a, re.data() + k * n, im.data() + k * n,
                                                       readBack(set == kRight ? r : l, k), set == kLeft);
                            if (!(res <= tol<T>(n)))
                                v.fail() << where(n, e) << " matrix " << k << (set == kLeft ? " left" : " right")
                                         << " vectors: residual " << double(res);
                        }
                    }
                    t.judge(v);
                }
            }
        }
}

TEST(ScaledInput, GeneralEigen32f) { sweepEigen<float>(); }
TEST(ScaledInput, GeneralEigen64f) { sweepEigen<double>(); }

// ---- 3D functions -------------------------------------------------------------

struct G3dVec {
    std::string name;
    int n;
    enum { Len, LenSqr, Normalize } op;
    QelResult (*call)(const float*, float*);
};
// Builds the printed name, the length, the op and the function pointer from the same two tokens,
// so the entries of the table cannot get out of step with each other.
#define G3V(op, n) G3dVec{"qelm" #op "_v" #n "_32f", n, G3dVec::op, qelm##op##_v##n##_32f}

TEST(ScaledInput, Graphics3dVectors) {
    const std::vector<G3dVec> all = {G3V(Len, 2),       G3V(Len, 3),       G3V(Len, 4),
                                     G3V(LenSqr, 2),    G3V(LenSqr, 3),    G3V(LenSqr, 4),
                                     G3V(Normalize, 2), G3V(Normalize, 3), G3V(Normalize, 4)};
    for (const auto& x : all) {
        Tally t{x.name};
        for (unsigned seed = 0; seed < 8; ++seed) {
            const auto v0 = randomVector<float>(x.n, seed);
            LD ss = 0;
            for (float c : v0) ss += LD(c) * c;
            for (int e : exponents<float>()) {
                const LD f = std::ldexp(LD(1), x.op == G3dVec::LenSqr ? 2 * e : e);
                // A normalized vector does not depend on the scale, so Normalize is tested at
                // every exponent. Lengths and squared lengths are tried only where the scaled
                // result fits.
                if (x.op != G3dVec::Normalize && !representable<float>((x.op == G3dVec::LenSqr ? ss : std::sqrt(ss)) * f))
                    continue;
                float src[4], dst[4] = {-1, -1, -1, -1};
                for (int i = 0; i < x.n; ++i) src[i] = std::ldexp(v0[i], e);
                if (x.call(src, dst) != qelOk) {
                    t.refuse();
                    continue;
                }
                Verdict v;
                if (x.op == G3dVec::Normalize) {
                    for (int i = 0; i < x.n; ++i)
                        if (!close(dst[i], v0[i] / std::sqrt(ss), 1, tol<float>(x.n)))
                            v.fail() << "vector " << seed << " scale 2^" << e << ": element " << i << " " << dst[i]
                                     << " for " << double(v0[i] / std::sqrt(ss));
                } else {
                    const LD want = (x.op == G3dVec::LenSqr ? ss : std::sqrt(ss)) * f;
                    if (!close(dst[0], want, want, tol<float>(x.n)))
                        v.fail() << "vector " << seed << " scale 2^" << e << ": " << dst[0] << " for " << double(want);
                }
                t.judge(v);
            }
        }
    }
}

// Det and Invert of 2^e M; Project and Unproject with mat1 = 2^e M, whose
// points do not depend on e (each step divides by its homogeneous coordinate).
TEST(ScaledInput, Graphics3dMatrices) {
    // Five tallies run side by side over the same matrices, and each reports when the test ends.
    // The determinant returned by Invert has its own, so a bad determinant is not confused with a
    // bad inverse.
    Tally det{"qelmDet_m4_32f"}, inv{"qelmInvert_m4_32f"}, invDet{"qelmInvert_m4_32f (det)"},
        proj{"qelmProject_m4v3_32f"}, unproj{"qelmUnproject_m4v3_32f"};
    const float I[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (unsigned seed = 0; seed < 8; ++seed) {
        const Mat<float> m0 = wellConditioned<float>(4, seed);
        const LD d0 = detWide(widen(m0));
        Mat<LD> w = widen(m0);
        // The inverse in long double by Gauss-Jordan on [M | I].
        Mat<LD> r(4, std::vector<LD>(4));
        for (int i = 0; i < 4; ++i) r[i][i] = 1;
        for (int k = 0; k < 4; ++k) {
            int p = k;
            for (int i = k + 1; i < 4; ++i)
                if (std::fabs(w[i][k]) > std::fabs(w[p][k])) p = i;
            // Row swaps are applied to both halves. When w has become the identity, r holds the
            // inverse with no reordering left to do.
            std::swap(w[p], w[k]), std::swap(r[p], r[k]);
            const LD q = w[k][k];
            for (int j = 0; j < 4; ++j) w[k][j] /= q, r[k][j] /= q;
            for (int i = 0; i < 4; ++i)
                if (i != k) {
                    const LD u = w[i][k];
                    for (int j = 0; j < 4; ++j) w[i][j] -= u * w[k][j], r[i][j] -= u * r[k][j];
                }
        }
        float m1[16];
        for (int i = 0; i < 16; ++i) m1[i] = m0[i / 4][i % 4];
        const float pt[3] = {0.25f, -0.5f, 0.75f};
        float p1[3], u1[3];
        // The points at scale 1 are the reference for every other exponent, so a refusal here ends
        // the test instead of leaving p1 or u1 undefined.
        ASSERT_EQ(qelmProject_m4v3_32f(m1, I, I, pt, p1, 640, 480, 0, 1), qelOk);
        ASSERT_EQ(qelmUnproject_m4v3_32f(m1, I, I, p1, u1, 640, 480, 0, 1), qelOk);
        for (int e : exponents<float>()) {
            float a[16], out[16], d = -1;
            for (int i = 0; i < 16; ++i) a[i] = std::ldexp(m1[i], e);
            // A determinant of order 4 carries the fourth power of the scale, and the inverse
            // carries its reciprocal. At exponent 28 these are 2^112 and 2^-28.
            const LD f4 = std::ldexp(LD(1), 4 * e), fi = std::ldexp(LD(1), -e);
            if (representable<float>(d0 * f4)) {
                qelmDet_m4_32f(a, &d);
                Verdict v;
                if (!close(d, d0 * f4, std::fabs(d0) * f4, tol<float>(16)))
                    v.fail() << "matrix " << seed << " scale 2^" << e << ": " << d << " for " << double(d0 * f4);
                det.judge(v);
            }
            if (qelmInvert_m4_32f(a, &d, out) != qelOk) {
                inv.refuse();
            } else {
                Verdict v;
                // Off-diagonal elements of the inverse may be close to zero, so all elements share
                // one error scale, 4 * 2^-e, in place of their own magnitudes.
                for (int i = 0; i < 16; ++i)
                    if (!close(out[i], r[i / 4][i % 4] * fi, 4 * fi, tol<float>(16)))
                        v.fail() << "matrix " << seed << " scale 2^" << e << ": element " << i << " " << out[i]
                                 << " for " << double(r[i / 4][i % 4] * fi);
                inv.judge(v);
                // The inverse is judged at every exponent, but the determinant only where it fits.
                // With values near 4^4 = 2^8 that means exponents from about -28 to 28.
                if (representable<float>(d0 * f4)) {
                    Verdict vd;
                    if (!close(d, d0 * f4, std::fabs(d0) * f4, tol<float>(16)))
                        vd.fail() << "matrix " << seed << " scale 2^" << e << ": " << d << " for " << double(d0 * f4);
                    invDet.judge(vd);
                }
            }
            float q[3];
            if (qelmProject_m4v3_32f(a, I, I, pt, q, 640, 480, 0, 1) != qelOk) {
                proj.refuse();
            } else {
                Verdict v;
                for (int i = 0; i < 3; ++i)
                    if (!close(q[i], p1[i], std::fabs(p1[i]) + 1, tol<float>(16)))
                        v.fail() << "matrix " << seed << " scale 2^" << e << ": element " << i << " " << q[i]
                                 << " for " << p1[i];
                proj.judge(v);
            }
            // Unproject starts from the reference point p1 and not from the q just computed, so an
            // error in Project does not show up again here. The result is compared with u1 instead
            // of pt, which leaves only the effect of the scale to judge.
            if (qelmUnproject_m4v3_32f(a, I, I, p1, q, 640, 480, 0, 1) != qelOk) {
                unproj.refuse();
            } else {
                Verdict v;
                for (int i = 0; i < 3; ++i)
                    if (!close(q[i], u1[i], 1, tol<float>(16)))
                        v.fail() << "matrix " << seed << " scale 2^" << e << ": element " << i << " " << q[i]
                                 << " for " << u1[i];
                unproj.judge(v);
            }
        }
    }
}

}  // namespace
