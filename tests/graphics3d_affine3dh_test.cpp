// The homogeneous array transform, through its export: both kernels bit for
// bit against references in their own groupings, over packed and gapped
// layouts with guards; the order of checks; the work-measure limit and the
// parallel split with uneven slices; vanishing w; in-place use; and points
// that end where an inaccessible page begins, on one thread and through the
// driver.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::core::ScopedThreads;

// Holds the exported transform to a scalar model, bit for bit. Operands are laid out with gaps and
// guard bytes, matrixOf lifts the matrix out of its operand, and reference runs refPoint over the
// points with the row grouping that the layout calls for. The same operands then go through call,
// and the tests compare values, status and guard damage. Where a test transforms in place, the
// expected values are taken first, because the call overwrites the source.
struct Mat {
    float m[4][4];
};
Mat matrixOf(const Operand<float>& a) {
    Mat r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a.at(0, i, j);
    return r;
}

// Each kernel's own grouping of the four terms of a row.
float rowContiguous(const Mat& a, int r, float x, float y, float z) {
    // Float addition is not associative, so these parentheses are part of the expected result.
    // With an x term of 1, a y term of -1, a z term of 0 and m[r][3] = 2^-24, this gives 2^-24,
    // while rowGeneral loses the small term in its first sum and gives 0.
    return (x * a.m[r][0] + y * a.m[r][1]) + (z * a.m[r][2] + a.m[r][3]);
}
float rowGeneral(const Mat& a, int r, float x, float y, float z) {
    // The fourth column joins right after the x term, then y and z are added one at a time.
    // Regrouping this sum would break the bit comparisons for layouts with element gaps.
    return ((x * a.m[r][0] + a.m[r][3]) + y * a.m[r][1]) + z * a.m[r][2];
}
struct Out {
    float v[3];
    bool failed;
};
Out refPoint(const Mat& a, const float* p, bool contiguous) {
    auto row = contiguous ? rowContiguous : rowGeneral;
    const float w = row(a, 3, p[0], p[1], p[2]);
    // The negated comparison also sends a NaN w down the failure path, since a comparison with NaN
    // is false. FLT_MIN itself fails and 2 * FLT_MIN passes.
    if (!(std::fabs(w) > FLT_MIN)) return {{FLT_MAX, FLT_MAX, FLT_MAX}, true};
    // One reciprocal is taken and multiplied into the three rows. Dividing each row by w would
    // round once instead of twice and could differ in the last bit.
    const float q = 1.0f / w;
    Out o{{}, false};
    for (int r = 0; r < 3; ++r) o.v[r] = row(a, r, p[0], p[1], p[2]) * q;
    return o;
}
struct RefArray {
    std::vector<float> values;
    QelResult status;
};
RefArray reference(const Operand<float>& mat, const Operand<float>& pts, bool contiguous) {
    const Mat a = matrixOf(mat);
    RefArray r{{}, qelOk};
    for (int k = 0; k < pts.count; ++k) {
        const float p[3] = {pts.at(k, 0), pts.at(k, 1), pts.at(k, 2)};
        const Out o = refPoint(a, p, contiguous);
        // The status sticks once a point fails, but the loop goes on, so values still receives
        // three floats for each point.
        if (o.failed) r.status = qelErrZeroDivisor;
        r.values.insert(r.values.end(), o.v, o.v + 3);
    }
    return r;
}

QelResult call(Operand<float>& mat, Operand<float>& src, Operand<float>& dst, int count) {
    // Strides come from the operands themselves, so passing one operand as both src and dst gives
    // an exact in-place call.
    return qelmAffineTransform3DH_mva_32f(mat.base, mat.rowStride, mat.elemStride, src.base, src.objStride,
                                          src.elemStride, dst.base, dst.objStride, dst.elemStride, count);
}

