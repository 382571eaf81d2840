// Sums of two single matrices (mm, tm, tt) and of a matrix array with one
// matrix (mam, mat, tam, tat), every type and form, through the exports: the
// sum rows of the table the differences of the same shapes share, under the
// shared checks and under cases of their own (derived gaps, destinations on
// stored sources, page ends with padding, check precedence, strict limits and
// the parallel split).
#include "matrix_ops.h"

namespace {

using qt::Form;
using qt::Operand;
using qt::Desc;
using qt::matops::Args;
using qt::matops::Export;

const std::vector<Export>& exports() {
    static const std::vector<Export> list = qt::matops::only(qt::matops::Op::Add, qt::matops::oneMatrixExports());
    return list;
}

// ---- the checks the differences share ------------------------------------------

TEST(AddMatrices, EveryExportLayoutAndShape) { qt::matops::checkEveryLayoutAndShape(exports()); }
TEST(AddMatrices, InPlace) { qt::matops::checkInPlace(exports()); }
TEST(AddMatrices, NothingReadOrWrittenPastTheLastObject) { qt::matops::checkNothingPastTheLastObject(exports()); }
TEST(AddMatrices, CheckPrecedenceOfEveryStrideAndShift) { qt::matops::checkPrecedence(exports()); }
TEST(AddMatrices, LimitsOfTheSingleThreadKernel) { qt::matops::checkLimits(exports()); }
TEST(AddMatrices, ParallelEqualsOneThread) { qt::matops::checkParallelEqualsOneThread(exports()); }

// ---- their own cases ------------------------------------------------------------

// ---- operands ----------------------------------------------------------------

// Which operands keep the element gap of a layout: the others get element
// strides of e, so one odd operand alone must leave the contiguous kernels.
enum GapOn : unsigned { kGapSrc1 = 1, kGapSrc2 = 2, kGapDst = 4, kGapAll = 7 };

// Where the destination lies: its own storage, or element for element that
// of a source used as stored.
enum class Dst { Own, Src1, Src2 };

// The three operands of one call, laid out for an export, with the
// reference results computed before the call.
template <class T>
struct Call {
    const Export& x;
    int w, h, count;
    Dst where;
    std::unique_ptr<Operand<T>> a, b, d;
    std::vector<T> expected;

