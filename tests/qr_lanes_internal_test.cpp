// The QR lane kernels against the one-matrix kernels, bit for bit, at both
// register widths: the array call against the same call made one object at a
// time (count 1 never takes the lanes) on a copy of the same memory, every
// byte compared (destinations, the gaps between them, objects after a
// failure, sources of in-place calls, the buffer) and the status. Orders 3 to
// 6, both types, strided and object-pointer forms, counts from 1 to beyond
// three groups, random, structured, singular, power-of-two-scaled and
// non-finite data, a failing matrix in each lane position, in-place and
// overlapping objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "qelm.h"
#include "lane_widths.h"
#include "scripted_core.h"
#include "simd.h"

namespace {

using namespace qel;

using qt::atWidth;
using qt::kWidths;
using qt::step;
using qt::uniform;
using qt::Width;

// ---- values ----------------------------------------------------------------

enum Kind { kRandom, kTies, kGraded, kScaled, kSpecial, kTiny, kKinds };
const char* const kKindNames[] = {"random", "ties", "graded", "scaled", "special", "tiny"};

// The state s is advanced by reference and the kinds draw different numbers of values, so an
// element depends on every draw before it. A case that needs the same data twice copies the filled
// memory instead of generating it again.
template <class T>
T valueOf(Kind kind, std::uint64_t& s, int r, int c) {
    switch (kind) {
        case kRandom: return T(uniform(s) * 4.0);
        case kTies: return T(int(step(s) % 5) - 2);  // zeros, ties, singular matrices
        // The exponent grows by 3 per row and 6 per column for float, by 9 and 18 for double. At
        // order 6 the last element is therefore scaled by 2^45 or 2^135 relative to the first.
        case kGraded: return T(std::ldexp(uniform(s), (r + 2 * c) * (sizeof(T) == 4 ? 3 : 9)));
        case kScaled: {  // sums of squares and reflections beyond the range, and far below it
            // Exponents run from 60 to 67 for float and from 508 to 515 for double, so the squares
            // of these scales reach from 2^120 to 2^134, or 2^1016 to 2^1030, on both sides of the
            // overflow limits 2^128 and 2^1024.
            const int big = sizeof(T) == 4 ? 60 + int(step(s) % 8) : 508 + int(step(s) % 8);
            const int e = step(s) % 3 == 0 ? -big : step(s) % 2 ? big : 0;
            return T(std::ldexp(uniform(s), e));
        }
        case kTiny: return T(std::ldexp(uniform(s) + (r == c ? 2.0 : 0.0), -30));  // squares under eps, regular
        default: {
            // NaN, negative infinity and negative zero each turn up about once in 40 elements, so
            // ordinary and non-finite objects can sit side by side in one lane group.
            const auto u = step(s) % 40;
            if (u == 0) return std::numeric_limits<T>::quiet_NaN();
            if (u == 1) return -std::numeric_limits<T>::infinity();
            if (u == 2) return -T(0);
            return T(uniform(s));
        }
    }
}

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // Bytes rather than ==, because == would reject equal NaNs and accept 0 for -0. The size test
    // comes first so that memcmp does not read past the shorter vector.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// A register holds 2 to 8 elements depending on type and width. With 8 lanes, 24 is exactly three
// groups and 27 leaves three objects over; with 2 lanes, 27 is thirteen groups and one object
// over.
const int kCounts[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 24, 27, 31};

// ---- memory of one call ------------------------------------------------------

// Objects of N x N (or vectors of N) elements in one arena: object k at
// offset k * objElems, rows pitch elements apart (a gap after each row), or,
// for the object-pointer form, at a shuffled place.
struct Layout {
    bool pointers;  // object-pointer form
    // Both are in elements; the call wrappers multiply by sizeof(T) to get the byte strides of the
    // exports.
    int objElems, pitch;
};

// Objects are found by offset and not by pointer, so a copied Arena refers to its own memory. The
// cases rely on this when they run the reference calls on copies.
template <class T>
struct Arena {
    std::vector<T> mem;
    std::vector<int> place;  // object k's offset
    const T* at(int k) const { return mem.data() + place[k]; }
    T* at(int k) { return mem.data() + place[k]; }
};

// The extra objects at the end give the overlapping layouts room: with destination k on source k +
// 1, the last result needs one object more than count. They stay out of the shuffle below.
template <class T>
Arena<T> arena(const Layout& lay, int count, int extra, std::uint64_t seed) {
    Arena<T> a;
    a.mem.assign(std::size_t(lay.objElems) * std::size_t(count + extra) + 8, T(-7));
    for (int k = 0; k < count + extra; ++k) a.place.push_back(k * lay.objElems);
    if (lay.pointers) {
        std::uint64_t s = seed | 1;
        // Each place from the last down is swapped with one at or before it, so place stays a
        // permutation and no two objects share memory. With count 1 nothing moves.
        for (int k = count - 1; k > 0; --k) std::swap(a.place[k], a.place[std::size_t(step(s) % std::uint64_t(k + 1))]);
    }
    return a;
}

// ---- decomposition -------------------------------------------------------------

enum class DLayout { Separate, InPlace, Overlap, ObjectPointers };
const char* const kDLayoutNames[] = {"separate", "in place", "overlap", "object pointers"};

// Serves both sides of the comparison: first 0 with the full count is the array call, and count 1
// with first = k is the reference for matrix k alone, at the same addresses within its arena.
template <class T>
QelResult decompCall(DLayout lay, Arena<T>& src, Arena<T>& dst, int first, int count, int n, int pitch, int obj,
                     T* buffer) {
    const int rs = pitch * int(sizeof(T)), os = obj * int(sizeof(T)), e = int(sizeof(T));
    if (lay == DLayout::ObjectPointers) {
        std::vector<const T*> ps;
        std::vector<T*> pd;
        for (int k = first; k < first + count; ++k) {
            ps.push_back(src.at(k));
            pd.push_back(dst.at(k));
        }
        if constexpr (sizeof(T) == 4)
            return qelmQRDecomp_ma_32f_L(ps.data(), 0, rs, e, buffer, pd.data(), 0, rs, e, n, n, count);
        else
            return qelmQRDecomp_ma_64f_L(ps.data(), 0, rs, e, buffer, pd.data(), 0, rs, e, n, n, count);
    }
    // In the overlap layout result k lands on source k + 1 before that source is due to be read.
    // The array call must therefore give what strictly sequential processing gives, which loading
    // a whole group first would change.
    T* d = lay == DLayout::Separate ? dst.at(first) : lay == DLayout::InPlace ? src.at(first) : src.at(first + 1);
    if constexpr (sizeof(T) == 4)
        return qelmQRDecomp_ma_32f(src.at(first), os, rs, e, buffer, d, os, rs, e, n, n, count);
    else
        return qelmQRDecomp_ma_64f(src.at(first), os, rs, e, buffer, d, os, rs, e, n, n, count);
}

// failAt >= 0: that matrix gets a zero first column (a zero divisor at the
// first step).
template <class T>
void decompCase(int n, Kind kind, DLayout lay, int count, int failAt, std::uint64_t seed, const std::string& what) {
    // One spare element follows each row and one more follows each object. For n = 3 the pitch is
    // 4 and objects start 13 elements apart, so a stray write into a gap shows up in the byte
    // comparison.
    const int pitch = n + 1, obj = n * pitch + 1;
    const Layout l{lay == DLayout::ObjectPointers, obj, pitch};
    // The different seed shuffles the destinations independently of the sources in the
    // object-pointer form.
    Arena<T> src = arena<T>(l, count, 1, seed), dst = arena<T>(l, count, 1, seed ^ 0x55);
    std::uint64_t s = seed;
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                src.at(k)[r * pitch + c] = failAt == k && c == 0 ? T(0) : valueOf<T>(kind, s, r, c);
    Arena<T> src2 = src, dst2 = dst;
    // One element on each side of the n that the kernel may use keeps its -3 and is compared too,
    // so writes just outside the buffer are noticed.
    std::vector<T> buf(std::size_t(n) + 2, T(-3)), buf2 = buf;
    const QelResult got = decompCall(lay, src, dst, 0, count, n, pitch, obj, buf.data() + 1);
    QelResult want = qelOk;
    // The loop stops at the first failing matrix, so later objects in the copy stay as they were.
    // The array call has to leave them untouched as well, even those that shared a lane group with
    // the failing one.
    for (int k = 0; k < count && want == qelOk; ++k) want = decompCall(lay, src2, dst2, k, 1, n, pitch, obj, buf2.data() + 1);
    EXPECT_EQ(got, want) << what;
    // Overlap is left out because there a source may already hold the previous result and is no
    // longer the tiny, regular matrix that was generated.
    if (kind == kTiny && failAt < 0 && lay != DLayout::Overlap) EXPECT_EQ(got, qelOk) << what;  // judged at its scale
    EXPECT_TRUE(sameBytes(src.mem, src2.mem)) << what << " source";
    EXPECT_TRUE(sameBytes(dst.mem, dst2.mem)) << what << " destination";
    EXPECT_TRUE(sameBytes(buf, buf2)) << what << " buffer";
}

template <class T>
void decompAll(const Width& w) {
    // Elements per register: 4 floats or 2 doubles at 16 bytes, 8 floats or 4 doubles at 32 bytes.
    const int lanes = (w.avx2 ? 32 : 16) / int(sizeof(T));
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    for (int n = 3; n <= 6; ++n)
        for (int kind = 0; kind < kKinds; ++kind)
            for (int lay = 0; lay < 4; ++lay)
                for (int count : kCounts) {
                    const std::string what = std::string(w.name) + " " + (sizeof(T) == 4 ? "32f" : "64f") +
                                             " order " + std::to_string(n) + " " + kKindNames[kind] + " " +
                                             kDLayoutNames[lay] + " count " + std::to_string(count);
                    decompCase<T>(n, Kind(kind), DLayout(lay), count, -1, seed += 0x1234567, what);
                    // From one full group to three, each matrix in turn is the failing one, which
                    // covers every lane of every group and the leftovers. With 4 lanes the counts
                    // used are 4, 5, 7, 8, 9 and 12.
                    if (count >= lanes && count <= 3 * lanes && kind == kRandom)
                        for (int p = 0; p < count; ++p)
                            decompCase<T>(n, kRandom, DLayout(lay), count, p, seed += 0x1234567,
                                          what + " failing " + std::to_string(p));
                }
}

TEST(QRLanes, DecompositionEqualsOneMatrixAtATime) {
    // One thread keeps the comparison to the kernels themselves, without a split of the array.
    qt::core::ScopedThreads one(1);
    for (const Width& w : kWidths) {
        const bool ran = atWidth(w, [&] {
            decompAll<float>(w);
            decompAll<double>(w);
        });
        if (!ran) std::printf("no AVX2 on this processor: %s width not reached\n", w.name);
    }
}

// ---- solves ----------------------------------------------------------------------

enum class VLayout { Separate, InPlace, Overlap, ObjectPointers };
const char* const kVLayoutNames[] = {"separate", "in place", "overlap", "object pointers"};

// Factors: a decomposition of random matrices, then per factor (by kind) a
// zero on R's diagonal (x infinite or NaN), stored vectors beyond the square
// root of the range (c out of range) or nothing.
enum FKind { kPlainFactor, kZeroDiagonal, kHugeVectors, kMixedFactors, kFKinds };
const char* const kFKindNames[] = {"plain", "zero diagonal", "huge vectors", "mixed"};

// The factor is built densely in d and copied into f row by row at the end, so the gaps of f keep
// the arena's fill value.
template <class T>
void makeFactor(T* f, int pitch, int n, FKind kind, std::uint64_t& s) {
    std::vector<T> a(static_cast<std::size_t>(n * n)), d(a.size()), buf(static_cast<std::size_t>(n));
    for (auto& v : a) v = T(uniform(s) * 3.0);
    if constexpr (sizeof(T) == 4)
        qelmQRDecomp_m_32f(a.data(), n * 4, 4, buf.data(), d.data(), n * 4, 4, n, n);
    else
        qelmQRDecomp_m_64f(a.data(), n * 8, 8, buf.data(), d.data(), n * 8, 8, n, n);
    // The remainder 0 to 2 maps to the first three enumerators, so their order in FKind matters
    // here.
    const FKind k = kind == kMixedFactors ? FKind(step(s) % 3) : kind;
    // Index i * (n + 1) walks the diagonal of a dense n x n matrix: for n = 4 and i = 2 it is 10,
    // row 2, column 2.
    if (k == kZeroDiagonal) d[std::size_t(int(step(s) % unsigned(n)) * (n + 1))] = T(0);
    // This is the last row's first column, part of the first stored vector. Its square is 2^140
    // for float and 2^1040 for double, beyond either range.
    if (k == kHugeVectors) d[std::size_t((n - 1) * n)] = std::ldexp(T(1), sizeof(T) == 4 ? 70 : 520);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) f[r * pitch + c] = d[std::size_t(r * n + c)];
}

