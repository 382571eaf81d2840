// Cross products of 3-vectors, through the exports: every group, type and form
// against the products rounded one by one and then the difference, with
// guarded gaps, arrays that end at an inaccessible page, in-place arrays, the
// order of checks of each group and form, the work-measure limits and the
// parallel split.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"
#include "vec_args.h"

namespace {

using qt::Desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::core::ScopedThreads;

using qt::vec::Kind;
using qt::vec::formOf;
using qt::vec::gaps;
using qt::vec::Layout;

// Operand descriptions plus the count, in one shape for the whole table. The check tests copy a
// valid one and bend a single field, so the Case that built it stays usable for the next call.
struct Args {
    Desc a, b, d;
    int count = 0;
};

// One row per export. The operand kinds say how a source is walked: an ARR operand has one object
// per count, while a VEC operand is a single vector reused for each product.
struct Member {
    std::string group;
    int bytes;
    Form form;
    Kind ka, kb, kd;
    // A lambda without captures converts to this plain function pointer. It spreads the
    // descriptions into the argument list that the export's form expects, so the tests call all
    // rows alike.
    QelResult (*call)(const Args&);
    bool isArray() const { return group != "vv"; }
    std::string name() const {
        return group + (bytes == 4 ? "_32f" : "_64f") + (form == Form::S ? "" : form == Form::L ? "_L" : "_P");
    }
    // Key into kOrder, such as vav_L. The lookup there uses at(), which throws if a group and form
    // have no entry.
    std::string groupForm() const { return group + "_" + qt::formName(form); }
};

// The comma belongs to the macro so that the vv rows can pass an empty tail and end their argument
// list after the destination. It expands only after MEMBER has collected its arguments, so it does
// not split them.
#define WITH_COUNT , v.count
// Pastes the export name from group, type and suffix: vav, 32f and _L give
// qelmCrossProduct_vav_32f_L. The S rows leave sfx empty. The element size comes from T, so T must
// agree with tn.
#define MEMBER(g, tn, T, F, sfx, KA, KB, KD, tail)                                                           \
    Member{#g, sizeof(T), Form::F, Kind::KA, Kind::KB, Kind::KD, [](const Args& v) {                         \
               return qelmCrossProduct_##g##_##tn##sfx(QT_ARG(const T, KA, F, v.a), QT_ARG(const T, KB, F, v.b), \
                                                       QT_ARG(T, KD, F, v.d) tail);                          \
           }},
// The destination is ARR in each of these rows even when one source is a single vector, since
// there is one product per count.
#define ARRAY_TYPE(g, tn, T, KA, KB)                 \
    MEMBER(g, tn, T, S, , KA, KB, ARR, WITH_COUNT)   \
    MEMBER(g, tn, T, L, _L, KA, KB, ARR, WITH_COUNT) \
    MEMBER(g, tn, T, P, _P, KA, KB, ARR, WITH_COUNT)
#define ARRAY_GROUP(g, KA, KB) ARRAY_TYPE(g, 32f, float, KA, KB) ARRAY_TYPE(g, 64f, double, KA, KB)

const std::vector<Member>& members() {
    // Built on the first call and kept until the program ends, which lets Case hold a plain
    // reference to a row.
    static const std::vector<Member> m = {
        MEMBER(vv, 32f, float, S, , VEC, VEC, VEC, ) MEMBER(vv, 32f, float, P, _P, VEC, VEC, VEC, )
        MEMBER(vv, 64f, double, S, , VEC, VEC, VEC, ) MEMBER(vv, 64f, double, P, _P, VEC, VEC, VEC, )
        ARRAY_GROUP(vav, ARR, VEC) ARRAY_GROUP(vva, VEC, ARR) ARRAY_GROUP(vava, ARR, ARR)};
    return m;
}

// The vv group has 2 types in 2 forms, 4 rows; the three array groups have 2 types in 3 forms, 18
// rows; together 22. Adding or dropping an export means changing this number too.
TEST(VecCross, TableHoldsEveryExport) { EXPECT_EQ(members().size(), 22u); }

