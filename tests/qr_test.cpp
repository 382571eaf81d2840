// QR decomposition through the exports: every form and type, square and tall,
// bit for bit against the reference with a buffer at the same address modulo
// 16, Q*R = A by residual, the named small cases, the threshold, failure
// residues, in place, check precedence, limits and the parallel split with
// its own scratch (and with an allocation that fails).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "qr_reference.h"
#include "scripted_core.h"
#include "typed_tables.h"

// The runtime allocator as the library sees it: counted, and made to fail on
// request. (Only built with LLVM's runtime; the other runtime's build uses the
// standard allocator.)
namespace {
// Atomic because the replacement allocator below may be entered from any thread of the runtime.
// The flag is raised around a single library call in the last test and stays false elsewhere.
std::atomic<bool> g_failAlloc{false};
// Counts requests, including the refused ones; the last test resets it right before the call it
// measures.
std::atomic<int> g_allocs{0};
}  // namespace
#if defined(KMP_VERSION_MAJOR)
// Defined with default visibility in the test program, so that dynamic symbol lookup can find this
// definition ahead of the one in the runtime library. It must keep C linkage and the exact name,
// or the runtime's own function is called and nothing is counted.
extern "C" __attribute__((visibility("default"))) void* kmp_malloc(size_t n) {
    using Fn = void* (*)(size_t);
    // RTLD_NEXT starts the search after this object, so the lookup finds the runtime's function
    // rather than this one, which would recurse without end. The static is initialised once, also
    // when several threads arrive together.
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "kmp_malloc"));
    // Counted before the failure check, so a refused request shows up as well.
    ++g_allocs;
    if (g_failAlloc) return nullptr;
    // Plain malloc serves when no later object defines the symbol.
    return real ? real(n) : std::malloc(n);
}
// Tells the last test that allocation failures really take effect, so its checks on the count and
// on the fallback buffer are compiled in.
#define QT_SCRIPTED_ALLOC 1
#endif

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::qr::Mat;

using Call = std::function<QelResult(const Desc& s, void* buf, const Desc& d, int w, int h, int count)>;
// One row for each exported function. The differing C signatures are hidden behind one Call, so a
// test can loop over all of them with the same arguments.
struct Export {
    std::string name;
    // False means that call ignores its count argument, so tests must pass a single matrix to such
    // a row.
    bool array;
    Form form;
    Call call;
};

// Expands to five rows for one element type: two for single matrices and three for arrays. The
// lambdas capture nothing and only unpack the descriptors into the argument order of their
// function. The buffer arrives as void* and is cast to T*, so a row taken from exportsOf<T> must
// be given a buffer of T.
#define QR_EXPORTS(T, tn)                                                                                          \
    Export{"m_" #tn, false, Form::S, [](const Desc& s, void* b, const Desc& d, int w, int h, int) {                \
               return qelmQRDecomp_m_##tn(QT_ARG_MAT_S(const T, s), static_cast<T*>(b),                            \
                                          QT_ARG_MAT_S(T, d), w, h);                                               \
           }},                                                                                                     \
        Export{"m_" #tn "_P", false, Form::P, [](const Desc& s, void* b, const Desc& d, int w, int h, int) {       \
                   return qelmQRDecomp_m_##tn##_P(QT_ARG_MAT_P(const T, s), static_cast<T*>(b),                    \
                                                  QT_ARG_MAT_P(T, d), w, h);                                       \
               }},                                                                                                 \
        Export{"ma_" #tn, true, Form::S, [](const Desc& s, void* b, const Desc& d, int w, int h, int c) {          \
                   return qelmQRDecomp_ma_##tn(QT_ARG_MARR_S(const T, s),                                          \
                                               static_cast<T*>(b), QT_ARG_MARR_S(T, d),                            \
                                               w, h, c);                                                           \
               }},                                                                                                 \
        Export{"ma_" #tn "_L", true, Form::L, [](const Desc& s, void* b, const Desc& d, int w, int h, int c) {     \
                   return qelmQRDecomp_ma_##tn##_L(QT_ARG_MARR_L(const T, s),                                      \
                                                   static_cast<T*>(b), QT_ARG_MARR_L(T, d), w, h, c);              \
               }},                                                                                                 \
        Export{"ma_" #tn "_P", true, Form::P, [](const Desc& s, void* b, const Desc& d, int w, int h, int c) {     \
            return qelmQRDecomp_ma_##tn##_P(QT_ARG_MARR_P(const T, s),                                             \
                                            static_cast<T*>(b), QT_ARG_MARR_P(T, d), w,                            \
                                            h, c);                                                                 \
        }}

// Makes exportsOf<T>() return the rows of T, so typed tests pick up both element types from the
// one macro.
QT_TYPED_TABLE(exportsOf, Export, QR_EXPORTS)
template <class T>
const Export& exportNamed(const std::string& name) {
    return qt::rowNamed(exportsOf<T>(), name);
}

// Preset of every destination element before a call; an element that still equals it afterwards
// was not written. The value is exact in float and double, so plain comparison works.
template <class T>
constexpr T kFill = T(-77);
constexpr double kBufFill = -55.0;