    Call(const Export& ex, int width, int height, int n, qt::Gaps g, Dst at = Dst::Own, unsigned gapOn = kGapAll)
        : x(ex), w(width), h(height), count(ex.array() ? n : 1), where(at) {
        const Form arr = x.form;
        const Form single = x.form == Form::P ? Form::P : Form::S;
        const Form fa = x.array() ? arr : single;
        qt::Gaps ga = g, gb = g, gd = g;
        gb.seed = g.seed + 1;
        gb.shift = g.shift + 1;
        gd.seed = g.seed + 2;
        gd.misalign = g.misalign + 1;
        gd.elem = g.elem ? g.elem + 1 : 0;
        if (!(gapOn & kGapSrc1)) ga.elem = 0;
        if (!(gapOn & kGapSrc2)) gb.elem = 0;
        if (!(gapOn & kGapDst)) gd.elem = 0;
        a = std::make_unique<Operand<T>>(fa, count, x.t1 ? w : h, x.t1 ? h : w, ga);
        b = std::make_unique<Operand<T>>(single, 1, x.t2 ? w : h, x.t2 ? h : w, gb);
        if (where == Dst::Own) d = std::make_unique<Operand<T>>(fa, count, h, w, gd);
        a->fillRandom(g.seed * 3 + 1);
        b->fillRandom(g.seed * 5 + 2);
        for (int k = 0; k < count; ++k)
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    expected.push_back(qt::matops::apply(x.op, x.t1 ? a->at(k, c, r) : a->at(k, r, c),
                                                         x.t2 ? b->at(0, c, r) : b->at(0, r, c)));
    }
    Operand<T>& dst() { return where == Dst::Own ? *d : where == Dst::Src1 ? *a : *b; }
    Args args() { return {qt::desc(*a), qt::desc(*b), qt::desc(dst()), w, h, count}; }
    QelResult run() { return x.fn(args()); }
    void expectResults() {
        EXPECT_EQ(qt::firstBitMismatch(dst().values(), expected), -1);
        EXPECT_TRUE(a->guardsIntact()) << "src1 byte " << a->firstDamage();
        EXPECT_TRUE(b->guardsIntact()) << "src2 byte " << b->firstDamage();
        if (d) EXPECT_TRUE(d->guardsIntact()) << "dst byte " << d->firstDamage();
    }
};

// Runs `body(Call<T>&)` with T the export's element type.
template <class F>
void withType(const Export& x, F&& body) {
    if (x.bytes == 4)
        body(float{});
    else
        body(double{});
}

using qt::matops::Size;
using qt::matops::sizes;

qt::Gaps gapped() {
    qt::Gaps g;
    g.elem = 1;
    g.row = 2;
    g.obj = 3;
    g.shift = 1;
    g.misalign = 1;
    g.seed = 5;
    return g;
}
qt::Gaps padded() {  // element strides of e, rows and objects padded
    qt::Gaps g;
    g.row = 1;
    g.obj = 2;
    g.shift = 2;
    g.seed = 9;
    return g;
}

struct Layout {
    const char* name;
    qt::Gaps g;
    unsigned gapOn = kGapAll;
};
const Layout kLayouts[] = {
    {"dense", qt::dense()},       {"padded", padded()},
    {"gapped", gapped()},         {"scattered", qt::Gaps{}},
    {"src1 gapped", gapped(), kGapSrc1}, {"src2 gapped", gapped(), kGapSrc2},
    {"dst gapped", gapped(), kGapDst},
};

// ---- results -----------------------------------------------------------------

TEST(AddMatrices, EveryExportMatchesTheReference) {
    qt::core::ScopedThreads one(1);
    for (const Export& x : exports()) {
        for (Size s : sizes()) {
            for (const Layout& l : kLayouts) {
                SCOPED_TRACE(x.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " " + l.name);
                withType(x, [&](auto t) {
                    Call<decltype(t)> c(x, s.w, s.h, 5, l.g, Dst::Own, l.gapOn);
                    ASSERT_EQ(c.run(), qelOk);
                    c.expectResults();
                });
            }
        }
    }
}

// Every source used as stored may be the destination: src1 of mm, mam and
// mat, and src2 of the single-matrix groups mm and tm.
TEST(AddMatrices, DestinationMayBeAStoredSource) {
    qt::core::ScopedThreads one(1);
    for (const Export& x : exports()) {
        for (const Dst at : {Dst::Src1, Dst::Src2}) {
            if (at == Dst::Src1 ? x.t1 : x.t2 || x.array()) continue;
            for (Size s : sizes()) {
                for (const qt::Gaps& g : {qt::dense(), gapped()}) {
                    SCOPED_TRACE(x.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                 (at == Dst::Src1 ? " into src1" : " into src2"));
                    withType(x, [&](auto t) {
                        Call<decltype(t)> c(x, s.w, s.h, 4, g, at);
                        ASSERT_EQ(c.run(), qelOk);
                        c.expectResults();
                    });
                }
            }
        }
    }
}


// ---- storage that ends at an inaccessible page ---------------------------------

// `count` objects of rows x cols elements, the last element of the last object
// being the last readable bytes; for the pointer forms the pointer array ends
// at a page too. `pad` elements after each row (or each element-pointer
// object) move the objects to other alignments; `gap` elements between
// neighbouring elements of a row leave the contiguous kernels.
template <class T>
struct Tail {
    Form form;
    int rows, cols, elem, row, obj;
    std::unique_ptr<qt::PageTail> mem, table;
    T* base;
    T** ptrs = nullptr;