Gaps gaps(int elem, int obj, unsigned char guard = qt::Arena::kGuard) {
    Gaps g;
    g.elem = elem;
    g.obj = obj;
    // The row gap takes the same value as the object gap, so one argument pads a matrix between
    // rows and a point array between points.
    g.row = obj;
    g.guard = guard;
    return g;
}

// A matrix with a comfortably non-zero w for every point of [-100, 100]^3.
void fillMatrix(Operand<float>& mat, unsigned seed) {
    // The random fill has to come first, because the last row is then overwritten. For coordinates
    // up to 100 in magnitude the three products add up to at most 0.1 + 0.2 + 0.15 = 0.45, so w
    // stays between 2.55 and 3.45.
    mat.fillRandom(seed, 2.0);
    mat.at(0, 3, 0) = 0.001f;
    mat.at(0, 3, 1) = -0.002f;
    mat.at(0, 3, 2) = 0.0015f;
    mat.at(0, 3, 3) = 3.0f;
}

// Layouts: element gaps per operand (0: the contiguous kernel when all are 0)
// and object gaps.
struct Layout {
    int matElem, srcElem, dstElem, obj;
    // The object gap does not count: {0, 0, 0, 3} still expects the contiguous grouping, while an
    // element gap in any one operand switches to the general one.
    bool contiguous() const { return matElem == 0 && srcElem == 0 && dstElem == 0; }
};
// The first two layouts are contiguous. The next three open an element gap in the matrix, the
// source and the destination alone, and the last opens all three.
const Layout kLayouts[] = {{0, 0, 0, 0}, {0, 0, 0, 3}, {1, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 2, 0}, {1, 1, 1, 2}};

TEST(Graphics3DAffine3DH, BothKernelsMatchTheirReferencesOnOneThreadAndSplit) {
    // 330 and 331 sit on either side of the point where the thread count starts to be queried.
    // 1000 points over 7 threads or 1001 over 4 do not divide evenly, which gives uneven slices.
    const int counts[] = {1, 2, 3, 7, 330, 331, 1000, 1001};
    for (const Layout& l : kLayouts) {
        for (int count : counts) {
            Operand<float> mat(Form::S, 1, 4, 4, gaps(l.matElem, 1, 0x11));
            Operand<float> src(Form::S, count, 1, 3, gaps(l.srcElem, l.obj, 0x22));
            fillMatrix(mat, 5 + count);
            src.fillRandom(7 + count);
            const RefArray want = reference(mat, src, l.contiguous());
            ASSERT_EQ(want.status, qelOk);
            if (count >= 330) {
                // The two groupings differ somewhere, so the comparison tells the kernels apart.
                EXPECT_NE(qt::firstBitMismatch(want.values, reference(mat, src, !l.contiguous()).values), -1);
            }
            for (int threads : {1, 3, 4, 7}) {
                ScopedThreads t(threads);
                // A fresh destination for each thread count keeps values from an earlier run from
                // hiding a point that was not written.
                Operand<float> dst(Form::S, count, 1, 3, gaps(l.dstElem, l.obj, 0x33));
                // The counters are cleared just before the call, so the query counted below
                // belongs to this call alone.
                qt::core::resetCounts();
                ASSERT_EQ(call(mat, src, dst, count), qelOk);
                // Above 330 points one query is expected even when the thread count is 1; at 330
                // and below, none.
                EXPECT_EQ(qt::core::threadQueries(), count > 330 ? 1 : 0) << count;
                EXPECT_EQ(qt::firstBitMismatch(dst.values(), want.values), -1)
                    << "layout " << l.matElem << l.srcElem << l.dstElem << l.obj << " count " << count
                    << " threads " << threads;
                EXPECT_EQ(dst.firstDamage(), -1);
                EXPECT_EQ(src.firstDamage(), -1);
                EXPECT_EQ(mat.firstDamage(), -1);
            }
        }
    }
}

