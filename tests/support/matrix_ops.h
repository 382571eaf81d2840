// Table-driven checks of the element-wise matrix operations (sums and
// differences) through the exports: single matrices, a matrix array with one
// matrix on either side, and two matrix arrays, every type and form. A test
// file lists its exports with the ME_* macros and runs the checks below.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace qt::matops {

enum class Op { Add, Sub };

struct Args {
    Desc s1, s2, d;
    int w = 2, h = 2, count = 2;
};

// How the entry function forms its work measure.
enum class Measure {
    None,       // single matrices
    ThreeWHC,   // 3 * width * height * count: two arrays
    WH2C1,      // width * height * (2 * count + 1): an array and one matrix
};

struct Export {
    std::string name;
    Op op;
    bool t1, t2;      // src1, src2 used transposed
    bool arr1, arr2;  // src1, src2 are arrays (dst is one when either is)
    Form form;        // of the array operands; a single one is strided in the S and L forms
    int bytes;
    bool stridesFirst;  // strides tested before sizes
    Measure measure;
    unsigned inPlace;  // bit 1: dst may be src1, bit 2: dst may be src2 (described alike)
    std::function<QelResult(const Args&)> fn;

    bool array() const { return arr1 || arr2; }
    Form formOf(bool arr) const { return arr ? form : (form == Form::P ? Form::P : Form::S); }
};

// ---- argument macros --------------------------------------------------------

// One export: op (Add/Sub), group, type, form F (S, L, P) with its name
// suffix, kinds K1, K2, KD (MARR or MAT, as in QT_ARG), transposition, the strides-first
// rule, the measure, the in-place bits, and a trailing count argument (or
// nothing).
#define ME_EXPORT(op, grp, T, tn, F, suffix, K1, K2, KD, t1, t2, sf, measure, inPlace, ...)                  \
    qt::matops::Export {                                                                                    \
        "qelm" #op "_" #grp "_" #tn #suffix, qt::matops::Op::op, t1, t2, qt::matops::isArr(#K1),             \
            qt::matops::isArr(#K2), qt::Form::F, sizeof(T), sf, qt::matops::Measure::measure, inPlace,       \
            [](const qt::matops::Args& a) {                                                                 \
                return qelm##op##_##grp##_##tn##suffix(QT_ARG(const T, K1, F, a.s1),                        \
                                                       QT_ARG(const T, K2, F, a.s2),                        \
                                                       QT_ARG(T, KD, F, a.d), a.w, a.h __VA_ARGS__);        \
            }                                                                                               \
    }

// Single matrices: strided and element-pointer forms of both types.
#define ME_SINGLES(op, grp, t1, t2, inPlace)                                                                  \
    ME_EXPORT(op, grp, float, 32f, S, , MAT, MAT, MAT, t1, t2, false, None, inPlace),                        \
        ME_EXPORT(op, grp, float, 32f, P, _P, MAT, MAT, MAT, t1, t2, false, None, inPlace),                  \
        ME_EXPORT(op, grp, double, 64f, S, , MAT, MAT, MAT, t1, t2, false, None, inPlace),                   \
        ME_EXPORT(op, grp, double, 64f, P, _P, MAT, MAT, MAT, t1, t2, false, None, inPlace)

// Array groups: the three forms of both types.
#define ME_ARRAYS_OF(op, grp, T, tn, K1, K2, t1, t2, sf, measure, inPlace)                                    \
    ME_EXPORT(op, grp, T, tn, S, , K1, K2, MARR, t1, t2, sf, measure, inPlace, , a.count),                   \
        ME_EXPORT(op, grp, T, tn, L, _L, K1, K2, MARR, t1, t2, false, measure, inPlace, , a.count),          \
        ME_EXPORT(op, grp, T, tn, P, _P, K1, K2, MARR, t1, t2, false, measure, inPlace, , a.count)
