// The contiguous array inversion kernels of orders 2 to 9, which run several
// matrices per register, against the loop of one-matrix kernels they stand
// for (at order 2 and from 7 the general elimination): status and every byte of the
// operands' memory (results, failure residues, untouched objects, padding)
// and of the buffer equal, at both register widths, over random, structured,
// singular and range-leaving matrices in every lane position, and over
// layouts that overlap.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "invert/invert_kernels.h"
#include "qelm.h"
#include "simd.h"

namespace {

using namespace qel;

// The kernel table is picked by element type, so one template body can drive both the float and
// the double kernels.
template <class T>
using Kernels = inv::Kernels<T>;

// This also sizes the fixed matrices and work buffers, kMax * kMax + kMax elements for the latter,
// so it must grow before a larger order is passed to the checks below.
constexpr int kMax = 9;  // the largest order checked

// Where the objects lie in one pool of elements: strided (base offset and
// object stride) or listed (an offset per object), both in elements.
struct Layout {
    // Goes into the failure trace, so it should tell one layout from another.
    std::string name;
    bool listed;
    // The destination base counts from the start of the pool, not from the source, so equal bases
    // and strides mean in place.
    int srcBase, srcObj, dstBase, dstObj;  // strided
    int rowPad;                            // elements between rows
    std::vector<int> srcAt, dstAt;         // listed
    // Added to the listed offsets of sources and destinations alike. The lanes receive it as a
    // separate byte argument, while the reference adds it to the pointer itself.
    int shift = 0;                         // listed, in elements
};

// A 64-byte aligned array of T. The alignment matters to the comparison: the reference picks its
// paired path from address bits, so two pools must place the same element index at the same
// alignment. p points into raw, so a copied Pool would still point at the storage it was copied
// from.
template <class T>
struct Pool {
    std::vector<unsigned char> raw;
    T* p;
    explicit Pool(std::size_t n) : raw(n * sizeof(T) + 64) {
        // The step forward is 1 to 64 bytes, 64 when the storage is already aligned, which the
        // extra 64 bytes in raw cover.
        p = reinterpret_cast<T*>(raw.data() + (64 - reinterpret_cast<std::uintptr_t>(raw.data()) % 64));
    }
};

// The one-matrix loop: order 2 by the general elimination, 32f strided
// order 3 by the scheme, 32f strided order 4 in pairs when packed and
// aligned, else the contiguous kernel per object.
template <class T>
QelResult reference(const Layout& L, T* pool, int n, int count, T* buf) {
    // Row stride in bytes, as the kernels take it, whereas the Layout fields and the src and dst
    // lambdas count elements.
    const int rs = int(sizeof(T)) * (n + L.rowPad);
    auto src = [&](int k) { return pool + (L.listed ? L.srcAt[k] + L.shift : L.srcBase + k * L.srcObj); };
    auto dst = [&](int k) { return pool + (L.listed ? L.dstAt[k] + L.shift : L.dstBase + k * L.dstObj); };
    const bool f32 = sizeof(T) == 4;
    // ORing both addresses and both object strides lets one mask test them all: a low bit set in
    // one of them survives. Packed order 4 in float has a 64-byte object stride and passes. The
    // odd start layout begins one float, 4 bytes, off and fails, so it goes through the
    // single-matrix kernel.
    const bool pairs = f32 && !L.listed && n == 4 && rs == 16 &&
                       ((reinterpret_cast<std::uintptr_t>(src(0)) | reinterpret_cast<std::uintptr_t>(dst(0)) |
                         unsigned(L.srcObj * 4) | unsigned(L.dstObj * 4)) & 15u) == 0;
    const int e = int(sizeof(T));
    // Strictly one after another, because in the overlapping layouts an object's source may be the
    // result just written for an earlier one. That sequential outcome is what the lanes have to
    // reproduce.
    for (int k = 0; k < count; ++k) {
        QelResult s;
        if (n == 2)
            s = Kernels<T>::general(src(k), rs, e, 2, buf, dst(k), rs, e, false);
        else if (f32 && !L.listed && n == 3)
            s = Kernels<T>::s2(src(k), rs, int(sizeof(T)), 3, buf, dst(k), rs, int(sizeof(T)));
        else if (pairs && k + 1 < count) {
            // Takes objects k and k + 1 and gives one status for both. With an odd count the last
            // object has no partner, so k + 1 < count sends it to the single kernel.
            s = inv::invertPackedPair4x4(reinterpret_cast<float*>(src(k)), L.srcObj * 4,
                                         reinterpret_cast<float*>(dst(k)), L.dstObj * 4);
            // The pair already covered the next object. Without this extra step it would be
            // inverted a second time, which in place would turn its result back.
            ++k;
        } else
            s = Kernels<T>::one(src(k), rs, n, buf, dst(k), rs);
        // The first failure ends the run and leaves later objects as they were. The lanes may have
        // loaded those objects in the same group, yet their memory must match this too.
        if (s != qelOk) return s;
    }
    return qelOk;
}

// Runs the same layout through the kernels under test, with the strided entry or the pointer-list
// entry. Arguments mirror those of reference, so the two calls differ only in the path taken.
template <class T>
QelResult lanes(const Layout& L, T* pool, int n, int count, T* buf) {
    const int rs = int(sizeof(T)) * (n + L.rowPad);
    if (!L.listed)
        return Kernels<T>::ma(pool + L.srcBase, L.srcObj * int(sizeof(T)), rs, n, buf, pool + L.dstBase,
                              L.dstObj * int(sizeof(T)), rs, count);
    std::vector<const T*> s(count);
    std::vector<T*> d(count);
    for (int k = 0; k < count; ++k) {
        // The shift is left out of the pointers on purpose and handed over in bytes below. Adding
        // it here as well would apply it twice.
        s[k] = pool + L.srcAt[k];
        d[k] = pool + L.dstAt[k];
    }
    const int sh = L.shift * int(sizeof(T));
    return Kernels<T>::maL(s.data(), sh, rs, n, buf, d.data(), sh, rs, count);
}

// Random has to stay first and kKinds last: the checks pick a special kind as 1 plus a remainder
// modulo kKinds - 1, which yields each kind except Random.
enum Kind {
    Random, Integers, Singular, Zero, Huge, Tiny, Medium, OneRowHuge, GradedRows, NotFinite, NearSingular, TinyEntry,
    kKinds
};

// Writes one n by n matrix of the given kind into the top left of a. It draws from the shared
// generator, so the order of calls decides which matrices a run sees, and a second call does not
// give the same matrix again.
template <class T>
void fill(Kind kind, int n, std::mt19937_64& g, T (&a)[kMax][kMax]) {
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<int> small(-2, 2);
    // A double has 11 exponent bits against 8 in a float, so its range of exponents is 8 times as
    // wide. Multiplying the shifts by e puts both types equally far towards their limits.
    const int e = sizeof(T) == 4 ? 1 : 8;  // exponent steps of the type
    // Integers gives off-diagonal entries from -2 to 2 and diagonal ones from 1 to 5, so exact
    // zeros and ties are common. The other kinds start from uniform values in -1 to 1 and are
    // reshaped below.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = kind == Integers ? T(small(g)) + (i == j ? T(3) : T(0)) : T(u(g));
    auto scaleAll = [&](int p) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) a[i][j] = std::ldexp(a[i][j], p);
    };
    switch (kind) {
        case Singular:
            // Doubling is exact, so the last row is a true multiple of the first, with no rounding
            // to hide the singularity.
            for (int j = 0; j < n; ++j) a[n - 1][j] = a[0][j] * T(2);
            break;
        case Zero:
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a[i][j] = T(0);
            break;
        // In float the entries grow by 2^25 to 2^40. A product of four such entries is scaled by
        // 2^100 to 2^160, which straddles the overflow limit of 2^128, so some matrices stay in
        // range and others leave it.
        case Huge: scaleAll(std::uniform_int_distribution<int>(25 * e, 40 * e)(g)); break;
        case Tiny: scaleAll(-std::uniform_int_distribution<int>(25 * e, 40 * e)(g)); break;
        case Medium: scaleAll(std::uniform_int_distribution<int>(-20 * e, 20 * e)(g)); break;
        case OneRowHuge:
            for (int j = 0; j < n; ++j) a[1][j] = std::ldexp(a[1][j], 60 * e);
            break;
        // In float at order 3, a cofactor from the first two rows has scale 2^(65+65) = 2^130,
        // beyond the limit of 2^128, while the determinant has scale 2^(130-30) = 2^100 and still
        // fits.
        case GradedRows:  // a normal determinant, cofactors that overflow
            for (int j = 0; j < n; ++j) {
                a[0][j] = std::ldexp(a[0][j], 65 * e);
                a[1][j] = std::ldexp(a[1][j], 65 * e);
                a[2][j] = std::ldexp(a[2][j], -30 * e);
            }
            break;
        case NotFinite: a[g() % n][g() % n] = (g() & 1) ? std::numeric_limits<T>::infinity() : std::nan(""); break;
        case NearSingular:  // the last row one rounding from twice the first
            for (int j = 0; j < n; ++j) a[n - 1][j] = a[0][j] * T(2);
            {
                const int c = int(g() % n);
                // A single step to the neighbouring value breaks the exact dependence, so whether
                // elimination sees a zero pivot now hangs on how each operation rounds. Lanes that
                // round differently from the single kernels would show here.
                a[n - 1][c] = std::nextafter(a[n - 1][c], T(1));
            }
            break;
        case TinyEntry:  // an entry, and so a cofactor, near the threshold
            // For float min_exponent is -125, so the power runs from -127 to -122 and the entry
            // falls on either side of the smallest normal number, 2^-126.
            a[g() % n][g() % n] = std::ldexp(T(u(g)), std::numeric_limits<T>::min_exponent + int(g() % 6) - 2);
            break;
        default: break;
    }
}

