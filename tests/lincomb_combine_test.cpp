// Saxpy and LComb through the exports: every group, type and form against the
// element rule evaluated element by element, with guarded gaps, vectors that
// end at an inaccessible page, in-place use, the one defined partial overlap,
// the order of checks, the work-measure limits and the parallel split.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lincomb_support.h"
#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::core::ScopedThreads;

using qt::Desc;
using qt::lincomb::Kind;
using qt::lincomb::Placed;
using qt::lincomb::forElementType;

// Picks the element rule. Saxpy scales only the first source, LComb scales both.
enum class Op { Saxpy, LComb };
// One argument record fits both operations and both element types. The call in a table row leaves
// out what its export does not take: s2 has no effect on a Saxpy member, and count none on a vv
// member. The scales are kept as double and cast to the element type at the call.
struct Args {
    Desc a, b, d;
    double s1 = 0, s2 = 0;
    int len = 0, count = 0;
};

// One exported function with the coordinates that the tests filter on. The lambda behind call
// captures nothing, so it converts to a plain function pointer and exports with different
// signatures fit in one table.
struct Member {
    Op op;
    std::string group;
    int bytes;
    Form form;
    Kind ka, kb, kd;
    QelResult (*call)(const Args&);
    // The destination decides, not the sources: vav and vva each have one single-vector source,
    // yet they write an array and take a count.
    bool isArray() const { return kd == Kind::ARR; }
    std::string name() const {
        return std::string(op == Op::Saxpy ? "Saxpy_" : "LComb_") + group + (bytes == 4 ? "_32f" : "_64f") +
               (form == Form::S ? "" : form == Form::L ? "_L" : "_P");
    }
};

// The leading comma belongs to the macro. WITH_COUNT travels through MEMBER as one argument and
// expands only after the arguments have been separated, so the comma does not split it. The vv
// rows pass an empty tail instead, and their call ends at len.
#define WITH_COUNT , v.count
// Each scale brings its own trailing comma, so that SCALE2_Saxpy can expand to nothing and leave
// no stray separator in the argument list.
#define SCALE_Saxpy(T) static_cast<T>(v.s1),
#define SCALE2_Saxpy(T)
#define SCALE_LComb(T) static_cast<T>(v.s1),
#define SCALE2_LComb(T) static_cast<T>(v.s2),
// Builds one table row and pastes the export's name from the same tokens that fill the row, so the
// two cannot disagree. For example, MEMBER(Saxpy, vav, 32f, float, L, _L, ARR, VEC, ARR,
// WITH_COUNT) calls qelmSaxpy_vav_32f_L. An empty sfx gives the plain name of form S. The row ends
// in a comma, so rows are written one after another without separators.
#define MEMBER(O, g, tn, T, F, sfx, KA, KB, KD, tail)                                                    \
    Member{Op::O, #g, sizeof(T), Form::F, Kind::KA, Kind::KB, Kind::KD, [](const Args& v) {             \
               return qelm##O##_##g##_##tn##sfx(QT_ARG(const T, KA, F, v.a), SCALE_##O(T)                \
                                                    QT_ARG(const T, KB, F, v.b), SCALE2_##O(T)           \
                                                        QT_ARG(T, KD, F, v.d), v.len tail);              \
           }},
#define ARRAY_TYPE(O, g, tn, T, KA, KB)                  \
    MEMBER(O, g, tn, T, S, , KA, KB, ARR, WITH_COUNT)    \
    MEMBER(O, g, tn, T, L, _L, KA, KB, ARR, WITH_COUNT)  \
    MEMBER(O, g, tn, T, P, _P, KA, KB, ARR, WITH_COUNT)
