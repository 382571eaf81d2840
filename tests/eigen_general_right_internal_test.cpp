// The one-set engine of EigenValuesVectorsRight reached directly: the
// orthogonal factor scales the columns of reflectors that were not made by
// (0 - tau), so their entries are +0 rather than -0; the engine stays inside
// its 2n^2 + 3n elements of scratch; the work measure of the array
// functions, including one that wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "eigen/general/ge_groups.h"
#include "eigen/general/ge_right.h"
#include "operand.h"

namespace {

template <class T>
class RightEngine : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(RightEngine, Types);

// A matrix already in Hessenberg form with a zero below the subdiagonal: no
// reflector is made (tau = 0), and the stored tail +0 becomes (0 - 0) * +0.
TYPED_TEST(RightEngine, UnmadeReflectorGivesPositiveZero) {
    using T = TypeParam;
    const int n = 3;
    const std::vector<T> m = {3, 0, 0, 0, -1, 0, 0, 0, 5};  // diagonal, column-major
    for (bool spelled : {true, false}) {
        std::vector<T> H = m, Q(n * n, T(9)), tau(n), work(n);
        qel::ge::hessenberg(H.data(), n, tau.data(), work.data(), true);
        EXPECT_EQ(tau[0], T(0));
        if (spelled) qel::ge::formQ<T, true>(H.data(), Q.data(), n, tau.data(), work.data());
        else qel::ge::formQ<T>(H.data(), Q.data(), n, tau.data(), work.data());
        const T q21 = Q[2 + 1 * n];
        EXPECT_EQ(q21, T(0));
        EXPECT_EQ(std::signbit(q21), !spelled) << (spelled ? "0 - tau" : "-tau");
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) EXPECT_EQ(Q[r + c * n], r == c ? T(1) : T(0));
    }
}

// The engine writes only the first 2n^2 + 3n elements of its buffer.
TYPED_TEST(RightEngine, ScratchLayout) {
    using T = TypeParam;
    for (int n : {2, 3, 5, 9}) {
        const int used = 2 * n * n + 3 * n, total = n * (3 * n + 5);
        std::vector<T> buf(total, T(-7)), re(n), im(n);
        for (int i = 0; i < n * n; ++i) buf[i] = T(std::sin(1.0 + i));
        ASSERT_EQ((qel::ge::oneSetOfCopy<T, qel::ge::kRight, qel::ge::RightSet>(buf.data(), n, re.data(), im.data(), nullptr)), qelOk);
        for (int i = used; i < total; ++i) EXPECT_EQ(buf[i], T(-7)) << "n=" << n << " element " << i;
    }
}

// order*(3*order + 1)*count at or below 7000 stays on the calling thread;
// a product that wraps to a negative number does too.
TEST(RightEngineMeasure, LimitAndWrap) {
    using qel::Form;
    // one limit for every form, contiguity and element type
    const qel::Limit lim = qel::limitOf(qel::ge::kVectorsRoutes, Form::S, false, 4);
    for (Form f : {Form::S, Form::L, Form::P})
        for (bool unit : {false, true})
            for (int bytes : {4, 8}) {
                const qel::Limit l = qel::limitOf(qel::ge::kVectorsRoutes, f, unit, bytes);
                EXPECT_EQ(l.value, lim.value);
                EXPECT_EQ(l.cmp, lim.cmp);
            }
    auto vectorsOnCallingThread = [&](int n, int count) { return lim.stays(qel::ge::vectorsMeasure(n, count)); };
    EXPECT_TRUE(vectorsOnCallingThread(2, 500));
    EXPECT_FALSE(vectorsOnCallingThread(2, 501));
    EXPECT_TRUE(vectorsOnCallingThread(8, 35));
    EXPECT_FALSE(vectorsOnCallingThread(49, 1));
    EXPECT_TRUE(vectorsOnCallingThread(30, 1000000));  // 2 730 000 000 wraps below zero
    EXPECT_FALSE(vectorsOnCallingThread(30, 786000));
}

}  // namespace