// Turns the run-time element size into a compile-time type: the callback gets a dummy value and
// reads T from it with decltype. Both branches are instantiated, so the callback must compile for
// float and double.
template <class F>
void forType(const Member& m, F&& f) {
    if (m.bytes == 4) f(float{});
    else f(double{});
}

// Owns the three operands of one call and computes the expected products from the sources as they
// are at that moment. Anything that overwrites a source must therefore call expected() beforehand.
template <class T>
struct Case {
    const Member& m;
    int count;
    std::unique_ptr<Operand<T>> a, b, d;
    // A vv member has its count forced to 1. The seeds differ by one so that the sources are not
    // equal, which would make the products zero, and the destination starts with data of its own
    // so that an element left unwritten shows up.
    Case(const Member& mem, int n, const Gaps& ga, const Gaps& gb, const Gaps& gd, unsigned seed = 1)
        : m(mem), count(mem.isArray() ? n : 1) {
        a = make(m.ka, ga);
        b = make(m.kb, gb);
        d = make(m.kd, gd);
        a->fillRandom(seed);
        b->fillRandom(seed + 1);
        d->fillRandom(seed + 2);
    }
    std::unique_ptr<Operand<T>> make(Kind k, const Gaps& g) const {
        return std::make_unique<Operand<T>>(formOf(k, m.form), k == Kind::ARR ? count : 1, 1, 3, g);
    }
    Args args() const { return {qt::desc(*a), qt::desc(*b), qt::desc(*d), count}; }
    // A VEC operand is read at object 0 for whichever product is asked for; an ARR operand at the
    // product's own index.
    T el(const Operand<T>& o, Kind k, int obj, int i) const { return o.at(k == Kind::VEC ? 0 : obj, i); }
    // Each product rounded, then the difference.
    std::vector<T> expected() const {
        std::vector<T> e;
        for (int k = 0; k < count; ++k) {
            T x[3], y[3];
            for (int i = 0; i < 3; ++i) {
                x[i] = el(*a, m.ka, k, i);
                y[i] = el(*b, m.kb, k, i);
            }
            // Storing the six products as T asks for one rounding each; a single expression could
            // be fused and differ in the last bit, which the bitwise comparison would report. For
            // x = (1, 2, 3) and y = (4, 5, 6) the products are 12, 15, 12, 6, 5, 8 and the result
            // is -3, 6, -3.
            const T p[6] = {x[1] * y[2], x[2] * y[1], x[2] * y[0], x[0] * y[2], x[0] * y[1], x[1] * y[0]};
            e.push_back(p[0] - p[1]);
            e.push_back(p[2] - p[3]);
            e.push_back(p[4] - p[5]);
        }
        return e;
    }
    std::vector<T> sources() const {
        auto s = a->values();
        const auto v = b->values();
        s.insert(s.end(), v.begin(), v.end());
        return s;
    }
    bool guardsIntact() const { return a->guardsIntact() && b->guardsIntact() && d->guardsIntact(); }
    // The expected values and the copy of the sources are taken before the call, so a kernel that
    // damages a source cannot shift the expectation with it. This does not suit in-place calls,
    // where a source is meant to change.
    void expectProducts(const Args& args) const {
        const auto want = expected();
        const auto src = sources();
        ASSERT_EQ(m.call(args), qelOk);
        EXPECT_EQ(qt::firstBitMismatch(d->values(), want), -1);
        EXPECT_EQ(qt::firstBitMismatch(sources(), src), -1) << "a source changed";
        EXPECT_TRUE(guardsIntact()) << "a byte outside the operands changed";
    }
};

// Each row gives the gaps of src1, src2 and dst in that order. Later tests pick rows 0, 1 and 2 by
// index, so new layouts belong at the end.
const Layout kLayouts[] = {
    {"dense", qt::dense(), qt::dense(), qt::dense()},
    {"adjacent elements, misaligned", gaps(0, 3, 1, 1), gaps(0, 1, 2, 2), gaps(0, 2, 1, 3)},
    {"gaps everywhere", gaps(1, 2, 1, 1), gaps(2, 1, 0, 3), gaps(1, 3, 2, 2)},
    {"first source strided", gaps(1, 0, 0, 0), qt::dense(), qt::dense()},
    {"second source strided", qt::dense(), gaps(2, 0, 1, 0), qt::dense()},
    {"destination strided", qt::dense(), qt::dense(), gaps(1, 1, 0, 1)},
};

