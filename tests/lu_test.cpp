// LU decomposition and solves through the exports: every form and type
// against references that follow each path's order of operations, the
// residue of failing calls, the solves against the decompositions and
// against A x = b, the check precedence, limits, page ends and the split.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lu_reference.h"
#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::core::ScopedThreads;

// ---- export tables ---------------------------------------------------------

struct Dec {
    // Name printed in failure messages; it matches the export's name without the leading qelm, for
    // example LUDecomp_ma_32f_L.
    std::string name;
    // Size of the element type, 4 or 8. The tests branch on it to choose float or double operands,
    // since the lambda below has no type in its signature.
    int bytes;
    Form form;
    // True for the exports that take one matrix and no count. Callers must then lay out one
    // matrix, because the lambda drops the count it is given.
    bool single;
    // One signature for the whole table. The descriptors carry pointers and strides, and the macro
    // arguments turn them into the argument list of the particular export.
    std::function<QelResult(const Desc& s, int* piv, const Desc& d, int n, int count)> call;
};

// The variadic part is the complete argument list of the export, written in terms of the lambda's
// own parameter names s, piv, d, n and count, so renaming a parameter here breaks the lists in
// DECS. The cast to void covers the exports whose list leaves count out.
#define DEC(T, tn, grp, sfx, F, single, ...)                                                               \
    Dec{"LUDecomp_" #grp "_" #tn #sfx, sizeof(T), Form::F, single,                                          \
        [](const Desc& s, int* piv, const Desc& d, int n, int count) {                                      \
            (void)count;                                                                                    \
            return qelmLUDecomp_##grp##_##tn##sfx(__VA_ARGS__);                                             \
        }}
// An empty sfx argument yields the plain name of the S form, as in LUDecomp_m_32f. The
// single-matrix group has no L entry, so five exports result for one element type.
#define DECS(T, tn)                                                                                         \
    DEC(T, tn, m, , S, true, QT_ARG_MAT_S(const T, s), piv, QT_ARG_MAT_S(T, d), n),                         \
        DEC(T, tn, m, _P, P, true, QT_ARG_MAT_P(const T, s), piv, QT_ARG_MAT_P(T, d), n),                   \
        DEC(T, tn, ma, , S, false, QT_ARG_MARR_S(const T, s), piv, QT_ARG_MARR_S(T, d), n, count),          \
        DEC(T, tn, ma, _L, L, false, QT_ARG_MARR_L(const T, s), piv, QT_ARG_MARR_L(T, d), n, count),        \
        DEC(T, tn, ma, _P, P, false, QT_ARG_MARR_P(const T, s), piv, QT_ARG_MARR_P(T, d), n, count)

const std::vector<Dec>& decs() {
    // Built on the first call and kept for the whole run, so references to its entries stay valid
    // after a test has moved on. Two types times five exports give ten entries.
    static const std::vector<Dec> all = {DECS(float, 32f), DECS(double, 64f)};
    return all;
}

// The enumerators are pasted from the export names by SOL, so they must be spelled as the exports
// are. mv is one factor with one vector, mva one factor shared by many vectors, mava one factor
// with its own pivots for each vector.
enum class Sys { mv, mva, mava };
struct Sol {
    std::string name;
    int bytes;
    // Form of the vectors. The factor can differ: in the L form of mva it is passed as a plain S
    // matrix.
    Form form;
    Sys sys;
    // As in the decomposition table, count is ignored by the exports that take a single vector.
    // Here f is the factor, b the right-hand side and x the solution.
    std::function<QelResult(const Desc& f, const int* piv, const Desc& b, const Desc& x, int n, int count)> call;
};
#define SOL(T, tn, grp, sfx, F, ...)                                                                        \
    Sol{"LUBackSubst_" #grp "_" #tn #sfx, sizeof(T), Form::F, Sys::grp,                                     \
        [](const Desc& f, const int* piv, const Desc& b, const Desc& x, int n, int count) {                \
            (void)count;                                                                                    \
            return qelmLUBackSubst_##grp##_##tn##sfx(__VA_ARGS__);                                          \
        }}
// In the mva group the factor is a single matrix, so its L entry combines an S matrix with L
// arrays. SolveCall has to choose the factor's form by the same rule, or the descriptor would not
// match the argument macro.
#define SOLS(T, tn)                                                                                         \
    SOL(T, tn, mv, , S, QT_ARG_MAT_S(const T, f), piv, QT_ARG_VEC_S(const T, b), QT_ARG_VEC_S(T, x), n),    \
        SOL(T, tn, mv, _P, P, QT_ARG_MAT_P(const T, f), piv, QT_ARG_VEC_P(const T, b), QT_ARG_VEC_P(T, x),  \
            n),                                                                                             \
        SOL(T, tn, mva, , S, QT_ARG_MAT_S(const T, f), piv, QT_ARG_ARR_S(const T, b), QT_ARG_ARR_S(T, x),   \
            n, count),                                                                                      \
        SOL(T, tn, mva, _L, L, QT_ARG_MAT_S(const T, f), piv, QT_ARG_ARR_L(const T, b),                     \
            QT_ARG_ARR_L(T, x), n, count),                                                                  \
        SOL(T, tn, mva, _P, P, QT_ARG_MAT_P(const T, f), piv, QT_ARG_ARR_P(const T, b),                     \
            QT_ARG_ARR_P(T, x), n, count),                                                                  \
        SOL(T, tn, mava, , S, QT_ARG_MARR_S(const T, f), piv, QT_ARG_ARR_S(const T, b),                     \
            QT_ARG_ARR_S(T, x), n, count),                                                                  \
        SOL(T, tn, mava, _L, L, QT_ARG_MARR_L(const T, f), piv, QT_ARG_ARR_L(const T, b),                   \
            QT_ARG_ARR_L(T, x), n, count),                                                                  \
        SOL(T, tn, mava, _P, P, QT_ARG_MARR_P(const T, f), piv, QT_ARG_ARR_P(const T, b),                   \
            QT_ARG_ARR_P(T, x), n, count)

const std::vector<Sol>& sols() {
    static const std::vector<Sol> all = {SOLS(float, 32f), SOLS(double, 64f)};
    return all;
}

// The position in the returned list is the layout number that the tests loop over: 0 dense, 1 with
// element gaps, 2 with padded rows. Reordering the list changes what those loops cover.
std::vector<Gaps> layouts(unsigned char guard) {
    Gaps plain = qt::dense();
    Gaps wide;  // element gaps: the general-stride kernels
    wide.elem = 1;
    wide.row = 1;
    wide.obj = 2;
    wide.shift = 1;
    wide.misalign = 1;
    Gaps rows;  // padded rows, element strides e
    rows.row = 3;
    rows.obj = 1;
    rows.shift = 2;
    // The guard byte differs between the operands of one call, so bytes taken from a gap of one
    // operand do not look like the gap of another.
    for (Gaps* g : {&plain, &wide, &rows}) g->guard = guard;
    return {plain, wide, rows};
}