    Tail(Form f, int count, int r, int c, int pad, int gap) : form(f), rows(r), cols(c) {
        const int e = sizeof(T);
        elem = (1 + gap) * e;
        row = (c - 1) * elem + e + pad * e;
        obj = f == Form::P ? (r * c + pad) * e : r * row;
        const std::size_t last = f == Form::P ? static_cast<std::size_t>(r * c) * e
                                              : static_cast<std::size_t>((r - 1) * row + (c - 1) * elem + e);
        const std::size_t bytes = static_cast<std::size_t>(count - 1) * obj + last;
        mem = std::make_unique<qt::PageTail>(bytes);
        base = mem->as<T>();
        if (f == Form::S) return;
        const int entries = f == Form::L ? count : r * c;
        table = std::make_unique<qt::PageTail>(entries * sizeof(T*));
        ptrs = table->as<T*>();
        for (int i = 0; i < entries; ++i)
            ptrs[i] = reinterpret_cast<T*>(reinterpret_cast<char*>(base) + (f == Form::L ? i * obj : i * e));
    }
    T& at(int k, int r, int c) const {
        char* b = reinterpret_cast<char*>(base);
        if (form == Form::P) return *reinterpret_cast<T*>(b + k * obj + (r * cols + c) * int(sizeof(T)));
        return *reinterpret_cast<T*>(b + k * obj + r * row + c * elem);
    }
    Desc desc() const { return {form == Form::S ? static_cast<void*>(base) : static_cast<void*>(ptrs), obj, row, elem, 0}; }
};

TEST(AddMatrices, ReadsAndWritesNothingPastTheLastObject) {
    qt::core::ScopedThreads one(1);
    for (const Export& x : exports()) {
        for (Size s : sizes()) {
            for (int pad : {0, 1, 3}) {
                for (int gap : {0, 1}) {
                    SCOPED_TRACE(x.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " pad " +
                                 std::to_string(pad) + " gap " + std::to_string(gap));
                    withType(x, [&](auto t) {
                        using T = decltype(t);
                        const int count = x.array() ? 3 : 1;
                        const Form single = x.form == Form::P ? Form::P : Form::S;
                        const Form fa = x.array() ? x.form : single;
                        Tail<T> a(fa, count, x.t1 ? s.w : s.h, x.t1 ? s.h : s.w, pad, gap);
                        Tail<T> b(single, 1, x.t2 ? s.w : s.h, x.t2 ? s.h : s.w, pad + 1, gap);
                        Tail<T> d(fa, count, s.h, s.w, pad + 2, gap);
                        std::vector<T> expected;
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < s.h; ++r)
                                for (int c = 0; c < s.w; ++c) {
                                    T& av = x.t1 ? a.at(k, c, r) : a.at(k, r, c);
                                    T& bv = x.t2 ? b.at(0, c, r) : b.at(0, r, c);
                                    av = T(k * 100 + r * 10 + c) + T(0.25);
                                    bv = T(r - 2 * c) - T(0.5);
                                    expected.push_back(qt::matops::apply(x.op, av, bv));
                                }
                        ASSERT_EQ(x.fn({a.desc(), b.desc(), d.desc(), s.w, s.h, count}), qelOk);
                        std::vector<T> got;
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < s.h; ++r)
                                for (int c = 0; c < s.w; ++c) got.push_back(d.at(k, r, c));
                        EXPECT_EQ(qt::firstBitMismatch(got, expected), -1);
                    });
                }
            }
        }
    }
}

// ---- checks --------------------------------------------------------------------

// Each row breaks arguments of a valid two-object call; the status is that of
// the first failing check in the export's own order, and nothing is written.
struct BadCase {
    const char* what;
    std::function<void(Args&, int e)> breakIt;
    std::function<QelResult(const Export&)> expect;
};

bool stridedMam(const Export& x) { return x.array() && x.form == Form::S && !x.t1 && !x.t2; }
bool hasElemStrides(const Export& x) { return x.form != Form::P; }