// Two element types in three forms make six rows for each array group.
#define ARRAY_GROUP(O, g, KA, KB) ARRAY_TYPE(O, g, 32f, float, KA, KB) ARRAY_TYPE(O, g, 64f, double, KA, KB)
// The vv groups have forms S and P but no L, so each operation adds four rows here.
#define SINGLE_GROUP(O)                                 \
    MEMBER(O, vv, 32f, float, S, , VEC, VEC, VEC, )     \
    MEMBER(O, vv, 32f, float, P, _P, VEC, VEC, VEC, )   \
    MEMBER(O, vv, 64f, double, S, , VEC, VEC, VEC, )    \
    MEMBER(O, vv, 64f, double, P, _P, VEC, VEC, VEC, )

// Built on the first call and kept until the program ends, so a Case may hold a reference to one
// of its rows.
const std::vector<Member>& members() {
    static const std::vector<Member> m = {
        SINGLE_GROUP(Saxpy) ARRAY_GROUP(Saxpy, vav, ARR, VEC) ARRAY_GROUP(Saxpy, vava, ARR, ARR)
        ARRAY_GROUP(Saxpy, vva, VEC, ARR)
        SINGLE_GROUP(LComb) ARRAY_GROUP(LComb, vav, ARR, VEC) ARRAY_GROUP(LComb, vava, ARR, ARR)};
    return m;
}

// Saxpy has 4 + 3 * 6 = 22 rows and LComb 4 + 2 * 6 = 16, together 38. The number has to change
// with the table when a group is added or removed.
TEST(LinearCombinations, TableHoldsEveryExport) { EXPECT_EQ(members().size(), 38u); }

// ---- operands ---------------------------------------------------------------

// Ordinary values with a few that must propagate: infinities meet a zero
// scale, -0 meets -0.
template <class T>
T valueAt(unsigned seed, int k, int i) {
    // The value depends only on seed, vector and element, so a failure repeats exactly. The
    // arithmetic is unsigned, where wrapping is well defined.
    const unsigned h = (seed * 2654435761u) ^ (static_cast<unsigned>(k) * 40503u) ^ (static_cast<unsigned>(i) * 97u);
    if (h % 23 == 5) return std::numeric_limits<T>::infinity();
    if (h % 29 == 7) return T(-0.0);
    // The half keeps ordinary values away from zero, so the only zeros are the -0 above. The
    // quotients stay within about 130 in magnitude, and most are not exact in binary, which lets a
    // difference in rounding show in the bits.
    return static_cast<T>((static_cast<double>(h % 20011) - 10005.5) / 77.0);
}

template <class T>
void fillOperand(Placed<T>& p, unsigned seed) {
    // The middle index is ignored: a value follows from the first and third alone.
    p.op->fill([&](int k, int, int c) { return valueAt<T>(seed, k, c); });
}

// The expected value of one element, computed in T and not in a wider type. Results are compared
// by their bits, so a kernel that rounds its product or sum differently from this expression does
// not match.
template <class T>
T rule(Op op, T a, T b, T s1, T s2) {
    return op == Op::Saxpy ? a * s1 + b : a * s1 + b * s2;
}

// Equal bits, or both NaN (the payload of a NaN result may come from either
// source).
template <class T>
bool sameValue(T a, T b) {
    // A bit comparison tells -0 from +0, which == would not. NaN needs its own test because its
    // bits may differ.
    return qt::sameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

// One call: its operands, the expected values, and the checks afterwards.
template <class T>
struct Case {
    const Member& m;
    // Declared before the operands because members are initialised in declaration order, and the
    // initialisers of a, b and d read count.
    int len, count;
    Placed<T> a, b, d;
    // Both scales are exact in float and in double, so the cast to T loses nothing. They differ in
    // size and sign, so exchanging them changes the results.
    double s1 = 0.75, s2 = -1.5;

    // For a single-vector member the requested count is replaced by 1, and the loops below rely on
    // that.
    Case(const Member& mem, int n, int cnt, Gaps ga, Gaps gb, Gaps gd)
        : m(mem), len(n), count(mem.isArray() ? cnt : 1),
          a(qt::lincomb::place<T>(mem.ka, mem.form, n, count, ga)),
          b(qt::lincomb::place<T>(mem.kb, mem.form, n, count, gb)),
          d(qt::lincomb::place<T>(mem.kd, mem.form, n, count, gd)) {
        // Different seeds make the sources differ, so a call that mixes them up gives wrong
        // values. The destination starts at -7, so an element that is never written stands out.
        fillOperand(a, 11);
        fillOperand(b, 23);
        d.op->fill([](int, int, int) { return T(-7); });
    }
    Args args() const { return {a.desc(), b.desc(), d.desc(), s1, s2, len, count}; }
    // Must run before the call under test: for an in-place call the sources are overwritten by it.
    // Values are stored vector after vector, so element i of vector k is at k * len + i; with len
    // 5, element 3 of vector 2 is at 13.
    std::vector<T> expected() const {
        std::vector<T> e;
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < len; ++i)
                e.push_back(rule<T>(m.op, a.at(k, i), b.at(k, i), static_cast<T>(s1), static_cast<T>(s2)));
        return e;
    }
    // The index of the first element that differs, or -1.
    long firstWrong(const std::vector<T>& e) const {
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < len; ++i)
                if (!sameValue(d.at(k, i), e[static_cast<std::size_t>(k) * len + i])) return k * len + i;
        return -1;
    }
};