// Copies matrix k into a dense row-major vector, so that results can be compared with the
// reference element by element whatever strides or form the operand has.
template <class T>
std::vector<T> matrixOf(const Operand<T>& o, int k, int n) {
    std::vector<T> m(n * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m[r * n + c] = o.at(k, r, c);
    return m;
}

// Lies outside 0 .. n-1 for every order, so an entry that still holds it was not written by the
// call.
constexpr int kPivotSentinel = -7;

// Values that make pivot choices matter: small integers give ties, a few
// tiny and huge values, and random ones.
template <class T>
void fillCase(Operand<T>& o, int kind, unsigned seed) {
    if (kind == 0) {
        o.fillRandom(seed, 3.0);
        return;
    }
    o.fill([seed, kind](int k, int r, int c) {
        // Unsigned arithmetic wraps modulo 2^32, which makes this a repeatable scramble of seed
        // and position: the same case has the same matrix in each run.
        const unsigned v = (seed * 2654435761u) ^ (k * 7919u + r * 131u + c * 17u);
        // The cast comes before the subtraction because v is unsigned: a remainder of 1 must give
        // -2, not a value near 2^32. The range is -3 to 3.
        if (kind == 1) return T(static_cast<int>(v % 7) - 3);  // ties and zeros
        // Small integers from -4 to 4, with those whose v is divisible by 5 shrunk by 1e-7, so
        // tiny candidates compete with ordinary ones for the pivot.
        return T(static_cast<int>(v % 9) - 4) * T(v % 5 == 0 ? 1e-7 : 1.0);
    });
}

// ---- decomposition ----------------------------------------------------------

// Checks a call against the reference: matrices before the first failure
// complete, the failing one with its residue, later ones untouched.
template <class T>
void expectDecomp(const Dec& x, const Operand<T>& src, const Operand<T>& dst, const std::vector<std::vector<T>>& before,
                  const std::vector<int>& piv, int n, int first, int count, QelResult got, bool* failed = nullptr) {
    // Set by the first matrix the reference refuses. From then on the expectation switches from
    // the reference's result to the state before the call.
    bool stop = false;
    QelResult want = qelOk;
    // k is the absolute index into the operands, before and piv, so a caller can check one slice
    // of a larger call by giving its first matrix and length.
    for (int k = first; k < first + count; ++k) {
        const auto vals = matrixOf(dst, k, n);
        if (stop) {
            // A fatal assertion leaves this helper but not the test that called it; failed then
            // keeps the value the caller gave it.
            ASSERT_EQ(qt::firstBitMismatch(vals, before[k]), -1) << x.name << " matrix after a failure " << k;
            for (int i = 0; i < n; ++i) ASSERT_EQ(piv[k * n + i], kPivotSentinel) << x.name << " k " << k;
            continue;
        }
        // The reference starts from the old destination, so rows that a failing decomposition
        // leaves unwritten are compared with what they held before. The last argument selects the
        // order of operations: the pointer form follows a different one from the strided forms.
        const auto r = qt::ref::decompose(matrixOf(src, k, n), n, before[k], x.form != Form::P);
        ASSERT_EQ(qt::firstBitMismatch(vals, r.d), -1) << x.name << " order " << n << " matrix " << k;
        // Checked for a failing matrix too, so the pivot entries it leaves behind are part of the
        // expected residue.
        for (int i = 0; i < n; ++i) ASSERT_EQ(piv[k * n + i], r.p[i]) << x.name << " order " << n << " k " << k;
        if (r.status != qelOk) {
            stop = true;
            want = r.status;
        }
    }
    // The status must be that of the first refused matrix, or qelOk when the reference accepted
    // them all.
    EXPECT_EQ(got, want) << x.name << " order " << n;
    if (failed) *failed = stop;
}

// Runs one export on one generated case and checks result, status, pivots and surroundings. Some
// generated matrices may be singular; nothing here assumes success, since expectDecomp takes the
// expected status from the reference.
template <class T>
void decompCase(const Dec& x, int n, int count, int kind, int layout) {
    if (x.single) count = 1;
    Operand<T> src(x.form, count, n, n, layouts(0xA7)[layout]);
    Operand<T> dst(x.form, count, n, n, layouts(0x5C)[layout]);
    fillCase(src, kind, n * 10 + kind);
    // Known finite values that vary with the position and are exact in float, for example -1002.75
    // for matrix 1, row 2, column 3.
    dst.fill([](int k, int r, int c) { return T(-1000 - k - r * 0.5 - c * 0.25); });
    std::vector<std::vector<T>> before;
    // The snapshot has to be taken before the call, because it is the reference's starting
    // destination and the expectation for matrices after a failure.
    for (int k = 0; k < count; ++k) before.push_back(matrixOf(dst, k, n));
    // One entry more than the call may write. It must still hold the sentinel afterwards, which
    // catches a write just past the last pivot.
    std::vector<int> piv(count * n + 1, kPivotSentinel);
    const QelResult s = x.call(qt::desc(src), piv.data(), qt::desc(dst), n, count);
    expectDecomp(x, src, dst, before, piv, n, 0, count, s);
    EXPECT_EQ(piv[count * n], kPivotSentinel) << x.name;
    EXPECT_TRUE(src.guardsIntact() && dst.guardsIntact()) << x.name;
}

TEST(LUDecomp, EveryFormAndOrderBitForBit) {
    // Nine orders, three kinds of values and three layouts make 81 cases for an export. The array
    // exports get five matrices, the single ones are cut to one inside decompCase.
    for (const auto& x : decs())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 13})
            for (int kind : {0, 1, 2})
                for (int layout : {0, 1, 2}) {
                    // The operand's element type has to match the export, since the descriptor no
                    // longer tells float from double.
                    if (x.bytes == 4)
                        decompCase<float>(x, n, 5, kind, layout);
                    else
                        decompCase<double>(x, n, 5, kind, layout);
                }
}

// One matrix per case, in every export: status, pivot entries and what the
// destination holds (rows written or left as they were).
struct Residue {
    // Shown through SCOPED_TRACE when an assertion fails, so the failing case can be told apart.
    const char* what;
    int n;
    // An empty list asks the test loop to build the matrix from n.
    std::vector<double> a;  // row-major; values exact in both types
};

// For the array exports the case sits between two identities. That checks three things in one
// call: a success before it, its own residue, and whether matrix 2 was left alone after a failure.
template <class T>
void residueCase(const Dec& x, const Residue& c) {
    const int n = c.n, count = x.single ? 1 : 3;
    Operand<T> src(x.form, count, n, n, Gaps{}), dst(x.form, count, n, n, Gaps{});
    // matrix 1 is the case; matrices 0 and 2 are the identity
    src.fill([&](int k, int r, int col) { return k == 1 || x.single ? T(c.a[r * n + col]) : T(r == col); });
    dst.fill([](int, int, int) { return T(-3.5); });
    // Built directly instead of read back, which works because -3.5 is exact in float and double.
    std::vector<std::vector<T>> before(count, std::vector<T>(n * n, T(-3.5)));
    std::vector<int> piv(count * n + 1, kPivotSentinel);
    const QelResult s = x.call(qt::desc(src), piv.data(), qt::desc(dst), n, count);
    expectDecomp(x, src, dst, before, piv, n, 0, count, s);
}

