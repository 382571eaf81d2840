// Products of single matrices through the exports: every group, type and form
// against a sum in the same order, sum-order probes, signed zeros, in-place
// calls, check precedence, untouched gaps and page ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mul_reference.h"
#include "operand.h"
#include "qelm.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::mul::Group;
using qt::mul::kGroups;
using qt::mul::PointerFn;
using qt::mul::Shape;
using qt::mul::StridedFn;

// Indexed by group: mm, mt, tm, tt.
template <class T>
struct Fns;
template <>
struct Fns<float> {
    static constexpr StridedFn<float> s[4] = {qelmMul_mm_32f, qelmMul_mt_32f, qelmMul_tm_32f, qelmMul_tt_32f};
    static constexpr PointerFn<float> p[4] = {qelmMul_mm_32f_P, qelmMul_mt_32f_P, qelmMul_tm_32f_P,
                                              qelmMul_tt_32f_P};
};
template <>
struct Fns<double> {
    static constexpr StridedFn<double> s[4] = {qelmMul_mm_64f, qelmMul_mt_64f, qelmMul_tm_64f, qelmMul_tt_64f};
    static constexpr PointerFn<double> p[4] = {qelmMul_mm_64f_P, qelmMul_mt_64f_P, qelmMul_tm_64f_P,
                                               qelmMul_tt_64f_P};
};
int groupIndex(const Group& g) { return g.t1 * 2 + g.t2; }

// One layout of the three operands. `contiguous`: the call takes the
// contiguous kernel (every element stride is the element size).
struct Layout {
    const char* name;
    Form form;
    Gaps s1, s2, d;
    bool contiguous;
};
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> l = {
        {"dense", Form::S, qt::dense(), qt::dense(), qt::dense(), true},
        {"row gaps, misaligned", Form::S, Gaps{.row = 2, .misalign = 1}, Gaps{.row = 1, .misalign = 3},
         Gaps{.row = 3, .misalign = 1}, true},
        {"dst every second element", Form::S, qt::dense(), qt::dense(), Gaps{.elem = 1}, false},
        {"src1 element gaps", Form::S, Gaps{.elem = 2, .row = 1}, qt::dense(), qt::dense(), false},
        {"element pointers", Form::P, Gaps{.shift = 2}, Gaps{.seed = 5}, Gaps{.shift = 1, .seed = 9}, false},
    };
    return l;
}

template <class T>
struct Operands {
    Operands(const Group& g, Shape s, const Layout& l)
        : a(l.form, 1, qt::mul::storedSizes(g, s).h1, qt::mul::storedSizes(g, s).w1, l.s1),
          b(l.form, 1, qt::mul::storedSizes(g, s).h2, qt::mul::storedSizes(g, s).w2, l.s2),
          d(l.form, 1, s.m, s.n, l.d) {}
    Operand<T> a, b, d;
};

template <class T>
QelResult run(const Group& g, Form f, Operand<T>& a, Operand<T>& b, Operand<T>& d) {
    if (f == Form::S)
        return Fns<T>::s[groupIndex(g)](a.base, a.rowStride, a.elemStride, a.width, a.height, b.base, b.rowStride,
                                   b.elemStride, b.width, b.height, d.base, d.rowStride, d.elemStride);
    return Fns<T>::p[groupIndex(g)](a.cpp(), a.shift, a.width, a.height, b.cpp(), b.shift, b.width, b.height, d.pp(),
                               d.shift);
}

// Whether a call sums from the first product: square orders 3 to 6, except
// that the contiguous 32f tm product has no fixed order 6.
template <class T>
bool startsFromFirst(const Group& g, Shape s, bool contiguous) {
    const bool noSix = contiguous && sizeof(T) == 4 && g.t1 && !g.t2;
    return qt::mul::fixedOrder(s, noSix ? 5 : 6);
}

template <class T>
T nan() {
    return std::numeric_limits<T>::quiet_NaN();
}

template <class T>
class MulMatrices : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MulMatrices, Types);

const Shape kShapes[] = {
    {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7},
    {7, 3, 5},  // 7x5 times 5x3
    {3, 4, 1},  // K = 1
    {4, 3, 3},  // src1Width matches an order, other sizes do not
    {3, 3, 4}, {2, 6, 3}, {5, 5, 4}, {6, 5, 6},
    {9, 5, 2},  // blocks of four rows, an odd last column, one row left
};

