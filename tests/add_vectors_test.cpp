// Addition of vectors, vector arrays and constants through the exports, on the
// table and the checks the vector differences share (tests/support/
// vector_checks.h): every group, type and form against exact sums, with
// guarded gaps, vectors that end at an inaccessible page, the order of
// checks, the work-measure limits, the parallel split and in-place use; and
// single vectors whose destination overlaps a source.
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

const std::vector<Member>& members() { return sums(); }

TEST(AddVectors, TableHoldsEveryExport) { EXPECT_EQ(members().size(), 38u); }

// ---- results --------------------------------------------------------------

TEST(AddVectors, EveryMemberGivesExactSumsAndTouchesOnlyItsElements) { expectExactResultsInEveryLayout(members()); }

TEST(AddVectors, NothingPastTheLastElementIsRead) { expectNothingPastTheLastElement(members()); }

// A destination described exactly like a source. Each element is added once,
// also when the array is split over threads.
TEST(AddVectors, InPlaceGivesTheSums) { expectInPlaceResults(members()); }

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

// Strided arrays of vectors (diagonals, columns) whose destination overlaps
// the source in one buffer: vector after vector, element after element, each
// element read, added and stored before the next, in both forms.
template <class T>
void stridedOverlapCase(int len, int elem, int obj, int dstAt, int dstElem, int dstObj, int count) {
    std::vector<T> buf(256), model;
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<T>(i) * T(0.75) + T(1);
    const T val = T(0.5);
    model = buf;
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < len; ++i)
            model[dstAt + k * dstObj + i * dstElem] = model[k * obj + i * elem] + val;
    std::vector<T> listed = buf;
    const int e = sizeof(T);
    std::vector<const T*> ps(count);
    std::vector<T*> pd(count);
    for (int k = 0; k < count; ++k) ps[k] = listed.data() + k * obj, pd[k] = listed.data() + dstAt + k * dstObj;
    if constexpr (sizeof(T) == 4) {
        ASSERT_EQ(qelmAdd_vac_32f(buf.data(), obj * e, elem * e, val, buf.data() + dstAt, dstObj * e, dstElem * e, len,
                                  count),
                  qelOk);
        ASSERT_EQ(qelmAdd_vac_32f_L(ps.data(), 0, elem * e, val, pd.data(), 0, dstElem * e, len, count), qelOk);
    } else {
        ASSERT_EQ(qelmAdd_vac_64f(buf.data(), obj * e, elem * e, val, buf.data() + dstAt, dstObj * e, dstElem * e, len,
                                  count),
                  qelOk);
        ASSERT_EQ(qelmAdd_vac_64f_L(ps.data(), 0, elem * e, val, pd.data(), 0, dstElem * e, len, count), qelOk);
    }
    EXPECT_EQ(qt::firstBitMismatch(buf, model), -1);
    EXPECT_EQ(qt::firstBitMismatch(listed, model), -1);
}

TEST(AddVectors, StridedArrayOverlapFollowsElementOrder) {
    struct Layout {
        int elem, obj, dstAt, dstElem, dstObj;
    };
    const Layout layouts[] = {
        {7, 36, 0, 7, 36},  // in place on a diagonal
        {2, 5, 2, 2, 5},    // one element ahead, vectors interleaved
        {3, 4, 1, 3, 4},    // the next vector's elements between
        {4, 9, 0, 1, 9},    // strided onto adjacent elements over the source
        {1, 8, 3, 2, 8},    // adjacent elements onto a stride over the source
    };
    for (const Layout& l : layouts) {
        for (int len = 1; len <= 8; ++len) {
            for (int count : {1, 3, 6}) {
                SCOPED_TRACE("elem " + std::to_string(l.elem) + " dst at " + std::to_string(l.dstAt) + " len " +
                             std::to_string(len) + " count " + std::to_string(count));
                stridedOverlapCase<float>(len, l.elem, l.obj, l.dstAt, l.dstElem, l.dstObj, count);
                stridedOverlapCase<double>(len, l.elem, l.obj, l.dstAt, l.dstElem, l.dstObj, count);
            }
        }
    }
}

// ---- checks ---------------------------------------------------------------

TEST(AddVectors, ChecksComeInEachGroupsOrder) { expectChecksInEachGroupsOrder(members()); }

// Every pointer, stride and shift of every member is tested, with the values
// that are invalid for the element size, for one vector as for several (the
// object strides too); len and count likewise.
TEST(AddVectors, EveryDescriptionFieldIsChecked) { expectEveryDescriptionFieldChecked(members()); }

// ---- work measure and the parallel split --------------------------------

TEST(AddVectors, WorkMeasurePicksTheDriverAboveTheLimit) { expectDriverAboveTheLimit(members()); }

TEST(AddVectors, SingleVectorsNeverAskForThreads) { expectNoThreadsAskedWithoutAFork(members()); }

TEST(AddVectors, ParallelSplitGivesTheSameSums) { expectParallelSplitResults(members()); }

}  // namespace
