// Work measures of the vector products and norms: 32-bit products that wrap
// where they do not fit, never a signed overflow (the sanitizer run aborts on
// one).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "vecops/vecops_reduce.h"

namespace {

std::int32_t wrapped(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

TEST(VecMeasures, ProductsWrapIn32Bits) {
    using namespace qel::vec;
    EXPECT_EQ(measureDotVav(4, 9999), 40000);
    EXPECT_EQ(measureDotVav(3, INT_MAX), wrapped(std::int64_t{3} << 31));  // count + 1 itself wraps
    EXPECT_EQ(measureDotVava(4, 5000), 40000);
    EXPECT_EQ(measureDotVava(65536, 32768), 0);
    EXPECT_EQ(measureDotVava(46341, 46341), wrapped(std::int64_t{2} * 46341 * 46341));
    EXPECT_EQ(measureNormVa(4, 5000), 20000);
    EXPECT_EQ(measureNormVa(65536, 65535), wrapped(std::int64_t{65536} * 65535));
    EXPECT_EQ(measureCross(2, 9999), 19998);
    EXPECT_EQ(measureCross(3, 715827883), wrapped(std::int64_t{3} * 715827883));
    EXPECT_EQ(measureCross(2, INT_MAX), -2);
}

}  // namespace
