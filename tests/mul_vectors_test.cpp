// Matrix-vector products through the exports: every group, type, form and
// kernel against the sum that kernel is meant to form, bit for bit; signed
// zeros; the vector-aligned sums of the 32f strided mva kernel; the work
// limits and the parallel split; check precedence; gaps and page ends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mul_vectors_calls.h"
#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::mv::Call;
using qt::mv::fillSources;
using qt::mv::G;
using qt::mv::Kernel;
using qt::mv::Layout;

// One layout per kernel a form reaches.
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> l = {
        {"dense", Form::S, qt::dense(), qt::dense(), qt::dense(), Kernel::C},
        {"row and object gaps, misaligned", Form::S, Gaps{.row = 1, .obj = 3, .misalign = 1},
         Gaps{.obj = 1, .misalign = 3}, Gaps{.obj = 2, .misalign = 2}, Kernel::C},
        {"vector element gaps", Form::S, qt::dense(), Gaps{.elem = 1}, qt::dense(), Kernel::S2},
        {"destination element gaps", Form::S, Gaps{.row = 2}, qt::dense(), Gaps{.elem = 2, .obj = 1}, Kernel::S2},
        {"matrix element gaps", Form::S, Gaps{.elem = 1, .row = 1}, qt::dense(), qt::dense(), Kernel::S2},
        {"objects", Form::L, Gaps{.shift = 1}, Gaps{.shift = 2}, Gaps{.shift = 3}, Kernel::L},
        {"objects, element gaps", Form::L, Gaps{.elem = 1, .shift = 1}, Gaps{}, Gaps{.elem = 1}, Kernel::LS2},
        {"element pointers", Form::P, Gaps{.shift = 2}, Gaps{.shift = 1, .seed = 5}, Gaps{.shift = 1, .seed = 9},
         Kernel::P},
    };
    return l;
}

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {1, 1}, {2, 2}, {7, 7}, {4, 3}, {3, 4},
                         {6, 5}, {2, 9}, {9, 2}, {17, 3}, {3, 17}, {16, 8}, {15, 7}};

template <class T>
T nan() {
    return std::numeric_limits<T>::quiet_NaN();
}

template <class T>
class MulVectors : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MulVectors, Types);

std::string trace(G g, const Layout& l, Shape s, int count) {
    return std::string(qt::mv::name(g)) + " " + l.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
           " count " + std::to_string(count);
}

template <class T>
void checkCall(Call<T>& c, Kernel k) {
    ASSERT_EQ(c.run(), qelOk);
    const auto want = qt::mv::expected(c, k);
    const long at = qt::firstBitMismatch(c.d.values(), want);
    ASSERT_EQ(at, -1) << "got " << c.d.values()[at] << " want " << want[at];
    ASSERT_TRUE(c.d.guardsIntact()) << "destination byte " << c.d.firstDamage();
    ASSERT_TRUE(c.a.guardsIntact() && c.x.guardsIntact());
}

// Every group, form and kernel, the fixed orders and general sizes, counts
// that take pairs and an odd last object.
TYPED_TEST(MulVectors, EveryKernelFormsItsOwnSum) {
    using T = TypeParam;
    for (G g : qt::mv::kAll)
        for (const Layout& l : layouts()) {
            if (qt::mv::single(g) && l.form == Form::L) continue;
            for (Shape s : kShapes)
                for (int count : {1, 2, 3, 5}) {
                    if (qt::mv::single(g) && count > 1) continue;
                    SCOPED_TRACE(trace(g, l, s, count));
                    Call<T> c(g, l.form, s.w, s.h, count, l.a, l.x, l.d);
                    fillSources(c, s.w * 13 + s.h + count);
                    checkCall(c, l.kernel);
                }
        }
}