// Takes the expected values first, then calls, then checks values, source guards and destination
// gaps. A failed status check leaves only this function, so the caller's loops go on with their
// next case.
template <class T>
void runCase(Case<T>& c, const std::string& what) {
    const std::vector<T> e = c.expected();
    ASSERT_EQ(c.m.call(c.args()), qelOk) << what;
    EXPECT_EQ(c.firstWrong(e), -1) << what;
    EXPECT_TRUE(c.a.op->guardsIntact() && c.b.op->guardsIntact()) << what;
    EXPECT_EQ(c.d.op->firstDamage(), -1) << what;
}

template <class T>
void everyLayout(const Member& m) {
    Gaps dense = qt::dense();
    Gaps gapped;  // element gaps: the general-stride kernels
    gapped.elem = 1;
    gapped.obj = 3;
    gapped.shift = 2;
    gapped.misalign = 1;
    Gaps objGap = qt::dense();  // contiguous vectors with gaps between them
    objGap.obj = 1;
    objGap.misalign = 1;
    struct L {
        const char* name;
        Gaps a, b, d;
    };
    // The mixed layout puts one strided source between contiguous operands, so a contiguity test
    // that looks at only some of the operands would pick the wrong kernel.
    const L layouts[] = {{"dense", dense, dense, dense}, {"gapped", gapped, gapped, gapped},
                         {"objGap", objGap, dense, objGap}, {"mixed", dense, gapped, objGap}};
    // The run of lengths from 1 to 9 covers vectors shorter than a SIMD register as well as the
    // different remainders after whole registers; 13 and 33 do the same for longer loops.
    for (const L& l : layouts)
        for (int len : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 33})
            for (int count : {1, 2, 7}) {
                Case<T> c(m, len, count, l.a, l.b, l.d);
                runCase(c, m.name() + " " + l.name + " len " + std::to_string(len) + " count " +
                               std::to_string(count));
            }
}

TEST(LinearCombinations, EveryMemberFollowsTheElementRule) {
    for (const Member& m : members()) {
        if (m.bytes == 4) everyLayout<float>(m);
        else everyLayout<double>(m);
    }
}

// Zero scales still multiply: an infinite source gives NaN.
TEST(LinearCombinations, ZeroScaleTimesInfinityIsNaN) {
    const float inf = std::numeric_limits<float>::infinity();
    float a[4] = {inf, 1, 2, 3}, b[4] = {1, 1, 1, 1}, d[4] = {};
    // Element 0 is inf * 0 + 1, which is NaN, while element 1 is 1 * 0 + 1 = 1. A shortcut that
    // copies src2 when the scale is zero would return 1 for both.
    ASSERT_EQ(qelmSaxpy_vv_32f(a, 4, 0.0f, b, 4, d, 4, 4), qelOk);
    EXPECT_TRUE(std::isnan(d[0]));
    EXPECT_EQ(d[1], 1.0f);
    double x[3] = {1, 2, 3}, y[3] = {std::nan(""), 1, 2}, z[3] = {};
    // The same for the second scale: NaN * 0 stays NaN in element 0, and element 2 is 3 * 2 + 2 *
    // 0 = 6.
    ASSERT_EQ(qelmLComb_vv_64f(x, 8, 2.0, y, 8, 0.0, z, 8, 3), qelOk);
    EXPECT_TRUE(std::isnan(z[0]));
    EXPECT_EQ(z[2], 6.0);
}

