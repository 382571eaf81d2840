// Copies between object forms: check precedence, bit-exact moves, untouched gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"

namespace {

using qt::Form;
using qt::Operand;

// The two families of copy functions: the va ones take a width and a count, the ma ones also take
// a height.
enum class Kind { Va, Ma };

using qt::Desc;
using qt::desc;

using CopyFn = std::function<QelResult(const Desc& s, const Desc& d, int w, int h, int count)>;

// Makes two map entries for one element type and one form pair, each a name and a lambda that
// hides the differing argument lists behind CopyFn. The va lambda leaves its height unnamed and
// drops it, so a caller may pass any height there. Each entry ends in a comma, which is why PAIR
// and the map initializer can put entries side by side with nothing between them.
#define ENTRY(T, tn, SF, DF)                                                                                 \
    {"va_" #tn "_" #SF #DF, [](const Desc& s, const Desc& d, int w, int, int n) {                            \
         return qelmCopy_va_##tn##_##SF##DF(QT_ARG(const T, ARR, SF, s), QT_ARG(T, ARR, DF, d), w, n);       \
     }},                                                                                                     \
    {"ma_" #tn "_" #SF #DF, [](const Desc& s, const Desc& d, int w, int h, int n) {                          \
         return qelmCopy_ma_##tn##_##SF##DF(QT_ARG(const T, MARR, SF, s), QT_ARG(T, MARR, DF, d), w, h, n);  \
     }},
// Four entries per form pair: va and ma, each for float and double.
#define PAIR(SF, DF) ENTRY(float, 32f, SF, DF) ENTRY(double, 64f, SF, DF)

// The table is built on the first call and shared by every test. Lookups go through at(), which
// throws on an unknown name, so a pair missing from the table fails the test instead of being
// skipped.
const std::map<std::string, CopyFn>& copies() {
    static const std::map<std::string, CopyFn> m = {
        PAIR(S, S) PAIR(S, P) PAIR(S, L) PAIR(L, S) PAIR(P, S) PAIR(L, P) PAIR(L, L) PAIR(P, P) PAIR(P, L)};
    return m;
}

// Must stay in step with the PAIR list in copies(): the tests build lookup names from these
// strings, source form first, destination form second.
const char* kPairs[] = {"SS", "SP", "SL", "LS", "PS", "LP", "LL", "PP", "PL"};

// Any letter other than S or L yields Form::P.
Form formOf(char c) { return c == 'S' ? Form::S : c == 'L' ? Form::L : Form::P; }

// Has to spell names exactly as ENTRY does. For example, Kind::Ma, 8 bytes and "SL" give
// "ma_64f_SL"; any size other than 4 counts as double.
std::string nameOf(Kind k, int bytes, const std::string& pair) {
    return std::string(k == Kind::Va ? "va_" : "ma_") + (bytes == 4 ? "32f_" : "64f_") + pair;
}

// Does one copy between operands whose gaps differ, then checks values and guards on both sides.
// Height comes before width here and in the Operand constructor, while the copy functions take
// width first. The ASSERT leaves only this helper, so the calling test goes on with its next
// combination.
template <class T>
void roundTrip(Kind kind, const std::string& pair, int h, int w, int count) {
    qt::Gaps gs;
    gs.elem = 1;
    gs.row = 2;
    gs.obj = 3;
    gs.shift = 2;
    gs.seed = 7;
    // The destination starts from the source's gaps and then departs from them, so a copy that
    // applied one side's strides or shift to the other would land in the wrong place.
    qt::Gaps gd = gs;
    gd.guard = 0x5C;
    gd.elem = 2;
    gd.shift = 1;
    gd.misalign = 1;
    gd.seed = 11;
    Operand<T> src(formOf(pair[0]), count, h, w, gs);
    Operand<T> dst(formOf(pair[1]), count, h, w, gd);
    // The index is different for every element in the shapes used here: r * 7 + c stays below 31,
    // so objects do not run into each other. Object 1, row 2, column 1 gives 31 + 14 + 1 = 46.
    src.fill([&](int k, int r, int c) { return qt::special<T>(k * 31 + r * 7 + c, 7); });
    // Taken before the call, so that it can also show whether the copy changed its source.
    const auto before = src.values();
    const auto& fn = copies().at(nameOf(kind, sizeof(T), pair));
    ASSERT_EQ(fn(desc(src), desc(dst), w, h, count), qelOk);
    // Bits are compared rather than values because == treats a NaN as unequal to itself and +0 as
    // equal to -0.
    EXPECT_EQ(qt::firstBitMismatch(dst.values(), before), -1);
    EXPECT_EQ(qt::firstBitMismatch(src.values(), before), -1);
    EXPECT_TRUE(dst.guardsIntact()) << "gap written at byte " << dst.firstDamage();
    EXPECT_TRUE(src.guardsIntact());
}