// The data above tells the trees apart: for each tree kernel at least one
// order-4..6 result differs from the left-to-right sum.
TYPED_TEST(MulVectors, TheDataSeparatesTreesFromLeftToRight) {
    using T = TypeParam;
    for (G g : qt::mv::kAll)
        for (Kernel k : {Kernel::C, Kernel::L}) {
            const auto t = qt::mv::treeOf(g, sizeof(T) == 4, k);
            if (t == qt::mv::Tree::None || t == qt::mv::Tree::L2R || (qt::mv::single(g) && k == Kernel::L)) continue;
            bool differs = false;
            for (int n : {4, 5, 6}) {
                Call<T> c(g, k == Kernel::C ? Form::S : Form::L, n, n, 3, qt::dense(), qt::dense(), qt::dense());
                fillSources(c, n * 14 + 3);
                ASSERT_EQ(c.run(), qelOk);
                differs |= qt::firstBitMismatch(c.d.values(), qt::mv::expected(c, Kernel::S2)) >= 0;
            }
            EXPECT_TRUE(differs) << qt::mv::name(g);
        }
}

// Products that are all -0: a fixed order starts from the first product
// (-0), a general loop from +0.
TYPED_TEST(MulVectors, SignOfZeroShowsWhereTheSumStarts) {
    using T = TypeParam;
    for (G g : qt::mv::kAll)
        for (const Layout& l : layouts()) {
            if (qt::mv::single(g) && l.form == Form::L) continue;
            for (Shape s : {Shape{4, 4}, Shape{3, 3}, Shape{6, 6}, Shape{4, 3}, Shape{9, 9}}) {
                SCOPED_TRACE(trace(g, l, s, 2));
                const int count = qt::mv::single(g) ? 1 : 2;
                Call<T> c(g, l.form, s.w, s.h, count, l.a, l.x, l.d);
                c.a.fill([](int, int, int) { return T(-0.0); });
                c.x.fill([](int, int, int j) { return T(j + 1); });
                ASSERT_EQ(c.run(), qelOk);
                const auto t = qt::mv::treeOf(g, sizeof(T) == 4, l.kernel);
                const bool fixed = t != qt::mv::Tree::None && s.w == s.h && s.w >= 3 && s.w <= 6;
                for (T v : c.d.values()) ASSERT_EQ(std::signbit(v), fixed) << v;
            }
        }
}

// 32f strided mva, general path: the partial sums depend on the vector's
// address within 16 bytes; the reference follows each vector's own address.
TEST(MulVectorsMva32, GeneralPathFollowsTheVectorAddress) {
    for (int w = 7; w <= 17; ++w)
        for (int h : {1, 3, 5})
            for (int mis : {0, 1, 2, 3})
                for (int objGap : {0, 1, 3}) {
                    SCOPED_TRACE("width " + std::to_string(w) + " height " + std::to_string(h) + " misalign " +
                                 std::to_string(mis) + " gap " + std::to_string(objGap));
                    Call<float> c(G::mva, Form::S, w, h, 5, Gaps{.row = mis}, Gaps{.obj = objGap, .misalign = mis},
                                  qt::dense());
                    fillSources(c, w * 5 + mis);
                    checkCall(c, Kernel::C);
                }
}

// 32f order 3 with 3-element rows, vectors and results in 16-byte slots on
// aligned bases: the fourth word of every destination slot keeps its guard.
TEST(MulVectors32, ThreeElementSlotsKeepTheirFourthWord) {
    for (G g : qt::mv::kAll)
        for (int count : {1, 2, 3, 5}) {
            if (qt::mv::single(g) && count > 1) continue;
            SCOPED_TRACE(std::string(qt::mv::name(g)) + " count " + std::to_string(count));
            Call<float> c(g, Form::S, 3, 3, count, Gaps{.row = 1, .scatter = false}, Gaps{.obj = 1, .scatter = false},
                          Gaps{.obj = 1, .scatter = false});
            ASSERT_EQ(c.a.rowStride, 16);
            fillSources(c, 4);
            checkCall(c, Kernel::C);
        }
}