// ---- vectors that end where an inaccessible page begins ------------------------

template <class T>
void pageTails() {
    // Runs the form S members of one element type on blocks that hold exactly len * count
    // elements, so a read or write beyond the last element hits the inaccessible page and faults
    // instead of going unnoticed.
    const std::vector<Member>& ms = members();
    for (const Member& m : ms) {
        if (m.bytes != static_cast<int>(sizeof(T)) || m.form != Form::S) continue;
        for (int len : {1, 2, 3, 4, 5, 6, 7, 9}) {
            const int count = m.isArray() ? 3 : 1;
            const std::size_t bytes = sizeof(T) * len * count;
            qt::PageTail pa(bytes), pb(bytes), pd(bytes);
            T* a = pa.as<T>();
            T* b = pb.as<T>();
            T* d = pd.as<T>();
            // Small halves and integers are exact in both types, and so are their products with
            // the scales 2 and 0.5. No NaN arises, so the results can be compared by bits alone.
            for (int i = 0; i < len * count; ++i) {
                a[i] = T(i) + T(0.5);
                b[i] = T(3) - T(i);
            }
            const int e = sizeof(T), os = len * e;
            // Vectors lie without gaps, so the last one of an array ends with the block. A single
            // vector is moved there too: with len 3 and count 3 it starts at element 6 and takes
            // elements 6 to 8.
            auto descOf = [&](T* p, Kind kind) {
                // a single vector sits at the very end of its page
                T* q = kind == Kind::VEC ? p + len * (count - 1) : p;
                return Desc{q, os, 0, e, 0};
            };
            const Args v{descOf(a, m.ka), descOf(b, m.kb), descOf(d, m.kd), 2.0, 0.5, len, count};
            ASSERT_EQ(m.call(v), qelOk) << m.name() << " len " << len;
            // Read back through the descriptor, because a single-vector source does not start at
            // the beginning of its block.
            const T* ea = static_cast<const T*>(v.a.ptr);
            const T* eb = static_cast<const T*>(v.b.ptr);
            for (int k = 0; k < count; ++k)
                for (int i = 0; i < len; ++i) {
                    // An array source advances by len for each vector, while a single vector is
                    // used again for each k.
                    const T x = ea[(m.ka == Kind::ARR ? k * len : 0) + i];
                    const T y = eb[(m.kb == Kind::ARR ? k * len : 0) + i];
                    EXPECT_TRUE(qt::sameBits(d[k * len + i], rule<T>(m.op, x, y, T(2), T(0.5))))
                        << m.name() << " len " << len;
                }
        }
    }
}

TEST(LinearCombinations, NothingPastTheLastElementIsTouched) {
    pageTails<float>();
    pageTails<double>();
}

// ---- in place ---------------------------------------------------------------------

