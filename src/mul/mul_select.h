// The one choice of a product's kernel. Matrix-matrix and matrix-vector
// products are one family of shapes: dst (m x n) = op1(A) (m x k) * op2(B)
// (k x n), a matrix-vector product being n = 1 with B the vector. A call
// describes itself once (Product) and select() walks the rows in order:
//
//   fixed    m = n = k (matrix-vector: a square matrix) of an order the
//            group's kernel carries: its fixed-order path (tree or rows);
//            which orders each matrix kernel carries, and its general loop,
//            is matKernel()'s table, by family and operand form
//   packed   a small result whose elements fill one to five AVX2
//            registers (kPackedShapes), one operand repeated or op2
//            transposed: a kernel per shape
//   lanes    the smallest shapes (kLaneShapes) over 32f arrays with dense
//            rows: one object per lane, a kernel per shape and transposes
//   held     a matrix-vector product with the matrix repeated: held in
//            registers, outputs side by side, or for the fewest outputs
//            and products (heldInLanes) one vector per lane; the 32f loop
//            that blocks its sums by a vector's alignment (heldBlocks)
//            outputs side by side, each vector's sums as that loop forms
//            them
//   columns  a matrix-vector product with op1 transposed: each stored row
//            along the outputs, or one object per lane (kColumnLaneShapes)
//   shaped   rows, inner size and columns up to kShapedMax: a kernel per
//            (register width, type, inner size, output class), rows, the
//            outputs past the class and the objects run-time loops
//   general  every other shape: the group's general loop
//
// Every row gives every bit of the group's own sums for the shape; the rows
// only decide how fast they are formed. The processors and figures behind
// the measured choices are recorded in bench/product_choices.md.
//
// The rows' kernels and names are one registry, shapes::plan()
// (mul_shapes.h; the matrix-vector rows in mul_plan_mv.cpp): every product,
// single matrices included, builds its descriptor and runs the kernel the
// plan names for it. rowName() and kernelName() name the row and kernel a
// descriptor gets.
#pragma once
#include <atomic>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

#include "forms.h"
#include "layer.h"
#include "qelm.h"
#include "simd.h"