// With shared set, the mva exports get the single factor at index 0 for all vectors; otherwise
// mava pairs factor k with vector k. The factors are const, so both sides of a comparison can use
// the same arena.
template <class T>
QelResult solveCall(bool shared, VLayout lay, const Arena<T>& f, Arena<T>& b, Arena<T>& x, int first, int count,
                    int n, int fPitch, int fObj, int vObj, T* buffer) {
    const int e = int(sizeof(T)), frs = fPitch * e, fos = fObj * e, vos = vObj * e;
    if (lay == VLayout::ObjectPointers) {
        std::vector<const T*> pf, pb;
        std::vector<T*> px;
        for (int k = first; k < first + count; ++k) {
            pf.push_back(f.at(k));
            pb.push_back(b.at(k));
            px.push_back(x.at(k));
        }
        if constexpr (sizeof(T) == 4)
            return shared ? qelmQRBackSubst_mva_32f_L(f.at(0), frs, e, buffer, pb.data(), 0, e, px.data(), 0, e, n, n,
                                                      count)
                          : qelmQRBackSubst_mava_32f_L(pf.data(), 0, frs, e, buffer, pb.data(), 0, e, px.data(), 0, e,
                                                       n, n, count);
        else
            return shared ? qelmQRBackSubst_mva_64f_L(f.at(0), frs, e, buffer, pb.data(), 0, e, px.data(), 0, e, n, n,
                                                      count)
                          : qelmQRBackSubst_mava_64f_L(pf.data(), 0, frs, e, buffer, pb.data(), 0, e, px.data(), 0, e,
                                                       n, n, count);
    }
    T* xd = lay == VLayout::Separate ? x.at(first) : lay == VLayout::InPlace ? b.at(first) : b.at(first + 1);
    if constexpr (sizeof(T) == 4)
        return shared ? qelmQRBackSubst_mva_32f(f.at(0), frs, e, buffer, b.at(first), vos, e, xd, vos, e, n, n, count)
                      : qelmQRBackSubst_mava_32f(f.at(first), fos, frs, e, buffer, b.at(first), vos, e, xd, vos, e, n,
                                                 n, count);
    else
        return shared ? qelmQRBackSubst_mva_64f(f.at(0), frs, e, buffer, b.at(first), vos, e, xd, vos, e, n, n, count)
                      : qelmQRBackSubst_mava_64f(f.at(first), fos, frs, e, buffer, b.at(first), vos, e, xd, vos, e, n,
                                                 n, count);
}

