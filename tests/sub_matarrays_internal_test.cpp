// Kernels of the matrix differences called directly: an empty call (count,
// width or height of 0 or less) returns at once and touches no operand, not
// even the pointer arrays or the first object; the per-object kernels read
// no pointer entry either.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sub/sub_kernels.h"

namespace {

using Call = std::function<QelResult(int w, int h, int n)>;
using Kernels = std::vector<std::pair<std::string, Call>>;

// Two matrix arrays.
template <class K>
Kernels mamaKernels() {
    using T = typename K::Elem;
    constexpr int e = sizeof(T);
    return {
        {"", [](int w, int h, int n) { return K::c(nullptr, 64, 16, nullptr, 64, 16, nullptr, 64, 16, w, h, n); }},
        {"_S2", [](int w, int h, int n) { return K::s2(nullptr, 64, 16, e, nullptr, 64, 16, e, nullptr, 64, 16, 2 * e, w, h, n); }},
        {"_L", [](int w, int h, int n) { return K::l(nullptr, 0, 16, nullptr, 0, 16, nullptr, 0, 16, w, h, n); }},
        {"_LS2", [](int w, int h, int n) { return K::ls2(nullptr, 0, 16, e, nullptr, 0, 16, e, nullptr, 0, 16, 2 * e, w, h, n); }},
        {"_P", [](int w, int h, int n) { return K::p(nullptr, 0, 64, nullptr, 0, 64, nullptr, 0, 64, w, h, n); }},
    };
}

// A matrix array with one matrix, the array first.
template <class K>
Kernels mamKernels() {
    using T = typename K::Elem;
    constexpr int e = sizeof(T);
    return {
        {"", [](int w, int h, int n) { return K::c(nullptr, 64, 16, nullptr, 16, nullptr, 64, 16, w, h, n); }},
        {"_S2", [](int w, int h, int n) { return K::s2(nullptr, 64, 16, e, nullptr, 16, e, nullptr, 64, 16, 2 * e, w, h, n); }},
        {"_L", [](int w, int h, int n) { return K::l(nullptr, 0, 16, nullptr, 16, nullptr, 0, 16, w, h, n); }},
        {"_LS2", [](int w, int h, int n) { return K::ls2(nullptr, 0, 16, e, nullptr, 16, e, nullptr, 0, 16, 2 * e, w, h, n); }},
        {"_P", [](int w, int h, int n) { return K::p(nullptr, 0, 64, nullptr, 0, nullptr, 0, 64, w, h, n); }},
    };
}

// One matrix with a matrix array, the matrix first.
template <class K>
Kernels mmaKernels() {
    using T = typename K::Elem;
    constexpr int e = sizeof(T);
    return {
        {"", [](int w, int h, int n) { return K::c(nullptr, 16, nullptr, 64, 16, nullptr, 64, 16, w, h, n); }},
        {"_S2", [](int w, int h, int n) { return K::s2(nullptr, 16, e, nullptr, 64, 16, e, nullptr, 64, 16, 2 * e, w, h, n); }},
        {"_L", [](int w, int h, int n) { return K::l(nullptr, 16, nullptr, 0, 16, nullptr, 0, 16, w, h, n); }},
        {"_LS2", [](int w, int h, int n) { return K::ls2(nullptr, 16, e, nullptr, 0, 16, e, nullptr, 0, 16, 2 * e, w, h, n); }},
        {"_P", [](int w, int h, int n) { return K::p(nullptr, 0, nullptr, 0, 64, nullptr, 0, 64, w, h, n); }},
    };
}

// Single matrices: the count is not an argument.
template <class K>
Kernels mmKernels() {
    using T = typename K::Elem;
    constexpr int e = sizeof(T);
    return {
        {"", [](int w, int h, int) { return K::c(nullptr, 16, nullptr, 16, nullptr, 16, w, h); }},
        {"_S2", [](int w, int h, int) { return K::s2(nullptr, 16, e, nullptr, 16, e, nullptr, 16, 2 * e, w, h); }},
        {"_P", [](int w, int h, int) { return K::p(nullptr, 0, nullptr, 0, nullptr, 0, w, h); }},
    };
}

#define SET(kind, g, tn) {#g "_" #tn, kind##Kernels<qel::subk::g##_##tn>()},
#define BOTH(kind, g) SET(kind, g, 32f) SET(kind, g, 64f)

TEST(MatrixDifferenceKernels, EmptyCallsTouchNothing) {
    const std::vector<std::pair<std::string, Kernels>> groups = {
        BOTH(mama, mama) BOTH(mama, mata) BOTH(mama, tama) BOTH(mama, tata)
        BOTH(mam, mam) BOTH(mam, mat) BOTH(mam, tam) BOTH(mam, tat)
        BOTH(mma, mma) BOTH(mma, mta) BOTH(mma, tma) BOTH(mma, tta)
        BOTH(mm, mm) BOTH(mm, mt) BOTH(mm, tm) BOTH(mm, tt)};
    struct Shape {
        int w, h, n;
    };
    // every path: fixed orders 3 to 6 and the general loop
    const Shape empty[] = {{3, 3, 0}, {4, 4, -1}, {5, 5, 0}, {6, 6, -7}, {7, 2, 0},
                           {0, 3, 2}, {3, 0, 2}, {-4, 4, 1}, {6, -6, 3}, {0, 0, 0}};
    for (const auto& [group, kernels] : groups)
        for (const auto& [name, call] : kernels)
            for (const Shape& s : empty) {
                const bool single = group.size() == 6;  // mm_32f, tm_64f, ...: no count
                if (single && s.w > 0 && s.h > 0) continue;
                EXPECT_EQ(call(s.w, s.h, s.n), qelOk) << group << name << " " << s.w << "x" << s.h << " count " << s.n;
            }
}

}  // namespace