namespace qel::mul {

// The largest row count, inner size and column count with a shape kernel.
inline constexpr int kShapedMax = 8;
// The largest fixed order of a kernel.
inline constexpr int kFixedMax = 6;
// The shapes of the lanes kernels (32f), m x n of inner size k: every shape
// of 2 or 3 rows, columns and inner size, and 6 x 2 of inner size 6.
struct LaneShape {
    int m, n, k;
};
inline constexpr LaneShape kLaneShapes[] = {{2, 2, 2}, {2, 2, 3}, {2, 3, 2}, {2, 3, 3}, {3, 2, 2},
                                            {3, 2, 3}, {3, 3, 2}, {3, 3, 3}, {6, 2, 6}};
inline constexpr int kLaneShapeCount = int(std::size(kLaneShapes));
constexpr int laneShapeIndex(int m, int n, int k) {
    for (int i = 0; i < kLaneShapeCount; ++i)
        if (kLaneShapes[i].m == m && kLaneShapes[i].n == n && kLaneShapes[i].k == k) return i;
    return -1;
}

// Output classes of the lanes and held kernels: up to kFixedOuts outputs, or below
// kFixedOutProducts products per object, the unrolled outputs are faster
// and their count is part of the kernel (the class is the count); past
// them one kernel per inner size loops over the outputs (class 0).
inline constexpr int kFixedOuts = 3;
inline constexpr int kFixedOutProducts = 12;
constexpr int laneClass(int outs, int inner) {
    return outs <= kFixedOuts || outs * inner < kFixedOutProducts ? outs : 0;
}
// A held matrix keeps its output count in the kernel further: its loop has
// no loads of a matrix to spare the branches of a run-time last register.
inline constexpr int kHeldOutProducts = 18;
constexpr int heldClass(int outs, int inner) {
    return laneClass(outs, inner) || outs * inner <= kHeldOutProducts ? outs : 0;
}
// The 16-byte registers the outputs of a columns kernel fill.
constexpr int columnClass(int outs, int elemBytes) { return (outs * elemBytes + 15) / 16; }
template <class T>
constexpr int columnClass(int outs) {
    return columnClass(outs, int(sizeof(T)));
}
inline constexpr int kColumnClasses = 4;

// Register width of the lane kernels: SSE, or AVX2 where the processor
// takes it and no test forced SSE. Chosen here only.
enum class Width { Sse, Avx2 };
inline Width registerWidth() { return simd::useAvx2() ? Width::Avx2 : Width::Sse; }

// A property of the processor that some measured rows go by: whether it
// reports the 512-bit vector instructions (no kernel uses them). The
// processor's answer is read once (mul_plan.cpp); assumeAvx512(0 or 1)
// makes it that answer while set, assumeAvx512(-1) the processor's again,
// so that tests reach the rows of either kind of processor anywhere (not
// thread-safe against running products).
bool detectAvx512();
namespace detail {
inline int assumedAvx512 = -1;
}
inline void assumeAvx512(int on) { detail::assumedAvx512 = on; }
inline bool reportsAvx512() {
    static const bool reported = detectAvx512();
    return detail::assumedAvx512 < 0 ? reported : detail::assumedAvx512 != 0;
}
// The same for a descriptor; false for one formed in a constant expression
// (the single products' fixed orders, whose row no processor changes).
constexpr bool descriptorAvx512() {
    if (std::is_constant_evaluated()) return false;
    return reportsAvx512();
}

// The processors a measured row is taken on, by that property.
enum Processors : unsigned char { kWithAvx512 = 1, kWithoutAvx512 = 2, kAnyProcessor = 3 };

// General-loop write patterns: each keeps the group's order of additions.
enum class Loop {
    Blocked,            // matrices: 4x2 blocks of sums from +0, each element stored once
    FromZero,           // vectors: one sum from +0 per output, stored once
    EveryPartialSum,    // +0 stored, then the running sum after every product
    AccumulateRows,     // running sum kept in the destination element, row by row
    AccumulateColumns,  // the same, column by column
    AlignedBlocks32     // 32f strided mva: partial sums after a head that aligns the vector
};

// Which operand is one object for the whole array; All: a single product.
enum class Repeats { None, Src1, Src2, All };

struct Product {
    int elemBytes;    // 4 or 8
    bool t1, t2;      // op1, op2 enter transposed
    int m, n, k;      // of the result and the inner size
    bool vector;      // B is a vector (n = 1)
    Form form;        // of the operands: strided, object pointers, element pointers
    bool unit;        // every element stride the element size
    Repeats repeats;
    bool fixed;       // the group's kernel carries a fixed order for this shape
    bool alignBlocks; // the group's loop blocks the sums of some vector by its alignment
    Width width;
    // matrix products: each source repeated or its rows packed (row stride
    // the stored row's size); the result's rows packed
    bool packedSources = true, packedResult = true;
    // matrix products: the group's general loop sums from +0 with the sum
    // first, so the shape rows give its values; otherwise every shape
    // without a fixed order is that loop
    bool shapedSums = true;
    // matrix products: one product (the destination one matrix), run by the
    // single-matrix kernels of its fixed order
    bool single = false;
    // the processor reports the 512-bit vector instructions (the rows'
    // Processors column)
    bool avx512 = descriptorAvx512();
};

// Whether a row of processors `on` is taken for a processor (the
// descriptor's).
constexpr bool takenOn(Processors on, bool avx512) { return (on & (avx512 ? kWithAvx512 : kWithoutAvx512)) != 0; }
constexpr bool takenOn(Processors on, const Product& p) { return takenOn(on, p.avx512); }

enum class Row {
    Fixed,      // the group's fixed-order path
    MvHeld,     // one matrix held in registers, outputs side by side (mva, tva)
    MvHeldLanes, // one matrix held, one vector per lane (mva, tva of few outputs)
    MvHeldPairs, // one 64f matrix of two outputs held, two vectors a register (AVX2)
    MvHeldBlocks, // one 32f matrix of inner size 8 held, each vector's sums by its alignment (mva)
    MvColumns,  // each stored row along the outputs (tav, tava)
    MvColumnLanes, // the same, one object per lane (tava, AVX2)
    MvLanes,    // one object per lane, rows by register transpose (mav, mava)
    MvProducts, // one object at a time, its rows' products by register transpose (mav, mava)
    FixedProducts, // the fixed-order trees of mav, mava the same way
    FixedHeldLanes, // the trees of order 3 of a held 32f matrix, one vector per lane (mva, tva)
    MvScalar,   // unrolled scalar sums, any strides and forms
    MmLanes,    // the smallest matrix products over arrays, one object per lane
    MmPacked,   // a small result's elements as the lanes (AVX2, kPackedShapes)
    MmShape,    // the shape kernels of matrix products (rows any)
    MmBlocked,  // matrix products past the shapes: the register-blocked kernel
    General     // the group's general loop
};

// Where one vector per lane beats the outputs side by side for a held
// matrix (32f, two or three outputs and products each). Order 3 keeps its
// fixed path: where two NaNs meet, its sums keep the NaN that path gives.
constexpr bool heldInLanes(int elemBytes, int outs, int inner) {
    return elemBytes == 4 && outs >= 2 && outs <= 3 && inner >= 2 && inner <= 3;
}
constexpr bool heldInLanes(const Product& p) {
    return p.vector && p.repeats == Repeats::Src1 && p.unit && p.form != Form::P &&
           heldInLanes(p.elemBytes, p.m, p.k);
}

// Where two vectors a register beat one for a held matrix: 64f 2 x 2 at
// AVX2 (at larger inner sizes the loop waits on the vectors' loads, not on
// the products).
constexpr bool heldPairs(const Product& p) {
    return p.vector && p.repeats == Repeats::Src1 && p.unit && p.form != Form::P && p.elemBytes == 8 && p.m == 2 &&
           p.k == 2 && p.width == Width::Avx2;
}

// A held 32f matrix of inner size 8 times strided vectors whose loop blocks
// the sums of some of them by their alignment: the outputs side by side,
// each vector's sums blocked or plain as the loop forms them.
constexpr bool heldBlocks(const Product& p) {
    return p.alignBlocks && p.vector && p.repeats == Repeats::Src1 && p.unit && p.form == Form::S &&
           p.elemBytes == 4 && p.k == 8;
}

// Arrays of 32f with packed rows at a lanes shape: there a 16-byte row holds
// a row of 2 or 3 columns with lanes to spare.
constexpr bool lanesShape(const Product& p) {
    return p.elemBytes == 4 && p.unit && p.packedSources && p.packedResult && p.form != Form::P &&
           p.repeats != Repeats::All && laneShapeIndex(p.m, p.n, p.k) >= 0;
}

// The shapes (outputs x inner size) where each object's rows times the
// vector beat the lanes kernel at AVX2 (mav, mava, dense rows), where the
// lanes kernel's transposes of short rows wait on the shuffle units: the
// fixed orders 3, 4 and 6 (over their trees' path), 32f rows of three and
// 4 x 6, 64f even output counts; 6 x 2 and 6 x 4 (64f also 2 x 2, 3 x 4
// and 3 x 6) through object pointers only (strided, the lanes kernel's
// packed steps are as fast or faster). Other shapes keep the lanes kernel,
// and so does the SSE width.
struct ProductShape {
    int elemBytes, m, k;
    bool listedOnly;
};
inline constexpr ProductShape kProductShapes[] = {
    {4, 3, 3, false}, {4, 4, 4, false}, {4, 6, 6, false}, {4, 4, 3, false}, {4, 6, 3, false},
    {4, 4, 6, false}, {4, 6, 2, true},  {4, 6, 4, true},
    {8, 3, 3, false}, {8, 4, 4, false}, {8, 6, 6, false}, {8, 2, 3, false}, {8, 2, 4, false},
    {8, 2, 6, false}, {8, 4, 3, false}, {8, 4, 6, false}, {8, 6, 3, false}, {8, 6, 2, true},
    {8, 6, 4, true},  {8, 2, 2, true},  {8, 3, 4, true},  {8, 3, 6, true}};
constexpr bool productShape(int elemBytes, int m, int k) {
    for (const ProductShape& s : kProductShapes)
        if (s.elemBytes == elemBytes && s.m == m && s.k == k) return true;
    return false;
}
constexpr bool byProducts(const Product& p) {
    if (!p.vector || p.t1 || !p.unit || p.form == Form::P || p.width != Width::Avx2) return false;
    if (p.repeats != Repeats::None && p.repeats != Repeats::Src2) return false;
    // a square matrix of a fixed order only by its group's tree
    if (p.m == p.k && p.k >= 3 && p.k <= kFixedMax && !p.fixed) return false;
    for (const ProductShape& s : kProductShapes)
        if (s.elemBytes == p.elemBytes && s.m == p.m && s.k == p.k && (!s.listedOnly || p.form == Form::L))
            return true;
    return false;
}

// The shapes (outputs x inner size) where an array of matrices whose stored
// rows run along the outputs times a vector array (tava, strided, dense
// rows) takes one object per lane at AVX2 rather than one object at a time,
// its outputs side by side: where a short stored row leaves most of a
// register idle, on the processors of the row (the rows of kWithAvx512:
// the others keep the columns kernel there).
// Other shapes, forms and pairings keep the columns kernel.
struct ColumnLaneShape {
    int elemBytes, m, k;
    Processors on = kAnyProcessor;
};
inline constexpr ColumnLaneShape kColumnLaneShapes[] = {
    {4, 2, 2, kWithAvx512}, {4, 2, 3, kWithAvx512}, {4, 2, 4, kWithAvx512}, {4, 2, 6, kWithAvx512}, {4, 3, 3},
    {4, 3, 4, kWithAvx512}, {4, 3, 6, kWithAvx512}, {8, 2, 4, kWithAvx512}, {8, 2, 6, kWithAvx512}, {8, 3, 2},
    {8, 3, 3}, {8, 3, 4}, {8, 3, 6}, {8, 6, 2, kWithAvx512}, {8, 6, 3, kWithAvx512}, {8, 6, 4, kWithAvx512},
    {8, 6, 6}};
// The row of a shape, or null: its kernel is built on every processor.
constexpr const ColumnLaneShape* columnLaneRow(int elemBytes, int m, int k) {
    for (const ColumnLaneShape& s : kColumnLaneShapes)
        if (s.elemBytes == elemBytes && s.m == m && s.k == k) return &s;
    return nullptr;
}
constexpr bool columnLaneShape(int elemBytes, int m, int k) { return columnLaneRow(elemBytes, m, k) != nullptr; }
constexpr bool byColumnLanes(const Product& p) {
    if (!p.vector || !p.t1 || !p.unit || p.form != Form::S || p.repeats != Repeats::None || p.width != Width::Avx2)
        return false;
    const ColumnLaneShape* s = columnLaneRow(p.elemBytes, p.m, p.k);
    return s != nullptr && takenOn(s->on, p);
}

// A held 32f matrix of order 3 at AVX2: its tree ((p0 + p1) + p2) with one
// vector per lane, each addition's first operand the tree's (where two NaNs
// meet, the fixed path's compiled order may give the other); faster than
// the fixed path.
constexpr bool fixedHeldLanes(const Product& p) {
    return p.fixed && p.m == 3 && heldInLanes(p) && p.width == Width::Avx2;
}

// The shapes (m x n of inner size k) where a whole result as the lanes of
// one to five AVX2 registers beats the lanes and shape kernels (their
// transposes wait on the shuffle units, and a row of 2 or 3 columns leaves
// most of a register idle): over arrays with one operand repeated (mma,
// mam; no transposes), and two arrays with op2 transposed (mata) where the
// row-pair and lanes kernels gather op2's columns. Other shapes and
// pairings keep their kernels (32f mata 2x3x3 and 3x2x3 keep their lanes
// kernels, 32f mama 4x3x4 its shape kernel, 64f mam and mma 6x3x3 theirs).
struct PackedShape {
    int elemBytes, m, n, k;
    bool repeated, arraysT2;  // taken with one operand repeated; for mata
};
inline constexpr PackedShape kPackedShapes[] = {
    {4, 2, 3, 3, true, false}, {4, 3, 2, 3, true, false}, {4, 6, 2, 6, true, true}, {4, 4, 3, 4, true, true},
    {8, 2, 3, 3, true, true},  {8, 3, 2, 3, true, true},  {8, 6, 2, 6, true, true}, {8, 6, 2, 3, true, true},
    {8, 6, 3, 3, false, true}};
inline constexpr int kPackedShapeCount = int(std::size(kPackedShapes));
constexpr int packedShapeIndex(int elemBytes, int m, int n, int k) {
    for (int i = 0; i < kPackedShapeCount; ++i)
        if (kPackedShapes[i].elemBytes == elemBytes && kPackedShapes[i].m == m && kPackedShapes[i].n == n &&
            kPackedShapes[i].k == k)
            return i;
    return -1;
}
constexpr bool packedShape(const Product& p) {
    if (!p.unit || !p.packedResult || p.form == Form::P || p.width != Width::Avx2) return false;
    const int i = packedShapeIndex(p.elemBytes, p.m, p.n, p.k);
    if (i < 0) return false;
    const PackedShape& s = kPackedShapes[i];
    const bool once = p.repeats == Repeats::Src1 || p.repeats == Repeats::Src2;
    return (s.repeated && once && !p.t1 && !p.t2) || (s.arraysT2 && p.repeats == Repeats::None && !p.t1 && p.t2);
}

constexpr Row select(const Product& p) {
    if (p.fixed) {
        if (byProducts(p)) return Row::FixedProducts;
        return fixedHeldLanes(p) ? Row::FixedHeldLanes : Row::Fixed;
    }
    if (!p.vector) {
        if (!p.shapedSums) return Row::General;
        if (p.k > kShapedMax || p.n > kShapedMax) return Row::MmBlocked;
        if (packedShape(p)) return Row::MmPacked;
        return lanesShape(p) ? Row::MmLanes : Row::MmShape;
    }
    if (p.k > kShapedMax || p.n > kShapedMax || p.m > kShapedMax) return Row::General;
    if (p.alignBlocks) return heldBlocks(p) ? Row::MvHeldBlocks : Row::General;
    if (!p.unit || p.form == Form::P || p.repeats == Repeats::All) return Row::MvScalar;
    if (p.repeats == Repeats::Src1) {
        if (heldInLanes(p)) return Row::MvHeldLanes;
        return heldPairs(p) ? Row::MvHeldPairs : Row::MvHeld;
    }
    if (p.t1) return byColumnLanes(p) ? Row::MvColumnLanes : Row::MvColumns;
    return byProducts(p) ? Row::MvProducts : Row::MvLanes;
}

constexpr const char* rowName(Row r) {
    switch (r) {
        case Row::Fixed: return "fixed";
        case Row::MvHeld: return "mv.held";
        case Row::MvHeldLanes: return "mv.heldlanes";
        case Row::MvHeldPairs: return "mv.heldpairs";
        case Row::MvHeldBlocks: return "mv.heldblocks";
        case Row::MvColumns: return "mv.columns";
        case Row::MvColumnLanes: return "mv.columnlanes";
        case Row::MvLanes: return "mv.lanes";
        case Row::MvProducts: return "mv.products";
        case Row::FixedProducts: return "fixed.products";
        case Row::FixedHeldLanes: return "fixed.heldlanes";
        case Row::MvScalar: return "mv.scalar";
        case Row::MmLanes: return "mm.lanes";
        case Row::MmPacked: return "mm.packed";
        case Row::MmShape: return "mm.shape";
        case Row::MmBlocked: return "mm.blocked";
        default: return "general";
    }
}

// The name of the kernel the registry plans for a product (mul_plan.cpp).
std::string planName(const Product& p);
inline std::string kernelName(const Product& p) { return planName(p); }

// The kernels planned for the descriptors a call site ran last, shared by
// every thread: a pipeline runs a few shapes again and again, and planning
// (select() and the registry's lookup) costs a small call more than its
// kernel. A key is two words that tell the site's descriptors apart, never
// both zero; it has two slots to be in (a pair), so that a few shapes seldom
// evict each other. A slot's sequence number is odd while a thread writes
// it; a reader that sees it change plans afresh, and a writer that finds it
// odd leaves it.
template <class K, int Slots>
class KernelMemo {
   public:
    struct Key {
        std::uint64_t a, b;
    };
    [[gnu::always_inline]] bool find(Key key, K& k) const {
        const int i = index(key);
        return slot[i].find(key, k) || slot[i ^ 1].find(key, k);
    }
    // Into the pair's empty slot, else its first.
    void keep(Key key, K k) {
        const int i = index(key);
        Slot& s = slot[i].b.load(std::memory_order_relaxed) != 0 && slot[i ^ 1].b.load(std::memory_order_relaxed) == 0
                      ? slot[i ^ 1]
                      : slot[i];
        unsigned q = s.seq.load(std::memory_order_relaxed);
        if ((q & 1u) != 0 || !s.seq.compare_exchange_strong(q, q + 1, std::memory_order_acquire)) return;
        std::atomic_thread_fence(std::memory_order_release);
        s.a.store(key.a, std::memory_order_relaxed);
        s.b.store(key.b, std::memory_order_relaxed);
        s.kernel.store(k, std::memory_order_relaxed);
        s.seq.store(q + 2, std::memory_order_release);
    }

