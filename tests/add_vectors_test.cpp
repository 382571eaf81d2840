// Addition of vectors, vector arrays and constants, through the exports: every
// group, type and form against exact sums, with guarded gaps, vectors that end
// at an inaccessible page, the order of checks, the work-measure limits, the
// parallel split and in-place use.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "scripted_core.h"
#include "vector_checks.h"

namespace {

using qt::Desc;
using qt::Form;
using qt::Gaps;
using qt::core::ScopedThreads;
using namespace qt::vec;

const std::vector<Member>& members() {
    static const std::vector<Member> m = {
        QT_SINGLE_GROUP(Add, vv, VEC, Add) QT_SINGLE_GROUP(Add, vc, VAL, Add)
        QT_ARRAY_GROUP(Add, vac, ARR, VAL, Add) QT_ARRAY_GROUP(Add, vaca, ARR, CON, Add)
        QT_ARRAY_GROUP(Add, vca, VEC, CON, Add) QT_ARRAY_GROUP(Add, vav, ARR, VEC, Add)
        QT_ARRAY_GROUP(Add, vava, ARR, ARR, Add)};
    return m;
}

TEST(AddVectors, TableHoldsEveryExport) { EXPECT_EQ(members().size(), 38u); }

std::string groupForm(const Member& m) { return m.group + "_" + qt::formName(m.form); }

// The call gives the sums and leaves its sources and every byte outside the
// operands alone.
template <class T>
void expectSums(const Case<T>& s, const std::vector<T>& want, const Args& args) {
    const auto src = s.sources();
    ASSERT_EQ(s.m.call(args), qelOk);
    EXPECT_EQ(qt::firstBitMismatch(s.d.op->values(), want), -1);
    EXPECT_EQ(qt::firstBitMismatch(s.sources(), src), -1) << "a source changed";
    EXPECT_TRUE(s.guardsIntact()) << "a byte outside the operands changed";
}

// Gaps per role: first source, second source, destination.
struct Layout {
    const char* what;
    Gaps a, b, d;
};
Gaps gaps(int elem, int obj, int shift, int misalign) {
    Gaps g;
    g.elem = elem;
    g.obj = obj;
    g.shift = shift;
    g.misalign = misalign;
    return g;
}
const Layout kLayouts[] = {
    {"dense", qt::dense(), qt::dense(), qt::dense()},
    {"adjacent elements, misaligned", gaps(0, 3, 1, 1), gaps(0, 1, 2, 2), gaps(0, 2, 1, 3)},
    {"gaps everywhere", gaps(1, 2, 1, 1), gaps(2, 1, 0, 3), gaps(1, 3, 2, 2)},
    {"first source strided", gaps(1, 0, 0, 0), qt::dense(), qt::dense()},
    {"second source strided", qt::dense(), gaps(2, 0, 1, 0), qt::dense()},
    {"destination strided", qt::dense(), qt::dense(), gaps(1, 1, 0, 1)},
};

// ---- results --------------------------------------------------------------

TEST(AddVectors, EveryMemberGivesExactSumsAndTouchesOnlyItsElements) {
    for (const Member& m : members()) {
        for (const Layout& lay : kLayouts) {
            for (int len = 1; len <= 9; ++len) {
                for (int count : {1, 2, 7}) {
                    if (!m.isArray() && count > 1) continue;
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", len " + std::to_string(len) + ", count " +
                                 std::to_string(count));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        const Case<T> s(m, len, count, lay.a, lay.b, lay.d);
                        expectSums(s, s.expected(), s.args());
                    });
                }
            }
        }
    }
}

// Each operand in its own region that ends at an inaccessible page: a load or
// store past the last element of the last vector faults. Vector arrays are
// tried packed and in 16-byte slots, whose last slot has no room after its
// last element (tailOperand of the shared vector cases).
TEST(AddVectors, NothingPastTheLastElementIsRead) {
    for (const Member& m : members()) {
        if (m.form == Form::P) continue;  // element by element only
        for (bool slots : {false, true}) {
            for (int len = 1; len <= 9; ++len) {
                SCOPED_TRACE(m.name() + (slots ? ", 16-byte slots" : ", packed") + ", len " + std::to_string(len));
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    const int count = m.isArray() ? 5 : 1;
                    const auto a = tailOperand<T>(m.ka, m.form, len, count, slots);
                    const auto b = tailOperand<T>(m.kb, m.form, len, count, slots);
                    const auto d = tailOperand<T>(m.kd, m.form, len, count, slots);
                    Args args{a.desc, b.desc, d.desc, static_cast<double>(b.val), len, count};
                    ASSERT_EQ(m.call(args), qelOk);
                    for (int k = 0; k < count; ++k)
                        for (int i = 0; i < len; ++i)
                            ASSERT_TRUE(qt::sameBits(d.at(k, i), static_cast<T>(a.value(k, i) + b.value(k, i))))
                                << "vector " << k << " element " << i;
                });
            }
        }
    }
}

