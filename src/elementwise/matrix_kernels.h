// The single-matrix kernels of the element-wise operations (sums and
// differences), and the policies that say what an array kernel of one form
// does. A family lists its kernels as types over these templates.
#pragma once
#include "elementwise/matrix_paths.h"

namespace qel::ew {

// What one form's array kernel does: its own paths with fixed orders N (none:
// the general loop for every shape), or every object handed to the single-
// matrix kernels M (their contiguous kernel for a contiguous form, their
// general-stride kernel otherwise).
template <int... N>
struct Own {
    template <class Op, bool Tr1, bool Tr2, class A, class B, class D>
    static QelResult run(const A& a, const B& b, const D& d, int width, int height, int count) {
        return ewGroupArray<Op, Tr1, Tr2, N...>(a, b, d, width, height, count);
    }
};
template <class M>
struct EachOf {
    using Single = M;
};
template <class P>
inline constexpr bool kEach = requires { typename P::Single; };

// dst = src1 op src2, each source used as stored or transposed (Tr1, Tr2);
// the contiguous kernel has fixed orders N, the others 3 to 6. They test
// nothing and always return qelOk; a width or height below 1 touches nothing.
template <class Op, class T, bool Tr1, bool Tr2, int... N>
struct MmKernels {
    using Elem = T;
    static constexpr bool kTr1 = Tr1, kTr2 = Tr2;
    // Every element stride is the element size; row strides are free.
    static QelResult c(const T* src1, int src1RowStride, const T* src2, int src2RowStride, T* dst, int dstRowStride,
                       int width, int height) {
        return ewGroup<Op, Tr1, Tr2, N...>(MatDense<const T>{src1, src1RowStride},
                                           MatDense<const T>{src2, src2RowStride}, MatDense<T>{dst, dstRowStride},
                                           width, height);
    }
    // Any strides, in bytes: destination rows in order, each from column 0.
    static QelResult s2(const T* src1, int src1RowStride, int src1ElemStride, const T* src2, int src2RowStride,
                        int src2ElemStride, T* dst, int dstRowStride, int dstElemStride, int width, int height) {
        return ewGroup<Op, Tr1, Tr2, 3, 4, 5, 6>(MatS<const T>{src1, src1RowStride, src1ElemStride},
                                                 MatS<const T>{src2, src2RowStride, src2ElemStride},
                                                 MatS<T>{dst, dstRowStride, dstElemStride}, width, height);
    }
    // Element pointers, row-major over each operand as stored, plus a shift.
    static QelResult p(const T* const* src1, int src1Shift, const T* const* src2, int src2Shift, T* const* dst,
                       int dstShift, int width, int height) {
        return ewGroup<Op, Tr1, Tr2, 3, 4, 5, 6>(MatP<const T>{src1, src1Shift, storedWidth<Tr1>(width, height)},
                                                 MatP<const T>{src2, src2Shift, storedWidth<Tr2>(width, height)},
                                                 MatP<T>{dst, dstShift, width}, width, height);
    }
};

}  // namespace qel::ew