TEST(Copy, EveryFormPairMovesBitsAndKeepsGaps) {
    for (const char* pair : kPairs) {
        SCOPED_TRACE(pair);
        for (int count : {1, 2, 5}) {
            roundTrip<float>(Kind::Ma, pair, 3, 2, count);
            roundTrip<double>(Kind::Ma, pair, 2, 4, count);
            // The va functions get no height, so their operands are built with a single row.
            roundTrip<float>(Kind::Va, pair, 1, 5, count);
            roundTrip<double>(Kind::Va, pair, 1, 3, count);
        }
    }
}

TEST(Copy, AdjacentRowElementsWithPaddedRowsAndObjects) {
    // Element strides equal to the element size, padding between rows and
    // objects: every row width, in the forms that have rows.
    for (const char* pair : {"SS", "SL", "LS", "LL"}) {
        for (int w = 1; w <= 7; ++w) {
            SCOPED_TRACE(std::string(pair) + " width " + std::to_string(w));
            qt::Gaps g;
            g.row = 1;
            g.obj = 2;
            // Cycles through 1, 2 and 0 as the width grows, so neighbouring widths start at
            // different alignments.
            g.misalign = w % 3;
            // Both sides have the same strides and misalignment here; only the guard byte is set
            // apart.
            qt::Gaps gd = g;
            gd.guard = 0x5C;
            for (int h : {1, 3}) {
                Operand<float> s(formOf(pair[0]), 3, h, w, g);
                Operand<float> d(formOf(pair[1]), 3, h, w, gd);
                s.fillRandom(w * 10 + h);
                ASSERT_EQ(copies().at(nameOf(Kind::Ma, 4, pair))(desc(s), desc(d), w, h, 3), qelOk);
                EXPECT_EQ(qt::firstBitMismatch(s.values(), d.values()), -1);
                EXPECT_TRUE(d.guardsIntact()) << d.firstDamage();
                Operand<double> s8(formOf(pair[0]), 3, h, w, g);
                Operand<double> d8(formOf(pair[1]), 3, h, w, gd);
                s8.fillRandom(w);
                ASSERT_EQ(copies().at(nameOf(Kind::Ma, 8, pair))(desc(s8), desc(d8), w, h, 3), qelOk);
                EXPECT_EQ(qt::firstBitMismatch(s8.values(), d8.values()), -1);
                EXPECT_TRUE(d8.guardsIntact()) << d8.firstDamage();
            }
        }
    }
}

