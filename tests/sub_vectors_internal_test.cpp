// The vector-subtraction kernels, drivers and work measures called directly:
// measures wrap in 32 bits without signed overflow (the sanitizer run traps
// one), the overlap test forms len * e in pointer width, and an empty or
// negative length or count writes nothing on any path.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "operand.h"
#include "scripted_core.h"
#include "sub/sub_vec.h"

namespace {

using namespace qel;
using namespace qel::addv;

// Keeps the low 32 bits and reads them as signed: 3 * 65536 * 65536 is 3 * 2^32 and becomes 0,
// while 2^31 becomes INT_MIN.
std::int32_t wrapped(std::uint64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

TEST(SubVectorMeasures, WrapInThirtyTwoBits) {
    struct Row {
        const char* what;
        std::int32_t (*measure)(int, int);
        std::uint64_t (*exact)(std::uint64_t, std::uint64_t);
    };
    // The exact column works in 64-bit unsigned arithmetic, where a wrap is defined and would
    // still leave the low 32 bits right.
    const Row rows[] = {
        {"vac, vav, vva", measureVac, [](std::uint64_t l, std::uint64_t n) { return l * (2 * n + 1); }},
        {"vava", measureVava, [](std::uint64_t l, std::uint64_t n) { return 3 * l * n; }},
        {"vaca, cava", measureVaca, [](std::uint64_t l, std::uint64_t n) { return n * (2 * l + 1); }},
        {"vca, cav", measureVca, [](std::uint64_t l, std::uint64_t n) { return l * n + l + n; }},
        {"cva", subv::measureCva, [](std::uint64_t, std::uint64_t n) { return 2 * n; }},
    };
    // 46341 is the smallest integer whose square passes INT_MAX; 65536 squared is 2^32, whose low
    // 32 bits are 0.
    const int sizes[] = {1, 3, 46341, 65536, 1 << 30, INT_MAX};
    for (const Row& r : rows)
        for (int len : sizes)
            for (int count : sizes) {
                SCOPED_TRACE(std::string(r.what) + " len " + std::to_string(len) + " count " + std::to_string(count));
                EXPECT_EQ(r.measure(len, count), wrapped(r.exact(len, count)));
            }
    // 2 * 2^30 wraps to the most negative value and stays on the calling thread.
    EXPECT_EQ(subv::measureCva(5, 1 << 30), INT_MIN);
    const Limit cvaS32 = limitOf(subv::kCvaRoutes, Form::S, true, 4);
    const Limit cvaL32 = limitOf(subv::kCvaRoutes, Form::L, true, 4);
    const Limit cvaL64 = limitOf(subv::kCvaRoutes, Form::L, false, 8);
    EXPECT_TRUE(cvaS32.stays(subv::measureCva(5, 1 << 30)));
    // cva forks from 40000 (20000) on: its limits are strict.
    EXPECT_TRUE(cvaL32.stays(39999));
    // The measure is twice the count, so 40000 stands for 20000 vectors, and the 20000 below for
    // 10000.
    EXPECT_FALSE(cvaL32.stays(40000));
    EXPECT_TRUE(cvaL64.stays(19999));
    EXPECT_FALSE(cvaL64.stays(20000));
}

// Two ranges of 2^30 floats 2^31 bytes apart overlap; a 32-bit len * e
// (2^32, wrapping to 0) would call them disjoint.
TEST(SubVectorOverlap, LengthInBytesIsFormedInPointerWidth) {
    // These addresses are made up and must not be dereferenced; the test needs only their
    // distance. Forming 2^40 takes 64-bit pointers.
    const std::uintptr_t base = std::uintptr_t{1} << 40;
    const auto* s = reinterpret_cast<const float*>(base);
    const auto* d = reinterpret_cast<const float*>(base + (std::uintptr_t{1} << 31));
    // Asked in both orders, as either argument may be the lower range.
    EXPECT_FALSE(disjoint<float>(d, s, 1 << 30));
    EXPECT_FALSE(disjoint<float>(s, d, 1 << 30));
    // 2^29 floats are 2^31 bytes, so one range ends exactly where the other begins, and touching
    // does not count as overlap.
    EXPECT_TRUE(disjoint<float>(d, s, 1 << 29));
}
// The views of a call as its group's take() forms them, then given sizes
// that no entry function passes on: the kernels are called directly.
template <class Shape, Form F, class... A>
auto callOf(int len, int count, A... a) {
    // take() gets sizes 1 and 1, so the empty and negative ones enter only through the fields set
    // below.
    auto c = Shape::take(kForm<F>, a..., 1, 1).call;
    c.len = len;
    c.n = count;
    return c;
}

template <class T>
void emptyCallsWriteNothing() {
    constexpr int e = sizeof(T), o = 8 * e;
    // The table's operations give 1.5 - 1.5 = 0 or 2 - 1.5 = 0.5, not -7, so a stored result
    // shows. The pointer tables span the first 128 elements; the rest of dst is compared too.
    std::vector<T> src(256, T(1.5)), dst(256, T(-7));
    std::vector<const T*> sp;
    std::vector<T*> dp;
    for (int i = 0; i < 16; ++i) {
        sp.push_back(src.data() + 8 * i);
        dp.push_back(dst.data() + 8 * i);
    }
    const T* s = src.data();
    T* d = dst.data();
    const T* const* spp = sp.data();
    T* const* dpp = dp.data();
    const T v = T(2);
    auto untouched = [&] {
        for (T x : dst)
            if (!qt::sameBits(x, T(-7))) return false;
        return true;
    };
    auto run = [](auto c, bool contiguous, bool split, auto op) {
        using Op = decltype(op);
        // Can clear the flag but not set it: a call whose strides are not contiguous must not be
        // sent down the contiguous path.
        c.unit = contiguous && c.unit;
        // Reaches the same kernel through the driver or directly, so both ways have to cope with
        // empty sizes.
        if (split) (void)drive<VecKernel<Op>>(c);
        else (void)VecKernel<Op>::run(c);
    };
    using K = std::function<void(int, int, bool, bool)>;
    // The reversed groups reuse the forward shapes with OpSubFrom: cva is taken as Vac, cav as Vca
    // and cava as Vaca. The two flags of each entry are contiguous and split.
    const std::vector<std::pair<const char*, K>> kernels = {
        {"vva", [&](int l, int n, bool c, bool p) { run(callOf<Vva<T>, Form::S>(l, n, s, e, s, o, e, d, o, e), c, p, OpSub{}); }},
        {"vva_L",
         [&](int l, int n, bool c, bool p) { run(callOf<Vva<T>, Form::L>(l, n, s, e, spp, 0, e, dpp, 0, e), c, p, OpSub{}); }},
        {"vva_P",
         [&](int l, int n, bool c, bool p) { run(callOf<Vva<T>, Form::P>(l, n, spp, 0, spp, 0, o, dpp, 0, o), c, p, OpSub{}); }},
        {"cva", [&](int l, int n, bool c, bool p) { run(callOf<Vac<T>, Form::S>(l, n, s, o, e, v, d, o, e), c, p, OpSubFrom{}); }},
        {"cav",
         [&](int l, int n, bool c, bool p) { run(callOf<Vca<T>, Form::L>(l, n, s, e, spp, 0, dpp, 0, e), c, p, OpSubFrom{}); }},
        {"cava", [&](int l, int n, bool c, bool p) {
             run(callOf<Vaca<T>, Form::S>(l, n, s, o, e, s, e, d, o, e), c, p, OpSubFrom{});
         }},
        {"vav_L", [&](int l, int n, bool c, bool p) { run(callOf<Vav<T>, Form::L>(l, n, spp, 0, e, s, e, dpp, 0, e), c, p, OpSub{}); }},
        {"cv", [&](int l, int, bool, bool) { opVector<OpSubFrom, T, 0>(s, v, d, l); }},
        {"vv_S2", [&](int l, int, bool, bool) { (void)vvStridedKernel<OpSub>(s, 2 * e, s, e, d, 3 * e, l); }},
    };
    struct Sizes {
        int len, count;
    };
    // Three pairs are empty by length alone, three by count alone and two by both.
    const Sizes sizes[] = {{0, 4}, {-1, 4}, {-6, 4}, {3, 0}, {4, -1}, {9, -5}, {0, 0}, {-3, -3}};
    qt::core::ScopedThreads threads(4);
    for (const auto& [name, kernel] : kernels) {
        const std::string n(name);
        const bool single = n == "cv" || n == "vv_S2";  // no count
        for (const Sizes& z : sizes) {
            // These two kernels ignore the count, so {3, 0} would be a real call of length 3 and
            // would rightly write.
            if (single && z.len > 0) continue;
            for (bool contiguous : {true, false})
                for (bool split : {false, true}) {
                    SCOPED_TRACE(n + " len " + std::to_string(z.len) + " count " + std::to_string(z.count) +
                                 (contiguous ? " contiguous" : " general") + (split ? " split" : ""));
                    kernel(z.len, z.count, contiguous, split);
                    // dst is not refilled between runs, so one stray write also fails the runs
                    // after it; the first failure names the kernel.
                    EXPECT_TRUE(untouched());
                }
        }
    }
}

TEST(SubVectorKernels, EmptyOrNegativeSizesWriteNothing) {
    emptyCallsWriteNothing<float>();
    emptyCallsWriteNothing<double>();
}

}  // namespace