// Builds the arrangements for one order and count. Strided offsets leave a gap between the source
// and destination areas unless the overlap is the point. A new layout must also fit the pool size
// computed in checkOrder.
template <class T>
std::vector<Layout> layouts(int n, int count) {
    const int m = n * n;
    std::vector<Layout> v;
    v.push_back({"packed", false, 0, m, count * m + 16, m, 0, {}, {}});
    // The element between rows and the odd gaps between objects keep their marker values, so a
    // kernel that stores a full register past the end of a row is caught. Source and destination
    // strides differ, so swapping them is caught too.
    v.push_back({"padded", false, 1, n * (n + 1) + 3, count * (m + n + 3) + 40, n * (n + 1) + 5, 1, {}, {}});
    v.push_back({"odd start", false, 1, m, count * m + 17, m, 0, {}, {}});
    v.push_back({"in place", false, 0, m, 0, m, 0, {}, {}});
    // Object k writes over the source of object k + 1, so in the one-matrix loop each object after
    // the first inverts the previous result. A group that loads several sources before storing
    // would give something else.
    v.push_back({"dst on next src", false, 0, m, m, m, 0, {}, {}});
    Layout listed{"listed", true, 0, 0, 0, 0, 0, {}, {}, 2};
    Layout inPlace{"listed in place", true, 0, 0, 0, 0, 0, {}, {}, 1};
    Layout crossed{"listed crossing", true, 0, 0, 0, 0, 0, {}, {}, 0};
    // Two elements more than a matrix, so neighbouring slots stay apart. The largest shift, 2,
    // moves all objects alike and keeps that distance.
    const int span = m + 2;
    for (int k = 0; k < count; ++k) {
        // At count 5 the slots are 3, 0, 2, 4, 1. When count is a multiple of 7 slots repeat: at
        // count 7 each k gives slot 3, so all the objects share one source, and in place they
        // invert the same memory repeatedly.
        const int perm = (k * 7 + 3) % count;  // scattered, in no order
        listed.srcAt.push_back(perm * span);
        listed.dstAt.push_back((count + (k * 5 + 1) % count) * span);
        inPlace.srcAt.push_back(perm * span);
        inPlace.dstAt.push_back(perm * span);
        // a destination that is a later object's source, one written twice
        crossed.srcAt.push_back(k * span);
        // With count 10, object 2 writes to slot 3, the source of object 3, and object 4 writes to
        // slot 13, which object 3 has just written. The later write has to win.
        crossed.dstAt.push_back(k % 5 == 2 ? (k + 1) * span : k % 5 == 4 ? (count + k - 1) * span : (count + k) * span);
    }
    v.push_back(listed);
    v.push_back(inPlace);
    v.push_back(crossed);
    return v;
}

