// The product selector: which kernel a descriptor gets, for descriptors
// written out and for those the matrix-vector kernel builds from the views
// of each group and form. The values the kernels give are the shape tests'.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "lane_widths.h"
#include "mul/mul_mv.h"
#include "mul/mul_select.h"
#include "mul/mul_shapes.h"
#include "qelm.h"

namespace {

namespace mul = qel::mul;
namespace mv = qel::mulv;
using qel::Form;
using qel::KernelKind;
using mul::Product;
using mul::Repeats;
using mul::Width;

// One row of the table: a label for the failure message, the descriptor handed to the selector,
// and the kernel name it must yield. No product is run from these rows, so a row can describe a
// width or an instruction set that the processor running the test lacks.
struct Described {
    const char* what;
    Product p;
    // The full name is compared, so a change of variant shows as well as a change of kernel. The
    // parts after the slashes carry sizes: i is k and o is m, as in "mv.lanes/i2/o3" for m 3 and k
    // 2. Where r appears in the rows below, it equals m elements counted in 16-byte registers and
    // rounded up: 5 floats are 20 bytes and give r2, 6 doubles are 48 bytes and give r3.
    const char* kernel;
};

// Default width of the hand-written descriptors. The plan test further down overwrites it for each
// register width it tries, so there it is a starting value, while the two selector tests above it
// use it as it stands.
constexpr Width kW = Width::Sse;

// The descriptor on a processor that reports the 512-bit instructions, or
// on one that does not.
Product on512(Product p, bool avx512) {
    // The parameter is a copy, so changing it leaves the caller's descriptor alone, and returning
    // it lets the call sit inside a table initializer. The flag is set by name because the
    // positional lists below stop before it.
    p.avx512 = avx512;
    return p;
}

// {elemBytes, t1, t2, m, n, k, vector, form, unit, repeats, fixed, alignBlocks, width[, packedSources,
// packedResult]}
const Described kDescribed[] = {
    {"mav 32f 3x2", {4, false, false, 3, 1, 2, true, Form::S, true, Repeats::Src2, false, false, kW}, "mv.lanes/i2/o3"},
    {"mava 64f 6x3, 18 products", {8, false, false, 6, 1, 3, true, Form::S, true, Repeats::None, false, false, kW},
     "mv.lanes/i3/o*"},
    {"mava_L 32f 2x6, 12 products", {4, false, false, 2, 1, 6, true, Form::L, true, Repeats::None, false, false, kW},
     "mv.lanes/i6/o2"},
    {"mava_L 32f 4x3, 12 products", {4, false, false, 4, 1, 3, true, Form::L, true, Repeats::None, false, false, kW},
     "mv.lanes/i3/o*"},
    {"mava 32f 5x2, 10 products", {4, false, false, 5, 1, 2, true, Form::S, true, Repeats::None, false, false, kW},
     "mv.lanes/i2/o5"},
    // the lanes kernels' width where AVX2 is taken: short rows in 16-byte registers
    {"mava 32f 2x3, AVX2", {4, false, false, 2, 1, 3, true, Form::S, true, Repeats::None, false, false,
                            Width::Avx2},
     "mv.lanes/i3/o2/sse"},
    {"mav 32f 3x2, AVX2, with the 512-bit instructions",
     on512({4, false, false, 3, 1, 2, true, Form::S, true, Repeats::Src2, false, false, Width::Avx2}, true),
     "mv.lanes/i2/o3/sse"},
    {"mav 32f 3x2, AVX2, without them: the AVX2 lanes",
     on512({4, false, false, 3, 1, 2, true, Form::S, true, Repeats::Src2, false, false, Width::Avx2}, false),
     "mv.lanes/i2/o3"},
    {"mava_L 32f 1x2, AVX2, without them", on512({4, false, false, 1, 1, 2, true, Form::L, true, Repeats::None,
                                                  false, false, Width::Avx2},
                                                 false),
     "mv.lanes/i2/o1/sse"},
    {"mav 32f 2x2, AVX2 (packed steps at that width)",
     {4, false, false, 2, 1, 2, true, Form::S, true, Repeats::Src2, false, false, Width::Avx2}, "mv.lanes/i2/o2"},
    {"mava_L 32f 2x2, AVX2", {4, false, false, 2, 1, 2, true, Form::L, true, Repeats::None, false, false,
                              Width::Avx2},
     "mv.lanes/i2/o2"},
    {"mava 32f 4x2, AVX2", {4, false, false, 4, 1, 2, true, Form::S, true, Repeats::None, false, false,
                            Width::Avx2},
     "mv.lanes/i2/o4"},
    {"mava 64f 4x2, AVX2 (packed steps at that width)", {8, false, false, 4, 1, 2, true, Form::S, true,
                                                          Repeats::None, false, false, Width::Avx2},
     "mv.lanes/i2/o4"},
    {"mav 64f 3x4, AVX2 (packed steps at that width)", {8, false, false, 3, 1, 4, true, Form::S, true,
                                                         Repeats::Src2, false, false, Width::Avx2},
     "mv.lanes/i4/o3"},
    {"mava_L 64f 3x6, AVX2", {8, false, false, 3, 1, 6, true, Form::L, true, Repeats::None, false, false,
                              Width::Avx2},
     "mv.products/i6/o3"},
    {"mava 64f 3x6 strided, AVX2: the lanes", {8, false, false, 3, 1, 6, true, Form::S, true, Repeats::None,
                                                false, false, Width::Avx2},
     "mv.lanes/i6/o3"},
    // each object alone, its rows times the vector, where that beat the lanes at AVX2
    {"mava_L 64f 2x6, AVX2", {8, false, false, 2, 1, 6, true, Form::L, true, Repeats::None, false, false,
                              Width::Avx2},
     "mv.products/i6/o2"},
    {"mava 64f 2x6, AVX2", {8, false, false, 2, 1, 6, true, Form::S, true, Repeats::None, false, false,
                            Width::Avx2},
     "mv.products/i6/o2"},
    {"mav 64f 6x3, AVX2", {8, false, false, 6, 1, 3, true, Form::S, true, Repeats::Src2, false, false,
                           Width::Avx2},
     "mv.products/i3/o6"},
    {"mav 32f 4x3, AVX2", {4, false, false, 4, 1, 3, true, Form::S, true, Repeats::Src2, false, false,
                           Width::Avx2},
     "mv.products/i3/o4"},
    {"mava 64f 6x4, AVX2 (strided: the lanes)", {8, false, false, 6, 1, 4, true, Form::S, true, Repeats::None,
                                                  false, false, Width::Avx2},
     "mv.lanes/i4/o*"},
    {"mava_L 64f 6x4, AVX2", {8, false, false, 6, 1, 4, true, Form::L, true, Repeats::None, false, false,
                              Width::Avx2},
     "mv.products/i4/o6"},
    {"mav 64f 4x6 at the SSE width: the lanes", {8, false, false, 4, 1, 6, true, Form::S, true, Repeats::Src2,
                                                  false, false, kW},
     "mv.lanes/i6/o*"},
    {"mav 64f 3x3, fixed order, AVX2", {8, false, false, 3, 1, 3, true, Form::S, true, Repeats::Src2, true, false,
                                        Width::Avx2},
     "fixed.products/3"},
    {"mava_L 32f 6x6, fixed order, AVX2", {4, false, false, 6, 1, 6, true, Form::L, true, Repeats::None, true,
                                           false, Width::Avx2},
     "fixed.products/6"},
    {"mva 32f 3x3, fixed order, AVX2: its tree, one vector per lane",
     {4, false, false, 3, 1, 3, true, Form::S, true, Repeats::Src1, true, false, Width::Avx2}, "fixed.heldlanes/3"},
    {"mva 32f 3x3, fixed order, at the SSE width: the tree's path",
     {4, false, false, 3, 1, 3, true, Form::S, true, Repeats::Src1, true, false, kW}, "fixed/3"},
    {"mva 64f 2x2, AVX2: two vectors a register", {8, false, false, 2, 1, 2, true, Form::S, true, Repeats::Src1,
                                                   false, false, Width::Avx2},
     "mv.heldpairs/i2/o2"},
    {"mva 64f 2x6, AVX2: the held columns", {8, false, false, 2, 1, 6, true, Form::S, true, Repeats::Src1, false,
                                             false, Width::Avx2},
     "mv.held/i6/o2"},
    {"mva_L 64f 2x3 at the SSE width: the held columns", {8, false, false, 2, 1, 3, true, Form::L, true,
                                                          Repeats::Src1, false, false, kW},
     "mv.held/i3/o2"},
    {"mava 64f 5x5, fixed order, AVX2 (not measured: the tree's own path)",
     {8, false, false, 5, 1, 5, true, Form::S, true, Repeats::None, true, false, Width::Avx2}, "fixed/5"},
    {"mav 32f 6x2 strided, AVX2: the lanes", {4, false, false, 6, 1, 2, true, Form::S, true, Repeats::Src2, false,
                                               false, Width::Avx2},
     "mv.lanes/i2/o*"},
    {"mava_L 32f 6x2, AVX2", {4, false, false, 6, 1, 2, true, Form::L, true, Repeats::None, false, false,
                              Width::Avx2},
     "mv.products/i2/o6"},
    {"mava 64f 4x4 without a tree, AVX2", {8, false, false, 4, 1, 4, true, Form::S, true, Repeats::None, false,
                                           false, Width::Avx2},
     "mv.lanes/i4/o*"},
    {"mva 32f 2x3", {4, false, false, 2, 1, 3, true, Form::S, true, Repeats::Src1, false, false, kW},
     "mv.heldlanes/i3/o2"},
    {"mva_L 32f 3x2", {4, false, false, 3, 1, 2, true, Form::L, true, Repeats::Src1, false, false, kW},
     "mv.heldlanes/i2/o3"},
    {"mva 32f 4x3", {4, false, false, 4, 1, 3, true, Form::S, true, Repeats::Src1, false, false, kW}, "mv.held/i3/o4"},
    {"mva 32f 5x4", {4, false, false, 5, 1, 4, true, Form::S, true, Repeats::Src1, false, false, kW}, "mv.held/i4/r2"},
    {"mva 64f 2x2", {8, false, false, 2, 1, 2, true, Form::S, true, Repeats::Src1, false, false, kW}, "mv.held/i2/o2"},
    {"mva 32f 2x3 element gaps", {4, false, false, 2, 1, 3, true, Form::S, false, Repeats::Src1, false, false, kW},
     "mv.scalar/i3"},
    {"mva 64f 6x4", {8, false, false, 6, 1, 4, true, Form::S, true, Repeats::Src1, false, false, kW}, "mv.held/i4/r3"},
    {"tava 32f stored 3x5", {4, true, false, 5, 1, 3, true, Form::S, true, Repeats::None, false, false, kW},
     "mv.columns/i3/r2"},
    // one object per lane at AVX2 at the measured shapes, strided arrays only
    {"tava 64f stored 3x2, AVX2", {8, true, false, 3, 1, 2, true, Form::S, true, Repeats::None, false, false,
                                   Width::Avx2},
     "mv.columnlanes/i2/o3"},
    {"tava 32f stored 2x2, AVX2, with the 512-bit instructions",
     on512({4, true, false, 2, 1, 2, true, Form::S, true, Repeats::None, false, false, Width::Avx2}, true),
     "mv.columnlanes/i2/o2"},
    {"tava 32f stored 2x2, AVX2, without them: the columns",
     on512({4, true, false, 2, 1, 2, true, Form::S, true, Repeats::None, false, false, Width::Avx2}, false),
     "mv.columns/i2/r1"},
    {"tava 32f stored 3x2, AVX2, with them", on512({4, true, false, 2, 1, 3, true, Form::S, true, Repeats::None,
                                                    false, false, Width::Avx2},
                                                   true),
     "mv.columnlanes/i3/o2"},
    {"tava 32f stored 3x2, AVX2, without them: the columns",
     on512({4, true, false, 2, 1, 3, true, Form::S, true, Repeats::None, false, false, Width::Avx2}, false),
     "mv.columns/i3/r1"},
    {"tava 64f stored 2x6, AVX2, with them", on512({8, true, false, 6, 1, 2, true, Form::S, true, Repeats::None,
                                                    false, false, Width::Avx2},
                                                   true),
     "mv.columnlanes/i2/o6"},
    {"tava 64f stored 2x6, AVX2, without them: the columns",
     on512({8, true, false, 6, 1, 2, true, Form::S, true, Repeats::None, false, false, Width::Avx2}, false),
     "mv.columns/i2/r3"},
    {"tava 32f stored 4x4, AVX2 (not measured faster)", {4, true, false, 4, 1, 4, true, Form::S, true,
                                                         Repeats::None, false, false, Width::Avx2},
     "mv.columns/i4/r1"},
    {"tav 64f stored 3x2, AVX2 (one vector)", {8, true, false, 3, 1, 2, true, Form::S, true, Repeats::Src2, false,
                                               false, Width::Avx2},
     "mv.columns/i2/r2"},
    {"tava_L 64f stored 3x2, AVX2", {8, true, false, 3, 1, 2, true, Form::L, true, Repeats::None, false, false,
                                     Width::Avx2},
     "mv.columns/i2/r2"},
    {"mva 32f 3x3, fixed order", {4, false, false, 3, 1, 3, true, Form::S, true, Repeats::Src1, true, false, kW},
     "fixed/3"},
    {"mva 32f 4x4, fixed order", {4, false, false, 4, 1, 4, true, Form::S, true, Repeats::Src1, true, false, kW},
     "fixed/4"},
    {"mva 64f 3x3, fixed order", {8, false, false, 3, 1, 3, true, Form::S, true, Repeats::Src1, true, false, kW},
     "fixed/3"},
    {"mv 32f 2x3, one product", {4, false, false, 2, 1, 3, true, Form::S, true, Repeats::All, false, false, kW},
     "mv.scalar/i3"},
    {"mav 64f element pointers", {8, false, false, 3, 1, 2, true, Form::P, false, Repeats::Src2, false, false, kW},
     "mv.scalar/i2"},
    {"mava 32f element gaps", {4, false, false, 4, 1, 7, true, Form::S, false, Repeats::None, false, false, kW},
     "mv.scalar/i7"},
    {"mva 32f inner 8 on a 16-byte vector", {4, false, false, 3, 1, 8, true, Form::S, true, Repeats::Src1, false,
                                             true, kW},
     "mv.heldblocks/i8/o3"},
    {"mva_L 32f inner 8 on a 16-byte vector", {4, false, false, 3, 1, 8, true, Form::L, true, Repeats::Src1, false,
                                               true, kW},
     "general"},
    {"mava 32f 9 outputs", {4, false, false, 9, 1, 2, true, Form::S, true, Repeats::None, false, false, kW},
     "general"},
    {"mava 64f inner 9", {8, false, false, 2, 1, 9, true, Form::S, true, Repeats::None, false, false, kW}, "general"},
    {"mma 64f 3x3x3, fixed order", {8, false, false, 3, 3, 3, false, Form::S, true, Repeats::Src1, true, false, kW},
     "fixed/3"},
    {"mma 64f 2x3x3", {8, false, false, 2, 3, 3, false, Form::S, true, Repeats::Src1, false, false, kW},
     "mm.shape/n3/k3"},
    {"mma 32f 2x3x3", {4, false, false, 2, 3, 3, false, Form::S, true, Repeats::Src1, false, false, kW},
     "mm.lanes/m2/n3/k3"},
    {"mma 32f 4x3x3", {4, false, false, 4, 3, 3, false, Form::S, true, Repeats::Src1, false, false, kW},
     "mm.shape/n3/k3"},
    // the packed results: AVX2 only, at the measured shapes and pairings
    {"mma 32f 3x2x3 at AVX2", {4, false, false, 3, 2, 3, false, Form::S, true, Repeats::Src1, false, false,
                               Width::Avx2},
     "mm.packed/m3/n2/k3"},
    {"mam_L 32f 2x3x3 at AVX2", {4, false, false, 2, 3, 3, false, Form::L, true, Repeats::Src2, false, false,
                                 Width::Avx2},
     "mm.packed/m2/n3/k3"},
    {"mat 32f 2x3x3 at AVX2, not measured", {4, false, true, 2, 3, 3, false, Form::S, true, Repeats::Src2, false,
                                             false, Width::Avx2},
     "mm.lanes/m2/n3/k3"},
    {"mama 32f 3x2x3 at AVX2", {4, false, false, 3, 2, 3, false, Form::S, true, Repeats::None, false, false,
                                Width::Avx2},
     "mm.lanes/m3/n2/k3"},
    {"mata 64f 6x2x6 at AVX2", {8, false, true, 6, 2, 6, false, Form::S, true, Repeats::None, false, false,
                                Width::Avx2},
     "mm.packed/m6/n2/k6"},
    {"mata 32f 6x2x6 at AVX2", {4, false, true, 6, 2, 6, false, Form::S, true, Repeats::None, false, false,
                                Width::Avx2},
     "mm.packed/m6/n2/k6"},
    {"mata 32f 3x2x3 at AVX2", {4, false, true, 3, 2, 3, false, Form::S, true, Repeats::None, false, false,
                                Width::Avx2},
     "mm.lanes/m3/n2/k3"},
    {"mata 64f 6x2x3 at AVX2", {8, false, true, 6, 2, 3, false, Form::S, true, Repeats::None, false, false,
                                Width::Avx2},
     "mm.packed/m6/n2/k3"},
    {"mata_L 64f 6x3x3 at AVX2", {8, false, true, 6, 3, 3, false, Form::L, true, Repeats::None, false, false,
                                  Width::Avx2},
     "mm.packed/m6/n3/k3"},
    {"mata 64f 6x3x3 at the SSE width", {8, false, true, 6, 3, 3, false, Form::S, true, Repeats::None, false,
                                         false, kW},
     "mm.shape/n3/k3"},
    {"mam 32f 4x3x4 at AVX2", {4, false, false, 4, 3, 4, false, Form::S, true, Repeats::Src2, false, false,
                               Width::Avx2},
     "mm.packed/m4/n3/k4"},
    {"mma_L 32f 4x3x4 at AVX2", {4, false, false, 4, 3, 4, false, Form::L, true, Repeats::Src1, false, false,
                                 Width::Avx2},
     "mm.packed/m4/n3/k4"},
    {"mama 32f 4x3x4 at AVX2: its shape", {4, false, false, 4, 3, 4, false, Form::S, true, Repeats::None, false,
                                           false, Width::Avx2},
     "mm.shape/n3/k4"},
    {"mama 64f 6x2x6 at AVX2", {8, false, false, 6, 2, 6, false, Form::S, true, Repeats::None, false, false,
                                Width::Avx2},
     "mm.shape/n2/k6"},
    {"mma 64f 6x2x6 at AVX2", {8, false, false, 6, 2, 6, false, Form::S, true, Repeats::Src1, false, false,
                               Width::Avx2},
     "mm.packed/m6/n2/k6"},
    {"mam 32f 6x2x6 at AVX2", {4, false, false, 6, 2, 6, false, Form::S, true, Repeats::Src2, false, false,
                               Width::Avx2},
     "mm.packed/m6/n2/k6"},
    {"mam_L 64f 6x2x3 at AVX2", {8, false, false, 6, 2, 3, false, Form::L, true, Repeats::Src2, false, false,
                                 Width::Avx2},
     "mm.packed/m6/n2/k3"},
    {"mma 64f 6x3x3 at AVX2 (measured no faster)", {8, false, false, 6, 3, 3, false, Form::S, true, Repeats::Src1,
                                                    false, false, Width::Avx2},
     "mm.shape/n3/k3"},
    {"mata 64f 2x3x3 at AVX2", {8, false, true, 2, 3, 3, false, Form::S, true, Repeats::None, false, false,
                                Width::Avx2},
     "mm.packed/m2/n3/k3"},
    {"mata 32f 2x3x3 at AVX2 (measured slower)", {4, false, true, 2, 3, 3, false, Form::S, true, Repeats::None,
                                                  false, false, Width::Avx2},
     "mm.lanes/m2/n3/k3"},
    {"mata 32f 4x3x4 at AVX2", {4, false, true, 4, 3, 4, false, Form::S, true, Repeats::None, false, false,
                                Width::Avx2},
     "mm.packed/m4/n3/k4"},
    {"mam 64f 3x2x3 element gaps at AVX2", {8, false, false, 3, 2, 3, false, Form::S, false, Repeats::Src2, false,
                                            false, Width::Avx2},
     "mm.shape/n2/k3"},
    {"mata 64f 3x2x3 element pointers at AVX2", {8, false, true, 3, 2, 3, false, Form::P, false, Repeats::None,
                                                 false, false, Width::Avx2},
     "mm.shape/n2/k3"},
    {"mam 32f 3x2x3 element gaps", {4, false, false, 3, 2, 3, false, Form::S, false, Repeats::Src2, false, false,
                                    kW},
     "mm.shape/n2/k3"},
    // rows with gaps after them: the shape kernel, the packed result taking
    // source rows of any stride
    {"mam 32f 3x2x3 result rows with gaps at AVX2",
     {4, false, false, 3, 2, 3, false, Form::S, true, Repeats::Src2, false, false, Width::Avx2, true, false},
     "mm.shape/n2/k3"},
    {"mama 32f 2x2x2 source rows with gaps", {4, false, false, 2, 2, 2, false, Form::S, true, Repeats::None, false,
                                              false, kW, false, true},
     "mm.shape/n2/k2"},
    {"mata 64f 6x2x6 source rows with gaps at AVX2",
     {8, false, true, 6, 2, 6, false, Form::S, true, Repeats::None, false, false, Width::Avx2, false, true},
     "mm.packed/m6/n2/k6"},
    {"mm 32f 2x2x2, one product", {4, false, false, 2, 2, 2, false, Form::S, true, Repeats::All, false, false, kW},
     "mm.shape/n2/k2"},
    {"tata 32f 3x2x2 object pointers", {4, true, true, 3, 2, 2, false, Form::L, true, Repeats::None, false, false,
                                        kW},
     "mm.lanes/m3/n2/k2"},
    {"mama 32f 20 rows, 3x3", {4, true, false, 20, 3, 3, false, Form::L, true, Repeats::None, false, false, kW},
     "mm.shape/n3/k3"},
    {"mama 32f 12x12x12", {4, false, false, 12, 12, 12, false, Form::S, true, Repeats::None, false, false, kW},
     "mm.blocked"},
};

// These expectations hold on any machine, because the width and the 512-bit flag are part of the
// descriptor where they matter and are not asked of the processor.
TEST(ProductSelector, DescriptorsGetTheirKernels) {
    // EXPECT_EQ and not ASSERT_EQ, so one wrong row does not hide the ones after it. A change in
    // the selector's rules then shows the whole set of shapes it moved, each with its label.
    for (const auto& d : kDescribed) EXPECT_EQ(mul::kernelName(d.p), d.kernel) << d.what;
}

// The descriptor of an array call of family f over operands o (SSE width):
// its fixed order and loop from the family's row of the kernel table, as
// the array products build it; where every object is the single-matrix
// kernel, that kernel's row.
Product matrixCall(mul::Family f, int bytes, bool t1, bool t2, KernelKind o, int m, int n, int k) {
    // The row says which orders have a fixed kernel and which loop takes the other sizes. It is
    // looked up by family, element size, transposes and operand form together, because the same
    // sizes can differ by form: 32f Mam of 4x4x4 is "general" for LS2 operands, while the doubly
    // transposed S2 call is "fixed/4/scalar".
    const mul::MatKernel row = mul::matKernel(f, bytes, t1, t2, o);
    // Where the family's row says that every object is multiplied alone, the orders and loop must
    // come from the single-matrix row, always looked up as S2. The form, unit and repeats below
    // still follow the caller's own arguments. The 64f Mama case with both operands transposed and
    // LS2 takes this path and ends at "fixed/4/scalar".
    const mul::MatKernel mk = row.eachObject ? mul::matKernel(mul::Family::Single, bytes, t1, t2, KernelKind::S2) : row;
    // Contig and L are the kinds whose elements lie next to each other. S2, LS2 and P leave this
    // false, which is why their fixed orders in the case table end in "/scalar" while Contig and L
    // get the plain "fixed/N".
    const bool unit = o == KernelKind::Contig || o == KernelKind::L;
    // The five kinds fold into three forms: P stays P, L and LS2 both become L, Contig and S2 both
    // become S. What the fold loses, whether elements are adjacent, is kept in unit, so the two
    // lines have to be changed together when a kind is added.
    const Form form = o == KernelKind::P ? Form::P : o == KernelKind::L || o == KernelKind::LS2 ? Form::L : Form::S;
    // Mam repeats its second source and Mama repeats neither. Everything else falls to Src1, which
    // covers Mma, whose first source is the one matrix, and also Single, which the plan test
    // describes with Src1 too.
    const Repeats r = f == mul::Family::Mam ? Repeats::Src2 : f == mul::Family::Mama ? Repeats::None : Repeats::Src1;
    // The initializer is positional, so its order must follow the fields of Product. The fixed
    // flag needs m equal to n before the row's orders are consulted: 2x3x3 has m 2 and n 3 and is
    // never marked fixed, whatever the row carries. The two values after it are alignBlocks, which
    // no matrix case sets, and the SSE width.
    Product p{bytes, t1, t2, m, n, k, false, form, unit, r, m == n && mul::carries(mk.orders, k, k, k, k), false, kW};
    // Set after the initializer because it depends on the row's loop. Sizes without a fixed order
    // get a shape or blocked kernel only where the loop is Blocked or EveryPartialSum, since other
    // loops form their sums differently. Element pointers are excluded whatever the loop: Single
    // 64f with both transposed, form P, 3x2x3 therefore expects "general".
    p.shapedSums = form != Form::P && (mk.loop == mul::Loop::Blocked || mk.loop == mul::Loop::EveryPartialSum);
    return p;
}

// The matrix kernels by family and form: which orders each carries fixed,
// where the rest go. A wrong row here changes which sums a call forms.
TEST(ProductSelector, MatrixKernelsByFamilyAndForm) {
    using mul::Family;
    // The row holds the arguments of matrixCall and not a finished descriptor, so that the fixed
    // flag and the loop are read from the library's kernel table. A descriptor written out here
    // would pass even if that table were wrong.
    struct Case {
        Family f;
        int bytes;
        bool t1, t2;
        KernelKind o;
        int m, n, k;
        const char* kernel;
    };
    // Neighbouring cases differ in little, so that a shifted entry in the kernel table is caught
    // from both sides. 32f Mama of S2 form has order 5 fixed and order 6 not, and 32f tm lacks the
    // order 6 that 64f tm has. A fixed order also wins before the loop is considered: 32f Mam of
    // LS2 form is fixed at 3x3x3 although its 4x4x4 is "general".
    const Case cases[] = {
        {Family::Single, 4, false, false, KernelKind::Contig, 6, 6, 6, "fixed/6"},
        {Family::Single, 4, true, false, KernelKind::Contig, 6, 6, 6, "mm.shape/n6/k6"},  // 32f tm: no order 6
        {Family::Single, 8, true, false, KernelKind::Contig, 6, 6, 6, "fixed/6"},
        {Family::Single, 8, false, false, KernelKind::S2, 7, 7, 7, "mm.shape/n7/k7"},
        {Family::Single, 4, false, false, KernelKind::Contig, 2, 2, 2, "mm.lanes/m2/n2/k2"},  // one object: its rest
        {Family::Single, 8, true, true, KernelKind::P, 3, 2, 3, "general"},
        {Family::Mam, 4, false, true, KernelKind::S2, 4, 4, 4, "mm.shape/n4/k4"},  // 32f mat: order 3 only
        {Family::Mam, 4, true, true, KernelKind::S2, 4, 4, 4, "fixed/4/scalar"},
        {Family::Mam, 4, false, false, KernelKind::LS2, 3, 3, 3, "fixed/3/scalar"},
        {Family::Mam, 4, false, false, KernelKind::LS2, 4, 4, 4, "general"},  // sums kept in dst
        {Family::Mam, 8, false, false, KernelKind::LS2, 3, 2, 3, "mm.shape/n2/k3"},  // each object
        {Family::Mam, 4, false, false, KernelKind::P, 4, 4, 4, "general"},
        {Family::Mama, 4, false, false, KernelKind::S2, 6, 6, 6, "mm.shape/n6/k6"},  // 32f mama: to order 5
        {Family::Mama, 4, false, false, KernelKind::S2, 5, 5, 5, "fixed/5/scalar"},
        {Family::Mama, 8, false, true, KernelKind::Contig, 3, 2, 3, "mm.shape/n2/k3"},
        {Family::Mama, 4, false, true, KernelKind::Contig, 3, 2, 3, "mm.lanes/m3/n2/k3"},
        {Family::Mama, 4, false, true, KernelKind::Contig, 6, 2, 6, "mm.lanes/m6/n2/k6"},
        {Family::Mama, 4, false, true, KernelKind::Contig, 4, 2, 6, "mm.shape/n2/k6"},
        {Family::Mama, 8, true, true, KernelKind::LS2, 4, 4, 4, "fixed/4/scalar"},  // each object
        {Family::Mama, 4, false, false, KernelKind::Contig, 12, 12, 12, "mm.blocked"},
        {Family::Mma, 4, false, true, KernelKind::L, 3, 3, 3, "mm.lanes/m3/n3/k3"},  // 32f mta: none
        {Family::Mma, 8, false, true, KernelKind::L, 3, 3, 3, "fixed/3"},
        {Family::Mma, 8, true, true, KernelKind::L, 3, 3, 3, "mm.shape/n3/k3"},
        {Family::Mma, 8, false, false, KernelKind::S2, 2, 3, 3, "mm.shape/n3/k3"},
    };
    // These rows have no label, so the message prints the arguments themselves. The family and the
    // form appear as the integer values of their enums, in the order in which the enumerators are
    // declared.
    for (const Case& c : cases)
        EXPECT_EQ(mul::kernelName(matrixCall(c.f, c.bytes, c.t1, c.t2, c.o, c.m, c.n, c.k)), c.kernel)
            << int(c.f) << " " << c.bytes << " t" << c.t1 << c.t2 << " form " << int(c.o) << " " << c.m << "x" << c.n
            << "x" << c.k;
}

// The descriptors the matrix-vector kernel builds from its views: stored
// width w and height h.
template <bool Transp, mv::Tree Tr, mul::Loop Lp, class M, class X, class D>
std::string routed(const M& m, const X& x, const D& d, int w, int h, int count) {
    // w and h are the stored sizes, so their roles swap with Transp. Untransposed, w 2 and h 3
    // give inner size 2 and 3 outputs; transposed, w 5 and h 3 give inner size 3 and 5 outputs.
    // The element type is fixed to float, so this helper does not cover double views.
    return mul::kernelName(mv::productOf<float, Tr, Lp, Transp>(m, x, d, w, h, count));
}

// The views are only described here and nothing is multiplied, so the sizes passed need not fit
// the buffer. What counts is the type of each view, its address and its strides, together with the
// tree and loop given as template arguments.
TEST(ProductSelector, MatrixVectorViewsGetTheirKernels) {
    // The alignment is needed by the inner size 8 cases at the end, which depend on whether a
    // vector can start on a 16-byte boundary. With plain float alignment the base could fall
    // anywhere, and the expected "mv.heldblocks" would depend on the stack layout.
    alignas(16) float buf[64] = {};
    float* p = buf;
    float* pp[1] = {buf + 1};
    const float* cpp[1] = {buf + 1};
    using F = const float;
    const qel::MatArrDense<F> ma{p, 64, 12};
    const qel::MatArrLDense<F> maL{cpp, 0, 12};
    // Repeated wraps an operand that is the same for all products. The type alone tells the
    // descriptor which side repeats: "one" as the matrix gives the mva rows, v1 as the vector
    // gives the mav rows, and repeating both sources and the destination gives the single product.
    const qel::Repeated<qel::MatDense<F>> one{{p, 12}};
    const qel::VecArrDense<F> va{p, 16};
    const qel::VecArrLDense<F> vaL{cpp, 0};
    const qel::Repeated<qel::VecDense<F>> v1{{p}};
    const qel::VecArrDense<float> da{p, 16};
    const qel::VecArrLDense<float> daL{pp, 0};
    const qel::Repeated<qel::VecDense<float>> d1{{p}};
    using mv::Tree;
    using mul::Loop;
    // mav 3x2 (w 2, h 3), mava_L 4x6, tava 3x5 (5 outputs), mva 2x3, mv 2x3
    // (the width and kind of processor are this one's: 3 rows of 2 stay in
    // 16-byte registers where it reports the 512-bit instructions; 4x6
    // takes each object alone at AVX2)
    const std::string narrowed = mul::registerWidth() == Width::Avx2 && mul::reportsAvx512() ? "/sse" : "";
    // The extra parentheses around the call are required. The preprocessor does not know template
    // brackets, so without them the commas between the template arguments would split the macro
    // call into too many arguments.
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::FromZero>(ma, v1, da, 2, 3, 5)), "mv.lanes/i2/o3" + narrowed);
    // productOf takes the register width from the running processor and not from an argument, so
    // several expectations have two values. Rows without a choice expect the same kernel at both
    // widths.
    const bool avx2 = mul::registerWidth() == Width::Avx2;
    // Inner size 6 and 4 outputs, one object per pointer. At the SSE width the lanes kernel takes
    // any number of outputs here, written o*, while the AVX2 kernel is built for exactly 4, hence
    // o4.
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::FromZero>(maL, vaL, daL, 6, 4, 5)),
              avx2 ? "mv.products/i6/o4" : "mv.lanes/i6/o*");
    // The transposed view stores 3 rows of 5. The vector runs along the 3 rows, giving i3, and the
    // 5 float results need two 16-byte registers, giving r2.
    EXPECT_EQ((routed<true, Tree::Rows32, Loop::FromZero>(ma, va, da, 5, 3, 5)), "mv.columns/i3/r2");
    // This and the next two calls keep the inner size at 3 and raise only the number of rows: 2
    // rows go to the held lanes, 3 make the matrix square and so a fixed order, and 4 go to the
    // held columns.
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::AlignedBlocks32>(one, va, da, 3, 2, 5)), "mv.heldlanes/i3/o2");
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::AlignedBlocks32>(one, va, da, 3, 3, 5)),
              avx2 ? "fixed.heldlanes/3" : "fixed/3");
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::AlignedBlocks32>(one, va, da, 3, 4, 5)), "mv.held/i3/o4");
    // With both sources and the destination repeated and a count of 1, there are no other objects
    // to fill the lanes with, so the scalar kernel is expected at either width.
    EXPECT_EQ((routed<false, Tree::L2R, Loop::FromZero>(one, v1, d1, 3, 2, 1)), "mv.scalar/i3");
    // the fixed orders where the group's kernel has a tree for them
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::FromZero>(ma, va, da, 4, 4, 5)), avx2 ? "fixed.products/4" : "fixed/4");
    // Three wide and six high with a repeated vector, so not square and no fixed order applies
    // although the group has a tree. The choice is then by shape and register width alone.
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::FromZero>(maL, v1, daL, 3, 6, 5)),
              avx2 ? "mv.products/i3/o6" : "mv.lanes/i3/o*");
    // Square like the 4 by 4 case above, but Tree::None offers no fixed order, so the call is
    // routed by shape like any other. The result is the lanes kernel at both widths, which is why
    // there is no AVX2 alternative.
    EXPECT_EQ((routed<false, Tree::None, Loop::FromZero>(maL, vaL, daL, 4, 4, 5)), "mv.lanes/i4/o*");
    // 32f strided mva of inner size 8: blocked where some vector starts on
    // 16 bytes (object stride 64 from an aligned base), plain otherwise
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::AlignedBlocks32>(one, va, da, 8, 3, 2)), "mv.heldblocks/i8/o3");
    // One float past the aligned base puts the first vector 4 bytes off a 16-byte boundary, and
    // the stride of 64 keeps the later ones equally far off. No vector can then use the blocked
    // sum, and the next line must give the plain held kernel for the same sizes.
    const qel::VecArrDense<F> vaOdd{buf + 1, 64};
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::AlignedBlocks32>(one, vaOdd, da, 8, 3, 2)), "mv.held/i8/o3");
    // Inner size 9 is one past the largest size the shape kernels take in these tests, so the call
    // falls to the general path even though its vectors are placed as in the size 8 case.
    EXPECT_EQ((routed<false, Tree::Odd32, Loop::AlignedBlocks32>(one, va, da, 9, 3, 2)), "general");
}