// Scratch buffers at a chosen offset (elements) from a 64-byte boundary, with
// guard elements around them.
template <class T>
struct Buffer {
    // Owns the memory that data points into. A copied Buffer would keep pointing into the
    // original's storage, so pass it by reference, as run does.
    std::vector<T> store;
    T* data;
    int n;
    // The 64 spare elements cover both guard zones at the worst alignment. For float, 8 elements
    // are skipped, up to 15 go to reaching the 64-byte boundary and up to 3 to the offset, so data
    // starts at most 26 elements in and at least 38 guards remain behind it.
    Buffer(int height, int offset) : store(std::size_t(height) + 64), n(height) {
        // Skipping 8 elements first leaves guards in front of data even when the storage already
        // starts on a boundary.
        auto p = reinterpret_cast<std::uintptr_t>(store.data() + 8);
        p = (p + 63) & ~std::uintptr_t{63};
        // The offset counts elements: 0 to 3 give addresses 0, 4, 8 and 12 modulo 16 for float,
        // but 0, 8, 0 and 8 for double.
        data = reinterpret_cast<T*>(p) + offset;
        // Fills the usable part too, which is what lets untouched() tell whether the library used
        // the buffer at all.
        std::fill(store.begin(), store.end(), T(kBufFill));
    }
    bool guardsIntact() const {
        // Elements in [data, data + n) are skipped, since the library may write there; everything
        // around them must still hold the fill value.
        for (const T* q = store.data(); q < store.data() + store.size(); ++q)
            if ((q < data || q >= data + n) && *q != T(kBufFill)) return false;
        return true;
    }
    // Stricter than guardsIntact(): the usable elements must be unchanged too. It shows that a
    // call needed no scratch or took it from elsewhere.
    bool untouched() const {
        return std::all_of(store.begin(), store.end(), [](T v) { return v == T(kBufFill); });
    }
};

// The same seed gives the same matrix, so tests can rebuild an input instead of storing it. Values
// are drawn as double and then narrowed, so float and double tests see the same numbers up to
// rounding.
template <class T>
Mat<T> randomMatrix(int h, int w, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    Mat<T> a(h, std::vector<T>(w));
    for (auto& r : a)
        for (auto& v : r) v = T(u(g));
    return a;
}

// What one call left behind. The matrices are read back whatever the status, so tests can also
// inspect copies, partial factors and objects that were not reached.
template <class T>
struct Outcome {
    QelResult status;
    std::vector<Mat<T>> out;
    bool guards;
};

// Lays the matrices out in the form of the export, calls it out of place and collects the result.
// All matrices must have the same shape and there must be at least one, because the sizes come
// from the first.
template <class T>
Outcome<T> run(const Export& x, const std::vector<Mat<T>>& mats, Buffer<T>& buf, Gaps gs, Gaps gd) {
    const int h = int(mats[0].size()), w = int(mats[0][0].size()), count = int(mats.size());
    // Source and destination get different guard values, so source padding copied into destination
    // padding does not pass for intact.
    gs.guard = 0xA7;
    gd.guard = 0x5C;
    Operand<T> src(x.form, count, h, w, gs), dst(x.form, count, h, w, gd);
    src.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    // Without this preset, elements the library skipped could not be told from written ones.
    dst.fill([&](int, int, int) { return kFill<T>; });
    Outcome<T> r;
    r.status = x.call(desc(src), buf.data, desc(dst), w, h, count);
    r.out.assign(count, Mat<T>(h, std::vector<T>(w)));
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) r.out[k][i][j] = dst.at(k, i, j);
    // Joins the checks of both operands and the scratch buffer, so one flag reports a write
    // outside any of the three.
    r.guards = src.guardsIntact() && dst.guardsIntact() && buf.guardsIntact();
    return r;
}

// Compares bit patterns, so +0 differs from -0 and equal NaN patterns match. The assertion returns
// from this helper alone; the calling test goes on. The result's size drives the loops, so want
// must be at least as large.
template <class T>
void expectSameBits(const Mat<T>& got, const Mat<T>& want, const std::string& what) {
    for (std::size_t i = 0; i < got.size(); ++i)
        for (std::size_t j = 0; j < got[i].size(); ++j)
            ASSERT_EQ(qt::bits(got[i][j]), qt::bits(want[i][j])) << what << " at " << i << "," << j;
}

Gaps dense() { return qt::dense(); }
// Spaces in elements, rows and objects plus a shift, so code that assumes packed data or ignores
// the shift reads or writes the wrong place.
Gaps gapped() {
    Gaps g;
    g.elem = 1;
    g.row = 1;
    g.obj = 2;
    g.shift = 1;
    return g;
}

// Height comes first here, while Call takes the width first; mixing them up turns 4x3 into a shape
// that is refused.
struct Shape {
    int h, w;
};
// Every shape has h >= w, because a width above the height is refused with qelErrSizeMismatch. The
// list mixes the trivial 1x1, small squares, larger squares and tall matrices.
const Shape kShapes[] = {{1, 1}, {2, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9},
                         {12, 12}, {17, 17}, {4, 3}, {6, 4}, {10, 3}, {20, 5}, {30, 2}, {11, 11}};

template <class T>
class QrTyped : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(QrTyped, Types);

// Every form, shape and buffer alignment: the reference's bits with a
// buffer at the same address modulo 16, the reference's final buffer, and
// Q*R = A.
TYPED_TEST(QrTyped, EveryFormAndShapeBitForBitAndByResidual) {
    using T = TypeParam;
    // Used as tol * height * 4: a float matrix of height 20 may differ by 2.4e-4 in an element, a
    // double one by 8e-13.
    const double tol = sizeof(T) == 4 ? 3e-6 : 1e-14;
    for (const Export& x : exportsOf<T>())
        for (const Shape& s : kShapes)
            for (int offset : {0, 1, 2, 3}) {
                const int count = x.array ? 3 : 1;
                std::vector<Mat<T>> mats;
                // The seed includes k, so neighbouring objects differ and a result stored at the
                // wrong object is noticed. For 5x5 the seeds are 535, 536 and 537.
                for (int k = 0; k < count; ++k) mats.push_back(randomMatrix<T>(s.h, s.w, 100 * s.h + 7 * s.w + k));
                // Both buffers share the offset because the bits of a factor can depend on the
                // scratch address modulo 16; with different offsets a correct result could fail
                // the comparison.
                Buffer<T> buf(s.h, offset), refBuf(s.h, offset);
                // Odd offsets run with gaps and even ones packed, which covers both layouts
                // without another loop.
                const Outcome<T> r = run(x, mats, buf, offset % 2 ? gapped() : dense(), offset % 2 ? gapped() : dense());
                SCOPED_TRACE(x.name + " " + std::to_string(s.h) + "x" + std::to_string(s.w) + " offset " +
                             std::to_string(offset));
                ASSERT_EQ(r.status, qelOk);
                EXPECT_TRUE(r.guards);
                for (int k = 0; k < count; ++k) {
                    Mat<T> want;
                    // Reuses refBuf for each object, so after the loop it holds the scratch of the
                    // last one, just as buf does after the library's call.
                    ASSERT_EQ(qt::qr::factor(mats[k], want, refBuf.data), qelOk);
                    expectSameBits(r.out[k], want, "object " + std::to_string(k));
                    // Multiplies the factor back together, a check that does not rest on the
                    // reference's factorisation being right.
                    const auto qr = qt::qr::rebuild(r.out[k]);
                    for (int i = 0; i < s.h; ++i)
                        for (int j = 0; j < s.w; ++j)
                            EXPECT_NEAR(double(qr[i][j]), double(mats[k][i][j]), tol * s.h * 4);
                }
                // A 1x1 matrix needs no reflection, so its buffer must stay as it was. For all
                // other shapes the whole scratch left behind must match the reference.
                if (s.h * s.w > 1)
                    for (int i = 0; i < s.h; ++i) EXPECT_EQ(qt::bits(buf.data[i]), qt::bits(refBuf.data[i])) << i;
                else
                    EXPECT_TRUE(buf.untouched());
            }
}