TEST(Copy, MatricesWithSpreadElementsEveryShape) {
    // Rows whose elements are not adjacent on one side or both (a row on a
    // diagonal, a block over every third column), in the forms that have
    // rows, up to 8 x 9 (past 64 elements a matrix goes element by element).
    struct Spread {
        // Gaps added on each side, zero meaning no extra gap: {0, 2, 1} reads adjacent elements
        // and writes them spread out, {1, 0, 0} does the reverse, and {3, 1, 5} spreads both sides
        // unequally.
        int srcElem, dstElem, dstRow;
    };
    const Spread spreads[] = {{0, 2, 1}, {1, 0, 0}, {3, 1, 5}};
    for (const char* pair : {"SS", "SL", "LS", "LL"}) {
        for (const Spread& sp : spreads) {
            // With the widths below, these heights fall on both sides of 64 elements: 8 x 7 is 56,
            // 8 x 9 is 72.
            for (int h : {1, 2, 3, 8}) {
                for (int w : {2, 4, 7, 9}) {
                    SCOPED_TRACE(std::string(pair) + " " + std::to_string(h) + "x" + std::to_string(w) + " spread " +
                                 std::to_string(sp.srcElem) + "/" + std::to_string(sp.dstElem));
                    qt::Gaps gs, gd;
                    gs.elem = sp.srcElem;
                    gs.obj = 1;
                    gd.elem = sp.dstElem;
                    gd.row = sp.dstRow;
                    gd.guard = 0x5C;
                    gd.misalign = 1;
                    // The tag's value is ignored; only its type matters, and it picks the element
                    // type for operands, fill and function name. A failed ASSERT returns from the
                    // lambda, not from the test.
                    auto one = [&](auto tag, int count) {
                        using T = decltype(tag);
                        Operand<T> s(formOf(pair[0]), count, h, w, gs);
                        Operand<T> d(formOf(pair[1]), count, h, w, gd);
                        s.fill([&](int k, int r, int c) { return qt::special<T>(k * 29 + r * 9 + c, 5); });
                        ASSERT_EQ(copies().at(nameOf(Kind::Ma, sizeof(T), pair))(desc(s), desc(d), w, h, count), qelOk);
                        EXPECT_EQ(qt::firstBitMismatch(s.values(), d.values()), -1);
                        EXPECT_TRUE(d.guardsIntact()) << d.firstDamage();
                    };
                    for (int count : {1, 3, 65}) {
                        one(float{}, count);
                        one(double{}, count);
                    }
                }
            }
        }
    }
}

TEST(Copy, OverlappingSpreadMatricesFollowElementOrder) {
    // Source and destination in one buffer, overlapping, row elements
    // adjacent or not: objects in order, rows in order, each element read and
    // then written before the next, as a plain loop does it.
    struct Layout {
        // Positions and strides are counted in doubles, not bytes; w, h and count give the shape.
        int srcAt, srcObj, srcRow, srcElem, dstAt, dstObj, dstRow, dstElem, w, h, count;
    };
    const Layout layouts[] = {
        {0, 12, 4, 2, 1, 12, 4, 2, 2, 2, 4},    // one element ahead
        {3, 10, 5, 1, 0, 11, 3, 2, 3, 3, 5},    // behind, different strides
        {0, 20, 7, 3, 4, 20, 7, 3, 4, 3, 3},    // spread rows, interleaved
        {0, 6, 1, 3, 2, 7, 4, 1, 2, 3, 6},      // row stride below the element stride
        {0, 12, 4, 1, 1, 12, 4, 1, 3, 3, 4},    // adjacent row elements, one element ahead
        {2, 10, 4, 1, 0, 10, 4, 1, 3, 2, 5},    // adjacent row elements, behind
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::to_string(l.srcAt) + "->" + std::to_string(l.dstAt));
        // The layouts reach index 67 at most, so 200 elements leave a tail that must stay
        // unchanged.
        std::vector<double> buf(200), want;
        // Every element starts with its own value, so a wrong result tells which element it came
        // from: 7.25 began at index 7.
        for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = double(i) + 0.25;
        want = buf;
        // The reference loop reads from the array it writes, so later steps see earlier results.
        // In the third layout, the first row puts 3.25 from element 3 into element 7, and the
        // second row then reads that 3.25 and writes it to element 11.
        for (int k = 0; k < l.count; ++k)
            for (int r = 0; r < l.h; ++r)
                for (int c = 0; c < l.w; ++c)
                    want[l.dstAt + k * l.dstObj + r * l.dstRow + c * l.dstElem] =
                        want[l.srcAt + k * l.srcObj + r * l.srcRow + c * l.srcElem];
        // Bytes per double: the functions take strides in bytes, the layouts hold them in
        // elements.
        constexpr int e = 8;
        ASSERT_EQ(qelmCopy_ma_64f_SS(buf.data() + l.srcAt, l.srcObj * e, l.srcRow * e, l.srcElem * e,
                                     buf.data() + l.dstAt, l.dstObj * e, l.dstRow * e, l.dstElem * e, l.w, l.h,
                                     l.count),
                  qelOk);
        // Compares the whole buffer, so a write outside the destination elements is caught as
        // well.
        EXPECT_EQ(qt::firstBitMismatch(buf, want), -1);
    }
}