// ---- work limits and the parallel split -----------------------------------

struct Limit {
    G g;
    Form form;
    bool unit;  // all element strides the element size
    int n;      // width = height
    int count;  // the largest count at or below the limit
};
const Limit kLimits[] = {
    {G::mav, Form::S, true, 4, 1843},  {G::mav, Form::S, false, 4, 921}, {G::mav, Form::L, true, 4, 921},
    {G::mav, Form::L, false, 4, 921},  {G::mav, Form::P, false, 12, 0},  {G::tav, Form::S, true, 4, 1843},
    {G::tav, Form::L, false, 4, 921},  {G::tav, Form::P, false, 12, 59}, {G::mava, Form::S, true, 4, 1536},
    {G::mava, Form::S, false, 4, 768}, {G::mava, Form::L, true, 4, 768}, {G::mava, Form::P, false, 4, 384},
    {G::tava, Form::S, true, 4, 1536}, {G::tava, Form::L, false, 4, 768}, {G::tava, Form::P, false, 4, 384},
    {G::mva, Form::S, true, 4, 4606},  {G::mva, Form::S, false, 4, 2302}, {G::mva, Form::L, true, 4, 2302},
    {G::mva, Form::P, false, 4, 1150}, {G::tva, Form::S, true, 4, 4606}, {G::tva, Form::L, false, 4, 2302},
    {G::tva, Form::P, false, 4, 1150},
};

// At the limit the kernel runs without asking for threads; one past it the
// driver asks once. Both give the single-thread values.
TYPED_TEST(MulVectors, LimitsChooseKernelOrDriver) {
    using T = TypeParam;
    for (const Limit& lim : kLimits) {
        int w = lim.n, h = lim.n, at = lim.count;
        if (lim.g == G::mav && lim.form == Form::P) w = 12, h = 1, at = 708;
        for (int count : {at, at + 1}) {
            SCOPED_TRACE(std::string(qt::mv::name(lim.g)) + " " + qt::formName(lim.form) + " count " +
                         std::to_string(count));
            const Gaps gx = lim.unit ? qt::dense() : Gaps{.elem = 1};
            Call<T> c(lim.g, lim.form, w, h, count, qt::dense(), gx, qt::dense());
            fillSources(c, 7);
            qt::core::ScopedThreads threads(3);
            qt::core::resetCounts();
            const Kernel k = lim.form == Form::P ? Kernel::P
                             : lim.form == Form::S ? (lim.unit ? Kernel::C : Kernel::S2)
                                                   : (lim.unit ? Kernel::L : Kernel::LS2);
            checkCall(c, k);
            EXPECT_EQ(qt::core::threadQueries(), count == at ? 0 : 1);
        }
    }
}

// Large uneven counts over 1, 2, 3 and 7 threads and fewer objects than
// threads: every split gives the single-thread values.
TYPED_TEST(MulVectors, SplitMatchesOneThread) {
    using T = TypeParam;
    for (G g : qt::mv::kAll) {
        if (qt::mv::single(g)) continue;
        for (const Layout& l : layouts())
            for (int threads : {1, 2, 3, 7})
                for (int count : {5, 5003}) {
                    // few large objects, or many small ones: both past every limit
                    const int n = count == 5 ? 200 : 4;
                    SCOPED_TRACE(trace(g, l, {n, n}, count) + " threads " + std::to_string(threads));
                    qt::core::ScopedThreads scoped(threads);
                    Call<T> c(g, l.form, n, n + (count == 5), count, l.a, l.x, l.d);
                    fillSources(c, 3);
                    checkCall(c, l.kernel);
                }
    }
}

// ---- check precedence ------------------------------------------------------