// Random values, and sources whose products are all -0: the sign of the
// result then shows whether the sum started from +0.
TYPED_TEST(MulMatrices, EveryPathMatchesTheInOrderSum) {
    using T = TypeParam;
    for (const Group& g : kGroups)
        for (const Layout& l : layouts())
            for (Shape s : kShapes)
                for (bool negZero : {false, true}) {
                    SCOPED_TRACE(qt::mul::describe(g, s) + ", " + l.name + (negZero ? ", -0 products" : ""));
                    Operands<T> o(g, s, l);
                    if (negZero) {
                        o.a.fill([](int, int, int) { return T(0); });
                        o.b.fill([](int, int r, int c) { return T(-1 - r - 2 * c); });
                    } else {
                        o.a.fillRandom(11 + s.m);
                        o.b.fillRandom(23 + s.n);
                    }
                    o.d.fill([](int, int, int) { return nan<T>(); });
                    ASSERT_EQ(run(g, l.form, o.a, o.b, o.d), qelOk);
                    const auto want = qt::mul::product(g, s, o.a, o.b, startsFromFirst<T>(g, s, l.contiguous));
                    ASSERT_EQ(qt::firstBitMismatch(o.d.values(), want), -1);
                    ASSERT_TRUE(o.d.guardsIntact()) << "byte " << o.d.firstDamage();
                    ASSERT_TRUE(o.a.guardsIntact() && o.b.guardsIntact());
                }
}

// Every element gets the same products x[k]*y[k] (zeros after the probe).
// Sequential: 2 + big rounds to big, minus big is 0, plus 1 is 1. A pairwise
// or lane-split sum gives 0, a reversed one 2, a wider accumulator 3. The
// second probe has inexact products that cancel only when each is rounded
// before the sum; a fused multiply-add leaves +-2^-24 (2^-54).
template <class T>
struct Probe {
    const char* name;
    std::vector<T> x, y;
    T want;
};
template <class T>
std::vector<Probe<T>> probes() {
    const bool f32 = sizeof(T) == 4;
    const T big = f32 ? T(0x1p27) : T(0x1p56);
    const T u = f32 ? T(1 + 0x1p-12) : T(1 + 0x1p-27);
    return {{"in order", {2, big, -big, 1}, {1, 1, 1, 1}, T(1)}, {"no fused multiply-add", {-u, u}, {u, u}, T(0)}};
}

TYPED_TEST(MulMatrices, SumsInIncreasingKWithoutFusedOrWiderSums) {
    using T = TypeParam;
    for (const Probe<T>& p : probes<T>())
        for (const Group& g : kGroups)
            for (const Layout& l : layouts())
                for (int k = 2; k <= 7; ++k)
                    for (Shape s : {Shape{k, k, k}, Shape{2, 3, k}, Shape{5, 1, k}}) {
                        if (k < static_cast<int>(p.x.size())) continue;
                        SCOPED_TRACE(std::string(p.name) + ", " + qt::mul::describe(g, s) + ", " + l.name);
                        auto at = [&](const std::vector<T>& v, int i) { return i < int(v.size()) ? v[i] : T(0); };
                        Operands<T> o(g, s, l);
                        o.a.fill([&](int, int r, int c) { return at(p.x, g.t1 ? r : c); });
                        o.b.fill([&](int, int r, int c) { return at(p.y, g.t2 ? c : r); });
                        ASSERT_EQ(run(g, l.form, o.a, o.b, o.d), qelOk);
                        for (T v : o.d.values()) ASSERT_TRUE(qt::sameBits(v, p.want)) << v;
                    }
}

