// The call layer over a stand-in group: the routing table's first matching
// row, strict and inclusive limits at and around the limit, the driver's
// slices and first-failure status, per-thread scratch and its fallback, and a
// refused call that reaches neither kernel nor driver.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "layer.h"
#include "scripted_core.h"

namespace {

using namespace qel;

// Records every kernel call: which objects it was given, and its scratch.
struct Log {
    std::mutex m;
    std::vector<std::pair<int, int>> slices;  // (first object index, count)
    std::set<void*> scratch;
    void add(int first, int n, void* s) {
        std::lock_guard<std::mutex> g(m);
        slices.emplace_back(first, n);
        if (s != nullptr) scratch.insert(s);
    }
};
Log* g_log = nullptr;

// An array operand whose objects are their own indices: slice(first) moves
// the index, so a kernel sees which objects it got.
struct Indices {
    int first;
    Indices slice(int f) const { return {first + f}; }
};

struct TestCall {
    Indices a;
    int n;
    bool unit;
    std::int32_t measure;
    int failAt;  // the object whose kernel call fails, or -1
    int count() const { return n; }
    bool contiguous() const { return unit; }
    TestCall slice(int first, int cnt) const { return {a.slice(first), cnt, unit, measure, failAt}; }
};

QelResult runObjects(const TestCall& c, void* scratch) {
    g_log->add(c.a.first, c.n, scratch);
    if (c.failAt >= c.a.first && c.failAt < c.a.first + c.n)
        return c.failAt % 2 ? qelErrSingular : qelErrNoConvergence;
    return qelOk;
}

// measure stays below 100 where every element stride is the element size,
// up to 50 otherwise; 32-bit elements in the element-pointer form up to 7.
struct Group {
    using Elem = float;
    static constexpr RouteRow routes[] = {
        {kFormP, Unit::Any, 4, 7, Cmp::Inclusive},
        {kAnyForm, Unit::Yes, 0, 100, Cmp::Strict},
        {kAnyForm, Unit::No, 0, 50, Cmp::Inclusive},
    };
    static Taken<TestCall> take(FormTag<Form::S>, const float* p, int count, std::int32_t measure, bool unit,
                                int failAt) {
        return checked(firstError(checkNotNull(p), checkCount(count)), TestCall{{0}, count, unit, measure, failAt});
    }
    static Taken<TestCall> take(FormTag<Form::P>, const float* p, int count, std::int32_t measure, bool unit,
                                int failAt) {
        return take(kForm<Form::S>, p, count, measure, unit, failAt);
    }
    static std::int32_t measure(const TestCall& c) { return c.measure; }
    static QelResult run(const TestCall& c) { return runObjects(c, nullptr); }
};

struct ScratchGroup : Group {
    static std::size_t scratch(const TestCall&) { return 64; }
    static QelResult run(const TestCall& c) { return runObjects(c, nullptr); }
    static QelResult run(const TestCall& c, void* s) { return runObjects(c, s); }
};

struct LayerTest : ::testing::Test {
    Log log;
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    bool split() const { return log.slices.size() > 1; }
};

TEST(LayerRoutes, FirstMatchingRowByFormContiguityAndElementSize) {
    struct Case {
        Form f;
        bool unit;
        int bytes;
        std::int32_t limit;
        Cmp cmp;
    };
    const Case cases[] = {
        {Form::P, false, 4, 7, Cmp::Inclusive},    {Form::P, true, 4, 7, Cmp::Inclusive},
        {Form::P, true, 8, 100, Cmp::Strict},      {Form::P, false, 8, 50, Cmp::Inclusive},
        {Form::S, true, 4, 100, Cmp::Strict},      {Form::L, false, 4, 50, Cmp::Inclusive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.f)) + (c.unit ? " contiguous " : " strided ") +
                     std::to_string(c.bytes));
        const Limit l = limitOf(Group::routes, c.f, c.unit, c.bytes);
        EXPECT_EQ(l.value, c.limit);
        EXPECT_EQ(l.cmp, c.cmp);
    }
}