TYPED_TEST(QrTyped, NamedSmallCases) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        struct Case {
            Mat<T> a;
            Mat<T> want;
            std::vector<T> buffer;  // empty: untouched
        };
        // Column (3, 4) has norm 5 and R takes the opposite sign of the leading element, so R =
        // -5. The divisor is 3 + 5 = 8 and the stored vector element 4 / 8 = 0.5, its leading 1
        // appearing in the buffer alone. With -3 the signs flip: R = 5 and 4 / -8 = -0.5. A
        // leading 0 counts as negative, so (0, 1) gives R = 1 and -1.
        const Case cases[] = {
            {{{3}, {4}}, {{-5}, {0.5}}, {1, 0.5}},
            {{{-3}, {4}}, {{5}, {-0.5}}, {1, -0.5}},
            {{{0}, {1}}, {{1}, {-1}}, {1, -1}},
            {{{0}}, {{0}}, {}},
            {{{-2.5}}, {{-2.5}}, {}},
        };
        for (const Case& c : cases) {
            Buffer<T> buf(int(c.a.size()), 0);
            // Array exports get an array of one here, so the same expectations hold for every row.
            const Outcome<T> r = run(x, {c.a}, buf, dense(), dense());
            ASSERT_EQ(r.status, qelOk) << x.name;
            expectSameBits(r.out[0], c.want, x.name);
            if (c.buffer.empty()) {
                EXPECT_TRUE(buf.untouched());
            } else {
                for (std::size_t i = 0; i < c.buffer.size(); ++i) EXPECT_EQ(buf.data[i], c.buffer[i]) << x.name;
            }
        }
        // the last column of a square matrix is never tested
        Buffer<T> buf(2, 0);
        // The first reflection has norm sqrt(2) and vector element 1 / (1 + sqrt(2)) = 0.41421356.
        // It takes the second column to (-sqrt(2), 0), so R(1, 1) is 0 and the call still
        // succeeds.
        const Outcome<T> r = run(x, {Mat<T>{{1, 1}, {1, 1}}}, buf, dense(), dense());
        ASSERT_EQ(r.status, qelOk);
        EXPECT_NEAR(double(r.out[0][0][0]), -1.41421356, 1e-6);
        EXPECT_NEAR(double(r.out[0][0][1]), -1.41421356, 1e-6);
        EXPECT_NEAR(double(r.out[0][1][0]), 0.41421356, 1e-6);
        EXPECT_EQ(r.out[0][1][1], T(0));
    }
}

// |s| < eps fails, |s| = eps passes; a zero column leaves the copy and an
// untouched buffer. A second column holding 1 keeps the matrix at scale 1.
TYPED_TEST(QrTyped, ZeroDivisorThresholdAndResidue) {
    using T = TypeParam;
    // column sums of squares exactly eps, and eps / 2
    const Mat<T> atEps = sizeof(T) == 4 ? Mat<T>{{T(0x1p-12), 1}, {T(0x1p-12), 0}, {0, 1}}
                                        : Mat<T>{{T(0x1p-26), 1}, {0, 0}, {0, 1}};
    // For float one element of 2^-12 gives 2^-24, half of 2^-23. For double two elements of 2^-27
    // give 2 * 2^-54 = 2^-53, half of 2^-52. Powers of two keep the sums exact, so the cases sit
    // precisely on their side of the limit.
    const Mat<T> below = sizeof(T) == 4 ? Mat<T>{{T(0x1p-12), 1}, {0, 0}, {0, 1}}
                                        : Mat<T>{{T(0x1p-27), 1}, {T(0x1p-27), 0}, {0, 1}};
    for (const Export& x : exportsOf<T>()) {
        struct Case {
            Mat<T> a;
            QelResult want;
        };
        // The NaN case passes because a comparison with NaN is false, so the sum does not count as
        // below the threshold. Its output is not examined, only its status.
        const Case cases[] = {
            {atEps, qelOk},
            {below, qelErrZeroDivisor},
            {{{0}, {0}, {0}}, qelErrZeroDivisor},
            {{{std::numeric_limits<T>::quiet_NaN()}, {1}}, qelOk},
        };
        for (const Case& c : cases) {
            Buffer<T> buf(int(c.a.size()), 0);
            const Outcome<T> r = run(x, {c.a}, buf, gapped(), gapped());
            EXPECT_EQ(r.status, c.want) << x.name;
            if (c.want != qelOk) {
                // The refusal happens at the first column, before any element is reduced, so the
                // destination equals the source.
                expectSameBits(r.out[0], c.a, x.name + " copy");
                EXPECT_TRUE(buf.untouched());
            }
        }
    }
    // 1e-4 squared is below 2^-23 but not below 2^-52
    Buffer<T> buf(2, 0);
    const Outcome<T> r = run(exportNamed<T>(sizeof(T) == 4 ? "m_32f" : "m_64f"), {Mat<T>{{T(1e-4), 1}, {0, 0}}}, buf,
                             dense(), dense());
    EXPECT_EQ(r.status, sizeof(T) == 4 ? qelErrZeroDivisor : qelOk);
}