TEST(LUDecomp, FailureResidueAndThresholds) {
    // 2^-126 is the smallest normal float. The 2^-127 used in one case below is subnormal in float
    // but still exact, so both types start from the same number.
    const double t32 = 0x1p-125, below32 = 0x1p-126;
    const double e32 = 0x1p-23;
    // The table holds no expected status: it comes from the reference for the type and form in
    // question, so a case may be regular in double and singular in float.
    const std::vector<Residue> cases = {
        {"worked example", 3, {1, 4.5, 2.5, 0.5, 2.25, 9.25, 2, 1, 1}},
        {"ties keep the earlier position", 3, {2, 1, 1, 4, -6, 0, -2, 7, 2}},
        {"zero first column", 3, {0, 1, 2, 0, 3, 4, 0, 5, 7}},
        {"first column 0, 0, 2^-127", 3, {0, 1, 2, 0, 3, 4, 0x1p-127, 5, 7}},
        {"last pivot 2^-126", 3, {1, 0, 0, 0, 1, 0, 0, 0, below32}},
        {"last pivot 2^-125", 3, {1, 0, 0, 0, 1, 0, 0, 0, t32}},
        {"first pivot 2^-125", 4, {t32, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"singular at column 1", 4, {2, 1, 1, 1, 4, 2, 2, 2, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"column 2 zero", 5, {1, 2, 0, 3, 1, 2, 1, 0, 1, 1, 3, 1, 0, 2, 2, 1, 1, 0, 4, 3, 2, 2, 0, 1, 5}},
        {"1e-8 identity, order 6", 6, {}},
        {"order 7, zero first column", 7, {}},
        {"order 1 at eps", 1, {e32}},
        {"order 2, 1e-8 identity", 2, {1e-8, 0, 0, 1e-8}},
        {"order 1, one", 1, {1}},
        {"NaN at the pivot position", 3, {NAN, 1, 2, 5, 3, 4, 1, 5, 7}},
        {"NaN below the pivot", 3, {1, 1, 2, NAN, 3, 4, 2, 5, 7}},
        {"order 7, last pivot at eps", 7, {}},
    };
    // Taken by value because the loop fills in the matrix of cases that were listed without one.
    for (Residue c : cases) {
        if (c.a.empty()) {
            c.a.assign(c.n * c.n, 0.0);
            // A diagonal matrix: 1e-8 on the diagonal for order 6, and 1 otherwise.
            for (int i = 0; i < c.n; ++i) c.a[i * c.n + i] = c.n == 6 ? 1e-8 : 1.0;
            if (c.n == 7 && c.what[8] == 'z')
                for (int i = 0; i < 7; ++i) c.a[i * 7] = 0;
            if (c.n == 7 && c.what[8] == 'l') c.a[48] = e32;
        }
        for (const auto& x : decs()) {
            SCOPED_TRACE(c.what);
            if (x.bytes == 4)
                residueCase<float>(x, c);
            else
                residueCase<double>(x, c);
        }
    }
}

// The worked example's exact factor, on every path.
TEST(LUDecomp, WorkedExampleExactly) {
    // Column 0 picks 2 in row 2, with multipliers 0.5 and 0.25. Row 0 becomes 4, 2 and row 1
    // becomes 2, 9. Column 1 then picks 4 in row 0, the multiplier for row 1 is 0.5, and 9 - 0.5 *
    // 2 leaves 8.
    const double a[9] = {1, 4.5, 2.5, 0.5, 2.25, 9.25, 2, 1, 1};
    // The rows of the factor stay where the source rows lay; they are not sorted into pivot order.
    // Multipliers stand left of each row's pivot, and the unit diagonal of L is not stored. piv[i]
    // names the row used at step i, here 2, 0, 1.
    const double want[9] = {0.5, 4, 2, 0.25, 0.5, 8, 2, 1, 1};
    for (const auto& x : decs()) {
        // Operands of both types are made, but a call uses just the pair that matches the export.
        Operand<double> s(x.form, 1, 3, 3, Gaps{}), d(x.form, 1, 3, 3, Gaps{});
        Operand<float> s32(x.form, 1, 3, 3, Gaps{}), d32(x.form, 1, 3, 3, Gaps{});
        s.fill([&](int, int r, int c) { return a[r * 3 + c]; });
        s32.fill([&](int, int r, int c) { return float(a[r * 3 + c]); });
        int piv[3] = {};
        const bool f = x.bytes == 4;
        ASSERT_EQ(x.call(f ? qt::desc(s32) : qt::desc(s), piv, f ? qt::desc(d32) : qt::desc(d), 3, 1), qelOk);
        EXPECT_EQ(piv[0], 2);
        EXPECT_EQ(piv[1], 0);
        EXPECT_EQ(piv[2], 1);
        // Exact comparison is right here: the inputs, the multipliers and the intermediate results
        // are small binary fractions, so no step rounds in either type.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(f ? double(d32.at(0, i / 3, i % 3)) : d.at(0, i / 3, i % 3), want[i]) << x.name << " " << i;
    }
}

// In place: the destination is the source.
TEST(LUDecomp, InPlace) {
    for (const auto& x : decs()) {
        if (x.bytes != 4) continue;
        for (int n : {2, 3, 4, 6, 7, 30}) {
            const int count = x.single ? 1 : 2;
            Operand<float> a(x.form, count, n, n, Gaps{}), b(x.form, count, n, n, Gaps{});
            a.fillRandom(n);
            std::vector<std::vector<float>> before;
            // The call overwrites its source, so the copy for the reference must be made first.
            for (int k = 0; k < count; ++k) before.push_back(matrixOf(a, k, n));
            std::vector<int> piv(count * n);
            ASSERT_EQ(x.call(qt::desc(a), piv.data(), qt::desc(a), n, count), qelOk) << x.name;
            for (int k = 0; k < count; ++k) {
                // The old destination is the source itself, hence the same matrix in both places.
                const auto r = qt::ref::decompose(before[k], n, before[k], x.form != Form::P);
                EXPECT_EQ(qt::firstBitMismatch(matrixOf(a, k, n), r.d), -1) << x.name << " " << n;
            }
        }
    }
}

// ---- the scale rule ----------------------------------------------------------

// Matrices whose largest magnitude lies in [1, 2), so that every scale 2^e
// below 1 is judged as scale 1: regular ones (nearly diagonal, graded,
// clustered) and rank-deficient ones whose elimination meets an exact zero
// (a zero row, a zero column).
enum class Kind { NearlyDiagonal, Graded, Clustered, ZeroRow, ZeroColumn };
// Gives the loops something to iterate over; a new Kind has to be added here as well to be tested.
const Kind kKinds[] = {Kind::NearlyDiagonal, Kind::Graded, Kind::Clustered, Kind::ZeroRow, Kind::ZeroColumn};

// The generator is seeded by the caller, so a case repeats from run to run. The distribution may
// differ between standard libraries, which does no harm: the reference is computed from the same
// numbers.
std::vector<double> kindOf(Kind kind, int n, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> a(n * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // d is the nearly diagonal value: 1.25 to 1.75 on the diagonal and at most 0.001 in
            // magnitude off it. The two rank-deficient kinds reuse it outside their zero row or
            // column.
            const double v = u(g), d = r == c ? 1.5 + 0.25 * v : 1e-3 * v;
            switch (kind) {
                // Entries shrink by 2^-(r+c): the diagonal runs 1.5, 0.375, 0.09375 and so on, so
                // later pivots are small although the matrix is regular.
                case Kind::Graded: a[r * n + c] = std::ldexp(r == c ? 1.5 : 0.5 * v, -(r + c)); break;
                // Diagonal entries lie in 1 to 1.5 and the others in 1 to 1.1, so elimination
                // subtracts nearly equal numbers.
                case Kind::Clustered: a[r * n + c] = 1.0 + (r == c ? 0.5 : 0.1) * std::fabs(v); break;
                // Order 4 zeroes row 2 here and column 1 in the next case. For order 1 both give
                // the zero matrix.
                case Kind::ZeroRow: a[r * n + c] = r == n / 2 ? 0.0 : d; break;
                case Kind::ZeroColumn: a[r * n + c] = c == (n - 1) / 2 ? 0.0 : d; break;
                default: a[r * n + c] = d;
            }
        }
    return a;
}

// What one call returned, copied out of the operands so that calls at different scales can be
// compared after their operands are gone.
template <class T>
struct Factor {
    QelResult status;
    std::vector<std::vector<T>> d;
    // n entries for each matrix, one matrix after another; entries that the call left alone hold
    // the sentinel.
    std::vector<int> p;
};

// The matrix a*2^e in every object of the call.
template <class T>
Factor<T> factorScaled(const Dec& x, const std::vector<double>& a, int n, int e, int layout) {
    const int count = x.single ? 1 : 3;
    Operand<T> src(x.form, count, n, n, layouts(0xA7)[layout]), dst(x.form, count, n, n, layouts(0x5C)[layout]);
    // The value is rounded to T first and scaled afterwards. The calls at different scales thus
    // start from the same significands and differ in the exponent alone.
    src.fill([&](int, int r, int c) { return std::ldexp(T(a[r * n + c]), e); });
    dst.fill([](int, int, int) { return T(-5); });
    Factor<T> f;
    // On a singular matrix the first object fails and the others must stay untouched; the sentinel
    // makes that visible in the pivot comparison between scales.
    f.p.assign(count * n, kPivotSentinel);
    f.status = x.call(qt::desc(src), f.p.data(), qt::desc(dst), n, count);
    const std::vector<T> before(n * n, T(-5));
    // Each call is also checked against the reference, so a caller that looks just at the status
    // still gets the full comparison.
    expectDecomp(x, src, dst, std::vector<std::vector<T>>(count, before), f.p, n, 0, count, f.status);
    for (int k = 0; k < count; ++k) f.d.push_back(matrixOf(dst, k, n));
    return f;
}

// At every scale 2^-40 to 1: the status and pivot entries of scale 1, the
// multipliers of scale 1 and U times the scale, bit for bit (and each call
// as the reference has it). Rank-deficient matrices are refused throughout.
template <class T>
void scaleCase(const Dec& x, Kind kind, int n, int layout) {
    const auto a = kindOf(kind, n, 7 * n + int(kind));
    const Factor<T> one = factorScaled<T>(x, a, n, 0, layout);
    const bool deficient = kind == Kind::ZeroRow || kind == Kind::ZeroColumn;
    // Both groups need a firm expectation at scale 1. Without it the loop below would merely show
    // that the scales agree with one another, even on a wrong answer.
    EXPECT_EQ(one.status, deficient ? qelErrSingular : qelOk) << x.name << " order " << n;
    for (int e = -1; e >= -40; --e) {
        const Factor<T> f = factorScaled<T>(x, a, n, e, layout);
        ASSERT_EQ(f.status, one.status) << x.name << " order " << n << " scale 2^" << e;
        ASSERT_EQ(f.p, one.p) << x.name << " order " << n << " scale 2^" << e;
        // After a refusal there is no complete factor to scale; the residue has already been
        // checked in factorScaled.
        if (f.status != qelOk) continue;
        for (std::size_t k = 0; k < f.d.size(); ++k)
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < n; ++c) {
                    // Rows of the factor lie in source order, so step i has to be looked up
                    // through the pivots before a column can be assigned to L or U.
                    const int row = one.p[k * n + i];
                    // From column i on the entry belongs to U and carries the scale; left of it
                    // stands a multiplier, a quotient in which the scale cancels. At scale 1/2 a
                    // pivot 4 becomes 2, while a multiplier 1/2 stays (1/2)/1 = 1/2.
                    const T want = c >= i ? std::ldexp(one.d[k][row * n + c], e) : one.d[k][row * n + c];
                    // Comparing bits also tells +0 from -0, which the == operator would not.
                    ASSERT_EQ(qt::bits(f.d[k][row * n + c]), qt::bits(want))
                        << x.name << " order " << n << " scale 2^" << e << " at " << i << "," << c;
                }
    }
}

TEST(LUDecomp, PowerOfTwoScalesDecideAsScaleOne) {
    for (const auto& x : decs())
        for (int n : {1, 2, 3, 4, 6, 7, 8, 12})
            for (Kind kind : kKinds)
                for (int layout : {0, 1}) {
                    if (x.bytes == 4)
                        scaleCase<float>(x, kind, n, layout);
                    else
                        scaleCase<double>(x, kind, n, layout);
                }
}

// The named cases: tiny multiples of I are regular at every order, diag(1, 1, 0)
// is singular at every power of ten, and a matrix with an entry of 1 or more
// is judged as it always was.
TEST(LUDecomp, NamedScaleCases) {
    struct Case {
        const char* what;
        int n;
        double diag, last;  // diag(diag, ..., diag, last)
        // The types part where the last entry falls between their epsilons: 1e-8 is below 2^-23,
        // about 1.2e-7, but above 2^-52, about 2.2e-16. 1e-17 is below both.
        QelResult want32, want64;
    };
    const Case cases[] = {
        {"1e-8 I", 2, 1e-8, 1e-8, qelOk, qelOk},
        {"1e-8 I", 7, 1e-8, 1e-8, qelOk, qelOk},
        {"1e-17 I", 2, 1e-17, 1e-17, qelOk, qelOk},
        {"1e-17 I", 9, 1e-17, 1e-17, qelOk, qelOk},
        {"1e-30 I", 1, 1e-30, 1e-30, qelOk, qelOk},
        {"2^-126 I (below the fixed threshold)", 2, 0x1p-126, 0x1p-126, qelErrSingular, qelOk},
        {"diag(1, 1e-8)", 2, 1, 1e-8, qelErrSingular, qelOk},
        {"diag(1, 1e-17)", 7, 1, 1e-17, qelErrSingular, qelErrSingular},
        {"diag(1024, 2^-30)", 2, 1024, 0x1p-30, qelErrSingular, qelOk},
    };
    for (const auto& x : decs()) {
        for (const Case& c : cases) {
            std::vector<double> a(c.n * c.n, 0.0);
            // For order 1 the single entry is last, and diag is not used.
            for (int i = 0; i < c.n; ++i) a[i * c.n + i] = i + 1 < c.n ? c.diag : c.last;
            const QelResult got = x.bytes == 4 ? factorScaled<float>(x, a, c.n, 0, 0).status
                                               : factorScaled<double>(x, a, c.n, 0, 0).status;
            EXPECT_EQ(got, x.bytes == 4 ? c.want32 : c.want64) << x.name << " " << c.what << " order " << c.n;
        }
        // Eleven powers of ten, from 1 down to 1e-30. 1e-30 is still a normal float, so the
        // diagonal keeps its precision in both types.
        for (int n : {3, 7})
            for (int k = 0; k <= 30; k += 3) {
                std::vector<double> a(n * n, 0.0);
                // The last diagonal entry keeps the 0 from the initial fill, so elimination meets
                // an exact zero at the last pivot.
                for (int i = 0; i + 1 < n; ++i) a[i * n + i] = std::pow(10.0, -k);
                const QelResult got = x.bytes == 4 ? factorScaled<float>(x, a, n, 0, 0).status
                                                   : factorScaled<double>(x, a, n, 0, 0).status;
                EXPECT_EQ(got, qelErrSingular) << x.name << " diag(1, .., 1, 0) * 1e-" << k << " order " << n;
            }
    }
}

// ---- solves -----------------------------------------------------------------

// Factors of well-conditioned matrices, by the reference decomposition.
// `cycled`: row i dominant in column i + d (d from 1 to n-1 by system), so
// that every order from 2 on exchanges rows along cycles longer than two.
template <class T>
struct Factored {
    // a keeps the original matrices for the residual check, f their factors with the rows in
    // source order.
    std::vector<std::vector<T>> a, f;
    // The pivots of the systems one after another, n for each, which is the layout the mava
    // exports read.
    std::vector<int> p;
};
template <class T>
Factored<T> factors(int n, int count, unsigned seed, bool cycled = false) {
    Factored<T> r;
    Operand<T> src(Form::S, count, n, n, qt::dense());
    src.fillRandom(seed, 1.0);
    for (int k = 0; k < count; ++k) {
        auto a = matrixOf(src, k, n);
        // In cycled mode with order 4, system 0 puts the large entry of rows 0 to 3 in columns 1,
        // 2, 3, 0, so column 0 takes its pivot from row 3. The max keeps the remainder from
        // dividing by zero at order 1.
        for (int i = 0; i < n; ++i)  // dominant, off the diagonal
            a[i * n + (cycled ? (i + 1 + k % std::max(n - 1, 1)) : (i * 3 + k)) % n] += T(n);
        const auto lu = qt::ref::decompose(a, n, a, true);
        // A non-fatal check, because fatal gtest assertions need a function that returns void.
        EXPECT_EQ(lu.status, qelOk);
        r.a.push_back(a);
        r.f.push_back(lu.d);
        r.p.insert(r.p.end(), lu.p.begin(), lu.p.end());
    }
    return r;
}

// Lays out the operands of one solve call in its form.
template <class T>
struct SolveCall {
    const Sol& x;
    // Members are initialised in the order of declaration: systems is computed from count, and the
    // operands from both, so these must stay in front of f, b and dst.
    int n, count, systems;
    Operand<T> f, b, dst;
    std::vector<int> piv;
    // A call with one vector forces count to 1, and one factor is laid out unless the export takes
    // a factor per vector. The factor then uses the P form if the vectors do, and S otherwise, as
    // the mva exports expect.
    SolveCall(const Sol& s, int n_, int count_, const Factored<T>& fac, int layout)
        : x(s), n(n_), count(s.sys == Sys::mv ? 1 : count_), systems(s.sys == Sys::mava ? count : 1),
          f(s.sys == Sys::mava ? s.form : (s.form == Form::P ? Form::P : Form::S), systems, n, n,
            layouts(0xA7)[layout]),
          b(s.form, count, 1, n, layouts(0x3B)[layout]), dst(s.form, count, 1, n, layouts(0x5C)[layout]) {
        f.fill([&](int k, int r, int c) { return fac.f[k][r * n + c]; });
        // Takes the leading systems only, so a Factored that holds more systems than the export
        // needs can be passed.
        piv.assign(fac.p.begin(), fac.p.begin() + systems * n);
        // The seed depends on nothing but order and count. Two SolveCalls made with the same
        // arguments therefore have equal right-hand sides, which the comparisons between two runs
        // rely on.
        b.fillRandom(n + count, 10.0);
        // Tests of refused calls look for this value to show that nothing was written.
        dst.fill([](int, int, int) { return T(-77); });
    }
    QelResult run() { return x.call(qt::desc(f), piv.data(), qt::desc(b), qt::desc(dst), n, count); }
    std::vector<T> rhs(int k) const {
        std::vector<T> v(n);
        for (int i = 0; i < n; ++i) v[i] = b.at(k, i);
        return v;
    }
    std::vector<T> sol(int k) const {
        std::vector<T> v(n);
        for (int i = 0; i < n; ++i) v[i] = dst.at(k, i);
        return v;
    }
};

// Compares each solution with the reference bit for bit, then independently with the original
// matrix, so an error shared by the solver and the reference would still show up.
template <class T>
void solveCase(const Sol& x, int n, int count, int layout) {
    const auto fac = factors<T>(n, x.sys == Sys::mava ? count : 1, n);
    SolveCall<T> c(x, n, count, fac, layout);
    ASSERT_EQ(c.run(), qelOk) << x.name;
    for (int k = 0; k < c.count; ++k) {
        const int s = x.sys == Sys::mava ? k : 0;
        // The last argument makes the reference multiply by reciprocals of the pivots, as the
        // shared-factor exports do; the other two groups divide.
        const auto want = qt::ref::solve(fac.f[s], c.piv.data() + s * n, c.rhs(k), n, x.sys == Sys::mva);
        const auto got = c.sol(k);
        ASSERT_EQ(qt::firstBitMismatch(got, want), -1) << x.name << " order " << n << " vector " << k;
        // and A x = b up to rounding
        const auto b = c.rhs(k);
        for (int i = 0; i < n; ++i) {
            // Summed in long double, so the rounding of the check adds little to that of the
            // solution. scale collects the magnitudes of the products, which bound how large the
            // error of the row can reasonably be.
            long double r = 0, scale = 0;
            for (int j = 0; j < n; ++j) {
                r += (long double)fac.a[s][i * n + j] * got[j];
                scale += std::fabs((long double)fac.a[s][i * n + j] * got[j]);
            }
            // With order 3 in double the factor 64 * n * epsilon is about 4.3e-14. The added 1
            // keeps the tolerance above zero when the products are tiny. Rows of a are in source
            // order, so b needs no permutation.
            ASSERT_NEAR((double)r, (double)b[i], (double)(64 * n * std::numeric_limits<T>::epsilon() * (scale + 1)))
                << x.name << " residual row " << i;
        }
    }
    EXPECT_TRUE(c.f.guardsIntact() && c.b.guardsIntact() && c.dst.guardsIntact()) << x.name;
}

TEST(LUBackSubst, EveryFormAndOrderBitForBit) {
    for (const auto& x : sols())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 12})
            for (int layout : {0, 1, 2}) {
                if (x.bytes == 4)
                    solveCase<float>(x, n, 5, layout);
                else
                    solveCase<double>(x, n, 5, layout);
            }
}

