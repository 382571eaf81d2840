// The lane layer at both register widths: every operation per lane against
// the plain scalar operation (bit for bit), masks against scalar predicates,
// the row loads and stores against the elements they move, and the width
// choice against the processor's own report.
#include <gtest/gtest.h>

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