TEST(Graphics3DAffine3DH, IdentityKeepsPointsAndInPlaceTransforms) {
    for (const Layout& l : kLayouts) {
        // 5 points stay below the parallel limit and 1001 go above it, so both paths run in place.
        for (int count : {5, 1001}) {
            ScopedThreads t(4);
            Operand<float> mat(Form::S, 1, 4, 4, gaps(l.matElem, 0));
            mat.fill([](int, int r, int c) { return r == c ? 1.0f : 0.0f; });
            Operand<float> pts(Form::S, count, 1, 3, gaps(l.srcElem, l.obj));
            pts.fillRandom(3);
            const std::vector<float> before = pts.values();
            ASSERT_EQ(call(mat, pts, pts, count), qelOk);
            EXPECT_EQ(qt::firstBitMismatch(pts.values(), before), -1) << "identity in place";
            fillMatrix(mat, 9);
            // Source and destination are the same operand here, so l.dstElem plays no part: layout
            // {0, 0, 2, 0} expects the contiguous grouping.
            const RefArray want = reference(mat, pts, l.matElem == 0 && l.srcElem == 0);
            ASSERT_EQ(call(mat, pts, pts, count), qelOk);
            EXPECT_EQ(qt::firstBitMismatch(pts.values(), want.values), -1) << "in place, count " << count;
            EXPECT_EQ(pts.firstDamage(), -1);
        }
    }
}

// A vanishing or NaN w: FLT_MAX in all three elements, every other point
// transformed, qelErrZeroDivisor at the end, on one thread and in every slice.
TEST(Graphics3DAffine3DH, VanishingWeightGivesFltMaxAndCompletesEveryPoint) {
    // The order matters: the first six values must fail and the last three must pass, which the k
    // < 6 test below relies on.
    const float wValues[] = {0.0f, -0.0f, FLT_MIN, -FLT_MIN, std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::quiet_NaN(), 2 * FLT_MIN, -2 * FLT_MIN, 1.0f};
    for (const Layout& l : {kLayouts[0], kLayouts[3]}) {
        for (int count : {9, 1001}) {
            for (int threads : {1, 4}) {
                ScopedThreads t(threads);
                // w' = x, so a point's x chooses its w'.
                Operand<float> mat(Form::S, 1, 4, 4, gaps(l.matElem, 0));
                // Row 3 is (1, 0, 0, 0), so w' equals x exactly; the other rows hold small
                // non-zero integers.
                mat.fill([](int, int r, int c) { return r == 3 ? (c == 0 ? 1.0f : 0.0f) : float(r + c + 1); });
                Operand<float> src(Form::S, count, 1, 3, gaps(l.srcElem, l.obj));
                src.fillRandom(4);
                // Failing points near the start and in the last slice only.
                for (int k = 0; k < count; ++k) {
                    // The first nine points take the whole table. With 1001 points the last four
                    // are 997 to 1000, whose remainders 7, 8, 0 and 1 pick -2 * FLT_MIN, 1, 0 and
                    // -0, so the tail mixes passing and failing points.
                    if (k < 9 || k > count - 5) src.at(k, 0) = wValues[k % 9];
                }
                Operand<float> dst(Form::S, count, 1, 3, gaps(l.dstElem, l.obj));
                const RefArray want = reference(mat, src, l.contiguous());
                ASSERT_EQ(want.status, qelErrZeroDivisor);
                EXPECT_EQ(call(mat, src, dst, count), qelErrZeroDivisor);
                EXPECT_EQ(qt::firstBitMismatch(dst.values(), want.values), -1) << count << " " << threads;
                for (int k = 0; k < 9; ++k) {
                    const bool fails = k < 6;  // +-0, +-FLT_MIN, a subnormal, NaN
                    // A passing point with w' = 2 * FLT_MIN is scaled by 2^125 and may overflow to
                    // infinity, which still differs from FLT_MAX.
                    EXPECT_EQ(dst.at(k, 0) == FLT_MAX && dst.at(k, 1) == FLT_MAX && dst.at(k, 2) == FLT_MAX, fails)
                        << "w' " << wValues[k];
                }
                EXPECT_EQ(dst.firstDamage(), -1);
            }
        }
    }
    // A zero last row: every point FLT_MAX, through the driver too.
    ScopedThreads t(3);
    Operand<float> mat(Form::S, 1, 4, 4, Gaps{});
    mat.fill([](int, int r, int c) { return r == 3 ? 0.0f : float(r - c); });
    Operand<float> src(Form::S, 1000, 1, 3, Gaps{}), dst(Form::S, 1000, 1, 3, Gaps{});
    src.fillRandom(8);
    EXPECT_EQ(call(mat, src, dst, 1000), qelErrZeroDivisor);
    for (float v : dst.values()) ASSERT_EQ(v, FLT_MAX);
}