template <class T>
void solveCase(bool shared, int n, FKind fk, Kind bk, VLayout lay, int count, std::uint64_t seed,
               const std::string& what) {
    const int fPitch = n + 1, fObj = n * fPitch + 1, vObj = n + 1;
    const bool ptrs = lay == VLayout::ObjectPointers;
    const int factors = shared ? 1 : count;
    Arena<T> f = arena<T>({ptrs, fObj, fPitch}, factors, 0, seed);
    Arena<T> b = arena<T>({ptrs, vObj, 1}, count, 1, seed ^ 0x77), x = arena<T>({ptrs, vObj, 1}, count, 1, seed ^ 0x99);
    std::uint64_t s = seed;
    for (int k = 0; k < factors; ++k) makeFactor(f.at(k), fPitch, n, fk, s);
    // solveCall() fills a factor pointer for each k even when one factor is shared. Repeating the
    // first offset keeps f.at(k) within place for every k below count.
    if (shared) f.place.resize(std::size_t(count), f.place[0]);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i) b.at(k)[i] = valueOf<T>(bk == kGraded ? kRandom : bk, s, i, 0);
    Arena<T> b2 = b, x2 = x;
    std::vector<T> buf(std::size_t(n) + 2, T(-3)), buf2 = buf;
    const QelResult got = solveCall(shared, lay, f, b, x, 0, count, n, fPitch, fObj, vObj, buf.data() + 1);
    // Unlike the decomposition loop this one does not stop early: a zero diagonal or a non-finite
    // right side still has to return qelOk.
    for (int k = 0; k < count; ++k)
        EXPECT_EQ(solveCall(shared, lay, f, b2, x2, k, 1, n, fPitch, fObj, vObj, buf2.data() + 1), qelOk);
    EXPECT_EQ(got, qelOk) << what;
    EXPECT_TRUE(sameBytes(b.mem, b2.mem)) << what << " right sides";
    EXPECT_TRUE(sameBytes(x.mem, x2.mem)) << what << " solutions";
    EXPECT_TRUE(sameBytes(buf, buf2)) << what << " buffer";
}

