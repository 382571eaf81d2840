// Subtraction of vectors, vector arrays, constants and constant arrays, with
// the vector additions in the same tables (the operation is a column), through
// the exports: exact results in argument order, special values in both
// operand positions, guarded gaps and 16-byte slots, vectors that end at an
// inaccessible page, the order of checks, the work-measure limits, the
// parallel split and in-place use.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scripted_core.h"
#include "vector_checks.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::core::ScopedThreads;
using namespace qt::vec;

const std::vector<Member>& members() {
    static const std::vector<Member> m = [] {
        std::vector<Member> v = {
            QT_SINGLE_GROUP(Add, vv, VEC, Add) QT_SINGLE_GROUP(Add, vc, VAL, Add)
            QT_ARRAY_GROUP(Add, vac, ARR, VAL, Add) QT_ARRAY_GROUP(Add, vaca, ARR, CON, Add)
            QT_ARRAY_GROUP(Add, vca, VEC, CON, Add) QT_ARRAY_GROUP(Add, vav, ARR, VEC, Add)
            QT_ARRAY_GROUP(Add, vava, ARR, ARR, Add)

            QT_SINGLE_GROUP(Sub, vc, VAL, Sub) QT_SINGLE_GROUP(Sub, cv, VAL, SubFrom)
            QT_SINGLE_GROUP(Sub, vv, VEC, Sub)
            QT_ARRAY_GROUP(Sub, vac, ARR, VAL, Sub) QT_ARRAY_GROUP(Sub, cva, ARR, VAL, SubFrom)
            QT_ARRAY_GROUP(Sub, vca, VEC, CON, Sub) QT_ARRAY_GROUP(Sub, cav, VEC, CON, SubFrom)
            QT_ARRAY_GROUP(Sub, vaca, ARR, CON, Sub) QT_ARRAY_GROUP(Sub, cava, ARR, CON, SubFrom)
            QT_ARRAY_GROUP(Sub, vav, ARR, VEC, Sub) QT_ARRAY_GROUP(Sub, vva, VEC, ARR, Sub)
            QT_ARRAY_GROUP(Sub, vava, ARR, ARR, Sub)};
        for (Member& x : v)
            x.forks = x.isArray() && x.name() != "qelmSub_vva_64f_P";
        return v;
    }();
    return m;
}

TEST(SubVectors, TableHoldsEverySumAndDifference) {
    int sub = 0;
    for (const Member& m : members()) sub += m.fn == "Sub";
    EXPECT_EQ(sub, 66);
    EXPECT_EQ(members().size(), 66u + 38u);
}

// ---- layouts --------------------------------------------------------------

struct Layout {
    const char* what;
    Gaps a, b, d;
};
Gaps gaps(int elem, int obj, int shift, int misalign, unsigned char guard = qt::Arena::kGuard) {
    Gaps g;
    g.elem = elem;
    g.obj = obj;
    g.shift = shift;
    g.misalign = misalign;
    g.guard = guard;
    return g;
}
// Sources and destination carry different guard bytes, so a gap copied into
// a gap shows.
const Layout kLayouts[] = {
    {"dense", qt::dense(), qt::dense(), qt::dense()},
    {"adjacent elements, misaligned", gaps(0, 3, 1, 1), gaps(0, 1, 2, 2), gaps(0, 2, 1, 3, 0x5C)},
    {"gaps everywhere", gaps(1, 2, 1, 1), gaps(2, 1, 0, 3), gaps(1, 3, 2, 2, 0x5C)},
    {"first source strided", gaps(1, 0, 0, 0), qt::dense(), qt::dense()},
    {"second source strided", qt::dense(), gaps(2, 0, 1, 0), qt::dense()},
    {"destination strided", qt::dense(), qt::dense(), gaps(1, 1, 0, 1, 0x5C)},
};

// Every array operand in 16-byte slots (or a multiple) with guarded room
// after each vector that fills no slot: 3 floats in 16 bytes, the 4th left
// alone.
Layout slots(int len, int e) {
    const int room = ((len * e + 15) / 16 * 16 - len * e) / e;
    Gaps g = qt::dense(), gd = qt::dense();
    g.obj = gd.obj = room;
    gd.guard = 0x5C;
    return {"16-byte slots", g, g, gd};
}

void expectResults(const auto& s, const Args& args) {
    const auto want = s.expected();
    const auto src = s.sources();
    ASSERT_EQ(s.m.call(args), qelOk);
    EXPECT_EQ(qt::firstBitMismatch(s.d.op->values(), want), -1);
    EXPECT_EQ(qt::firstBitMismatch(s.sources(), src), -1) << "a source changed";
    EXPECT_TRUE(s.guardsIntact()) << "a byte outside the operands changed";
}