#define ME_ARRAYS(op, grp, K1, K2, t1, t2, sf, measure, inPlace)                                              \
    ME_ARRAYS_OF(op, grp, float, 32f, K1, K2, t1, t2, sf, measure, inPlace),                                 \
        ME_ARRAYS_OF(op, grp, double, 64f, K1, K2, t1, t2, sf, measure, inPlace)

constexpr bool isArr(const char* k) { return k[0] == 'M' && k[1] == 'A' && k[2] == 'R'; }

// ---- the tables ------------------------------------------------------------------

// In-place bits: 1 = dst may be src1, 2 = dst may be src2 (a source used as
// stored, described exactly like the destination).

// Single matrices (mm, mt, tm, tt) and a matrix array with one matrix (mam,
// mat, tam, tat); there is no sum of the mt shape.
inline const std::vector<Export>& oneMatrixExports() {
    static const std::vector<Export> all = {
        ME_SINGLES(Sub, mm, false, false, 3),
        ME_SINGLES(Sub, mt, false, true, 1),
        ME_SINGLES(Sub, tm, true, false, 2),
        ME_SINGLES(Sub, tt, true, true, 0),
        ME_ARRAYS(Sub, mam, MARR, MAT, false, false, true, WH2C1, 1),
        ME_ARRAYS(Sub, mat, MARR, MAT, false, true, false, WH2C1, 1),
        ME_ARRAYS(Sub, tam, MARR, MAT, true, false, false, WH2C1, 0),
        ME_ARRAYS(Sub, tat, MARR, MAT, true, true, false, WH2C1, 0),
        ME_SINGLES(Add, mm, false, false, 3),
        ME_SINGLES(Add, tm, true, false, 2),
        ME_SINGLES(Add, tt, true, true, 0),
        ME_ARRAYS(Add, mam, MARR, MAT, false, false, true, WH2C1, 1),
        ME_ARRAYS(Add, mat, MARR, MAT, false, true, false, WH2C1, 1),
        ME_ARRAYS(Add, tam, MARR, MAT, true, false, false, WH2C1, 0),
        ME_ARRAYS(Add, tat, MARR, MAT, true, true, false, WH2C1, 0),
    };
    return all;
}

// Two matrix arrays (mama, mata, tama, tata) and one matrix with a matrix
// array (mma, mta, tma, tta); sums exist of mama, tama and tata only.
inline const std::vector<Export>& arrayExports() {
    static const std::vector<Export> all = {
        ME_ARRAYS(Sub, mama, MARR, MARR, false, false, false, ThreeWHC, 3),
        ME_ARRAYS(Sub, mata, MARR, MARR, false, true, false, ThreeWHC, 1),
        ME_ARRAYS(Sub, tama, MARR, MARR, true, false, false, ThreeWHC, 2),
        ME_ARRAYS(Sub, tata, MARR, MARR, true, true, false, ThreeWHC, 0),
        ME_ARRAYS(Sub, mma, MAT, MARR, false, false, true, WH2C1, 2),
        ME_ARRAYS(Sub, mta, MAT, MARR, false, true, false, WH2C1, 0),
        ME_ARRAYS(Sub, tma, MAT, MARR, true, false, false, WH2C1, 2),
        ME_ARRAYS(Sub, tta, MAT, MARR, true, true, false, WH2C1, 0),
        ME_ARRAYS(Add, mama, MARR, MARR, false, false, false, ThreeWHC, 3),
        ME_ARRAYS(Add, tama, MARR, MARR, true, false, false, ThreeWHC, 2),
        ME_ARRAYS(Add, tata, MARR, MARR, true, true, false, ThreeWHC, 0),
    };
    return all;
}

// The rows of one operation.
inline std::vector<Export> only(Op op, const std::vector<Export>& table) {
    std::vector<Export> v;
    for (const Export& x : table)
        if (x.op == op) v.push_back(x);
    return v;
}

// ---- operands and the reference ----------------------------------------------