// Sources whose rows overlap (a row stride of one element) are read as
// described, by the contiguous and the general-stride kernels.
TYPED_TEST(MulMatrices, OverlappingSourceRowsAreRead) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    std::vector<T> src(16);
    for (int i = 0; i < 16; ++i) src[i] = T(1.5 + i * 0.25 - (i % 3));
    for (const Group& g : kGroups)
        for (Shape s : {Shape{3, 3, 3}, Shape{2, 4, 3}})
            for (int dstElems : {1, 2}) {
                SCOPED_TRACE(qt::mul::describe(g, s) + ", dst element stride " + std::to_string(dstElems));
                const auto st = qt::mul::storedSizes(g, s);
                std::vector<T> dst(s.m * s.n * dstElems, T(-7));
                ASSERT_EQ(Fns<T>::s[groupIndex(g)](src.data(), e, e, st.w1, st.h1, src.data() + 1, e, e, st.w2, st.h2,
                                              dst.data(), s.n * dstElems * e, dstElems * e),
                          qelOk);
                auto a = [&](int i, int k) { return g.t1 ? src[k + i] : src[i + k]; };
                auto b = [&](int k, int j) { return g.t2 ? src[1 + j + k] : src[1 + k + j]; };
                const auto want = qt::mul::product<T>(s, a, b, qt::mul::fixedOrder(s));
                for (int q = 0; q < s.m * s.n; ++q) {
                    ASSERT_TRUE(qt::sameBits(dst[q * dstElems], want[q])) << q;
                    if (dstElems == 2) ASSERT_EQ(dst[q * 2 + 1], T(-7));
                }
            }
}

// The contiguous kernels touch nothing past the last element of a row: each
// operand ends where an inaccessible page begins.
TYPED_TEST(MulMatrices, ContiguousPathsStayInsideTheirOperands) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    for (const Group& g : kGroups)
        for (int n = 1; n <= 7; ++n) {
            SCOPED_TRACE(std::string(g.name) + " order " + std::to_string(n));
            const std::size_t bytes = std::size_t(n) * n * e;
            qt::PageTail pa(bytes), pb(bytes), pd(bytes);
            T *a = pa.as<T>(), *b = pb.as<T>(), *d = pd.as<T>();
            for (int i = 0; i < n * n; ++i) a[i] = T(i % 5 - 2), b[i] = T(i % 7 - 3);
            ASSERT_EQ(Fns<T>::s[groupIndex(g)](a, n * e, e, n, n, b, n * e, e, n, n, d, n * e, e), qelOk);
            const Shape s{n, n, n};
            auto x = [&](int i, int k) { return g.t1 ? a[k * n + i] : a[i * n + k]; };
            auto y = [&](int k, int j) { return g.t2 ? b[j * n + k] : b[k * n + j]; };
            const auto want = qt::mul::product<T>(s, x, y, startsFromFirst<T>(g, s, true));
            ASSERT_EQ(qt::firstBitMismatch(std::vector<T>(d, d + n * n), want), -1);
        }
}

// dst shares memory with a source. Strided with element gaps (general-stride
// kernel, dst = src2 with the same strides): every order and shape gives the
// product of the old values.
TYPED_TEST(MulMatrices, InPlaceOnSrc2WithElementGaps) {
    using T = TypeParam;
    struct Row {
        int group, order;
    };
    for (Row r : {Row{0, 3}, Row{0, 4}, Row{1, 4}, Row{2, 5}, Row{3, 6}, Row{0, 2}, Row{1, 7}, Row{3, 2}}) {
        const Group& g = kGroups[r.group];
        const int n = r.order;
        SCOPED_TRACE(std::string(g.name) + " order " + std::to_string(n));
        Operand<T> a(Form::S, 1, n, n, Gaps{.row = 1}), b(Form::S, 1, n, n, Gaps{.elem = 1});
        a.fillRandom(3);
        b.fillRandom(4);
        const Shape s{n, n, n};
        const std::vector<T> want = qt::mul::product(g, s, a, b, qt::mul::fixedOrder(s));
        ASSERT_EQ(Fns<T>::s[groupIndex(g)](a.base, a.rowStride, a.elemStride, n, n, b.base, b.rowStride, b.elemStride,
                                      n, n, b.base, b.rowStride, b.elemStride),
                  qelOk);
        EXPECT_EQ(qt::firstBitMismatch(b.values(), want), -1);
    }
}

