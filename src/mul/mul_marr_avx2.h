// The fixed orders of the array products at the AVX2 width, over every
// object of a call in one out-of-line loop; entered only where
// simd::useAvx2(). Each lane is one destination element and runs the same
// rounded products and sums as the SSE rows (p0 + p1) + p2 + ..., operands
// in the same order, so the bits are those of the SSE path.
//   64f orders 3 to 6: one row a register, columns 0..3 (three lanes at
//       order 3) and the columns past 4 as one pair (the lone column 4 of
//       order 5 fills both lanes, the lower one stored)
//   32f order 4: two rows a register; orders 5 and 6: a row a register
// A repeated operand (no list, step 0) is loaded once per call. The caller
// keeps destinations apart from the sources (overlaps run on copies).
#pragma once
#include <cstddef>

namespace qel::mul::avx2 {

// One operand's objects, every element stride the element size: object k at
// ptrs[k] + step bytes when listed, else at base + k * step bytes (step 0:
// one object for every k); rows rowStride bytes apart.
template <class T>
struct FixedOperand {
    T* base;
    T* const* ptrs;
    std::ptrdiff_t step, rowStride;
};

// The orders this unit carries for an element type.
template <class T>
inline constexpr bool carriesAvx2(int s) {
    return s >= (sizeof(T) == 8 ? 3 : 4) && s <= 6;
}

// dst_k = op1(A_k) * op2(B_k) for k < count, order S; T1, T2: A, B enter
// transposed.
template <class T, int S, bool T1, bool T2>
void fixedObjects(const FixedOperand<const T>& a, const FixedOperand<const T>& b, const FixedOperand<T>& d,
                  int count);

}  // namespace qel::mul::avx2
