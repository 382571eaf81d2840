// Sums of two matrix arrays (mama, tama, tata) through the exports: every form
// and type against a plain reference, untouched gaps and page ends, check
// precedence, the single-thread limits and the parallel split.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::Operand;

using qt::Desc;
using qt::desc;

using SumFn = std::function<QelResult(const Desc& a, const Desc& b, const Desc& d, int w, int h, int n)>;

struct Export {
    std::string name;
    int bytes;
    Form form;
    bool ta, tb;  // source used transposed
    SumFn call;
};

#define ARGS_S(C, T, x) static_cast<C T*>(x.ptr), x.obj, x.row, x.elem
#define ARGS_L(C, T, x) static_cast<C T* const*>(x.ptr), x.shift, x.row, x.elem
#define ARGS_P(C, T, x) static_cast<C T* const*>(x.ptr), x.shift, x.obj
#define ONE(g, ta, tb, T, tn, F, suffix)                                                                   \
    Export{#g "_" #tn #suffix, sizeof(T), Form::F, ta, tb,                                                 \
           [](const Desc& a, const Desc& b, const Desc& d, int w, int h, int n) {                          \
               return qelmAdd_##g##_##tn##suffix(ARGS_##F(const, T, a), ARGS_##F(const, T, b), ARGS_##F(, T, d), \
                                                 w, h, n);                                                  \
           }}
#define GROUP(g, ta, tb)                                                                                   \
    ONE(g, ta, tb, float, 32f, S, ), ONE(g, ta, tb, float, 32f, L, _L), ONE(g, ta, tb, float, 32f, P, _P), \
        ONE(g, ta, tb, double, 64f, S, ), ONE(g, ta, tb, double, 64f, L, _L), ONE(g, ta, tb, double, 64f, P, _P)

const std::vector<Export>& exports() {
    static const std::vector<Export> all = {GROUP(mama, false, false), GROUP(tama, true, false),
                                            GROUP(tata, true, true)};
    return all;
}

// A source is stored as the result (height x width) or, transposed, as width x height.
template <class T>
Operand<T> source(const Export& x, bool transposed, int count, int w, int h, Gaps g) {
    return transposed ? Operand<T>(x.form, count, w, h, g) : Operand<T>(x.form, count, h, w, g);
}

template <class T>
T term(const Operand<T>& s, bool transposed, int k, int r, int c) {
    return transposed ? s.at(k, c, r) : s.at(k, r, c);
}

template <class T>
std::vector<T> reference(const Export& x, const Operand<T>& a, const Operand<T>& b, int w, int h, int count) {
    std::vector<T> v;
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) v.push_back(term(a, x.ta, k, r, c) + term(b, x.tb, k, r, c));
    return v;
}

// Distinct, inexact values, cheaper than random ones for large arrays.
template <class T>
void fillCheap(Operand<T>& o, int seed) {
    o.fill([seed](int k, int r, int c) { return T((k % 97) * 0.37 + r * 1.3 - c * 0.71 + seed * 0.113); });
}

// Gaps with rows padded to whole 16-byte slots: the aligned paths (and the
// 32f order-3 slot path) of the contiguous kernels.
Gaps slots(int storedWidth, int bytes, int objGap = 0) {
    Gaps g = qt::dense();
    g.row = (16 - storedWidth * bytes % 16) % 16 / bytes;
    g.obj = objGap;
    return g;
}

struct Layout {
    const char* name;
    std::function<Gaps(int storedWidth, int bytes)> a, b, d;
};

Gaps withElemGap() {
    Gaps g;
    g.elem = 1;
    g.shift = 2;
    return g;
}
Gaps padded() {
    Gaps g;
    g.row = 2;
    g.obj = 3;
    g.shift = 1;
    g.misalign = 1;
    return g;
}
auto fixed(Gaps g) {
    return [g](int, int) { return g; };
}

Gaps slotted(int storedWidth, int bytes) { return slots(storedWidth, bytes); }

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = {
        {"dense", fixed(qt::dense()), fixed(qt::dense()), fixed(qt::dense())},
        {"scattered", fixed(Gaps{}), fixed(Gaps{.seed = 2}), fixed(Gaps{.seed = 3})},
        {"padded", fixed(padded()), fixed(Gaps{.misalign = 3}), fixed(padded())},
        {"elem gaps", fixed(withElemGap()), fixed(withElemGap()), fixed(withElemGap())},
        {"dst elem gap", fixed(qt::dense()), fixed(qt::dense()), fixed(Gaps{.elem = 1})},
        {"slots", slotted, slotted, slotted},
        {"slots, odd objects", slotted, [](int w, int e) { return slots(w, e, 1); }, slotted},
    };
    return all;
}

