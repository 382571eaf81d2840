// The fixed orders of the array products over objects with dense rows: one
// out-of-line loop over every object of a call per (type, order,
// transposes) and register width, shared by the strided and listed views
// and a repeated operand. Each lane is one destination element and runs the
// rounded products and sums (p0 + p1) + p2 + ... of the portable code.
// SSE (mul_marr_sse.cpp): the rows of mul_marr_sse.h and mul_mm_sse.h.
// AVX2 (mul_marr_avx2.cpp, only where simd::useAvx2()):
//   64f orders 3 to 6: one row a register, columns 0..3 (three lanes at
//       order 3) and the columns past 4 as one pair (the lone column 4 of
//       order 5 fills both lanes, the lower one stored)
//   32f order 4: two rows a register; orders 5 and 6: a row a register
// A repeated src2 (no list, step 0), and at 32f order 4 a repeated src1, is
// loaded once per call. The caller keeps destinations apart from the
// sources (overlaps run on copies). Where two NaNs meet in a sum, which one
// comes through follows each width's operand order.
#pragma once
#include <cstddef>

#include "streaming.h"

namespace qel::mul {

// One operand's objects, every element stride the element size: object k at
// ptrs[k] + step bytes when listed, else at base + k * step bytes (step 0:
// one object for every k); rows rowStride bytes apart.
template <class T>
struct FixedOperand {
    T* base;
    T* const* ptrs;
    std::ptrdiff_t step, rowStride;
};

// The operand moved on to object first (a repeated one stays).
template <class T>
FixedOperand<T> fromObject(const FixedOperand<T>& o, Off first) {
    if (o.ptrs) return {o.base, o.ptrs + first, o.step, o.rowStride};
    return {byteOffset(o.base, first * o.step), nullptr, o.step, o.rowStride};
}

// The store policy of a fixed-order loop over count objects of order S:
// body(StoreTag<S>{}, a, b, d, n) on the operands moved to each run of
// objects, streaming (storeUnits) the destination objects that lie in whole
// lines where they follow one another (rows and objects dense, no lists),
// lie apart from both strided sources and pass the cache share.
template <class T, int S, class Body>
[[gnu::always_inline]] inline void fixedStores(const FixedOperand<const T>& a, const FixedOperand<const T>& b,
                                               const FixedOperand<T>& d, int count, Body&& body) {
    const auto run = [&](auto s, Off first, Off n) {
        body(s, fromObject(a, first), fromObject(b, first), fromObject(d, first), static_cast<int>(n));
    };
    constexpr std::size_t row = S * sizeof(T), object = S * row;
    if (a.ptrs || b.ptrs || d.ptrs || d.rowStride != Off(row) || d.step != Off(object))
        return run(StoreTag<Store::Cached>{}, Off{0}, Off{count});
    const auto bytes = [&](const FixedOperand<const T>& o) {
        const Off reach = (S - 1) * o.rowStride, lo = reach < 0 ? reach : 0;
        return objectsBytes(byteOffset(o.base, lo), o.step, o.step == 0 ? 1 : count,
                            std::size_t((reach > 0 ? reach : 0) - lo) + row);
    };
    storeUnits(reinterpret_cast<std::uintptr_t>(d.base), object, count, sizeof(T), {bytes(a), bytes(b)}, run);
}

// The orders the AVX2 loop carries for an element type.
template <class T>
inline constexpr bool carriesAvx2(int s) {
    return s >= (sizeof(T) == 8 ? 3 : 4) && s <= 6;
}

// dst_k = op1(A_k) * op2(B_k) for k < count, order S; T1, T2: A, B enter
// transposed.
namespace sse {
template <class T, int S, bool T1, bool T2>
void fixedObjects(const FixedOperand<const T>& a, const FixedOperand<const T>& b, const FixedOperand<T>& d,
                  int count);
}
namespace avx2 {
template <class T, int S, bool T1, bool T2>
void fixedObjects(const FixedOperand<const T>& a, const FixedOperand<const T>& b, const FixedOperand<T>& d,
                  int count);
}

// The instantiations of a width's loop, in its namespace: every pair of
// transposes of order S, and the orders 4 to 6 of a type.
#define QEL_FIXED_INSTANCE(T, S, T1, T2) \
    template void fixedObjects<T, S, T1, T2>(const FixedOperand<const T>&, const FixedOperand<const T>&, const FixedOperand<T>&, int);
#define QEL_FIXED_OBJECTS(T, S)                                                                        \
    QEL_FIXED_INSTANCE(T, S, false, false)                                                             \
    QEL_FIXED_INSTANCE(T, S, false, true) QEL_FIXED_INSTANCE(T, S, true, false) QEL_FIXED_INSTANCE(T, S, true, true)
#define QEL_FIXED_ORDERS_4_TO_6(T) QEL_FIXED_OBJECTS(T, 4) QEL_FIXED_OBJECTS(T, 5) QEL_FIXED_OBJECTS(T, 6)

}  // namespace qel::mul