template <class T>
T apply(Op op, T a, T b) {
    return op == Op::Add ? a + b : a - b;
}

// A source is stored as the result (height x width) or, transposed, as
// width x height; a single one has one object.
template <class T>
std::unique_ptr<Operand<T>> source(const Export& x, bool arr, bool tr, int count, int w, int h, Gaps g) {
    return std::make_unique<Operand<T>>(x.formOf(arr), arr ? count : 1, tr ? w : h, tr ? h : w, g);
}

template <class T>
T term(const Operand<T>& s, bool arr, bool tr, int k, int r, int c) {
    const int kk = arr ? k : 0;
    return tr ? s.at(kk, c, r) : s.at(kk, r, c);
}

template <class T>
std::vector<T> reference(const Export& x, const Operand<T>& a, const Operand<T>& b, int w, int h, int count) {
    std::vector<T> v;
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                v.push_back(apply(x.op, term(a, x.arr1, x.t1, k, r, c), term(b, x.arr2, x.t2, k, r, c)));
    return v;
}

template <class T>
std::vector<T> resultOf(const Operand<T>& d, int w, int h, int count) {
    std::vector<T> v;
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) v.push_back(d.at(k, r, c));
    return v;
}

template <class F>
void forEachType(const Export& x, F&& f) {
    if (x.bytes == 4) f(float{});
    else f(double{});
}

// Distinct, inexact values, cheaper than random ones for large arrays.
template <class T>
void fillCheap(Operand<T>& o, int seed) {
    o.fill([seed](int k, int r, int c) { return T((k % 97) * 0.37 + r * 1.3 - c * 0.71 + seed * 0.113); });
}

// ---- layouts -------------------------------------------------------------------

// Rows padded to whole 16-byte slots: the aligned paths of the contiguous
// kernels (bases on 64-byte boundaries, object strides whole rows).
inline Gaps slots(int storedWidth, int bytes, int objGap = 0) {
    Gaps g = dense();
    g.row = (16 - storedWidth * bytes % 16) % 16 / bytes;
    g.obj = objGap;
    return g;
}

struct Layout {
    const char* name;
    std::function<Gaps(int storedWidth, int bytes)> a, b, d;
};

inline std::function<Gaps(int, int)> fixedGaps(Gaps g) {
    return [g](int, int) { return g; };
}

inline const std::vector<Layout>& layouts() {
    Gaps elemGap;
    elemGap.elem = 1;
    elemGap.shift = 2;
    Gaps padded;
    padded.row = 2;
    padded.obj = 3;
    padded.shift = 1;
    padded.misalign = 1;
    Gaps misaligned = dense();
    misaligned.misalign = 1;
    auto slotted = [](int w, int e) { return slots(w, e); };
    static const std::vector<Layout> all = {
        {"dense", fixedGaps(dense()), fixedGaps(dense()), fixedGaps(dense())},
        {"scattered", fixedGaps(Gaps{}), fixedGaps(Gaps{.seed = 2}), fixedGaps(Gaps{.seed = 3})},
        {"padded", fixedGaps(padded), fixedGaps(Gaps{.misalign = 3}), fixedGaps(padded)},
        {"elem gaps", fixedGaps(elemGap), fixedGaps(elemGap), fixedGaps(elemGap)},
        {"src2 elem gap", fixedGaps(dense()), fixedGaps(Gaps{.elem = 2}), fixedGaps(dense())},
        {"dst elem gap", fixedGaps(dense()), fixedGaps(dense()), fixedGaps(Gaps{.elem = 1})},
        {"slots", slotted, slotted, slotted},
        {"slots, odd objects", slotted, [](int w, int e) { return slots(w, e, 1); }, slotted},
        {"slots, dst misaligned", slotted, slotted, fixedGaps(misaligned)},
    };
    return all;
}

struct Size {
    int w, h;
};
inline const std::vector<Size>& sizes() {
    static const std::vector<Size> all = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {3, 4}, {4, 3},
                                          {5, 6}, {6, 5}, {3, 2}, {2, 3}, {2, 7}, {7, 2}, {8, 1}};
    return all;
}