TEST(AddMatrices, CheckPrecedence) {
    auto all = [](QelResult r) { return [r](const Export&) { return r; }; };
    const std::vector<BadCase> cases = {
        {"null dst, count 0", [](Args& a, int) { a.d.ptr = nullptr; a.count = 0; }, all(qelErrNullPointer)},
        {"null src2, width 0", [](Args& a, int) { a.s2.ptr = nullptr; a.w = 0; }, all(qelErrNullPointer)},
        {"null src1", [](Args& a, int) { a.s1.ptr = nullptr; }, all(qelErrNullPointer)},
        {"count 0, width 0, bad row stride",
         [](Args& a, int e) { a.count = 0; a.w = 0; a.s1.row = e + 2; a.s1.shift = -e; },
         [](const Export& x) { return x.array() ? qelErrBadCount : qelErrBadSize; }},
        {"count -1", [](Args& a, int) { a.count = -1; },
         [](const Export& x) { return x.array() ? qelErrBadCount : qelOk; }},
        {"width 0, src1 row stride not a multiple", [](Args& a, int e) { a.w = 0; a.s1.row = e + 2; },
         [](const Export& x) { return stridedMam(x) ? qelErrBadStride : qelErrBadSize; }},
        {"height -1, dst element stride 0", [](Args& a, int) { a.h = -1; a.d.elem = 0; },
         [](const Export& x) { return stridedMam(x) ? qelErrBadStride : qelErrBadSize; }},
        {"src2 element stride half an element", [](Args& a, int e) { a.s2.elem = e / 2; },
         [](const Export& x) { return hasElemStrides(x) ? qelErrBadStride : qelOk; }},
        {"dst row stride negative", [](Args& a, int e) { a.d.row = -a.d.row - e; },
         [](const Export& x) { return hasElemStrides(x) ? qelErrBadStride : qelOk; }},
        {"src1 object stride 0", [](Args& a, int) { a.s1.obj = 0; },
         [](const Export& x) { return x.array() && x.form != Form::L ? qelErrBadStride : qelOk; }},
        {"dst object stride not a multiple", [](Args& a, int e) { a.d.obj += e / 2; },
         [](const Export& x) { return x.array() && x.form != Form::L ? qelErrBadStride : qelOk; }},
        {"src1 shift -e, dst element stride 0", [](Args& a, int e) { a.s1.shift = -e; a.d.elem = 0; },
         [](const Export& x) { return x.form == Form::P ? qelErrBadShift : qelErrBadStride; }},
        {"dst shift -e", [](Args& a, int e) { a.d.shift = -e; },
         [](const Export& x) { return x.form == Form::S ? qelOk : qelErrBadShift; }},
        {"src2 shift 2", [](Args& a, int) { a.s2.shift = 2; },
         [](const Export& x) { return x.form == Form::P ? qelErrBadShift : qelOk; }},
        {"width 0, src1 object stride 0, src1 shift -e",
         [](Args& a, int e) { a.w = 0; a.s1.obj = 0; a.s1.shift = -e; },
         [](const Export& x) { return stridedMam(x) ? qelErrBadStride : qelErrBadSize; }},
        {"dst object stride 0, src2 shift -e", [](Args& a, int e) { a.d.obj = 0; a.s2.shift = -e; },
         [](const Export& x) {
             if (!x.array()) return x.form == Form::P ? qelErrBadShift : qelOk;
             return x.form == Form::L ? qelOk : qelErrBadStride;
         }},
        {"64f: element stride 4, shift 4",
         [](Args& a, int e) {
             if (e == 8) a.s1.elem = a.s1.shift = a.d.shift = 4;
         },
         [](const Export& x) {
             if (x.bytes == 4) return qelOk;
             return x.form == Form::P ? qelErrBadShift : qelErrBadStride;
         }},
    };
    qt::core::ScopedThreads one(1);
    for (const Export& x : exports()) {
        for (const BadCase& bc : cases) {
            SCOPED_TRACE(x.name + ": " + bc.what);
            withType(x, [&](auto t) {
                using T = decltype(t);
                qt::Gaps g = qt::dense();
                g.shift = 1;
                Call<T> c(x, 3, 2, 2, g);
                const auto before = c.dst().values();
                Args args = c.args();
                bc.breakIt(args, sizeof(T));
                const QelResult want = bc.expect(x);
                EXPECT_EQ(x.fn(args), want);
                if (want != qelOk) {
                    EXPECT_EQ(qt::firstBitMismatch(c.dst().values(), before), -1);
                    EXPECT_TRUE(c.dst().guardsIntact());
                }
            });
        }
    }
}

