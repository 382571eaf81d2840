// The registry of the matrix-vector product rows: for a descriptor, the row
// select() gives it, the kernel that runs it at the descriptor's register
// width and form, and that kernel's name. The dense kernels are the tables
// of mul_mv_dense.h (one unit per type, form and width); the unrolled
// scalar sums are instantiated here; the fixed orders and the general
// shapes run the group's own loops of the job (mul_mv.h).
#include "mul/mul_mv.h"

namespace qel::mul::shapes {
namespace {

using mulv::DenseTable;
using mulv::narrowLanes;

// A kernel's name: the row, then parts.
struct Label {
    char s[28] = {};
    int at = 0;
    constexpr Label& put(const char* t) {
        while (*t) s[at++] = *t++;
        return *this;
    }
    constexpr Label& put(char tag, int v) {
        s[at++] = '/';
        if (tag) s[at++] = tag;
        s[at++] = char('0' + v);
        return *this;
    }
};
constexpr Label label(Row r) { return Label{}.put(rowName(r)); }

// The names, by inner size i (1 based) and output count or class.
struct Names {
    Label fixed[kFixedMax + 1], fixedProducts[kFixedMax + 1], fixedHeldLanes;
    Label held[kShapedMax + 1][kShapedMax + 1], heldColumns[kShapedMax + 1][kColumnClasses + 1],
        heldLanes[kShapedMax + 1][kShapedMax + 1],
        heldPairs[kShapedMax + 1][kShapedMax + 1], heldBlocks[kShapedMax + 1], products[kShapedMax + 1][kShapedMax + 1],
        columnLanes[kShapedMax + 1][kShapedMax + 1];
    Label columns[kShapedMax + 1][kColumnClasses + 1];
    Label lanes[2][kShapedMax + 1][kShapedMax + 1];  // [16-byte lanes at AVX2]
    Label scalar[kShapedMax + 1];
    constexpr Names() {
        for (int o = 0; o <= kFixedMax; ++o) {
            fixed[o] = label(Row::Fixed).put(0, o);
            fixedProducts[o] = label(Row::FixedProducts).put(0, o);
        }
        fixedHeldLanes = label(Row::FixedHeldLanes).put(0, 3);
        for (int i = 1; i <= kShapedMax; ++i) {
            for (int o = 1; o <= kShapedMax; ++o) {
                held[i][o] = label(Row::MvHeld).put('i', i).put('o', o);
                heldLanes[i][o] = label(Row::MvHeldLanes).put('i', i).put('o', o);
                heldPairs[i][o] = label(Row::MvHeldPairs).put('i', i).put('o', o);
                products[i][o] = label(Row::MvProducts).put('i', i).put('o', o);
                columnLanes[i][o] = label(Row::MvColumnLanes).put('i', i).put('o', o);
            }
            heldBlocks[i] = label(Row::MvHeldBlocks).put('i', 8).put('o', i);
            for (int c = 1; c <= kColumnClasses; ++c) {
                columns[i][c] = label(Row::MvColumns).put('i', i).put('r', c);
                heldColumns[i][c] = label(Row::MvHeld).put('i', i).put('r', c);
            }
            for (int n = 0; n < 2; ++n)
                for (int c = 0; c <= kShapedMax; ++c) {
                    Label& l = lanes[n][i][c];
                    l = label(Row::MvLanes).put('i', i);
                    if (c) l.put('o', c);
                    else l.put("/o*");
                    if (n) l.put("/sse");
                }
            scalar[i] = label(Row::MvScalar).put('i', i);
        }
    }
};
inline constexpr Names kNames;

// The group's own loop over every object of the job: that of its fixed
// order, or its general loop.
template <class T, bool Fixed>
void ownLoop(const Job<T>& j) {
    (Fixed ? j.fixed : j.general)(j.ctx, 0, j.count);
}

// The unrolled scalar sums: [unit strides][t1][matrix held][inner size].
// Unit strides sum from +0 with operands by fours, as the dense kernels;
// other strides as the general-stride loop, by twos.
template <class T>
struct Scalar {
    Kernel<T> k[2][2][2][kShapedMax + 1] = {};
    template <int I, bool Unit, bool Tr, bool Held>
    constexpr void at() {
        k[Unit][Tr][Held][I] = &mulv::scalarJob<T, Unit ? 4 : 2, I, Tr, Held>;
    }
    template <int I>
    constexpr void inner() {
        at<I, false, false, false>(), at<I, false, false, true>(), at<I, false, true, false>(),
            at<I, false, true, true>(), at<I, true, false, false>(), at<I, true, false, true>(),
            at<I, true, true, false>(), at<I, true, true, true>();
    }
    constexpr Scalar() {
        [&]<int... I>(std::integer_sequence<int, I...>) { (inner<I + 1>(), ...); }(
            std::make_integer_sequence<int, kShapedMax>{});
    }
};

// The dense tables [AVX2][object pointers].
template <class T>
const DenseTable<T>& denseTableAt(bool avx2, bool listed) {
    using mulv::denseTable;
    static const DenseTable<T>* const t[2][2] = {
        {&denseTable<T, false, simd::Sse>(), &denseTable<T, true, simd::Sse>()},
        {&denseTable<T, false, simd::Avx2>(), &denseTable<T, true, simd::Avx2>()}};
    return *t[avx2][listed];
}

}  // namespace

template <class T>
Plan<T> planVector(const Product& p) {
    static constexpr Scalar<T> scalar;
    const Row row = select(p);
    const bool avx2 = p.width == Width::Avx2, listed = p.form == Form::L;
    const DenseTable<T>& t = denseTableAt<T>(avx2, listed);
    const int i = p.k, o = p.m, xa = p.repeats != Repeats::Src2;
    const Names& n = kNames;
    switch (row) {
        case Row::Fixed: return {row, &ownLoop<T, true>, n.fixed[i].s};
        case Row::FixedProducts: return {row, t.fixedProducts[xa][i], n.fixedProducts[i].s};
        case Row::FixedHeldLanes: return {row, t.heldTree3, n.fixedHeldLanes.s};
        case Row::MvHeld: {
            const Kernel<T> k = t.held[i - 1][o - 1];
            return {row, k, heldClass(o, i) ? n.held[i][o].s : n.heldColumns[i][columnClass<T>(o)].s};
        }
        case Row::MvHeldLanes: return {row, t.heldLanes[i - 1][o - 1], n.heldLanes[i][o].s};
        case Row::MvHeldPairs: return {row, t.heldPairs[i - 1], n.heldPairs[i][o].s};
        case Row::MvHeldBlocks: return {row, t.heldBlocks[o - 1], n.heldBlocks[o].s};
        case Row::MvColumns: {
            const int c = columnClass<T>(o);
            return {row, t.rows[xa][i - 1][c - 1], n.columns[i][c].s};
        }
        case Row::MvColumnLanes: return {row, t.columnLanes[i - 1][o - 1], n.columnLanes[i][o].s};
        case Row::MvLanes: {
            const int c = laneClass(o, i);
            const bool narrow = avx2 && narrowLanes(int(sizeof(T)), listed, c, i, p.avx512);
            return {row, (narrow ? denseTableAt<T>(false, listed) : t).lanes[xa][i - 1][c], n.lanes[narrow][i][c].s};
        }
        case Row::MvProducts: return {row, t.products[xa][i - 1][o - 1], n.products[i][o].s};
        case Row::MvScalar: {
            const bool held = p.repeats == Repeats::Src1 || p.repeats == Repeats::All;
            const Kernel<T> k = p.form == Form::P ? &ownLoop<T, false> : scalar.k[p.unit][p.t1][held][i];
            return {row, k, n.scalar[i].s};
        }
        default: return {row, &ownLoop<T, false>, rowName(Row::General)};
    }
}

template Plan<float> planVector<float>(const Product&);
template Plan<double> planVector<double>(const Product&);

}  // namespace qel::mul::shapes