inline std::string label(const Export& x, const char* layout, Size s, int count) {
    return x.name + " " + layout + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " count " +
           std::to_string(count);
}

// ---- the checks ------------------------------------------------------------------

// Every export, layout and shape against the reference, bit for bit; sources
// unchanged, gaps untouched.
inline void checkEveryLayoutAndShape(const std::vector<Export>& table) {
    for (const Export& x : table)
        for (const Layout& l : layouts())
            for (Size s : sizes())
                for (int count : {1, 5}) {
                    if (!x.array() && count != 1) continue;
                    SCOPED_TRACE(label(x, l.name, s, count));
                    forEachType(x, [&](auto t) {
                        using T = decltype(t);
                        const int e = sizeof(T);
                        auto a = source<T>(x, x.arr1, x.t1, count, s.w, s.h, l.a(x.t1 ? s.h : s.w, e));
                        auto b = source<T>(x, x.arr2, x.t2, count, s.w, s.h, l.b(x.t2 ? s.h : s.w, e));
                        Operand<T> d(x.formOf(x.array()), count, s.h, s.w, l.d(s.w, e));
                        a->fillRandom(1);
                        b->fillRandom(2);
                        d.fillRandom(3);
                        const auto va = a->values(), vb = b->values();
                        ASSERT_EQ(x.fn({desc(*a), desc(*b), desc(d), s.w, s.h, count}), qelOk);
                        EXPECT_EQ(firstBitMismatch(d.values(), reference(x, *a, *b, s.w, s.h, count)), -1);
                        EXPECT_EQ(a->values(), va);
                        EXPECT_EQ(b->values(), vb);
                        EXPECT_TRUE(a->guardsIntact() && b->guardsIntact()) << "source gap touched";
                        EXPECT_EQ(d.firstDamage(), -1) << "destination gap touched";
                    });
                }
}

// The destination described exactly like a source that the export lets it
// be: the results of the values held at entry, on every path. Also, for sums
// of two arrays in the element-pointer form, the destination on a transposed
// source (square objects): the fixed orders read the whole object first and
// give the plain sums; the general loop goes row by row, so below the
// diagonal the aliased term is result (c, r), already written.
inline void checkInPlace(const std::vector<Export>& table) {
    for (const Export& x : table)
        for (int on : {1, 2}) {
            const bool transposed = on == 1 ? x.t1 : x.t2;
            const bool through = x.op == Op::Add && transposed && x.arr1 && x.arr2 && x.form == Form::P;
            if (!(x.inPlace & on) && !through) continue;
            for (Size s : sizes()) {
                if (through && s.w != s.h) continue;
                for (const Layout& l : {layouts()[1], layouts()[3], layouts()[6]}) {
                    const int count = x.array() ? 4 : 1;
                    SCOPED_TRACE(label(x, l.name, s, count) + " dst = src" + std::to_string(on));
                    forEachType(x, [&](auto t) {
                        using T = decltype(t);
                        const int e = sizeof(T);
                        auto a = source<T>(x, x.arr1, x.t1, count, s.w, s.h, l.a(x.t1 ? s.h : s.w, e));
                        auto b = source<T>(x, x.arr2, x.t2, count, s.w, s.h, l.b(x.t2 ? s.h : s.w, e));
                        a->fillRandom(4);
                        b->fillRandom(5);
                        auto want = reference(x, *a, *b, s.w, s.h, count);
                        const int n = s.w;
                        if (through && (n < 3 || n > 6))
                            for (int k = 0; k < count; ++k)
                                for (int r = 1; r < n; ++r)
                                    for (int c = 0; c < r; ++c) {
                                        const T above = want[(k * n + c) * n + r];
                                        want[(k * n + r) * n + c] =
                                            apply(x.op, on == 1 ? above : term(*a, true, x.t1, k, r, c),
                                                  on == 2 ? above : term(*b, true, x.t2, k, r, c));
                                    }
                        Operand<T>& d = on == 1 ? *a : *b;
                        ASSERT_EQ(x.fn({desc(*a), desc(*b), desc(d), s.w, s.h, count}), qelOk);
                        EXPECT_EQ(firstBitMismatch(resultOf(d, s.w, s.h, count), want), -1);
                        EXPECT_TRUE(d.guardsIntact());
                    });
                }
            }
        }
}