TEST(Copy, StridedToElementPointerAndBackRestoresEveryElement) {
    Operand<float> a(Form::S, 4, 3, 3, {});
    Operand<float> p(Form::P, 4, 3, 3, {});
    Operand<float> b(Form::S, 4, 3, 3, {});
    a.fillRandom(3);
    // Only the way back is compared, so this step must succeed first: p then holds the sole copy
    // that the second call reads.
    ASSERT_EQ(qelmCopy_ma_32f_SP(a.base, a.objStride, a.rowStride, a.elemStride, p.pp(), p.shift, p.objStride, 3, 3, 4),
              qelOk);
    ASSERT_EQ(qelmCopy_ma_32f_PS(p.cpp(), p.shift, p.objStride, b.base, b.objStride, b.rowStride, b.elemStride, 3, 3, 4),
              qelOk);
    EXPECT_EQ(qt::firstBitMismatch(a.values(), b.values()), -1);
}

TEST(Copy, DenseArraysCopyWhole) {
    // Dense strided arrays on both sides (the block path) give the same bytes.
    Operand<double> a(Form::S, 50, 4, 4, qt::dense());
    // Each 4 x 4 matrix of doubles is 128 bytes, so 50 of them without gaps form one run of 6400
    // bytes.
    Operand<double> b(Form::S, 50, 4, 4, qt::dense());
    a.fillRandom(5);
    ASSERT_EQ(qelmCopy_ma_64f_SS(a.base, a.objStride, a.rowStride, a.elemStride, b.base, b.objStride, b.rowStride,
                                 b.elemStride, 4, 4, 50),
              qelOk);
    EXPECT_EQ(qt::firstBitMismatch(a.values(), b.values()), -1);
    EXPECT_TRUE(b.guardsIntact());
}

// Dense blocks whose destination lies a few bytes past the source's place in
// a page, or exactly on it, of lengths that end in every kind of tail: every
// element arrives, and nothing just before or after the destination changes.
TEST(Copy, DenseBlocksAtEveryPlacementWithinAPage) {
    // Fills everything outside the source. The data words run from 0x1000 to at most 0x2006, so
    // none can be mistaken for it.
    constexpr std::uint32_t kGuard = 0xA5A5A5A5u;
    // All multiples of 4, since the offset is turned into whole 32-bit words below.
    for (int ahead : {0, 4, 8, 16, 36, 60, 64, 100}) {
        for (int words : {1, 3, 16, 19, 1025, 2049, 4096 + 7}) {
            SCOPED_TRACE("ahead " + std::to_string(ahead) + " words " + std::to_string(words));
            // source at word 16 of a page-aligned buffer, destination whole
            // pages past its end, then `ahead` bytes on
            const std::size_t srcAt = 16, pageWords = 4096 / 4;
            // The division rounds down, and the 2 extra pages keep more than a page between source
            // end and destination. With 1025 words and 36 bytes ahead: 16 + (1 + 2) * 1024 + 9 =
            // 3097, while the source ends before word 1041.
            const std::size_t dstAt = srcAt + (std::size_t(words) / pageWords + 2) * pageWords + std::size_t(ahead) / 4;
            // The extra page makes room for rounding the start up to a page boundary; the 16 words
            // hold the guards checked after the destination.
            std::vector<std::uint32_t> store(dstAt + words + 16 + 4096 / 4, kGuard);
            // Rounds the address up to a multiple of 4096; one that is already aligned stays put.
            auto* base = reinterpret_cast<std::uint32_t*>(
                (reinterpret_cast<std::uintptr_t>(store.data()) + 4095) / 4096 * 4096);
            // Read as floats these patterns are subnormal, so a copy that flushed them to zero
            // would be noticed.
            for (int i = 0; i < words; ++i) base[srcAt + i] = 0x1000u + std::uint32_t(i);
            const auto* src = reinterpret_cast<const float*>(base + srcAt);
            auto* dst = reinterpret_cast<float*>(base + dstAt);
            ASSERT_EQ(qelmCopy_va_32f_SS(src, words * 4, 4, dst, words * 4, 4, words, 1), qelOk);
            // Stops at the first wrong word rather than reporting thousands.
            for (int i = 0; i < words; ++i) ASSERT_EQ(base[dstAt + i], 0x1000u + std::uint32_t(i)) << i;
            for (int i = 1; i <= 8; ++i) {
                EXPECT_EQ(base[dstAt - i], kGuard);
                EXPECT_EQ(base[dstAt + words - 1 + i], kGuard);
            }
        }
    }
}

