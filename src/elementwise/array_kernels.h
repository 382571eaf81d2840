// The kernel bodies of the element-wise operations on two matrix arrays, over
// the operation (Op, in operand order), the group G and the element type:
// instantiated by the sums (mama, tama, tata) and the differences (mama,
// mata, tama, tata). Argument lists are those of two_arrays.h.
#pragma once
#include "elementwise/two_arrays.h"
#include "elementwise/array_contig.h"
#include "elementwise/array_loops.h"

namespace qel::arrsum {

// Strided (V = MatArrS: object strides) or object-pointer (V = MatArrL:
// shifts) operands with contiguous rows.
template <class Op, class G, class T, template <class> class V, class Src, class Dst>
QelResult contiguous(Src src1, int src1At, int src1RowStride, Src src2, int src2At, int src2RowStride, Dst dst,
                     int dstAt, int dstRowStride, int width, int height, int count) {
    constexpr Off e = sizeof(T);
    return ewContiguous<Op, G, T>(V<const T>{src1, src1At, src1RowStride, e},
                                  V<const T>{src2, src2At, src2RowStride, e}, V<T>{dst, dstAt, dstRowStride, e},
                                  width, height, count);
}

// Object-pointer operands with contiguous rows, by the loops alone (F).
template <class Op, class G, class T, Fixed F>
QelResult contiguousLoops(QEL_MAMA_ARGS_CL(T)) {
    constexpr Off e = sizeof(T);
    return ewArrays<Op, F>(use<G::a>(MatArrL<const T>{src1, src1Shift, src1RowStride, e}),
                           use<G::b>(MatArrL<const T>{src2, src2Shift, src2RowStride, e}),
                           MatArrL<T>{dst, dstShift, dstRowStride, e}, width, height, count);
}

// Strided, any element strides: fixed orders (F) in row order, as the general
// loop.
template <class Op, class G, class T, Fixed F = Fixed::InOrder>
QelResult generalS(QEL_MAMA_ARGS_S(T)) {
    return ewArrays<Op, F>(use<G::a>(MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride}),
                           use<G::b>(MatArrS<const T>{src2, src2ObjStride, src2RowStride, src2ElemStride}),
                           MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}, width, height, count);
}

// Object-pointer, any element strides, computed in the kernel itself.
template <class Op, class G, class T, Fixed F = Fixed::InOrder>
QelResult generalLoopL(QEL_MAMA_ARGS_L(T)) {
    return ewArrays<Op, F>(use<G::a>(MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride}),
                           use<G::b>(MatArrL<const T>{src2, src2Shift, src2RowStride, src2ElemStride}),
                           MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}, width, height, count);
}

// Element pointers. ReadFirst: fixed orders read a whole object before
// writing it; the general loop goes element by element. A transposed source's
// pointer array is row-major over its stored rows of `height` elements.
template <class Op, class G, class T, Fixed F = Fixed::ReadFirst>
QelResult elementPtr(QEL_MAMA_ARGS_P(T)) {
    auto stored = [](Use u, int width, int height) { return u == Use::Stored ? width : height; };
    return ewArrays<Op, F>(use<G::a>(MatArrP<const T>{src1, src1Shift, src1ObjStride, stored(G::a, width, height)}),
                           use<G::b>(MatArrP<const T>{src2, src2Shift, src2ObjStride, stored(G::b, width, height)}),
                           MatArrP<T>{dst, dstShift, dstObjStride, width}, width, height, count);
}

// Object-pointer arrays handed to a single-matrix general-stride kernel one
// object at a time.
template <class T>
using SingleS2 = QelResult (*)(const T*, int, int, const T*, int, int, T*, int, int, int, int);
template <class T>
using SingleC = QelResult (*)(const T*, int, const T*, int, T*, int, int, int);

template <class T, SingleS2<T> Kernel>
QelResult eachObjectS2(QEL_MAMA_ARGS_L(T)) {
    return eachObject<T>(MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                         MatArrL<const T>{src2, src2Shift, src2RowStride, src2ElemStride},
                         MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}, width, height, count,
                         [&](const MatS<const T>& a, const MatS<const T>& b, const MatS<T>& d) {
                             return Kernel(a.base, src1RowStride, src1ElemStride, b.base, src2RowStride,
                                           src2ElemStride, d.base, dstRowStride, dstElemStride, width, height);
                         });
}

// The same for a contiguous single-matrix kernel.
template <class T, SingleC<T> Kernel>
QelResult eachObjectC(QEL_MAMA_ARGS_CL(T)) {
    constexpr Off e = sizeof(T);
    return eachObject<T>(MatArrL<const T>{src1, src1Shift, src1RowStride, e},
                         MatArrL<const T>{src2, src2Shift, src2RowStride, e}, MatArrL<T>{dst, dstShift, dstRowStride, e},
                         width, height, count, [&](const MatS<const T>& a, const MatS<const T>& b, const MatS<T>& d) {
                             return Kernel(a.base, src1RowStride, b.base, src2RowStride, d.base, dstRowStride, width,
                                           height);
                         });
}

}  // namespace qel::arrsum