// Prepares two identical pools and buffers, runs the lanes on one and the reference on the other,
// and compares the bytes. It returns void because the ASSERT macros leave by a plain return.
template <class T>
void checkOrder(int n, const char* width) {
    std::mt19937_64 g(0x5eed + n * 31 + sizeof(T));
    // Elements in a 32-byte register: 8 floats or 4 doubles.
    const int widest = 32 / int(sizeof(T));
    int checked = 0, failures = 0;
    // the general path's orders: a group, a short group, the last object alone
    std::vector<int> counts{1, 2, 3, 5, 6, 9, 10};
    if (n < 7) {
        counts.clear();
        // Each count up to three full groups at the widest register plus three, 27 for float and
        // 15 for double, so the tails of differing length after a group are all met.
        for (int count = 1; count <= 3 * widest + 3; ++count) counts.push_back(count);
    }
    // order 2 also over longer runs of groups, each with a short tail
    if (n == 2) counts.insert(counts.end(), {4 * widest + 3, 8 * widest + 1});
    for (int count : counts)
        for (const Layout& L : layouts<T>(n, count)) {
            // -1: every object of one kind; p >= 0: a special object at p; count: a mix
            for (int p = -1; p <= count; ++p) {
                // A generous bound for the layouts above: at most about 2 * count objects are laid
                // out, while there is room for 4 * count + 8, each with space for a padding column
                // and gaps.
                const std::size_t size = std::size_t(4 * count + 8) * (n * n + n + 8) + 64;
                Pool<T> a(size), b(size);
                // Both pools start with these values, so a write outside the results by only one
                // of the two paths shows up in the byte comparison.
                for (std::size_t i = 0; i < size; ++i) a.p[i] = T(-7.25) - T(i % 13);  // untouched marker
                auto placeAll = [&](int k, Kind kind) {
                    T m[kMax][kMax];
                    fill(kind, n, g, m);
                    T* at = a.p + (L.listed ? L.srcAt[k] + L.shift : L.srcBase + k * L.srcObj);
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j) at[i * (n + L.rowPad) + j] = m[i][j];
                };
                // Moves through the kinds as count and p change, so a given lane position meets
                // different ones. Count 3 with p 0 gives 1 + 5 % 11 = 6, which is Medium.
                const Kind special = Kind(1 + (count + p + 2) % (kKinds - 1));
                for (int k = 0; k < count; ++k) {
                    // With p at -1 odd counts are filled with Integers and even counts with
                    // Random.
                    Kind kind = p == -1 ? Kind((count % 2) * Integers) : Random;
                    if (k == p) kind = special;
                    // About one object in four is redrawn over all the kinds, so a single group
                    // can hold several troublesome matrices and the first failing one must decide
                    // the status.
                    if (p == count && g() % 4 == 0) kind = Kind(g() % kKinds);
                    placeAll(k, kind);
                }
                // Copied rather than filled again, since another fill would draw different
                // numbers.
                std::memcpy(b.p, a.p, size * sizeof(T));
                T bufA[kMax * kMax + kMax], bufB[kMax * kMax + kMax];
                // The buffers get equal starting values too, so elements that neither path writes
                // compare equal and a difference in use is visible.
                for (int i = 0; i < kMax * kMax + kMax; ++i) bufA[i] = bufB[i] = T(-3.5) - T(i);
                const QelResult sa = lanes(L, a.p, n, count, bufA), sb = reference(L, b.p, n, count, bufB);
                SCOPED_TRACE(std::string(width) + " " + L.name + " n=" + std::to_string(n) +
                             " count=" + std::to_string(count) + " p=" + std::to_string(p));
                ASSERT_EQ(sa, sb);
                // Comparing bytes is stricter than comparing values: it tells -0 from +0, and it
                // lets NaN results match when their bits are the same.
                ASSERT_EQ(std::memcmp(a.p, b.p, size * sizeof(T)), 0);
                ASSERT_EQ(std::memcmp(bufA, bufB, sizeof bufA), 0);
                ++checked;
                // Counts runs that returned a failure, not single matrices.
                failures += sa != qelOk;
            }
        }
    // the cases reach both outcomes
    EXPECT_GT(failures, checked / 10);
    EXPECT_LT(failures, checked * 9 / 10);
}