struct Size {
    int w, h;
};
const Size kSizes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {3, 4},
                       {4, 3}, {5, 6}, {6, 5}, {3, 2}, {2, 7}, {8, 1}};

template <class T>
void checkSums(const Export& x, const Layout& l, Size s, int count) {
    const int e = sizeof(T);
    auto a = source<T>(x, x.ta, count, s.w, s.h, l.a(x.ta ? s.h : s.w, e));
    auto b = source<T>(x, x.tb, count, s.w, s.h, l.b(x.tb ? s.h : s.w, e));
    Operand<T> d(x.form, count, s.h, s.w, l.d(s.w, e));
    a.fillRandom(1);
    b.fillRandom(2);
    d.fillRandom(3);
    const auto va = a.values(), vb = b.values();
    ASSERT_EQ(x.call(desc(a), desc(b), desc(d), s.w, s.h, count), qelOk);
    EXPECT_EQ(qt::firstBitMismatch(d.values(), reference(x, a, b, s.w, s.h, count)), -1);
    EXPECT_EQ(a.values(), va);
    EXPECT_EQ(b.values(), vb);
    EXPECT_TRUE(a.guardsIntact() && b.guardsIntact()) << "source gap touched";
    EXPECT_EQ(d.firstDamage(), -1) << "destination gap touched";
}

template <class F>
void forEachType(const Export& x, F&& f) {
    if (x.bytes == 4) f(float{});
    else f(double{});
}