// The kernel a product export runs is the one its plan names: each call
// records the kernel it ran, and the plan of the call's descriptor, written
// out here, must name that kernel, at every register width the processor
// has.
template <class T>
struct Arrays {
    // The storage of both sources and the destination. The constants 0.5 and 1.5 are arbitrary,
    // because the plan test checks the status and the kernel that ran, not the products. For
    // matrix-vector calls n is 1, so b holds one vector of k per object and d one of m.
    std::vector<T> a, b, d;
    // Object pointers for the calls in L form. They point into a, b and d, which get their full
    // size in the constructor and must not be resized later. A copy of the whole struct would
    // still point into the original's vectors, so the tests build one in place for each call.
    std::vector<const T*> pa, pb;
    std::vector<T*> pd;
    // count objects of m x k, k x n and m x n, elements `gap` apart
    Arrays(int count, int m, int n, int k, int gap = 1)
        : a(std::size_t(count) * m * k * gap, T(0.5)), b(std::size_t(count) * k * n * gap, T(1.5)),
          d(std::size_t(count) * m * n * gap) {
        // Each object starts where the previous one ends, gaps included. For 3x2x3 with a gap of
        // 2, object 1 of a starts at element 1 * 3 * 3 * 2 = 18, which for doubles is byte 144:
        // three rows of the 48-byte stride the call passes.
        for (int o = 0; o < count; ++o) {
            pa.push_back(&a[std::size_t(o) * m * k * gap]);
            pb.push_back(&b[std::size_t(o) * k * n * gap]);
            pd.push_back(&d[std::size_t(o) * m * n * gap]);
        }
    }
};

