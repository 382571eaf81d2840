// Kernels of the matrix-array sums called directly: an empty call (count,
// width or height of 0 or less) returns at once and touches no operand, not
// even the pointer arrays or the first object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "add/add_mama.h"

namespace {

using Call = std::function<QelResult(int w, int h, int n)>;

template <class T>
std::vector<std::pair<std::string, Call>> kernelsOf(
    QelResult (*c)(QEL_MAMA_ARGS_C(T)), QelResult (*s2)(QEL_MAMA_ARGS_S(T)), QelResult (*l)(QEL_MAMA_ARGS_CL(T)),
    QelResult (*ls2)(QEL_MAMA_ARGS_L(T)), QelResult (*p)(QEL_MAMA_ARGS_P(T))) {
    constexpr int e = sizeof(T);
    return {
        {"contiguous", [c](int w, int h, int n) { return c(nullptr, 64, 16, nullptr, 64, 16, nullptr, 64, 16, w, h, n); }},
        {"_S2", [s2](int w, int h, int n) {
             return s2(nullptr, 64, 16, e, nullptr, 64, 16, e, nullptr, 64, 16, 2 * e, w, h, n);
         }},
        {"_L", [l](int w, int h, int n) { return l(nullptr, 0, 16, nullptr, 0, 16, nullptr, 0, 16, w, h, n); }},
        {"_LS2", [ls2](int w, int h, int n) {
             return ls2(nullptr, 0, 16, e, nullptr, 0, 16, e, nullptr, 0, 16, 2 * e, w, h, n);
         }},
        {"_P", [p](int w, int h, int n) { return p(nullptr, 0, 64, nullptr, 0, 64, nullptr, 0, 64, w, h, n); }},
    };
}

#define KERNELS(g, T, tn)                                                                                \
    {#g "_" #tn, kernelsOf<T>(h9_ownqelmAdd_##g##_##tn, h9_ownqelmAdd_##g##_##tn##_S2,                   \
                              h9_ownqelmAdd_##g##_##tn##_L, h9_ownqelmAdd_##g##_##tn##_LS2,              \
                              h9_ownqelmAdd_##g##_##tn##_P)},

TEST(MatArraySumKernels, EmptyCallsTouchNothing) {
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Call>>>> groups = {
        QEL_MAMA_FOR_EACH(KERNELS)};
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