// The 32f kernels' reciprocal starts from the processor's estimate; the lanes
// take it from the packed instructions, the one-matrix kernels from the
// scalar one. They must agree on every input the kernels can meet.
__attribute__((target("avx"))) int estimatesDiffer(std::uint32_t exponent, std::uint32_t step, bool wide) {
    // Counts the lanes in which the packed and the scalar estimate differ in any bit.
    int differ = 0;
    alignas(32) float x[8], packed[8];
    for (std::uint32_t m = 0; m < (1u << 23); m += 8 * step) {
        for (int l = 0; l < 8; ++l) {
            // Assembles the float from its fields: exponent, mantissa and a sign that is negative
            // in odd lanes. The mask keeps the mantissa from spilling into the exponent when m + l
            // * step passes 2^23 in the last round.
            const std::uint32_t b = (exponent << 23) | ((m + l * step) & 0x7fffffu) | (l & 1 ? 0x80000000u : 0u);
            std::memcpy(&x[l], &b, 4);
        }
        if (wide) {
            _mm256_store_ps(packed, _mm256_rcp_ps(_mm256_load_ps(x)));
        } else {
            _mm_store_ps(packed, _mm_rcp_ps(_mm_load_ps(x)));
            _mm_store_ps(packed + 4, _mm_rcp_ps(_mm_load_ps(x + 4)));
        }
        for (int l = 0; l < 8; ++l) {
            // One lane at a time through the scalar instruction, from the same bits the packed one
            // was given.
            const float one = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x[l])));
            differ += std::memcmp(&one, &packed[l], 4) != 0;
        }
    }
    return differ;
}

