// Sums of two matrix arrays (mama, tama, tata) through the exports, the rows
// of the shared table of the element-wise matrix operations: every form and
// type against a plain reference, untouched gaps and page ends, check
// precedence, the single-thread limits and the parallel split.
#include <stdexcept>

#include "matrix_ops.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::Desc;
using qt::desc;
using namespace qt::matops;

const std::vector<Export>& exports() {
    static const std::vector<Export> all = only(Op::Add, arrayExports());
    return all;
}

const Layout& layout(const char* name) {
    for (const Layout& l : layouts())
        if (std::string(l.name) == name) return l;
    throw std::logic_error(name);
}

TEST(MatArraySums, EveryExportLayoutAndShape) { checkEveryLayoutAndShape(exports()); }

// The destination described exactly like a source: every path reads a
// destination element's sources before writing it. Through a transposed
// source (element-pointer form, square objects) the fixed orders read the
// whole object first and give the plain sums; the general loop goes row by
// row, so below the diagonal the aliased term is result (c, r), already
// written.
TEST(MatArraySums, InPlace) {
    struct Case {
        const char* group;
        int onSource;
        bool throughTransposed;
    };
    const Case cases[] = {{"mama", 1, false}, {"mama", 2, false}, {"tama", 2, false},
                          {"tama", 1, true},  {"tata", 1, true},  {"tata", 2, true}};
    for (const Case& c : cases)
        for (const Export& x : exports()) {
            const bool inGroup = x.name.find(std::string("_") + c.group + "_") != std::string::npos;
            if (!inGroup || (c.throughTransposed && x.form != Form::P)) continue;
            for (Size s : sizes()) {
                if (c.throughTransposed && s.w != s.h) continue;
                for (const Layout& l : {layout("scattered"), layout("elem gaps"), layout("slots")}) {
                    SCOPED_TRACE(x.name + " dst = src" + std::to_string(c.onSource) + " " + l.name + " " +
                                 std::to_string(s.w) + "x" + std::to_string(s.h));
                    forEachType(x, [&](auto t) {
                        using T = decltype(t);
                        const int count = 4, e = sizeof(T);
                        auto pa = source<T>(x, true, x.t1, count, s.w, s.h, l.a(x.t1 ? s.h : s.w, e));
                        auto pb = source<T>(x, true, x.t2, count, s.w, s.h, l.b(x.t2 ? s.h : s.w, e));
                        Operand<T>&a = *pa, &b = *pb;
                        a.fillRandom(4);
                        b.fillRandom(5);
                        auto want = reference(x, a, b, s.w, s.h, count);
                        const int n = s.w;
                        if (c.throughTransposed && (n < 3 || n > 6))
                            for (int k = 0; k < count; ++k)
                                for (int r = 1; r < n; ++r)
                                    for (int col = 0; col < r; ++col) {
                                        const T above = want[(k * n + col) * n + r];
                                        want[(k * n + r) * n + col] =
                                            (c.onSource == 1 ? above : term(a, true, x.t1, k, r, col)) +
                                            (c.onSource == 2 ? above : term(b, true, x.t2, k, r, col));
                                    }
                        Operand<T>& d = c.onSource == 1 ? a : b;
                        ASSERT_EQ(x.fn({desc(a), desc(b), desc(d), s.w, s.h, count}), qelOk);
                        std::vector<T> got;
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < s.h; ++r)
                                for (int col = 0; col < s.w; ++col) got.push_back(d.at(k, r, col));
                        EXPECT_EQ(qt::firstBitMismatch(got, want), -1);
                        EXPECT_TRUE(d.guardsIntact());
                    });
                }
            }
        }
}

