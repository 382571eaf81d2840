// The determinant lane groups against the one-matrix kernel, bit for bit, at
// both register widths: every array form, orders 3 to 6, counts from 1 to
// beyond three groups, values with ties, extreme magnitudes, infinities and
// NaNs of both signs. Each det_ma result must equal det_m on that matrix (a
// NaN matching any NaN).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "qelm.h"
#include "lane_widths.h"
#include "reduce/det_kernels.h"
#include "reduce_reference.h"
#include "scripted_core.h"
#include "simd.h"

namespace {

using namespace qel;

using qt::step;

template <class T>
T valueOf(int kind, std::uint64_t& s) {
    const double u = double(step(s) >> 11) * 0x1p-52 - 1.0;
    switch (kind) {
        case 0: return T(u * 4.0);
        case 1: return T(int(step(s) % 5) - 2);  // ties and exact zeros
        case 2: return T(std::ldexp(u, int(step(s) % (sizeof(T) == 4 ? 80 : 600)) - (sizeof(T) == 4 ? 40 : 300)));
        default: {
            switch (step(s) % 12) {
                case 0: return std::numeric_limits<T>::quiet_NaN();
                case 1: return -std::numeric_limits<T>::quiet_NaN();
                case 2: return std::numeric_limits<T>::infinity();
                case 3: return -std::numeric_limits<T>::infinity();
                case 4: return -T(0);
                default: return T(u);
            }
        }
    }
}

template <class T>
struct DetApi;
template <>
struct DetApi<float> {
    static constexpr auto m = qelmDet_m_32f;
    static constexpr auto mP = qelmDet_m_32f_P;
    static constexpr auto ma = qelmDet_ma_32f;
    static constexpr auto maL = qelmDet_ma_32f_L;
    static constexpr auto maP = qelmDet_ma_32f_P;
};
template <>
struct DetApi<double> {
    static constexpr auto m = qelmDet_m_64f;
    static constexpr auto mP = qelmDet_m_64f_P;
    static constexpr auto ma = qelmDet_ma_64f;
    static constexpr auto maL = qelmDet_ma_64f_L;
    static constexpr auto maP = qelmDet_ma_64f_P;
};

enum class Form { Contig, Gaps, Objects, ObjectGaps, Elements };
const char* const kFormNames[] = {"strided", "strided with element gaps", "object pointers",
                                  "object pointers with element gaps", "element pointers"};

// How the matrices of a block lie: gaps after each row and each matrix, rows
// packed with gaps after each matrix, or matrices packed one after another.
enum class Packing { Gaps, Rows, Dense };
const char* const kPackingNames[] = {"", " packed rows", " packed"};

// count matrices of order n in one block: element (i, j) of matrix k at
// k * obj + i * row + j * elem elements (object-pointer forms through a
// shuffled pointer array); det_ma of the form against det_m of each matrix.
template <class T>
void detCase(Form form, int n, int count, int kind, std::uint64_t seed, const std::string& what,
             Packing packing = Packing::Gaps) {
    const bool gaps = form == Form::Gaps || form == Form::ObjectGaps;
    const int elem = gaps ? 2 : 1, row = n * elem + (packing == Packing::Gaps ? 1 : 0),
              obj = n * row + (packing == Packing::Dense ? 0 : 3);
    std::vector<T> mem(std::size_t(obj * count + 8));
    std::uint64_t s = seed;
    for (auto& v : mem) v = valueOf<T>(kind, s);
    std::vector<int> slot(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) slot[std::size_t(k)] = k;
    for (int k = count - 1; k > 0; --k) std::swap(slot[std::size_t(k)], slot[step(s) % std::size_t(k + 1)]);
    std::vector<const T*> objects;
    for (int k = 0; k < count; ++k) objects.push_back(mem.data() + slot[std::size_t(k)] * obj);
    std::vector<const T*> elements;  // element e of matrix k at elements[e] + k * obj
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) elements.push_back(mem.data() + i * row + j * elem);
    const int e = int(sizeof(T));
    T buffer[64];
    std::vector<T> got(std::size_t(count) + 1, T(-1)), want(got);
    QelResult st = qelOk;
    switch (form) {
        case Form::Contig:
        case Form::Gaps: st = DetApi<T>::ma(mem.data(), obj * e, row * e, elem * e, n, buffer, got.data(), count); break;
        case Form::Objects:
        case Form::ObjectGaps:
            st = DetApi<T>::maL(objects.data(), 0, row * e, elem * e, n, buffer, got.data(), count);
            break;
        case Form::Elements: st = DetApi<T>::maP(elements.data(), 0, obj * e, n, buffer, got.data(), count); break;
    }
    ASSERT_EQ(st, qelOk) << what;
    for (int k = 0; k < count; ++k) {
        if (form == Form::Elements) {
            ASSERT_EQ(DetApi<T>::mP(elements.data(), k * obj * e, n, buffer, &want[std::size_t(k)]), qelOk);
        } else {
            const T* m = form == Form::Contig || form == Form::Gaps ? mem.data() + k * obj : objects[std::size_t(k)];
            ASSERT_EQ(DetApi<T>::m(m, row * e, elem * e, n, buffer, &want[std::size_t(k)]), qelOk);
        }
    }
    // Bit for bit; a NaN matches any NaN (which NaN comes through where two
    // meet follows the compiler's operand order).
    for (int k = 0; k <= count; ++k) {
        const T g = got[std::size_t(k)], w = want[std::size_t(k)];
        ASSERT_TRUE(std::memcmp(&g, &w, sizeof(T)) == 0 || (std::isnan(g) && std::isnan(w)))
            << what << ": matrix " << k << " " << g << " vs " << w;
    }
}