// A failure at step 1: rows and vector of step 0 final, the rest partly
// reduced, exactly as the reference leaves it; arrays stop there.
TYPED_TEST(QrTyped, FailuresStopWhereTheyOccur) {
    using T = TypeParam;
    // One thread makes the array run strictly in order. With a split, objects after the failing
    // one could be finished by another thread, and the check on unwritten objects would not hold.
    qt::core::ScopedThreads one(1);
    for (const Export& x : exportsOf<T>()) {
        Mat<T> bad = randomMatrix<T>(5, 3, 3);
        // Doubling is exact. The first reflection maps both columns onto the first axis, so below
        // row 0 the second column keeps nothing but rounding noise, far under the threshold.
        for (int i = 0; i < 5; ++i) bad[i][1] = T(2) * bad[i][0];  // column 1 dependent: vanishes at step 1
        Buffer<T> buf(5, 0), refBuf(5, 0);
        Mat<T> want;
        // The reference must fail as well, otherwise there would be no partial factor to compare
        // with.
        ASSERT_EQ(qt::qr::factor(bad, want, refBuf.data), qelErrZeroDivisor);
        std::vector<Mat<T>> mats = {bad};
        if (x.array) {
            mats = {randomMatrix<T>(5, 3, 1), randomMatrix<T>(5, 3, 2), bad, randomMatrix<T>(5, 3, 4),
                    randomMatrix<T>(5, 3, 5)};
            // Only the first column is cleared. It fails at step 0, so object 2 must come out as a
            // plain copy although its other columns are regular.
            for (auto& v : mats[2]) v[0] = T(0);  // zero first column: a copy
        }
        const Outcome<T> r = run(x, mats, buf, gapped(), gapped());
        ASSERT_EQ(r.status, qelErrZeroDivisor) << x.name;
        EXPECT_TRUE(r.guards);
        if (!x.array) {
            expectSameBits(r.out[0], want, x.name + " partial");
            continue;
        }
        // Objects before the failing one are complete factors, even though the call as a whole
        // reports an error.
        for (int k : {0, 1}) {
            Mat<T> f;
            ASSERT_EQ(qt::qr::factor(mats[k], f, refBuf.data), qelOk);
            expectSameBits(r.out[k], f, x.name);
        }
        expectSameBits(r.out[2], mats[2], x.name + " copy");
        // Objects after the failing one must not even be copied.
        for (int k : {3, 4})
            for (const auto& row : r.out[k])
                for (T v : row) EXPECT_EQ(v, kFill<T>) << x.name;
    }
}

// At scale 2^-40 too: the scale of a matrix reduced in place is that of the
// source, not of the factor overwriting it.
TYPED_TEST(QrTyped, InPlace) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>())
        for (const Shape& s : {Shape{3, 3}, Shape{7, 7}, Shape{9, 4}})
            for (int e : {0, -40}) {
            const int count = x.array ? 2 : 1;
            std::vector<Mat<T>> mats;
            for (int k = 0; k < count; ++k) {
                mats.push_back(randomMatrix<T>(s.h, s.w, 9 + k));
                // Multiplying by a power of two is exact here, so the reduced scale adds no
                // rounding of its own.
                for (auto& row : mats.back())
                    for (T& v : row) v = std::ldexp(v, e);
            }
            Buffer<T> buf(s.h, 0), refBuf(s.h, 0);
            // A single operand serves as source and destination, with gaps, so each factor
            // overwrites its own input.
            Operand<T> m(x.form, count, s.h, s.w, gapped());
            m.fill([&](int k, int r, int c) { return mats[k][r][c]; });
            ASSERT_EQ(x.call(desc(m), buf.data, desc(m), s.w, s.h, count), qelOk);
            for (int k = 0; k < count; ++k) {
                Mat<T> want, got(s.h, std::vector<T>(s.w));
                // Takes the saved copy, because m no longer holds the source after the call.
                ASSERT_EQ(qt::qr::factor(mats[k], want, refBuf.data), qelOk);
                for (int i = 0; i < s.h; ++i)
                    for (int j = 0; j < s.w; ++j) got[i][j] = m.at(k, i, j);
                expectSameBits(got, want, x.name + " scale 2^" + std::to_string(e));
            }
            }
}

// ---- the scale rule ------------------------------------------------------------

// Matrices whose largest magnitude lies in [1, 2), so that every scale 2^e
// below 1 is judged as scale 1: regular ones (nearly diagonal, graded,
// clustered) and one with a zero column (not the last of a square matrix).
enum class Kind { NearlyDiagonal, Graded, Clustered, ZeroColumn };
const Kind kKinds[] = {Kind::NearlyDiagonal, Kind::Graded, Kind::Clustered, Kind::ZeroColumn};

// Builds one matrix of the given kind; the same seed gives the same matrix. Each kind keeps at
// least one element in [1, 2) and none at 2 or above, which the tests on scales rely on.
template <class T>
Mat<T> kindOf(Kind kind, int h, int w, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat<T> a(h, std::vector<T>(w));
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            // v lies in [-1, 1), so the diagonal falls in 1.25 to 1.75 and the rest stays within
            // 1e-3. Drawing v for every element keeps the random sequence the same for all kinds.
            const double v = u(g), d = i == j ? 1.5 + 0.25 * v : 1e-3 * v;
            double x = d;
            // The integer division rounds toward zero: element (2, 2) becomes 1.5 * 2^-2 = 0.375,
            // while (0, 1) keeps exponent 0 and (1, 2) gets -1.
            if (kind == Kind::Graded) x = std::ldexp(i == j ? 1.5 : 0.5 * v, -(i + j) / 2);
            // Diagonal elements lie in 1 to 1.5 and the others in 1 to 1.1, so the columns are
            // almost parallel but not dependent.
            if (kind == Kind::Clustered) x = 1.0 + (i == j ? 0.5 : 0.1) * std::fabs(v);
            // Picks column 0 for width 2 and column 1 for widths 3 and 4. For width 2 and up this
            // is before the last column, which in a square matrix is not tested and would not be
            // refused.
            if (kind == Kind::ZeroColumn && j == (w - 1) / 2) x = 0.0;
            a[i][j] = T(x);
        }
    return a;
}

