// Subtraction of vectors, vector arrays, constants and constant arrays
// through the exports, on the table and the checks the vector sums share
// (tests/support/vector_checks.h): exact results in argument order, special
// values in both operand positions, guarded gaps and 16-byte slots, vectors
// that end at an inaccessible page, the order of checks, the work-measure
// limits, the parallel split and in-place use.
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

const std::vector<Member>& members() { return differences(); }

TEST(SubVectors, TableHoldsEverySumAndDifference) {
    int sub = 0;
    for (const Member& m : members()) sub += m.fn == "Sub";
    EXPECT_EQ(sub, 66);
    EXPECT_EQ(members().size(), 66u);
    EXPECT_EQ(sums().size(), 38u);
}

// ---- results --------------------------------------------------------------

TEST(SubVectors, EveryMemberGivesExactResultsAndTouchesOnlyItsElements) {
    expectExactResultsInEveryLayout(members());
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

TEST(SubVectors, NothingPastTheLastElementIsRead) { expectNothingPastTheLastElement(members()); }

// A destination described exactly like an array source (for single vectors:
// like either vector), also split over threads.
TEST(SubVectors, InPlaceGivesTheResults) { expectInPlaceResults(members()); }

// ---- checks ---------------------------------------------------------------

TEST(SubVectors, ChecksComeInEachGroupsOrder) { expectChecksInEachGroupsOrder(members()); }

// Every pointer, stride and shift of every member is tested, with the values
// that are invalid for the element size, for one vector as for several (the
// object strides too); len and count likewise.
TEST(SubVectors, EveryDescriptionFieldIsChecked) { expectEveryDescriptionFieldChecked(members()); }

// ---- work measure and the parallel split --------------------------------

TEST(SubVectors, WorkMeasurePicksTheDriverAboveTheLimit) { expectDriverAboveTheLimit(members()); }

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
    expectNoThreadsAskedWithoutAFork(members());
}

TEST(SubVectors, ParallelSplitGivesTheSameResults) { expectParallelSplitResults(members()); }

}  // namespace
