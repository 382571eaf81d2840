// Kernels of the matrix differences called directly: an empty call (count,
// width or height of 0 or less) returns at once and touches no operand, not
// even the pointer arrays or the first object; the per-object kernels read
// no pointer entry either.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sub/sub_mam_kernels.h"
#include "sub/sub_mama.h"
#include "sub/sub_mm_kernels.h"
#include "sub/sub_mma.h"

namespace {

using Call = std::function<QelResult(int w, int h, int n)>;
using Kernels = std::vector<std::pair<std::string, Call>>;

// Two matrix arrays.
template <class T>
Kernels mamaKernels(QelResult (*c)(QEL_MAMA_ARGS_C(T)), QelResult (*s2)(QEL_MAMA_ARGS_S(T)),
                    QelResult (*l)(QEL_MAMA_ARGS_CL(T)), QelResult (*ls2)(QEL_MAMA_ARGS_L(T)),
                    QelResult (*p)(QEL_MAMA_ARGS_P(T))) {
    constexpr int e = sizeof(T);
    return {
        {"", [c](int w, int h, int n) { return c(nullptr, 64, 16, nullptr, 64, 16, nullptr, 64, 16, w, h, n); }},
        {"_S2", [s2](int w, int h, int n) { return s2(nullptr, 64, 16, e, nullptr, 64, 16, e, nullptr, 64, 16, 2 * e, w, h, n); }},
        {"_L", [l](int w, int h, int n) { return l(nullptr, 0, 16, nullptr, 0, 16, nullptr, 0, 16, w, h, n); }},
        {"_LS2", [ls2](int w, int h, int n) { return ls2(nullptr, 0, 16, e, nullptr, 0, 16, e, nullptr, 0, 16, 2 * e, w, h, n); }},
        {"_P", [p](int w, int h, int n) { return p(nullptr, 0, 64, nullptr, 0, 64, nullptr, 0, 64, w, h, n); }},
    };
}

// A matrix array with one matrix, the array first.
template <class T>
Kernels mamKernels(QelResult (*c)(QEL_MAM_ARGS_C(T)), QelResult (*s2)(QEL_MAM_ARGS_S(T)),
                   QelResult (*l)(QEL_MAM_ARGS_LC(T)), QelResult (*ls2)(QEL_MAM_ARGS_L(T)),
                   QelResult (*p)(QEL_MAM_ARGS_P(T))) {
    constexpr int e = sizeof(T);
    return {
        {"", [c](int w, int h, int n) { return c(nullptr, 64, 16, nullptr, 16, nullptr, 64, 16, w, h, n); }},
        {"_S2", [s2](int w, int h, int n) { return s2(nullptr, 64, 16, e, nullptr, 16, e, nullptr, 64, 16, 2 * e, w, h, n); }},
        {"_L", [l](int w, int h, int n) { return l(nullptr, 0, 16, nullptr, 16, nullptr, 0, 16, w, h, n); }},
        {"_LS2", [ls2](int w, int h, int n) { return ls2(nullptr, 0, 16, e, nullptr, 16, e, nullptr, 0, 16, 2 * e, w, h, n); }},
        {"_P", [p](int w, int h, int n) { return p(nullptr, 0, 64, nullptr, 0, nullptr, 0, 64, w, h, n); }},
    };
}

// One matrix with a matrix array, the matrix first.
template <class T>
Kernels mmaKernels(QelResult (*c)(QEL_MMA_ARGS_C(T)), QelResult (*s2)(QEL_MMA_ARGS_S(T)),
                   QelResult (*l)(QEL_MMA_ARGS_LC(T)), QelResult (*ls2)(QEL_MMA_ARGS_L(T)),
                   QelResult (*p)(QEL_MMA_ARGS_P(T))) {
    constexpr int e = sizeof(T);
    return {
        {"", [c](int w, int h, int n) { return c(nullptr, 16, nullptr, 64, 16, nullptr, 64, 16, w, h, n); }},
        {"_S2", [s2](int w, int h, int n) { return s2(nullptr, 16, e, nullptr, 64, 16, e, nullptr, 64, 16, 2 * e, w, h, n); }},
        {"_L", [l](int w, int h, int n) { return l(nullptr, 16, nullptr, 0, 16, nullptr, 0, 16, w, h, n); }},
        {"_LS2", [ls2](int w, int h, int n) { return ls2(nullptr, 16, e, nullptr, 0, 16, e, nullptr, 0, 16, 2 * e, w, h, n); }},
        {"_P", [p](int w, int h, int n) { return p(nullptr, 0, nullptr, 0, 64, nullptr, 0, 64, w, h, n); }},
    };
}

// Single matrices: the count is not an argument.
template <class T>
Kernels mmKernels(QelResult (*c)(const T*, int, const T*, int, T*, int, int, int),
                  QelResult (*s2)(const T*, int, int, const T*, int, int, T*, int, int, int, int),
                  QelResult (*p)(const T* const*, int, const T* const*, int, T* const*, int, int, int)) {
    constexpr int e = sizeof(T);
    return {
        {"", [c](int w, int h, int) { return c(nullptr, 16, nullptr, 16, nullptr, 16, w, h); }},
        {"_S2", [s2](int w, int h, int) { return s2(nullptr, 16, e, nullptr, 16, e, nullptr, 16, 2 * e, w, h); }},
        {"_P", [p](int w, int h, int) { return p(nullptr, 0, nullptr, 0, nullptr, 0, w, h); }},
    };
}

#define NAMES(g, tn) h9_ownqelmSub_##g##_##tn, h9_ownqelmSub_##g##_##tn##_S2, h9_ownqelmSub_##g##_##tn##_L, \
                     h9_ownqelmSub_##g##_##tn##_LS2, h9_ownqelmSub_##g##_##tn##_P
#define MAMA(g, T, tn) {#g "_" #tn, mamaKernels<T>(NAMES(g, tn))},
#define MAM(op, T, tn, g, ...) {#g "_" #tn, mamKernels<T>(NAMES(g, tn))},
#define MMA(T, tn, g, ...) {#g "_" #tn, mmaKernels<T>(NAMES(g, tn))},
#define MM(T, tn, g, ...) \
    {#g "_" #tn, mmKernels<T>(h9_ownqelmSub_##g##_##tn, h9_ownqelmSub_##g##_##tn##_S2, h9_ownqelmSub_##g##_##tn##_P)},

TEST(MatrixDifferenceKernels, EmptyCallsTouchNothing) {
    const std::vector<std::pair<std::string, Kernels>> groups = {
        QEL_SUB_MAMA_FOR_EACH(MAMA) QEL_MAM_GROUPS(MAM, Sub) QEL_MMA_GROUPS(MMA) QEL_SUB_MM_GROUPS(MM)};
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