// The order of the fixed-size terms and the reciprocals of the vector-array
// solve, in numbers.
TEST(LUBackSubst, OperationOrders) {
    const float tiny = 0x1p-30f;
    // With identity pivots the forward step computes y2 from 1, 2^-30 * 1 and 1 * 1. Subtracting
    // the second product first gives (1 - 1) - 2^-30 = -2^-30; in the other order 1 - 2^-30 rounds
    // to 1 in float and the result would be 0.
    const float f[9] = {1, 1, 1, 0, 1, 0, tiny, 1, 1}, b[3] = {1, 1, 1};
    const int p[3] = {0, 1, 2};
    float x[3];
    ASSERT_EQ(qelmLUBackSubst_mv_32f(f, 12, 4, p, b, 4, x, 4, 3), qelOk);
    // The back step takes column 2 first: 1 + 2^-30 rounds to 1, and 1 - 1 is 0. Starting with
    // column 1 would leave 2^-30 instead.
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(x[1], 1.0f);
    EXPECT_EQ(x[2], -tiny);
    // In double the same sums are exact, so x[0] keeps the 2^-30 that float loses.
    const double fd[9] = {1, 1, 1, 0, 1, 0, 0x1p-30, 1, 1}, bd[3] = {1, 1, 1};
    double xd[3];
    ASSERT_EQ(qelmLUBackSubst_mv_64f(fd, 24, 8, p, bd, 8, xd, 8, 3), qelOk);
    EXPECT_EQ(xd[0], 0x1p-30);
    EXPECT_EQ(xd[1], 1.0);
    EXPECT_EQ(xd[2], -0x1p-30);
    // 5 * (1/3) against 5 / 3
    const float g[9] = {3, 0, 0, 0, 1, 0, 0, 0, 1}, b5[3] = {5, 0, 0};
    float xm[3], xa[3];
    ASSERT_EQ(qelmLUBackSubst_mv_32f(g, 12, 4, p, b5, 4, xm, 4, 3), qelOk);
    ASSERT_EQ(qelmLUBackSubst_mva_32f(g, 12, 4, p, b5, 12, 4, xa, 12, 4, 3, 1), qelOk);
    EXPECT_EQ(xm[0], 5.0f / 3.0f);
    EXPECT_EQ(xa[0], 5.0f * (1.0f / 3.0f));
    // The float nearest 1/3 is slightly too large, and five times it rounds to the neighbour just
    // above 5/3. This one bit shows that the array solve multiplies by a reciprocal where the
    // single solve divides.
    EXPECT_EQ(qt::bits(xa[0]), qt::bits(xm[0]) + 1);
    const double gd[9] = {3, 0, 0, 0, 1, 0, 0, 0, 1}, b5d[3] = {5, 0, 0};
    double xmd[3], xad[3];
    ASSERT_EQ(qelmLUBackSubst_mv_64f(gd, 24, 8, p, b5d, 8, xmd, 8, 3), qelOk);
    ASSERT_EQ(qelmLUBackSubst_mva_64f(gd, 24, 8, p, b5d, 24, 8, xad, 24, 8, 3, 1), qelOk);
    // In double 1/3 rounds down, so the product ends one bit below the quotient; hence the + 1 on
    // the other side.
    EXPECT_EQ(qt::bits(xad[0]) + 1, qt::bits(xmd[0]));
    // a zero pivot: infinities and NaN, still qelOk
    const double z[4] = {1, 2, 3, 0}, bz[2] = {1, 1};
    const int pz[2] = {0, 1};
    double xz[2];
    ASSERT_EQ(qelmLUBackSubst_mv_64f(z, 16, 8, pz, bz, 8, xz, 8, 2), qelOk);
    EXPECT_TRUE(std::isinf(xz[1]) || std::isnan(xz[1]));
}

