// The kernels of the element-wise operations on two matrix arrays (sums:
// groups mama, tama, tata; differences add mata), over the operation (Op, in
// operand order), the group G and the element type:
//   c    strided, every element stride the element size
//   l    object-pointer, every element stride the element size
//   s2   strided, any element strides
//   ls2  object-pointer, any element strides
//   p    element-pointer
// Per form a policy says what the kernel does (L, LS2), or which fixed orders
// it has (S2F, P F). A kernel given a count, width or height of 0 or less
// touches nothing.
#pragma once
#include "elementwise/array_contig.h"
#include "elementwise/array_loops.h"
#include "elementwise/matrix_kernels.h"

namespace qel::arrsum {

// The object-pointer policies beside ew::EachOf: the contiguous-row paths of
// the strided kernel, or the loops alone (F).
struct Tiles {};
template <Fixed F>
struct Loops {};

// S2F: fixed orders of the general-stride kernel in row order (InOrder) or
// none. PF: the element-pointer kernel reads a whole fixed-order object before
// writing it (ReadFirst) or has the general loop alone; its general loop goes
// element by element. A transposed source's pointer array is row-major over
// its stored rows of `height` elements.
template <class Op, class G, class T, class L, class LS2, Fixed S2F = Fixed::InOrder, Fixed PF = Fixed::ReadFirst>
struct MamaKernels {
    using Elem = T;
    static constexpr Off e = sizeof(T);

    static QelResult c(const T* src1, int src1ObjStride, int src1RowStride, const T* src2, int src2ObjStride,
                       int src2RowStride, T* dst, int dstObjStride, int dstRowStride, int width, int height,
                       int count) {
        return ewContiguous<Op, G, T>(MatArrS<const T>{src1, src1ObjStride, src1RowStride, e},
                                      MatArrS<const T>{src2, src2ObjStride, src2RowStride, e},
                                      MatArrS<T>{dst, dstObjStride, dstRowStride, e}, width, height, count);
    }
    static QelResult l(const T* const* src1, int src1Shift, int src1RowStride, const T* const* src2, int src2Shift,
                       int src2RowStride, T* const* dst, int dstShift, int dstRowStride, int width, int height,
                       int count) {
        return arrays<L, true>(MatArrL<const T>{src1, src1Shift, src1RowStride, e},
                               MatArrL<const T>{src2, src2Shift, src2RowStride, e},
                               MatArrL<T>{dst, dstShift, dstRowStride, e}, width, height, count);
    }
    static QelResult s2(const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const T* src2,
                        int src2ObjStride, int src2RowStride, int src2ElemStride, T* dst, int dstObjStride,
                        int dstRowStride, int dstElemStride, int width, int height, int count) {
        return ewArrays<Op, S2F>(use<G::a>(MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride}),
                                 use<G::b>(MatArrS<const T>{src2, src2ObjStride, src2RowStride, src2ElemStride}),
                                 MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}, width, height, count);
    }
    static QelResult ls2(const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride,
                         const T* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, T* const* dst,
                         int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count) {
        return arrays<LS2, false>(MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                                  MatArrL<const T>{src2, src2Shift, src2RowStride, src2ElemStride},
                                  MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}, width, height, count);
    }
    static QelResult p(const T* const* src1, int src1Shift, int src1ObjStride, const T* const* src2, int src2Shift,
                       int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int width, int height,
                       int count) {
        auto stored = [](Use u, int width, int height) { return u == Use::Stored ? width : height; };
        return ewArrays<Op, PF>(
            use<G::a>(MatArrP<const T>{src1, src1Shift, src1ObjStride, stored(G::a, width, height)}),
            use<G::b>(MatArrP<const T>{src2, src2Shift, src2ObjStride, stored(G::b, width, height)}),
            MatArrP<T>{dst, dstShift, dstObjStride, width}, width, height, count);
    }

private:
    // The object-pointer forms by their policy; a single-matrix kernel gets
    // each object in turn, its status not examined.
    template <class Policy, bool Contiguous>
    static QelResult arrays(const MatArrL<const T>& a, const MatArrL<const T>& b, const MatArrL<T>& d, int width,
                            int height, int count) {
        if constexpr (ew::kEach<Policy>) {
            using M = typename Policy::Single;
            return eachObject<T>(
                a, b, d, width, height, count, [&](const MatS<const T>& x, const MatS<const T>& y, const MatS<T>& z) {
                    if constexpr (Contiguous)
                        return M::c(x.base, int(a.rowStride), y.base, int(b.rowStride), z.base, int(d.rowStride), width,
                                    height);
                    else
                        return M::s2(x.base, int(a.rowStride), int(a.elemStride), y.base, int(b.rowStride),
                                     int(b.elemStride), z.base, int(d.rowStride), int(d.elemStride), width, height);
                });
        } else if constexpr (std::is_same_v<Policy, Tiles>) {
            return ewContiguous<Op, G, T>(a, b, d, width, height, count);
        } else {
            return loops(Policy{}, a, b, d, width, height, count);
        }
    }
    template <Fixed F>
    static QelResult loops(Loops<F>, const MatArrL<const T>& a, const MatArrL<const T>& b, const MatArrL<T>& d,
                           int width, int height, int count) {
        return ewArrays<Op, F>(use<G::a>(a), use<G::b>(b), d, width, height, count);
    }
};

}  // namespace qel::arrsum

// The names the sums' and differences' kernel sets are written in.
namespace qel::ew::sets {
using ew::EachOf;
using ew::Own;
using Fixed3to6 = Own<3, 4, 5, 6>;
// Order 2 as well where the array is used as stored: its objects are one
// register's run each, which the general kept loop steps through by length.
using Fixed2to6 = Own<2, 3, 4, 5, 6>;
using arrsum::Fixed;
using arrsum::Loops;
using arrsum::Tiles;
}  // namespace qel::ew::sets