// ---- results --------------------------------------------------------------

TEST(SubVectors, EveryMemberGivesExactResultsAndTouchesOnlyItsElements) {
    for (const Member& m : members()) {
        for (int len = 1; len <= 9; ++len) {
            std::vector<Layout> layouts(std::begin(kLayouts), std::end(kLayouts));
            layouts.push_back(slots(len, m.bytes));
            for (const Layout& lay : layouts) {
                for (int count : {1, 2, 7}) {
                    if (!m.isArray() && count > 1) continue;
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", len " + std::to_string(len) + ", count " +
                                 std::to_string(count));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        const Case<T> s(m, len, count, lay.a, lay.b, lay.d);
                        expectResults(s, s.args());
                    });
                }
            }
        }
    }
}

// Signalling and quiet NaNs with payloads, -0, denormals and infinities in
// either operand position, and every one of them as the constant: each result
// is the one operation of its row, so a swapped or negated difference shows
// in the NaN payload or the sign of a zero. Differences only: which payload
// a sum of two NaNs keeps is not fixed, the compiler may commute a sum.
TEST(SubVectors, SpecialValuesInBothOperandPositions) {
    for (const Member& m : members()) {
        if (m.fn != "Sub") continue;
        for (int shift = 0; shift < 9; ++shift) {
            for (int len : {3, 4, 5, 6, 9}) {
                SCOPED_TRACE(m.name() + ", len " + std::to_string(len) + ", shift " + std::to_string(shift));
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    Case<T> s(m, len, 3, qt::dense(), qt::dense(), qt::dense());
                    int n = 0;
                    auto fill = [&](Placed<T>& p, int offset) {
                        if (p.op) p.op->fill([&](int, int, int) { return qt::special<T>(n++ + offset); });
                        else p.val = qt::special<T>(shift);
                    };
                    fill(s.a, 0);
                    fill(s.b, shift);
                    expectResults(s, s.args());
                });
            }
        }
    }
}

// The reversed groups subtract directly: c - x with c = +0 and x = +0 is +0,
// never -(x - c) = -0; the forward groups return x unchanged for c = +0.
TEST(SubVectors, SignOfZeroFollowsTheOneSubtraction) {
    struct Zero {
        double c, x;
    };
    for (const Member& m : members()) {
        if (m.fn != "Sub" || (m.kb != Kind::VAL && m.kb != Kind::CON)) continue;
        for (const Zero z : {Zero{0.0, 0.0}, Zero{0.0, -0.0}, Zero{-0.0, 0.0}, Zero{-0.0, -0.0}, Zero{0.0, 1.5}}) {
            SCOPED_TRACE(m.name() + " c " + std::to_string(z.c) + " x " + std::to_string(z.x));
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                for (int len : {1, 3, 4, 5, 6, 8, 17}) {
                    Case<T> s(m, len, 5, qt::dense(), qt::dense(), qt::dense());
                    s.a.op->fill([&](int, int, int) { return T(z.x); });
                    if (s.b.op) s.b.op->fill([&](int, int, int) { return T(z.c); });
                    else s.b.val = T(z.c);
                    ASSERT_EQ(m.call(s.args()), qelOk);
                    const T want = m.op == Op::SubFrom ? T(T(z.c) - T(z.x)) : T(T(z.x) - T(z.c));
                    for (T v : s.d.op->values()) ASSERT_EQ(qt::bits(v), qt::bits(want));
                }
            });
        }
    }
}

TEST(SubVectors, NothingPastTheLastElementIsRead) {
    for (const Member& m : members()) {
        if (m.form == Form::P) continue;  // element by element only
        for (bool inSlots : {false, true}) {
            for (int len = 1; len <= 9; ++len) {
                SCOPED_TRACE(m.name() + (inSlots ? ", 16-byte slots" : ", packed") + ", len " + std::to_string(len));
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    const int count = m.isArray() ? 5 : 1;
                    const auto a = tailOperand<T>(m.ka, m.form, len, count, inSlots);
                    const auto b = tailOperand<T>(m.kb, m.form, len, count, inSlots);
                    const auto d = tailOperand<T>(m.kd, m.form, len, count, inSlots);
                    Args args{a.desc, b.desc, d.desc, static_cast<double>(b.val), len, count};
                    ASSERT_EQ(m.call(args), qelOk);
                    for (int k = 0; k < count; ++k)
                        for (int i = 0; i < len; ++i)
                            ASSERT_TRUE(qt::sameBits(d.at(k, i), apply<T>(m.op, a.value(k, i), b.value(k, i))))
                                << "vector " << k << " element " << i;
                });
            }
        }
    }
}