// Order 3 also with packed rows and packed matrices (their own loads), and
// at counts past a range-test run of either width.
template <class T>
void detWidth(bool avx2) {
    const int lanes = (avx2 ? 32 : 16) / int(sizeof(T));
    for (int form = 0; form < 5; ++form)
        for (int n = 3; n <= 6; ++n)
            for (int p = 0; p < (n == 3 ? 3 : 1); ++p)
                for (int kind = 0; kind < 4; ++kind) {
                    auto one = [&](int count) {
                        detCase<T>(Form(form), n, count, kind, 0x77 + std::uint64_t(count * 131 + n * 7 + kind),
                                   std::string(avx2 ? "avx2 " : "sse ") + (sizeof(T) == 4 ? "32f " : "64f ") +
                                       kFormNames[form] + kPackingNames[p] + " order " + std::to_string(n) +
                                       " kind " + std::to_string(kind) + " count " + std::to_string(count),
                                   Packing(p));
                    };
                    for (int count = 1; count <= 3 * lanes + lanes - 1; ++count) one(count);
                    if (n == 3) one(1029);
                }
}

TEST(DetLanes, ArrayEqualsOneMatrixAtBothWidths) {
    for (bool avx2 : {false, true}) {
        if (avx2 && !simd::hasAvx2()) {
            std::printf("no AVX2 on this processor: that width not reached\n");
            continue;
        }
        simd::forceSse(!avx2);
        detWidth<float>(avx2);
        detWidth<double>(avx2);
        simd::forceSse(false);
    }
}

// Split over threads, at both widths: the same determinants as one thread.
TEST(DetLanes, SplitEqualsOneThread) {
    constexpr int n = 4, count = 5003;  // order * count above the limit
    std::vector<float> a(std::size_t(count * n * n));
    std::uint64_t s = 5;
    for (auto& v : a) v = valueOf<float>(3, s);
    for (bool avx2 : {false, true}) {
        if (avx2 && !simd::hasAvx2()) continue;
        simd::forceSse(!avx2);
        std::vector<float> one(static_cast<std::size_t>(count)), many(one.size());
        float buffer[32];
        {
            qt::core::ScopedThreads t(1);
            ASSERT_EQ(qelmDet_ma_32f(a.data(), n * n * 4, n * 4, 4, n, buffer, one.data(), count), qelOk);
        }
        {
            qt::core::ScopedThreads t(3);
            ASSERT_EQ(qelmDet_ma_32f(a.data(), n * n * 4, n * 4, 4, n, buffer, many.data(), count), qelOk);
        }
        EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(float)), 0) << (avx2 ? "avx2" : "sse");
        simd::forceSse(false);
    }
}