TEST(InvertEstimate, PackedEqualsScalar) {
    const bool avx = __builtin_cpu_supports("avx");
    // Field 127 holds the numbers from 1 up to 2 and is walked through all 2^23 mantissas; the
    // others take each 13th. Field 0 covers zero and the denormals, 1 the smallest normals, and
    // 253 and 254 the largest numbers, whose reciprocals fall to the denormal range.
    for (std::uint32_t e : {127u, 1u, 0u, 60u, 189u, 252u, 253u, 254u}) {
        const std::uint32_t step = e == 127 ? 1 : 13;
        EXPECT_EQ(estimatesDiffer(e, step, false), 0) << "exponent field " << e;
        if (avx) EXPECT_EQ(estimatesDiffer(e, step, true), 0) << "exponent field " << e;
    }
}

// The parameter is true for the AVX2 run and false for the run held to SSE.
class InvertLanes : public ::testing::TestWithParam<bool> {};

TEST_P(InvertLanes, EqualTheOneMatrixLoop) {
    const bool avx2 = GetParam();
    if (avx2 && !simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    simd::forceSse(!avx2);
    const char* w = avx2 ? "avx2" : "sse";
    checkOrder<float>(2, w);
    checkOrder<double>(2, w);
    checkOrder<float>(3, w);
    checkOrder<float>(4, w);
    checkOrder<float>(5, w);
    checkOrder<float>(6, w);
    checkOrder<double>(3, w);
    checkOrder<double>(4, w);
    checkOrder<double>(5, w);
    checkOrder<double>(6, w);
    // Puts the switch back so that later tests are not held to SSE. A failed ASSERT inside
    // checkOrder leaves only that function, so this line is still reached.
    simd::forceSse(false);
}

TEST_P(InvertLanes, GeneralOrdersEqualTheOneMatrixLoop) {
    const bool avx2 = GetParam();
    if (avx2 && !simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    simd::forceSse(!avx2);
    const char* w = avx2 ? "avx2" : "sse";
    checkOrder<float>(7, w);
    checkOrder<float>(8, w);
    checkOrder<double>(7, w);
    checkOrder<double>(9, w);
    simd::forceSse(false);
}

// ---- the general orders against an independent reference ------------------

// The inverse and determinant in long double by Gauss-Jordan elimination with
// partial pivoting.
long double referenceInverse(std::vector<long double> a, int n, std::vector<long double>& x) {
    x.assign(std::size_t(n * n), 0.0L);
    for (int i = 0; i < n; ++i) x[std::size_t(i * n + i)] = 1.0L;
    long double det = 1.0L;
    for (int j = 0; j < n; ++j) {
        int p = j;
        for (int i = j + 1; i < n; ++i)
            if (std::fabs(a[std::size_t(i * n + j)]) > std::fabs(a[std::size_t(p * n + j)])) p = i;
        if (p != j) {
            // Each row exchange flips the sign of the determinant; the product of the pivots gives
            // the rest.
            det = -det;
            for (int c = 0; c < n; ++c) {
                std::swap(a[std::size_t(j * n + c)], a[std::size_t(p * n + c)]);
                std::swap(x[std::size_t(j * n + c)], x[std::size_t(p * n + c)]);
            }
        }
        // Kept in a variable because the loop below turns this very element into 1 at c == j, and
        // the columns after it still need the old value.
        const long double piv = a[std::size_t(j * n + j)];
        det *= piv;
        for (int c = 0; c < n; ++c) {
            a[std::size_t(j * n + c)] /= piv;
            x[std::size_t(j * n + c)] /= piv;
        }
        for (int i = 0; i < n; ++i) {
            if (i == j) continue;
            // Saved for the same reason as the pivot: at c == j the subtraction clears this
            // element while later columns still need the factor.
            const long double f = a[std::size_t(i * n + j)];
            for (int c = 0; c < n; ++c) {
                a[std::size_t(i * n + c)] -= f * a[std::size_t(j * n + c)];
                x[std::size_t(i * n + c)] -= f * x[std::size_t(j * n + c)];
            }
        }
    }
    return det;
}

// Matrices users have: nearly diagonal, rows graded by powers of two,
// clustered entries about a diagonal, each scaled by 2^p. The inverses and
// determinants through the lanes agree with the reference to a few roundings
// (elementwise against each column's largest entry), and scaling by 2^p
// scales them exactly.
template <class T>
void againstReference(int n, const char* width) {
    std::mt19937_64 g(0x7e57 + n + sizeof(T));
    std::uniform_real_distribution<double> u(-1, 1);
    // Not a multiple of any group size: 19 leaves a tail of 3 after groups of 4 or 8, and of 1
    // after groups of 2.
    constexpr int count = 19;
    const int m = n * n, e = int(sizeof(T)), row = n * e, obj = m * e;
    // For float at order 7 this is 448 times epsilon, about 5.3e-5.
    const long double tol = 64.0L * n * std::numeric_limits<T>::epsilon();
    for (int shape = 0; shape < 3; ++shape) {
        std::vector<T> a(std::size_t(count * m)), scaled(a.size()), x(a.size()), xs(a.size());
        std::vector<int> p(count);
        for (int k = 0; k < count; ++k) {
            p[std::size_t(k)] = int(g() % 13) - 6;  // determinants and cofactors stay in range
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    T v = shape == 2 ? T(0.5 + 0.01 * u(g)) : T(u(g) * (shape == 0 ? 0.05 : 0.5));
                    if (i == j) v += T(shape == 2 ? n : 1 + (shape == 1 ? n : 0));
                    // Row i is scaled by 2^(3i - 10), so at order 7 the rows run from 2^-10 to
                    // 2^8.
                    if (shape == 1) v = std::ldexp(v, 3 * i - 10);
                    a[std::size_t(k * m + i * n + j)] = v;
                    scaled[std::size_t(k * m + i * n + j)] = std::ldexp(v, p[std::size_t(k)]);
                }
        }
        T buf[kMax * kMax + kMax];
        // The results go to x, not back into a, because the determinant calls and the reference
        // below still need the original matrices.
        ASSERT_EQ(Kernels<T>::ma(a.data(), obj, row, n, buf, x.data(), obj, row, count), qelOk);
        ASSERT_EQ(Kernels<T>::ma(scaled.data(), obj, row, n, buf, xs.data(), obj, row, count), qelOk);
        std::vector<T> det(count), dets(count);
        // The choice is made at compile time, since the branch for the other element type would
        // not accept these pointers.
        if constexpr (sizeof(T) == 4) {
            ASSERT_EQ(qelmDet_ma_32f(a.data(), obj, row, e, n, buf, det.data(), count), qelOk);
            ASSERT_EQ(qelmDet_ma_32f(scaled.data(), obj, row, e, n, buf, dets.data(), count), qelOk);
        } else {
            ASSERT_EQ(qelmDet_ma_64f(a.data(), obj, row, e, n, buf, det.data(), count), qelOk);
            ASSERT_EQ(qelmDet_ma_64f(scaled.data(), obj, row, e, n, buf, dets.data(), count), qelOk);
        }
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE(std::string(width) + " n=" + std::to_string(n) + " shape " + std::to_string(shape) +
                         " matrix " + std::to_string(k));
            std::vector<long double> al(static_cast<std::size_t>(m)), xr;
            for (int i = 0; i < m; ++i) al[std::size_t(i)] = a[std::size_t(k * m + i)];
            const long double dr = referenceInverse(al, n, xr);
            EXPECT_LE(std::fabs(det[std::size_t(k)] - dr), tol * std::fabs(dr));
            // Multiplying an n by n matrix by 2^p multiplies its determinant by 2^(np). Powers of
            // two change only exponents, so without overflow or underflow the pivots and roundings
            // are the same and equality can be exact.
            EXPECT_EQ(dets[std::size_t(k)], std::ldexp(det[std::size_t(k)], n * p[std::size_t(k)]));
            for (int j = 0; j < n; ++j) {
                // Scaling a row of the matrix by 2^s scales the matching column of the inverse by
                // 2^-s. In the graded shape the columns therefore differ widely in size, and one
                // bound for the whole inverse would let errors in the small columns pass.
                long double top = 0;
                for (int i = 0; i < n; ++i) top = std::max(top, std::fabs(xr[std::size_t(i * n + j)]));
                for (int i = 0; i < n; ++i) {
                    const std::size_t at = std::size_t(k * m + i * n + j);
                    ASSERT_LE(std::fabs(x[at] - xr[std::size_t(i * n + j)]), tol * top) << "entry " << i << "," << j;
                    ASSERT_EQ(xs[at], std::ldexp(x[at], -p[std::size_t(k)])) << "entry " << i << "," << j;
                }
            }
        }
    }
}