// An operand whose last element (and, in the pointer forms, whose pointer
// array) ends where an inaccessible page begins: a read or write past the
// last object or pointer entry faults. Rows may be padded to 16-byte slots,
// and the slot of the last row then ends the storage.
template <class T>
struct Tight {
    Tight(Form f, int count, int height, int width, bool slotted) : form(f), height(height), width(width) {
        const int e = sizeof(T);
        if (f == Form::P) {
            const int n = width * height;
            obj = n * e;
            data = std::make_unique<PageTail>(static_cast<std::size_t>(count) * obj);
            ptrArr = std::make_unique<PageTail>(n * sizeof(T*));
            for (int i = 0; i < n; ++i) ptrArr->as<T*>()[i] = reinterpret_cast<T*>(data->data() + i * e);
            return;
        }
        row = slotted ? (width * e + 15) / 16 * 16 : width * e;
        obj = height * row;
        const int tail = slotted ? row : width * e;  // bytes of the last row that belong to it
        data = std::make_unique<PageTail>(static_cast<std::size_t>(count) * obj - row + tail);
        if (f == Form::L) {
            shift = e;
            ptrArr = std::make_unique<PageTail>(count * sizeof(T*));
            for (int k = 0; k < count; ++k)
                ptrArr->as<T*>()[k] = reinterpret_cast<T*>(data->data() + k * obj - shift);
        }
    }
    T& at(int k, int r, int c) const {
        if (form == Form::P)
            return *reinterpret_cast<T*>(reinterpret_cast<char*>(ptrArr->as<T*>()[r * width + c]) + k * obj);
        return *reinterpret_cast<T*>(data->data() + k * obj + r * row + c * static_cast<int>(sizeof(T)));
    }
    Desc desc() const {
        if (form == Form::S) return {data->data(), obj, row, static_cast<int>(sizeof(T)), 0};
        return {ptrArr->data(), obj, row, static_cast<int>(sizeof(T)), form == Form::L ? shift : 0};
    }

    Form form;
    int height, width, row = 0, obj = 0, shift = 0;
    std::unique_ptr<PageTail> data, ptrArr;
};

// Counts 1 to 3 on the calling thread, and order 3 through the driver with
// four threads (slices end inside the arrays).
inline void checkNothingPastTheLastObject(const std::vector<Export>& table) {
    core::ScopedThreads threads(4);
    for (const Export& x : table)
        for (Size s : sizes())
            for (bool slotted : {false, true})
                for (int count : {1, 2, 3, 1400, 2100}) {
                    if (!x.array() && count != 1) continue;
                    if (count >= 1400 && (s.w != 3 || s.h != 3)) continue;
                    SCOPED_TRACE(label(x, slotted ? "slots" : "tight", s, count));
                    forEachType(x, [&](auto t) {
                        using T = decltype(t);
                        auto make = [&](bool arr, bool tr, int rows, int cols) {
                            return Tight<T>(x.formOf(arr), arr ? count : 1, tr ? cols : rows, tr ? rows : cols,
                                            slotted);
                        };
                        Tight<T> a = make(x.arr1, x.t1, s.h, s.w), b = make(x.arr2, x.t2, s.h, s.w);
                        Tight<T> d = make(x.array(), false, s.h, s.w);
                        auto fill = [&](Tight<T>& o, bool arr, double f) {
                            for (int k = 0; k < (arr ? count : 1); ++k)
                                for (int r = 0; r < o.height; ++r)
                                    for (int c = 0; c < o.width; ++c) o.at(k, r, c) = T(f * (k + 3 * r) - c);
                        };
                        fill(a, x.arr1, 1.0);
                        fill(b, x.arr2, 0.5);
                        ASSERT_EQ(x.fn({a.desc(), b.desc(), d.desc(), s.w, s.h, count}), qelOk);
                        for (int k = 0; k < count; ++k)
                            for (int r = 0; r < s.h; ++r)
                                for (int c = 0; c < s.w; ++c) {
                                    const int ka = x.arr1 ? k : 0, kb = x.arr2 ? k : 0;
                                    const T want = apply(x.op, x.t1 ? a.at(ka, c, r) : a.at(ka, r, c),
                                                         x.t2 ? b.at(kb, c, r) : b.at(kb, r, c));
                                    ASSERT_TRUE(sameBits(d.at(k, r, c), want)) << k << " " << r << " " << c;
                                }
                    });
                }
}

