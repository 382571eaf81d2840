// Sizes of the determinant's general path at orders whose 32-bit products
// overflow, and a scratch block whose size cannot be formed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "reduce/det_sizes.h"
#include "scripted_core.h"

namespace {

TEST(DetSizes, ThresholdDoesNotWrap) {
    EXPECT_EQ(qel::reduce::detThreshold<float>(1), std::ldexp(1.0f, -125));
    EXPECT_EQ(qel::reduce::detThreshold<float>(7), 686.0f * std::ldexp(1.0f, -126));
    EXPECT_EQ(qel::reduce::detThreshold<double>(1023), 2.0 * 1023 * 1023 * 1023 * std::ldexp(1.0, -1022));
    // 2*1024^3 is 2^31: a 32-bit product wraps to a negative threshold, under
    // which no pivot would ever count as small.
    EXPECT_EQ(qel::reduce::detThreshold<float>(1024), std::ldexp(1.0f, -95));
    EXPECT_GT(qel::reduce::detThreshold<double>(INT_MAX), 0.0);
}

TEST(DetSizes, ScratchThatCannotBeSized) {
    EXPECT_EQ(qel::reduce::detScratchBytes<double>(7), 7u * 8u * 8u);
    EXPECT_EQ(qel::reduce::detScratchBytes<double>(INT_MAX), qel::reduce::kUnsizable);
    // a size per thread that is formed, but not for the whole team
    qt::core::ScopedThreads t(4);
    bool single = false, sliced = false;
    const QelResult s = qel::parallelSplitScratch(
        100, qel::reduce::detScratchBytes<float>(INT_MAX),
        [&](int n) {
            single = n == 100;
            return qelOk;
        },
        [&](int, int, void*) {
            sliced = true;
            return qelOk;
        });
    EXPECT_EQ(s, qelOk);
    EXPECT_TRUE(single);
    EXPECT_FALSE(sliced);
}

}  // namespace