// dst laid over either source, with the same description, gives what the
// call gives apart, bit for bit: every group and form, the fixed orders, the
// shape kernels and past them, with NaNs that send the result to the general
// loop again (where a NaN of each source meets another, any NaN).
TYPED_TEST(MulMatrices, InPlaceOnEitherSourceGivesTheProductApart) {
    using T = TypeParam;
    enum Nans { None, InSrc1, InBoth };
    for (const Group& g : kGroups)
        for (const Layout& l : layouts())
            for (int n : {1, 2, 3, 4, 6, 7, 9, 12})
                for (bool onSrc1 : {true, false})
                    for (Nans nans : {None, InSrc1, InBoth}) {
                        const Shape s{n, n, n};
                        SCOPED_TRACE(qt::mul::describe(g, s) + ", " + l.name + (onSrc1 ? ", dst = src1" : ", dst = src2") +
                                     ", NaNs " + std::to_string(nans));
                        Layout same = l;
                        (onSrc1 ? same.s1 : same.s2) = l.d;  // dst's gaps, so that it can be laid over the source
                        auto make = [&](Operands<T>& o) {
                            o.a.fillRandom(5 + n);
                            o.b.fillRandom(9 + n);
                            if (nans != None) o.a.at(0, n - 1, 0) = nan<T>();
                            if (nans == InBoth) o.b.at(0, 0, n / 2) = -nan<T>();
                        };
                        Operands<T> apart(g, s, same), o(g, s, same);
                        make(apart);
                        make(o);
                        ASSERT_EQ(run(g, l.form, apart.a, apart.b, apart.d), qelOk);
                        Operand<T>& d = onSrc1 ? o.a : o.b;
                        ASSERT_EQ(run(g, l.form, o.a, o.b, d), qelOk);
                        ASSERT_EQ(qt::firstBitMismatch(d.values(), apart.d.values(), nans == InBoth), -1);
                        EXPECT_TRUE(d.guardsIntact());
                    }
}

// Element-pointer form: dst may hold the same pointers as either source, and
// a dst element may be a source element: the product of the old values.
TYPED_TEST(MulMatrices, InPlaceWithElementPointers) {
    using T = TypeParam;
    for (const Group& g : kGroups)
        for (bool onSrc1 : {true, false}) {
            SCOPED_TRACE(std::string(g.name) + (onSrc1 ? " dst = src1" : " dst = src2"));
            Operand<T> a(Form::P, 1, 4, 4, Gaps{.shift = 1}), b(Form::P, 1, 4, 4, Gaps{.shift = 3, .seed = 2});
            a.fillRandom(5);
            b.fillRandom(6);
            const auto want = qt::mul::product(g, Shape{4, 4, 4}, a, b, true);
            Operand<T>& d = onSrc1 ? a : b;
            ASSERT_EQ(Fns<T>::p[groupIndex(g)](a.cpp(), a.shift, 4, 4, b.cpp(), b.shift, 4, 4, d.pp(), d.shift), qelOk);
            EXPECT_EQ(qt::firstBitMismatch(d.values(), want), -1);
        }
    // The general loop, with c(0, 1) on a(1, 0) of a 2x1 times 1x2 product.
    for (const Group& g : kGroups) {
        SCOPED_TRACE(std::string(g.name) + " general loop, c(0, 1) on a(1, 0)");
        const auto st = qt::mul::storedSizes(g, Shape{2, 2, 1});
        T x[2] = {2, 3}, y[2] = {5, 7}, d[4] = {-1, -1, -1, -1};
        const T* pa[2] = {&x[0], &x[1]};
        const T* pb[2] = {&y[0], &y[1]};
        T* pd[4] = {&d[0], &x[1], &d[2], &d[3]};
        ASSERT_EQ(Fns<T>::p[groupIndex(g)](pa, 0, st.w1, st.h1, pb, 0, st.w2, st.h2, pd, 0), qelOk);
        EXPECT_EQ(d[0], T(10));
        EXPECT_EQ(x[1], T(14));
        EXPECT_EQ(d[2], T(15));
        EXPECT_EQ(d[3], T(21));
    }
    for (T b : {T(5), std::numeric_limits<T>::infinity()}) {
        T a = T(3);
        const T* pa = &a;
        const T* pb = &b;
        T* pd = &a;
        ASSERT_EQ(Fns<T>::p[0](&pa, 0, 1, 1, &pb, 0, 1, 1, &pd, 0), qelOk);
        EXPECT_TRUE(qt::sameBits(a, T(3) * b));
    }
}

