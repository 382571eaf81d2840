// The matrix-addition kernels called directly: a call with nothing to do
// returns at once, before it reads an operand or a pointer entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "add/add_kernels.h"
#include "scripted_core.h"

namespace {

// Every kernel called with all pointers null: a size or count below 1 must
// return at once, without reading an operand.
using Nothing = std::function<QelResult(int w, int h, int count)>;

// Yields three list entries, named for example mm_32f, mm_32f_S2 and mm_32f_P, by joining adjacent
// string literals. These kernels take no count, so the third lambda parameter is unnamed and
// exists only to match Nothing. The entries give no third value, which leaves array false.
#define MM_ALL(T, tn, grp)                                                                                   \
    {#grp "_" #tn,                                                                                           \
     [](int w, int h, int) { return qel::addk::grp##_##tn::c(nullptr, 4, nullptr, 4, nullptr, 4, w, h); }}, \
        {#grp "_" #tn "_S2",                                                                                 \
         [](int w, int h, int) {                                                                             \
             return qel::addk::grp##_##tn::s2(nullptr, 8, 8, nullptr, 8, 8, nullptr, 8, 8, w, h);      \
         }},                                                                                                 \
        {#grp "_" #tn "_P", [](int w, int h, int) {                                                          \
             return qel::addk::grp##_##tn::p(nullptr, 0, nullptr, 0, nullptr, 0, w, h);                \
         }},
// No comma stands between the two expansions because MM_ALL already ends in one; adding another
// would break the initializer list.
#define MM_TYPES(grp) MM_ALL(float, 32f, grp) MM_ALL(double, 64f, grp)

// Yields five entries per group and type, each marked true because n is passed on to the kernel.
// The middle operand takes one number fewer than the other two in every form, for instance 8
// against 64, 8 in the contiguous call, and the same argument lists serve all four groups.
#define MAM_ALL(T, tn, grp)                                                                                  \
    {#grp "_" #tn,                                                                                           \
     [](int w, int h, int n) {                                                                               \
         return qel::addk::grp##_##tn::c(nullptr, 64, 8, nullptr, 8, nullptr, 64, 8, w, h, n);             \
     },                                                                                                      \
     true},                                                                                                  \
        {#grp "_" #tn "_L",                                                                                  \
         [](int w, int h, int n) {                                                                           \
             return qel::addk::grp##_##tn::l(nullptr, 0, 8, nullptr, 8, nullptr, 0, 8, w, h, n);       \
         },                                                                                                  \
         true},                                                                                              \
        {#grp "_" #tn "_S2",                                                                                 \
         [](int w, int h, int n) {                                                                           \
             return qel::addk::grp##_##tn::s2(nullptr, 64, 8, 8, nullptr, 8, 8, nullptr, 64, 8, 8, w, h, n); \
         },                                                                                                  \
         true},                                                                                              \
        {#grp "_" #tn "_LS2",                                                                                \
         [](int w, int h, int n) {                                                                           \
             return qel::addk::grp##_##tn::ls2(nullptr, 0, 8, 8, nullptr, 8, 8, nullptr, 0, 8, 8, w, h, n); \
         },                                                                                                  \
         true},                                                                                              \
        {#grp "_" #tn "_P",                                                                                  \
         [](int w, int h, int n) {                                                                           \
             return qel::addk::grp##_##tn::p(nullptr, 0, 64, nullptr, 0, nullptr, 0, 64, w, h, n);     \
         },                                                                                                  \
         true},
#define MAM_TYPES(grp) MAM_ALL(float, 32f, grp) MAM_ALL(double, 64f, grp)

// Filled by position from the macros' braces, so the order of the members must match the order
// written there.
struct NamedKernel {
    std::string name;
    Nothing fn;
    // True when fn hands its count to the kernel. An array entry that omitted it would silently
    // lose the cases with a count below 1.
    bool array = false;
};

const std::vector<NamedKernel>& kernels() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The list holds 18 matrix entries (3 groups, 2 types, 3 forms) and 40 array
    // entries (4 groups, 2 types, 5 forms).
    static const std::vector<NamedKernel> list = {MM_TYPES(mm) MM_TYPES(tm) MM_TYPES(tt)
                                                  MAM_TYPES(mam) MAM_TYPES(mat) MAM_TYPES(tam) MAM_TYPES(tat)};
    return list;
}

// The expectation sees only the returned status. That no operand is touched shows indirectly: an
// access through a null pointer would normally crash the test program instead of failing a
// comparison.
TEST(AddMatrixKernels, NothingToDoTouchesNothing) {
    // Every row needs at least one value below 1, and a row whose count is 1 needs it in w or h. A
    // row with three positive values would send the kernels to work on null pointers.
    struct Sizes {
        int w, h, count;
    };
    // Orders 3 to 6 with the other size or the count out of range reach the
    // fixed-size paths' choice too.
    const Sizes cases[] = {{0, 0, 1}, {3, 0, 1}, {0, 3, 1}, {4, -1, 1}, {-5, 5, 1},
                           {6, -6, 1}, {3, 3, 0}, {4, 4, -1}, {6, 6, 0}, {1, 1, -7}};
    for (const NamedKernel& k : kernels()) {
        for (const Sizes& s : cases) {
            // A matrix kernel never sees the count, so the row 3x3 with count 0 would be a real
            // 3x3 addition on null pointers for it. Matrix entries therefore run the six rows with
            // count 1, and array entries run all ten.
            if (!k.array && s.count < 1) continue;
            // The trace lasts for one pass of the inner loop and is printed with a failed
            // expectation, for example as mm_32f 3x0 count 1; without it, failures from different
            // kernels would look alike.
            SCOPED_TRACE(k.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " count " +
                         std::to_string(s.count));
            EXPECT_EQ(k.fn(s.w, s.h, s.count), qelOk);
        }
    }
}

}  // namespace
