// The fixed orders 3 to 6 of the array products give the same bytes at both
// register widths: every group (mam..tta), dense rows as strided arrays and
// through object lists, a shared operand, data with NaNs of distinct
// payloads, infinities and signed zeros (a NaN for a NaN: which payload
// comes through where two meet is left open). Row strides with a pad and an odd
// base put rows and objects off every alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "lane_widths.h"
#include "qelm.h"

namespace {

template <class T>
struct Fns;
#define QT_FNS(T, tn)                                                                                   \
    template <>                                                                                         \
    struct Fns<T> {                                                                                     \
        using S2 = QelResult (*)(const T*, int, int, int, int, int, const T*, int, int, int, int, int, \
                                 T*, int, int, int, int);                                               \
        using L2 = QelResult (*)(const T* const*, int, int, int, int, int, const T* const*, int, int,  \
                                 int, int, int, T* const*, int, int, int, int);                         \
        using SA = QelResult (*)(const T*, int, int, int, int, int, const T*, int, int, int, int, T*,  \
                                 int, int, int, int);                                                   \
        using LA = QelResult (*)(const T* const*, int, int, int, int, int, const T*, int, int, int,    \
                                 int, T* const*, int, int, int, int);                                   \
        using SM = QelResult (*)(const T*, int, int, int, int, const T*, int, int, int, int, int, T*,  \
                                 int, int, int, int);                                                   \
        using LM = QelResult (*)(const T*, int, int, int, int, const T* const*, int, int, int, int,    \
                                 int, T* const*, int, int, int, int);                                   \
        static constexpr SA mam[4] = {qelmMul_mam_##tn, qelmMul_mat_##tn, qelmMul_tam_##tn,             \
                                      qelmMul_tat_##tn};                                                \
        static constexpr LA mamL[4] = {qelmMul_mam_##tn##_L, qelmMul_mat_##tn##_L, qelmMul_tam_##tn##_L, \
                                       qelmMul_tat_##tn##_L};                                           \
        static constexpr S2 mama[4] = {qelmMul_mama_##tn, qelmMul_mata_##tn, qelmMul_tama_##tn,         \
                                       qelmMul_tata_##tn};                                              \
        static constexpr L2 mamaL[4] = {qelmMul_mama_##tn##_L, qelmMul_mata_##tn##_L,                   \
                                        qelmMul_tama_##tn##_L, qelmMul_tata_##tn##_L};                  \
        static constexpr SM mma[4] = {qelmMul_mma_##tn, qelmMul_mta_##tn, qelmMul_tma_##tn,             \
                                      qelmMul_tta_##tn};                                                \
        static constexpr LM mmaL[4] = {qelmMul_mma_##tn##_L, qelmMul_mta_##tn##_L, qelmMul_tma_##tn##_L, \
                                       qelmMul_tta_##tn##_L};                                           \
    };
QT_FNS(float, 32f)
QT_FNS(double, 64f)
#undef QT_FNS

const char* const kGroups[3][4] = {
    {"mam", "mat", "tam", "tat"}, {"mama", "mata", "tama", "tata"}, {"mma", "mta", "tma", "tta"}};

// A value of kind d at random: plain, or with NaNs of distinct payloads,
// infinities and zeros of both signs among them.
template <class T>
T valueOf(std::mt19937& g, int d) {
    std::uniform_real_distribution<T> u(-2, 2);
    const int r = int(g() % 16);
    if (d == 0 || r > 5) return u(g);
    if (r == 0) return T(0);
    if (r == 1) return -T(0);
    if (r == 2) return (g() & 1) ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
    T v = std::numeric_limits<T>::quiet_NaN();
    using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    U bits;
    std::memcpy(&bits, &v, sizeof v);
    bits |= U(g() % 4096 + 1) | (U(g() & 1) << (8 * sizeof(T) - 1));
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// count objects of order s, rows padded to s + pad elements, each object
// its own allocation reached through a list (listed) and all of them in one
// array for the strided form.
template <class T>
struct Objects {
    int s, rowElems, objElems, count;
    std::vector<T> mem;
    std::vector<T*> list;
    Objects(int s_, int pad, int n, std::mt19937& g, int d)
        : s(s_), rowElems(s_ + pad), objElems(s_ * (s_ + pad) + 1), count(n), mem(std::size_t(objElems) * n + 1) {
        for (T& v : mem) v = valueOf<T>(g, d);
        for (int k = 0; k < n; ++k) list.push_back(mem.data() + 1 + std::size_t(k) * objElems);
        std::shuffle(list.begin(), list.end(), g);
    }
    T* base() { return mem.data() + 1; }
    int rs() const { return rowElems * int(sizeof(T)); }
    int os() const { return objElems * int(sizeof(T)); }
};

// The destination bytes of one call at one width.
template <class T>
std::vector<T> run(int group, int pair, bool listed, int s, int pad, int count, unsigned seed, int d) {
    std::mt19937 g(seed);
    Objects<T> a(s, pad, count, g, d), b(s, pad, count, g, d), dst(s, pad, count, g, 0);
    const int e = sizeof(T);
    QelResult st = qelOk;
    using F = Fns<T>;
    if (group == 0 && !listed)
        st = F::mam[pair](a.base(), a.os(), a.rs(), e, s, s, b.base(), b.rs(), e, s, s, dst.base(), dst.os(), dst.rs(), e, count);
    else if (group == 0)
        st = F::mamL[pair](a.list.data(), 0, a.rs(), e, s, s, b.base(), b.rs(), e, s, s, dst.list.data(), 0, dst.rs(), e, count);
    else if (group == 1 && !listed)
        st = F::mama[pair](a.base(), a.os(), a.rs(), e, s, s, b.base(), b.os(), b.rs(), e, s, s, dst.base(), dst.os(), dst.rs(), e, count);
    else if (group == 1)
        st = F::mamaL[pair](a.list.data(), 0, a.rs(), e, s, s, b.list.data(), 0, b.rs(), e, s, s, dst.list.data(), 0, dst.rs(), e, count);
    else if (!listed)
        st = F::mma[pair](a.base(), a.rs(), e, s, s, b.base(), b.os(), b.rs(), e, s, s, dst.base(), dst.os(), dst.rs(), e, count);
    else
        st = F::mmaL[pair](a.base(), a.rs(), e, s, s, b.list.data(), 0, b.rs(), e, s, s, dst.list.data(), 0, dst.rs(), e, count);
    EXPECT_EQ(st, qelOk);
    return dst.mem;
}

// Equal bytes, or NaN in both: where two NaNs meet in a sum, which payload
// comes through is the operand order each width's code takes.
template <class T>
bool sameUpToPayloads(const std::vector<T>& x, const std::vector<T>& y) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::memcmp(&x[i], &y[i], sizeof(T)) != 0 && !(std::isnan(x[i]) && std::isnan(y[i]))) return false;
    return true;
}

template <class T>
class MulMatArraysFixed : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MulMatArraysFixed, Types);

TYPED_TEST(MulMatArraysFixed, BothWidthsGiveTheSameBytes) {
    using T = TypeParam;
    if (!qel::simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    unsigned seed = 7, failures = 0;
    for (int group = 0; group < 3; ++group)
        for (int pair = 0; pair < 4; ++pair)
            for (bool listed : {false, true})
                for (int s = 3; s <= 6; ++s)
                    for (int pad : {0, 1})
                        for (int count : {1, 2, 5})
                            for (int d = 0; d < 2; ++d) {
                                ++seed;
                                std::vector<T> w[2];
                                for (int i = 0; i < 2; ++i)
                                    qt::atWidth(qt::kWidths[i], [&] { w[i] = run<T>(group, pair, listed, s, pad, count, seed, d); });
                                if (!sameUpToPayloads(w[0], w[1]) && ++failures <= 10)
                                    ADD_FAILURE() << kGroups[group][pair] << (listed ? "_L" : "") << " order " << s
                                                  << " pad " << pad << " count " << count << (d ? " with NaNs" : "");
                            }
    if (failures > 10) ADD_FAILURE() << failures << " cases differ in all";
}

}  // namespace