   private:
    static_assert(Slots >= 2 && (Slots & (Slots - 1)) == 0);
    struct Slot {
        std::atomic<unsigned> seq{0};
        std::atomic<std::uint64_t> a{0}, b{0};
        std::atomic<K> kernel{};
        [[gnu::always_inline]] bool find(Key key, K& k) const {
            const unsigned q = seq.load(std::memory_order_acquire);
            if (a.load(std::memory_order_relaxed) != key.a || b.load(std::memory_order_relaxed) != key.b) return false;
            k = kernel.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            return (q & 1u) == 0 && seq.load(std::memory_order_relaxed) == q;
        }
    };
    // The first slot of the key's pair.
    static int index(Key k) { return int(((k.a ^ k.b) * 0x9E3779B97F4A7C15ull) >> 58) & (Slots - 2); }
    alignas(64) Slot slot[Slots];
};

// The kernels one call site ran last (Site: a type of that site's own),
// keyed by what the site does not fix when it is compiled: the rest of its
// descriptor is the site's. A key the site has not kept takes the shared
// memo of every field (afresh() gives that kernel), and the site keeps it:
//   if (!siteKept<Site>(key, k)) [[unlikely]] k = keepAfresh<Site>(key, afresh);
// so that the common path forms nothing of the miss's call.
inline constexpr int kSiteSlots = 8;
template <class K>
using SiteKey = typename KernelMemo<K, kSiteSlots>::Key;
template <class Site, class K>
inline constinit KernelMemo<K, kSiteSlots> gSiteKernels{};
template <class Site, class K>
[[gnu::always_inline]] inline bool siteKept(SiteKey<K> key, K& k) {
    return gSiteKernels<Site, K>.find(key, k);
}
template <class Site, class K, class Afresh>
[[gnu::noinline]] K keepAfresh(SiteKey<K> key, const Afresh& afresh) {
    const K k = afresh();
    gSiteKernels<Site, K>.keep(key, k);
    return k;
}

// ---- the fixed row of the matrix kernels ------------------------------------

// The fixed orders a kernel carries: bit s for order s, at most kFixedMax.
using OrderSet = unsigned;
constexpr OrderSet ordersFrom(int lo, int hi) {
    OrderSet s = 0;
    for (int o = lo; o <= hi; ++o) s |= 1u << o;
    return s;
}
inline constexpr OrderSet kNoOrders = 0, kOrder3 = ordersFrom(3, 3), kOrders3to5 = ordersFrom(3, 5),
                          kOrders3to6 = ordersFrom(3, 6);

// Whether all four sizes are one order of the set: the descriptor's fixed.
constexpr bool carries(OrderSet set, int w1, int h1, int w2, int h2) {
    return w1 == h1 && w1 == w2 && w1 == h2 && w1 >= 0 && w1 <= kFixedMax && (set >> w1 & 1u) != 0;
}

// The matrix-vector groups with a sum tree carry orders 3 to 6 (square
// matrices); the others none.
constexpr OrderSet vectorOrders(bool tree) { return tree ? kOrders3to6 : kNoOrders; }

// The matrix kernels by group family and kind of operands (the frame's
// KernelKind: strided or object pointers, with every element stride the
// element size or not, or element pointers). Each is a fixed-order set and
// a general loop, or the single-matrix general-stride kernel once per
// object.
enum class Family {
    Single,  // mm, mt, tm, tt
    Mam,     // a matrix array times one matrix
    Mama,    // two matrix arrays
    Mma      // one matrix times a matrix array
};
// How a fixed order reads its operands and forms its sums (every path the
// rounded products and sums (p0 + p1) + p2 + ... of each element).
enum class FixedPath {
    Objects,       // arrays: the fixed-order loops of dense operands, else all of
                   // both sources of an object read before its first store
    Rows,          // single matrices, dense rows: the SSE rows (mul_mm_sse.h)
    Src2First,     // all of op2 read before the first store, op1 per element
    Src2FirstAt3,  // Src2First at order 3, PerElement at the others
    PerElement,    // each element reads its row and column after the stores before it
    ReadAllFirst   // every source element read before the first store
};
struct MatKernel {
    OrderSet orders;
    Loop loop;
    bool eachObject = false;  // the single-matrix general-stride kernel per object
    FixedPath path = FixedPath::Objects;
};

// A row of the matrix kernel table: the family, kind of operands, element size
// (0: any) and transposes (Any: either) it applies to, and its kernel.
enum class Tr { Any, No, Yes };
struct MatKernelRow {
    Family f;
    KernelKind o;
    int elemBytes;
    Tr t1, t2;
    MatKernel k;
};
namespace rows {
using enum Tr;
using enum KernelKind;
inline constexpr Loop kBlocked = Loop::Blocked, kPartial = Loop::EveryPartialSum, kRows = Loop::AccumulateRows,
                      kCols = Loop::AccumulateColumns;
inline constexpr FixedPath kSseRows = FixedPath::Rows, kSrc2First = FixedPath::Src2First,
                           kSrc2FirstAt3 = FixedPath::Src2FirstAt3, kPerElement = FixedPath::PerElement,
                           kReadAll = FixedPath::ReadAllFirst;
// The first row that applies is the kernel. Element pointers keep the sum
// in the destination (column by column where both sources are transposed).
inline constexpr MatKernelRow kMatKernels[] = {
    // single matrices: contiguous, 32f tm has no order 6 and 32f mt reads
    // all of src2 first; the others sum into dst, and where a source enters
    // transposed (and in 32f mm at order 3) read all of src2 first
    {Family::Single, Contig, 4, Yes, No, {kOrders3to5, kBlocked, false, kSseRows}},
    {Family::Single, Contig, 4, No, Yes, {kOrders3to6, kBlocked, false, kSrc2First}},
    {Family::Single, Contig, 0, Any, Any, {kOrders3to6, kBlocked, false, kSseRows}},
    {Family::Single, P, 0, Yes, Yes, {kOrders3to6, kCols, false, kReadAll}},
    {Family::Single, P, 0, Any, Any, {kOrders3to6, kRows, false, kReadAll}},
    {Family::Single, S2, 0, Yes, Any, {kOrders3to6, kPartial, false, kSrc2First}},
    {Family::Single, S2, 0, No, Yes, {kOrders3to6, kPartial, false, kSrc2First}},
    {Family::Single, S2, 4, No, No, {kOrders3to6, kPartial, false, kSrc2FirstAt3}},
    {Family::Single, S2, 0, No, No, {kOrders3to6, kPartial, false, kPerElement}},
    {Family::Single, L, 0, Any, Any, {kOrders3to6, kPartial}},
    {Family::Single, LS2, 0, Any, Any, {kOrders3to6, kPartial}},
    // a matrix array times one matrix
    {Family::Mam, Contig, 0, Any, Any, {kOrders3to6, kBlocked}},
    {Family::Mam, L, 0, Any, Any, {kOrders3to6, kBlocked}},
    {Family::Mam, S2, 4, No, Yes, {kOrder3, kPartial}},
    {Family::Mam, S2, 4, Yes, No, {kOrder3, kPartial}},
    {Family::Mam, S2, 0, Any, Any, {kOrders3to6, kPartial}},
    {Family::Mam, LS2, 4, Any, Any, {kOrder3, kRows}},
    {Family::Mam, LS2, 0, Any, Any, {kNoOrders, kBlocked, true}},
    {Family::Mam, P, 4, No, Any, {kOrder3, kRows}},
    {Family::Mam, P, 4, Yes, No, {kOrder3, kRows}},
    {Family::Mam, P, 0, Yes, Yes, {kOrders3to6, kCols}},
    {Family::Mam, P, 0, Any, Any, {kOrders3to6, kRows}},
    // two matrix arrays
    {Family::Mama, Contig, 8, No, Yes, {kOrders3to6, kPartial}},
    {Family::Mama, Contig, 0, Any, Any, {kOrders3to6, kBlocked}},
    {Family::Mama, L, 0, Any, Any, {kOrders3to6, kBlocked}},
    {Family::Mama, S2, 4, No, No, {kOrders3to5, kPartial}},
    {Family::Mama, S2, 0, Any, Any, {kOrders3to6, kPartial}},
    {Family::Mama, LS2, 0, Any, Any, {kNoOrders, kBlocked, true}},
    {Family::Mama, P, 0, Yes, Yes, {kOrders3to6, kCols}},
    {Family::Mama, P, 0, Any, Any, {kOrders3to6, kRows}},
    // one matrix times a matrix array
    {Family::Mma, Contig, 0, Any, Any, {kOrders3to6, kBlocked}},
    {Family::Mma, L, 4, Any, Yes, {kNoOrders, kBlocked}},
    {Family::Mma, L, 0, Yes, Yes, {kNoOrders, kBlocked}},
    {Family::Mma, L, 0, Any, Any, {kOrders3to6, kBlocked}},
    {Family::Mma, S2, 0, Any, Any, {kOrders3to6, kPartial}},
    {Family::Mma, LS2, 0, Any, Any, {kNoOrders, kBlocked, true}},
    {Family::Mma, P, 0, Yes, Yes, {kOrders3to6, kCols}},
    {Family::Mma, P, 0, Any, Any, {kOrders3to6, kRows}},
};
}  // namespace rows

constexpr bool applies(Tr want, bool t) { return want == Tr::Any || (want == Tr::Yes) == t; }
constexpr MatKernel matKernel(Family f, int elemBytes, bool t1, bool t2, KernelKind o) {
    for (const MatKernelRow& r : rows::kMatKernels)
        if (r.f == f && r.o == o && (r.elemBytes == 0 || r.elemBytes == elemBytes) && applies(r.t1, t1) &&
            applies(r.t2, t2))
            return r.k;
    throw "no matrix kernel row";  // a table without the row does not compile
}

template <OrderSet Set, int S, class Fixed>
[[gnu::always_inline]] inline void callOrder(Fixed& fixed) {
    if constexpr ((Set >> S & 1u) != 0) fixed(std::integral_constant<int, S>{});
}
template <OrderSet Set, int... S, class Fixed>
[[gnu::always_inline]] inline bool takeOrder(std::integer_sequence<int, S...>, int w1, int h1, int w2, int h2,
                                             Fixed& fixed) {
    return (((Set >> S & 1u) && w1 == S && h1 == S && w2 == S && h2 == S && (callOrder<Set, S>(fixed), true)) || ...);
}

// The fixed row of a matrix kernel carrying Set: fixed(std::integral_constant
// <int, s>) where all four sizes equal one order s of the set, otherwise
// other() (the shaped, blocked and general rows: shapes::runShape).
template <OrderSet Set, class Fixed, class Other>
[[gnu::always_inline]] inline QelResult fixedRow(int w1, int h1, int w2, int h2, Fixed&& fixed, Other&& other) {
    if (!takeOrder<Set>(std::make_integer_sequence<int, kFixedMax + 1>{}, w1, h1, w2, h2, fixed)) other();
    return qelOk;
}

// fn.template operator()<n>() for a shaped row's inner size n, 1 to
// kShapedMax.
template <int n = 1, class Fn>
[[gnu::always_inline]] inline void byInnerSize(int k, Fn&& fn) {
    if constexpr (n == kShapedMax) fn.template operator()<n>();
    else if (k == n) fn.template operator()<n>();
    else byInnerSize<n + 1>(k, fn);
}

}  // namespace qel::mul
