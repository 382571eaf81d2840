// The Cholesky lane steps of each register width, called directly, against
// the one-object kernels bit for bit: status, every byte of the destination
// buffer (gaps and upper triangles included), the number of objects a step
// finishes, the residue of a failing matrix and the untouched matrices after
// it; strided and object-pointer arrays with gaps, in place, every count up
// to three widths and beyond, a failing matrix in every lane position, NaNs
// of different payloads meeting in the products.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "chol_lanes_cases.h"
#include "cholesky/chol_factor.h"
#include "cholesky/chol_lanes.h"
#include "cholesky/chol_solve.h"
#include "forms.h"
#include "lane_widths.h"
#include "simd.h"

namespace {

// ---- decomposition --------------------------------------------------------------------

// The lane step and then the one-object kernel from where it stopped,
// against the one-object kernel over the whole array.
template <class T>
void checkDecomp(const Steps<T>& st, int n, Arr<T>& src, bool inPlace, int wantDone, const std::string& what) {
    const int count = src.count;
    Arr<T> a = src, ref = src;
    Arr<T> fa = inPlace ? Arr<T>(src) : Arr<T>(src.pointers, n, n, count, 7);
    Arr<T> fr = fa;
    Arr<T>& la = inPlace ? a : fa;
    Arr<T>& lr = inPlace ? ref : fr;

    QelResult want = qelOk;
    for (int k = 0; k < count && want == qelOk; ++k)
        want = qel::chol::factorOne<qel::chol::Kind::Strided, T>(ref.mat(k), lr.mat(k), n);

    const int done = st.decomp(a.cobjs(), a.rowStride, la.objs(), la.rowStride, n, count);
    QelResult got = qelOk;
    for (int k = done; k < count && got == qelOk; ++k)
        got = qel::chol::factorOne<qel::chol::Kind::Strided, T>(a.mat(k), la.mat(k), n);

    EXPECT_EQ(done, wantDone) << what;
    EXPECT_EQ(got, want) << what;
    EXPECT_TRUE(sameBytes(la.buf, lr.buf)) << what;
    EXPECT_TRUE(sameBytes(a.buf, ref.buf)) << what << " (source)";
}

template <class T>
void decompSweep(const Steps<T>& st) {
    const int W = st.lanes;
    const int S = W * qel::chol::kDecompGroups<T>;  // objects per step
    const Kind kinds[] = {Kind::Spd, Kind::Scaled, Kind::Graded, Kind::NearlyDiagonal, Kind::Specials, Kind::Payloads};
    for (int n = 3; n <= 6; ++n)
        for (bool ptr : {false, true})
            for (int count = 1; count <= 2 * S + W + 3; ++count) {
                const std::string base = "n=" + std::to_string(n) + " count=" + std::to_string(count) +
                                         (ptr ? " object-pointer" : " strided");
                Arr<T> src(ptr, n, n, count, unsigned(count * 31 + n));
                for (int k = 0; k < count; ++k)
                    put(src, k, matrixOf<T>(kinds[(k + count) % 6], n, unsigned(k * 977 + count)));
                // pivots of the specials pass or fail lane by lane
                int firstFail = count;
                for (int k = 0; k < count && firstFail == count; ++k) {
                    Arr<T> probe = src;
                    if (qel::chol::factorOne<qel::chol::Kind::Strided, T>(probe.mat(k), probe.mat(k), n) != qelOk)
                        firstFail = k;
                }
                const int whole = count / S * S;
                checkDecomp(st, n, src, false, std::min(whole, firstFail), base);
                checkDecomp(st, n, src, true, std::min(whole, firstFail), base + " in place");

                // one failing matrix at each position (each lane of each group
                // of a step) for some counts, at the ends and the middle for
                // the others; failing in row p mod n; then a second failure
                const bool everyPosition = count == S + W + 1 || count == 2 * S + 1 || count == W;
                for (int p = 0; p < count; ++p) {
                    if (!everyPosition && p != 0 && p != count / 2 && p != count - 1) continue;
                    Arr<T> f = src;
                    for (int k = 0; k < count; ++k)
                        put(f, k, matrixOf<T>(Kind::Spd, n, unsigned(k * 13 + p)));
                    put(f, p, matrixOf<T>(Kind::Failing, n, unsigned(p), p % n));
                    if (p + 1 < count) put(f, count - 1, matrixOf<T>(Kind::Failing, n, unsigned(p + 1), 0));
                    checkDecomp(st, n, f, (p % 3) == 1, std::min(whole, p), base + " failing " + std::to_string(p));
                }
            }
}

// ---- solves -----------------------------------------------------------------------------
template <class T>
void solveSweep(const Steps<T>& st) {
    using qel::chol::kContig;
    const int W = st.lanes;
    for (int n = 3; n <= 6; ++n)
        for (bool ptr : {false, true})
            for (bool inPlace : {false, true})
                for (int count = 1; count <= 3 * W + 3; ++count) {
                    const std::string what = "n=" + std::to_string(n) + " count=" + std::to_string(count) +
                                             (ptr ? " object-pointer" : " strided") + (inPlace ? " in place" : "");
                    const int whole = count / W * W;
                    Arr<T> b(ptr, 1, n, count, unsigned(count + 5 * n));
                    for (int v = 0; v < count; ++v) put(b, v, vectorValues<T>(n, unsigned(v * 7 + count)));
                    Arr<T> xl = inPlace ? b : Arr<T>(ptr, 1, n, count, 3), xr = xl;
                    Arr<T> bl = b, br = b;
                    Arr<T>& tl = inPlace ? bl : xl;
                    Arr<T>& tr = inPlace ? br : xr;

                    // the one-vector kernel path of the unit-stride arrays from vector `from` on
                    auto run = [&](auto factorOf, Arr<T>& bs, Arr<T>& xs, int from) {
                        qel::chol::withSolvePath<kContig, T>(n, [&](auto path) {
                            for (int v = from; v < count; ++v) path(factorOf(v), bs.vec(v), xs.vec(v));
                        });
                    };

                    // one factor, the vectors in lanes
                    Arr<T> f1(false, n, n, 1, 1);
                    put(f1, 0, factorValues<T>(n, unsigned(count * 3 + n)));
                    const qel::MatDense<const T> shared{f1.object(0), f1.rowStride};
                    run([&](int) { return shared; }, br, tr, 0);
                    EXPECT_EQ(st.mva(f1.object(0), f1.rowStride, bl.cobjs(), tl.objs(), n, count), whole) << what;
                    run([&](int) { return shared; }, bl, tl, whole);
                    EXPECT_TRUE(sameBytes(tl.buf, tr.buf)) << "mva " << what;

                    // a factor per vector
                    Arr<T> fs(ptr, n, n, count, unsigned(count + 11));
                    for (int k = 0; k < count; ++k) put(fs, k, factorValues<T>(n, unsigned(k * 5 + count + n)));
                    Arr<T> bl2 = b, br2 = b, xl2 = inPlace ? bl2 : Arr<T>(ptr, 1, n, count, 4), xr2 = xl2;
                    Arr<T>& ul = inPlace ? bl2 : xl2;
                    Arr<T>& ur = inPlace ? br2 : xr2;
                    auto factorK = [&](int k) { return qel::MatDense<const T>{fs.object(k), fs.rowStride}; };
                    run(factorK, br2, ur, 0);
                    EXPECT_EQ(st.mava(fs.cobjs(), fs.rowStride, bl2.cobjs(), ul.objs(), n, count), whole) << what;
                    run(factorK, bl2, ul, whole);
                    EXPECT_TRUE(sameBytes(ul.buf, ur.buf)) << "mava " << what;
                }
}

// ---- the widths --------------------------------------------------------------------------

template <class T>
class CholLanes : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(CholLanes, Types);

TYPED_TEST(CholLanes, DecompositionSse) { decompSweep(sse<TypeParam>()); }
TYPED_TEST(CholLanes, SolvesSse) { solveSweep(sse<TypeParam>()); }
TYPED_TEST(CholLanes, DecompositionAvx2) {
    if (!qel::simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    decompSweep(avx2<TypeParam>());
}
TYPED_TEST(CholLanes, SolvesAvx2) {
    if (!qel::simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    solveSweep(avx2<TypeParam>());
}

// Other orders are left to the one-object kernels untouched.
TYPED_TEST(CholLanes, OtherOrdersAreNotTaken) {
    using T = TypeParam;
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const Steps<T> st = stepsAt<T>(w);
            for (int n : {1, 2, 7}) {
                Arr<T> a(false, n, n, 16, 1), f(false, n, n, 16, 2);
                const std::vector<T> before = f.buf;
                EXPECT_EQ(st.decomp(a.cobjs(), a.rowStride, f.objs(), f.rowStride, n, 16), 0);
                EXPECT_EQ(st.mava(a.cobjs(), a.rowStride, a.cobjs(), f.objs(), n, 16), 0);
                EXPECT_EQ(st.mva(a.object(0), a.rowStride, a.cobjs(), f.objs(), n, 16), 0);
                EXPECT_TRUE(sameBytes(f.buf, before));
            }
        });
}

// The 32f reciprocal square root of every lane equals the one-value
// refinement over a spread of bit patterns (every exponent, both mantissa
// halves of the estimate's table, subnormals, infinities, NaN).
TEST(CholLanes, RecipSqrtEveryLaneAsOneValue) {
    std::vector<float> d;
    for (std::uint32_t b = 0; b < 0xFFFFFFFFu - 40000u; b += 40009u) {
        float v;
        std::memcpy(&v, &b, 4);
        d.push_back(v == 0.0f ? 1.0f : v);  // a zero pivot fails
    }
    for (float v : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()})
        d.push_back(v);
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const Steps<float> st = stepsAt<float>(w);
            // diagonal 3x3 matrices: D(i) = recipSqrt(a(i,i)) directly
            const int count = int(d.size() / 3) / st.lanes * st.lanes;
            Arr<float> a(false, 3, 3, count, 1);
            for (int k = 0; k < count; ++k)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j <= i; ++j) a.at(k, i, j) = i == j ? std::fabs(d[3 * k + i]) : 0.0f;
            Arr<float> f(false, 3, 3, count, 2);
            ASSERT_EQ(st.decomp(a.cobjs(), a.rowStride, f.objs(), f.rowStride, 3, count), count);
            Arr<float> g(false, 3, 3, count, 2);
            for (int k = 0; k < count; ++k)
                ASSERT_EQ((qel::chol::factorOne<qel::chol::Kind::Strided, float>(a.mat(k), g.mat(k), 3)), qelOk);
            EXPECT_TRUE(sameBytes(f.buf, g.buf)) << "lanes " << st.lanes;
        });
}

}  // namespace