// At every scale 2^-40 to 1, in every form (the arrays long enough for the
// lanes): the status of scale 1 and its factor, R times the scale and the
// reflection vectors unchanged, bit for bit.
TYPED_TEST(QrTyped, PowerOfTwoScalesDecideAsScaleOne) {
    using T = TypeParam;
    const Shape shapes[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {8, 8}, {6, 4}, {10, 3}};
    for (const Export& x : exportsOf<T>())
        for (const Shape& s : shapes)
            for (Kind kind : kKinds)
                for (bool contig : {true, false}) {
                    const int count = x.array ? 9 : 1;
                    const Gaps g = contig ? dense() : gapped();
                    const Mat<T> a = kindOf<T>(kind, s.h, s.w, 3 * s.h + s.w + int(kind));
                    Buffer<T> buf(s.h, 0);
                    // The result at scale 1 is the yardstick for all forty smaller scales below.
                    const Outcome<T> one = run(x, std::vector<Mat<T>>(count, a), buf, g, g);
                    SCOPED_TRACE(x.name + " " + std::to_string(s.h) + "x" + std::to_string(s.w) + " kind " +
                                 std::to_string(int(kind)) + " contig " + std::to_string(contig));
                    ASSERT_EQ(one.status, kind == Kind::ZeroColumn ? qelErrZeroDivisor : qelOk);
                    for (int e = -1; e >= -40; --e) {
                        // Starts from the original each time, so e is the total exponent and not a
                        // step from the previous scale.
                        Mat<T> b = a;
                        for (auto& row : b)
                            for (T& v : row) v = std::ldexp(v, e);
                        const Outcome<T> r = run(x, std::vector<Mat<T>>(count, b), buf, g, g);
                        ASSERT_EQ(r.status, one.status) << "scale 2^" << e;
                        EXPECT_TRUE(r.guards);
                        // After a refusal the equal status and the intact guards are all that is
                        // compared.
                        if (r.status != qelOk) continue;
                        for (int k = 0; k < count; ++k)
                            for (int i = 0; i < s.h; ++i)
                                for (int j = 0; j < s.w; ++j) {
                                    // On and above the diagonal sits R, which grows with the
                                    // matrix; below it sit the vectors, which are ratios. Column
                                    // (3, 4) reduces to -5 and 0.5, and half of it, (1.5, 2), to
                                    // -2.5 and 0.5.
                                    const T want = i <= j ? std::ldexp(one.out[k][i][j], e) : one.out[k][i][j];
                                    ASSERT_EQ(qt::bits(r.out[k][i][j]), qt::bits(want))
                                        << "scale 2^" << e << " object " << k << " at " << i << "," << j;
                                }
                    }
                }
}

// 1e-4 times a diagonally dominant 4x4 (and 1e-12 times one of order 7) is
// factored in 32f; a zero column is refused at every power of ten; a sum of
// squares below the normal range is refused whatever the scale.
TYPED_TEST(QrTyped, NamedScaleCases) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        for (const auto& [n, f] : {std::pair{4, 1e-4}, std::pair{7, 1e-12}}) {
            Mat<T> a = randomMatrix<T>(n, n, 11);
            // Adding 4 puts the diagonal between 2 and 6 before scaling. The sum and product are
            // formed in double and narrowed once, so the small factor costs no extra accuracy.
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a[i][j] = T(f * (double(a[i][j]) + (i == j ? 4.0 : 0.0)));
            Buffer<T> buf(n, 0);
            EXPECT_EQ(run(x, {a}, buf, dense(), dense()).status, qelOk) << x.name << " order " << n;
        }
        for (int k = 0; k <= 30; k += 3) {
            const T p = T(std::pow(10.0, -k));
            Buffer<T> buf(3, 0);
            // The middle column is zero and is reached after a regular first column, so the
            // refusal comes at the second step. Down to 1e-30 the entries are still normal floats,
            // so it is not caused by vanishing input.
            const Mat<T> a = {{p, 0, 0}, {0, 0, p}, {p, 0, p}};
            EXPECT_EQ(run(x, {a}, buf, dense(), dense()).status, qelErrZeroDivisor) << x.name << " 1e-" << k;
        }
        // For float the square is 2^-140, under the smallest normal number 2^-126; for double it
        // is 2^-1060, under 2^-1022.
        const T tiny = std::ldexp(T(1), sizeof(T) == 4 ? -70 : -530);  // squares below the normal range
        Buffer<T> buf(2, 0);
        EXPECT_EQ(run(x, {Mat<T>{{tiny, 0}, {0, tiny}}}, buf, dense(), dense()).status, qelErrZeroDivisor) << x.name;
    }
}