// ---- integer matrices with rows and columns scaled by powers of two -----------

// The exact determinant of a small integer matrix (fraction-free
// elimination, every quotient exact).
long long exactDet(std::vector<long long> a, int n) {
    long long prev = 1, sign = 1;
    for (int k = 0; k + 1 < n; ++k) {
        if (a[k * n + k] == 0) {
            int p = k + 1;
            while (p < n && a[p * n + k] == 0) ++p;
            if (p == n) return 0;
            for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[p * n + j]);
            sign = -sign;
        }
        for (int i = k + 1; i < n; ++i)
            for (int j = k + 1; j < n; ++j) a[i * n + j] = (a[i * n + j] * a[k * n + k] - a[i * n + k] * a[k * n + j]) / prev;
        prev = a[k * n + k];
    }
    return sign * a[(n - 1) * n + n - 1];
}

// One matrix: entries b(i, j) in -3 .. 3 (a quarter with a repeated row, so
// singular) times 2^(r(i) + c(j)), every entry in the normal range; D the
// determinant of b, so 2^total * D that of the matrix.
template <class T>
struct ScaledInts {
    std::vector<T> a;
    long long D = 0;
    int total = 0;
};

template <class T>
bool drawScaled(int n, int range, std::uint64_t& s, ScaledInts<T>& m) {
    std::vector<long long> b(std::size_t(n * n));
    for (auto& x : b) x = (long long)(step(s) % 7) - 3;
    if (n > 1 && step(s) % 4 == 0) {
        const int i = int(step(s) % unsigned(n)), k = (i + 1) % n;
        for (int j = 0; j < n; ++j) b[std::size_t(k * n + j)] = b[std::size_t(i * n + j)];
    }
    std::vector<int> r(static_cast<std::size_t>(n)), c(static_cast<std::size_t>(n));
    const int e = 1 + int(step(s) % unsigned(range));
    for (auto& x : r) x = int(step(s) % unsigned(2 * e + 1)) - e;
    for (auto& x : c) x = int(step(s) % unsigned(2 * e + 1)) - e;
    m.a.assign(std::size_t(n * n), T(0));
    m.total = 0;
    for (int i = 0; i < n; ++i) {
        m.total += r[std::size_t(i)] + c[std::size_t(i)];
        for (int j = 0; j < n; ++j) {
            const long long v = b[std::size_t(i * n + j)];
            if (v == 0) continue;
            const int x = r[std::size_t(i)] + c[std::size_t(j)];
            if (x < std::numeric_limits<T>::min_exponent || x > std::numeric_limits<T>::max_exponent - 3) return false;
            m.a[std::size_t(i * n + j)] = std::ldexp(T(v), x);
        }
    }
    m.D = exactDet(b, n);
    return true;
}