TEST(MatArraySums, EveryExportLayoutAndShape) {
    for (const Export& x : exports())
        for (const Layout& l : layouts())
            for (Size s : kSizes)
                for (int count : {1, 5}) {
                    SCOPED_TRACE(x.name + " " + l.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                 " count " + std::to_string(count));
                    forEachType(x, [&](auto t) { checkSums<decltype(t)>(x, l, s, count); });
                }
}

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
            if (x.name.rfind(c.group, 0) != 0 || (c.throughTransposed && x.form != Form::P)) continue;
            for (Size s : kSizes) {
                if (c.throughTransposed && s.w != s.h) continue;
                for (const Layout& l : {layouts()[1], layouts()[3], layouts()[5]}) {
                    SCOPED_TRACE(x.name + " dst = src" + std::to_string(c.onSource) + " " + l.name + " " +
                                 std::to_string(s.w) + "x" + std::to_string(s.h));
                    forEachType(x, [&](auto t) {
                        using T = decltype(t);
                        const int count = 4, e = sizeof(T);
                        auto a = source<T>(x, x.ta, count, s.w, s.h, l.a(x.ta ? s.h : s.w, e));
                        auto b = source<T>(x, x.tb, count, s.w, s.h, l.b(x.tb ? s.h : s.w, e));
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
                                            (c.onSource == 1 ? above : term(a, x.ta, k, r, col)) +
                                            (c.onSource == 2 ? above : term(b, x.tb, k, r, col));
                                    }
                        Operand<T>& d = c.onSource == 1 ? a : b;
                        ASSERT_EQ(x.call(desc(a), desc(b), desc(d), s.w, s.h, count), qelOk);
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

// Operands whose last element (and, in the pointer forms, whose pointer
// array) ends where an inaccessible page begins: a read or write past the
// last object or pointer entry faults. Rows may be padded to 16-byte slots,
// and the slot of the last row then ends the storage.
template <class T>
struct Tight {
    Tight(Form f, int count, int height, int width, bool slotted) : count(count), height(height), width(width) {
        const int e = sizeof(T);
        switch (f) {
            case Form::S:
            case Form::L: {
                row = slotted ? (width * e + 15) / 16 * 16 : width * e;
                obj = height * row;
                const int tail = slotted ? row : width * e;  // bytes of the last row that belong to it
                data = std::make_unique<qt::PageTail>(static_cast<std::size_t>(count * obj - row + tail));
                if (f == Form::L) {
                    shift = e;
                    ptrArr = std::make_unique<qt::PageTail>(count * sizeof(T*));
                    for (int k = 0; k < count; ++k)
                        ptrArr->as<T*>()[k] = reinterpret_cast<T*>(data->data() + k * obj - shift);
                    objAt = [this](int k) { return reinterpret_cast<char*>(ptrArr->as<T*>()[k]) + shift; };
                } else {
                    objAt = [this](int k) { return data->data() + k * obj; };
                }
                break;
            }
            case Form::P: {
                const int n = width * height;
                obj = n * e;
                data = std::make_unique<qt::PageTail>(static_cast<std::size_t>(count * obj));
                ptrArr = std::make_unique<qt::PageTail>(n * sizeof(T*));
                for (int i = 0; i < n; ++i) ptrArr->as<T*>()[i] = reinterpret_cast<T*>(data->data() + i * e);
                break;
            }
        }
        form = f;
    }
    T& at(int k, int r, int c) const {
        if (form == Form::P) return *reinterpret_cast<T*>(reinterpret_cast<char*>(ptrArr->as<T*>()[r * width + c]) + k * obj);
        return *reinterpret_cast<T*>(objAt(k) + r * row + c * static_cast<int>(sizeof(T)));
    }
    Desc desc() const {
        if (form == Form::S) return {data->data(), obj, row, static_cast<int>(sizeof(T)), 0};
        return {ptrArr->data(), obj, row, static_cast<int>(sizeof(T)), form == Form::L ? shift : 0};
    }

    Form form;
    int count, height, width, row = 0, obj = 0, shift = 0;
    std::unique_ptr<qt::PageTail> data, ptrArr;
    std::function<char*(int)> objAt;
};

TEST(MatArraySums, NothingReadOrWrittenPastTheLastObject) {
    for (const Export& x : exports())
        for (Size s : kSizes)
            for (bool slotted : {false, true})
                for (int count : {1, 2, 3, 1400}) {
                    if (count == 1400 && (s.w != 3 || s.h != 3)) continue;  // order 3 through the driver
                    SCOPED_TRACE(x.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                 (slotted ? " slots" : "") + " count " + std::to_string(count));
                    qt::core::ScopedThreads threads(4);
                    forEachType(x, [&](auto t) {
                        using T = decltype(t);
                        Tight<T> a(x.form, count, x.ta ? s.w : s.h, x.ta ? s.h : s.w, slotted);
                        Tight<T> b(x.form, count, x.tb ? s.w : s.h, x.tb ? s.h : s.w, slotted);
                        Tight<T> d(x.form, count, s.h, s.w, slotted);
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < a.height; ++r)
                                for (int c = 0; c < a.width; ++c) a.at(k, r, c) = T(k + r - 2 * c);
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < b.height; ++r)
                                for (int c = 0; c < b.width; ++c) b.at(k, r, c) = T(0.5 * (3 * r + c) - k);
                        ASSERT_EQ(x.call(a.desc(), b.desc(), d.desc(), s.w, s.h, count), qelOk);
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < s.h; ++r)
                                for (int c = 0; c < s.w; ++c) {
                                    const T want = (x.ta ? a.at(k, c, r) : a.at(k, r, c)) +
                                                   (x.tb ? b.at(k, c, r) : b.at(k, r, c));
                                    ASSERT_TRUE(qt::sameBits(d.at(k, r, c), want)) << k << " " << r << " " << c;
                                }
                    });
                }
}

