// Matrix-vector products of every shape up to 8 x 8 whose element strides are
// the element size, declared for the call layer; the kernels themselves are
// in mul_mv_dense_kernels.h, compiled once per register width.
//
// Every output is the general loop's sum (sumStep): from +0, each product
// a(i, j) * x(j) rounded and then added.
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

#include "forms.h"
#include "mul/mul_select.h"
#include "mul/mul_shapes.h"
#include "simd.h"

namespace qel::mulv {

using mul::columnClass;
using mul::kColumnClasses;
using mul::kShapedMax;
using mul::laneClass;
using mul::Loop;

// The general loop's order of the two operands of each addition: product j
// is added as p + s while j is below the inner size rounded down to a
// multiple of U, and as s + p after that (U: 4 for the sums kept in a
// register, 2 for those stored as they run). Which operand is first decides
// which NaN comes through where two meet.
template <int U>
constexpr bool productFirst(int j, int inner) {
    return j < inner - inner % U;
}

enum class Tree {
    None,   // no fixed-order path: the general loop serves every size
    L2R,    // (((p0 + p1) + p2) + ...), from the first product
    Pair,   // two rows per two-lane register: (p0 + p1) + (p2 + p3) ...
    Odd32,  // four rows per four-lane register, 32f m groups
    Rows32  // scaled rows added in four lanes, 32f t groups
};

// ---- sum trees -------------------------------------------------------------

// Plain addition, the operands' order left to the compiler.
struct Plus {
    template <class T>
    T operator()(T a, T b) const {
        return a + b;
    }
};
// The same with the first operand's NaN where both are NaN (addFirst).
struct PlusFirst {
    template <class T>
    T operator()(T a, T b) const {
        return simd::addFirst(a, b);
    }
};

// Sum of the N rounded products p of output i by the tree of policy Tr.
template <Tree Tr, int N, class T, class Add = Plus>
inline T treeSum(const T (&p)[N], int i, Add add = {}) {
    if constexpr (Tr == Tree::L2R || N == 3) {
        T s = p[0];
        for (int j = 1; j < N; ++j) s = add(s, p[j]);
        return s;
    } else if constexpr (Tr == Tree::Pair) {
        if constexpr (N == 4) return add(add(p[0], p[1]), add(p[2], p[3]));
        if constexpr (N == 5) return add(add(add(p[0], p[1]), add(p[2], p[3])), p[4]);
        if constexpr (N == 6) return add(add(add(p[0], p[1]), add(p[2], p[3])), add(p[4], p[5]));
    } else if constexpr (Tr == Tree::Odd32) {
        if constexpr (N == 4) return add(add(p[0], p[2]), add(p[1], p[3]));
        if constexpr (N == 5) {
            if (i < 4) return add(add(add(p[0], p[1]), p[4]), add(p[2], p[3]));
            return add(add(add(p[0], p[2]), p[4]), add(p[1], p[3]));
        }
        if constexpr (N == 6) return add(add(add(p[0], p[2]), p[4]), add(add(p[1], p[3]), p[5]));
    } else {  // Rows32
        if constexpr (N == 4) return add(add(p[0], p[1]), add(p[2], p[3]));
        if constexpr (N == 5) return add(add(add(p[0], p[1]), p[4]), add(p[2], p[3]));
        if constexpr (N == 6) return add(add(add(p[0], p[1]), add(p[2], p[3])), add(p[4], p[5]));
    }
}

// The first element of object k of a dense operand.
template <class T, bool Listed>
struct Objects;
template <class T>
struct Objects<T, false> {  // at base + k * step bytes; step 0: one object for all
    T* base;
    Off step;
    T* at(int k) const { return byteOffset(base, k * step); }
    Objects from(int k) const { return {at(k), step}; }
};
template <class T>
struct Objects<T, true> {  // at pp[k] + shift; one object for all: pp[0], read only at k = 0
    T* const* pp;
    Off shift;
    T* at(int k) const { return byteOffset(pp[k], shift); }
    Objects from(int k) const { return {pp + k, shift}; }
};

// Whether a lanes kernel at AVX2 takes 16-byte registers: there a 16-byte
// register holds a whole short row where the AVX2 lanes must split it into
// part loads and joins: the 32f rows of kNarrow32 (2 x 2 keeps the width
// for packed operands, its kernel taking 16-byte lanes otherwise; 3 outputs
// of rows of 2 only on the processors of their row, the others measured
// faster with the AVX2 lanes), and 64f object pointers with at most 3
// outputs of even rows but 2 outputs of rows of 4 or more, where the AVX2
// lanes are slower, and the masked AVX2 loads and stores they would replace
// slower still. (64f 4 outputs of rows of 2 and 3 of rows of 4 keep AVX2
// for their packed steps and take 16-byte lanes past them, in the AVX2
// kernel.) Output class 0 (outputs counted at run time) is more than 3
// outputs.
struct NarrowRows {
    int outs, inner;  // outs 0: any count
    mul::Processors on;
};
inline constexpr NarrowRows kNarrow32[] = {{0, 3, mul::kAnyProcessor}, {1, 2, mul::kAnyProcessor}, {3, 2, mul::kWithAvx512}};
constexpr bool narrowLanes(int elemBytes, bool listed, int outClass, int inner, bool avx512) {
    const int o = outClass ? outClass : kShapedMax, i = inner;
    if (elemBytes == 4) {
        for (const NarrowRows& r : kNarrow32)
            if ((r.outs == 0 || r.outs == o) && r.inner == i && mul::takenOn(r.on, avx512))
                return true;
        return false;
    }
    return listed && o <= 3 && i % 2 == 0 && !(o == 2 && i >= 4);
}

// The entries the plan (mul_plan_mv.cpp) can take from the table of a
// width (avx2) and form (listed); the table builds no other kernels.
// Lanes: class 0 only at inner sizes where some output count reaches it;
// at AVX2 not where every processor takes the 16-byte kernel.
constexpr bool lanesTaken(int elemBytes, bool listed, bool avx2, int outClass, int inner) {
    bool reached = outClass > 0;
    for (int o = 1; o <= kShapedMax; ++o) reached = reached || laneClass(o, inner) == 0;
    const bool narrow = narrowLanes(elemBytes, listed, outClass, inner, false) &&
                        narrowLanes(elemBytes, listed, outClass, inner, true);
    return reached && !(avx2 && narrow);
}
// Each object's rows times the vector: AVX2 only, the shapes of
// kProductShapes in their forms.
constexpr bool productsTaken(int elemBytes, bool listed, bool avx2, int outs, int inner) {
    for (const mul::ProductShape& s : mul::kProductShapes)
        if (s.elemBytes == elemBytes && s.m == outs && s.k == inner && (!s.listedOnly || listed)) return avx2;
    return false;
}
// A held matrix, outputs side by side: not where one vector per lane or
// two vectors a register serve every such product.
constexpr bool heldTaken(int elemBytes, bool avx2, int outs, int inner) {
    const bool pairs = avx2 && elemBytes == 8 && outs == 2 && inner == 2;
    return !mul::heldInLanes(elemBytes, outs, inner) && !pairs;
}

// The kernels of one element type, form and register width, by inner size
// and output class; each runs a job of the plan (mul_plan_mv.cpp), its
// matrix op1(A), its vectors B and its outputs D, the output count m.
//   held:  one matrix for every vector (mva, tva), by output count;
//          heldLanes the same with one vector per lane; heldBlocks the
//          32f mva loop's sums blocked by each vector's alignment
//   rows:  a matrix array whose stored rows run along the outputs (tav,
//          tava), [0] with one vector, [1] with a vector array;
//          columnLanes the same with a vector array one object per lane,
//          by output count
//   lanes: a matrix array whose stored rows run along the inner index (mav,
//          mava), one object per lane, the same two cases; by laneClass
//   products, fixedProducts: the same arrays one object at a time, each
//          row times the vector, by output count; fixedProducts by order,
//          summed by the type's tree (kProductsTree)
template <class T>
struct DenseTable {
    using Kernel = mul::shapes::Kernel<T>;
    Kernel held[kShapedMax][kShapedMax];
    Kernel heldLanes[kShapedMax][kShapedMax];  // where heldInLanes
    Kernel heldTree3 = nullptr;  // 32f 3 x 3 the same way, summed by the trees of order 3
    Kernel heldPairs[kShapedMax] = {};  // 64f two outputs by inner size, two vectors a register (AVX2, where heldPairs)
    Kernel heldBlocks[kShapedMax] = {};  // 32f inner size 8 by output count, strided (where heldBlocks)
    Kernel rows[2][kShapedMax][kColumnClasses];
    Kernel columnLanes[kShapedMax][kShapedMax] = {};  // with a vector array, where columnLaneShape (AVX2)
    Kernel lanes[2][kShapedMax][kShapedMax + 1];
    Kernel products[2][kShapedMax][kShapedMax];
    Kernel fixedProducts[2][mul::kFixedMax + 1];
};

// The sum tree of the m groups' arrays (mav, mava) at the fixed orders.
template <class T>
inline constexpr Tree kProductsTree = sizeof(T) == 4 ? Tree::Odd32 : Tree::Pair;

// The table of register width W and form (Listed: object pointers) comes in
// kDenseParts parts, each compiled in a unit of its own (a whole table of
// strided kernels is more than one unit should take): part P
// holds the kernels of the inner sizes densePart gives P, null elsewhere.
template <class T, bool Listed, class W>
inline constexpr int kDenseParts = Listed ? 1 : 2;
constexpr int densePart(int inner, int parts) { return (inner - 1) * parts / kShapedMax; }
template <class T, bool Listed, class W, int P>
const DenseTable<T>& denseTablePart();

// Every entry of p that is set, into t.
template <class K>
void takeSet(K& t, const K& p) {
    if constexpr (std::is_array_v<K>) {
        for (std::size_t i = 0; i < std::extent_v<K>; ++i) takeSet(t[i], p[i]);
    } else if (p) {
        t = p;
    }
}
template <class T>
void takeSet(DenseTable<T>& t, const DenseTable<T>& p) {
    takeSet(t.held, p.held), takeSet(t.heldLanes, p.heldLanes), takeSet(t.heldTree3, p.heldTree3);
    takeSet(t.heldPairs, p.heldPairs), takeSet(t.heldBlocks, p.heldBlocks), takeSet(t.rows, p.rows), takeSet(t.columnLanes, p.columnLanes);
    takeSet(t.lanes, p.lanes), takeSet(t.products, p.products), takeSet(t.fixedProducts, p.fixedProducts);
}

// The whole table: its parts joined once.
template <class T, bool Listed, class W>
const DenseTable<T>& denseTable() {
    static const DenseTable<T> t = [] {
        DenseTable<T> all{};
        [&]<int... P>(std::integer_sequence<int, P...>) { (takeSet(all, denseTablePart<T, Listed, W, P>()), ...); }(
            std::make_integer_sequence<int, kDenseParts<T, Listed, W>>{});
        return all;
    }();
    return t;
}

}  // namespace qel::mulv