TEST(Copy, OverlappingDenseArraysFollowElementOrder) {
    // Destination one element ahead of the source: each element is read and
    // then written before the next, so the first element spreads.
    std::vector<float> buf = {1, 2, 3, 4, 5, 6, 7};
    // Six elements go from index 0 to index 1, each read after the previous write, so the leading
    // 1 reaches the end. A memmove would leave 1, 1, 2, 3, 4, 5, 6 instead.
    ASSERT_EQ(qelmCopy_va_32f_SS(buf.data(), 24, 4, buf.data() + 1, 24, 4, 6, 1), qelOk);
    for (float v : buf) EXPECT_EQ(v, 1.0f);
}

// A one-object array ignores its object strides; two objects test them.
TEST(Copy, OneObjectIgnoresObjectStride) {
    for (const char* pair : kPairs) {
        // Zero, negative, and not a multiple of the 4-byte element: each is refused once there are
        // two objects.
        for (int bad : {0, -8, 2}) {
            SCOPED_TRACE(std::string(pair) + " objStride " + std::to_string(bad));
            Operand<float> s(formOf(pair[0]), 1, 2, 3, {});
            Operand<float> d(formOf(pair[1]), 1, 2, 3, {});
            s.fillRandom(9);
            Desc sd = desc(s), dd = desc(d);
            // Changes only the descriptions passed to the call; the operands keep their own
            // layout, so values() still finds the elements.
            sd.obj = dd.obj = bad;
            const auto& fn = copies().at(nameOf(Kind::Ma, 4, pair));
            EXPECT_EQ(fn(sd, dd, 3, 2, 1), qelOk);
            EXPECT_EQ(qt::firstBitMismatch(s.values(), d.values()), -1);
            // LL is the one pair in which neither side takes an object stride, so the bad value
            // has no effect even with two objects.
            const bool usesObjStride = std::string(pair) != "LL";
            Operand<float> s2(formOf(pair[0]), 2, 2, 3, {});
            Operand<float> d2(formOf(pair[1]), 2, 2, 3, {});
            sd = desc(s2);
            dd = desc(d2);
            sd.obj = dd.obj = bad;
            EXPECT_EQ(fn(sd, dd, 3, 2, 2), usesObjStride ? qelErrBadStride : qelOk);
        }
    }
}

// The order of checks. Each row breaks some arguments of a valid two-object
// call; the status is that of the first failing check.
struct BadCase {
    const char* what;
    const char* only;  // restrict to one function (empty: every function where the fields exist)
    // Edits the arguments in place. It may spoil a field that the pair's form does not use, and
    // expect has to allow for that.
    std::function<void(Desc& s, Desc& d, int& w, int& h, int& n)> breakIt;
    // Gives the status for one function, since the same damage may matter to one form and be
    // ignored by another.
    std::function<QelResult(Kind, int bytes, const std::string& pair)> expect;
};

// Row and element strides belong to S and L, shifts to P and L, object strides to S and P.
bool hasStrides(char f) { return f != 'P'; }
bool hasShift(char f) { return f != 'S'; }
bool hasObj(char f) { return f != 'L'; }