// A destination described exactly like a source. Each element is added once,
// also when the array is split over threads.
TEST(AddVectors, InPlaceGivesTheSums) {
    struct Size {
        int len, count;
        bool split;
    };
    const Size sizes[] = {{1, 6, false}, {3, 6, false},  {4, 6, false},   {5, 6, false},
                          {6, 6, false}, {8, 6, false},  {13, 6, false}, {13, 1601, true}};
    ScopedThreads threads(3);
    for (const Member& m : members()) {
        if (m.ka != m.kd && m.kb != m.kd) continue;  // vca: no source is shaped like the destination
        for (const Layout& lay : {kLayouts[0], kLayouts[1], kLayouts[2]}) {
            for (const Size& z : sizes) {
                if (z.split && !m.isArray()) continue;
                for (bool onSecond : {false, true}) {
                    if ((onSecond ? m.kb : m.ka) != m.kd) continue;
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", len " + std::to_string(z.len) + ", count " +
                                 std::to_string(z.count) + (onSecond ? ", on src2" : ", on src1"));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        const Case<T> s(m, z.len, z.count, onSecond ? lay.b : lay.a, onSecond ? lay.a : lay.b, lay.d);
                        const Placed<T>& src = onSecond ? s.b : s.a;
                        const auto want = s.expected();
                        Args args = s.args();
                        args.d = src.desc();
                        qt::core::resetCounts();
                        ASSERT_EQ(m.call(args), qelOk);
                        EXPECT_EQ(qt::core::threadQueries(), z.split ? 1 : 0);
                        EXPECT_EQ(qt::firstBitMismatch(src.op->values(), want), -1);
                        EXPECT_TRUE(src.op->guardsIntact());
                    });
                }
            }
        }
    }
}

// Single vectors whose destination partly overlaps a source (for vv either
// one), contiguous elements. Longer vectors and lengths 1 and 2 go element by
// element in ascending order; the fixed lengths read the whole vector first,
// except the double-precision lengths listed below.
template <class T>
void overlapCase(bool vc, bool onSecond, int len, int shiftElems) {
    const int off = 8;  // room on both sides
    std::vector<T> buf(len + 2 * off), other(len);
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<T>(i) * T(1.5) + T(1);
    for (int i = 0; i < len; ++i) other[i] = static_cast<T>(i) * T(0.25) - T(3);
    const T val = T(0.5);
    T* src = buf.data() + off;
    T* dst = src + shiftElems;

    std::vector<T> model = buf;
    T* ms = model.data() + off;
    T* md = ms + shiftElems;
    auto b = [&](int i) { return vc ? val : other[i]; };
    bool inOrder = len < 3 || len > 6;
    if (sizeof(T) == 8) inOrder = inOrder || len == 3 || len == 5 || (vc && len == 4);
    if (inOrder) {
        for (int i = 0; i < len; ++i) md[i] = ms[i] + b(i);
    } else {
        std::vector<T> first(ms, ms + len);
        for (int i = 0; i < len; ++i) md[i] = first[i] + b(i);
    }

    const int e = sizeof(T);
    const T* s1 = onSecond ? other.data() : src;
    const T* s2 = onSecond ? src : other.data();
    QelResult r;
    if constexpr (sizeof(T) == 4)
        r = vc ? qelmAdd_vc_32f(src, e, val, dst, e, len) : qelmAdd_vv_32f(s1, e, s2, e, dst, e, len);
    else
        r = vc ? qelmAdd_vc_64f(src, e, val, dst, e, len) : qelmAdd_vv_64f(s1, e, s2, e, dst, e, len);
    ASSERT_EQ(r, qelOk);
    EXPECT_EQ(qt::firstBitMismatch(buf, model), -1);
}

TEST(AddVectors, SingleVectorOverlapFollowsItsOrder) {
    struct Op {
        const char* what;
        bool vc, onSecond;
    };
    for (const Op op : {Op{"vc", true, false}, Op{"vv on src1", false, false}, Op{"vv on src2", false, true}}) {
        for (int len = 1; len <= 17; ++len) {
            for (int shift : {-5, -1, 1, 2, 3, 7}) {
                SCOPED_TRACE(std::string(op.what) + " len " + std::to_string(len) + " shift " + std::to_string(shift));
                overlapCase<float>(op.vc, op.onSecond, len, shift);
                overlapCase<double>(op.vc, op.onSecond, len, shift);
            }
        }
    }
    // A source one element below its destination spreads the running sum.
    std::vector<float> buf(9, 0.0f);
    ASSERT_EQ(qelmAdd_vc_32f(buf.data(), 4, 1.0f, buf.data() + 1, 4, 8), qelOk);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(buf[i], static_cast<float>(i));
}

// ---- checks ---------------------------------------------------------------


