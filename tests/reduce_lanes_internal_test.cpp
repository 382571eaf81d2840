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
#include <string>
#include <vector>

#include "qelm.h"
#include "lane_widths.h"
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

// count matrices of order n in one block: element (i, j) of matrix k at
// k * obj + i * row + j * elem elements (object-pointer forms through a
// shuffled pointer array); det_ma of the form against det_m of each matrix.
template <class T>
void detCase(Form form, int n, int count, int kind, std::uint64_t seed, const std::string& what) {
    const bool gaps = form == Form::Gaps || form == Form::ObjectGaps;
    const int elem = gaps ? 2 : 1, row = n * elem + 1, obj = n * row + 3;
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

template <class T>
void detWidth(bool avx2) {
    const int lanes = (avx2 ? 32 : 16) / int(sizeof(T));
    for (int form = 0; form < 5; ++form)
        for (int n = 3; n <= 6; ++n)
            for (int kind = 0; kind < 4; ++kind)
                for (int count = 1; count <= 3 * lanes + lanes - 1; ++count)
                    detCase<T>(Form(form), n, count, kind, 0x77 + std::uint64_t(count * 131 + n * 7 + kind),
                               std::string(avx2 ? "avx2 " : "sse ") + (sizeof(T) == 4 ? "32f " : "64f ") +
                                   kFormNames[form] + " order " + std::to_string(n) + " kind " +
                                   std::to_string(kind) + " count " + std::to_string(count));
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

}  // namespace