// The strides and shifts an export tests, per operand.
struct Tested {
    std::vector<int*> strides, shifts, untested;
};
inline Tested tested(const Export& x, Args& a) {
    Tested t;
    auto one = [&](Desc& r, bool arr) {
        const Form f = x.formOf(arr);
        const bool obj = arr && f != Form::L, rowElem = f != Form::P, shift = f != Form::S;
        (obj ? t.strides : t.untested).push_back(&r.obj);
        (rowElem ? t.strides : t.untested).push_back(&r.row);
        (rowElem ? t.strides : t.untested).push_back(&r.elem);
        (shift ? t.shifts : t.untested).push_back(&r.shift);
    };
    one(a.s1, x.arr1);
    one(a.s2, x.arr2);
    one(a.d, x.array());
    return t;
}

// Check precedence: null pointers, count, sizes and strides in the export's
// order, shifts. Each case spoils a valid 2x2 call of two objects; a rejected
// call writes nothing.
inline void checkPrecedence(const std::vector<Export>& table) {
    struct Case {
        const char* what;
        std::function<void(Args&, Tested&, const Export&, int e)> spoil;
        std::function<QelResult(const Export&)> want;
        bool arraysOnly = false;
    };
    auto is = [](QelResult s) { return [s](const Export&) { return s; }; };
    const Case cases[] = {
        {"null src1 before everything",
         [](Args& a, Tested&, const Export&, int) { a.s1.ptr = nullptr, a.count = 0, a.w = 0, a.s2.row = 3, a.d.shift = -1; },
         is(qelErrNullPointer)},
        {"null src2", [](Args& a, Tested&, const Export&, int) { a.s2.ptr = nullptr, a.count = -1, a.h = 0; },
         is(qelErrNullPointer)},
        {"null dst", [](Args& a, Tested&, const Export&, int) { a.d.ptr = nullptr, a.h = 0; }, is(qelErrNullPointer)},
        {"count 0 before width 0",
         [](Args& a, Tested& t, const Export&, int) {
             a.count = 0, a.w = 0;
             for (int* s : t.strides) *s = -8;
         },
         is(qelErrBadCount), true},
        {"negative count", [](Args& a, Tested&, const Export&, int) { a.count = -5; }, is(qelErrBadCount), true},
        {"width 0 with a bad stride",
         [](Args& a, Tested& t, const Export&, int) {
             a.w = 0;
             if (!t.strides.empty()) *t.strides.back() = 0;
         },
         [](const Export& x) { return x.stridesFirst ? qelErrBadStride : qelErrBadSize; }},
        {"negative height with a bad first stride",
         [](Args& a, Tested& t, const Export&, int e) {
             a.h = -1;
             if (!t.strides.empty()) *t.strides.front() = e / 2;
         },
         [](const Export& x) { return x.stridesFirst ? qelErrBadStride : qelErrBadSize; }},
        {"bad stride before a bad shift",
         [](Args& a, Tested& t, const Export&, int) {
             if (!t.strides.empty()) *t.strides.back() = 3;
             for (int* s : t.shifts) *s = -4;
         },
         is(qelErrBadStride)},
        {"shift 0 everywhere",
         [](Args&, Tested& t, const Export&, int) {
             for (int* s : t.shifts) *s = 0;
         },
         is(qelOk)},
        {"fields the form does not have are not tested",
         [](Args&, Tested& t, const Export&, int) {
             for (int* s : t.untested) *s = -3;
         },
         is(qelOk)},
        {"source strides equal to the element size",
         [](Args& a, Tested& t, const Export&, int e) {
             for (int* s : t.strides)
                 if (s != &a.d.obj && s != &a.d.row && s != &a.d.elem) *s = e;
         },
         is(qelOk)},
    };
    for (const Export& x : table)
        forEachType(x, [&](auto ty) {
            using T = decltype(ty);
            const int e = sizeof(T);
            const int count = x.array() ? 2 : 1;
            auto a = source<T>(x, x.arr1, x.t1, count, 2, 2, Gaps{});
            auto b = source<T>(x, x.arr2, x.t2, count, 2, 2, Gaps{});
            Operand<T> d(x.formOf(x.array()), count, 2, 2);
            a->fillRandom(6);
            b->fillRandom(7);
            d.fillRandom(8);
            const auto before = d.values();
            auto call = [&](const Args& args) {
                const QelResult s = x.fn(args);
                if (s != qelOk) EXPECT_EQ(d.values(), before) << x.name;
                EXPECT_TRUE(d.guardsIntact()) << x.name;
                return s;
            };
            for (const Case& c : cases) {
                if (c.arraysOnly && !x.array()) continue;
                Args args{desc(*a), desc(*b), desc(d), 2, 2, count};
                Tested t = tested(x, args);
                if (std::string(c.what) == "bad stride before a bad shift" && (t.strides.empty() || t.shifts.empty()))
                    continue;
                c.spoil(args, t, x, e);
                EXPECT_EQ(call(args), c.want(x)) << x.name << ": " << c.what;
                d.fillRandom(8);
            }
            // each tested stride and shift alone; object strides also for one object
            for (bool strides : {true, false})
                for (std::size_t i = 0;; ++i) {
                    Args args{desc(*a), desc(*b), desc(d), 2, 2, count};
                    Tested t = tested(x, args);
                    auto& v = strides ? t.strides : t.shifts;
                    if (i == v.size()) break;
                    const std::vector<int> bad = strides ? std::vector<int>{0, -e, e + e / 2} : std::vector<int>{-e, e / 2};
                    for (int value : bad) {
                        *v[i] = value;
                        for (int n : {count, 1}) {
                            args.count = n;
                            EXPECT_EQ(call(args), strides ? qelErrBadStride : qelErrBadShift)
                                << x.name << (strides ? " stride #" : " shift #") << i << " = " << value;
                        }
                    }
                }
        });
}