// Operands that end where an inaccessible page begins; order 3 with 1400
// objects goes through the driver on four threads.
TEST(MatArraySums, NothingReadOrWrittenPastTheLastObject) {
    for (const Export& x : exports())
        for (Size s : sizes())
            for (bool slotted : {false, true})
                for (int count : {1, 2, 3, 1400}) {
                    if (count == 1400 && (s.w != 3 || s.h != 3)) continue;  // order 3 through the driver
                    SCOPED_TRACE(x.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                 (slotted ? " slots" : "") + " count " + std::to_string(count));
                    qt::core::ScopedThreads threads(4);
                    forEachType(x, [&](auto t) {
                        using T = decltype(t);
                        Tight<T> a(x.form, count, x.t1 ? s.w : s.h, x.t1 ? s.h : s.w, slotted);
                        Tight<T> b(x.form, count, x.t2 ? s.w : s.h, x.t2 ? s.h : s.w, slotted);
                        Tight<T> d(x.form, count, s.h, s.w, slotted);
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < a.height; ++r)
                                for (int c = 0; c < a.width; ++c) a.at(k, r, c) = T(k + r - 2 * c);
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < b.height; ++r)
                                for (int c = 0; c < b.width; ++c) b.at(k, r, c) = T(0.5 * (3 * r + c) - k);
                        ASSERT_EQ(x.fn({a.desc(), b.desc(), d.desc(), s.w, s.h, count}), qelOk);
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < s.h; ++r)
                                for (int c = 0; c < s.w; ++c) {
                                    const T want = (x.t1 ? a.at(k, c, r) : a.at(k, r, c)) +
                                                   (x.t2 ? b.at(k, c, r) : b.at(k, r, c));
                                    ASSERT_TRUE(qt::sameBits(d.at(k, r, c), want)) << k << " " << r << " " << c;
                                }
                    });
                }
}

// Check precedence: null pointers, count, sizes, strides, shifts. Each case
// spoils a valid 2x2 call of two objects; a rejected call writes nothing.

TEST(MatArraySums, CheckPrecedence) {
    struct Case {
        const char* what;
        std::function<void(Args&, Form, int e)> spoil;
        QelResult want;
        bool pointerFormsOnly = false;
    };
    // the strides each form tests
    auto strides = [](Args& x, Form f) {
        std::vector<int*> v;
        for (Desc* o : {&x.s1, &x.s2, &x.d}) {
            if (f == Form::S || f == Form::P) v.push_back(&o->obj);
            if (f != Form::P) {
                v.push_back(&o->row);
                v.push_back(&o->elem);
            }
        }
        return v;
    };
    const Case cases[] = {
        {"null src1 before everything",
         [](Args& x, Form, int) { x.s1.ptr = nullptr, x.count = 0, x.w = 0, x.s2.row = 3, x.d.shift = -1; },
         qelErrNullPointer},
        {"null src2", [](Args& x, Form, int) { x.s2.ptr = nullptr, x.count = -1; }, qelErrNullPointer},
        {"null dst", [](Args& x, Form, int) { x.d.ptr = nullptr, x.h = 0; }, qelErrNullPointer},
        {"count 0 before width 0", [](Args& x, Form, int) { x.count = 0, x.w = 0, x.s1.obj = x.s1.row = -8; },
         qelErrBadCount},
        {"negative count", [](Args& x, Form, int) { x.count = -5; }, qelErrBadCount},
        {"width 0 before a bad stride", [&](Args& x, Form f, int) { x.w = 0, *strides(x, f)[0] = 0; },
         qelErrBadSize},
        {"negative height", [](Args& x, Form, int) { x.h = -1; }, qelErrBadSize},
        {"bad stride before a negative shift",
         [&](Args& x, Form f, int) { *strides(x, f).back() = 3, x.s1.shift = -4; }, qelErrBadStride},
        {"shift of half an element", [](Args& x, Form, int e) { x.s2.shift = e / 2; }, qelErrBadShift, true},
        {"negative dst shift", [](Args& x, Form, int e) { x.d.shift = -e; }, qelErrBadShift, true},
        {"shift 0", [](Args& x, Form, int) { x.s1.shift = x.s2.shift = x.d.shift = 0; }, qelOk},
        {"fields of other forms are not tested",
         [](Args& x, Form f, int) {
             if (f == Form::L) x.s1.obj = x.s2.obj = x.d.obj = -3;
             if (f == Form::P) x.s1.row = x.s1.elem = x.d.row = -3;
             if (f == Form::S) x.s1.shift = x.d.shift = -3;
         },
         qelOk},
        {"source strides equal to the element size", [&](Args& x, Form f, int e) {
             for (int* s : strides(x, f))
                 if (s != &x.d.obj && s != &x.d.row && s != &x.d.elem) *s = e;
         },
         qelOk},
    };
    for (const Export& x : exports())
        forEachType(x, [&](auto t) {
            using T = decltype(t);
            const int e = sizeof(T);
            Operand<T> a(x.form, 2, 2, 2), b(x.form, 2, 2, 2), d(x.form, 2, 2, 2);
            a.fillRandom(6);
            b.fillRandom(7);
            d.fillRandom(8);
            for (const Case& c : cases) {
                if (c.pointerFormsOnly && x.form == Form::S) continue;
                Args args{desc(a), desc(b), desc(d)};
                c.spoil(args, x.form, e);
                const auto before = d.values();
                EXPECT_EQ(x.fn(args), c.want)
                    << x.name << ": " << c.what;
                if (c.want != qelOk) EXPECT_EQ(d.values(), before) << x.name << ": " << c.what;
                EXPECT_TRUE(d.guardsIntact()) << x.name << ": " << c.what;
            }
            // each tested stride alone: zero, negative, not a multiple of the
            // element size; object strides are tested for one object too
            for (std::size_t i = 0;; ++i) {
                Args args{desc(a), desc(b), desc(d)};
                auto v = strides(args, x.form);
                if (i == v.size()) break;
                for (int bad : {0, -e, e + e / 2}) {
                    *v[i] = bad;
                    for (int count : {2, 1})
                        EXPECT_EQ(x.fn({args.s1, args.s2, args.d, 2, 2, count}), qelErrBadStride)
                            << x.name << " #" << i << " count " << count;
                }
            }
        });
}