// ---- work measure and the parallel split ------------------------------------

// M = width * height * (2 * count + 1) against the limits 36864 (strided,
// element strides e), 18432 (strided otherwise, object-pointer) and 9216
// (element-pointer); a measure at the limit goes to the driver, which asks
// the core library once; the kernel path asks nothing.
TEST(AddMatrices, WorkMeasureLimitsAreStrict) {
    struct Limit {
        Form form;
        unsigned gapOn;  // operands with an element gap: any one leaves the contiguous kernels
        int w, h, count;
        bool driver;
    };
    const Limit limits[] = {
        {Form::S, 0, 96, 128, 1, true},  {Form::S, 0, 193, 1, 95, false},  // 36864, 36863
        {Form::S, kGapAll, 96, 64, 1, true},   {Form::S, kGapAll, 2633, 1, 3, false},  // 18432, 18431
        {Form::S, kGapSrc1, 193, 1, 95, true}, {Form::S, kGapSrc2, 193, 1, 95, true},
        {Form::S, kGapDst, 193, 1, 95, true},
        {Form::L, 0, 96, 64, 1, true},   {Form::L, 0, 2633, 1, 3, false},
        {Form::L, kGapAll, 96, 64, 1, true},   {Form::L, kGapAll, 2633, 1, 3, false},
        {Form::P, 0, 64, 48, 1, true},   {Form::P, 0, 97, 19, 2, false},   // 9216, 9215
    };
    qt::core::ScopedThreads one(1);
    for (const Export& x : exports()) {
        for (const Limit& l : limits) {
            if (x.array() ? l.form != x.form : l.gapOn != 0 || l.form == Form::L) continue;
            SCOPED_TRACE(x.name + " " + std::to_string(l.w) + "x" + std::to_string(l.h) + " count " +
                         std::to_string(l.count) + " gaps on " + std::to_string(l.gapOn));
            withType(x, [&](auto t) {
                qt::Gaps g = qt::dense();
                g.elem = l.gapOn ? 1 : 0;
                Call<decltype(t)> c(x, l.w, l.h, l.count, g, Dst::Own, l.gapOn);
                qt::core::resetCounts();
                ASSERT_EQ(c.run(), qelOk);
                EXPECT_EQ(qt::core::threadQueries(), x.array() && l.driver ? 1 : 0);
                c.expectResults();
            });
        }
    }
}

TEST(AddMatrices, ParallelSlicesGiveTheSingleThreadSums) {
    struct Split {
        int threads, w, h, count;
    };
    // Counts that no thread number divides, with measures above every limit.
    const Split splits[] = {{4, 3, 3, 2051}, {3, 5, 2, 1847}, {4, 6, 6, 515}};
    for (const Export& x : exports()) {
        if (!x.array()) continue;
        for (const Split& sp : splits) {
            for (const Layout& l : kLayouts) {
                SCOPED_TRACE(x.name + " " + std::to_string(sp.w) + "x" + std::to_string(sp.h) + " count " +
                             std::to_string(sp.count) + " threads " + std::to_string(sp.threads) + " " + l.name);
                withType(x, [&](auto t) {
                    Call<decltype(t)> c(x, sp.w, sp.h, sp.count, l.g, Dst::Own, l.gapOn);
                    qt::core::ScopedThreads n(sp.threads);
                    qt::core::resetCounts();
                    ASSERT_EQ(c.run(), qelOk);
                    EXPECT_EQ(qt::core::threadQueries(), 1);
                    c.expectResults();
                });
            }
        }
    }
}

}  // namespace