// Every array form at both widths gives each matrix the one-matrix bits (a
// NaN matching any NaN); the one difference is the array elimination's
// finish of a matrix found singular before its last step, a zero of the
// last element's and the partial product's sign (or a NaN), where one
// matrix gives +0.0. Where the determinant is representable the orders 1 to
// 6 give it to a few roundings and the elimination orders never give 0.
template <class T>
void scaledIntegers(int n, const qt::Width& w) {
    // Orders 1 and 2 over the whole exponent range, where a pivot can fall
    // below the threshold on a representable determinant; the others where
    // scaling each row and column by its largest entry brings every
    // determinant back into the range.
    const bool wide = n <= 2;
    const int count = wide ? 3000 : 150, e = int(sizeof(T));
    const int range = wide ? std::numeric_limits<T>::max_exponent - 2 : sizeof(T) == 4 ? 30 : 200;
    std::uint64_t s = 0x5eed + std::uint64_t(n * 977 + e);
    std::vector<ScaledInts<T>> ms;
    while (int(ms.size()) < count) {
        ScaledInts<T> m;
        if (drawScaled<T>(n, range, s, m)) ms.push_back(std::move(m));
    }
    const T thr = T(2.0 * n * n * n) * std::numeric_limits<T>::min();
    for (int elem : {1, 2}) {
        const int row = n * elem, obj = n * row;
        std::vector<T> mem(std::size_t(obj * count));
        std::vector<const T*> objects, elements;
        for (int k = 0; k < count; ++k) {
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) mem[std::size_t(k * obj + i * row + j * elem)] = ms[std::size_t(k)].a[std::size_t(i * n + j)];
            objects.push_back(mem.data() + (count - 1 - k) * obj);
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) elements.push_back(mem.data() + i * row + j * elem);
        const std::size_t cnt = static_cast<std::size_t>(count);
        std::vector<T> buffer(static_cast<std::size_t>(n * n + n)), arr(cnt), arrL(cnt), arrP(cnt);
        ASSERT_EQ(DetApi<T>::ma(mem.data(), obj * e, row * e, elem * e, n, buffer.data(), arr.data(), count), qelOk);
        ASSERT_EQ(DetApi<T>::maL(objects.data(), 0, row * e, elem * e, n, buffer.data(), arrL.data(), count), qelOk);
        if (elem == 1)
            ASSERT_EQ(DetApi<T>::maP(elements.data(), 0, obj * e, n, buffer.data(), arrP.data(), count), qelOk);
        for (int k = 0; k < count; ++k) {
            const ScaledInts<T>& m = ms[std::size_t(k)];
            const std::string what = std::string(w.name) + (e == 4 ? " 32f" : " 64f") + " order " + std::to_string(n) +
                                     " element stride " + std::to_string(elem) + " matrix " + std::to_string(k);
            T d = T(-1), dP = T(-1);
            ASSERT_EQ(DetApi<T>::m(mem.data() + k * obj, row * e, elem * e, n, buffer.data(), &d), qelOk);
            const auto agrees = [&](T got) {
                if (std::memcmp(&got, &d, sizeof(T)) == 0 || (std::isnan(got) && std::isnan(d))) return true;
                if ((n >= 3 && n <= 6) || !(d == T(0) && !std::signbit(d)))
                    return false;
                const T parts = qt::ref::detGeneral<T>([&](int i, int j) { return m.a[std::size_t(i * n + j)]; }, n, true);
                return (got == T(0) || std::isnan(got)) &&
                       (std::memcmp(&got, &parts, sizeof(T)) == 0 || (std::isnan(got) && std::isnan(parts)));
            };
            EXPECT_TRUE(agrees(arr[std::size_t(k)])) << what << ": " << arr[std::size_t(k)] << " vs " << d;
            EXPECT_TRUE(agrees(arrL[std::size_t(count - 1 - k)])) << what << " (object pointers)";
            if (elem == 1) {
                ASSERT_EQ(DetApi<T>::mP(elements.data(), k * obj * e, n, buffer.data(), &dP), qelOk);
                EXPECT_EQ(std::memcmp(&dP, &d, sizeof(T)), 0) << what << " (element pointers)";
                EXPECT_TRUE(agrees(arrP[std::size_t(k)])) << what << " (element pointers)";
            }
            const long double want = std::ldexp((long double)m.D, m.total);
            if (m.D == 0 || !(std::fabs(want) > 16 * thr && std::fabs(want) < std::numeric_limits<T>::max() / 16)) continue;
            if (n <= 6)
                EXPECT_LE(std::fabs((long double)d - want), 4 * n * std::numeric_limits<T>::epsilon() * std::fabs(want))
                    << what << ": " << d << " for " << (double)want;
            else
                EXPECT_NE(d, T(0)) << what << ": zero for " << (double)want;
        }
    }
}

