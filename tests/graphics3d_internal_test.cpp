// Internal layers of the 3D graphics functions: the dot product the look-at
// builders call, and the kernels of the homogeneous array transform called on
// one slice whose next point lies on an inaccessible page (what a slice of the
// parallel split sees when the next slice is not its memory to read).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics3d/g3d.h"
#include "operand.h"

namespace {

TEST(Graphics3DInternal, MulV3IsTheDotProduct) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> dist(-1e3f, 1e3f);
    for (int trial = 0; trial < 2000; ++trial) {
        float a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = dist(gen);
            b[i] = trial % 9 == 0 ? qt::special<float>(trial + i) : dist(gen);
        }
        float viaMul = 1, viaDot = 2;
        ASSERT_EQ(h9_qelmMul_v3_32f(a, b, &viaMul), qelOk);
        ASSERT_EQ(h9_qelmDotProduct_v3_32f(a, b, &viaDot), qelOk);
        EXPECT_EQ(qt::bits(viaMul), qt::bits(viaDot));
        // The result may land in a source.
        ASSERT_EQ(h9_qelmMul_v3_32f(a, b, a + 2), qelOk);
        EXPECT_EQ(qt::bits(a[2]), qt::bits(viaDot));
    }
}

TEST(Graphics3DInternal, KernelsStopReadingAtTheirLastPoint) {
    const float mat[16] = {1, 0, 0, 0.5f, 0, 2, 0, -1, 0, 0, 3, 0.25f, 0.01f, 0.02f, 0.03f, 2};
    for (int elemStride : {4, 8}) {
        for (int count = 1; count <= 3; ++count) {
            const int objStride = 2 * elemStride + 4;
            qt::PageTail srcMem(static_cast<std::size_t>(objStride) * count);
            std::vector<float> out(static_cast<std::size_t>(objStride / 4) * count, 0.0f);
            for (int k = 0; k < count; ++k)
                for (int e = 0; e < 3; ++e)
                    *reinterpret_cast<float*>(srcMem.data() + k * objStride + e * elemStride) = float(k + e + 1);
            const QelResult s =
                elemStride == 4
                    ? h9_ownqelmAffineTransform3DH_mva_32f(mat, 16, srcMem.as<float>(), objStride, out.data(),
                                                           objStride, count)
                    : h9_ownqelmAffineTransform3DH_mva_32f_S2(mat, 16, 4, srcMem.as<float>(), objStride, elemStride,
                                                              out.data(), objStride, elemStride, count);
            EXPECT_EQ(s, qelOk);
            // The last point's x: (x*1 + y*0 + z*0 + 0.5) / (x*0.01 + y*0.02 + z*0.03 + 2).
            const float* last = out.data() + (count - 1) * objStride / 4;
            EXPECT_NEAR(last[0], (float(count) + 0.5f) / (0.01f * count + 0.02f * (count + 1) + 0.03f * (count + 2) + 2),
                        1e-5f);
        }
    }
}

}  // namespace
