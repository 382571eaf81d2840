// Contiguous products (element stride equal to the element size in all
// three operands): SSE fixed orders, blocked scalar general loop. The strided
// single-matrix products inline it, since a second call costs as much as a
// small product.
#pragma once
#include <type_traits>

#include "mul_mm_loops.h"
#include "mul_mm_sse.h"
#include "mul_shapes.h"

namespace qel::mul {

// Every shape without a fixed order: the shape kernels, the blocked loop
// past them and for an object whose result has a NaN. Out of line, so that
// the fixed orders keep their frame small.
template <class T, bool T1, bool T2>
[[gnu::noinline]] void mulGeneralContiguous(const T* src1, int rs1, const T* src2, int rs2, T* dst, int rsd, Shape s) {
    const auto a = oriented<T1>(MatDense<const T>{src1, rs1});
    const auto b = oriented<T2>(MatDense<const T>{src2, rs2});
    const MatDense<T> d{dst, rsd};
    const auto general = [&](int, int) { blockedRows4Cols2<T>(a, b, d, s); };
    const shapes::Job<T> job{{src1, nullptr, 0, rs1}, {src2, nullptr, 0, rs2}, {dst, nullptr, 0, rsd}, s.m, s.n, s.k,
                             1, T1, T2, &shapes::loopBy<decltype(general)>, nullptr, &general};
    shapes::run<T>(shapes::productOf(job, Layout::S, false, true), job);
}

template <class T, bool T1, bool T2>
[[gnu::always_inline]] inline QelResult mulContiguous(const T* src1, int rs1, int w1, int h1, const T* src2,
                                                      int rs2, int w2, int h2, T* dst, int rsd) {
    const auto a = oriented<T1>(MatDense<const T>{src1, rs1});
    const auto b = oriented<T2>(MatDense<const T>{src2, rs2});
    const MatDense<T> d{dst, rsd};
    auto general = [=] { mulGeneralContiguous<T, T1, T2>(src1, rs1, src2, rs2, dst, rsd, shapeOf<T1, T2>(w1, h1, w2, h2)); };

    constexpr OrderSet fixed = matKernel(Family::Single, sizeof(T), T1, T2, Operands::Dense).orders;
    if constexpr (sizeof(T) == 8) {
        return fixedRow<fixed>(
            w1, h1, w2, h2,
            [=](auto s) __attribute__((always_inline)) {
                if (sse::allAligned16(src1, src2, dst, rs1, rs2, rsd))
                    sse::fixedRows64f<s, T1, T2, true>(src1, rs1, src2, rs2, dst, rsd);
                else
                    sse::fixedRows64f<s, T1, T2, false>(src1, rs1, src2, rs2, dst, rsd);
            },
            general);
    } else if constexpr (!T1 && T2) {
        // mt: scalar, all of src2 read first
        return fixedRow<fixed>(w1, h1, w2, h2, [=](auto s) { fixedSrc2First<T, s>(a, b, d); }, general);
    } else {
        return fixedRow<fixed>(
            w1, h1, w2, h2, [=](auto s) { sse::fixedRows32f<s, T1, T2>(src1, rs1, src2, rs2, dst, rsd); }, general);
    }
}

}  // namespace qel::mul