// The order of checks of each group and form; the first failing one decides.
const std::map<std::string, std::vector<Check>> kOrder = {
    {"vv_S", {Null, Size, Stride}},
    {"vv_P", {Null, Size, Shift}},
    {"vc_S", {Null, Size, Stride}},
    {"vc_P", {Null, Size, Shift}},
    {"vac_S", {Null, Count, Size, Stride}},
    {"vac_L", {Null, Count, Size, Stride, Shift}},
    {"vac_P", {Null, Count, Size, Stride, Shift}},
    {"vaca_S", {Null, Count, Size, Stride}},
    {"vaca_L", {Null, Count, Size, Stride, Shift}},
    {"vaca_P", {Null, Count, Size, Stride, Shift}},
    {"vca_S", {Null, Count, Size, Stride}},
    {"vca_L", {Null, Count, Size, Stride, Shift}},
    {"vca_P", {Null, Count, Size, Stride, Shift}},
    {"vava_S", {Null, Count, Size, Stride}},
    {"vava_L", {Null, Count, Size, Stride, Shift}},
    {"vava_P", {Null, Count, Size, Stride, Shift}},
    {"vav_S", {Null, Size, Stride, Count}},
    {"vav_L", {Null, Size, Stride, Shift, Count}},
    {"vav_P", {Null, Size, Stride, Count, Shift}},
};

TEST(AddVectors, ChecksComeInEachGroupsOrder) {
    for (const Member& m : members()) {
        const auto& order = kOrder.at(groupForm(m));
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const Case<T> s(m, 4, 3, qt::dense(), qt::dense(), qt::dense());
            for (std::size_t i = 0; i < order.size(); ++i) {
                for (std::size_t j = i; j < order.size(); ++j) {
                    SCOPED_TRACE(m.name() + ": checks " + std::to_string(order[i]) + " and " +
                                 std::to_string(order[j]) + " fail");
                    Args args = s.args();
                    breakCheck(m, order[i], args);
                    breakCheck(m, order[j], args);
                    expectRejected(s, args, statusOf(order[i]));
                }
            }
        });
    }
}

// Every pointer, stride and shift of every member is tested, with the values
// that are invalid for the element size, for one vector as for several (the
// object strides too); len and count likewise.
TEST(AddVectors, EveryDescriptionFieldIsChecked) { expectEveryDescriptionFieldChecked(members()); }

// ---- work measure and the parallel split --------------------------------

// Per group: a length and the largest count that stays on the calling
// thread, for the limit 20000 and for 40000 (single-precision object-pointer
// form). One more vector goes to the parallel driver.
struct Limit {
    int len20k, last20k, len40k, last40k;
};
const std::map<std::string, Limit> kLimits = {
    {"vac", {32, 312, 64, 312}},    // (2 * count + 1) * len, at the limit exactly
    {"vav", {32, 312, 64, 312}},    // the same measure
    {"vava", {100, 66, 100, 133}},  // 3 * len * count
    {"vaca", {100, 99, 2, 8000}},   // count * (2 * len + 1)
    {"vca", {99, 199, 12, 3076}},   // len * count + len + count; 3076 meets 40000 exactly
};

TEST(AddVectors, WorkMeasurePicksTheDriverAboveTheLimit) {
    ScopedThreads threads(4);
    for (const Member& m : members()) {
        if (!m.isArray()) continue;
        const Limit& l = kLimits.at(m.group);
        const bool wide = m.form == Form::L && m.bytes == 4;
        const int len = wide ? l.len40k : l.len20k, last = wide ? l.last40k : l.last20k;
        for (int count : {last, last + 1}) {
            SCOPED_TRACE(m.name() + " len " + std::to_string(len) + " count " + std::to_string(count));
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const Case<T> s(m, len, count, qt::dense(), qt::dense(), qt::dense());
                qt::core::resetCounts();
                expectSums(s, s.expected(), s.args());
                EXPECT_EQ(qt::core::threadQueries(), count == last ? 0 : 1);
            });
        }
    }
}

TEST(AddVectors, SingleVectorsNeverAskForThreads) {
    for (const Member& m : members()) {
        if (m.isArray()) continue;
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const Case<T> s(m, 100000, 1, qt::dense(), qt::dense(), qt::dense());
            qt::core::resetCounts();
            expectSums(s, s.expected(), s.args());
            EXPECT_EQ(qt::core::threadQueries(), 0) << m.name();
        });
    }
}

// Above the limit, the threads' slices give the exact sums: counts that do
// not divide evenly, every form moved to its slice, the contiguous and the
// general kernels.
TEST(AddVectors, ParallelSplitGivesTheSameSums) {
    struct Run {
        int len, count;
        const Layout& layout;
    };
    const Run runs[] = {{5, 8003, kLayouts[1]}, {13, 3001, kLayouts[2]}};
    for (const Member& m : members()) {
        if (!m.isArray()) continue;
        for (const Run& run : runs) {
            for (int n : {4, 3}) {
                SCOPED_TRACE(m.name() + ", " + run.layout.what + ", len " + std::to_string(run.len) + ", " +
                             std::to_string(n) + " threads");
                ScopedThreads threads(n);
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    const Case<T> s(m, run.len, run.count, run.layout.a, run.layout.b, run.layout.d);
                    qt::core::resetCounts();
                    expectSums(s, s.expected(), s.args());
                    EXPECT_EQ(qt::core::threadQueries(), 1);
                });
            }
        }
    }
}

}  // namespace