// A destination described exactly like an array source (for single vectors:
// like either vector). Each element is computed once, also when the array is
// split over threads (cva only forks from count 10000 on).
TEST(SubVectors, InPlaceGivesTheResults) {
    struct Size {
        int len, count;
        bool split;
    };
    const Size sizes[] = {{1, 6, false}, {3, 6, false}, {4, 6, false},  {5, 6, false},
                          {6, 6, false}, {8, 6, false}, {13, 6, false}, {13, 1601, true}};
    ScopedThreads threads(3);
    for (const Member& m : members()) {
        for (const Layout& lay : {kLayouts[0], kLayouts[1], kLayouts[2]}) {
            for (const Size& z : sizes) {
                if (z.split && !m.isArray()) continue;
                for (bool onSecond : {false, true}) {
                    if ((onSecond ? m.kb : m.ka) != m.kd) continue;  // vca, cav: no source like dst
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", len " + std::to_string(z.len) + ", count " +
                                 std::to_string(z.count) + (onSecond ? ", on src2" : ", on src1"));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        const int count = z.split && m.group == "cva" ? 20011 : z.count;
                        const Case<T> s(m, z.len, count, onSecond ? lay.b : lay.a, onSecond ? lay.a : lay.b, lay.d);
                        const Placed<T>& src = onSecond ? s.b : s.a;
                        const auto want = s.expected();
                        Args args = s.args();
                        args.d = src.desc();
                        qt::core::resetCounts();
                        ASSERT_EQ(m.call(args), qelOk);
                        EXPECT_EQ(qt::core::threadQueries(), z.split && m.forks ? 1 : 0);
                        EXPECT_EQ(qt::firstBitMismatch(src.op->values(), want), -1);
                        EXPECT_TRUE(src.op->guardsIntact());
                    });
                }
            }
        }
    }
}

// ---- checks ---------------------------------------------------------------


// The order of checks of each group and form; the first failing one decides.
// The reversed groups check as their forward twins.
const std::map<std::string, std::vector<Check>> kOrder = {
    {"vv_S", {Null, Size, Stride}},
    {"vv_P", {Null, Size, Shift}},
    {"vc_S", {Null, Size, Stride}},
    {"vc_P", {Null, Size, Shift}},
    {"vac_S", {Null, Count, Size, Stride}},
    {"vac_L", {Null, Count, Size, Stride, Shift}},
    {"vac_P", {Null, Count, Size, Stride, Shift}},
    {"vaca_S", {Null, Count, Size, Stride}},
    {"vaca_L", {Null, Count, Size, Stride, Shift}},
    {"vaca_P", {Null, Count, Size, Stride, Shift}},
    {"vca_S", {Null, Count, Size, Stride}},
    {"vca_L", {Null, Count, Size, Stride, Shift}},
    {"vca_P", {Null, Count, Size, Stride, Shift}},
    {"vava_S", {Null, Count, Size, Stride}},
    {"vava_L", {Null, Count, Size, Stride, Shift}},
    {"vava_P", {Null, Count, Size, Stride, Shift}},
    {"vva_S", {Null, Count, Size, Stride}},
    {"vva_L", {Null, Count, Size, Stride, Shift}},
    {"vva_P", {Null, Count, Size, Stride, Shift}},
    {"vav_S", {Null, Size, Stride, Count}},
    {"vav_L", {Null, Size, Stride, Shift, Count}},
    {"vav_P", {Null, Size, Stride, Count, Shift}},
};
const std::map<std::string, std::string> kTwin = {{"cv", "vc"}, {"cva", "vac"}, {"cav", "vca"}, {"cava", "vaca"}};

const std::vector<Check>& orderOf(const Member& m) {
    const auto t = kTwin.find(m.group);
    return kOrder.at((t == kTwin.end() ? m.group : t->second) + "_" + qt::formName(m.form));
}

TEST(SubVectors, ChecksComeInEachGroupsOrder) {
    for (const Member& m : members()) {
        const auto& order = orderOf(m);
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const Case<T> s(m, 4, 3, qt::dense(), qt::dense(), qt::dense());
            for (std::size_t i = 0; i < order.size(); ++i) {
                for (std::size_t j = i; j < order.size(); ++j) {
                    for (int which : {0, 5}) {
                        SCOPED_TRACE(m.name() + ": checks " + std::to_string(order[i]) + " and " +
                                     std::to_string(order[j]) + " fail, field " + std::to_string(which));
                        Args args = s.args();
                        breakCheck(m, order[i], args, which);
                        breakCheck(m, order[j], args, which);
                        expectRejected(s, args, statusOf(order[i]));
                    }
                }
            }
        });
    }
}

// Every pointer, stride and shift of every member is tested, with the values
// that are invalid for the element size, for one vector as for several (the
// object strides too); len and count likewise.
TEST(SubVectors, EveryDescriptionFieldIsChecked) { expectEveryDescriptionFieldChecked(members()); }

