// The general-stride product kernels called directly, as the matrix-array
// products call them: with any strides, unit element strides included (the
// entry functions never send those here), and a fixed order 6 in every group.
#include <gtest/gtest.h>

#include <string>

#include "mul/mul_mm_kernels.h"
#include "mul_reference.h"
#include "operand.h"

namespace {

using qt::mul::Group;
using qt::mul::Shape;

template <class T>
using Kernel = qt::mul::StridedFn<T>;

// Picks the kernel by index t1 * 2 + t2, so both tables must stay in the order mm, mt, tm, tt: t1
// = 1 with t2 = 0 gives 2, the tm kernel.
template <class T>
Kernel<T> generalStride(const Group& g) {
    // The branch has to be resolved at compile time: the two tables hold different function
    // pointer types, and only one converts to Kernel<T>.
    if constexpr (sizeof(T) == 4) {
        constexpr Kernel<float> k[4] = {h9_ownqelmMul_mm_32f_S2, h9_ownqelmMul_mt_32f_S2, h9_ownqelmMul_tm_32f_S2,
                                        h9_ownqelmMul_tt_32f_S2};
        return k[g.t1 * 2 + g.t2];
    } else {
        constexpr Kernel<double> k[4] = {h9_ownqelmMul_mm_64f_S2, h9_ownqelmMul_mt_64f_S2,
                                         h9_ownqelmMul_tm_64f_S2, h9_ownqelmMul_tt_64f_S2};
        return k[g.t1 * 2 + g.t2];
    }
}

template <class T>
class MulGeneralStrideKernels : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MulGeneralStrideKernels, Types);

TYPED_TEST(MulGeneralStrideKernels, AnyStridesAndTheSignOfZero) {
    using T = TypeParam;
    const qt::Gaps layouts[] = {qt::dense(), qt::Gaps{.elem = 1, .row = 2, .misalign = 1}};
    for (const Group& g : qt::mul::kGroups)
        for (const qt::Gaps& gaps : layouts)
            for (Shape s : {Shape{2, 2, 2}, Shape{3, 3, 3}, Shape{4, 4, 4}, Shape{5, 5, 5}, Shape{6, 6, 6},
                            Shape{7, 7, 7}, Shape{2, 4, 3}})
                for (bool negZero : {false, true}) {
                    SCOPED_TRACE(qt::mul::describe(g, s) + (gaps.elem ? ", gaps" : ", dense") +
                                 (negZero ? ", -0 products" : ""));
                    // A transposed source is stored with its sides swapped: for Shape{2, 4, 3},
                    // src1 is 2x3 in the mm group but 3x2 in tm. dst is m by n in every group.
                    const auto st = qt::mul::storedSizes(g, s);
                    qt::Operand<T> a(qt::Form::S, 1, st.h1, st.w1, gaps), b(qt::Form::S, 1, st.h2, st.w2, gaps),
                        d(qt::Form::S, 1, s.m, s.n, gaps);
                    if (negZero) {
                        // Positive values times -0 make every product -0. A sum begun from +0 ends
                        // as +0, one begun from the first product stays -0, so the sign shows how
                        // the kernel started.
                        a.fill([](int, int r, int c) { return T(r + c + 1); });
                        b.fill([](int, int, int) { return T(-0.0); });
                    } else {
                        a.fillRandom(7);
                        b.fillRandom(8);
                    }
                    // The kernels take width before height, while Operand takes height first.
                    ASSERT_EQ(generalStride<T>(g)(a.base, a.rowStride, a.elemStride, st.w1, st.h1, b.base,
                                                  b.rowStride, b.elemStride, st.w2, st.h2, d.base, d.rowStride,
                                                  d.elemStride),
                              qelOk);
                    // The last argument tells the reference whether to start from the first
                    // product, as the fixed orders do.
                    const auto want = qt::mul::product(g, s, a, b, qt::mul::fixedOrder(s));
                    // Compares bits because == treats -0 and +0 as equal; -1 means no mismatch.
                    ASSERT_EQ(qt::firstBitMismatch(d.values(), want), -1);
                    ASSERT_TRUE(d.guardsIntact());
                }
}

}  // namespace