// Two systems with different pivot orders in one mava call.
TEST(LUBackSubst, SystemsWithTheirOwnPivots) {
    // The first system is the factor of the worked example. Its pivots 2, 0, 1 take b in the order
    // 7, 17.5, 32.75; the forward step gives 7, 14, 24, and the back step 24/8 = 3, (14 - 6)/4 = 2
    // and (7 - 3 - 2)/2 = 1.
    const double f[18] = {0.5, 4, 2, 0.25, 0.5, 8, 2, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The second system is the identity with pivots in natural order and returns its right-hand
    // side 4, 5, 6. Reusing the first system's pivots would permute it.
    const int p[6] = {2, 0, 1, 0, 1, 2};
    const double b[6] = {17.5, 32.75, 7, 4, 5, 6};
    double x[6];
    ASSERT_EQ(qelmLUBackSubst_mava_64f(f, 72, 24, 8, p, b, 24, 8, x, 24, 8, 3, 2), qelOk);
    const double want[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(x[i], want[i]) << i;
}

// In place, orders 1 and 3 to 6: the destination is the right-hand side.
TEST(LUBackSubst, InPlace) {
    for (int n : {1, 3, 4, 5, 6}) {
        const auto fac = factors<double>(n, 1, 3);
        std::vector<double> b(n), x(n);
        for (int i = 0; i < n; ++i) b[i] = i + 0.5;
        // This call must come first: the next one overwrites b, which both need as input.
        ASSERT_EQ(qelmLUBackSubst_mv_64f(fac.f[0].data(), 8 * n, 8, fac.p.data(), b.data(), 8, x.data(), 8, n), qelOk);
        ASSERT_EQ(qelmLUBackSubst_mv_64f(fac.f[0].data(), 8 * n, 8, fac.p.data(), b.data(), 8, b.data(), 8, n), qelOk);
        EXPECT_EQ(qt::firstBitMismatch(b, x), -1) << n;
    }
}

// In place (dst = src2, the same description) against apart at every order,
// with rows exchanged along cycles: every form, single and arrays, each
// layout, and split over threads.
template <class T>
void inPlaceCase(const Sol& x, int n, int count, int layout, int threads) {
    const auto fac = factors<T>(n, x.sys == Sys::mava ? count : 1, 40 + n, true);
    if (n > 1) {
        // Guards the premise of the test. Without a row exchange an in-place solve could read b in
        // order and pass even if it overwrote entries too early.
        ASSERT_NE(fac.p[0], 0) << "no row exchange at order " << n;
    }
    // Both objects hold the same factor, pivots and right-hand side, so the two runs differ solely
    // in where the solution goes.
    SolveCall<T> apart(x, n, count, fac, layout), same(x, n, count, fac, layout);
    ScopedThreads t(threads);
    ASSERT_EQ(apart.run(), qelOk) << x.name;
    ASSERT_EQ(x.call(qt::desc(same.f), same.piv.data(), qt::desc(same.b), qt::desc(same.b), n, same.count), qelOk)
        << x.name;
    // The solution of the in-place call is read back through rhs, since b was its destination.
    for (int k = 0; k < same.count; ++k)
        ASSERT_EQ(qt::firstBitMismatch(same.rhs(k), apart.sol(k)), -1)
            << x.name << " order " << n << " layout " << layout << " threads " << threads << " vector " << k;
    EXPECT_TRUE(same.f.guardsIntact() && same.b.guardsIntact()) << x.name;
}

TEST(LUBackSubst, InPlaceEqualsApartAtEveryOrder) {
    for (const auto& x : sols())
        for (int n = 1; n <= 12; ++n)
            for (int layout : {0, 1, 2})
                for (int threads : {1, 4}) {
                    // One vector offers nothing to split. For order 3 the counts below are 283 for
                    // mva, 3 * (3 + 566) = 1707, and 115 for mava, 5 * 3 * 115 = 1725, both just
                    // over 1700.
                    if (threads > 1 && (x.sys == Sys::mv || layout == 2)) continue;
                    // split: just above the solve limit, order*(order+2*count) or (order+2)*order*count
                    const int count = threads == 1       ? 5
                                      : x.sys == Sys::mva ? (1700 / n - n) / 2 + 2
                                                          : 1700 / ((n + 2) * n) + 2;
                    if (x.bytes == 4)
                        inPlaceCase<float>(x, n, count, layout, threads);
                    else
                        inPlaceCase<double>(x, n, count, layout, threads);
                }
}

// Pivot entries outside 0 .. order-1 (here the entries that a failed array
// decomposition leaves untouched) are refused before anything is written.
TEST(LUBackSubst, PivotEntriesOutsideTheMatrixAreRefused) {
    // Covers the values next to both ends of the range, -1 and the order 3 itself, and one far
    // outside it.
    for (const auto& x : sols())
        for (int bad : {-1, 3, kPivotSentinel, 1 << 30}) {
            const auto fac = factors<double>(3, 4, 1);
            Factored<float> fac32;
            // The factors are narrowed to float rather than computed again. The original matrices
            // are not copied, because SolveCall reads just the factors and pivots.
            for (auto& m : fac.f) fac32.f.emplace_back(m.begin(), m.end());
            fac32.p = fac.p;
            // For mava the bad entry is number 11 of 12, in the last system. The three systems
            // before it are sound, so finding their solutions unwritten shows that the pivots are
            // checked before solving starts.
            const int where = x.sys == Sys::mava ? 3 * 3 + 2 : 1;  // last system's last entry, or one entry
            // A generic lambda, as SolveCall<float> and SolveCall<double> are different types. Its
            // fatal assertions leave the lambda, not the test.
            auto check = [&](auto& c) {
                c.piv[where] = bad;
                ASSERT_EQ(c.run(), qelErrBadSize) << x.name << " " << bad;
                for (int k = 0; k < c.count; ++k)
                    for (int i = 0; i < 3; ++i) ASSERT_EQ(c.dst.at(k, i), -77) << x.name;
            };
            if (x.bytes == 4) {
                SolveCall<float> c(x, 3, 4, fac32, 0);
                check(c);
            } else {
                SolveCall<double> c(x, 3, 4, fac, 0);
                check(c);
            }
        }
}

// Against the reference solver of the system LAPACK, when it is installed:
// the solutions agree to rounding for well-conditioned systems.
TEST(LUBackSubst, AgreesWithLapackWhereInstalled) {
    // Loaded at run time, so the test program does not have to be linked with LAPACK and skips
    // this test where the library is absent.
    void* h = dlopen("liblapack.so.3", RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) GTEST_SKIP() << "LAPACK is not installed";
    using Getrf = void (*)(const int*, const int*, double*, const int*, int*, int*);
    using Getrs = void (*)(const char*, const int*, const int*, const double*, const int*, const int*, double*,
                           const int*, int*);
    // Fortran symbols with a trailing underscore; these routines take their numbers by address,
    // which is why n and one are passed as pointers.
    auto getrf = reinterpret_cast<Getrf>(dlsym(h, "dgetrf_"));
    auto getrs = reinterpret_cast<Getrs>(dlsym(h, "dgetrs_"));
    ASSERT_TRUE(getrf && getrs);
    for (int n : {2, 3, 4, 5, 6, 7, 10}) {
        const auto fac = factors<double>(n, 1, 9);
        std::vector<double> a = fac.a[0], lu(n * n), d(n * n), b(n), x(n), xl(n);
        for (int i = 0; i < n; ++i) b[i] = std::sin(i + 1.0);
        // The two pivot vectors are not comparable: LAPACK records successive row exchanges
        // counted from 1, while piv lists source rows counted from 0. So the test compares
        // solutions and not factors.
        std::vector<int> piv(n), ipiv(n);
        ASSERT_EQ(qelmLUDecomp_m_64f(a.data(), 8 * n, 8, piv.data(), d.data(), 8 * n, 8, n), qelOk);
        ASSERT_EQ(qelmLUBackSubst_mv_64f(d.data(), 8 * n, 8, piv.data(), b.data(), 8, x.data(), 8, n), qelOk);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) lu[c * n + r] = a[r * n + c];  // column-major
        int info = 0, one = 1;
        getrf(&n, &n, lu.data(), &n, ipiv.data(), &info);
        ASSERT_EQ(info, 0);
        // dgetrs replaces its right-hand side by the solution, so it gets a copy of b.
        xl = b;
        getrs("N", &n, &one, lu.data(), &n, ipiv.data(), xl.data(), &n, &info);
        ASSERT_EQ(info, 0);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], xl[i], 1e-12 * (1 + std::fabs(xl[i]))) << n;
    }
    dlclose(h);
}