// ---- work measure and the parallel split --------------------------------

// Per group: a length and the largest count that stays on the calling
// thread, for the limit 20000 and for 40000 (single-precision object-pointer
// form). One more vector goes to the parallel driver.
struct Limit {
    int len20k, last20k, len40k, last40k;
};
const std::map<std::string, Limit> kLimits = {
    {"vac", {32, 312, 64, 312}},     // (2 * count + 1) * len, at the limit exactly
    {"vav", {32, 312, 64, 312}},     // the same measure
    {"vva", {32, 312, 64, 312}},     // the same measure
    {"vava", {100, 66, 100, 133}},   // 3 * len * count
    {"vaca", {100, 99, 2, 8000}},    // count * (2 * len + 1)
    {"cava", {2, 4000, 2, 8000}},    // the same measure
    {"vca", {99, 199, 12, 3076}},    // len * count + len + count; 3076 meets 40000 exactly
    {"cav", {2, 6666, 12, 3076}},    // the same measure
    {"cva", {40, 9999, 2, 19999}},   // 2 * count above 19999 (39999), whatever len
};

TEST(SubVectors, WorkMeasurePicksTheDriverAboveTheLimit) {
    ScopedThreads threads(4);
    for (const Member& m : members()) {
        if (!m.isArray()) continue;
        const Limit& l = kLimits.at(m.group);
        const bool wide = m.form == Form::L && m.bytes == 4;
        const int len = wide ? l.len40k : l.len20k, last = wide ? l.last40k : l.last20k;
        for (int count : {last, last + 1}) {
            SCOPED_TRACE(m.name() + " len " + std::to_string(len) + " count " + std::to_string(count));
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const Case<T> s(m, len, count, qt::dense(), qt::dense(), qt::dense());
                qt::core::resetCounts();
                expectResults(s, s.args());
                EXPECT_EQ(qt::core::threadQueries(), count == last || !m.forks ? 0 : 1);
            });
        }
    }
}

// cva ignores the length: a long vector array below the count limit stays,
// one-element vectors at the count limit go.
TEST(SubVectors, CvaMeasureIsTheCountAlone) {
    ScopedThreads threads(4);
    for (const Member& m : members()) {
        if (m.group != "cva") continue;
        const int last = m.form == Form::L && m.bytes == 4 ? 19999 : 9999;
        struct Run {
            int len, count, queries;
        };
        for (const Run r : {Run{1, last, 0}, Run{1, last + 1, 1}, Run{7, last, 0}}) {
            SCOPED_TRACE(m.name() + " len " + std::to_string(r.len) + " count " + std::to_string(r.count));
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const Case<T> s(m, r.len, r.count, qt::dense(), qt::dense(), qt::dense());
                qt::core::resetCounts();
                expectResults(s, s.args());
                EXPECT_EQ(qt::core::threadQueries(), r.queries);
            });
        }
    }
}

TEST(SubVectors, SingleVectorsAndVva64fElementPointersNeverAskForThreads) {
    for (const Member& m : members()) {
        if (m.forks) continue;
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const int len = m.isArray() ? 2 : 100000, count = m.isArray() ? 50000 : 1;
            const Case<T> s(m, len, count, qt::dense(), qt::dense(), qt::dense());
            ScopedThreads threads(4);
            qt::core::resetCounts();
            expectResults(s, s.args());
            EXPECT_EQ(qt::core::threadQueries(), 0) << m.name();
        });
    }
}

// Above the limit, the threads' slices give the exact results: counts that
// do not divide evenly, every form moved to its slice, the contiguous and the
// general kernels, and a thread count above the count.
TEST(SubVectors, ParallelSplitGivesTheSameResults) {
    struct Run {
        int len, count, threads;
        const Layout& layout;
    };
    const Run runs[] = {{5, 8003, 4, kLayouts[1]}, {5, 8003, 3, kLayouts[0]}, {13, 3001, 3, kLayouts[2]},
                        {13, 3001, 4, kLayouts[4]}};
    for (const Member& m : members()) {
        if (!m.isArray()) continue;
        for (const Run& run : runs) {
            SCOPED_TRACE(m.name() + ", " + run.layout.what + ", len " + std::to_string(run.len) + ", " +
                         std::to_string(run.threads) + " threads");
            ScopedThreads threads(run.threads);
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const int count = m.group == "cva" ? run.count + 17008 : run.count;  // above 2 * 20000 too
                const Case<T> s(m, run.len, count, run.layout.a, run.layout.b, run.layout.d);
                qt::core::resetCounts();
                expectResults(s, s.args());
                EXPECT_EQ(qt::core::threadQueries(), m.forks ? 1 : 0);
            });
        }
    }
}

}  // namespace
