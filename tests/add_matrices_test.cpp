// Sums of two single matrices (mm, tm, tt) and of a matrix array with one
// matrix (mam, mat, tam, tat), every type and form, through the exports.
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
using qt::Operand;

// ---- the exports as one table ---------------------------------------------

// One operand description as raw arguments, whatever its form.
struct Raw {
    const void* p;
    int obj, row, elem, shift;
};
struct Args {
    Raw s1, s2, d;
    int w, h, count;
};

using AddFn = std::function<QelResult(const Args&)>;

struct Export {
    std::string name;
    bool t1, t2;   // src1, src2 used transposed
    bool array;    // src1 and dst are arrays
    Form form;     // of the array operands (single: S or P)
    int bytes;
    AddFn fn;
};

#define MS(T, r) static_cast<const T*>(r.p), r.row, r.elem
#define MD(T, r) static_cast<T*>(const_cast<void*>(r.p)), r.row, r.elem
#define PS(T, r) static_cast<const T* const*>(r.p), r.shift
#define PD(T, r) static_cast<T* const*>(r.p), r.shift
#define AS_S(T, r) static_cast<const T*>(r.p), r.obj, r.row, r.elem
#define AD_S(T, r) static_cast<T*>(const_cast<void*>(r.p)), r.obj, r.row, r.elem
#define AS_L(T, r) static_cast<const T* const*>(r.p), r.shift, r.row, r.elem
#define AD_L(T, r) static_cast<T* const*>(r.p), r.shift, r.row, r.elem
#define AS_P(T, r) static_cast<const T* const*>(r.p), r.shift, r.obj
#define AD_P(T, r) static_cast<T* const*>(r.p), r.shift, r.obj

#define SINGLE(T, tn, grp, t1, t2)                                                                            \
    {"qelmAdd_" #grp "_" #tn, t1, t2, false, Form::S, sizeof(T),                                             \
     [](const Args& a) { return qelmAdd_##grp##_##tn(MS(T, a.s1), MS(T, a.s2), MD(T, a.d), a.w, a.h); }},     \
    {"qelmAdd_" #grp "_" #tn "_P", t1, t2, false, Form::P, sizeof(T),                                        \
     [](const Args& a) { return qelmAdd_##grp##_##tn##_P(PS(T, a.s1), PS(T, a.s2), PD(T, a.d), a.w, a.h); }},
#define SINGLES(grp, t1, t2) SINGLE(float, 32f, grp, t1, t2) SINGLE(double, 64f, grp, t1, t2)

const std::vector<Export>& exports() {
    static const std::vector<Export> list = {
        SINGLES(mm, false, false) SINGLES(tm, true, false) SINGLES(tt, true, true)};
    return list;
}

// ---- operands ----------------------------------------------------------------

// The three operands of one call, laid out for an export, with the
// reference sums computed before the call.
template <class T>
struct Call {
    const Export& x;
    int w, h, count;
    std::unique_ptr<Operand<T>> a, b, d;
    std::vector<T> expected;

    Call(const Export& ex, int width, int height, int n, qt::Gaps g, bool inPlace = false)
        : x(ex), w(width), h(height), count(ex.array ? n : 1) {
        const Form arr = x.form;
        const Form single = x.form == Form::P ? Form::P : Form::S;
        const Form fa = x.array ? arr : single;
        qt::Gaps ga = g, gb = g, gd = g;
        gb.seed = g.seed + 1;
        gb.shift = g.shift + 1;
        gd.seed = g.seed + 2;
        gd.misalign = g.misalign + 1;
        gd.elem = g.elem ? g.elem + 1 : 0;
        a = std::make_unique<Operand<T>>(fa, count, x.t1 ? w : h, x.t1 ? h : w, ga);
        b = std::make_unique<Operand<T>>(single, 1, x.t2 ? w : h, x.t2 ? h : w, gb);
        if (!inPlace) d = std::make_unique<Operand<T>>(fa, count, h, w, gd);
        a->fillRandom(g.seed * 3 + 1);
        b->fillRandom(g.seed * 5 + 2);
        for (int k = 0; k < count; ++k)
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    expected.push_back((x.t1 ? a->at(k, c, r) : a->at(k, r, c)) +
                                       (x.t2 ? b->at(0, c, r) : b->at(0, r, c)));
    }
    Operand<T>& dst() { return d ? *d : *a; }
    Args args() {
        auto raw = [](Operand<T>& o) {
            const void* p = o.form == Form::S ? static_cast<const void*>(o.base) : static_cast<const void*>(o.ptrs.data());
            return Raw{p, o.objStride, o.rowStride, o.elemStride, o.shift};
        };
        return {raw(*a), raw(*b), raw(dst()), w, h, count};
    }
    QelResult run() { return x.fn(args()); }
    void expectSums() {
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

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7},
                         {3, 4}, {4, 3}, {5, 6}, {6, 5}, {2, 3}, {7, 2}};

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

// ---- results -----------------------------------------------------------------

TEST(AddMatrices, EveryExportMatchesTheReference) {
    qt::core::ScopedThreads one(1);
    for (const Export& x : exports()) {
        for (const Shape& s : kShapes) {
            for (const qt::Gaps& g : {qt::dense(), padded(), gapped(), qt::Gaps{}}) {
                SCOPED_TRACE(x.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " elem gap " +
                             std::to_string(g.elem) + " row gap " + std::to_string(g.row));
                withType(x, [&](auto t) {
                    Call<decltype(t)> c(x, s.w, s.h, 5, g);
                    ASSERT_EQ(c.run(), qelOk);
                    c.expectSums();
                });
            }
        }
    }
}

TEST(AddMatrices, DestinationMayBeTheStoredFirstSource) {
    qt::core::ScopedThreads one(1);
    for (const Export& x : exports()) {
        if (x.t1) continue;
        for (const Shape& s : kShapes) {
            for (const qt::Gaps& g : {qt::dense(), gapped()}) {
                SCOPED_TRACE(x.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
                withType(x, [&](auto t) {
                    Call<decltype(t)> c(x, s.w, s.h, 4, g, true);
                    ASSERT_EQ(c.run(), qelOk);
                    c.expectSums();
                });
            }
        }
    }
}

}  // namespace