// Matrices scaled by powers of two across the range, also with graded
// columns: either a failing status or a factor with Q*R = A column by
// column. From scale 1 up the status is qelOk, and the factor is the one of
// scale 1 with R times the scale. Near the largest number the reflected
// column itself (alpha, t) would overflow.
TYPED_TEST(QrTyped, PowerOfTwoScaledMatricesFactorOrFail) {
    using T = TypeParam;
    const bool f32 = sizeof(T) == 4;
    const long double tol = f32 ? 2e-6L : 4e-15L;  // times the height
    // The listed extra exponents surround the points where squares leave the range, 2^64 for float
    // and 2^512 for double, and then go up close to the largest number.
    const std::vector<int> exps =
        f32 ? qt::qr::scaleExponents(100, 5, {62, 63, 64, 65, 66, 120, 124})
            : qt::qr::scaleExponents(900, 45, {510, 511, 512, 513, 514, 1019, 1020});
    const Shape shapes[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {6, 4}, {10, 3}};
    // Counts successes at very large scales. Refused matrices are skipped below, so without this
    // count the test could say nothing about them.
    int scaledOk = 0;
    for (const Export& x : exportsOf<T>())
        for (const Shape& s : shapes)
            for (int grade : {0, -3}) {
                // Does not depend on the exponent, so for one shape and grade all matrices differ
                // in scale alone and can be compared with the one at scale 1.
                const unsigned seed = 31 * s.h + s.w;
                Buffer<T> buf(s.h, 0);
                const Outcome<T> one = run(x, {qt::qr::scaledMatrix<T>(s.h, s.w, seed, 0, grade)}, buf, dense(), dense());
                for (int e : exps) {
                    const Mat<T> a = qt::qr::scaledMatrix<T>(s.h, s.w, seed, e, grade);
                    const Outcome<T> r = run(x, {a}, buf, gapped(), dense());
                    SCOPED_TRACE(x.name + " " + std::to_string(s.h) + "x" + std::to_string(s.w) + " grade " +
                                 std::to_string(grade) + " scale 2^" + std::to_string(e));
                    // Graded columns and scales below 1 may be refused; for these the test merely
                    // demands that a reported success is a true factor.
                    if (grade == 0 && e >= 0) ASSERT_EQ(r.status, qelOk);
                    if (r.status != qelOk) continue;
                    if (e > (f32 ? 60 : 508)) ++scaledOk;
                    EXPECT_LE(qt::qr::columnResidual(a, r.out[0]), tol * s.h);
                    if (one.status != qelOk || grade != 0) continue;
                    const Mat<T>& f1 = one.out[0];
                    for (int j = 0; j < s.w; ++j) {
                        // Sums the squares of column j of R at scale 1. As Q keeps lengths, this
                        // is the squared norm of the source column and gives the error of its R
                        // elements a natural unit.
                        long double n = 0;
                        for (int i = 0; i <= j; ++i) n += (long double)f1[i][j] * f1[i][j];
                        for (int i = 0; i < s.h; ++i) {
                            const bool inR = i <= j;
                            // The scale is taken out of R in long double, so undoing it adds no
                            // rounding in T. Vector elements carry no scale and are compared as
                            // they are.
                            const long double got = inR ? std::ldexp((long double)r.out[0][i][j], -e) : r.out[0][i][j];
                            // R elements are judged relative to the norm of their column, vector
                            // elements by an absolute bound with factor 4.
                            EXPECT_LE(std::fabs(got - f1[i][j]), tol * s.h * (inR ? std::sqrt(n) : 4)) << i << "," << j;
                        }
                    }
                }
            }
    EXPECT_GT(scaledOk, 0);
}

// A column of norm close to the largest number: alpha and t of the first
// reflection overflow, R(0, 0) does not.
TYPED_TEST(QrTyped, ColumnNearTheLargestNumber) {
    using T = TypeParam;
    // With M the largest number, big is 0.444 M and half 0.296 M. Column (big, big, half) has norm
    // 0.695 M, which fits, but big plus the norm is 1.139 M and does not. The 2x2 case gives 0.629
    // M and 1.073 M.
    const T big = std::numeric_limits<T>::max() / T(2.25), half = big / T(1.5);
    const Mat<T> a = {{big, half}, {big, -half}, {half, T(0)}};
    const Mat<T> sq = {{big, half}, {big, -half}};
    for (const Export& x : exportsOf<T>())
        for (const Mat<T>& m : {a, sq}) {
            Buffer<T> buf(int(m.size()), 1);
            const Outcome<T> r = run(x, {m}, buf, dense(), gapped());
            ASSERT_EQ(r.status, qelOk) << x.name;
            long double n = 0;
            // Needs long double with a wider exponent range than T, since the square of big is far
            // beyond the range of T.
            for (const auto& row : m) n += (long double)row[0] * row[0];
            // The leading element is positive, so R(0, 0) is negative and the minus sign brings
            // the ratio to +1.
            EXPECT_NEAR(double(-r.out[0][0][0] / std::sqrt(n)), 1.0, 1e-6) << x.name;
            EXPECT_LE(qt::qr::columnResidual(m, r.out[0]), sizeof(T) == 4 ? 1e-6L : 1e-15L) << x.name;
        }
}

// Scaled matrices split over threads give the bits of one thread.
TYPED_TEST(QrTyped, ScaledArraysSplitEqualsOneThread) {
    using T = TypeParam;
    const int e = sizeof(T) == 4 ? 100 : 900;
    std::vector<Mat<T>> mats;
    // Thirteen seeds and three exponents vary from object to object, so a slice written to the
    // wrong place is noticed. Height 5 keeps the bits independent of where a thread's scratch
    // lies.
    for (int k = 0; k < 301; ++k) mats.push_back(qt::qr::scaledMatrix<T>(5, 5, 70 + k % 13, e - k % 3));
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        Buffer<T> b1(5, 0), b3(5, 0);
        Outcome<T> one, three;
        {
            // The setting lasts for the enclosing block, so the two runs differ in nothing but the
            // thread count.
            qt::core::ScopedThreads t(1);
            one = run(x, mats, b1, dense(), dense());
        }
        {
            qt::core::ScopedThreads t(3);
            three = run(x, mats, b3, dense(), dense());
        }
        ASSERT_EQ(one.status, qelOk);
        ASSERT_EQ(three.status, qelOk);
        for (int k = 0; k < 301; ++k) {
            expectSameBits(three.out[k], one.out[k], x.name);
            // Equal bits alone would also hold for two equally wrong results, so the factor is
            // checked against its source as well.
            ASSERT_LE(qt::qr::columnResidual(mats[k], one.out[k]), sizeof(T) == 4 ? 1e-5L : 2e-14L) << x.name;
        }
    }
}