TEST(DetScaled, IntegerMatricesAtBothWidths) {
    for (const qt::Width& w : qt::kWidths)
        for (int n = 1; n <= 8; ++n)
            qt::atWidth(w, [&] {
                scaledIntegers<float>(n, w);
                scaledIntegers<double>(n, w);
            });
}


// The objects of inOrder in a shuffled pointer array, and the element
// pointers of the first matrix (element (i, j) at mem + i * row + j * elem).
template <class T>
void pointersOf(const std::vector<const T*>& inOrder, const T* mem, int n, int row, int elem, std::uint64_t& s,
                std::vector<const T*>& objects, std::vector<const T*>& elements) {
    objects = inOrder;
    for (std::size_t k = objects.size(); k-- > 1;) std::swap(objects[k], objects[step(s) % (k + 1)]);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) elements.push_back(mem + i * row + j * elem);
}

// ---- order 2: the lane runs against the elimination loop ---------------------

// Kinds of 2x2 matrices beyond valueOf's: graded, nearly and exactly
// singular, scaled by powers of two, a pivot column below the threshold.
template <class T>
void fillTwo(int kind, std::uint64_t& s, T (&a)[4]) {
    const int big = sizeof(T) == 4 ? 126 : 1022;
    for (T& x : a) x = valueOf<T>(kind < 4 ? kind : 0, s);
    const int e = int(step(s) % unsigned(2 * big)) - big;
    switch (kind) {
        case 4:  // rows far apart in scale
            a[0] = std::ldexp(a[0], e / 2);
            a[1] = std::ldexp(a[1], e / 2);
            break;
        case 5:  // exactly singular, or one rounding from it
            a[2] = a[0] * T(3);
            a[3] = a[1] * T(3);
            if (step(s) & 1) a[3] = std::nextafter(a[3], T(0));
            break;
        case 6:  // the whole matrix by 2^e, from the threshold to overflow
            for (T& x : a) x = std::ldexp(x, e);
            break;
        case 7:  // a first column below the threshold, zero or not
            a[0] = std::ldexp(a[0], -big - 2);
            a[2] = (step(s) & 1) ? T(0) : std::ldexp(a[2], -big);
            if (step(s) % 3 == 0) a[1] = T(0);
            break;
        default: break;
    }
}