// Argument errors in their order, nothing written on a rejected call.
TEST(Graphics3DAffine3DH, ChecksInOrderWriteNothing) {
    Operand<float> mat(Form::S, 1, 4, 4, Gaps{}), src(Form::S, 4, 1, 3, Gaps{}), dst(Form::S, 4, 1, 3, Gaps{});
    mat.fillRandom(1);
    src.fillRandom(2);
    // 99 marks the destination as untouched. It is not refilled between cases, so a write by one
    // rejected call would stay visible.
    dst.fill([](int, int, int) { return 99.0f; });
    struct Args {
        qt::Desc m, s, d;
        int count;
    };
    // Packed strides in bytes: four floats to a matrix row, three to a point.
    const Args good{{.ptr = mat.base, .row = 16, .elem = 4},
                    {.ptr = src.base, .obj = 12, .elem = 4},
                    {.ptr = dst.base, .obj = 12, .elem = 4},
                    4};
    struct Case {
        const char* name;
        Args a;
        QelResult want;
    };
    // Edits a copy of the valid arguments, so a case differs from them only in what its lambda
    // changes.
    auto with = [&](auto edit) {
        Args a = good;
        edit(a);
        return a;
    };
    // Cases with two faults fix the precedence: a null pointer wins over a bad count or stride,
    // and a bad count wins over a bad stride.
    const Case cases[] = {
        {"null matrix", with([](Args& a) { a.m.ptr = nullptr; }), qelErrNullPointer},
        {"null source", with([](Args& a) { a.s.ptr = nullptr; }), qelErrNullPointer},
        {"null destination, count 0", with([](Args& a) { a.d.ptr = nullptr; a.count = 0; }), qelErrNullPointer},
        {"null before bad stride", with([](Args& a) { a.d.ptr = nullptr; a.m.row = 3; }), qelErrNullPointer},
        {"count 0", with([](Args& a) { a.count = 0; }), qelErrBadCount},
        {"count -1", with([](Args& a) { a.count = -1; }), qelErrBadCount},
        {"count before stride", with([](Args& a) { a.count = 0; a.d.elem = 2; }), qelErrBadCount},
        {"row stride 0", with([](Args& a) { a.m.row = 0; }), qelErrBadStride},
        {"row stride -16", with([](Args& a) { a.m.row = -16; }), qelErrBadStride},
        {"matrix element stride 6", with([](Args& a) { a.m.elem = 6; }), qelErrBadStride},
        {"source object stride 13", with([](Args& a) { a.s.obj = 13; }), qelErrBadStride},
        {"source element stride 0", with([](Args& a) { a.s.elem = 0; }), qelErrBadStride},
        {"destination object stride -12", with([](Args& a) { a.d.obj = -12; }), qelErrBadStride},
        {"destination element stride 2", with([](Args& a) { a.d.elem = 2; }), qelErrBadStride},
    };
    for (const Case& c : cases) {
        const Args& a = c.a;
        EXPECT_EQ(qelmAffineTransform3DH_mva_32f(QT_ARG_MAT_S(const float, a.m), QT_ARG_ARR_S(const float, a.s),
                                                 QT_ARG_ARR_S(float, a.d), a.count),
                  c.want)
            << c.name;
        for (float v : dst.values()) ASSERT_EQ(v, 99.0f) << c.name;
    }
    // The unedited arguments must succeed, which shows that the rejections above came from the
    // edits.
    const Args& a = good;
    EXPECT_EQ(qelmAffineTransform3DH_mva_32f(QT_ARG_MAT_S(const float, a.m), QT_ARG_ARR_S(const float, a.s),
                                             QT_ARG_ARR_S(float, a.d), a.count), qelOk);
}