// dst described exactly as src1 (or src2 where that is an array) gives the
// values of a separate dst, on one thread and on several.
template <class T>
void inPlace(const Member& m, int threads) {
    // Set for the whole function, so each layout and length below runs with the same number of
    // threads.
    ScopedThreads st(threads);
    Gaps g = qt::dense();
    g.obj = 1;
    Gaps gapped;
    gapped.elem = 1;
    for (const Gaps& lay : {g, gapped})
        for (int len : {3, 4, 5, 6, 7, 16}) {
            // For a vav group with len 7 the measure is 7 * (2 * 3001 + 1) = 42021, above 40000,
            // while len 3 gives 18009, below 20000, so the lengths cover both sides. The count is
            // not a multiple of 3, so three threads get unequal shares.
            const int count = m.isArray() ? 3001 : 1;  // above every limit with len >= 7
            for (int which : {1, 2}) {
                Case<T> c(m, len, count, lay, lay, lay);
                const Placed<T>& src = which == 1 ? c.a : c.b;
                // Only operands of the same kind can share a description. For vva this skips src1
                // and for vav src2, since a single vector cannot hold an array of results.
                if (src.kind != c.d.kind) continue;
                // Taken while the sources are still intact, since the call below writes over one
                // of them.
                const std::vector<T> e = c.expected();
                Args v = c.args();
                // The whole descriptor is copied, strides included. From here the results land in
                // the source operand, so the check reads src and not c.d.
                v.d = src.desc();
                ASSERT_EQ(m.call(v), qelOk);
                long wrong = -1;
                // The break below ends only the inner loop; the test on wrong ends the outer one,
                // so the first difference is the one reported.
                for (int k = 0; k < count && wrong < 0; ++k)
                    for (int i = 0; i < len; ++i)
                        if (!sameValue(src.at(k, i), e[static_cast<std::size_t>(k) * len + i])) {
                            wrong = k * len + i;
                            break;
                        }
                EXPECT_EQ(wrong, -1) << m.name() << " dst = src" << which << " len " << len << " threads "
                                     << threads;
            }
        }
}

TEST(LinearCombinations, InPlaceGivesTheSameValues) {
    for (const Member& m : members())
        for (int threads : {1, 3}) {
            if (m.bytes == 4) inPlace<float>(m, threads);
            else inPlace<double>(m, threads);
        }
}

// ---- the one defined partial overlap -----------------------------------------------

// A contiguous single-vector call longer than 6 whose dst partly overlaps a
// source computes element after element, each from what the sources hold
// then.
template <class T>
void partialOverlap() {
    // Checks the contiguous vv exports against a plain scalar loop. Take Saxpy with offset 1 and
    // src1 overlapped: element 0 computes 2 * 3 + 0 = 6 and stores it where element 1 reads its
    // source, so element 1 gives 6 * 3 + 1.5 = 19.5. A kernel that had loaded several sources
    // ahead would use the old 2.25 and give 8.25. With a negative offset the writes fall behind
    // the reads.
    for (int op = 0; op < 2; ++op)
        for (int len : {7, 8, 11, 16, 40})
            for (int offset : {-3, -2, -1, 1, 2, 5})
                for (int which : {1, 2}) {
                    std::vector<T> buf(200), ref;
                    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = T(i % 17) * T(0.25) - T(1);
                    std::vector<T> other(len);
                    for (int i = 0; i < len; ++i) other[i] = T(i) * T(1.5);
                    ref = buf;
                    // The overlapping operands stay inside the buffer: the lowest index is 80 - 3
                    // = 77 and the highest 80 + 5 + 39 = 124, of 200.
                    const int s = 80, dpos = s + offset;
                    T* src = buf.data() + s;
                    const T* a = which == 1 ? src : other.data();
                    const T* b = which == 1 ? other.data() : src;
                    const T s1 = T(3), s2 = T(-0.5);
                    {
                        // The reference loop works wholly within its own copy, so it reads back
                        // its own earlier results. Only other is shared, and nothing writes to it.
                        T* rs = ref.data() + s;
                        const T* ra = which == 1 ? rs : other.data();
                        const T* rb = which == 1 ? other.data() : rs;
                        T* rd = ref.data() + dpos;
                        for (int i = 0; i < len; ++i)
                            rd[i] = rule<T>(op == 0 ? Op::Saxpy : Op::LComb, ra[i], rb[i], s1, s2);
                    }
                    T* d = buf.data() + dpos;
                    const int e = sizeof(T);
                    QelResult r;
                    // The branch has to be chosen at compile time: with a plain if, both calls
                    // would be compiled for each T, and float pointers do not convert to the
                    // double pointers of the 64f exports.
                    if constexpr (sizeof(T) == 4)
                        r = op == 0 ? qelmSaxpy_vv_32f(a, e, s1, b, e, d, e, len)
                                    : qelmLComb_vv_32f(a, e, s1, b, e, s2, d, e, len);
                    else
                        r = op == 0 ? qelmSaxpy_vv_64f(a, e, s1, b, e, d, e, len)
                                    : qelmLComb_vv_64f(a, e, s1, b, e, s2, d, e, len);
                    ASSERT_EQ(r, qelOk);
                    // The whole buffers are compared, so a write outside the destination is found
                    // as well.
                    EXPECT_EQ(qt::firstBitMismatch(buf, ref), -1)
                        << sizeof(T) << " op " << op << " len " << len << " offset " << offset << " src" << which;
                }
}

