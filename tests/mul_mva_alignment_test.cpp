// qelmMul_mva_32f, strided general path: a vector whose address is not a
// multiple of 4 is always summed plainly, left to right from +0, whatever the
// lane blocking its 16-byte position would otherwise choose.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "qelm.h"

namespace {

TEST(MulMva32f, VectorsOffElementBoundariesAreSummedPlainly) {
#if defined(__has_feature)
#if __has_feature(undefined_behavior_sanitizer)
    GTEST_SKIP() << "the sanitizer reports every element read at an address off its type's alignment";
#endif
#endif
    const int height = 3, count = 4;
    std::mt19937 g(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int width : {9, 11, 17}) {
        std::vector<float> m(std::size_t(width) * height);
        for (float& x : m) x = u(g) * 1e3f;
        for (int offset = 1; offset < 16; ++offset) {
            if (offset % 4 == 0) continue;
            // Products of mixed sizes, so that a blocked sum differs from the
            // plain one in the last bits.
            std::vector<float> v(std::size_t(width) * count);
            for (std::size_t i = 0; i < v.size(); ++i) v[i] = u(g) * (i % 2 ? 1e4f : 1e-3f);
            alignas(64) unsigned char raw[64 + 4 * 17 * 4 + 16];
            float* pv = reinterpret_cast<float*>(raw + 64 + offset);
            std::memcpy(pv, v.data(), v.size() * sizeof(float));
            float d[3 * 4];
            ASSERT_EQ(qelmMul_mva_32f(m.data(), width * 4, 4, width, height, pv, width * 4, 4, width, d, height * 4, 4,
                                      count),
                      qelOk);
            for (int k = 0; k < count; ++k)
                for (int r = 0; r < height; ++r) {
                    float s = 0.0f;
                    for (int j = 0; j < width; ++j) s = s + m[std::size_t(r) * width + j] * v[std::size_t(k) * width + j];
                    float got;
                    std::memcpy(&got, &d[k * height + r], 4);
                    EXPECT_EQ(std::memcmp(&s, &got, 4), 0)
                        << "width " << width << " offset " << offset << " vector " << k << " row " << r << ": " << got
                        << " vs " << s;
                }
        }
    }
}

}  // namespace