// ---- results ------------------------------------------------------------------

TEST(VecCross, EveryMemberGivesEachObjectsCrossProduct) {
    ScopedThreads threads(1);
    for (const Member& m : members())
        for (const Layout& lay : kLayouts)
            for (int count : {1, 2, 3, 4, 5, 7, 8, 33}) {
                // Case would reduce a larger count to 1 for vv, so the other counts would only
                // repeat the same shape.
                if (!m.isArray() && count > 1) continue;
                SCOPED_TRACE(m.name() + ", " + lay.what + ", count " + std::to_string(count));
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    // The count doubles as the seed, so each length gets different data. The
                    // lengths lie on and around multiples of four, up to 33 = 8 * 4 + 1, to reach
                    // both full steps and remainders.
                    const Case<T> s(m, count, lay.a, lay.b, lay.d, static_cast<unsigned>(count));
                    s.expectProducts(s.args());
                });
            }
}

TEST(VecCross, UnitVectorsAndNonFiniteValues) {
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    float c[3];
    ASSERT_EQ(qelmCrossProduct_vv_32f(x, 4, y, 4, c, 4), qelOk);
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 1.0f);
    ASSERT_EQ(qelmCrossProduct_vv_32f(y, 4, x, 4, c, 4), qelOk);
    EXPECT_EQ(c[2], -1.0f);
    ASSERT_EQ(qelmCrossProduct_vv_32f(x, 4, x, 4, c, 4), qelOk);
    // Each component is 0 - 0, which is +0 when rounding to nearest. Comparing bits also rejects
    // -0, which an ordinary comparison would accept.
    for (float v : c) EXPECT_TRUE(qt::sameBits(v, 0.0f));
    // By components: 0 * 1 - 1 * 0 = 0, then 1 * 0 - inf * 1 = -inf, then inf * 0 - 0 * 0 = NaN.
    // The check on the middle one is looser and takes an infinity of either sign or a NaN.
    const double inf[3] = {INFINITY, 0, 1}, z[3] = {0, 0, 1};
    double d[3];
    ASSERT_EQ(qelmCrossProduct_vv_64f(inf, 8, z, 8, d, 8), qelOk);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_TRUE(std::isnan(d[1]) || std::isinf(d[1]));
    EXPECT_TRUE(std::isnan(d[2]));  // inf * 0
}