struct Bad {
    const char* what;
    void (*mutate)(qt::mv::Args&, int e);
    QelResult want;
    // forms the row applies to (S, L, P)
    bool s, l, p;
};
const Bad kBad[] = {
    {"null dst with count 0", [](auto& a, int) { a.d.ptr = nullptr, a.count = 0; }, qelErrNullPointer, 1, 1, 1},
    {"null src1", [](auto& a, int) { a.s1.ptr = nullptr; }, qelErrNullPointer, 1, 1, 1},
    {"null src2 with width 0", [](auto& a, int) { a.s2.ptr = nullptr, a.w = 0; }, qelErrNullPointer, 1, 1, 1},
    {"count 0 with width 0", [](auto& a, int) { a.count = 0, a.w = 0; }, qelErrBadCount, 1, 1, 1},
    {"negative count", [](auto& a, int) { a.count = -1; }, qelErrBadCount, 1, 1, 1},
    {"width 0 with a wrong length", [](auto& a, int) { a.w = 0, a.len = 7; }, qelErrBadSize, 1, 1, 1},
    {"height 0", [](auto& a, int) { a.h = 0; }, qelErrBadSize, 1, 1, 1},
    {"length 0", [](auto& a, int) { a.len = 0; }, qelErrBadSize, 1, 1, 1},
    {"wrong length with a zero stride", [](auto& a, int) { a.len += 1, a.s1.row = 0, a.s2.obj = 0, a.d.obj = 0; },
     qelErrSizeMismatch, 1, 1, 1},
    {"src1 row stride 0 with a negative shift", [](auto& a, int) { a.s1.row = 0, a.d.shift = -4; }, qelErrBadStride,
     1, 1, 0},
    {"src1 element stride 6 bytes", [](auto& a, int) { a.s1.elem = 6; }, qelErrBadStride, 1, 1, 0},
    {"src2 element stride 1.5 elements", [](auto& a, int e) { a.s2.elem = e + e / 2; }, qelErrBadStride, 1, 1, 0},
    {"dst element stride 0", [](auto& a, int) { a.d.elem = 0; }, qelErrBadStride, 1, 1, 0},
    {"dst object stride -e", [](auto& a, int e) { a.d.obj = -e; }, qelErrBadStride, 1, 0, 1},
    {"dst object stride 0 with a negative shift", [](auto& a, int) { a.d.obj = 0, a.s1.shift = -4; },
     qelErrBadStride, 1, 0, 1},
    {"dst shift -4", [](auto& a, int) { a.d.shift = -4; }, qelErrBadShift, 0, 1, 1},
    {"src2 shift half an element", [](auto& a, int e) { a.s2.shift = e / 2; }, qelErrBadShift, 0, 0, 1},
    {"dst shift half an element", [](auto& a, int e) { a.d.shift = e / 2; }, qelErrBadShift, 0, 1, 1},
};

// Which arguments a group's function of a form takes, so that a row that
// changes only ignored arguments is skipped.
bool takes(G g, Form f, const char* what) {
    const std::string w = what;
    const bool single = qt::mv::single(g);
    const bool matArr = qt::mv::matArray(g), vecArr = qt::mv::vecArray(g);
    if (w.find("count") != std::string::npos && single) return w.rfind("null dst", 0) == 0;
    if (w.find("object stride") != std::string::npos) {
        if (single || f == Form::L) return false;
        if (f == Form::P && w.find("negative shift") != std::string::npos) return true;
        return true;
    }
    if (w.find("src1 row stride") != std::string::npos || w.find("src1 element stride") != std::string::npos)
        return f != Form::P;
    if (w.find("src2 shift") != std::string::npos) return f == Form::P || (f == Form::L && vecArr);
    if (w.find("dst shift") != std::string::npos || w.find("negative shift") != std::string::npos)
        return f != Form::S;
    if (w.find("src2 element") != std::string::npos || w.find("dst element") != std::string::npos)
        return f != Form::P;
    (void)matArr;
    return true;
}