// The last point ends where an inaccessible page begins, as source and as
// destination: the kernels read ahead only while there is a next point.
TEST(Graphics3DAffine3DH, LastPointAtAPageEnd) {
    struct Case {
        int elemStride, count, threads;
    } cases[] = {{4, 1, 1}, {4, 2, 1}, {4, 3, 1}, {8, 1, 1}, {8, 2, 1}, {8, 3, 1}, {4, 331, 3}, {8, 1001, 4},
                 {4, 1000, 7}};
    // The source coordinates below run from -4.5 to 13.5, so w is at least 2 - 0.045 - 0.07 -
    // 0.075 = 1.81 and no point fails.
    const float mat[16] = {1, 0, 0, 0.5f, 0, 2, 0, -1, 0, 0, 3, 0.25f, 0.01f, 0.02f, 0.03f, 2};
    for (const Case& c : cases) {
        ScopedThreads t(c.threads);
        // For an element stride of 8 this is 20: x at byte 0, y at 8, z at 16 to 19, and the next
        // point starts at 20.
        const int objStride = 2 * c.elemStride + 4;  // the points touch, the last ends at the page
        const std::size_t bytes = static_cast<std::size_t>(objStride) * c.count;
        qt::PageTail srcMem(bytes), dstMem(bytes);
        float* src = srcMem.as<float>();
        float* dst = dstMem.as<float>();
        for (int k = 0; k < c.count; ++k) {
            for (int e = 0; e < 3; ++e) {
                *reinterpret_cast<float*>(srcMem.data() + k * objStride + e * c.elemStride) = float(k % 17 + e) - 4.5f;
            }
        }
        Mat a;
        std::memcpy(a.m, mat, sizeof mat);
        ASSERT_EQ(qelmAffineTransform3DH_mva_32f(mat, 16, 4, src, objStride, c.elemStride, dst, objStride,
                                                 c.elemStride, c.count),
                  qelOk);
        for (int k = 0; k < c.count; ++k) {
            const float* p = reinterpret_cast<const float*>(srcMem.data() + k * objStride);
            const float pt[3] = {p[0], *reinterpret_cast<const float*>(srcMem.data() + k * objStride + c.elemStride),
                                 *reinterpret_cast<const float*>(srcMem.data() + k * objStride + 2 * c.elemStride)};
            // The matrix is passed packed, so the element stride of the points alone decides which
            // grouping applies.
            const Out o = refPoint(a, pt, c.elemStride == 4);
            for (int e = 0; e < 3; ++e) {
                const float got = *reinterpret_cast<const float*>(dstMem.data() + k * objStride + e * c.elemStride);
                ASSERT_TRUE(qt::sameBits(got, o.v[e])) << "count " << c.count << " point " << k;
            }
        }
        // In place at the page end.
        ASSERT_EQ(qelmAffineTransform3DH_mva_32f(mat, 16, 4, src, objStride, c.elemStride, src, objStride,
                                                 c.elemStride, c.count),
                  qelOk);
        // The whole buffers are compared, including the bytes between elements, so a stray write
        // into a gap of either one would show.
        EXPECT_EQ(std::memcmp(srcMem.data(), dstMem.data(), bytes), 0);
    }
}

}  // namespace