// The descriptor of one product: its destination one matrix.
Product single(Product p) {
    // Works on a copy like on512, so it can wrap a descriptor inside the case table. The flag
    // decides between the arrays' fixed kernels and those of one matrix: dense rows marked this
    // way expect "fixed/3/single" where an array call expects "fixed/3".
    p.single = true;
    return p;
}

// Each case states the same call twice, as a descriptor and as a real call through the public
// functions. The test plans the first, runs the second, and requires both to lead to the same
// kernel, so a mistake in how an exported function builds its descriptor is found even if the
// selector itself is right.
TEST(ProductPlan, TheKernelThatRunsIsThePlans) {
    // Used both to size the buffers and as the count passed to the array calls, so the two cannot
    // drift apart. Being constexpr and passed by value, it can be read inside the lambdas below
    // without a capture.
    constexpr int kCount = 9;
    // The element sizes of float and double in bytes, as elemBytes expects them. The comparison
    // loop also uses this number to decide which of the two plans to look at.
    constexpr int F = 4, D = 8;
    constexpr Repeats One = Repeats::Src1;
    // A row added here must keep the descriptor and the strides in its call in step: unit must
    // match the element stride, packedSources and packedResult the row strides, and fixed whether
    // the group has that order. A mismatch is reported as the wrong kernel having run.
    struct Case {
        const char* what;
        Product p;  // the call's descriptor, at the SSE width
        const char* sse;
        const char* avx2;  // where the processor reports the 512-bit instructions
        // A plain function pointer, so the lambdas must not capture anything. That is why each one
        // builds its own buffers and returns just the status.
        QelResult (*call)();
        // Last and defaulted to null, so that rows whose AVX2 kernel does not depend on the
        // 512-bit instructions can leave it out. Null means that the avx2 name applies to both
        // kinds of processor.
        const char* avx2Without512 = nullptr;  // where it does not, if another
    };
    const Case cases[] = {
        {"mama 32f 2x3x3", {F, false, false, 2, 3, 3, false, Form::S, true, Repeats::None, false, false, kW},
         "mm.lanes/m2/n3/k3", "mm.lanes/m2/n3/k3",
         [] {
             // The strides follow from the sizes, in bytes: a row of 3 floats is 12, an object of
             // 2 rows is 24 and one of 3 rows is 36. Width comes before height in the call, so the
             // 2x3 source is passed as 3, 2.
             Arrays<float> x(kCount, 2, 3, 3);
             return qelmMul_mama_32f(x.a.data(), 24, 12, 4, 3, 2, x.b.data(), 36, 12, 4, 3, 3, x.d.data(), 24, 12, 4,
                                     kCount);
         }},
        // the same call sites with other rows, strides and sizes: each call
        // site keeps its kernels by what it does not fix
        {"mama 32f 2x3x3, source rows padded",
         {F, false, false, 2, 3, 3, false, Form::S, true, Repeats::None, false, false, kW, false, true},
         "mm.shape/n3/k3", "mm.shape/n3/k3",
         [] {
             // The buffers are sized for k 4 while the call still passes k 3. This makes room for
             // source rows 16 bytes apart with 12 in use, so packedSources is false and the lanes
             // kernel of the case above gives way to the shape kernel.
             Arrays<float> x(kCount, 2, 3, 4);
             return qelmMul_mama_32f(x.a.data(), 32, 16, 4, 3, 2, x.b.data(), 36, 12, 4, 3, 3, x.d.data(), 24, 12, 4,
                                     kCount);
         }},
        {"mama 32f 2x3x3, result rows padded",
         {F, false, false, 2, 3, 3, false, Form::S, true, Repeats::None, false, false, kW, true, false},
         "mm.shape/n3/k3", "mm.shape/n3/k3",
         [] {
             // Here n is 4 for the allocation only, so that result rows can lie 16 bytes apart
             // with 12 in use. The sources stay packed, which isolates the effect of packedResult
             // on the choice.
             Arrays<float> x(kCount, 2, 4, 3);
             return qelmMul_mama_32f(x.a.data(), 24, 12, 4, 3, 2, x.b.data(), 36, 12, 4, 3, 3, x.d.data(), 32, 16, 4,
                                     kCount);
         }},
        {"mama 32f 3x3x3", {F, false, false, 3, 3, 3, false, Form::S, true, Repeats::None, true, false, kW},
         "fixed/3", "fixed/3",
         [] {
             Arrays<float> x(kCount, 3, 3, 3);
             return qelmMul_mama_32f(x.a.data(), 36, 12, 4, 3, 3, x.b.data(), 36, 12, 4, 3, 3, x.d.data(), 36, 12, 4,
                                     kCount);
         }},
        {"mama 32f 2x3x3 element gaps",
         {F, false, false, 2, 3, 3, false, Form::S, false, Repeats::None, false, false, kW, false, false},
         "mm.shape/n3/k3", "mm.shape/n3/k3",
         [] {
             // A gap of 2 floats gives an element stride of 8 bytes and rows of 24. The row
             // strides are exact multiples with no padding after them, so it is unit, not the
             // packed flags, that turns the lanes kernel away.
             Arrays<float> x(kCount, 2, 3, 3, 2);
             return qelmMul_mama_32f(x.a.data(), 48, 24, 8, 3, 2, x.b.data(), 72, 24, 8, 3, 3, x.d.data(), 48, 24, 8,
                                     kCount);
         }},
        {"mma 32f 3x2x3", {F, false, false, 3, 2, 3, false, Form::S, true, Repeats::Src1, false, false, kW},
         "mm.lanes/m3/n2/k3", "mm.packed/m3/n2/k3",
         [] {
             // The repeated first matrix is passed without an object stride. Arrays still
             // allocates one per object, and the call uses just the first. The second source and
             // the result have rows of 2 floats, 8 bytes, and 3 of them make the object stride of
             // 24.
             Arrays<float> x(kCount, 3, 2, 3);
             return qelmMul_mma_32f(x.a.data(), 12, 4, 3, 3, x.b.data(), 24, 8, 4, 2, 3, x.d.data(), 24, 8, 4, kCount);
         }},
        {"mama 64f 4x4x4", {D, false, false, 4, 4, 4, false, Form::S, true, Repeats::None, true, false, kW}, "fixed/4",
         "fixed/4",
         [] {
             Arrays<double> x(kCount, 4, 4, 4);
             return qelmMul_mama_64f(x.a.data(), 128, 32, 8, 4, 4, x.b.data(), 128, 32, 8, 4, 4, x.d.data(), 128, 32,
                                     8, kCount);
         }},
        {"mama 32f 4x4x4 element gaps",
         {F, false, false, 4, 4, 4, false, Form::S, false, Repeats::None, true, false, kW}, "fixed/4/scalar",
         "fixed/4/scalar",
         [] {
             // The byte strides equal those of the 64f case above, but the elements are 4-byte
             // floats with a hole after each. The order stays fixed, and the gaps change only the
             // variant, from "fixed/4" to "fixed/4/scalar".
             Arrays<float> x(kCount, 4, 4, 4, 2);
             return qelmMul_mama_32f(x.a.data(), 128, 32, 8, 4, 4, x.b.data(), 128, 32, 8, 4, 4, x.d.data(), 128, 32,
                                     8, kCount);
         }},
        {"mama 64f 12x12x12", {D, false, false, 12, 12, 12, false, Form::S, true, Repeats::None, false, false, kW},
         "mm.blocked", "mm.blocked",
         [] {
             Arrays<double> x(kCount, 12, 12, 12);
             return qelmMul_mama_64f(x.a.data(), 1152, 96, 8, 12, 12, x.b.data(), 1152, 96, 8, 12, 12, x.d.data(),
                                     1152, 96, 8, kCount);
         }},
        {"mama_P 32f 2x2x2",
         {F, false, false, 2, 2, 2, false, Form::P, false, Repeats::None, false, false, kW, true, true, false},
         "general", "general",
         [] {
             // element pointers to object 0, the objects 16 bytes apart
             Arrays<float> x(kCount, 2, 2, 2);
             const float* ea[4] = {&x.a[0], &x.a[1], &x.a[2], &x.a[3]};
             const float* eb[4] = {&x.b[0], &x.b[1], &x.b[2], &x.b[3]};
             float* ed[4] = {&x.d[0], &x.d[1], &x.d[2], &x.d[3]};
             return qelmMul_mama_32f_P(ea, 0, 16, 2, 2, eb, 0, 16, 2, 2, ed, 0, 16, kCount);
         }},
        {"mam_L 64f 3x2x3 element gaps, each object",
         {D, false, false, 3, 2, 3, false, Form::L, false, Repeats::Src2, false, false, kW}, "mm.shape/n2/k3",
         "mm.shape/n2/k3",
         [] {
             // Sources and results go through object pointers while the repeated second matrix is
             // a plain address. The elements are 16 bytes apart, so the rows are 48 bytes for 3
             // elements and 32 for 2.
             Arrays<double> x(kCount, 3, 2, 3, 2);
             return qelmMul_mam_64f_L(x.pa.data(), 0, 48, 16, 3, 3, x.b.data(), 32, 16, 2, 3, x.pd.data(), 0, 32, 16,
                                      kCount);
         }},
        {"mm 32f 2x3x3, one product", {F, false, false, 2, 3, 3, false, Form::S, true, Repeats::Src1, false, false, kW},
         "mm.lanes/m2/n3/k3", "mm.packed/m2/n3/k3",
         [] {
             Arrays<float> x(1, 2, 3, 3);
             return qelmMul_mm_32f(x.a.data(), 12, 4, 3, 2, x.b.data(), 12, 4, 3, 3, x.d.data(), 12, 4);
         }},
        // single matrices of a fixed order: dense rows their SSE rows at
        // every width, other forms the group's scalar orders
        {"mm 64f 3x3x3", single({D, false, false, 3, 3, 3, false, Form::S, true, One, true, false, kW}),
         "fixed/3/single", "fixed/3/single",
         [] {
             Arrays<double> x(1, 3, 3, 3);
             return qelmMul_mm_64f(x.a.data(), 24, 8, 3, 3, x.b.data(), 24, 8, 3, 3, x.d.data(), 24, 8);
         }},
        {"mt 32f 4x4x4", single({F, false, true, 4, 4, 4, false, Form::S, true, One, true, false, kW}),
         "fixed/4/single", "fixed/4/single",
         [] {
             Arrays<float> x(1, 4, 4, 4);
             return qelmMul_mt_32f(x.a.data(), 16, 4, 4, 4, x.b.data(), 16, 4, 4, 4, x.d.data(), 16, 4);
         }},
        {"tt 64f 6x6x6", single({D, true, true, 6, 6, 6, false, Form::S, true, One, true, false, kW}),
         "fixed/6/single", "fixed/6/single",
         [] {
             Arrays<double> x(1, 6, 6, 6);
             return qelmMul_tt_64f(x.a.data(), 48, 8, 6, 6, x.b.data(), 48, 8, 6, 6, x.d.data(), 48, 8);
         }},
        {"tm 32f 6x6x6 (no order 6): its shape", single({F, true, false, 6, 6, 6, false, Form::S, true, One, false,
                                                          false, kW}),
         "mm.shape/n6/k6", "mm.shape/n6/k6",
         [] {
             // The descriptor says not fixed although the matrices are square, because 32f tm has
             // no kernel of order 6. The 64f tt case before it has the same sizes and does get its
             // fixed kernel, so the flag must follow the group and not the shape.
             Arrays<float> x(1, 6, 6, 6);
             return qelmMul_tm_32f(x.a.data(), 24, 4, 6, 6, x.b.data(), 24, 4, 6, 6, x.d.data(), 24, 4);
         }},
        {"mm 32f 5x5x5 element gaps", single({F, false, false, 5, 5, 5, false, Form::S, false, One, true, false, kW}),
         "fixed/5/scalar", "fixed/5/scalar",
         [] {
             Arrays<float> x(1, 5, 5, 5, 2);
             return qelmMul_mm_32f(x.a.data(), 40, 8, 5, 5, x.b.data(), 40, 8, 5, 5, x.d.data(), 40, 8);
         }},
        {"tm 64f 7x7x7 element gaps", single({D, true, false, 7, 7, 7, false, Form::S, false, One, false, false, kW}),
         "mm.shape/n7/k7", "mm.shape/n7/k7",
         [] {
             Arrays<double> x(1, 7, 7, 7, 2);
             return qelmMul_tm_64f(x.a.data(), 112, 16, 7, 7, x.b.data(), 112, 16, 7, 7, x.d.data(), 112, 16);
         }},
        {"mm 64f 12x12x12", single({D, false, false, 12, 12, 12, false, Form::S, true, One, false, false, kW}),
         "mm.blocked", "mm.blocked",
         [] {
             Arrays<double> x(1, 12, 12, 12);
             return qelmMul_mm_64f(x.a.data(), 96, 8, 12, 12, x.b.data(), 96, 8, 12, 12, x.d.data(), 96, 8);
         }},
        {"mm_P 32f 3x3x3", single({F, false, false, 3, 3, 3, false, Form::P, false, One, true, false, kW}),
         "fixed/3/scalar", "fixed/3/scalar",
         [] {
             Arrays<float> x(1, 3, 3, 3);
             const float *ea[9], *eb[9];
             float* ed[9];
             // Nine pointers per operand, row by row. They happen to name adjacent elements, but a
             // call in P form cannot rely on that, so the descriptor has unit false and the scalar
             // variant is expected.
             for (int i = 0; i < 9; ++i) ea[i] = &x.a[i], eb[i] = &x.b[i], ed[i] = &x.d[i];
             return qelmMul_mm_32f_P(ea, 0, 3, 3, eb, 0, 3, 3, ed, 0);
         }},
        {"tt_P 64f 2x3x2", single({D, true, true, 2, 3, 2, false, Form::P, false, One, false, false, kW, true, false,
                                   false}),
         "general", "general",
         [] {
             Arrays<double> x(1, 2, 3, 2);
             const double *ea[4], *eb[6];
             double* ed[6];
             // Two loops because the operands differ in size: with m 2, n 3 and k 2 the first
             // source has 4 elements, while the second source and the result have 6. One loop to 6
             // would run past the end of ea.
             for (int i = 0; i < 4; ++i) ea[i] = &x.a[i];
             for (int i = 0; i < 6; ++i) eb[i] = &x.b[i], ed[i] = &x.d[i];
             return qelmMul_tt_64f_P(ea, 0, 2, 2, eb, 0, 2, 3, ed, 0);
         }},
        // one operand repeated: the arrays' own kernels
        {"mam 64f 3x3x3", {D, false, false, 3, 3, 3, false, Form::S, true, Repeats::Src2, true, false, kW},
         "fixed/3", "fixed/3",
         [] {
             Arrays<double> x(kCount, 3, 3, 3);
             return qelmMul_mam_64f(x.a.data(), 72, 24, 8, 3, 3, x.b.data(), 24, 8, 3, 3, x.d.data(), 72, 24, 8,
                                    kCount);
         }},
        {"mma 32f 4x4x4", {F, false, false, 4, 4, 4, false, Form::S, true, One, true, false, kW}, "fixed/4",
         "fixed/4",
         [] {
             Arrays<float> x(kCount, 4, 4, 4);
             return qelmMul_mma_32f(x.a.data(), 16, 4, 4, 4, x.b.data(), 64, 16, 4, 4, 4, x.d.data(), 64, 16, 4,
                                    kCount);
         }},
        {"mma 64f 6x2x6", {D, false, false, 6, 2, 6, false, Form::S, true, One, false, false, kW},
         "mm.shape/n2/k6", "mm.packed/m6/n2/k6",
         [] {
             // Both widths have a kernel for 6x2x6, the shape kernel at SSE and the packed one at
             // AVX2. The rows of the second source and the result are 2 doubles, 16 bytes, and 6
             // of them make the 96-byte object stride.
             Arrays<double> x(kCount, 6, 2, 6);
             return qelmMul_mma_64f(x.a.data(), 48, 8, 6, 6, x.b.data(), 96, 16, 8, 2, 6, x.d.data(), 96, 16, 8,
                                    kCount);
         }},
        {"mata 64f 2x3x3", {D, false, true, 2, 3, 3, false, Form::S, true, Repeats::None, false, false, kW},
         "mm.shape/n3/k3", "mm.packed/m2/n3/k3",
         [] {
             Arrays<double> x(kCount, 2, 3, 3);
             return qelmMul_mata_64f(x.a.data(), 48, 24, 8, 3, 2, x.b.data(), 72, 24, 8, 3, 3, x.d.data(), 48, 24, 8,
                                     kCount);
         }},
        {"mma_L 64f 2x3x3", {D, false, false, 2, 3, 3, false, Form::L, true, One, false, false, kW},
         "mm.shape/n3/k3", "mm.packed/m2/n3/k3",
         [] {
             Arrays<double> x(kCount, 2, 3, 3);
             return qelmMul_mma_64f_L(x.a.data(), 24, 8, 3, 2, x.pb.data(), 0, 24, 8, 3, 3, x.pd.data(), 0, 24, 8,
                                      kCount);
         }},
        // matrix-vector products: an m x k matrix (stored k x m for t
        // groups) by vectors of k
        {"mava 32f 2x3", {F, false, false, 2, 1, 3, true, Form::S, true, Repeats::None, false, false, kW},
         "mv.lanes/i3/o2", "mv.lanes/i3/o2/sse",
         [] {
             Arrays<float> x(kCount, 2, 1, 3);
             return qelmMul_mava_32f(x.a.data(), 24, 12, 4, 3, 2, x.b.data(), 12, 4, 3, x.d.data(), 8, 4, kCount);
         }},
        {"mava 64f 4x4, fixed order", {D, false, false, 4, 1, 4, true, Form::S, true, Repeats::None, true, false, kW},
         "fixed/4", "fixed.products/4",
         [] {
             Arrays<double> x(kCount, 4, 1, 4);
             return qelmMul_mava_64f(x.a.data(), 128, 32, 8, 4, 4, x.b.data(), 32, 8, 4, x.d.data(), 32, 8, kCount);
         }},
        // rows taken by the kind of processor: AVX2 lanes for 3 rows of 2,
        // the columns kernel for 32f 2 x 2, where no 512-bit instructions
        {"mav 32f 3x2", {F, false, false, 3, 1, 2, true, Form::S, true, Repeats::Src2, false, false, kW},
         "mv.lanes/i2/o3", "mv.lanes/i2/o3/sse",
         [] {
             // The one shape here with three different answers: 16-byte lanes by default at the
             // SSE width, the "/sse" variant at AVX2 with the 512-bit instructions, and the AVX2
             // lanes without them. The last is given as avx2Without512 and reads the same as the
             // SSE name, since that name has no suffix for the width.
             Arrays<float> x(kCount, 3, 1, 2);
             return qelmMul_mav_32f(x.a.data(), 24, 8, 4, 2, 3, x.b.data(), 4, 2, x.d.data(), 12, 4, kCount);
         },
         "mv.lanes/i2/o3"},
        {"tava 32f stored 2x2", {F, true, false, 2, 1, 2, true, Form::S, true, Repeats::None, false, false, kW},
         "mv.columns/i2/r1", "mv.columnlanes/i2/o2",
         [] {
             Arrays<float> x(kCount, 2, 1, 2);
             return qelmMul_tava_32f(x.a.data(), 16, 8, 4, 2, 2, x.b.data(), 8, 4, 2, x.d.data(), 8, 4, kCount);
         },
         "mv.columns/i2/r1"},
        {"tava 32f stored 5x3", {F, true, false, 5, 1, 3, true, Form::S, true, Repeats::None, false, false, kW},
         "mv.columns/i3/r2", "mv.columns/i3/r2",
         [] {
             // Stored as 3 rows of 5, so the call passes width 5 and height 3 while the descriptor
             // has m 5 and k 3. The vector has as many elements as there are stored rows, 12
             // bytes, and the result as many as there are columns, 20 bytes.
             Arrays<float> x(kCount, 5, 1, 3);
             return qelmMul_tava_32f(x.a.data(), 60, 20, 4, 5, 3, x.b.data(), 12, 4, 3, x.d.data(), 20, 4, kCount);
         }},
        {"tava 64f stored 3x2", {D, true, false, 3, 1, 2, true, Form::S, true, Repeats::None, false, false, kW},
         "mv.columns/i2/r2", "mv.columnlanes/i2/o3",
         [] {
             Arrays<double> x(kCount, 3, 1, 2);
             return qelmMul_tava_64f(x.a.data(), 48, 24, 8, 3, 2, x.b.data(), 16, 8, 2, x.d.data(), 24, 8, kCount);
         }},
        {"tav_L 32f stored 4x3", {F, true, false, 4, 1, 3, true, Form::L, true, Repeats::Src2, false, false, kW},
         "mv.columns/i3/r1", "mv.columns/i3/r1",
         [] {
             Arrays<float> x(kCount, 4, 1, 3);
             return qelmMul_tav_32f_L(x.pa.data(), 0, 16, 4, 4, 3, x.b.data(), 4, 3, x.pd.data(), 0, 4, kCount);
         }},
        {"mva 32f 2x3", {F, false, false, 2, 1, 3, true, Form::S, true, Repeats::Src1, false, false, kW},
         "mv.heldlanes/i3/o2", "mv.heldlanes/i3/o2",
         [] {
             Arrays<float> x(kCount, 2, 1, 3);
             return qelmMul_mva_32f(x.a.data(), 12, 4, 3, 2, x.b.data(), 12, 4, 3, x.d.data(), 8, 4, kCount);
         }},
        {"mva 32f 3x3, fixed order", {F, false, false, 3, 1, 3, true, Form::S, true, Repeats::Src1, true, false, kW},
         "fixed/3", "fixed.heldlanes/3",
         [] {
             Arrays<float> x(kCount, 3, 1, 3);
             return qelmMul_mva_32f(x.a.data(), 12, 4, 3, 3, x.b.data(), 12, 4, 3, x.d.data(), 12, 4, kCount);
         }},
        {"mva 32f 3x8, 16-byte vectors", {F, false, false, 3, 1, 8, true, Form::S, true, Repeats::Src1, false, true,
                                           kW},
         "mv.heldblocks/i8/o3", "mv.heldblocks/i8/o3",
         [] {
             // The blocked kernel is expected because the vectors start on 16 bytes. Their stride
             // of 32 keeps that alignment from one to the next, but the first depends on the
             // address the allocator gives the vector b, which on the usual 64-bit platforms is a
             // multiple of 16. With a less aligned allocation the alignBlocks flag in this row
             // would no longer match the call.
             Arrays<float> x(kCount, 3, 1, 8);
             return qelmMul_mva_32f(x.a.data(), 32, 4, 8, 3, x.b.data(), 32, 4, 8, x.d.data(), 12, 4, kCount);
         }},
        {"mva_L 64f 2x2", {D, false, false, 2, 1, 2, true, Form::L, true, Repeats::Src1, false, false, kW},
         "mv.held/i2/o2", "mv.heldpairs/i2/o2",
         [] {
             Arrays<double> x(kCount, 2, 1, 2);
             return qelmMul_mva_64f_L(x.a.data(), 16, 8, 2, 2, x.pb.data(), 0, 8, 2, x.pd.data(), 0, 8, kCount);
         }},
        {"mava_L 64f 3x6", {D, false, false, 3, 1, 6, true, Form::L, true, Repeats::None, false, false, kW},
         "mv.lanes/i6/o3", "mv.products/i6/o3",
         [] {
             Arrays<double> x(kCount, 3, 1, 6);
             return qelmMul_mava_64f_L(x.pa.data(), 0, 48, 8, 6, 3, x.pb.data(), 0, 8, 6, x.pd.data(), 0, 8, kCount);
         }},
        {"mava_P 32f 2x3", {F, false, false, 2, 1, 3, true, Form::P, false, Repeats::None, false, false, kW},
         "mv.scalar/i3", "mv.scalar/i3",
         [] {
             // element pointers to object 0
             Arrays<float> x(kCount, 2, 1, 3);
             const float* ea[6] = {&x.a[0], &x.a[1], &x.a[2], &x.a[3], &x.a[4], &x.a[5]};
             const float* eb[3] = {&x.b[0], &x.b[1], &x.b[2]};
             float* ed[2] = {&x.d[0], &x.d[1]};
             return qelmMul_mava_32f_P(ea, 0, 24, 3, 2, eb, 0, 12, 3, ed, 0, 8, kCount);
         }},
        {"mav 64f 3x2 element gaps", {D, false, false, 3, 1, 2, true, Form::S, false, Repeats::Src2, false, false, kW},
         "mv.scalar/i2", "mv.scalar/i2",
         [] {
             Arrays<double> x(kCount, 3, 1, 2, 2);
             return qelmMul_mav_64f(x.a.data(), 96, 32, 16, 2, 3, x.b.data(), 16, 2, x.d.data(), 48, 16, kCount);
         }},
        {"mava_L 32f 3x3 element gaps, fixed order",
         {F, false, false, 3, 1, 3, true, Form::L, false, Repeats::None, true, false, kW}, "fixed/3", "fixed/3",
         [] {
             // The gaps turn unit off, yet the fixed matrix-vector kernel keeps the plain name
             // "fixed/3", without the "/scalar" that the matrix products carry. At AVX2 the gaps
             // also keep it on this path instead of a "fixed.products" kernel.
             Arrays<float> x(kCount, 3, 1, 3, 2);
             return qelmMul_mava_32f_L(x.pa.data(), 0, 24, 8, 3, 3, x.pb.data(), 0, 8, 3, x.pd.data(), 0, 8, kCount);
         }},
        {"mava 64f 2x9", {D, false, false, 2, 1, 9, true, Form::S, true, Repeats::None, false, false, kW}, "general",
         "general",
         [] {
             Arrays<double> x(kCount, 2, 1, 9);
             return qelmMul_mava_64f(x.a.data(), 144, 72, 8, 9, 2, x.b.data(), 72, 8, 9, x.d.data(), 16, 8, kCount);
         }},
        {"mv 32f 2x3, one product", {F, false, false, 2, 1, 3, true, Form::S, true, Repeats::All, false, false, kW},
         "mv.scalar/i3", "mv.scalar/i3",
         [] {
             Arrays<float> x(1, 2, 1, 3);
             return qelmMul_mv_32f(x.a.data(), 12, 4, 3, 2, x.b.data(), 4, 3, x.d.data(), 4);
         }},
    };
    // each kind of processor, as if this one were it
    for (const bool avx512 : {true, false}) {
        // The assumption has to be in force before the calls run, since they build their own
        // descriptors from it. The same value is written into the planned descriptor below, and if
        // the two differed the names and addresses would disagree for the rows that depend on it.
        mul::assumeAvx512(avx512);
        for (const qt::Width& w : qt::kWidths)
            for (const Case& c : cases) {
                // A copy, because the table is walked again for the next width and the next kind
                // of processor and must keep its original values.
                Product p = c.p;
                p.width = w.avx2 ? Width::Avx2 : Width::Sse;
                p.avx512 = avx512;
                // Both plans are made for every row, but just the one matching elemBytes is used
                // below. The result for the other element type is ignored.
                const auto planned = mul::shapes::plan<float>(p);
                const auto planned64 = mul::shapes::plan<double>(p);
                // The two plans hold function pointers of different types. Casting both to const
                // void* gives them one type that can also be compared with what lastKernel
                // returns.
                const void* kernel = p.elemBytes == 4 ? reinterpret_cast<const void*>(planned.kernel)
                                                      : reinterpret_cast<const void*>(planned64.kernel);
                const std::string name = p.elemBytes == 4 ? planned.name : planned64.name;
                // The width decides first, then the override, then the common AVX2 name. For "mav
                // 32f 3x2" that gives "mv.lanes/i2/o3" at SSE, "mv.lanes/i2/o3/sse" at AVX2 with
                // the 512-bit instructions, and "mv.lanes/i2/o3" again at AVX2 without them.
                const char* want = !w.avx2 ? c.sse : !avx512 && c.avx2Without512 ? c.avx2Without512 : c.avx2;
                const std::string where = std::string(w.name) + (avx512 ? ", 512-bit" : ", no 512-bit");
                // Starts as an error and not as qelOk, so that a call whose result never arrived
                // could not pass the status check below.
                QelResult status = qelErrNullPointer;
                // A false return means the width could not be used here, so the row is skipped:
                // without the call, lastKernel would still hold the kernel of an earlier row. The
                // plan itself needs no such check, as it only picks a kernel and does not run it.
                if (!qt::atWidth(w, [&] { status = c.call(); })) continue;
                EXPECT_EQ(status, qelOk) << c.what << " " << where;
                EXPECT_EQ(name, want) << c.what << " " << where;
                // Must come before any other product call, which would overwrite the recorded
                // kernel. Comparing addresses and not names also catches a call that ran a
                // different instantiation under the same name.
                EXPECT_EQ(mul::shapes::lastKernel(), kernel) << c.what << " " << where << ": ran another kernel than "
                                                             << name;
            }
    }
    // The loop leaves the assumption at false, which would otherwise carry over to later tests in
    // the same process. The checks above are EXPECT and not ASSERT, so a failing row cannot return
    // early and skip this reset.
    mul::assumeAvx512(-1);
}

