// The parallel split: thread-count question, slices, status merge, scratch,
// and the caller's floating-point control state in every worker.
#include <gtest/gtest.h>
#include <omp.h>
#include <pmmintrin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "operand.h"
#include "parallel.h"
#include "scripted_core.h"

namespace {

// The OpenMP runtime may copy the forking thread's control state to its
// workers on its own; turn that off so the split's own handling is tested.
const bool kNoRuntimeInheritance = [] { return setenv("KMP_INHERIT_FP_CONTROL", "false", 1) == 0; }();

using qt::core::ScopedThreads;

struct Call {
    int first, count, thread;
    bool inParallel;
    bool operator<(const Call& o) const { return std::tie(first, count) < std::tie(o.first, o.count); }
};

std::vector<Call> record(int count) {
    std::mutex m;
    std::set<Call> calls;
    const QelResult s = qel::parallelSplit(count, [&](int first, int n) {
        std::lock_guard<std::mutex> g(m);
        calls.insert({first, n, omp_get_thread_num(), omp_in_parallel() != 0});
    });
    EXPECT_EQ(s, qelOk);
    return {calls.begin(), calls.end()};
}

TEST(ParallelSplit, AnswersBelowTwoStayOnTheCaller) {
    for (int answer : {1, 0, -1, -7}) {
        ScopedThreads t(answer);
        qt::core::resetCounts();
        const auto calls = record(10);
        ASSERT_EQ(calls.size(), 1u) << answer;
        EXPECT_EQ(calls[0].first, 0);
        EXPECT_EQ(calls[0].count, 10);
        EXPECT_FALSE(calls[0].inParallel);
        EXPECT_EQ(qt::core::threadQueries(), 1);
    }
}

TEST(ParallelSplit, FewerObjectsThanThreadsStayOnTheCaller) {
    ScopedThreads t(4);
    const auto calls = record(3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 3);
    EXPECT_FALSE(calls[0].inParallel);
}

TEST(ParallelSplit, SlicesAreContiguousAndBalanced) {
    struct Case {
        int threads, count;
        std::vector<std::pair<int, int>> slices;
    };
    const Case cases[] = {
        {4, 10, {{0, 3}, {3, 3}, {6, 2}, {8, 2}}},
        {4, 4, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {3, 11, {{0, 4}, {4, 4}, {8, 3}}},
        {5, 101, {{0, 21}, {21, 20}, {41, 20}, {61, 20}, {81, 20}}},
    };
    for (const Case& c : cases) {
        ScopedThreads t(c.threads);
        qt::core::resetCounts();
        const auto calls = record(c.count);
        EXPECT_EQ(qt::core::threadQueries(), 1);
        ASSERT_EQ(calls.size(), c.slices.size()) << c.count;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].first, c.slices[i].first);
            EXPECT_EQ(calls[i].count, c.slices[i].second);
            EXPECT_EQ(calls[i].thread, static_cast<int>(i));
            EXPECT_TRUE(calls[i].inParallel);
        }
    }
}

TEST(ParallelSplit, TeamOfOneTakesTheWholeArray) {
    // Inside an active region the runtime forms a team of one for the nested
    // region: the split reads the team size and gives thread 0 everything.
    ScopedThreads t(4);
    const int levels = omp_get_max_active_levels();
    omp_set_max_active_levels(1);
    std::vector<Call> calls;
#pragma omp parallel num_threads(2)
    {
#pragma omp master
        calls = record(10);
    }
    omp_set_max_active_levels(levels);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 0);
    EXPECT_EQ(calls[0].count, 10);
}

TEST(ParallelSplit, FirstFailureIsReturned) {
    ScopedThreads t(4);
    EXPECT_EQ(qel::parallelSplit(10, [](int, int) { return qelOk; }), qelOk);
    EXPECT_EQ(qel::parallelSplit(10, [](int first, int) { return first == 6 ? qelErrSingular : qelOk; }),
              qelErrSingular);
    const QelResult s = qel::parallelSplit(10, [](int first, int) { return first == 0 ? qelOk : qelErrSmallPivot; });
    EXPECT_EQ(s, qelErrSmallPivot);
    // The single-thread path returns its own status.
    ScopedThreads one(1);
    EXPECT_EQ(qel::parallelSplit(10, [](int, int) { return qelErrNoConvergence; }), qelErrNoConvergence);
}