// Det_ma of order 2 in every array form against the elimination loop over
// the same matrices: every determinant and the buffer bit for bit, counts
// across several runs of the lanes and past one range test, kinds mixed
// within a run; rows and matrices with gaps after them or packed.
template <class T>
void detTwo(Form form, int count, int kind, std::uint64_t seed, const std::string& what, bool packed = false) {
    const bool gaps = form == Form::Gaps || form == Form::ObjectGaps;
    const int n = 2, elem = gaps ? 2 : 1, row = n * elem + (packed ? 0 : 1), obj = n * row + (packed ? 0 : 3),
              e = int(sizeof(T));
    std::vector<T> mem(std::size_t(obj * count + 8), T(0));
    std::uint64_t s = seed;
    std::vector<const T*> objects, inOrder;
    for (int k = 0; k < count; ++k) {
        T a[4];
        fillTwo<T>(kind == 8 ? int(step(s) % 8) : kind, s, a);
        for (int i = 0; i < 4; ++i) mem[std::size_t(k * obj + (i / 2) * row + (i % 2) * elem)] = a[i];
        inOrder.push_back(mem.data() + k * obj);
    }
    std::vector<const T*> elements;
    pointersOf(inOrder, mem.data(), n, row, elem, s, objects, elements);
    T bufGot[16], bufWant[16];
    for (int i = 0; i < 16; ++i) bufGot[i] = bufWant[i] = T(-5.5) - T(i);
    std::vector<T> got(std::size_t(count) + 1, T(-1)), want(got);
    QelResult st = qelOk;
    const bool listed = form == Form::Objects || form == Form::ObjectGaps;
    switch (form) {
        case Form::Contig:
        case Form::Gaps: st = DetApi<T>::ma(mem.data(), obj * e, row * e, elem * e, n, bufGot, got.data(), count); break;
        case Form::Objects:
        case Form::ObjectGaps: st = DetApi<T>::maL(objects.data(), 0, row * e, elem * e, n, bufGot, got.data(), count); break;
        case Form::Elements: st = DetApi<T>::maP(elements.data(), 0, obj * e, n, bufGot, got.data(), count); break;
    }
    ASSERT_EQ(st, qelOk) << what;
    reduce::detEliminationLoop<T>(listed ? objects.data() : inOrder.data(), row * e, elem * e, n, bufWant, want.data(),
                                  count);
    ASSERT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(T)), 0) << what;
    // The buffer likewise, a NaN matching any NaN (which one the elimination
    // leaves where two meet follows the compiler's operand order); the row
    // indices exactly.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(std::memcmp(&bufGot[i], &bufWant[i], sizeof(T)) == 0 ||
                    (std::isnan(bufGot[i]) && std::isnan(bufWant[i])))
            << what << " (buffer element " << i << ")";
    ASSERT_EQ(std::memcmp(bufGot + 4, bufWant + 4, sizeof bufGot - 4 * sizeof(T)), 0) << what << " (buffer)";
}

TEST(DetTwoLanes, EqualTheEliminationLoopAtBothWidths) {
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            for (int form = 0; form < 5; ++form)
                for (int kind = 0; kind <= 8; ++kind)
                    for (int count : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 33, 64, 67, 291})
                        for (bool packed : {false, true}) {
                            const std::string what = std::string(w.name) + " " + kFormNames[form] +
                                                     (packed ? " packed" : "") + " kind " + std::to_string(kind) +
                                                     " count " + std::to_string(count);
                            const std::uint64_t seed = 0x2a + std::uint64_t(count * 977 + kind * 31 + form);
                            detTwo<float>(Form(form), count, kind, seed, "32f " + what, packed);
                            detTwo<double>(Form(form), count, kind, seed, "64f " + what, packed);
                        }
        });
}

// ---- orders from 7: the lane groups against the elimination loop -------------