TEST(LinearCombinations, SingleVectorPartialOverlapRunsInIndexOrder) {
    partialOverlap<float>();
    partialOverlap<double>();
}

// ---- checks --------------------------------------------------------------------------

using qt::lincomb::shift;
using qt::lincomb::stride;
using qt::lincomb::testsElem;
using qt::lincomb::testsObj;
using qt::lincomb::testsShift;
using BadCase = qt::lincomb::BadCase<Args, Member>;

// Each row holds a label, a mutation of a valid call and the status expected from a given member.
// Rows that break two things fix the order of checks: null pointers, then count, then length, then
// strides, then shifts. Where a member does not take the broken argument, the next fault decides:
// with count 0 and len 0 an array member reports the count, a vv member the size. Element and
// object strides share one status, so their order among themselves is not visible here.
const std::vector<BadCase>& badCases() {
    static const std::vector<BadCase> cases = {
        {"null src1, count 0, len 0", [](Args& v) { v.a.ptr = nullptr; v.count = 0; v.len = 0; },
         [](const Member&) { return qelErrNullPointer; }},
        {"null src2, len -1", [](Args& v) { v.b.ptr = nullptr; v.len = -1; },
         [](const Member&) { return qelErrNullPointer; }},
        {"null dst, dst elem stride 0", [](Args& v) { v.d.ptr = nullptr; v.d.elem = 0; },
         [](const Member&) { return qelErrNullPointer; }},
        {"count 0, len 0", [](Args& v) { v.count = 0; v.len = 0; },
         [](const Member& m) { return m.isArray() ? qelErrBadCount : qelErrBadSize; }},
        {"count -1, src1 strides 0", [](Args& v) { v.count = -1; v.a.elem = 0; v.a.obj = 0; },
         [](const Member& m) { return m.isArray() ? qelErrBadCount : stride(testsElem(m)); }},
        {"len 0, src1 elem stride 6, src1 shift -4", [](Args& v) { v.len = 0; v.a.elem = 6; v.a.shift = -4; },
         [](const Member&) { return qelErrBadSize; }},
        {"src1 elem stride 0, dst shift -4", [](Args& v) { v.a.elem = 0; v.d.shift = -4; },
         [](const Member& m) { return testsElem(m) ? qelErrBadStride : shift(testsShift(m, m.kd)); }},
        {"src2 elem stride not a multiple", [](Args& v) { v.b.elem += 2; },
         [](const Member& m) { return stride(testsElem(m)); }},
        {"dst elem stride negative", [](Args& v) { v.d.elem = -v.d.elem; },
         [](const Member& m) { return stride(testsElem(m)); }},
        {"src1 obj stride 0", [](Args& v) { v.a.obj = 0; }, [](const Member& m) { return stride(testsObj(m, m.ka)); }},
        {"src2 obj stride not a multiple", [](Args& v) { v.b.obj += 2; },
         [](const Member& m) { return stride(testsObj(m, m.kb)); }},
        {"dst obj stride negative, src1 shift -4", [](Args& v) { v.d.obj = -32; v.a.shift = -4; },
         [](const Member& m) { return testsObj(m, m.kd) ? qelErrBadStride : shift(testsShift(m, m.ka)); }},
        {"src1 shift -4", [](Args& v) { v.a.shift = -4; }, [](const Member& m) { return shift(testsShift(m, m.ka)); }},
        {"src2 shift 2", [](Args& v) { v.b.shift = 2; }, [](const Member& m) { return shift(testsShift(m, m.kb)); }},
        {"dst shift -8", [](Args& v) { v.d.shift = -8; }, [](const Member& m) { return shift(testsShift(m, m.kd)); }},
        {"valid shifts 4", [](Args& v) { v.a.shift = v.b.shift = v.d.shift = sizeof(double); },
         [](const Member&) { return qelOk; }},
    };
    return cases;
}