// Each thread has a slice of its own: whole and usable, in thread order,
// and no two slices within one scratch unit of each other, whatever the
// size asked (a kernel's working copy rewritten beside a neighbour's slows
// every thread).
TEST(ParallelSplit, ScratchSlicePerThread) {
    ScopedThreads t(3);
    for (std::size_t bytes : {std::size_t(72), std::size_t(256), std::size_t(300)}) {
        std::mutex m;
        std::set<std::pair<int, char*>> seen;
        bool single = false;
        const QelResult s = qel::parallelSplitScratch(
            9, bytes, [&](int) { single = true; return qelOk; },
            [&](int first, int, void* scratch) {
                std::memset(scratch, 1, bytes);  // the whole slice is usable
                std::lock_guard<std::mutex> g(m);
                seen.insert({first, static_cast<char*>(scratch)});
                return qelOk;
            });
        EXPECT_EQ(s, qelOk);
        EXPECT_FALSE(single);
        ASSERT_EQ(seen.size(), 3u) << bytes;
        const char* prev = nullptr;
        for (const auto& [first, p] : seen) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % qel::kScratchLine, 0u) << bytes << " " << first;
            if (prev != nullptr) EXPECT_GE(p - prev, std::ptrdiff_t(qel::scratchPitch(bytes))) << bytes;
            prev = p;
        }
    }
}

// Results of a parallel call are those of one thread, also when the caller
// runs in a non-default floating-point mode.
TEST(ParallelSplit, WorkersUseTheCallersFloatingPointMode) {
    const int n = 4000;
    std::vector<float> in(n), one(n), many(n);
    for (int i = 0; i < n; ++i) in[i] = static_cast<float>(i + 1) * 1e-39f;  // many are denormal
    auto work = [&](std::vector<float>& out) {
        return [&](int first, int cnt) {
            for (int i = first; i < first + cnt; ++i) out[i] = in[i] / 3.0f + 1e-38f * (i % 3);
        };
    };
    const unsigned saved = _mm_getcsr();
    // New runtime threads start in their creator's mode: create them now,
    // in the default one.
#pragma omp parallel num_threads(4)
    { (void)omp_get_thread_num(); }
    for (unsigned mode : {unsigned(_MM_ROUND_UP), unsigned(_MM_ROUND_DOWN | _MM_FLUSH_ZERO_ON),
                          unsigned(_MM_ROUND_TOWARD_ZERO | _MM_DENORMALS_ZERO_ON)}) {
        _mm_setcsr((saved & ~(_MM_ROUND_MASK | _MM_FLUSH_ZERO_MASK | _MM_DENORMALS_ZERO_MASK)) | mode);
        {
            ScopedThreads t(1);
            qel::parallelSplit(n, work(one));
        }
        {
            ScopedThreads t(4);
            qel::parallelSplit(n, work(many));
        }
        const unsigned afterCall = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(afterCall & ~0x3Fu, ((saved & ~(_MM_ROUND_MASK | _MM_FLUSH_ZERO_MASK | _MM_DENORMALS_ZERO_MASK)) | mode) & ~0x3Fu);
        EXPECT_EQ(qt::firstBitMismatch(one, many), -1) << std::hex << mode;
    }
    // The runtime's threads get their own state back.
    std::vector<unsigned> modes(4);
#pragma omp parallel num_threads(4)
    modes[omp_get_thread_num()] = _mm_getcsr() & (_MM_ROUND_MASK | _MM_FLUSH_ZERO_MASK | _MM_DENORMALS_ZERO_MASK);
    for (unsigned m : modes) EXPECT_EQ(m, saved & (_MM_ROUND_MASK | _MM_FLUSH_ZERO_MASK | _MM_DENORMALS_ZERO_MASK));
}

}  // namespace
