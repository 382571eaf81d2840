// Products over matrix arrays through the exports: a matrix array times one
// matrix (mam..tat), two matrix arrays (mama..tata) and one matrix times a
// matrix array (mma..tta). Every form and type against a sum in increasing
// k with each kernel's own fixed orders, sum-order probes, untouched gaps and
// row ends at inaccessible pages, check precedence, the single-thread limits
// and the parallel split.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mul_calls.h"
#include "mul_reference.h"
#include "operand.h"
#include "qelm.h"
#include "row_pages.h"
#include "scripted_core.h"

namespace {

using qt::Desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::mul::Group;
using qt::mul::kAll;
using qt::mul::kO3;
using qt::mul::kO345;
using qt::mul::Raw;
using qt::mul::Shape;

// Which sources are arrays: A_k * B, A_k * B_k, A * B_k.
enum class Kind { ArrayOne, ArrayArray, OneArray };

struct Export {
    std::string name;
    int bytes;
    Form form;
    Kind kind;
    Group g;
    std::function<QelResult(const Raw&)> call;
    unsigned denseFixed;    // kernel for every element stride e (strided and object-pointer forms)
    unsigned generalFixed;  // general-stride or element-pointer kernel
    bool aArray() const { return kind != Kind::OneArray; }
    bool bArray() const { return kind != Kind::ArrayOne; }
};

#define EXPORT(fam, kind, g, t1, t2, T, tn, F, suffix, dense, general)                                       \
    Export{#g "_" #tn #suffix, sizeof(T), Form::F, Kind::kind, Group{#g, t1, t2},                             \
           [](const Raw& r) { return qelmMul_##g##_##tn##suffix(QT_MUL_##fam(F, T, r)); }, dense, general}
// One group in both types and all forms: fixed orders of the 32f and 64f
// strided general-stride (s2), object-pointer dense-row (l) and
// general-stride (ls2) and element-pointer (p) kernels; the strided
// dense-row kernels carry all four orders.
#define GROUP(fam, kind, g, t1, t2, s2f, lf, ls2f, pf, s2d, ld, ls2d, pd)                                     \
    EXPORT(fam, kind, g, t1, t2, float, 32f, S, , kAll, s2f), EXPORT(fam, kind, g, t1, t2, float, 32f, L, _L, lf, ls2f), \
        EXPORT(fam, kind, g, t1, t2, float, 32f, P, _P, 0, pf),                                               \
        EXPORT(fam, kind, g, t1, t2, double, 64f, S, , kAll, s2d),                                            \
        EXPORT(fam, kind, g, t1, t2, double, 64f, L, _L, ld, ls2d),                                           \
        EXPORT(fam, kind, g, t1, t2, double, 64f, P, _P, 0, pd)

const std::vector<Export>& exports() {
    static const std::vector<Export> all = {
        GROUP(MAM, ArrayOne, mam, false, false, kAll, kAll, kO3, kO3, kAll, kAll, kAll, kAll),
        GROUP(MAM, ArrayOne, mat, false, true, kO3, kAll, kO3, kO3, kAll, kAll, kAll, kAll),
        GROUP(MAM, ArrayOne, tam, true, false, kO3, kAll, kO3, kO3, kAll, kAll, kAll, kAll),
        GROUP(MAM, ArrayOne, tat, true, true, kAll, kAll, kO3, kAll, kAll, kAll, kAll, kAll),
        GROUP(MAMA, ArrayArray, mama, false, false, kO345, kAll, kAll, kAll, kAll, kAll, kAll, kAll),
        GROUP(MAMA, ArrayArray, mata, false, true, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll),
        GROUP(MAMA, ArrayArray, tama, true, false, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll),
        GROUP(MAMA, ArrayArray, tata, true, true, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll),
        GROUP(MMA, OneArray, mma, false, false, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll),
        GROUP(MMA, OneArray, mta, false, true, kAll, 0, kAll, kAll, kAll, kAll, kAll, kAll),
        GROUP(MMA, OneArray, tma, true, false, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll),
        GROUP(MMA, OneArray, tta, true, true, kAll, 0, kAll, kAll, kAll, 0, kAll, kAll),
    };
    return all;
}

template <class T>
std::vector<const Export*> exportsOf() {
    std::vector<const Export*> v;
    for (const Export& x : exports())
        if (x.bytes == int(sizeof(T))) v.push_back(&x);
    return v;
}

// Operand layouts: dense rows, padded rows and objects, gaps everywhere.
struct Layout {
    const char* name;
    Gaps g;
    bool denseRows;
};
std::vector<Layout> layouts(Form f) {
    Gaps padded = qt::dense();
    padded.row = 1, padded.obj = 3, padded.misalign = 1;
    Gaps gapped;
    gapped.elem = 1, gapped.row = 2, gapped.obj = 1, gapped.shift = 1;
    if (f == Form::P) return {{"dense", qt::dense(), false}, {"shuffled", gapped, false}};
    return {{"dense", qt::dense(), true}, {"padded", padded, true}, {"gapped", gapped, false}};
}

// The operands of one call, sources stored as the group reads them.
template <class T>
struct Call {
    static Gaps with(Gaps g, unsigned seed, unsigned char guard) {
        g.seed += seed, g.guard = guard;
        return g;
    }
    Form formOf(bool array) const { return array ? x.form : x.form == Form::P ? Form::P : Form::S; }
    Call(const Export& x, Shape s, int count, Gaps g)
        : x(x), s(s), st(qt::mul::storedSizes(x.g, s)), count(count),
          a(formOf(x.aArray()), x.aArray() ? count : 1, st.h1, st.w1, g),
          b(formOf(x.bArray()), x.bArray() ? count : 1, st.h2, st.w2, with(g, 3, g.guard)),
          d(x.form, count, s.m, s.n, with(g, 7, 0x5B)) {
        a.fillRandom(11 + s.k);
        b.fillRandom(23 + s.n);
        d.fill([](int, int, int) { return std::numeric_limits<T>::quiet_NaN(); });
    }
    Operand<T>& A() { return a; }
    Operand<T>& B() { return b; }
    Operand<T>& D() { return d; }
    Raw raw() { return {qt::desc(A()), qt::desc(B()), qt::desc(D()), st.w1, st.h1, st.w2, st.h2, count}; }
    QelResult run() { return x.call(raw()); }

    std::vector<T> want(bool fromFirst) {
        std::vector<T> v;
        for (int k = 0; k < count; ++k) {
            const int ka = x.aArray() ? k : 0, kb = x.bArray() ? k : 0;
            auto op1 = [&](int i, int l) { return x.g.t1 ? A().at(ka, l, i) : A().at(ka, i, l); };
            auto op2 = [&](int l, int j) { return x.g.t2 ? B().at(kb, j, l) : B().at(kb, l, j); };
            auto one = qt::mul::product<T>(s, op1, op2, fromFirst);
            v.insert(v.end(), one.begin(), one.end());
        }
        return v;
    }
    void expectIntact() {
        EXPECT_TRUE(D().guardsIntact()) << "dst byte " << D().firstDamage();
        EXPECT_TRUE(A().guardsIntact() && B().guardsIntact());
    }

    const Export& x;
    Shape s;
    qt::mul::Stored st;
    int count;
    Operand<T> a, b, d;
};

bool fixedFor(const Export& x, bool denseRows, Shape s) {
    const unsigned set = denseRows && x.form != Form::P ? x.denseFixed : x.generalFixed;
    return qt::mul::fixedOrder(s) && (set >> s.k & 1u);
}

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> v = {{3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {1, 1, 1}, {2, 2, 2},
                                         {7, 7, 7}, {3, 4, 3}, {4, 3, 4}, {7, 5, 3}, {8, 2, 5}, {5, 1, 6},
                                         {2, 5, 3}, {5, 5, 4}, {3, 3, 6}};
    return v;
}

template <class T>
class MulMatArrays : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MulMatArrays, Types);

// Every export, layout and shape, bit for bit; a second fill gives every
// element products that are all -0 (+0 times negatives), whose sign tells a
// fixed order (-0) from a general loop (+0).
TYPED_TEST(MulMatArrays, MatchIncreasingKSumsWithEachKernelsFixedOrders) {
    using T = TypeParam;
    for (const Export* x : exportsOf<T>())
        for (const Layout& l : layouts(x->form))
            for (Shape s : shapes())
                for (bool negativeZeros : {false, true}) {
                    SCOPED_TRACE(x->name + " " + l.name + " " + qt::mul::describe(x->g, s) +
                                 (negativeZeros ? " all -0 products" : ""));
                    Call<T> c(*x, s, 3, l.g);
                    if (negativeZeros) {
                        c.A().fill([](int, int, int) { return T(0); });
                        c.B().fill([](int k, int r, int q) { return T(-1 - k - r - q); });
                    }
                    ASSERT_EQ(c.run(), qelOk);
                    ASSERT_EQ(qt::firstBitMismatch(c.D().values(), c.want(fixedFor(*x, l.denseRows, s))), -1);
                    c.expectIntact();
                }
}

// Every element gets the same products x[k]*y[k]. Sequential: 2 + big rounds
// to big, minus big is 0, plus 1 is 1; a pairwise or lane-split sum gives 0,
// a reversed one 2, a wider accumulator 3. The second probe cancels only when
// each product is rounded before the sum; a fused multiply-add leaves a rest.
TYPED_TEST(MulMatArrays, SumInIncreasingKWithoutFusedOrWiderSums) {
    using T = TypeParam;
    const T big = sizeof(T) == 4 ? T(0x1p27) : T(0x1p56);
    const T u = sizeof(T) == 4 ? T(1 + 0x1p-12) : T(1 + 0x1p-27);
    struct Probe {
        std::vector<T> x, y;
        T want;
    };
    const Probe probes[] = {{{2, big, -big, 1}, {1, 1, 1, 1}, T(1)}, {{-u, u}, {u, u}, T(0)}};
    for (const Probe& p : probes)
        for (const Export* x : exportsOf<T>())
            for (const Layout& l : layouts(x->form))
                for (int k = 4; k <= 7; ++k)
                    for (Shape s : {Shape{k, k, k}, Shape{3, 2, k}}) {
                        SCOPED_TRACE(x->name + " " + l.name + " " + qt::mul::describe(x->g, s));
                        auto at = [](const std::vector<T>& v, int i) { return i < int(v.size()) ? v[i] : T(0); };
                        Call<T> c(*x, s, 2, l.g);
                        c.A().fill([&](int, int r, int q) { return at(p.x, x->g.t1 ? r : q); });
                        c.B().fill([&](int, int r, int q) { return at(p.y, x->g.t2 ? q : r); });
                        ASSERT_EQ(c.run(), qelOk);
                        for (T v : c.D().values()) ASSERT_TRUE(qt::sameBits(v, p.want)) << v;
                    }
}

// Each operand's rows end (or begin) where an inaccessible page begins (ends):
// nothing before or after the elements of a row is read or written, at every
// alignment the row widths give.
template <class T>
void runOnRowPages(const Export& x, Shape s, bool atRowEnd) {
    const auto st = qt::mul::storedSizes(x.g, s);
    const int count = 3, e = sizeof(T);
    qt::RowPages<T> a(x.aArray() ? count : 1, st.h1, st.w1, atRowEnd), b(x.bArray() ? count : 1, st.h2, st.w2, atRowEnd),
        d(count, s.m, s.n, atRowEnd);
    auto fill = [](qt::RowPages<T>& o, int seed) {
        for (int k = 0; k < o.count; ++k)
            for (int r = 0; r < o.height; ++r)
                for (int c = 0; c < o.width; ++c) *o.at(k, r, c) = T((k + 1) * 0.37 + r * 1.25 - c * 0.5 + seed);
    };
    fill(a, 1), fill(b, 2);
    auto descOf = [&](qt::RowPages<T>& o, bool array) -> Desc {
        if (x.form == Form::P) return {o.elements.data(), o.objStride, 0, 0, 0};
        if (x.form == Form::L && array) return {o.objects.data(), 0, o.rowStride, e, 0};
        return {o.base, o.objStride, o.rowStride, e, 0};
    };
    const Raw r{descOf(a, x.aArray()), descOf(b, x.bArray()), descOf(d, true), st.w1, st.h1, st.w2, st.h2, count};
    ASSERT_EQ(x.call(r), qelOk);
    const bool fromFirst = fixedFor(x, true, s);
    for (int k = 0; k < count; ++k) {
        const int ka = x.aArray() ? k : 0, kb = x.bArray() ? k : 0;
        auto op1 = [&](int i, int l) { return x.g.t1 ? *a.at(ka, l, i) : *a.at(ka, i, l); };
        auto op2 = [&](int l, int j) { return x.g.t2 ? *b.at(kb, j, l) : *b.at(kb, l, j); };
        const auto want = qt::mul::product<T>(s, op1, op2, fromFirst);
        for (int i = 0; i < s.m; ++i)
            for (int j = 0; j < s.n; ++j) ASSERT_TRUE(qt::sameBits(*d.at(k, i, j), want[i * s.n + j])) << k;
    }
}

TYPED_TEST(MulMatArrays, TouchNothingPastTheElementsOfARow) {
    for (const Export* x : exportsOf<TypeParam>())
        for (Shape s : {Shape{3, 3, 3}, Shape{4, 4, 4}, Shape{5, 5, 5}, Shape{6, 6, 6}, Shape{7, 5, 3}})
            for (bool atRowEnd : {true, false}) {
                SCOPED_TRACE(x->name + " " + qt::mul::describe(x->g, s) + (atRowEnd ? " row ends" : " row starts"));
                runOnRowPages<TypeParam>(*x, s, atRowEnd);
            }
}

// One matrix times an array: a destination laid exactly over the array
// operand (same description) receives the product wherever the kernel takes
// a fixed order, since each B_k is read whole before dst_k is written (the
// object-pointer general-stride kernels run the single-matrix products,
// which promise no such order).
TYPED_TEST(MulMatArrays, FixedOrdersWriteInPlaceOverTheArrayOperand) {
    using T = TypeParam;
    for (const Export* x : exportsOf<T>())
        for (const Layout& l : layouts(x->form))
            for (int k = 3; k <= 6; ++k) {
                const Shape s{k, k, k};
                if (x->kind != Kind::OneArray || !fixedFor(*x, l.denseRows, s)) continue;
                if (x->form == Form::L && !l.denseRows) continue;
                SCOPED_TRACE(x->name + " " + l.name + " " + qt::mul::describe(x->g, s));
                Call<T> c(*x, s, 3, l.g);
                const std::vector<T> want = c.want(true);
                Raw r = c.raw();
                r.d = r.b;
                ASSERT_EQ(x->call(r), qelOk);
                ASSERT_EQ(qt::firstBitMismatch(c.B().values(), want), -1);
                EXPECT_TRUE(c.B().guardsIntact());
            }
}

// A destination laid exactly over a source, either one, gives what the same
// call gives apart, bit for bit: every export, layout and shape (fixed
// orders, shape kernels, past 8), with NaNs that send objects to their
// general loop again (where a NaN of each source meets another, any NaN). A
// single source under dst is tried with one object.
TYPED_TEST(MulMatArrays, InPlaceOnEitherSourceGivesTheProductApart) {
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    enum Nans { None, InSrc1, InBoth };
    for (const Export* x : exportsOf<T>())
        for (const Layout& l : layouts(x->form))
            for (int n : {2, 3, 5, 7, 9})
                for (bool onSrc1 : {true, false})
                    for (Nans nans : {None, InSrc1, InBoth}) {
                        const bool array = onSrc1 ? x->aArray() : x->bArray();
                        if (!array && x->form == Form::L) continue;  // a single source has no object pointers
                        const int count = array ? 3 : 1;
                        const Shape s{n, n, n};
                        SCOPED_TRACE(x->name + " " + l.name + " " + qt::mul::describe(x->g, s) +
                                     (onSrc1 ? " dst = src1" : " dst = src2") + " NaNs " + std::to_string(nans));
                        auto make = [&](Call<T>& c) {
                            if (nans != None) c.A().at(x->aArray() ? count - 1 : 0, 1, 0) = nan;
                            if (nans == InBoth) c.B().at(0, 0, 1) = -nan;
                        };
                        Call<T> apart(*x, s, count, l.g);
                        make(apart);
                        ASSERT_EQ(apart.run(), qelOk);
                        Call<T> c(*x, s, count, l.g);
                        make(c);
                        Raw r = c.raw();
                        r.d = onSrc1 ? r.a : r.b;
                        if (!array) r.d.obj = x->bytes;  // one object: any valid stride
                        ASSERT_EQ(x->call(r), qelOk);
                        Operand<T>& d = onSrc1 ? c.A() : c.B();
                        ASSERT_EQ(qt::firstBitMismatch(d.values(), apart.D().values(), nans == InBoth), -1);
                        EXPECT_TRUE(d.guardsIntact());
                    }
}

// The single source laid over one destination object of a call long enough
// to go parallel: every object still gets the product of the old values,
// as apart (the call stays on one thread, which copies the source first).
TYPED_TEST(MulMatArrays, SharedSourceUnderADestinationObjectGivesTheProductApart) {
    using T = TypeParam;
    qt::core::ScopedThreads threads(4);
    const int count = 1500, under = 700, n = 4;
    for (const Export* x : exportsOf<T>())
        for (const Layout& l : layouts(x->form)) {
            if (x->kind == Kind::ArrayArray) continue;
            const bool onSrc1 = x->kind == Kind::OneArray;
            SCOPED_TRACE(x->name + " " + l.name + (onSrc1 ? ", src1" : ", src2") + " under dst object " +
                         std::to_string(under));
            const Shape s{n, n, n};
            Call<T> apart(*x, s, count, l.g);
            ASSERT_EQ(apart.run(), qelOk);
            Call<T> c(*x, s, count, l.g);
            Operand<T>& shared = onSrc1 ? c.A() : c.B();
            for (int r = 0; r < n; ++r)
                for (int q = 0; q < n; ++q) c.D().at(under, r, q) = shared.at(0, r, q);
            Raw raw = c.raw();
            Desc& sd = onSrc1 ? raw.a : raw.b;
            if (x->form == Form::P) {
                sd.ptr = raw.d.ptr, sd.shift = raw.d.shift + under * raw.d.obj;
            } else {
                sd.ptr = &c.D().at(under, 0, 0), sd.row = raw.d.row, sd.elem = raw.d.elem;
            }
            ASSERT_EQ(x->call(raw), qelOk);
            ASSERT_EQ(qt::firstBitMismatch(c.D().values(), apart.D().values()), -1);
        }
}

// ---- checks ---------------------------------------------------------------

// The strides and shifts an export tests, by operand (0 src1, 1 src2, 2 dst).
struct Field {
    int operand;
    int Desc::*member;
    const char* name;
};
std::vector<Field> strides(const Export& x) {
    std::vector<Field> v;
    const bool array[3] = {x.aArray(), x.bArray(), true};
    for (int o = 0; o < 3; ++o) {
        if (x.form == Form::P) {
            if (array[o]) v.push_back({o, &Desc::obj, "objStride"});
            continue;
        }
        if (x.form == Form::S && array[o]) v.push_back({o, &Desc::obj, "objStride"});
        v.push_back({o, &Desc::row, "rowStride"});
        v.push_back({o, &Desc::elem, "elemStride"});
    }
    return v;
}
std::vector<Field> shifts(const Export& x) {
    std::vector<Field> v;
    const bool array[3] = {x.aArray(), x.bArray(), true};
    for (int o = 0; o < 3; ++o)
        if (x.form == Form::P || (x.form == Form::L && array[o])) v.push_back({o, &Desc::shift, "shift"});
    return v;
}
Desc& operandOf(Raw& r, int o) { return o == 0 ? r.a : o == 1 ? r.b : r.d; }

struct BadCase {
    std::string name;
    std::function<void(Raw&)> mutate;
    QelResult want;
};

std::vector<BadCase> badCases(const Export& x) {
    const int e = x.bytes;
    // The size of src2 that must equal the inner size of src1.
    auto inner2 = [t2 = x.g.t2](Raw& r) -> int& { return t2 ? r.w2 : r.h2; };
    const std::vector<Field> st = strides(x), sh = shifts(x);
    std::vector<BadCase> v = {
        {"null src1", [](Raw& r) { r.a.ptr = nullptr; }, qelErrNullPointer},
        {"null src2", [](Raw& r) { r.b.ptr = nullptr; }, qelErrNullPointer},
        {"null dst and count 0", [](Raw& r) { r.d.ptr = nullptr, r.count = 0; }, qelErrNullPointer},
        {"count 0", [](Raw& r) { r.count = 0; }, qelErrBadCount},
        {"count -1 and src1Width 0", [](Raw& r) { r.count = -1, r.w1 = 0; }, qelErrBadCount},
        {"src1Width 0", [](Raw& r) { r.w1 = 0; }, qelErrBadSize},
        {"src2Height -1", [](Raw& r) { r.h2 = -1; }, qelErrBadSize},
        {"src1Height 0 and sizes that disagree", [inner2](Raw& r) { ++inner2(r), r.h1 = 0; }, qelErrBadSize},
        {"sizes disagree", [inner2](Raw& r) { ++inner2(r); }, qelErrSizeMismatch},
        {"sizes disagree and a zero stride",
         [inner2, f = st.front()](Raw& r) { ++inner2(r), operandOf(r, f.operand).*f.member = 0; }, qelErrSizeMismatch},
    };
    for (const Field& f : st)
        for (int bad : {0, -e, e / 2, e + e / 2}) {
            v.push_back({std::string(f.name) + " of operand " + std::to_string(f.operand) + " = " + std::to_string(bad),
                         [f, bad](Raw& r) { operandOf(r, f.operand).*f.member = bad; }, qelErrBadStride});
            if (f.member == &Desc::obj)
                v.push_back({std::string("count 1 and objStride ") + std::to_string(bad),
                             [f, bad](Raw& r) { r.count = 1, operandOf(r, f.operand).*f.member = bad; },
                             qelErrBadStride});
        }
    for (const Field& f : sh) {
        for (int bad : {-e, e / 2})
            v.push_back({"shift of operand " + std::to_string(f.operand) + " = " + std::to_string(bad),
                         [f, bad](Raw& r) { operandOf(r, f.operand).*f.member = bad; }, qelErrBadShift});
        v.push_back({"bad shift and bad stride",
                     [f, g = st.back()](Raw& r) { operandOf(r, f.operand).*f.member = -1, operandOf(r, g.operand).*g.member = 0; },
                     qelErrBadStride});
    }
    return v;
}

// One table of invalid calls: each status in its precedence; a rejected call
// writes nothing.
TYPED_TEST(MulMatArrays, RejectInvalidArgumentsInOrderAndWriteNothing) {
    using T = TypeParam;
    for (const Export* x : exportsOf<T>())
        for (const BadCase& bc : badCases(*x)) {
            SCOPED_TRACE(x->name + ": " + bc.name);
            Call<T> c(*x, Shape{2, 4, 3}, 2, qt::dense());
            Raw r = c.raw();
            bc.mutate(r);
            ASSERT_EQ(x->call(r), bc.want);
            for (T v : c.D().values()) ASSERT_TRUE(std::isnan(v));
            c.expectIntact();
        }
}

// ---- the single-thread limits and the parallel split ------------------------

// A shape and count whose work measure is exactly `limit`.
struct AtLimit {
    Shape s;
    int count;
};
AtLimit atLimit(const Export& x, int limit) {
    // measure = base + per * count
    Shape s = x.kind == Kind::OneArray ? Shape{2, 1, 2} : Shape{1, 2, 2};
    const auto st = qt::mul::storedSizes(x.g, s);
    int base = 0, per = 0;
    switch (x.kind) {
        case Kind::ArrayOne: base = st.w2 * st.h2, per = s.m * s.k + s.m * s.n; break;
        case Kind::ArrayArray: base = 0, per = s.m * s.k + s.k * s.n + s.m * s.n; break;
        case Kind::OneArray: base = st.w1 * st.h1, per = s.k * s.n + s.m * s.n; break;
    }
    EXPECT_EQ((limit - base) % per, 0);
    return {s, (limit - base) / per};
}

// A work measure at the limit stays on the calling thread (no thread-count
// question); one object more goes to the driver, which asks exactly once.
TYPED_TEST(MulMatArrays, StayOnTheCallingThreadUpToTheLimit) {
    using T = TypeParam;
    qt::core::ScopedThreads threads(4);
    for (const Export* x : exportsOf<T>())
        for (const Layout& l : layouts(x->form)) {
            const int limit = x->form == Form::P ? 9216 : (x->form == Form::S && l.denseRows) ? 36864 : 18432;
            const AtLimit at = atLimit(*x, limit);
            for (int extra : {0, 1}) {
                SCOPED_TRACE(x->name + " " + l.name + " count " + std::to_string(at.count + extra));
                Call<T> c(*x, at.s, at.count + extra, l.g);
                qt::core::resetCounts();
                ASSERT_EQ(c.run(), qelOk);
                EXPECT_EQ(qt::core::threadQueries(), extra);
                ASSERT_EQ(qt::firstBitMismatch(c.D().values(), c.want(false)), -1);
                c.expectIntact();
            }
        }
}

// Above the limit: any thread-count answer, also more threads than objects or
// none, gives the one-thread result, with one question per call.
TYPED_TEST(MulMatArrays, SplitOverThreadsAsOneThreadWould) {
    using T = TypeParam;
    for (const Export* x : exportsOf<T>())
        for (const Layout& l : layouts(x->form))
            for (Shape s : {Shape{5, 5, 5}, Shape{7, 5, 3}})
                for (int threads : {3, 1004, 0}) {
                    const int count = 1001;
                    SCOPED_TRACE(x->name + " " + l.name + " " + qt::mul::describe(x->g, s) + ", threads " +
                                 std::to_string(threads));
                    qt::core::ScopedThreads scoped(threads);
                    Call<T> c(*x, s, count, l.g);
                    qt::core::resetCounts();
                    ASSERT_EQ(c.run(), qelOk);
                    EXPECT_EQ(qt::core::threadQueries(), 1);
                    ASSERT_EQ(qt::firstBitMismatch(c.D().values(), c.want(fixedFor(*x, l.denseRows, s))), -1);
                    c.expectIntact();
                }
}

}  // namespace