// Check precedence: null pointers, count, sizes, strides, shifts. Each case
// spoils a valid 2x2 call of two objects; a rejected call writes nothing.
struct Args {
    Desc a, b, d;
    int w = 2, h = 2, count = 2;
};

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
        for (Desc* o : {&x.a, &x.b, &x.d}) {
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
         [](Args& x, Form, int) { x.a.ptr = nullptr, x.count = 0, x.w = 0, x.b.row = 3, x.d.shift = -1; },
         qelErrNullPointer},
        {"null src2", [](Args& x, Form, int) { x.b.ptr = nullptr, x.count = -1; }, qelErrNullPointer},
        {"null dst", [](Args& x, Form, int) { x.d.ptr = nullptr, x.h = 0; }, qelErrNullPointer},
        {"count 0 before width 0", [](Args& x, Form, int) { x.count = 0, x.w = 0, x.a.obj = x.a.row = -8; },
         qelErrBadCount},
        {"negative count", [](Args& x, Form, int) { x.count = -5; }, qelErrBadCount},
        {"width 0 before a bad stride", [&](Args& x, Form f, int) { x.w = 0, *strides(x, f)[0] = 0; },
         qelErrBadSize},
        {"negative height", [](Args& x, Form, int) { x.h = -1; }, qelErrBadSize},
        {"bad stride before a negative shift",
         [&](Args& x, Form f, int) { *strides(x, f).back() = 3, x.a.shift = -4; }, qelErrBadStride},
        {"shift of half an element", [](Args& x, Form, int e) { x.b.shift = e / 2; }, qelErrBadShift, true},
        {"negative dst shift", [](Args& x, Form, int e) { x.d.shift = -e; }, qelErrBadShift, true},
        {"shift 0", [](Args& x, Form, int) { x.a.shift = x.b.shift = x.d.shift = 0; }, qelOk},
        {"fields of other forms are not tested",
         [](Args& x, Form f, int) {
             if (f == Form::L) x.a.obj = x.b.obj = x.d.obj = -3;
             if (f == Form::P) x.a.row = x.a.elem = x.d.row = -3;
             if (f == Form::S) x.a.shift = x.d.shift = -3;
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
                EXPECT_EQ(x.call(args.a, args.b, args.d, args.w, args.h, args.count), c.want)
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
                        EXPECT_EQ(x.call(args.a, args.b, args.d, 2, 2, count), qelErrBadStride)
                            << x.name << " #" << i << " count " << count;
                }
            }
        });
}

// The single-thread kernel strictly below the limit asks the core library
// nothing; at the limit the driver asks it exactly once.
TEST(MatArraySums, LimitsOfTheSingleThreadKernel) {
    struct Case {
        Form form;
        bool unitStrides;
        int below;  // count with 4x4 objects just below the limit
    };
    const Case cases[] = {{Form::S, true, 767},  {Form::S, false, 383}, {Form::L, true, 383},
                          {Form::L, false, 383}, {Form::P, true, 191}};
    qt::core::ScopedThreads one(1);
    for (const Export& x : exports())
        for (const Case& c : cases) {
            if (c.form != x.form) continue;
            forEachType(x, [&](auto t) {
                using T = decltype(t);
                Gaps g = qt::dense();
                Gaps gb = g;
                if (!c.unitStrides) gb.elem = 1;
                for (int count : {c.below, c.below + 1}) {
                    Operand<T> a(x.form, count, 4, 4, g), b(x.form, count, 4, 4, gb), d(x.form, count, 4, 4, g);
                    a.fillRandom(9);
                    b.fillRandom(10);
                    qt::core::resetCounts();
                    ASSERT_EQ(x.call(desc(a), desc(b), desc(d), 4, 4, count), qelOk);
                    EXPECT_EQ(qt::core::threadQueries(), count == c.below ? 0 : 1) << x.name << " count " << count;
                    EXPECT_EQ(qt::firstBitMismatch(d.values(), reference(x, a, b, 4, 4, count)), -1) << x.name;
                }
            });
        }
}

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
            for (const Layout& l : {layouts()[1], layouts()[3]}) {
                SCOPED_TRACE(x.name + " " + l.name + " threads " + std::to_string(c.threads) + " count " +
                             std::to_string(c.count));
                forEachType(x, [&](auto t) {
                    using T = decltype(t);
                    const int e = sizeof(T);
                    auto a = source<T>(x, x.ta, c.count, c.w, c.h, l.a(x.ta ? c.h : c.w, e));
                    auto b = source<T>(x, x.tb, c.count, c.w, c.h, l.b(x.tb ? c.h : c.w, e));
                    Operand<T> d(x.form, c.count, c.h, c.w, l.d(c.w, e));
                    fillCheap(a, 11);
                    fillCheap(b, 12);
                    std::vector<T> single;
                    for (int threads : {1, c.threads}) {
                        qt::core::ScopedThreads n(threads);
                        fillCheap(d, 13 + threads);
                        qt::core::resetCounts();
                        ASSERT_EQ(x.call(desc(a), desc(b), desc(d), c.w, c.h, c.count), qelOk);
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