// Packed 3-vectors that end where an inaccessible page begins: nothing past
// the last element is read or written (the 32f contiguous vava kernel in
// steps of four among them).
TEST(VecCross, NothingPastTheLastElementIsTouched) {
    for (const Member& m : members()) {
        if (m.form == Form::P) continue;
        for (int count : {1, 3, 4, 5, 7, 8}) {
            if (!m.isArray() && count > 1) continue;
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                constexpr int e = sizeof(T);
                // Keeps the memory, the object pointers and the description together, because the
                // description points into the other two. Returning it by value is fine: moving a
                // vector hands over its buffer, so ptrs.data() stays valid.
                struct Region {
                    std::unique_ptr<qt::PageTail> mem;
                    std::vector<T*> ptrs;
                    Desc desc;
                };
                auto region = [&](Kind k, int seed) {
                    Region r;
                    const int objects = k == Kind::ARR ? count : 1;
                    // The size is exact, with no padding: 5 objects of double take 5 * 3 * 8 = 120
                    // bytes.
                    r.mem = std::make_unique<qt::PageTail>(static_cast<std::size_t>(objects) * 3 * e);
                    T* p = r.mem->template as<T>();
                    // Small whole numbers from -5 to 5; seed 3 starts -5, -2, 1, 4. Their products
                    // and differences are exact in both types, so the checks below may use one
                    // plain expression without caring how it is rounded.
                    for (int i = 0; i < 3 * objects; ++i) p[i] = static_cast<T>((i * seed) % 11) - T(5);
                    for (int o = 0; o < objects; ++o) r.ptrs.push_back(p + 3 * o);
                    // With the L form the pointer list locates the objects, so the distance
                    // between them is left at 0; otherwise one base pointer is used with packed
                    // objects 3 * e bytes apart.
                    if (m.form == Form::L && k == Kind::ARR) r.desc = {r.ptrs.data(), 0, 0, e, 0};
                    else r.desc = {p, 3 * e, 0, e, 0};
                    return r;
                };
                Region a = region(m.ka, 3), b = region(m.kb, 7), d = region(m.kd, 1);
                SCOPED_TRACE(m.name() + " count " + std::to_string(count));
                ASSERT_EQ(m.call({a.desc, b.desc, d.desc, count}), qelOk);
                for (int k = 0; k < count; ++k) {
                    const T* x = a.ptrs[m.ka == Kind::ARR ? k : 0];
                    const T* y = b.ptrs[m.kb == Kind::ARR ? k : 0];
                    const T* c = d.ptrs[k];
                    EXPECT_EQ(c[0], x[1] * y[2] - x[2] * y[1]) << k;
                    EXPECT_EQ(c[1], x[2] * y[0] - x[0] * y[2]) << k;
                    EXPECT_EQ(c[2], x[0] * y[1] - x[1] * y[0]) << k;
                }
            });
        }
    }
}

// A destination array described exactly like a source array receives the
// products of the old values, on every path and split over threads.
TEST(VecCross, InPlaceArraysGetTheProductsOfTheOldValues) {
    // The count 20011 lies above each limit in lastAlone and is not a multiple of 3, so the shares
    // of three threads cannot all be equal.
    ScopedThreads threads(3);
    for (const Member& m : members()) {
        if (!m.isArray()) continue;
        for (const Layout& lay : {kLayouts[0], kLayouts[1], kLayouts[2]})
            for (int count : {5, 8, 20011})
                for (bool onSecond : {false, true}) {
                    // Only an array source can stand in for the destination array: src1 for vav,
                    // src2 for vva, and each in turn for vava.
                    if ((onSecond ? m.kb : m.ka) != Kind::ARR) continue;
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", count " + std::to_string(count) +
                                 (onSecond ? ", on src2" : ", on src1"));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        const Case<T> s(m, count, lay.a, lay.b, lay.d);
                        Operand<T>& src = onSecond ? *s.b : *s.a;
                        // Must come before the call, which overwrites the very source these values
                        // are computed from.
                        const auto want = s.expected();
                        Args args = s.args();
                        args.d = qt::desc(src);
                        ASSERT_EQ(m.call(args), qelOk);
                        EXPECT_EQ(qt::firstBitMismatch(src.values(), want), -1);
                        EXPECT_TRUE(src.guardsIntact());
                    });
                }
    }
}

// The contiguous single-vector kernel reads all six inputs first, so its
// destination may be either source.
TEST(VecCross, ContiguousSingleVectorMayOverwriteASource) {
    for (int which = 0; which < 2; ++which) {
        float a[3] = {1.5f, -2.0f, 0.25f}, b[3] = {3.0f, 0.5f, -1.0f};
        // Works out to 1.875, 2.25 and 6.75, all exact. A kernel that stored the first component
        // into a before reading a[0] again would get 0.75 + 1.875 = 2.625 for the second.
        const float want[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        float* dst = which ? b : a;
        ASSERT_EQ(qelmCrossProduct_vv_32f(a, 4, b, 4, dst, 4), qelOk);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dst[i], want[i]);
        double c[3] = {1.5, -2.0, 0.25}, e[3] = {3.0, 0.5, -1.0};
        const double wantd[3] = {c[1] * e[2] - c[2] * e[1], c[2] * e[0] - c[0] * e[2], c[0] * e[1] - c[1] * e[0]};
        double* dd = which ? e : c;
        ASSERT_EQ(qelmCrossProduct_vv_64f(c, 8, e, 8, dd, 8), qelOk);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dd[i], wantd[i]);
    }
}