TYPED_TEST(MulVectors, ChecksComeInTheirOrderAndWriteNothing) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    for (G g : qt::mv::kAll)
        for (Form f : {Form::S, Form::L, Form::P}) {
            if (qt::mv::single(g) && f == Form::L) continue;
            for (const Bad& b : kBad) {
                if (!(f == Form::S ? b.s : f == Form::L ? b.l : b.p) || !takes(g, f, b.what)) continue;
                SCOPED_TRACE(std::string(qt::mv::name(g)) + " " + qt::formName(f) + ": " + b.what);
                Call<T> c(g, f, 4, 3, qt::mv::single(g) ? 1 : 2, qt::dense(), qt::dense(), qt::dense());
                fillSources(c, 1);
                auto args = c.args();
                b.mutate(args, e);
                const auto before = c.d.values();
                EXPECT_EQ(qt::mv::call<T>(g, f, args), b.want);
                EXPECT_EQ(qt::firstBitMismatch(c.d.values(), before), -1);
            }
        }
}

// mv and mav want the length of a row, tv and tav that of a column.
TYPED_TEST(MulVectors, LengthMustMatchTheInnerSize) {
    using T = TypeParam;
    for (G g : qt::mv::kAll)
        for (Form f : {Form::S, Form::L, Form::P}) {
            if (qt::mv::single(g) && f == Form::L) continue;
            Call<T> c(g, f, 4, 3, qt::mv::single(g) ? 1 : 2, qt::dense(), qt::dense(), qt::dense());
            fillSources(c, 2);
            auto args = c.args();
            args.len = qt::mv::transposed(g) ? 4 : 3;  // the other size
            EXPECT_EQ(qt::mv::call<T>(g, f, args), qelErrSizeMismatch) << qt::mv::name(g);
        }
}

// ---- page ends ---------------------------------------------------------------

// Dense operands whose last element ends where an inaccessible page begins;
// counts 1 to 3 on the calling thread and 5000 through the driver.
TYPED_TEST(MulVectors, NothingIsTouchedPastTheLastObject) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    for (G g : qt::mv::kAll)
        for (int n : {3, 4, 5, 6, 7})
            for (int count : {1, 2, 3, 5000}) {
                if (qt::mv::single(g) && count > 1) continue;
                SCOPED_TRACE(std::string(qt::mv::name(g)) + " order " + std::to_string(n) + " count " +
                             std::to_string(count));
                const int ma = qt::mv::matArray(g) ? count : 1, va = qt::mv::vecArray(g) ? count : 1;
                qt::PageTail a(static_cast<std::size_t>(n * n * ma) * e), x(static_cast<std::size_t>(n * va) * e),
                    d(static_cast<std::size_t>(n * count) * e);
                for (int i = 0; i < n * n * ma; ++i) a.as<T>()[i] = T(i % 7 + 1);
                for (int i = 0; i < n * va; ++i) x.as<T>()[i] = T(i % 5 - 2);
                qt::mv::Args r;
                r.s1.ptr = a.data(), r.s1.obj = n * n * e, r.s1.row = n * e, r.s1.elem = e;
                r.s2.ptr = x.data(), r.s2.obj = n * e, r.s2.elem = e;
                r.d.ptr = d.data(), r.d.obj = n * e, r.d.elem = e;
                r.w = r.h = r.len = n;
                r.count = count;
                qt::core::ScopedThreads threads(count > 3 ? 3 : 1);
                ASSERT_EQ(qt::mv::call<T>(g, Form::S, r), qelOk);
                // element 0 of the last object: sum over j of A(0, j) or A(j, 0) times x_j
                const T* A = a.as<T>() + (ma - 1) * n * n;
                const T* X = x.as<T>() + (va - 1) * n;
                T want = 0;
                for (int j = 0; j < n; ++j) want += (qt::mv::transposed(g) ? A[j * n] : A[j]) * X[j];
                EXPECT_NEAR(double(d.as<T>()[(count - 1) * n]), double(want), 1e-3);
            }
}

}  // namespace