TEST(Qr, CheckPrecedence) {
    // The first elements of m and buf are markers; they are read again at the end to show that
    // refused calls wrote nothing.
    float m[64] = {3, 4}, buf[8] = {-1, -1};
    const float* pm[4] = {m, m + 1, m + 2, m + 3};
    float* wm[4] = {m, m + 1, m + 2, m + 3};
    struct Case {
        const char* what;
        QelResult got, want;
    };
    // All calls run while this table is being built, before the first expectation. Many of them
    // break several rules at once, and the expected code shows which is tested first: null
    // pointer, count, size, stride, shift, then width above height. The row "ma_P count" has a bad
    // count, size, stride and shift and must report the count.
    const Case cases[] = {
        {"null buffer", qelmQRDecomp_m_32f(m, 4, 4, nullptr, m, 4, 4, 1, 2), qelErrNullPointer},
        {"null before size", qelmQRDecomp_m_32f(m, 4, 4, buf, nullptr, 4, 4, 0, 2), qelErrNullPointer},
        {"width 0", qelmQRDecomp_m_32f(m, 4, 4, buf, m, 4, 4, 0, 2), qelErrBadSize},
        {"height 0 before stride", qelmQRDecomp_m_32f(m, 2, 4, buf, m, 4, 4, 1, 0), qelErrBadSize},
        {"row stride 6", qelmQRDecomp_m_32f(m, 6, 4, buf, m, 4, 4, 1, 2), qelErrBadStride},
        {"stride before mismatch", qelmQRDecomp_m_32f(m, 4, 4, buf, m, 4, 2, 3, 2), qelErrBadStride},
        {"width above height", qelmQRDecomp_m_32f(m, 8, 4, buf, m, 8, 4, 2, 1), qelErrSizeMismatch},
        {"P shift before mismatch", qelmQRDecomp_m_32f_P(pm, -4, buf, wm, 0, 2, 1), qelErrBadShift},
        {"P mismatch", qelmQRDecomp_m_32f_P(pm, 0, buf, wm, 0, 2, 1), qelErrSizeMismatch},
        {"P null", qelmQRDecomp_m_32f_P(pm, 0, nullptr, wm, 0, 1, 2), qelErrNullPointer},
        {"64f stride 4", qelmQRDecomp_m_64f(reinterpret_cast<double*>(m), 8, 4, reinterpret_cast<double*>(buf),
                                            reinterpret_cast<double*>(m), 8, 8, 1, 2), qelErrBadStride},
        {"ma count before size", qelmQRDecomp_ma_32f(m, 8, 4, 4, buf, m, 8, 4, 4, 0, 2, 0), qelErrBadCount},
        {"ma null before count", qelmQRDecomp_ma_32f(m, 8, 4, 4, nullptr, m, 8, 4, 4, 1, 2, 0), qelErrNullPointer},
        {"ma size", qelmQRDecomp_ma_32f(m, 8, 4, 4, buf, m, 8, 4, 4, 1, 0, 1), qelErrBadSize},
        {"ma obj stride", qelmQRDecomp_ma_32f(m, 8, 4, 4, buf, m, 0, 4, 4, 1, 2, 1), qelErrBadStride},
        {"ma mismatch last", qelmQRDecomp_ma_32f(m, 8, 4, 4, buf, m, 8, 4, 4, 2, 1, 1), qelErrSizeMismatch},
        {"ma_L stride before shift", qelmQRDecomp_ma_32f_L(pm, -4, 4, 4, buf, wm, 0, 4, 2, 2, 1, 1), qelErrBadStride},
        {"ma_L shift before mismatch", qelmQRDecomp_ma_32f_L(pm, -4, 4, 4, buf, wm, 0, 4, 4, 2, 1, 1), qelErrBadShift},
        {"ma_L mismatch", qelmQRDecomp_ma_32f_L(pm, 0, 4, 4, buf, wm, 0, 4, 4, 2, 1, 1), qelErrSizeMismatch},
        {"ma_P stride before shift", qelmQRDecomp_ma_32f_P(pm, -4, 8, buf, wm, 0, 6, 1, 2, 1), qelErrBadStride},
        {"ma_P shift", qelmQRDecomp_ma_32f_P(pm, -4, 8, buf, wm, 0, 8, 1, 2, 1), qelErrBadShift},
        {"ma_P mismatch", qelmQRDecomp_ma_32f_P(pm, 0, 8, buf, wm, 0, 8, 2, 1, 1), qelErrSizeMismatch},
        {"ma_P count", qelmQRDecomp_ma_32f_P(pm, -4, 6, buf, wm, 0, 6, 0, 0, 0), qelErrBadCount},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // Source and destination overlap in m, so even a plain copy by a refused call could show here.
    EXPECT_EQ(m[0], 3.0f);
    EXPECT_EQ(m[1], 4.0f);
    EXPECT_EQ(buf[0], -1.0f);
    EXPECT_EQ(buf[1], -1.0f);
}

TEST(Qr, WorkLimits) {
    struct Limit {
        const char* name;
        int n, atLimit;
    };
    // Each row gives the order of the square matrices and the largest count that still runs on the
    // calling thread. For ma_32f, 155 matrices use the caller's buffer and ask for no thread
    // count; 156 leave the buffer alone and ask once.
    const Limit limits[] = {{"ma_32f", 3, 155}, {"ma_32f_L", 3, 100}, {"ma_32f_P", 3, 100},
                            {"ma_64f", 4, 87},  {"ma_64f_L", 4, 56},  {"ma_64f_P", 4, 56}};
    for (const Limit& l : limits)
        for (bool contig : {true, false})
            for (int count : {l.atLimit, l.atLimit + 1}) {
                // More than one thread must be on offer, or the larger count would have no reason
                // to split.
                qt::core::ScopedThreads threads(4);
                // Reset for every combination, because the expectation below is about a single
                // call.
                qt::core::resetCounts();
                const std::string name = l.name;
                QelResult s;
                // The element type is read from the name, since buffer, matrices and table row
                // must all be of the same T.
                if (name.find("32f") != std::string::npos) {
                    Buffer<float> buf(l.n, 0);
                    s = run(exportNamed<float>(name), std::vector<Mat<float>>(count, randomMatrix<float>(l.n, l.n, 1)),
                            buf, contig ? dense() : gapped(), contig ? dense() : gapped()).status;
                    EXPECT_EQ(buf.untouched(), count > l.atLimit) << name;  // forked path: caller's buffer unused
                } else {
                    Buffer<double> buf(l.n, 0);
                    s = run(exportNamed<double>(name), std::vector<Mat<double>>(count, randomMatrix<double>(l.n, l.n, 1)),
                            buf, contig ? dense() : gapped(), contig ? dense() : gapped()).status;
                    EXPECT_EQ(buf.untouched(), count > l.atLimit) << name;
                }
                ASSERT_EQ(s, qelOk);
                // A call within the limit must not even ask for the number of threads.
                EXPECT_EQ(qt::core::threadQueries(), count > l.atLimit ? 1 : 0) << name << " " << count;
            }
}

// Heights up to 8 keep c unblocked, so a split gives the single thread's bits;
// taller ones are checked against the reference by residual only (each
// thread's scratch address decides the blocking).
TYPED_TEST(QrTyped, ParallelSplitEqualsOneThread) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        // 13x6 is the one shape taller than 8 and so the one that takes the residual branch below.
        for (const Shape& s : {Shape{4, 4}, Shape{8, 5}, Shape{13, 6}})
            for (int count : {301, 302}) {
                std::vector<Mat<T>> mats;
                // The matrices repeat after 17, so most objects at the same place in different
                // slices still differ.
                for (int k = 0; k < count; ++k) mats.push_back(randomMatrix<T>(s.h, s.w, 500 + k % 17));
                Buffer<T> b1(s.h, 0), b3(s.h, 0);
                Outcome<T> one, three;
                {
                    qt::core::ScopedThreads t(1);
                    one = run(x, mats, b1, dense(), dense());
                }
                {
                    qt::core::ScopedThreads t(3);
                    qt::core::resetCounts();
                    three = run(x, mats, b3, dense(), dense());
                    // The library must ask once per call and split by that one answer.
                    EXPECT_EQ(qt::core::threadQueries(), 1);
                }
                ASSERT_EQ(one.status, qelOk);
                ASSERT_EQ(three.status, qelOk);
                // Threads work in scratch of their own, as sharing the caller's buffer would let
                // them overwrite each other's vectors.
                EXPECT_TRUE(b3.untouched()) << x.name;
                for (int k = 0; k < count; ++k) {
                    if (s.h <= 8) {
                        expectSameBits(three.out[k], one.out[k], x.name);
                    } else {
                        const auto qr = qt::qr::rebuild(three.out[k]);
                        for (int i = 0; i < s.h; ++i)
                            for (int j = 0; j < s.w; ++j)
                                ASSERT_NEAR(double(qr[i][j]), double(mats[k][i][j]), sizeof(T) == 4 ? 1e-4 : 1e-12);
                    }
                }
                // a failing matrix in the middle slice: the other slices complete
                mats[count / 2] = Mat<T>(s.h, std::vector<T>(s.w, T(0)));
                qt::core::ScopedThreads t(3);
                Buffer<T> bf(s.h, 0);
                const Outcome<T> r = run(x, mats, bf, dense(), dense());
                // A failure in one slice must become the status of the whole call, although the
                // other slices finished normally.
                EXPECT_EQ(r.status, qelErrZeroDivisor);
                if (s.h <= 8) {
                    // The first and last objects belong to the outer slices, which must not be cut
                    // short by the failure in the middle.
                    expectSameBits(r.out[0], one.out[0], x.name);
                    expectSameBits(r.out[count - 1], one.out[count - 1], x.name);
                }
                // The object right after the failing one is in the same slice, which stops at the
                // failure, so it keeps the fill value.
                EXPECT_EQ(r.out[count / 2 + 1][0][0], kFill<T>);
            }
    }
}