// ---- checks -----------------------------------------------------------------------

using namespace qt::vec;  // Check, Field

// The status of the earliest failing check in a list is the one the call must return. The order
// differs even inside a group: vav_L tests the shift before the count, vav_P the count before the
// shift. The vv entries have no count to check.
const std::map<std::string, std::vector<Check>> kOrder = {
    {"vv_S", {Null, Stride}},
    {"vv_P", {Null, Shift}},
    {"vav_S", {Null, Stride, Count}},
    {"vav_L", {Null, Stride, Shift, Count}},
    {"vav_P", {Null, Stride, Count, Shift}},
    {"vva_S", {Null, Count, Stride}},
    {"vva_L", {Null, Count, Stride, Shift}},
    {"vva_P", {Null, Count, Stride, Shift}},
    {"vava_S", {Null, Count, Stride}},
    {"vava_L", {Null, Count, Stride, Shift}},
    {"vava_P", {Null, Count, Stride, Shift}},
};

// Holds a pointer to member rather than a description, so the same slot can be applied to any copy
// of Args.
struct Slot {
    std::string what;
    Desc Args::*operand;
    Kind kind;
};
std::vector<Slot> slotsOf(const Member& m) {
    return {{"src1", &Args::a, m.ka}, {"src2", &Args::b, m.kb}, {"dst", &Args::d, m.kd}};
}

// Breaks one check of a valid call, on the operand `slot` where it can.
void breakCheck(const Member& m, Check c, Args& a, int slot) {
    const int e = m.bytes;
    switch (c) {
        // The null pointer goes to src2 whatever slot was asked for;
        // EveryDescriptionFieldIsChecked covers the other operands.
        case Null: a.b.ptr = nullptr; return;
        case Count: a.count = 0; return;
        case Size: return;  // no length
        case Stride:
        case Shift: {
            const auto slots = slotsOf(m);
            // Not each operand has a field of the wanted sort, so the search starts at slot and
            // wraps round: slot 2 tries dst, src1, src2. The first match is bent, a shift to 2,
            // which is no multiple of an element size, or a stride to minus one element.
            for (int pass = 0; pass < 3; ++pass) {
                const Slot& s = slots[(slot + pass) % 3];
                for (const Field& f : fieldsOf(s.kind, m.form))
                    if (f.shift == (c == Shift)) {
                        (a.*s.operand).*f.field = c == Shift ? 2 : -e;
                        return;
                    }
            }
        }
    }
}

template <class T>
void expectRejected(const Case<T>& s, const Args& args, QelResult want) {
    // The destination holds random data from the Case, so comparing it with this copy shows any
    // write made before the call was turned down.
    const auto before = s.d->values();
    EXPECT_EQ(s.m.call(args), want);
    EXPECT_EQ(qt::firstBitMismatch(s.d->values(), before), -1) << "a rejected call wrote";
    EXPECT_TRUE(s.guardsIntact());
}

TEST(VecCross, ChecksComeInEachGroupsOrder) {
    for (const Member& m : members()) {
        const auto& order = kOrder.at(m.groupForm());
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const Case<T> s(m, 3, qt::dense(), qt::dense(), qt::dense());
            // j starts at i, so each check also fails alone; for i < j two checks fail and the
            // earlier status must win. A list of four gives 10 combinations, tried for each of the
            // three slots.
            for (int slot = 0; slot < 3; ++slot)
                for (std::size_t i = 0; i < order.size(); ++i)
                    for (std::size_t j = i; j < order.size(); ++j) {
                        SCOPED_TRACE(m.name() + ": checks " + std::to_string(order[i]) + " and " +
                                     std::to_string(order[j]) + " fail, operand " + std::to_string(slot));
                        Args args = s.args();
                        breakCheck(m, order[i], args, slot);
                        breakCheck(m, order[j], args, slot);
                        expectRejected(s, args, statusOf(order[i]));
                    }
        });
    }
}