// The status of each kind of bad argument, with its precedence over the
// later checks; nothing is written on a rejected call.
struct Args {
    int w1, h1, w2, h2;
    qt::Desc s1, s2, d;
    int& inner2(const Group& g) { return g.t2 ? w2 : h2; }
};
struct BadCase {
    const char* name;
    std::function<void(Args&, const Group&, int e)> change;
    QelResult want;
    bool strided, pointers;
};
const std::vector<BadCase>& badCases() {
    static const std::vector<BadCase> c = {
        {"src1 null", [](Args& a, const Group&, int) { a.s1.ptr = nullptr; }, qelErrNullPointer, true, true},
        {"src2 null", [](Args& a, const Group&, int) { a.s2.ptr = nullptr; }, qelErrNullPointer, true, true},
        {"dst null, all sizes 0",
         [](Args& a, const Group&, int) { a.d.ptr = nullptr, a.w1 = a.h1 = a.w2 = a.h2 = 0; }, qelErrNullPointer,
         true, true},
        {"src1Width 0", [](Args& a, const Group&, int) { a.w1 = 0; }, qelErrBadSize, true, true},
        {"src1Height -1", [](Args& a, const Group&, int) { a.h1 = -1; }, qelErrBadSize, true, true},
        {"src2Width 0", [](Args& a, const Group&, int) { a.w2 = 0; }, qelErrBadSize, true, true},
        {"src2Height 0", [](Args& a, const Group&, int) { a.h2 = 0; }, qelErrBadSize, true, true},
        {"a size 0 and inner sizes differ",
         [](Args& a, const Group& g, int) { a.inner2(g) += 1, (g.t1 ? a.w1 : a.h1) = 0; }, qelErrBadSize, true,
         true},
        {"inner sizes differ", [](Args& a, const Group& g, int) { a.inner2(g) += 1; }, qelErrSizeMismatch, true,
         true},
        {"inner sizes differ, row stride 0", [](Args& a, const Group& g, int) { a.inner2(g) += 1, a.s1.row = 0; },
         qelErrSizeMismatch, true, false},
        {"inner sizes differ, shift -8", [](Args& a, const Group& g, int) { a.inner2(g) += 1, a.d.shift = -8; },
         qelErrSizeMismatch, false, true},
        {"src1RowStride 0", [](Args& a, const Group&, int) { a.s1.row = 0; }, qelErrBadStride, true, false},
        {"src1ElemStride not a multiple", [](Args& a, const Group&, int e) { a.s1.elem = e + e / 2; }, qelErrBadStride,
         true, false},
        {"src2RowStride negative", [](Args& a, const Group&, int e) { a.s2.row = -e * a.w2; }, qelErrBadStride, true,
         false},
        {"src2ElemStride negative", [](Args& a, const Group&, int e) { a.s2.elem = -e; }, qelErrBadStride, true, false},
        {"dstRowStride not a multiple", [](Args& a, const Group&, int e) { a.d.row = e + e / 2; }, qelErrBadStride,
         true, false},
        {"dstElemStride 0", [](Args& a, const Group&, int) { a.d.elem = 0; }, qelErrBadStride, true, false},
        {"src1Shift half an element", [](Args& a, const Group&, int e) { a.s1.shift = e / 2; }, qelErrBadShift, false,
         true},
        {"src2Shift negative", [](Args& a, const Group&, int e) { a.s2.shift = -e; }, qelErrBadShift, false, true},
        {"dstShift -8", [](Args& a, const Group&, int) { a.d.shift = -8; }, qelErrBadShift, false, true},
    };
    return c;
}

TYPED_TEST(MulMatrices, CheckPrecedenceAndNothingWritten) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    const Shape s{2, 3, 4};
    for (const Group& g : kGroups)
        for (Form f : {Form::S, Form::P})
            for (const BadCase& c : badCases()) {
                if (!(f == Form::S ? c.strided : c.pointers)) continue;
                SCOPED_TRACE(std::string(g.name) + " " + qt::formName(f) + ": " + c.name);
                const auto st = qt::mul::storedSizes(g, s);
                Operand<T> a(f, 1, st.h1, st.w1, qt::dense()), b(f, 1, st.h2, st.w2, qt::dense()),
                    d(f, 1, s.m, s.n, qt::dense());
                a.fillRandom(1);
                b.fillRandom(2);
                d.fill([](int, int, int) { return T(7); });
                auto at = [f](Operand<T>& o) -> void* { return f == Form::S ? o.base : static_cast<void*>(o.ptrs.data()); };
                Args x{st.w1, st.h1, st.w2, st.h2, {at(a), 0, st.w1 * e, e, 0}, {at(b), 0, st.w2 * e, e, 0},
                       {at(d), 0, s.n * e, e, 0}};
                c.change(x, g, e);
                QelResult r;
                if (f == Form::S)
                    r = Fns<T>::s[groupIndex(g)](QT_ARG_MAT_S(const T, x.s1), x.w1, x.h1, QT_ARG_MAT_S(const T, x.s2),
                                                 x.w2, x.h2, QT_ARG_MAT_S(T, x.d));
                else
                    r = Fns<T>::p[groupIndex(g)](QT_ARG_MAT_P(const T, x.s1), x.w1, x.h1, QT_ARG_MAT_P(const T, x.s2),
                                                 x.w2, x.h2, QT_ARG_MAT_P(T, x.d));
                EXPECT_EQ(r, c.want);
                for (T v : d.values()) ASSERT_EQ(v, T(7));
                EXPECT_TRUE(d.guardsIntact());
            }
}