TEST_P(InvertLanes, GeneralOrdersAgainstTheReference) {
    const bool avx2 = GetParam();
    if (avx2 && !simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    simd::forceSse(!avx2);
    const char* w = avx2 ? "avx2" : "sse";
    for (int n : {7, 8, 9}) {
        againstReference<float>(n, w);
        againstReference<double>(n, w);
    }
    simd::forceSse(false);
}

// The order-2 one-matrix kernel against the general elimination at every
// element stride, in place and not, with both end tests: status, result and
// buffer bit for bit.
template <class T>
void checkTwo(bool lastPivot) {
    std::mt19937_64 g(0x2222 + sizeof(T) + lastPivot);
    const int e = int(sizeof(T));
    int failures = 0, cases = 0;
    for (int elem : {1, 2, 3})
        for (bool inPlace : {false, true})
            for (int kind = 0; kind < kKinds; ++kind)
                for (int rep = 0; rep < 40; ++rep) {
                    T m[kMax][kMax];
                    fill(Kind(kind), 2, g, m);
                    // Row stride in elements. At element stride 3 it is 7, so the entries lie at
                    // 0, 3, 7 and 10, inside the 16 elements, with marker values between them.
                    const int rs = 2 * elem + 1;
                    T a[16], b[16], bufA[16], bufB[16];
                    for (int i = 0; i < 16; ++i) a[i] = b[i] = bufA[i] = bufB[i] = T(-9.5) + T(i);
                    for (int i = 0; i < 2; ++i)
                        for (int j = 0; j < 2; ++j) a[i * rs + j * elem] = b[i * rs + j * elem] = m[i][j];
                    T da[16], db[16];
                    // Both separate destinations begin as copies of the input with its markers, so
                    // stores into the gaps show up. In the in-place runs they stay unused and a
                    // and b hold the results.
                    std::memcpy(da, a, sizeof da);
                    std::memcpy(db, a, sizeof db);
                    T* outA = inPlace ? a : da;
                    T* outB = inPlace ? b : db;
                    const QelResult sa = Kernels<T>::two(a, rs * e, elem * e, bufA, outA, rs * e, elem * e, lastPivot);
                    const QelResult sb =
                        Kernels<T>::general(b, rs * e, elem * e, 2, bufB, outB, rs * e, elem * e, lastPivot);
                    SCOPED_TRACE("kind " + std::to_string(kind) + " elem " + std::to_string(elem) +
                                 (inPlace ? " in place" : "") + (lastPivot ? " last pivot" : ""));
                    ASSERT_EQ(sa, sb);
                    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0);
                    ASSERT_EQ(std::memcmp(da, db, sizeof da), 0);
                    ASSERT_EQ(std::memcmp(bufA, bufB, sizeof bufA), 0);
                    failures += sa != qelOk;
                    ++cases;
                }
    // Keeps the comparison from becoming empty: some cases must fail and more than half must
    // succeed.
    EXPECT_GT(failures, cases / 20);
    EXPECT_LT(failures, cases / 2);
}

TEST(InvertTwo, OneMatrixEqualsTheGeneralPath) {
    checkTwo<float>(false);
    checkTwo<float>(true);
    checkTwo<double>(false);
    checkTwo<double>(true);
}

// Runs each InvertLanes test once per register width, with the width as the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Widths, InvertLanes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("avx2") : std::string("sse"); });

}  // namespace
