// The fixed orders of the array products at the SSE width (mul_marr_fixed.h):
// the SSE rows on each object in turn.
#include "mul_marr_fixed.h"
#include "mul_marr_sse.h"
#include "mul_mm_sse.h"


namespace qel::mul {

// Fixed order S on one object whose three operands have dense rows: SSE rows
// (those of the single-matrix products and of mul_marr_sse.h), where each
// lane is one element.
// Every path reads all of src2 before its first store, so that a destination
// laid over an array operand src2 still receives the product; the 32f rows
// of orders 5 and 6 over a transposed src2 read its last columns late, so
// such an operand is first held as op2(B_k).
template <class T, int S, bool T1, bool T2, bool HoldB>
inline void fixedDense(MatDense<const T> a, MatDense<const T> b, MatDense<T> d) {
    const int rs1 = int(a.rowStride), rs2 = int(b.rowStride), rsd = int(d.rowStride);
    if constexpr (sizeof(T) == 4 && HoldB && T2 && S >= 5) {
        alignas(16) float held[S][S];
        const auto ob = oriented<T2>(b);
        QEL_UNROLL_ORDERS for (int k = 0; k < S; ++k)
            QEL_UNROLL_ORDERS for (int j = 0; j < S; ++j) held[k][j] = ob.at(k, j);
        fixedDense<T, S, T1, false, false>(a, MatDense<const T>{&held[0][0], S * 4}, d);
    } else if constexpr (sizeof(T) == 4 && S == 5 && !T2) {
        sse::fixed5x5f<T1>(a.base, rs1, b.base, rs2, d.base, rsd);
    } else if constexpr (sizeof(T) == 4 && S == 6 && !T2) {
        sse::fixed6x6f<T1>(a.base, rs1, b.base, rs2, d.base, rsd);
    } else if constexpr (sizeof(T) == 4) {
        sse::fixedRows32f<S, T1, T2>(a.base, rs1, b.base, rs2, d.base, rsd);
    } else if constexpr (S == 3) {
        sse::fixed3x3d<T1, T2>(a.base, rs1, b.base, rs2, d.base, rsd);
    } else {
        sse::fixedGrouped64f<S, T1, T2>(a.base, rs1, b.base, rs2, d.base, rsd);
    }
}

namespace sse {

template <class T>
inline T* objectAt(const FixedOperand<T>& o, int k) {
    return o.ptrs ? byteOffset(o.ptrs[k], o.step) : byteOffset(o.base, std::ptrdiff_t(k) * o.step);
}

// Listed: some operand is reached through a list; else every object is one
// step on from the one before.
template <class T, int S, bool T1, bool T2, bool HoldB, bool Listed>
void eachObject(const FixedOperand<const T> a, const FixedOperand<const T> b, const FixedOperand<T> d, int count) {
    const T *pa = a.base, *pb = b.base;
    T* pd = d.base;
    for (int k = 0; k < count; ++k) {
        if constexpr (Listed) pa = objectAt(a, k), pb = objectAt(b, k), pd = objectAt(d, k);
        fixedDense<T, S, T1, T2, HoldB>(MatDense<const T>{pa, a.rowStride}, MatDense<const T>{pb, b.rowStride},
                                        MatDense<T>{pd, d.rowStride});
        if constexpr (!Listed) pa = byteOffset(pa, a.step), pb = byteOffset(pb, b.step), pd = byteOffset(pd, d.step);
    }
}

template <class T, int S, bool T1, bool T2>
void fixedObjects(const FixedOperand<const T>& a, const FixedOperand<const T>& b, const FixedOperand<T>& d,
                  int count) {
    // Only the 32f rows of orders 5 and 6 over a transposed src2 hold it
    // first; a repeated src2 is never under a destination.
    constexpr bool kHolds = sizeof(T) == 4 && T2 && S >= 5;
    const bool listed = a.ptrs || b.ptrs || d.ptrs;
    if (kHolds && (b.ptrs || b.step != 0)) {
        if (listed) eachObject<T, S, T1, T2, kHolds, true>(a, b, d, count);
        else eachObject<T, S, T1, T2, kHolds, false>(a, b, d, count);
    } else {
        if (listed) eachObject<T, S, T1, T2, false, true>(a, b, d, count);
        else eachObject<T, S, T1, T2, false, false>(a, b, d, count);
    }
}

QEL_FIXED_OBJECTS(float, 3)
QEL_FIXED_ORDERS_4_TO_6(float)
QEL_FIXED_OBJECTS(double, 3)
QEL_FIXED_ORDERS_4_TO_6(double)

}  // namespace sse
}  // namespace qel::mul