inline std::int32_t measureOf(Measure m, int w, int h, int count) {
    const auto u = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    if (m == Measure::ThreeWHC) return u(std::int64_t{3} * w * h * count);
    return u(std::int64_t{w} * h * (2 * std::int64_t{count} + 1));
}

// The single-thread kernel strictly below the limit asks the core library
// nothing; at the limit the driver asks it exactly once.
inline void checkLimits(const std::vector<Export>& table) {
    struct Case {
        Form form;
        bool unitStrides;
        std::int32_t limit;
    };
    const Case cases[] = {{Form::S, true, 36864},
                          {Form::S, false, 18432},
                          {Form::L, true, 18432},
                          {Form::L, false, 18432},
                          {Form::P, true, 9216}};
    core::ScopedThreads one(1);
    for (const Export& x : table)
        for (const Case& c : cases) {
            if (c.form != x.form || !x.array()) continue;
            int below = 1;
            while (measureOf(x.measure, 4, 4, below + 1) < c.limit) ++below;
            forEachType(x, [&](auto t) {
                using T = decltype(t);
                Gaps g = dense();
                Gaps gb = g;
                if (!c.unitStrides) gb.elem = 1;
                for (int count : {below, below + 1}) {
                    auto a = source<T>(x, x.arr1, x.t1, count, 4, 4, g);
                    auto b = source<T>(x, x.arr2, x.t2, count, 4, 4, gb);
                    Operand<T> d(x.form, count, 4, 4, g);
                    a->fillRandom(9);
                    b->fillRandom(10);
                    core::resetCounts();
                    ASSERT_EQ(x.fn({desc(*a), desc(*b), desc(d), 4, 4, count}), qelOk);
                    EXPECT_EQ(core::threadQueries(), count == below ? 0 : 1) << x.name << " count " << count;
                    EXPECT_EQ(firstBitMismatch(d.values(), reference(x, *a, *b, 4, 4, count)), -1) << x.name;
                }
            });
        }
}

