// The lane layer at both register widths: every operation per lane against
// the plain scalar operation (bit for bit), masks against scalar predicates,
// the row loads and stores against the elements they move, the width choice
// against the processor's own report, and the side-by-side test of groups.
#include <gtest/gtest.h>

#include <utility>

#include "lane_groups.h"
#include "simd_layer_cases.h"

namespace qel::simd_cases {
int avx2Arithmetic32f(std::uint64_t seed, char* msg, std::size_t len);
int avx2Arithmetic64f(std::uint64_t seed, char* msg, std::size_t len);
int avx2Rows32f(std::uint64_t seed, char* msg, std::size_t len);
int avx2Rows64f(std::uint64_t seed, char* msg, std::size_t len);
}  // namespace qel::simd_cases

namespace {

using namespace qel;
using Check = int (*)(std::uint64_t, char*, std::size_t);

struct WidthCase {
    const char* name;
    bool avx2;
    Check check;
};

class LaneLayer : public ::testing::TestWithParam<WidthCase> {};

TEST_P(LaneLayer, MatchesScalarOperations) {
    const WidthCase& c = GetParam();
    if (c.avx2 && !simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    char msg[128] = "";
    for (std::uint64_t seed : {0x9e3779b97f4a7c15ull, 0x1234567ull, 0xdeadbeefcafeull})
        EXPECT_EQ(c.check(seed, msg, sizeof msg), 0) << c.name << ": " << msg;
}

const WidthCase kCases[] = {
    {"sse_arith_32f", false, simd_cases::checkArithmetic<float, simd::Sse>},
    {"sse_arith_64f", false, simd_cases::checkArithmetic<double, simd::Sse>},
    {"sse_rows_32f", false, simd_cases::checkRows<float, simd::Sse>},
    {"sse_rows_64f", false, simd_cases::checkRows<double, simd::Sse>},
    {"avx2_arith_32f", true, simd_cases::avx2Arithmetic32f},
    {"avx2_arith_64f", true, simd_cases::avx2Arithmetic64f},
    {"avx2_rows_32f", true, simd_cases::avx2Rows32f},
    {"avx2_rows_64f", true, simd_cases::avx2Rows64f},
};
INSTANTIATE_TEST_SUITE_P(Widths, LaneLayer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LaneWidth, FollowsTheProcessorAndTheForcedWidth) {
    __builtin_cpu_init();
    EXPECT_EQ(simd::hasAvx2(), bool(__builtin_cpu_supports("avx2")));
    EXPECT_EQ(simd::useAvx2(), simd::hasAvx2());
    simd::forceSse(true);
    EXPECT_FALSE(simd::useAvx2());
    simd::forceSse(false);
    EXPECT_EQ(simd::useAvx2(), simd::hasAvx2());
}

}  // namespace

// ---- groups side by side ----------------------------------------------------

namespace {

// Four objects of 16 bytes at 32-byte pitch in one block; reads from src,
// writes to src shifted by `shift` objects (or another block).
struct GroupCase {
    const char* what;
    int readAt, writeAt;  // object offsets of the read and write arrays
    bool separate;        // writes in another block
    int sharedAt;         // object offset of a shared read, -1 for none
    bool want;
};

TEST(LaneGroups, SideBySideOnlyWhereOneAfterAnotherAgrees) {
    const GroupCase cases[] = {
        {"separate arrays", 0, 0, true, -1, true},
        {"in place", 0, 0, false, -1, true},
        {"writes one object ahead of the reads", 0, 1, false, -1, false},
        {"writes one object behind the reads", 1, 0, false, -1, true},
        {"a shared read the writes reach", 0, 0, true, 2, false},
        {"a shared read apart from the writes", 0, 0, false, 7, true},
    };
    alignas(64) static char block[2][512];
    for (const auto& c : cases) {
        qel::simd::Span r[4], w[4];
        for (int k = 0; k < 4; ++k) {
            r[k] = qel::simd::spanOf(block[0] + (c.readAt + k) * 32, 16, 1, 16);
            w[k] = qel::simd::spanOf(block[c.separate ? 1 : 0] + (c.writeAt + k) * 32, 16, 1, 16);
        }
        const qel::simd::Span shared =
            c.sharedAt < 0 ? qel::simd::Span{0, 0} : qel::simd::spanOf(block[1] + c.sharedAt * 32, 16, 1, 16);
        EXPECT_EQ(qel::simd::sideBySide(4, w, r, nullptr, shared), c.want) << c.what;
    }
    // Two objects writing the same bytes, in either order of the array.
    qel::simd::Span w[2] = {qel::simd::spanOf(block[1], 16, 1, 16), qel::simd::spanOf(block[1] + 8, 16, 1, 16)};
    qel::simd::Span r[2] = {qel::simd::spanOf(block[0], 16, 1, 16), qel::simd::spanOf(block[0] + 64, 16, 1, 16)};
    EXPECT_FALSE(qel::simd::sideBySide(2, w, r));
    std::swap(w[0], w[1]);
    EXPECT_FALSE(qel::simd::sideBySide(2, w, r));
}

}  // namespace
