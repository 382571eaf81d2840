// The matrix products at every shape up to 8 (rows, inner size and columns 1
// to 8) through every product export, bit for bit against an increasing-k
// sum in the element type: +0 first on the general paths, the first product
// on the square orders a kernel carries as fixed orders. Dense rows reach the
// shape kernels at both register widths; row gaps with odd row strides too;
// element strides and element pointers take the old loops and are in the
// table so that a change of path shows. Every operand ends where an
// inaccessible page begins, and no byte near an operand but a dst element
// may change. One data set has NaNs and infinities: there the result is the
// group's general loop itself, which settles which NaN comes through.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lane_widths.h"
#include "mul/mul_marr_engine.h"
#include "mul_calls.h"
#include "operand.h"
#include "qelm.h"
#include "typed_tables.h"

namespace {

using qel::mul::Loop;
using qt::Desc;
using qt::Form;
using qt::mul::kAll;
using qt::mul::kO3;
using qt::mul::kO345;
using qt::mul::Raw;

// Which sources are arrays: single matrices, A_k * B, A_k * B_k, A * B_k.
enum class Kind { One, ArrayOne, ArrayArray, OneArray };

struct Export {
    std::string name;
    Kind kind;
    bool t1, t2;
    Form form;
    QelResult (*call)(const Raw&);
    unsigned unitFixed;   // fixed orders where every element stride is the element size
    unsigned otherFixed;  // and where one is not, or of the element-pointer form
    bool aArray() const { return kind == Kind::ArrayOne || kind == Kind::ArrayArray; }
    bool bArray() const { return kind == Kind::ArrayArray || kind == Kind::OneArray; }
};

#define EXPORT(fam, kind, g, t1, t2, T, tn, F, suffix, unit, other)                                   \
    Export{#g "_" #tn #suffix, Kind::kind, t1, t2, Form::F,                                           \
           [](const Raw& r) { return qelmMul_##g##_##tn##suffix(QT_MUL_##fam(F, T, r)); }, unit, other}
// Single matrices: the contiguous kernel's orders (32f tm has no order 6).
#define SINGLE(T, tn, g, t1, t2, unit) \
    EXPORT(MM, One, g, t1, t2, T, tn, S, , unit, kAll), EXPORT(MM, One, g, t1, t2, T, tn, P, _P, 0, kAll)
// An array group in one type: fixed orders of the object-pointer dense-row
// kernel and of the strided, object-pointer and element-pointer kernels
// with other element strides; the strided dense-row kernels carry all four.
#define ARRAY(fam, kind, T, tn, g, t1, t2, l, s2, ls2, p)                                            \
    EXPORT(fam, kind, g, t1, t2, T, tn, S, , kAll, s2), EXPORT(fam, kind, g, t1, t2, T, tn, L, _L, l, ls2), \
        EXPORT(fam, kind, g, t1, t2, T, tn, P, _P, 0, p)

#define MUL_EXPORTS(T, tn)                                                                                  \
    SINGLE(T, tn, mm, false, false, kAll), SINGLE(T, tn, mt, false, true, kAll),                            \
        SINGLE(T, tn, tm, true, false, sizeof(T) == 4 ? kO345 : kAll), SINGLE(T, tn, tt, true, true, kAll), \
        ARRAY(MAM, ArrayOne, T, tn, mam, false, false, kAll, kAll, sizeof(T) == 4 ? kO3 : kAll,            \
              sizeof(T) == 4 ? kO3 : kAll),                                                                 \
        ARRAY(MAM, ArrayOne, T, tn, mat, false, true, kAll, sizeof(T) == 4 ? kO3 : kAll,                   \
              sizeof(T) == 4 ? kO3 : kAll, sizeof(T) == 4 ? kO3 : kAll),                                    \
        ARRAY(MAM, ArrayOne, T, tn, tam, true, false, kAll, sizeof(T) == 4 ? kO3 : kAll,                   \
              sizeof(T) == 4 ? kO3 : kAll, sizeof(T) == 4 ? kO3 : kAll),                                    \
        ARRAY(MAM, ArrayOne, T, tn, tat, true, true, kAll, kAll, sizeof(T) == 4 ? kO3 : kAll, kAll),        \
        ARRAY(MAMA, ArrayArray, T, tn, mama, false, false, kAll, sizeof(T) == 4 ? kO345 : kAll, kAll, kAll), \
        ARRAY(MAMA, ArrayArray, T, tn, mata, false, true, kAll, kAll, kAll, kAll),                          \
        ARRAY(MAMA, ArrayArray, T, tn, tama, true, false, kAll, kAll, kAll, kAll),                          \
        ARRAY(MAMA, ArrayArray, T, tn, tata, true, true, kAll, kAll, kAll, kAll),                           \
        ARRAY(MMA, OneArray, T, tn, mma, false, false, kAll, kAll, kAll, kAll),                             \
        ARRAY(MMA, OneArray, T, tn, mta, false, true, sizeof(T) == 4 ? 0 : kAll, kAll, kAll, kAll),        \
        ARRAY(MMA, OneArray, T, tn, tma, true, false, kAll, kAll, kAll, kAll),                              \
        ARRAY(MMA, OneArray, T, tn, tta, true, true, 0, kAll, kAll, kAll)
QT_TYPED_TABLE(exportsOf, Export, MUL_EXPORTS)

// The general loop an export's kernel runs, by its element strides: dense
// rows the blocked loop (64f mata of the strided form stores every partial
// sum); other strides store every partial sum, but for the 32f object-
// pointer kernels of A_k * B, which accumulate in dst row by row; element
// pointers accumulate in dst, column by column where both enter transposed.
Loop loopOf(const Export& x, bool unit, int bytes) {
    if (x.form == Form::P) return x.t1 && x.t2 ? Loop::AccumulateColumns : Loop::AccumulateRows;
    if (unit)
        return x.kind == Kind::ArrayArray && bytes == 8 && !x.t1 && x.t2 && x.form == Form::S ? Loop::EveryPartialSum
                                                                                            : Loop::Blocked;
    return x.form == Form::L && x.kind == Kind::ArrayOne && bytes == 4 ? Loop::AccumulateRows : Loop::EveryPartialSum;
}

// ---- operands at the end of a page ------------------------------------------------

// Element stride and the gaps after each row and object, in elements; a row
// gap of -1 makes the row stride odd.
struct Layout {
    const char* name;
    int elem, rowGap, objGap;
};
const Layout kDenseRows{"dense rows", 1, 0, 0}, kOddRows{"odd row strides", 1, -1, 3},
    kStrided{"element strides", 2, 1, 1}, kShuffled{"shuffled elements", 1, 0, 2};

constexpr std::size_t kRegion = 96 << 10, kLead = 64;

// One operand of `count` objects of h x w in its form, its last byte the
// last of a PageTail: S strided, L objects in reverse order behind a shift,
// P shuffled element pointers with a shift. The bytes from kLead before the
// first element to the end start as the guard byte.
template <class T>
struct Placed {
    Form form;
    int count, h, w;
    std::ptrdiff_t es = 0, rs = 0, os = 0, shift = 0;  // bytes
    char* origin = nullptr;
    char* end = nullptr;
    std::vector<T*> ptrs;
    std::vector<int> perm;

    Placed(qt::PageTail& tail, Form f, int count, int h, int w, const Layout& l, unsigned char guard, unsigned seed)
        : form(f), count(count), h(h), w(w) {
        constexpr int e = sizeof(T);
        std::ptrdiff_t span;
        if (f == Form::P) {
            es = e, os = std::ptrdiff_t(h * w + l.objGap) * e, shift = e;
            perm.resize(h * w);
            for (int i = 0; i < h * w; ++i) perm[i] = i;
            std::uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
            for (int i = h * w - 1; i > 0; --i) std::swap(perm[i], perm[qt::step(s) % (i + 1)]);
            span = shift + (count - 1) * os + std::ptrdiff_t(h * w) * e;
        } else {
            es = std::ptrdiff_t(l.elem) * e;
            const int gap = l.rowGap >= 0 ? l.rowGap : (w * l.elem) % 2 ? 2 : 1;
            rs = std::ptrdiff_t(w * l.elem + gap) * e, os = h * rs + std::ptrdiff_t(l.objGap) * e;
            shift = f == Form::L ? 2 * e : 0;
            span = shift + (count - 1) * os + (h - 1) * rs + (w - 1) * es + e;
        }
        end = tail.data() + kRegion;
        origin = end - span;
        std::memset(origin - kLead, guard, span + kLead);
        if (f == Form::P)
            for (int i = 0; i < h * w; ++i) ptrs.push_back(reinterpret_cast<T*>(origin + std::ptrdiff_t(perm[i]) * e));
        if (f == Form::L)
            for (int k = 0; k < count; ++k) ptrs.push_back(reinterpret_cast<T*>(origin + (count - 1 - k) * os));
    }
    T* at(int k, int r, int c) const {
        if (form == Form::P) return reinterpret_cast<T*>(origin + shift + k * os + perm[r * w + c] * es);
        const int slot = form == Form::L ? count - 1 - k : k;
        return reinterpret_cast<T*>(origin + shift + slot * os + r * rs + c * es);
    }
    Desc desc() {
        if (form == Form::S) return {origin, int(os), int(rs), int(es), 0};
        return {ptrs.data(), int(os), int(rs), int(es), int(shift)};
    }
    char* first() const { return origin - kLead; }
    std::size_t bytes() const { return std::size_t(end - first()); }
};

// ---- values ------------------------------------------------------------------

// The kinds past kDataKinds are drawn by name only: graded by row and
// column, nearly diagonal, clustered near 1, powers of two scaled by row.
enum Data { kUniform, kSmallInts, kPowersOfTwo, kSpecials, kDataKinds, kGraded = kDataKinds, kNearlyDiagonal, kClustered, kScaledRows };
const char* const kDataNames[] = {"uniform", "small integers and signed zeros", "powers of two", "NaN and infinities",
                                  "graded", "nearly diagonal", "clustered", "power-of-two scaled rows"};

template <class T>
T valueOf(Data d, std::uint64_t& s, bool specials, int r = 0, int q = 0) {
    switch (d) {
        case kGraded: return T(std::ldexp(qt::uniform(s), 2 * (r - q)));
        case kNearlyDiagonal: return r == q ? T(1 + qt::uniform(s) * 0x1p-3) : T(qt::uniform(s) * 0x1p-20);
        case kClustered: return T(1 + qt::uniform(s) * 0x1p-12);
        case kScaledRows: return T(std::ldexp(qt::uniform(s), 4 * r - 20));
        case kUniform: return T(qt::uniform(s) * 3.0);
        case kSmallInts: {
            const int v = int(qt::step(s) % 9) - 4;
            return v == 0 && qt::step(s) % 2 ? T(-0.0) : T(v);
        }
        case kPowersOfTwo: {
            // products from below the smallest denormal to past the largest value
            const int range = sizeof(T) == 4 ? 100 : 700;
            const int ex = int(qt::step(s) % (2 * range + 1)) - range;
            return T(std::ldexp(qt::step(s) % 2 ? -1.0 : 1.0, ex));
        }
        default: {
            if (specials) switch (qt::step(s) % 12) {
                    case 0: return std::numeric_limits<T>::quiet_NaN();
                    case 1: return -qt::fromBits<T>(qt::bits(std::numeric_limits<T>::quiet_NaN()) | 0x1D);
                    case 2: return std::numeric_limits<T>::infinity();
                    case 3: return -std::numeric_limits<T>::infinity();
                    case 4: return T(-0.0);
                    default: break;
                }
            return T(qt::uniform(s));
        }
    }
}

// ---- references -----------------------------------------------------------------

// The three operands' views at once: a call has one form for all three
// (element pointers, or rows), so only three view triples are compiled.
template <class T, class F>
void withViews(const Placed<T>& a, int ka, const Placed<T>& b, int kb, const Placed<T>& d, int k,
               std::ptrdiff_t delta, bool dense, F&& f) {
    const int ptrs = (a.form == Form::P) + (b.form == Form::P) + (d.form == Form::P);
    if (ptrs == 3) {
        auto moved = [](const Placed<T>& o, std::ptrdiff_t by) {
            std::vector<T*> m;
            for (T* p : o.ptrs) m.push_back(qel::byteOffset(p, by));
            return m;
        };
        std::vector<T*> pa = moved(a, 0), pb = moved(b, 0), pd = moved(d, delta);
        f(qel::MatP<T>{pa.data(), a.shift + ka * a.os, a.w}, qel::MatP<T>{pb.data(), b.shift + kb * b.os, b.w},
          qel::MatP<T>{pd.data(), d.shift + k * d.os, d.w});
    } else if (ptrs == 0) {
        T* ba = a.at(ka, 0, 0);
        T* bb = b.at(kb, 0, 0);
        T* bd = qel::byteOffset(d.at(k, 0, 0), delta);
        if (dense) f(qel::MatDense<T>{ba, a.rs}, qel::MatDense<T>{bb, b.rs}, qel::MatDense<T>{bd, d.rs});
        else f(qel::MatS<T>{ba, a.rs, a.es}, qel::MatS<T>{bb, b.rs, b.es}, qel::MatS<T>{bd, d.rs, d.es});
    } else {
        ADD_FAILURE() << "operands of one call in different forms";
    }
}

// The group's general loop on object k, its dst moved by delta (an image).
template <class T>
void generalLoopOn(Loop loop, bool t1, bool t2, bool dense, const Placed<T>& a, int ka, const Placed<T>& b, int kb,
                   const Placed<T>& d, int k, std::ptrdiff_t delta, qel::mul::Shape s) {
    auto run = [&](auto l, auto tr1, auto tr2) {
        withViews(a, ka, b, kb, d, k, delta, dense, [&](auto va, auto vb, auto vd) {
            qel::mul::generalLoop<T, decltype(l)::value>(qel::mul::oriented<decltype(tr1)::value>(va),
                                                         qel::mul::oriented<decltype(tr2)::value>(vb), vd, s);
        });
    };
    auto byLoop = [&](auto tr1, auto tr2) {
        switch (loop) {
            case Loop::Blocked: return run(std::integral_constant<Loop, Loop::Blocked>{}, tr1, tr2);
            case Loop::EveryPartialSum: return run(std::integral_constant<Loop, Loop::EveryPartialSum>{}, tr1, tr2);
            case Loop::AccumulateRows: return run(std::integral_constant<Loop, Loop::AccumulateRows>{}, tr1, tr2);
            case Loop::AccumulateColumns: return run(std::integral_constant<Loop, Loop::AccumulateColumns>{}, tr1, tr2);
            default: break;  // the vector loops have no matrix products
        }
    };
    using F = std::false_type;
    using Tr = std::true_type;
    if (t1) t2 ? byLoop(Tr{}, Tr{}) : byLoop(Tr{}, F{});
    else t2 ? byLoop(F{}, Tr{}) : byLoop(F{}, F{});
}

// ---- one call ------------------------------------------------------------------------

struct Case {
    const Export* x;
    const Layout* layout;
    int m, n, k, count;
    Data data;
    unsigned seed;
};

std::string describe(const Case& c, const qt::Width* w) {
    return c.x->name + ", " + c.layout->name + ", " + (w ? w->name : "default width") + ", " + std::to_string(c.m) +
           "x" + std::to_string(c.k) + " * " + std::to_string(c.k) + "x" + std::to_string(c.n) + ", count " +
           std::to_string(c.count) + ", " + kDataNames[c.data];
}

// The three operand regions of one type, kept for every call.
struct Regions {
    qt::PageTail a{kRegion}, b{kRegion}, d{kRegion};
};

// Runs one case; empty when status, every dst element and every byte around
// the operands are as they should be, else what differs.
template <class T>
std::string runCase(Regions& mem, const Case& c, const qt::Width* width) {
    const Export& x = *c.x;
    const int w1 = x.t1 ? c.m : c.k, h1 = x.t1 ? c.k : c.m, w2 = x.t2 ? c.k : c.n, h2 = x.t2 ? c.n : c.k;
    const Form single = x.form == Form::P ? Form::P : Form::S;
    const int n1 = x.aArray() ? c.count : 1, n2 = x.bArray() ? c.count : 1;
    Placed<T> a(mem.a, x.aArray() ? x.form : single, n1, h1, w1, *c.layout, 0xA7, c.seed);
    Placed<T> b(mem.b, x.bArray() ? x.form : single, n2, h2, w2, *c.layout, 0xA7, c.seed + 1);
    Placed<T> d(mem.d, x.form, c.count, c.m, c.n, *c.layout, 0x5B, c.seed + 2);
    std::uint64_t s = c.seed * 2654435761u + 7;
    // NaNs and infinities in objects 0, 2, 3, 5, ... of an array, so that
    // clean objects lie between others
    auto fill = [&](Placed<T>& o, bool array) {
        for (int k = 0; k < o.count; ++k)
            for (int r = 0; r < o.h; ++r)
                for (int q = 0; q < o.w; ++q)
                    *o.at(k, r, q) = valueOf<T>(c.data, s, x.kind == Kind::One || (array && k % 3 != 1), r, q);
    };
    fill(a, x.aArray()), fill(b, x.bArray());
    const std::vector<char> a0(a.first(), a.first() + a.bytes()), b0(b.first(), b.first() + b.bytes());
    std::vector<char> want(d.first(), d.first() + d.bytes());
    const std::ptrdiff_t delta = std::ptrdiff_t(reinterpret_cast<std::uintptr_t>(want.data()) -
                                                reinterpret_cast<std::uintptr_t>(d.first()));

    QelResult status = qelErrNullPointer;
    const Raw raw{a.desc(), b.desc(), d.desc(), w1, h1, w2, h2, c.count};
    if (width) qt::atWidth(*width, [&] { status = x.call(raw); });
    else status = x.call(raw);

    const bool unit = x.form != Form::P && c.layout->elem == 1;
    const bool fixed = c.m == c.n && c.n == c.k && c.k >= 3 && c.k <= 6 && ((unit ? x.unitFixed : x.otherFixed) >> c.k & 1u);
    // Which NaN comes through where two meet is the compiler's operand order:
    // the test's own copy of a general loop matches the library's only where
    // clang built both. Elsewhere, and at the fixed orders, any NaN for a NaN.
#if defined(__clang__)
    constexpr bool kSamePayloads = true;
#else
    constexpr bool kSamePayloads = false;
#endif
    const bool anyNaN = (fixed || !kSamePayloads) && c.data == kSpecials;
    for (int k = 0; k < c.count; ++k) {
        const int ka = x.aArray() ? k : 0, kb = x.bArray() ? k : 0;
        if (c.data == kSpecials && !anyNaN) {
            generalLoopOn<T>(loopOf(x, unit, sizeof(T)), x.t1, x.t2, unit, a, ka, b, kb, d, k, delta,
                             qel::mul::Shape{c.m, c.n, c.k});
            continue;
        }
        auto op1 = [&](int i, int l) { return x.t1 ? *a.at(ka, l, i) : *a.at(ka, i, l); };
        auto op2 = [&](int l, int j) { return x.t2 ? *b.at(kb, j, l) : *b.at(kb, l, j); };
        for (int i = 0; i < c.m; ++i)
            for (int j = 0; j < c.n; ++j) {
                T acc = fixed ? T(op1(i, 0) * op2(0, j)) : T(0);
                for (int l = fixed ? 1 : 0; l < c.k; ++l) acc = acc + T(op1(i, l) * op2(l, j));
                T* got = qel::byteOffset(d.at(k, i, j), delta);
                *got = anyNaN && std::isnan(acc) && std::isnan(*d.at(k, i, j)) ? *d.at(k, i, j) : acc;
            }
    }

    if (status != qelOk) return "status " + std::to_string(int(status));
    if (std::memcmp(a0.data(), a.first(), a0.size()) || std::memcmp(b0.data(), b.first(), b0.size()))
        return "a source changed";
    if (std::memcmp(want.data(), d.first(), want.size()) == 0) return {};
    for (int k = 0; k < c.count; ++k)
        for (int i = 0; i < c.m; ++i)
            for (int j = 0; j < c.n; ++j) {
                const T got = *d.at(k, i, j), ref = *qel::byteOffset(d.at(k, i, j), delta);
                if (!qt::sameBits(got, ref))
                    return "object " + std::to_string(k) + " element (" + std::to_string(i) + ", " + std::to_string(j) +
                           "): " + std::to_string(got) + " (bits " + std::to_string(qt::bits(got)) + "), want " +
                           std::to_string(ref) + " (bits " + std::to_string(qt::bits(ref)) + ")";
            }
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != d.first()[i]) return "dst byte " + std::to_string(long(i) - long(kLead)) + " outside the elements changed";
    return {};
}

// A fault at a guard page ends the program: name the case that ran.
std::string g_running;
void nameTheCase(int sig) {
    const std::string m = "fault in " + g_running + "\n";
    (void)!write(2, m.data(), m.size());
    signal(sig, SIG_DFL);
    raise(sig);
}

// Case c against the general loop, named first in case it faults; the first
// 20 differences of a test reported.
template <class T>
void expectLoopBits(Regions& mem, const Case& c, const qt::Width* w, unsigned& failures) {
    g_running = describe(c, w);
    const std::string why = runCase<T>(mem, c, w);
    if (!why.empty() && ++failures <= 20) ADD_FAILURE() << describe(c, w) << ": " << why;
}

// ---- the table ------------------------------------------------------------------------

constexpr int kCounts[] = {1, 2, 3, 5, 8, 9, 17, 25};  // up to three AVX2 lanes of 32f, and remainders

// fn(export, layout, width) for every export of T and its layouts: dense
// rows and odd row strides at both widths (where the processor has AVX2),
// element strides, and shuffled elements for element pointers.
template <class T, class Fn>
void eachRun(Fn fn) {
    for (const Export& x : exportsOf<T>()) {
        std::vector<const Layout*> layouts = {&kShuffled};
        if (x.form != Form::P) layouts = {&kDenseRows, &kOddRows, &kStrided};
        for (const Layout* l : layouts) {
            std::vector<const qt::Width*> widths = {nullptr};
            if (l->elem == 1 && x.form != Form::P) widths = {&qt::kWidths[0], &qt::kWidths[1]};
            for (const qt::Width* w : widths)
                if (!(w && w->avx2 && !qel::simd::hasAvx2())) fn(x, l, w);
        }
    }
}

template <class T>
class MulShapes : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MulShapes, Types);

// fn(export, layout, check) for every run of eachRun, check(case)
// comparing the case with the general loop; past 20 differing cases one
// count stands for the rest.
template <class T, class Fn>
void checkEachRun(Fn fn) {
    static Regions mem;
    signal(SIGSEGV, nameTheCase);
    unsigned failures = 0;
    eachRun<T>([&](const Export& x, const Layout* l, const qt::Width* w) {
        fn(x, l, [&](const Case& c) { expectLoopBits<T>(mem, c, w, failures); });
    });
    if (failures > 20) ADD_FAILURE() << failures << " cases differ in all";
}

// Every export, layout and width over every (columns, inner size) pair, the
// rows, count and data drawn for each pair; the square orders 3 to 6 also
// at their own row count.
TYPED_TEST(MulShapes, EveryShapeKeepsTheBitsOfTheGeneralLoop) {
    using T = TypeParam;
    unsigned run = 0, seed = 1;
    checkEachRun<T>([&](const Export& x, const Layout* l, const auto& check) {
        ++run;
        std::uint64_t draw = 0x2545F4914F6CDD1Dull * run;
        for (int n = 1; n <= 8; ++n)
            for (int k = 1; k <= 8; ++k) {
                const int m0 = 1 + int(qt::step(draw) % 8);
                std::vector<int> rows = {m0};
                if (n == k && n >= 3 && n <= 6 && m0 != n) rows.push_back(n);
                for (int m : rows) {
                    const int count = x.kind == Kind::One ? 1 : kCounts[qt::step(draw) % 8];
                    const Case c{&x, l, m, n, k, count, Data(qt::step(draw) % kDataKinds), ++seed};
                    check(c);
                }
            }
    });
}

// The shapes of the one-object-per-lane kernels (32f dense rows), each at
// every count and kind of data: whole groups of lanes, the objects past them,
// and NaNs in some lanes of a group.
TYPED_TEST(MulShapes, LaneShapesKeepTheBitsOfTheGeneralLoop) {
    using T = TypeParam;
    unsigned seed = 11;
    checkEachRun<T>([&](const Export& x, const Layout* l, const auto& check) {
        if (x.kind == Kind::One) return;
        for (const qel::mul::LaneShape z : qel::mul::kLaneShapes)
            for (int count : kCounts)
                for (int data = 0; data < kDataKinds; ++data) {
                    const Case c{&x, l, z.m, z.n, z.k, count, Data(data), ++seed};
                    check(c);
                }
    });
}

// The shapes of the packed-result kernels (AVX2), each at every count and
// kind of data: one operand repeated or none, so every export takes them
// where the selector does and the others run beside them.
TYPED_TEST(MulShapes, PackedShapesKeepTheBitsOfTheGeneralLoop) {
    using T = TypeParam;
    unsigned seed = 31;
    checkEachRun<T>([&](const Export& x, const Layout* l, const auto& check) {
        if (x.kind == Kind::One) return;
        for (const qel::mul::PackedShape z : qel::mul::kPackedShapes)
            for (int count : kCounts)
                for (int data = 0; data < kDataKinds; ++data) {
                    const Case c{&x, l, z.m, z.n, z.k, count, Data(data), ++seed};
                    check(c);
                }
    });
}

// The fewest rows, where the shape kernels lay rows out whole or, in 64f
// rows of two columns, pair them in one AVX2 register (odd and even row
// counts, a repeated, transposed or plain first operand, and rows past
// those a repeated operand's pairs are held for): every export, layout and
// width, every kind of data, counts with NaNs in some objects.
TYPED_TEST(MulShapes, FewRowsKeepTheBitsOfTheGeneralLoop) {
    using T = TypeParam;
    unsigned seed = 23;
    checkEachRun<T>([&](const Export& x, const Layout* l, const auto& check) {
        for (int m : {1, 2, 3, 4, 5, 9, 16})
            for (int n : {2, 3, 6})
                for (int k : {1, 2, 3, 6, 8})
                    for (int data = 0; data < kDataKinds; ++data) {
                        const int count = x.kind == Kind::One ? 1 : kCounts[(m + k + data) % 8];
                        const Case c{&x, l, m, n, k, count, Data(data), ++seed};
                        check(c);
                    }
    });
}

// Past 8 columns or inner size (the blocked kernel where the shape kernels
// ran below it): every export, layout and width over a table of shapes up
// to 32 and beyond, with every kind of data, stiffness-like shapes among
// them (12 x 6 by 6 x 12, 24 x 6 by 6 x 24), column counts that leave
// every part of a register (1 to 3 columns past the whole ones) at each width,
// and row counts that end the tiles of six rows in fours and shorter tiles.
TYPED_TEST(MulShapes, PastEightKeepsTheBitsOfTheGeneralLoop) {
    using T = TypeParam;
    struct Dims {
        int m, n, k;
    };
    const Dims dims[] = {{12, 12, 6}, {24, 24, 6}, {9, 9, 9}, {5, 17, 3}, {3, 4, 33}, {32, 32, 32}, {1, 9, 1},
                         {7, 40, 12}, {13, 1, 20}, {6, 12, 6}, {4, 16, 8}, {3, 9, 10}, {10, 10, 9},
                         {9, 11, 10}, {4, 14, 12}, {3, 15, 9}, {2, 3, 11}, {6, 19, 7}, {14, 22, 9},
                         {8, 7, 10}, {11, 13, 9}};
    unsigned seed = 7;
    checkEachRun<T>([&](const Export& x, const Layout* l, const auto& check) {
        for (Dims z : dims)
            for (int data = 0; data <= kScaledRows; ++data) {
                const int count = x.kind == Kind::One ? 1 : z.m * z.n > 256 ? 2 : 5;
                const Case c{&x, l, z.m, z.n, z.k, count, Data(data), ++seed};
                check(c);
            }
    });
}

}  // namespace