// ---- the packed 4x4 product ----------------------------------------------

TEST(MulMatrices4x4, AlignedMisalignedAndInPlace) {
    struct Row {
        const char* name;
        int off1, off2, offD;  // in floats from a 16-byte boundary
        int alias;             // 0: separate dst, 1: dst = src1, 2: dst = src2
    };
    const Row rows[] = {{"aligned", 0, 0, 0, 0},   {"4 bytes past", 1, 1, 1, 0}, {"8 bytes past", 2, 2, 2, 0},
                        {"mixed", 0, 3, 2, 0},     {"dst = src1", 0, 0, 0, 1},  {"dst = src2", 0, 0, 0, 2},
                        {"dst = src1, 4 past", 1, 1, 1, 1}, {"dst = src2, 8 past", 2, 2, 2, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        alignas(16) float buf[3][24];
        for (auto& m : buf)
            for (float& v : m) v = -99.0f;
        float* a = buf[0] + r.off1;
        float* b = buf[1] + r.off2;
        for (int i = 0; i < 16; ++i) a[i] = float(i * 0.37 - 2.1), b[i] = float(1.3 - i * 0.61);
        const Shape s{4, 4, 4};
        const auto want = qt::mul::product<float>(
            s, [&](int i, int k) { return a[4 * i + k]; }, [&](int k, int j) { return b[4 * k + j]; }, true);
        float* d = r.alias == 1 ? a : r.alias == 2 ? b : buf[2] + r.offD;
        ASSERT_EQ(qelmMul_mm4x4_32f(a, b, d), qelOk);
        EXPECT_EQ(qt::firstBitMismatch(std::vector<float>(d, d + 16), want), -1);
        const float* used[3] = {a, b, r.alias ? nullptr : d};
        for (int m = 0; m < 3; ++m)
            for (int i = 0; i < 24; ++i)
                if (!used[m] || buf[m] + i < used[m] || buf[m] + i >= used[m] + 16) ASSERT_EQ(buf[m][i], -99.0f) << i;
    }
}

// Matrices that end where an inaccessible page begins, with one operand off
// a 16-byte boundary so that the unaligned accesses run.
TEST(MulMatrices4x4, StaysInsideItsMatrices) {
    qt::PageTail pa(64), pb(64), pd(64);
    alignas(16) float other[20];
    for (int atEnd : {0, 1}) {
        SCOPED_TRACE(atEnd ? "dst at a page end" : "sources at page ends");
        float* a = atEnd ? other + 1 : pa.as<float>();
        float* b = pb.as<float>();
        float* d = atEnd ? pd.as<float>() : other + 2;
        for (int i = 0; i < 16; ++i) a[i] = float(i), b[i] = float(16 - i);
        const auto want = qt::mul::product<float>(
            Shape{4, 4, 4}, [&](int i, int k) { return a[4 * i + k]; }, [&](int k, int j) { return b[4 * k + j]; },
            true);
        ASSERT_EQ(qelmMul_mm4x4_32f(a, b, d), qelOk);
        EXPECT_EQ(qt::firstBitMismatch(std::vector<float>(d, d + 16), want), -1);
    }
}

TEST(MulMatrices4x4, NullPointersLeaveDstAlone) {
    float a[16] = {}, b[16] = {}, d[16];
    for (float& v : d) v = 5.0f;
    EXPECT_EQ(qelmMul_mm4x4_32f(nullptr, b, d), qelErrNullPointer);
    EXPECT_EQ(qelmMul_mm4x4_32f(a, nullptr, d), qelErrNullPointer);
    EXPECT_EQ(qelmMul_mm4x4_32f(a, b, nullptr), qelErrNullPointer);
    for (float v : d) EXPECT_EQ(v, 5.0f);
}

}  // namespace