TEST(Copy, CheckPrecedence) {
    // For cases whose status is the same in every function.
    auto fixed = [](QelResult r) { return [r](Kind, int, const std::string&) { return r; }; };
    const std::vector<BadCase> cases = {
        {"null src", "", [](Desc& s, Desc&, int&, int&, int&) { s.ptr = nullptr; }, fixed(qelErrNullPointer)},
        {"null dst, zero size", "", [](Desc&, Desc& d, int& w, int&, int&) { d.ptr = nullptr; w = 0; },
         fixed(qelErrNullPointer)},
        {"zero width, zero count", "", [](Desc&, Desc&, int& w, int&, int& n) { w = 0; n = 0; }, fixed(qelErrBadSize)},
        {"negative height", "", [](Desc&, Desc&, int&, int& h, int&) { h = -1; },
         [](Kind k, int, const std::string&) { return k == Kind::Ma ? qelErrBadSize : qelOk; }},
        {"zero count, bad strides and shifts", "",
         [](Desc& s, Desc& d, int&, int&, int& n) {
             // The count is reported ahead of the strides and shifts, which are broken too. A
             // stride of 3 is no multiple of 4 or 8, so it is bad for both types.
             n = 0;
             s.row = s.elem = d.row = d.elem = 3;
             s.shift = d.shift = -4;
         },
         fixed(qelErrBadCount)},
        {"bad src row stride", "", [](Desc& s, Desc&, int&, int&, int&) { s.row = 6; },
         [](Kind k, int, const std::string& p) { return k == Kind::Ma && hasStrides(p[0]) ? qelErrBadStride : qelOk; }},
        {"zero dst elem stride", "", [](Desc&, Desc& d, int&, int&, int&) { d.elem = 0; },
         [](Kind, int, const std::string& p) { return hasStrides(p[1]) ? qelErrBadStride : qelOk; }},
        {"bad src elem stride and shift", "",
         [](Desc& s, Desc&, int&, int&, int&) {
             s.elem = 2;
             s.shift = 2;
         },
         [](Kind k, int bytes, const std::string& p) {
             // Here the source shift is checked before the element stride, so va_32f_LP reports
             // the shift. SP has no source shift and still reports the stride. In the other
             // functions a source with strides reports the stride first: ma_32f_LP gives
             // qelErrBadStride.
             if (k == Kind::Va && bytes == 4 && (p == "LP" || p == "SP"))
                 return hasShift(p[0]) ? qelErrBadShift : qelErrBadStride;
             if (hasStrides(p[0])) return qelErrBadStride;
             return hasShift(p[0]) ? qelErrBadShift : qelOk;
         }},
        {"bad dst shift and src obj stride", "",
         [](Desc& s, Desc& d, int&, int&, int&) {
             d.shift = -8;
             s.obj = 0;
         },
         [](Kind, int, const std::string& p) {
             // The destination shift outranks the source object stride: SL reports the shift, SS
             // and PS the stride, and LS uses neither field and succeeds.
             if (hasShift(p[1])) return qelErrBadShift;
             return hasObj(p[0]) ? qelErrBadStride : qelOk;
         }},
        {"bad dst obj stride", "", [](Desc&, Desc& d, int&, int&, int&) { d.obj = 12 + 1; },
         [](Kind, int, const std::string& p) { return hasObj(p[1]) ? qelErrBadStride : qelOk; }},
    };
    // Ten cases against 36 functions. Every call starts from fresh, valid operands, so the damage
    // of one case cannot leak into the next.
    for (const BadCase& c : cases) {
        for (Kind kind : {Kind::Va, Kind::Ma}) {
            for (int bytes : {4, 8}) {
                for (const char* pair : kPairs) {
                    const std::string name = nameOf(kind, bytes, pair);
                    SCOPED_TRACE(std::string(c.what) + " in " + name);
                    // Two objects are needed for object strides to be checked at all.
                    const int h = kind == Kind::Ma ? 2 : 1, w = 3, n = 2;
                    auto run = [&](auto tag) {
                        using T = decltype(tag);
                        Operand<T> s(formOf(pair[0]), n, h, w, {});
                        Operand<T> d(formOf(pair[1]), n, h, w, {});
                        s.fillRandom(1);
                        Desc sd = desc(s), dd = desc(d);
                        // Copies that breakIt can alter; the operands are already built with the
                        // valid sizes.
                        int ww = w, hh = h, nn = n;
                        c.breakIt(sd, dd, ww, hh, nn);
                        const QelResult want = c.expect(kind, bytes, pair);
                        // Read from the operand, not from dd, so it works even when the case has
                        // nulled the destination pointer in dd.
                        const auto before = d.values();
                        EXPECT_EQ(copies().at(name)(sd, dd, ww, hh, nn), want);
                        // A refused call must leave the destination as it was. When success is
                        // expected, only the status is checked here.
                        if (want != qelOk) {
                            EXPECT_TRUE(d.guardsIntact());
                            EXPECT_EQ(qt::firstBitMismatch(d.values(), before), -1);
                        }
                    };
                    if (bytes == 4) run(float{}); else run(double{});
                }
            }
        }
    }
}

}  // namespace