// The kernel kept for a descriptor is its plan's: descriptors that differ in
// one field each (more than the memo has slots, so that they evict each
// other), sizes past what a key holds, and threads looking up the same
// slots at once.
TEST(ProductPlan, KeptKernelsAreThePlans) {
    // An AVX2 mava 32f 2x3, whose kernel changes with several of the fields varied below. Keys
    // that dropped one of those fields would therefore hand back a wrong address and not a correct
    // one by chance.
    const Product base{4, false, false, 2, 1, 3, true, Form::S, true, Repeats::None, false, false, Width::Avx2};
    std::vector<Product> ps;
    // Two element sizes, two processor kinds and two widths make 8 combinations with 8 descriptors
    // each, 64 in all. That number has to stay above the memo's slot count for the evictions this
    // test is after.
    for (const int bytes : {4, 8})
        for (const bool avx512 : {false, true})
            for (const Width w : {Width::Sse, Width::Avx2}) {
                Product p = base;
                p.elemBytes = bytes, p.avx512 = avx512, p.width = w;
                ps.push_back(p);
                Product q = p;
                q.t1 = true;  // tava
                ps.push_back(q);
                q = p;
                // Changes three fields together, because alignBlocks goes with a repeated first
                // source and an inner size of 8 in the cases above. This is the descriptor that
                // can select the blocked sum.
                q.repeats = Repeats::Src1, q.k = 8, q.alignBlocks = true;
                ps.push_back(q);
                q = p;
                q.form = Form::L, q.m = 6;
                ps.push_back(q);
                q = p;
                // From here q is not reset for the next two descriptors, so the changes add up:
                // first the matrix product, then the same with result rows that have gaps, then
                // that one with a huge k.
                q.vector = false, q.n = 3, q.k = 3;  // mama 2x3x3
                ps.push_back(q);
                q.packedResult = false;
                ps.push_back(q);
                // 2097152, a size that does not fit the key, so the lookup must still return the
                // plan's kernel and not that of a smaller size whose key looks the same. Nothing
                // is allocated or multiplied, the descriptor is only planned.
                q.k = 1 << 21;  // past the key
                ps.push_back(q);
                q = p;
                q.m = q.k = 3, q.fixed = true;
                ps.push_back(q);
            }
    // The reference answer, worked out anew from the descriptor each time. The element type is a
    // template argument, so it is picked here from elemBytes, and the cast lets float and double
    // kernels share one vector.
    auto expected = [](const Product& p) {
        return p.elemBytes == 4 ? reinterpret_cast<const void*>(mul::shapes::plan<float>(p).kernel)
                                : reinterpret_cast<const void*>(mul::shapes::plan<double>(p).kernel);
    };
    // The lookup under test, with the same signature and casts as expected, so that any difference
    // in the result comes from what was kept.
    auto kept = [](const Product& p) {
        return p.elemBytes == 4 ? reinterpret_cast<const void*>(mul::shapes::plannedKernel<float>(p))
                                : reinterpret_cast<const void*>(mul::shapes::plannedKernel<double>(p));
    };
    // Filled before the first lookup and not changed afterwards. The threads below can therefore
    // read it, and ps as well, without a lock.
    std::vector<const void*> want;
    for (const Product& p : ps) want.push_back(expected(p));
    // The first round fills the slots and the later ones meet a mix of kept and evicted entries.
    // Since there are more descriptors than slots, going through them in order keeps replacing
    // entries, and a slot that answered for the wrong descriptor would show up in the later
    // rounds.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < ps.size(); ++i) EXPECT_EQ(kept(ps[i]), want[i]) << "descriptor " << i;
    // The threads only count mismatches and the check is made once after they have finished. This
    // keeps the loop tight, which makes overlapping access to the slots more likely, and avoids
    // thousands of failure messages.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < 2000; ++r) {
                // The step 7 has no common factor with the 64 descriptors, so each thread visits
                // all of them in every 64 lookups, about 31 times over the 2000. The offsets 0,
                // 13, 26 and 39 start the threads at different places, so at the same moment they
                // tend to ask for different descriptors.
                const std::size_t i = (std::size_t(r) * 7 + std::size_t(t) * 13) % ps.size();
                if (kept(ps[i]) != want[i]) wrong.fetch_add(1);
            }
        });
    // All threads must be joined before the counter is read, so that every increment is seen. It
    // is also needed before the vector goes out of scope, because destroying a std::thread that is
    // still joinable ends the program.
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