// Parallel calls equal single-thread ones, whatever the team and however
// unevenly the objects divide; the thread count is asked for exactly once.
inline void checkParallelEqualsOneThread(const std::vector<Export>& table) {
    struct Case {
        int threads, w, h, count;
        bool twoArrays = false;  // reaches the driver with the measure of two arrays only
    };
    // every case reaches the driver of every form; 64x64 has fewer objects
    // than threads, and answers below 2 keep the driver on the caller
    const Case cases[] = {{4, 4, 4, 1200},      {3, 5, 5, 800},       {4, 3, 3, 2100},      {2, 7, 2, 1400},
                          {8, 64, 64, 5},       {5, 2, 1, 9300},      {0, 4, 4, 1200},      {-2, 3, 3, 2100},
                          {4, 4, 4, 777, true}, {3, 5, 5, 499, true}, {4, 3, 3, 1367, true}, {2, 7, 2, 879, true},
                          {4, 64, 64, 3, true}, {5, 2, 1, 6145, true}, {0, 4, 4, 777, true}, {-2, 3, 3, 1367, true}};
    for (const Export& x : table) {
        if (!x.array()) continue;
        for (const Case& c : cases) {
            if (c.twoArrays && x.measure != Measure::ThreeWHC) continue;
            for (const Layout& l : {layouts()[1], layouts()[3], layouts()[6]}) {
                SCOPED_TRACE(label(x, l.name, {c.w, c.h}, c.count) + " threads " + std::to_string(c.threads));
                forEachType(x, [&](auto t) {
                    using T = decltype(t);
                    const int e = sizeof(T);
                    auto a = source<T>(x, x.arr1, x.t1, c.count, c.w, c.h, l.a(x.t1 ? c.h : c.w, e));
                    auto b = source<T>(x, x.arr2, x.t2, c.count, c.w, c.h, l.b(x.t2 ? c.h : c.w, e));
                    Operand<T> d(x.form, c.count, c.h, c.w, l.d(c.w, e));
                    fillCheap(*a, 11);
                    fillCheap(*b, 12);
                    std::vector<T> single;
                    for (int threads : {1, c.threads}) {
                        core::ScopedThreads n(threads);
                        fillCheap(d, 13 + threads);
                        core::resetCounts();
                        ASSERT_EQ(x.fn({desc(*a), desc(*b), desc(d), c.w, c.h, c.count}), qelOk);
                        EXPECT_EQ(core::threadQueries(), 1);
                        if (threads == 1) single = d.values();
                    }
                    EXPECT_EQ(firstBitMismatch(d.values(), single), -1);
                    EXPECT_EQ(firstBitMismatch(single, reference(x, *a, *b, c.w, c.h, c.count)), -1);
                    EXPECT_EQ(d.firstDamage(), -1);
                });
            }
        }
    }
}

}  // namespace qt::matops
