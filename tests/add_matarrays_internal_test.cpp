// Kernels of the matrix-array sums called directly: an empty call (count,
// width or height of 0 or less) returns at once and touches no operand, not
// even the pointer arrays or the first object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "add/add_kernels.h"

namespace {

using Call = std::function<QelResult(int w, int h, int n)>;

template <class K>
std::vector<std::pair<std::string, Call>> kernelsOf() {
    constexpr int e = sizeof(typename K::Elem);
    return {
        {"contiguous", [](int w, int h, int n) { return K::c(nullptr, 64, 16, nullptr, 64, 16, nullptr, 64, 16, w, h, n); }},
        {"_S2", [](int w, int h, int n) {
             return K::s2(nullptr, 64, 16, e, nullptr, 64, 16, e, nullptr, 64, 16, 2 * e, w, h, n);
         }},
        {"_L", [](int w, int h, int n) { return K::l(nullptr, 0, 16, nullptr, 0, 16, nullptr, 0, 16, w, h, n); }},
        {"_LS2", [](int w, int h, int n) {
             return K::ls2(nullptr, 0, 16, e, nullptr, 0, 16, e, nullptr, 0, 16, 2 * e, w, h, n);
         }},
        {"_P", [](int w, int h, int n) { return K::p(nullptr, 0, 64, nullptr, 0, 64, nullptr, 0, 64, w, h, n); }},
    };
}

#define KERNELS(g, tn) {#g "_" #tn, kernelsOf<qel::addk::g##_##tn>()},

TEST(MatArraySumKernels, EmptyCallsTouchNothing) {
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Call>>>> groups = {
        KERNELS(mama, 32f) KERNELS(mama, 64f) KERNELS(tama, 32f) KERNELS(tama, 64f) KERNELS(tata, 32f)
            KERNELS(tata, 64f)};
    struct Shape {
        int w, h, n;
    };
    // every path: fixed orders 3 to 6 and the general loop
    const Shape empty[] = {{3, 3, 0}, {4, 4, -1}, {5, 5, 0}, {6, 6, -7}, {7, 2, 0},
                           {0, 3, 2}, {3, 0, 2}, {-4, 4, 1}, {6, -6, 3}, {0, 0, 0}};
    for (const auto& [group, kernels] : groups)
        for (const auto& [name, call] : kernels)
            for (const Shape& s : empty)
                EXPECT_EQ(call(s.w, s.h, s.n), qelOk) << group << name << " " << s.w << "x" << s.h << " count " << s.n;
}

}  // namespace