// Det_ma of order n in every array form against the elimination loop over
// the same matrices, as detTwo: kinds 0-3 of valueOf, rows far apart in scale,
// a matrix scaled by 2^e, a repeated row (singular) or one rounding from it,
// nearly diagonal, and all of them mixed within a group.
template <class T>
void detElim(Form form, int n, int count, int kind, std::uint64_t seed, const std::string& what) {
    const bool gaps = form == Form::Gaps || form == Form::ObjectGaps;
    const int elem = gaps ? 2 : 1, row = n * elem + 1, obj = n * row + 3, e = int(sizeof(T));
    const int big = sizeof(T) == 4 ? 126 : 1022;
    std::vector<T> mem(std::size_t(obj * count + 8), T(0));
    std::uint64_t s = seed;
    std::vector<const T*> objects, inOrder;
    for (int k = 0; k < count; ++k) {
        const int kk = kind == 8 ? int(step(s) % 8) : kind;
        std::vector<T> a(std::size_t(n * n));
        for (T& x : a) x = valueOf<T>(kk < 4 ? kk : 0, s);
        const int x = int(step(s) % unsigned(2 * big)) - big;
        switch (kk) {
            case 4:
                for (int j = 0; j < n; ++j) a[std::size_t(j)] = std::ldexp(a[std::size_t(j)], x / 2);
                break;
            case 5:
                for (T& v : a) v = std::ldexp(v, x / n);
                break;
            case 6:
                for (int j = 0; j < n; ++j) a[std::size_t((n - 1) * n + j)] = a[std::size_t(j)] * T(2);
                if (step(s) & 1) a[std::size_t(n * n - 1)] = std::nextafter(a[std::size_t(n * n - 1)], T(0));
                break;
            case 7:
                for (int i = 0; i < n; ++i) a[std::size_t(i * n + i)] += T(4) * T(n);
                break;
            default: break;
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) mem[std::size_t(k * obj + i * row + j * elem)] = a[std::size_t(i * n + j)];
        inOrder.push_back(mem.data() + k * obj);
    }
    std::vector<const T*> elements;
    pointersOf(inOrder, mem.data(), n, row, elem, s, objects, elements);
    const std::size_t nb = std::size_t(n * n + n);
    std::vector<T> bufGot(nb), bufWant(nb);
    for (std::size_t i = 0; i < nb; ++i) bufGot[i] = bufWant[i] = T(-5.5) - T(i);
    std::vector<T> got(std::size_t(count) + 1, T(-1)), want(got);
    QelResult st = qelOk;
    const bool listed = form == Form::Objects || form == Form::ObjectGaps;
    switch (form) {
        case Form::Contig:
        case Form::Gaps:
            st = DetApi<T>::ma(mem.data(), obj * e, row * e, elem * e, n, bufGot.data(), got.data(), count);
            break;
        case Form::Objects:
        case Form::ObjectGaps:
            st = DetApi<T>::maL(objects.data(), 0, row * e, elem * e, n, bufGot.data(), got.data(), count);
            break;
        case Form::Elements:
            st = DetApi<T>::maP(elements.data(), 0, obj * e, n, bufGot.data(), got.data(), count);
            break;
    }
    ASSERT_EQ(st, qelOk) << what;
    if (form == Form::Elements) {
        // the loop over element pointers: one matrix at a time through the same export
        for (int k = 0; k < count; ++k)
            ASSERT_EQ(DetApi<T>::maP(elements.data(), k * obj * e, obj * e, n, bufWant.data(), &want[std::size_t(k)], 1),
                      qelOk);
    } else {
        reduce::detEliminationLoop<T>(listed ? objects.data() : inOrder.data(), row * e, elem * e, n, bufWant.data(),
                                      want.data(), count);
    }
    for (int k = 0; k <= count; ++k) {
        const T g = got[std::size_t(k)], w = want[std::size_t(k)];
        ASSERT_TRUE(std::memcmp(&g, &w, sizeof(T)) == 0 || (std::isnan(g) && std::isnan(w)))
            << what << ": matrix " << k << " " << g << " vs " << w;
    }
    for (int i = 0; i < n * n; ++i)
        ASSERT_TRUE(std::memcmp(&bufGot[std::size_t(i)], &bufWant[std::size_t(i)], sizeof(T)) == 0 ||
                    (std::isnan(bufGot[std::size_t(i)]) && std::isnan(bufWant[std::size_t(i)])))
            << what << " (buffer element " << i << ")";
    ASSERT_EQ(std::memcmp(bufGot.data() + n * n, bufWant.data() + n * n, std::size_t(n) * sizeof(T)), 0)
        << what << " (buffer)";
}

TEST(DetElimLanes, EqualTheEliminationLoopAtBothWidths) {
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            for (int form = 0; form < 5; ++form)
                for (int n : {7, 8, 12})
                    for (int kind = 0; kind <= 8; ++kind)
                        for (int count : {1, 2, 3, 5, 8, 9, 10, 17, 19}) {
                            const std::string what = std::string(w.name) + " " + kFormNames[form] + " order " +
                                                     std::to_string(n) + " kind " + std::to_string(kind) +
                                                     " count " + std::to_string(count);
                            const std::uint64_t seed = 0x3b + std::uint64_t(count * 977 + kind * 31 + form + n * 7);
                            detElim<float>(Form(form), n, count, kind, seed, "32f " + what);
                            detElim<double>(Form(form), n, count, kind, seed, "64f " + what);
                        }
        });
}

}  // namespace