// A valid call of every member on 8 vectors of 8 slots each; a mutation breaks
// some of it. A rejected call writes nothing.
template <class T>
void checkMember(const Member& m) {
    for (const BadCase& c : badCases()) {
        // New arrays and arguments for each row, so nothing a mutation or call changes carries
        // over to the next. The 8 vectors of 8 slots take 64 elements, and 16 more lie behind
        // them.
        alignas(16) T a[80] = {}, b[80] = {}, d[80] = {};
        std::vector<const T*> pa, pb;
        std::vector<T*> pd;
        for (int i = 0; i < 8; ++i) {
            pa.push_back(a + 8 * i);
            pb.push_back(b + 8 * i);
            pd.push_back(d + 8 * i);
        }
        const int e = sizeof(T);
        using qt::lincomb::slotDesc;
        // The call uses 2 vectors of 4 elements, half of each 8-slot vector, so the row with valid
        // shifts still stays inside its slots: 8 bytes move a float vector by two elements and a
        // double vector by one.
        const Args v{slotDesc(m.form, m.ka, a, pa.data(), e), slotDesc(m.form, m.kb, b, pb.data(), e),
                     slotDesc(m.form, m.kd, d, pd.data(), e), 1.0, 1.0, 4, 2};
        qt::lincomb::expectStatus(c, m, v, d, 80);
    }
}

TEST(LinearCombinations, ChecksComeInTheirOrder) {
    // Only the type of the argument matters: decltype turns it back into the template parameter.
    for (const Member& m : members()) forElementType(m.bytes, [&](auto t) { checkMember<decltype(t)>(m); });
}

// ---- work-measure limits --------------------------------------------------------------

// At or below the limit the call runs here without asking for threads; one
// measure step above it the driver asks.
struct LimitCase {
    Op op;
    const char* group;
    int bytes;
    Form form;
    // False adds a gap after each element of the three operands, which takes the call off the
    // contiguous path.
    bool unit;
    int len, count;
    bool asks;
};