// The scratch block cannot be had: the call runs on the calling thread with
// the caller's buffer and gives the single thread's bits.
TYPED_TEST(QrTyped, FailingAllocationFallsBackToTheCallingThread) {
    using T = TypeParam;
    for (const Export& x : exportsOf<T>()) {
        if (!x.array) continue;
        std::vector<Mat<T>> mats;
        for (int k = 0; k < 200; ++k) mats.push_back(randomMatrix<T>(12, 12, 900 + k));
        // Both buffers sit at offset 1 because height 12 is above 8, where the scratch address
        // decides the blocking; equal bits can be expected only from equal addresses modulo 16.
        Buffer<T> b1(12, 1), bf(12, 1);
        Outcome<T> one, failed;
        {
            qt::core::ScopedThreads t(1);
            one = run(x, mats, b1, dense(), dense());
        }
        {
            // Offers four threads, so the call wants to split and has to request scratch memory.
            qt::core::ScopedThreads t(4);
            // Raised after the operands' thread setting is in place and lowered straight after the
            // call, so allocations of later runs succeed again.
            g_failAlloc = true;
            g_allocs = 0;
            failed = run(x, mats, bf, dense(), dense());
            g_failAlloc = false;
        }
        // Holds in either build: where the allocator is not replaced, the flag has no effect and
        // the call simply splits.
        ASSERT_EQ(failed.status, qelOk);
#ifdef QT_SCRIPTED_ALLOC
        // One request means that all threads' scratch comes from a single block and that a refusal
        // is not retried.
        EXPECT_EQ(g_allocs.load(), 1) << x.name;
        EXPECT_FALSE(bf.untouched()) << x.name;  // the caller's buffer served
        for (int k = 0; k < 200; ++k) expectSameBits(failed.out[k], one.out[k], x.name);
#endif
    }
}

}  // namespace