TEST(MatArraySums, LimitsOfTheSingleThreadKernel) { checkLimits(exports()); }

// Parallel calls equal single-thread ones, whatever the team and however
// unevenly the objects divide; the thread count is asked for exactly once.
TEST(MatArraySums, ParallelEqualsOneThread) {
    struct Case {
        int threads, w, h, count;
    };
    // every case reaches the driver of every form; 64x64 has fewer objects
    // than threads, and answers below 2 keep the driver on the caller
    const Case cases[] = {{4, 4, 4, 777}, {3, 5, 5, 499},  {4, 3, 3, 1367}, {2, 7, 2, 879},
                          {4, 64, 64, 3}, {5, 2, 1, 6145}, {0, 4, 4, 777},  {-2, 3, 3, 1367}};
    for (const Export& x : exports())
        for (const Case& c : cases)
            for (const Layout& l : {layout("scattered"), layout("elem gaps")}) {
                SCOPED_TRACE(x.name + " " + l.name + " threads " + std::to_string(c.threads) + " count " +
                             std::to_string(c.count));
                forEachType(x, [&](auto t) {
                    using T = decltype(t);
                    const int e = sizeof(T);
                    auto pa = source<T>(x, true, x.t1, c.count, c.w, c.h, l.a(x.t1 ? c.h : c.w, e));
                    auto pb = source<T>(x, true, x.t2, c.count, c.w, c.h, l.b(x.t2 ? c.h : c.w, e));
                    Operand<T>&a = *pa, &b = *pb;
                    Operand<T> d(x.form, c.count, c.h, c.w, l.d(c.w, e));
                    fillCheap(a, 11);
                    fillCheap(b, 12);
                    std::vector<T> single;
                    for (int threads : {1, c.threads}) {
                        qt::core::ScopedThreads n(threads);
                        fillCheap(d, 13 + threads);
                        qt::core::resetCounts();
                        ASSERT_EQ(x.fn({desc(a), desc(b), desc(d), c.w, c.h, c.count}), qelOk);
                        EXPECT_EQ(qt::core::threadQueries(), 1);
                        if (threads == 1) single = d.values();
                    }
                    EXPECT_EQ(qt::firstBitMismatch(d.values(), single), -1);
                    EXPECT_EQ(qt::firstBitMismatch(single, reference(x, a, b, c.w, c.h, c.count)), -1);
                    EXPECT_EQ(d.firstDamage(), -1);
                });
            }
}

}  // namespace
