// The fixed-order kernels of a single product, the registry's (mul_plan.cpp)
// fixed row where the descriptor is one product. Three operands with dense
// rows (element stride equal to the element size) take the path the kernel
// table gives the group (rows::kMatKernels): SSE rows, or 32f mt's scalar
// sums with all of src2 read first; other operands the group's own scalar
// orders. Constant expressions, so that a single product, whose call costs
// as much as its sums, reaches its kernel without a run-time lookup.
#pragma once
#include <utility>

#include "mul_mm_loops.h"
#include "mul_mm_sse.h"
#include "mul_shapes.h"

namespace qel::mul {

// Order S of the job's one object.
template <class T, int S, bool T1, bool T2>
[[gnu::always_inline]] inline void singleRows(const shapes::Job<T>& j) {
    const T* src1 = j.a.base;
    const T* src2 = j.b.base;
    T* dst = j.d.base;
    const int rs1 = int(j.a.rowStride), rs2 = int(j.b.rowStride), rsd = int(j.d.rowStride);
    constexpr FixedPath path = matKernel(Family::Single, sizeof(T), T1, T2, KernelKind::Contig).path;
    if constexpr (path == FixedPath::Src2First) {
        fixedSrc2First<T, S>(oriented<T1>(MatDense<const T>{src1, rs1}), oriented<T2>(MatDense<const T>{src2, rs2}),
                             MatDense<T>{dst, rsd});
    } else if constexpr (sizeof(T) == 8) {
        static_assert(path == FixedPath::Rows);
        if (sse::allAligned16(src1, src2, dst, rs1, rs2, rsd))
            sse::fixedRows64f<S, T1, T2, true>(src1, rs1, src2, rs2, dst, rsd);
        else
            sse::fixedRows64f<S, T1, T2, false>(src1, rs1, src2, rs2, dst, rsd);
    } else {
        static_assert(path == FixedPath::Rows);
        sse::fixedRows32f<S, T1, T2>(src1, rs1, src2, rs2, dst, rsd);
    }
}

namespace shapes {

// The group's own loops over every object of the job.
template <class T>
[[gnu::always_inline]] inline void ownFixed(const Job<T>& j) {
    j.fixed(j.ctx, 0, j.count);
}
template <class T>
void ownGeneral(const Job<T>& j) {
    j.general(j.ctx, 0, j.count);
}

// The dense rows' kernels by [order][t1][t2], where the group's dense row
// carries the order.
template <class T>
struct SingleKernels {
    Kernel<T> dense[kFixedMax + 1][2][2] = {};
    template <int S, bool T1, bool T2>
    constexpr void at() {
        if constexpr ((matKernel(Family::Single, sizeof(T), T1, T2, KernelKind::Contig).orders >> S & 1u) != 0)
            dense[S][T1][T2] = &singleRows<T, S, T1, T2>;
    }
    constexpr SingleKernels() {
        [&]<int... S>(std::integer_sequence<int, S...>) {
            ((at<S, false, false>(), at<S, false, true>(), at<S, true, false>(), at<S, true, true>()), ...);
        }(std::make_integer_sequence<int, kFixedMax + 1>{});
    }
};
template <class T>
inline constexpr SingleKernels<T> kSingleKernels{};

// Runs the planned kernel K, known when the call is compiled, inline, and
// records it as every product does.
template <auto K, class T>
[[gnu::always_inline]] inline void callPlanned(const Job<T>& job) {
    ran<T>(K);
    K(job);
}

// The fixed row's kernel of a single product of descriptor p.
template <class T>
constexpr Kernel<T> singleFixed(const Product& p) {
    const Kernel<T> dense = kSingleKernels<T>.dense[p.k][p.t1][p.t2];
    return p.unit && p.form != Form::P && dense ? dense : &ownFixed<T>;
}

}  // namespace shapes
}  // namespace qel::mul