// ---- shared: checks, limits, the split ---------------------------------------

TEST(LU, CheckPrecedence) {
    // decompositions
    for (const auto& x : decs()) {
        // Double operands serve the float exports as well: the cases tested here are refused, and
        // the byte strides 8, 24 and 72 are multiples of 4 too, so the one spoiled argument
        // decides.
        Operand<double> s(x.form, 2, 3, 3, qt::dense()), d(x.form, 2, 3, 3, qt::dense());
        std::vector<int> piv(8, kPivotSentinel);
        struct Case {
            const char* what;
            QelResult want;
            // Changes the arguments of a call that would otherwise be valid. Several cases spoil
            // two of them at once; want then names the check that has to come first.
            std::function<void(Desc&, Desc&, int*&, int&, int&)> spoil;
        };
        const int e = x.bytes;
        const std::vector<Case> cases = {
            {"null pivots before order", qelErrNullPointer, [](Desc&, Desc&, int*& p, int& n, int&) { p = nullptr, n = 0; }},
            {"null destination", qelErrNullPointer, [](Desc&, Desc& d, int*&, int&, int&) { d.ptr = nullptr; }},
            {"count before order", x.single ? qelErrBadSize : qelErrBadCount,
             [](Desc&, Desc&, int*&, int& n, int& c) { n = 0, c = 0; }},
            {"order before strides", qelErrBadSize, [](Desc& s, Desc&, int*&, int& n, int&) { n = -1, s.row = 3, s.obj = 0; }},
            {"source stride", x.form == Form::P ? (x.single ? qelOk : qelErrBadStride) : qelErrBadStride,
             [e](Desc& s, Desc&, int*&, int&, int&) { s.row = e + 1, s.obj = 0, s.elem = -e; }},
            {"destination stride before shift", x.form == Form::P && x.single ? qelErrBadShift : qelErrBadStride,
             [e](Desc&, Desc& d, int*&, int&, int&) { d.row = 0, d.elem = 0, d.obj = 0, d.shift = 1; }},
            {"object stride 0 for one matrix", x.form == Form::S && !x.single ? qelErrBadStride : qelOk,
             [](Desc& s, Desc&, int*&, int&, int& c) { s.obj = 0, c = 1; }},
            {"shift", x.form == Form::S ? qelOk : qelErrBadShift, [](Desc&, Desc& d, int*&, int&, int&) { d.shift = -8; }},
        };
        for (const auto& c : cases) {
            // In this table qelOk means that the case does not apply to the export, because it has
            // no such argument or check. The call is skipped, not expected to succeed.
            if (c.want == qelOk) continue;
            // Fresh descriptors for each case, so that one case's changes do not reach the next.
            Desc sd = qt::desc(s), dd = qt::desc(d);
            int* p = piv.data();
            int n = 3, count = 2;
            c.spoil(sd, dd, p, n, count);
            EXPECT_EQ(x.call(sd, p, dd, n, count), c.want) << x.name << ": " << c.what;
            for (int v : piv) ASSERT_EQ(v, kPivotSentinel) << x.name << ": rejected call wrote";
        }
    }
    // solves
    for (const auto& x : sols()) {
        const auto fac = factors<double>(3, 2, 2);
        SolveCall<double> c(x, 3, 2, fac, 0);
        const int e = x.bytes;
        struct Case {
            const char* what;
            QelResult want;
            std::function<void(Desc&, Desc&, Desc&, const int*&, int&, int&)> spoil;
        };
        // Whether the export has a count and object strides for its vectors. Without a count, the
        // case that spoils count and order together must report the order.
        const bool arr = x.sys != Sys::mv;
        const std::vector<Case> cases = {
            {"null before count", qelErrNullPointer,
             [](Desc&, Desc& b, Desc&, const int*&, int&, int& k) { b.ptr = nullptr, k = 0; }},
            {"null pivots", qelErrNullPointer, [](Desc&, Desc&, Desc&, const int*& p, int&, int&) { p = nullptr; }},
            {"count before order", arr ? qelErrBadCount : qelErrBadSize,
             [](Desc&, Desc&, Desc&, const int*&, int& n, int& k) { n = 0, k = 0; }},
            {"order before strides", qelErrBadSize,
             [e](Desc& f, Desc&, Desc&, const int*&, int& n, int&) { n = 0, f.row = e + 2, f.obj = 0; }},
            {"vector element stride", x.form == Form::P ? qelOk : qelErrBadStride,
             [e](Desc&, Desc&, Desc& d, const int*&, int&, int&) { d.elem = e / 2; }},
            {"vector object stride", (x.form == Form::P && arr) || (x.form == Form::S && arr) ? qelErrBadStride : qelOk,
             [](Desc&, Desc& b, Desc&, const int*&, int&, int& k) { b.obj = 0, k = 1; }},
            {"factor object stride", x.sys == Sys::mava && x.form != Form::L ? qelErrBadStride : qelOk,
             [](Desc& f, Desc&, Desc&, const int*&, int&, int&) { f.obj = -8; }},
            {"shift", x.form == Form::S ? qelOk : qelErrBadShift,
             [](Desc&, Desc&, Desc& d, const int*&, int&, int&) { d.shift = 2; }},
            {"factor shift", x.form == Form::P || (x.form == Form::L && x.sys == Sys::mava) ? qelErrBadShift : qelOk,
             [](Desc& f, Desc&, Desc&, const int*&, int&, int&) { f.shift = -8; }},
        };
        for (const auto& cs : cases) {
            // As above, qelOk marks a case that does not apply to this export.
            if (cs.want == qelOk) continue;
            Desc fd = qt::desc(c.f), bd = qt::desc(c.b), dd = qt::desc(c.dst);
            const int* p = c.piv.data();
            // c.count is already 1 for the exports with a single vector, so the check below stays
            // within the destination.
            int n = 3, count = c.count;
            cs.spoil(fd, bd, dd, p, n, count);
            EXPECT_EQ(x.call(fd, p, bd, dd, n, count), cs.want) << x.name << ": " << cs.what;
            for (int k = 0; k < c.count; ++k)
                for (int i = 0; i < 3; ++i) ASSERT_EQ(c.dst.at(k, i), -77) << x.name << ": rejected call wrote";
        }
    }
}