template <class T>
void solveAll(const Width& w, bool shared) {
    std::uint64_t seed = 0x2545f4914f6cdd1dull;
    for (int n = 3; n <= 6; ++n)
        for (int fk = 0; fk < kFKinds; ++fk)
            for (int bk : {kRandom, kScaled, kSpecial})
                for (int lay = 0; lay < 4; ++lay)
                    for (int count : kCounts) {
                        // A shared call has a single factor, so there is nothing to mix.
                        if (shared && fk == kMixedFactors) continue;
                        const std::string what = std::string(w.name) + (shared ? " mva " : " mava ") +
                                                 (sizeof(T) == 4 ? "32f" : "64f") + " order " + std::to_string(n) +
                                                 " " + kFKindNames[fk] + " b " + kKindNames[bk] + " " +
                                                 kVLayoutNames[lay] + " count " + std::to_string(count);
                        solveCase<T>(shared, n, FKind(fk), Kind(bk), VLayout(lay), count, seed += 0x7654321, what);
                    }
}

TEST(QRLanes, SolvesEqualOneVectorAtATime) {
    qt::core::ScopedThreads one(1);
    for (const Width& w : kWidths) {
        const bool ran = atWidth(w, [&] {
            for (bool shared : {false, true}) {
                solveAll<float>(w, shared);
                solveAll<double>(w, shared);
            }
        });
        if (!ran) std::printf("no AVX2 on this processor: %s width not reached\n", w.name);
    }
}

}  // namespace