TEST(LayerRoutes, StrictSendsTheLimitItselfToTheDriverInclusiveKeepsIt) {
    const Limit strict{100, Cmp::Strict}, inclusive{100, Cmp::Inclusive};
    EXPECT_TRUE(strict.stays(99));
    EXPECT_FALSE(strict.stays(100));
    EXPECT_TRUE(inclusive.stays(100));
    EXPECT_FALSE(inclusive.stays(101));
    // A wrapped 32-bit measure is negative and stays; a 64-bit one above the
    // 32-bit range does not.
    EXPECT_TRUE(strict.stays(INT32_MIN));
    EXPECT_FALSE(inclusive.stays(std::int64_t{1} << 33));
}

TEST_F(LayerTest, EntrySplitsExactlyAboveTheFormsLimit) {
    qt::core::ScopedThreads threads(4);
    const float x = 0;
    struct Case {
        Form f;
        bool unit;
        std::int32_t measure;
        bool splits;
    };
    const Case cases[] = {
        {Form::S, true, 99, false}, {Form::S, true, 100, true},  {Form::S, false, 50, false},
        {Form::S, false, 51, true}, {Form::P, false, 7, false},  {Form::P, false, 8, true},
        {Form::S, true, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("measure " + std::to_string(c.measure));
        log.slices.clear();
        const QelResult s = c.f == Form::S ? entry<Group, Form::S>(&x, 10, c.measure, c.unit, -1)
                                           : entry<Group, Form::P>(&x, 10, c.measure, c.unit, -1);
        EXPECT_EQ(s, qelOk);
        EXPECT_EQ(split(), c.splits);
        int covered = 0;
        for (const auto& [first, n] : log.slices) covered += n;
        EXPECT_EQ(covered, 10);
    }
}

TEST_F(LayerTest, RefusedCallReachesNoKernel) {
    qt::core::ScopedThreads threads(4);
    const float x = 0;
    EXPECT_EQ((entry<Group, Form::S>(static_cast<const float*>(nullptr), 10, 1000, true, -1)), qelErrNullPointer);
    EXPECT_EQ((entry<Group, Form::S>(&x, 0, 1000, true, -1)), qelErrBadCount);
    EXPECT_TRUE(log.slices.empty());
}

TEST_F(LayerTest, DriverSlicesEveryObjectOnceAndKeepsAFailingSlicesStatus) {
    qt::core::ScopedThreads threads(3);
    const float x = 0;
    // 10 objects over 3 threads: 4 + 3 + 3; the slice holding object 8
    // fails, every slice still runs.
    EXPECT_EQ((entry<Group, Form::S>(&x, 10, 1000, true, 8)), qelErrNoConvergence);
    std::set<std::pair<int, int>> got(log.slices.begin(), log.slices.end());
    EXPECT_EQ(got, (std::set<std::pair<int, int>>{{0, 4}, {4, 3}, {7, 3}}));
}

TEST_F(LayerTest, ScratchIsOneBlockPerThreadAndTheCallersOwnOnOneThread) {
    const float x = 0;
    {
        qt::core::ScopedThreads threads(4);
        EXPECT_EQ((entry<ScratchGroup, Form::S>(&x, 12, 1000, true, -1)), qelOk);
        EXPECT_EQ(log.slices.size(), 4u);
        EXPECT_EQ(log.scratch.size(), 4u);  // distinct per thread
    }
    log.slices.clear();
    log.scratch.clear();
    {
        qt::core::ScopedThreads threads(1);
        EXPECT_EQ((entry<ScratchGroup, Form::S>(&x, 12, 1000, true, 5)), qelErrSingular);
        EXPECT_EQ(log.slices.size(), 1u);
        EXPECT_TRUE(log.scratch.empty());
    }
}

}  // namespace