// Up to the limit the call stays on the calling thread and asks nothing.
TEST(LU, WorkMeasureLimits) {
    for (const auto& x : decs()) {
        if (x.single || x.bytes != 4) continue;
        for (bool unitStrides : {true, false}) {
            // The P form is run once, with no element gaps.
            if (x.form == Form::P && !unitStrides) continue;
            const int limit = x.form == Form::L && unitStrides ? 40000 : 20000;
            // The measure is count * n * n. At order 4, 1250 matrices give exactly 20000 and stay
            // below the split, while 1251 give 20016 and exceed it; for the limit 40000 the counts
            // are 2500 and 2501.
            for (int count : {limit / 16, limit / 16 + 1}) {
                Gaps g = qt::dense();
                g.elem = unitStrides ? 0 : 1;
                Operand<float> s(x.form, count, 4, 4, g), d(x.form, count, 4, 4, g);
                // The identity plus 0, 0.25, 0.5, 0.75 added to every row. Its determinant is 1 +
                // 1.5 = 2.5, so the status is qelOk.
                s.fill([](int, int r, int c) { return float(r == c) + 0.25f * c; });
                std::vector<int> piv(count * 4);
                ScopedThreads one(1);
                // Must come right before the call, so that the counter holds the queries of this
                // call alone.
                qt::core::resetCounts();
                ASSERT_EQ(x.call(qt::desc(s), piv.data(), qt::desc(d), 4, count), qelOk);
                // The number of threads is asked for once above the limit, even though the answer
                // here is 1 and no work is split.
                EXPECT_EQ(qt::core::threadQueries(), count * 16 > limit ? 1 : 0) << x.name << " " << count;
            }
        }
    }
    for (const auto& x : sols()) {
        if (x.sys == Sys::mv || x.bytes != 8) continue;
        // mva: order*(order+2*count); mava: (order+2)*order*count
        const int n = x.sys == Sys::mva ? 2 : 3;
        // Order 2 with 424 vectors gives 2 * (2 + 848) = 1700, at the limit, and 425 gives 1704.
        // For mava at order 3, 113 systems give 1695 and 114 give 1710.
        for (int count : x.sys == Sys::mva ? std::vector<int>{424, 425} : std::vector<int>{113, 114}) {
            const auto fac = factors<double>(n, x.sys == Sys::mava ? count : 1, 4);
            SolveCall<double> c(x, n, count, fac, 0);
            ScopedThreads one(1);
            qt::core::resetCounts();
            ASSERT_EQ(c.run(), qelOk);
            EXPECT_EQ(qt::core::threadQueries(), count == 424 || count == 113 ? 0 : 1) << x.name << " " << count;
        }
    }
}