TEST(VecCross, EveryDescriptionFieldIsChecked) {
    for (const Member& m : members()) {
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const int e = sizeof(T);
            const Case<T> s(m, 3, qt::dense(), qt::dense(), qt::dense());
            for (const Slot& slot : slotsOf(m)) {
                Args args = s.args();
                (args.*slot.operand).ptr = nullptr;
                SCOPED_TRACE(m.name() + " null " + slot.what);
                expectRejected(s, args, qelErrNullPointer);
                for (const Field& f : fieldsOf(slot.kind, m.form)) {
                    for (int v : badValues(f, e)) {
                        SCOPED_TRACE(m.name() + " " + slot.what + " " + f.what + " " + std::to_string(v));
                        // Starts again from a valid description, so exactly one field is wrong and
                        // the status can be put down to it.
                        Args bent = s.args();
                        (bent.*slot.operand).*f.field = v;
                        expectRejected(s, bent, f.shift ? qelErrBadShift : qelErrBadStride);
                    }
                }
            }
            // The vv exports take no count, so a bad one could not be passed to them.
            if (m.isArray())
                for (int v : {0, -1, -100}) {
                    Args args = s.args();
                    args.count = v;
                    expectRejected(s, args, qelErrBadCount);
                }
        });
    }
}

// ---- work measure and the parallel split ------------------------------------------

// The largest count that stays on the calling thread; one more goes to the
// driver (0: never forks).
int lastAlone(const Member& m) {
    // The limits agree with a measure of 2 per object, or 3 for vava, set against 20000, and 40000
    // for the wide rows. 2 * 9999 = 19998 stays and 2 * 10000 = 20000 goes; 3 * 6666 = 19998 stays
    // and 3 * 6667 = 20001 goes.
    const bool wide = m.form == Form::L && m.bytes == 4;
    if (m.group == "vava") return wide ? 13333 : 6666;
    if (m.group == "vva" && m.form == Form::P && m.bytes == 8) return 0;
    return wide ? 19999 : 9999;
}

TEST(VecCross, WorkMeasurePicksTheDriverAboveTheLimit) {
    // One thread is enough: the test looks at whether the thread count was asked for, not at how
    // the work was divided.
    ScopedThreads threads(1);
    for (const Member& m : members()) {
        if (!m.isArray()) continue;
        const int last = lastAlone(m);
        for (const Layout& lay : {kLayouts[0], kLayouts[2]})
            for (int count : {last, last + 1}) {
                // A limit of 0 means the member never forks, so a count well above the other
                // limits replaces the empty call. The second round then runs with count 1, and
                // both expect no query.
                if (count == 0) count = 40001;
                SCOPED_TRACE(m.name() + ", " + lay.what + ", count " + std::to_string(count));
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    const Case<T> s(m, count, lay.a, lay.b, lay.d);
                    // Reset after the operands are built and right before the call, so the counter
                    // reflects this call alone.
                    qt::core::resetCounts();
                    s.expectProducts(s.args());
                    EXPECT_EQ(qt::core::threadQueries(), last && count > last ? 1 : 0);
                });
            }
    }
}

TEST(VecCross, SplitCallsGiveTheSameProducts) {
    for (int threads : {2, 3, 7}) {
        ScopedThreads scoped(threads);
        for (const Member& m : members()) {
            if (!m.isArray()) continue;
            for (const Layout& lay : {kLayouts[0], kLayouts[2]}) {
                // Above each limit in lastAlone, and not divisible by 2, 3 or 7, so no thread
                // count here splits it evenly: over 7 threads it leaves 5 objects.
                const int count = 40003;
                SCOPED_TRACE(m.name() + ", " + lay.what + ", threads " + std::to_string(threads));
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    const Case<T> s(m, count, lay.a, lay.b, lay.d);
                    qt::core::resetCounts();
                    s.expectProducts(s.args());
                    // One query is expected however many threads are set, and none from the member
                    // whose limit is 0, which still has to give the right products.
                    EXPECT_EQ(qt::core::threadQueries(), lastAlone(m) ? 1 : 0);
                });
            }
        }
    }
}

}  // namespace