TEST(LinearCombinations, WorkMeasurePicksTheDriverAboveTheLimit) {
    // The limits are inclusive. For vva with len 64, count 312 gives 64 * 625 = 40000 and stays,
    // while 313 gives 64 * 627 = 40128 and asks. For LComb vava, 3 * 6 * 1111 = 19998 stays and 3
    // * 59 * 113 = 20001 asks.
    const LimitCase cases[] = {
        // Saxpy vav, vva: len*(2*count+1) <= 40000
        {Op::Saxpy, "vav", 4, Form::S, true, 8000, 2, false},
        {Op::Saxpy, "vav", 4, Form::S, true, 4, 5000, true},
        {Op::Saxpy, "vva", 8, Form::L, true, 64, 312, false},
        {Op::Saxpy, "vva", 8, Form::L, true, 64, 313, true},
        {Op::Saxpy, "vva", 4, Form::P, false, 40, 499, false},
        {Op::Saxpy, "vva", 4, Form::P, false, 40, 500, true},
        // LComb vav: 20000, 32f object pointers contiguous 40000
        {Op::LComb, "vav", 4, Form::S, true, 4000, 2, false},
        {Op::LComb, "vav", 8, Form::S, true, 4, 2500, true},
        {Op::LComb, "vav", 4, Form::L, true, 4, 4999, false},
        {Op::LComb, "vav", 4, Form::L, true, 4, 5000, true},
        {Op::LComb, "vav", 4, Form::L, false, 4, 4999, true},
        {Op::LComb, "vav", 8, Form::L, true, 4, 4999, true},
        // vava: 3*len*count
        {Op::Saxpy, "vava", 4, Form::S, true, 67, 199, false},
        {Op::Saxpy, "vava", 8, Form::P, false, 2, 6667, true},
        {Op::LComb, "vava", 8, Form::S, false, 6, 1111, false},
        {Op::LComb, "vava", 4, Form::P, false, 59, 113, true},
        {Op::LComb, "vava", 4, Form::L, true, 59, 225, false},
        {Op::LComb, "vava", 4, Form::L, true, 59, 226, true},
        {Op::LComb, "vava", 4, Form::L, false, 59, 113, true},
        {Op::LComb, "vava", 8, Form::L, true, 59, 113, true},
    };
    for (const LimitCase& lc : cases)
        for (const Member& m : members()) {
            // A row runs only for the member that matches in operation, group, element size and
            // form, so group must be spelled as in the table.
            if (m.op != lc.op || m.group != lc.group || m.bytes != lc.bytes || m.form != lc.form) continue;
            Gaps g = qt::dense();
            if (!lc.unit) g.elem = 1;
            auto run = [&](auto tag) {
                using T = decltype(tag);
                Case<T> c(m, lc.len, lc.count, g, g, g);
                // Operands are placed and the thread count is set before the counters are reset,
                // so the queries counted below come from the call itself.
                ScopedThreads st(2);
                qt::core::resetCounts();
                runCase(c, m.name());
                // Only whether the driver asked is fixed, not how often.
                EXPECT_EQ(qt::core::threadQueries() > 0, lc.asks) << m.name() << " len " << lc.len << " count "
                                                                 << lc.count;
            };
            forElementType(m.bytes, run);
        }
}

// The length alone, 50000, exceeds the largest limit of the array groups, so a vv member that went
// through the same measure test would ask for threads here.
TEST(LinearCombinations, SingleVectorsNeverAskForThreads) {
    for (const Member& m : members()) {
        if (m.isArray()) continue;
        // The counters are shared by the whole test program, so they are cleared for each member.
        qt::core::resetCounts();
        auto run = [&](auto tag) {
            using T = decltype(tag);
            Case<T> c(m, 50000, 1, qt::dense(), qt::dense(), qt::dense());
            runCase(c, m.name());
        };
        forElementType(m.bytes, run);
        EXPECT_EQ(qt::core::threadQueries(), 0) << m.name();
    }
}

// ---- the parallel split --------------------------------------------------------------

// Every array member above its limit: the same bits with 1, 3 and 4 threads
// (4 more than the vectors of a small call), counts that do not divide.
TEST(LinearCombinations, ParallelSplitGivesTheSameValues) {
    for (const Member& m : members()) {
        if (!m.isArray()) continue;
        Gaps g;
        g.elem = 1;
        for (int threads : {1, 3, 4}) {
            ScopedThreads st(threads);
            auto run = [&](auto tag) {
                using T = decltype(tag);
                for (const Gaps& lay : {qt::dense(), g}) {
                    // Above the largest limit in both measures: 5 * (2 * 4003 + 1) = 40035 and 3 *
                    // 5 * 4003 = 60045. The count leaves a remainder of 1 with three threads and 3
                    // with four, so the shares are unequal.
                    Case<T> c(m, 5, 4003, lay, lay, lay);
                    runCase(c, m.name() + " threads " + std::to_string(threads));
                }
                // For vava the measure is 3 * 7000 * 2 = 42000, above its limits although there
                // are only two vectors to hand out.
                Case<T> few(m, 7000, 2, qt::dense(), qt::dense(), qt::dense());  // fewer vectors than threads
                runCase(few, m.name() + " two long vectors");
            };
            forElementType(m.bytes, run);
        }
    }
}

}  // namespace