// Split over three threads with uneven slices and a singular matrix in the
// middle slice: that slice stops there, the others run to their ends, and
// the call reports the failure.
TEST(LU, ParallelDecompositionWithAFailingSlice) {
    for (const auto& x : decs()) {
        if (x.single) continue;
        for (int n : {4, 7}) {
            // 2502 matrices at order 4 and 818 at order 7.
            const int count = 40000 / (n * n) + 2;  // above every limit
            Gaps g;
            g.scatter = false;
            Operand<double> s(x.form, count, n, n, g), d(x.form, count, n, n, g);
            Operand<float> s32(x.form, count, n, n, g), d32(x.form, count, n, n, g);
            auto val = [&](int k, int r, int c) {
                // The whole first column is zero, so this matrix fails at its first pivot. Index
                // count / 2 lies in the middle one of three slices: 409 of 818 falls in 273 to
                // 545.
                if (k == count / 2 && c == 0) return 0.0;  // singular
                return (r == c ? 3.0 : 0.0) + std::sin(k * 0.1 + r * 1.7 + c * 0.3);
            };
            s.fill(val);
            s32.fill([&](int k, int r, int c) { return float(val(k, r, c)); });
            d.fill([](int, int, int) { return -1.0; });
            d32.fill([](int, int, int) { return -1.0f; });
            std::vector<int> piv(count * n, kPivotSentinel);
            QelResult st;
            {
                ScopedThreads t(3);
                st = x.bytes == 4 ? x.call(qt::desc(s32), piv.data(), qt::desc(d32), n, count)
                                  : x.call(qt::desc(s), piv.data(), qt::desc(d), n, count);
            }
            EXPECT_EQ(st, qelErrSingular) << x.name;
            // The expected split: the remainder goes one by one to the first slices. 818 matrices
            // give 273, 273 and 272; 2502 divide evenly into 834 each.
            const int chunk = count / 3, rem = count % 3;
            std::vector<std::vector<double>> before(count, std::vector<double>(n * n, -1.0));
            std::vector<std::vector<float>> before32(count, std::vector<float>(n * n, -1.0f));
            // Each slice is checked as if it were a call of its own. The status passed in is the
            // one that slice should have, because the call itself returns a single status for all
            // three.
            for (int t = 0, first = 0; t < 3; ++t) {
                const int len = chunk + (t < rem);
                bool failed = false;
                if (x.bytes == 4)
                    expectDecomp(x, s32, d32, before32, piv, n, first, len, t == 1 ? qelErrSingular : qelOk, &failed);
                else
                    expectDecomp(x, s, d, before, piv, n, first, len, t == 1 ? qelErrSingular : qelOk, &failed);
                EXPECT_EQ(failed, t == 1) << x.name << " slice " << t;
                first += len;
            }
        }
    }
}

// The solves split over threads equal one thread, bit for bit.
TEST(LU, ParallelSolvesEqualOneThread) {
    for (const auto& x : sols()) {
        if (x.sys == Sys::mv) continue;
        for (int n : {3, 4, 8}) {
            // Above the limit of 1700 at each order tested: at order 3, mva measures 3 * (3 +
            // 2002) = 6015 and mava 15015. Four threads do not divide 1001 evenly.
            const int count = 1001;
            const auto fac = factors<double>(n, x.sys == Sys::mava ? count : 1, 6);
            // Equal order and count give both calls the same right-hand sides, so a difference in
            // the solutions can come only from the split.
            SolveCall<double> one(x, n, count, fac, 1), many(x, n, count, fac, 1);
            {
                ScopedThreads t(1);
                ASSERT_EQ(one.run(), qelOk);
            }
            {
                ScopedThreads t(4);
                ASSERT_EQ(many.run(), qelOk);
            }
            for (int k = 0; k < count; ++k) ASSERT_EQ(qt::firstBitMismatch(one.sol(k), many.sol(k)), -1) << x.name;
        }
    }
}

// A split solve with one bad pivot entry in any slice is refused whole:
// the slices before it are not written either.
TEST(LUBackSubst, SplitRefusesABadPivotInAnySlice) {
    for (const auto& x : sols()) {
        // The exports of the other two groups have one set of pivots for the whole call, so no
        // slice could hold a bad entry of its own.
        if (x.sys != Sys::mava || x.bytes != 8) continue;
        const int n = 3, count = 4001;
        const auto fac = factors<double>(n, count, 6);
        // The first entry, one in system 2000 near the middle, and the last. With the late ones, a
        // slice that checked just its own pivots would let earlier slices write.
        for (int where : {0, count * n / 2 + 1, count * n - 1}) {
            SolveCall<double> c(x, n, count, fac, 0);
            // The order itself is the smallest value that is too large, since valid entries end at
            // n - 1.
            c.piv[where] = n;
            ScopedThreads t(4);
            qt::core::resetCounts();
            ASSERT_EQ(c.run(), qelErrBadSize) << x.name << " " << where;
            // One query confirms that the call passed the work limit and reached the decision to
            // split, so the refusal is not that of the small path.
            EXPECT_EQ(qt::core::threadQueries(), 1) << x.name;
            for (int k = 0; k < count; ++k)
                for (int i = 0; i < n; ++i) ASSERT_EQ(c.dst.at(k, i), -77) << x.name << " " << where;
        }
    }
}

// Pivot entries and solutions that end at the very end of a page.
TEST(LU, PageEnds) {
    for (int n : {2, 4, 7}) {
        std::vector<double> a(n * n), d(n * n);
        // Multiples of n + 1 are the diagonal positions of a row-major matrix, 0, 5, 10 and 15 at
        // order 4. They get the large value, and 0.01 * i keeps the entries distinct within each
        // group.
        for (int i = 0; i < n * n; ++i) a[i] = (i % (n + 1) == 0 ? 4.0 : 0.5) + 0.01 * i;
        // Sized to exactly n entries, so an access wider than the last pivot would cross the end
        // of the page.
        qt::PageTail piv(sizeof(int) * n);
        ASSERT_EQ(qelmLUDecomp_m_64f(a.data(), 8 * n, 8, piv.as<int>(), d.data(), 8 * n, 8, n), qelOk);
        // Room for three systems, so that the last one touches the page end in the array solve as
        // well.
        qt::PageTail x(sizeof(double) * n), pivs(sizeof(int) * n * 3);
        std::vector<double> b(n, 1.0);
        ASSERT_EQ(qelmLUBackSubst_mv_64f(d.data(), 8 * n, 8, piv.as<int>(), b.data(), 8, x.as<double>(), 8, n), qelOk);
        for (int k = 0; k < 3; ++k) std::memcpy(pivs.as<int>() + k * n, piv.as<int>(), sizeof(int) * n);
        std::vector<double> f3(3 * n * n), b3(3 * n, 1.0);
        qt::PageTail x3(sizeof(double) * n * 3);
        for (int k = 0; k < 3; ++k) std::memcpy(f3.data() + k * n * n, d.data(), sizeof(double) * n * n);
        ASSERT_EQ(qelmLUBackSubst_mava_64f(f3.data(), 8 * n * n, 8 * n, 8, pivs.as<int>(), b3.data(), 8 * n, 8,
                                           x3.as<double>(), 8 * n, 8, n, 3),
                  qelOk);
        // Compares the third system, whose solution ends the buffer. Exact equality is expected
        // because the single and the per-system solves use the same order of operations.
        for (int i = 0; i < n; ++i) EXPECT_EQ(x3.as<double>()[2 * n + i], x.as<double>()[i]);
    }
}

}  // namespace
