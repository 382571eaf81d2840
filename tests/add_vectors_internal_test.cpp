// The vector-addition kernels and drivers called directly: an empty or
// negative length or count writes nothing, whatever the kernel. Single-vector
// kernels have no count and are tried with lengths only. Dense runs give the
// same bits at both register widths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "elementwise/vectors.h"
#include "operand.h"
#include "scripted_core.h"

namespace {

using namespace qel;
using namespace qel::addv;

// Sources and destinations for any kernel: strided buffers and pointer arrays
// into them, the destination filled with a pattern that must survive.
template <class T>
struct Buffers {
    static constexpr int kElems = 256;
    std::vector<T> src = std::vector<T>(kElems, T(1.5)), dst = std::vector<T>(kElems, T(-7));
    std::vector<const T*> sp;
    std::vector<T*> dp;
    Buffers() {
        for (int i = 0; i < 16; ++i) {
            sp.push_back(src.data() + 8 * i);
            dp.push_back(dst.data() + 8 * i);
        }
    }
    bool dstUntouched() const {
        for (T v : dst)
            if (!qt::sameBits(v, T(-7))) return false;
        return true;
    }
};

// The views of a call as its group's take() forms them, then given sizes
// that no entry function passes on: the kernels are called directly.
template <class Shape, Form F, class... A>
auto callOf(int len, int count, A... a) {
    auto c = Shape::take(kForm<F>, a..., 1, 1).call;
    c.len = len;
    c.n = count;
    return c;
}

// Runs one call's kernel on this thread, or through the parallel split.
template <class C>
void run(C c, bool contiguous, bool split) {
    c.unit = contiguous && c.unit;
    if (split) (void)drive<VecKernel<OpAdd>>(c);
    else (void)VecKernel<OpAdd>::run(c);
}

template <class T>
void emptyCallsWriteNothing() {
    constexpr int e = sizeof(T), o = 8 * e;
    Buffers<T> b;
    const T* s = b.src.data();
    T* d = b.dst.data();
    const T* const* sp = b.sp.data();
    T* const* dp = b.dp.data();
    const T v = T(2);
    using K = std::function<void(int len, int count, bool contiguous, bool split)>;
    const std::vector<std::pair<const char*, K>> kernels = {
        {"vac", [&](int l, int n, bool c, bool p) { run(callOf<Vac<T>, Form::S>(l, n, s, o, e, v, d, o, e), c, p); }},
        {"vac_L", [&](int l, int n, bool c, bool p) { run(callOf<Vac<T>, Form::L>(l, n, sp, 0, e, v, dp, 0, e), c, p); }},
        {"vac_P", [&](int l, int n, bool c, bool p) { run(callOf<Vac<T>, Form::P>(l, n, sp, 0, e, v, dp, 0, e), c, p); }},
        {"vaca", [&](int l, int n, bool c, bool p) { run(callOf<Vaca<T>, Form::S>(l, n, s, o, e, s, e, d, o, e), c, p); }},
        {"vaca_L", [&](int l, int n, bool c, bool p) { run(callOf<Vaca<T>, Form::L>(l, n, sp, 0, e, sp, 0, dp, 0, e), c, p); }},
        {"vaca_P", [&](int l, int n, bool c, bool p) { run(callOf<Vaca<T>, Form::P>(l, n, sp, 0, e, s, e, dp, 0, e), c, p); }},
        {"vca", [&](int l, int n, bool c, bool p) { run(callOf<Vca<T>, Form::S>(l, n, s, e, s, e, d, o, e), c, p); }},
        {"vca_L", [&](int l, int n, bool c, bool p) { run(callOf<Vca<T>, Form::L>(l, n, s, e, sp, 0, dp, 0, e), c, p); }},
        {"vca_P", [&](int l, int n, bool c, bool p) { run(callOf<Vca<T>, Form::P>(l, n, sp, 0, s, e, dp, 0, e), c, p); }},
        {"vav", [&](int l, int n, bool c, bool p) { run(callOf<Vav<T>, Form::S>(l, n, s, o, e, s, e, d, o, e), c, p); }},
        {"vav_L", [&](int l, int n, bool c, bool p) { run(callOf<Vav<T>, Form::L>(l, n, sp, 0, e, s, e, dp, 0, e), c, p); }},
        {"vav_P", [&](int l, int n, bool c, bool p) { run(callOf<Vav<T>, Form::P>(l, n, sp, 0, e, sp, 0, dp, 0, e), c, p); }},
        {"vava", [&](int l, int n, bool c, bool p) { run(callOf<Vava<T>, Form::S>(l, n, s, o, e, s, o, e, d, o, e), c, p); }},
        {"vava_L",
         [&](int l, int n, bool c, bool p) { run(callOf<Vava<T>, Form::L>(l, n, sp, 0, e, sp, 0, e, dp, 0, e), c, p); }},
        {"vava_P",
         [&](int l, int n, bool c, bool p) { run(callOf<Vava<T>, Form::P>(l, n, sp, 0, o, sp, 0, o, dp, 0, o), c, p); }},
        {"vv", [&](int l, int, bool, bool) { addVector<T, 0>(s, s, d, l); }},
        {"vc", [&](int l, int, bool, bool) { addVector<T, 0>(s, v, d, l); }},
        {"vv_S2", [&](int l, int, bool, bool) { (void)vvStridedKernel<OpAdd>(s, 2 * e, s, e, d, 3 * e, l); }},
    };
    struct Sizes {
        int len, count;
    };
    const Sizes sizes[] = {{0, 4}, {-1, 4}, {-6, 4}, {3, 0}, {4, -1}, {9, -5}, {0, 0}, {-3, -3}};
    qt::core::ScopedThreads threads(4);
    for (const auto& [name, kernel] : kernels) {
        const std::string n(name);
        const bool single = n == "vv" || n == "vc" || n == "vv_S2";  // no count
        for (const Sizes& z : sizes) {
            if (single && z.len > 0) continue;
            for (bool contiguous : {true, false}) {
                for (bool split : {false, true}) {
                    SCOPED_TRACE(std::string(name) + " len " + std::to_string(z.len) + " count " +
                                 std::to_string(z.count) + (contiguous ? " contiguous" : " general") +
                                 (split ? " split" : ""));
                    kernel(z.len, z.count, contiguous, split);
                    EXPECT_TRUE(b.dstUntouched());
                }
            }
        }
    }
}

TEST(AddVectorKernels, EmptyOrNegativeSizesWriteNothing) {
    emptyCallsWriteNothing<float>();
    emptyCallsWriteNothing<double>();
}

// A dense run at the 32-byte width against the same run at the 16-byte width
// and element by element: the lengths about the wide threshold and its step,
// both sources' and the destination's starts off the 32-byte boundary, NaNs of
// both operands at once and of either alone, the destination
// the first source; nothing past the run is written.
template <class T, class Op>
void wideRunsKeepTheBits() {
    constexpr Off wide = kWideRunBytes / Off{sizeof(T)}, step = 64 / Off{sizeof(T)};
    const Off lengths[] = {1, wide - 1, wide, wide + 1, wide + step - 1, wide + step, wide + step + 3, 1000, 1003};
    using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    auto nan = [](U payload) {
        U u;
        const T q = std::numeric_limits<T>::quiet_NaN();
        std::memcpy(&u, &q, sizeof u);
        u |= payload;
        T v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-2, 2);
    for (Off len : lengths) {
        for (int shift : {0, 1}) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE("len " + std::to_string(len) + " shift " + std::to_string(shift) + (inPlace ? " in place" : ""));
                const Off guard = 8, size = len + shift + guard;
                std::vector<T> a(size), b(size);
                for (Off i = 0; i < size; ++i) a[i] = T(u(rng)), b[i] = T(u(rng));
                for (Off i = shift; i < shift + len; i += 13) a[i] = nan(1), b[i] = nan(2);
                if (len > 5) b[shift + len - 2] = nan(3);
                auto once = [&](bool sse) {
                    std::vector<T> d = inPlace ? a : std::vector<T>(size, T(-7));
                    simd::forceSse(sse);
                    opRunDense<Op, T>(inPlace ? d.data() + shift : a.data() + shift, b.data() + shift, d.data() + shift,
                                      len);
                    simd::forceSse(false);
                    return d;
                };
                const std::vector<T> narrow = once(true), wideD = once(false);
                for (Off i = 0; i < size; ++i) {
                    const bool in = i >= shift && i < shift + len;
                    const T want = in ? Op::elem(a[i], b[i]) : inPlace ? a[i] : T(-7);
                    // Of two NaNs the 16-byte steps keep the one the compiler's operand
                    // order gives, which differs between builds; one NaN or none: the bits.
                    const bool twoNaNs = in && std::isnan(a[i]) && std::isnan(b[i]);
                    if (twoNaNs) ASSERT_TRUE(std::isnan(wideD[i]) && std::isnan(narrow[i])) << "element " << i;
                    else ASSERT_TRUE(qt::sameBits(wideD[i], narrow[i])) << "element " << i;
                    if (!std::isnan(want)) ASSERT_TRUE(qt::sameBits(wideD[i], want)) << "element " << i;
                    else ASSERT_TRUE(std::isnan(wideD[i])) << "element " << i;
                }
            }
        }
    }
}

TEST(AddVectorKernels, DenseRunsGiveTheSameBitsAtBothWidths) {
    wideRunsKeepTheBits<float, OpAdd>();
    wideRunsKeepTheBits<double, OpAdd>();
    wideRunsKeepTheBits<float, OpSub>();
    wideRunsKeepTheBits<double, OpSub>();
}

}  // namespace
