// The kernels of a matrix array with one matrix, for the sums and the
// differences: dst_k = src1_k op src2 (Mam: groups mam, mat, tam, tat) and
// dst_k = src1 op src2_k (Mma: mma, mta, tma, tta), each source used as
// stored or transposed (Tr1, Tr2). The single matrix keeps its strided
// description in the object-pointer form.
//   c    strided, every element stride the element size
//   l    object-pointer, every element stride the element size
//   s2   strided, any element strides
//   ls2  object-pointer, any element strides
//   p    element-pointer
// Each form's policy (Own<orders...> or EachOf<single-matrix kernels>) is a
// template argument. Kernels test nothing and always return qelOk; a size or
// count below 1 touches nothing.
#pragma once
#include "array_views.h"
#include "elementwise/matrix_kernels.h"

namespace qel::ew {

// Every object handed to single(array object, destination object): sizes are
// tested before the first pointer entry is read; the statuses are not
// examined.
template <class Single>
QelResult perObject(int width, int height, int count, Single single) {
    // Each call of single loads the k-th pointer entries before the matrix kernel sees the sizes.
    // Without this test, width 0 with count 3 would still read three entries from each pointer
    // array.
    if (width <= 0 || height <= 0) return qelOk;
    // Objects go in rising k, and one is stored before the pointers of the next are loaded. A
    // count of 0 or less runs no iteration, so it needs no test of its own.
    for (int k = 0; k < count; ++k) (void)single(k);
    return qelOk;
}

// The parameter order of each kernel is a contract with callKernel, which unpacks the args tuples
// by position: the src1, src2 and dst descriptions, then width, height, count. C, S2 and P must
// offer run, as Own does; L and LS2 may also be EachOf.
template <class Op, class T, bool Tr1, bool Tr2, class C, class L, class S2, class LS2, class P>
struct MamKernels {
    using Elem = T;
    // kStridesFirst reads these two: the strided form has its strides checked before its sizes
    // only when both are false.
    static constexpr bool kTr1 = Tr1, kTr2 = Tr2;
    static QelResult c(const T* src1, int src1ObjStride, int src1RowStride, const T* src2, int src2RowStride, T* dst,
                       int dstObjStride, int dstRowStride, int width, int height, int count) {
        // Dense views open the packed paths of ewArray. With src1 used as stored, 3 x 2 floats
        // with row stride 12 in src1 and dst can go as one run of 6 per object; with row stride 16
        // the rows are not back to back, and the general loop takes them one by one.
        return C::template run<Op, Tr1, Tr2>(MatArrDense<const T>{src1, src1ObjStride, src1RowStride},
                                             Repeated<MatDense<const T>>{{src2, src2RowStride}},
                                             MatArrDense<T>{dst, dstObjStride, dstRowStride}, width, height, count);
    }
    static QelResult l(const T* const* src1, int src1Shift, int src1RowStride, const T* src2, int src2RowStride,
                       T* const* dst, int dstShift, int dstRowStride, int width, int height, int count) {
        // The branch must be resolved at compile time: EachOf has no run and Own has no Single, so
        // an ordinary if would not compile for either policy.
        if constexpr (kEach<L>)
            return perObject(width, height, count, [&](int k) {
                // Op, Tr1 and Tr2 are not passed on here, so the kernel set named in EachOf must
                // have been built with the same three. The shift is applied to the pointer after
                // it is loaded from the array, not to the array itself.
                return L::Single::c(byteOffset(src1[k], src1Shift), src1RowStride, src2, src2RowStride,
                                    byteOffset(dst[k], dstShift), dstRowStride, width, height);
            });
        else
            return L::template run<Op, Tr1, Tr2>(MatArrLDense<const T>{src1, src1Shift, src1RowStride},
                                                 Repeated<MatDense<const T>>{{src2, src2RowStride}},
                                                 MatArrLDense<T>{dst, dstShift, dstRowStride}, width, height, count);
    }
    static QelResult s2(const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const T* src2,
                        int src2RowStride, int src2ElemStride, T* dst, int dstObjStride, int dstRowStride,
                        int dstElemStride, int width, int height, int count) {
        // These views are not MatArrDense, so ewArrayStreamed declines them. A fixed order copies
        // src2 once before the first store; the general loop reads src2 again for every object, so
        // there a dst overlapping src2 would change later results.
        return S2::template run<Op, Tr1, Tr2>(MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},
                                              Repeated<MatS<const T>>{{src2, src2RowStride, src2ElemStride}},
                                              MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}, width,
                                              height, count);
    }
    static QelResult ls2(const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const T* src2,
                         int src2RowStride, int src2ElemStride, T* const* dst, int dstShift, int dstRowStride,
                         int dstElemStride, int width, int height, int count) {
        if constexpr (kEach<LS2>)
            return perObject(width, height, count, [&](int k) {
                // The same src2 is read anew for each object. The single-matrix kernel has fixed
                // orders 3 to 6: a 4 x 4 object is computed into 16 buffered elements before dst
                // is written, while a 7 x 7 one is stored element by element.
                return LS2::Single::s2(byteOffset(src1[k], src1Shift), src1RowStride, src1ElemStride, src2,
                                       src2RowStride, src2ElemStride, byteOffset(dst[k], dstShift), dstRowStride,
                                       dstElemStride, width, height);
            });
        else
            return LS2::template run<Op, Tr1, Tr2>(MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                                                   Repeated<MatS<const T>>{{src2, src2RowStride, src2ElemStride}},
                                                   MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}, width,
                                                   height, count);
    }
    static QelResult p(const T* const* src1, int src1Shift, int src1ObjStride, const T* const* src2, int src2Shift,
                       T* const* dst, int dstShift, int dstObjStride, int width, int height, int count) {
        // The row length of a pointer list follows the operand as stored. For width 2 and height
        // 3, a transposed source has 3 entries per stored row and dst has 2; using width for both
        // would pick the wrong entries.
        return P::template run<Op, Tr1, Tr2>(
            MatArrP<const T>{src1, src1Shift, src1ObjStride, storedWidth<Tr1>(width, height)},
            Repeated<MatP<const T>>{{src2, src2Shift, storedWidth<Tr2>(width, height)}},
            MatArrP<T>{dst, dstShift, dstObjStride, width}, width, height, count);
    }
};

// The mirror of MamKernels, with the single matrix on the left. The sides can't be swapped to
// share code, since differences depend on order: 5 in src1 and 2 in src2_k give 3, not -3.
template <class Op, class T, bool Tr1, bool Tr2, class C, class L, class S2, class LS2, class P>
struct MmaKernels {
    using Elem = T;
    static constexpr bool kTr1 = Tr1, kTr2 = Tr2;
    static QelResult c(const T* src1, int src1RowStride, const T* src2, int src2ObjStride, int src2RowStride, T* dst,
                       int dstObjStride, int dstRowStride, int width, int height, int count) {
        // Repeated on the first operand makes keepA true in the array paths, so the kept copy of
        // src1 stays the left operand. Exactly one side may be Repeated, which ewArrayFixed
        // asserts.
        return C::template run<Op, Tr1, Tr2>(Repeated<MatDense<const T>>{{src1, src1RowStride}},
                                             MatArrDense<const T>{src2, src2ObjStride, src2RowStride},
                                             MatArrDense<T>{dst, dstObjStride, dstRowStride}, width, height, count);
    }
    static QelResult l(const T* src1, int src1RowStride, const T* const* src2, int src2Shift, int src2RowStride,
                       T* const* dst, int dstShift, int dstRowStride, int width, int height, int count) {
        if constexpr (kEach<L>)
            return perObject(width, height, count, [&](int k) {
                // Only the src2 and dst pointers move with k; src1 goes unchanged to every call
                // and must stay readable until the last object is done.
                return L::Single::c(src1, src1RowStride, byteOffset(src2[k], src2Shift), src2RowStride,
                                    byteOffset(dst[k], dstShift), dstRowStride, width, height);
            });
        else
            return L::template run<Op, Tr1, Tr2>(Repeated<MatDense<const T>>{{src1, src1RowStride}},
                                                 MatArrLDense<const T>{src2, src2Shift, src2RowStride},
                                                 MatArrLDense<T>{dst, dstShift, dstRowStride}, width, height, count);
    }
    static QelResult s2(const T* src1, int src1RowStride, int src1ElemStride, const T* src2, int src2ObjStride,
                        int src2RowStride, int src2ElemStride, T* dst, int dstObjStride, int dstRowStride,
                        int dstElemStride, int width, int height, int count) {
        // The inner braces build the matrix view and the outer ones the Repeated around it. Only
        // src2 and dst carry an object stride, as src1 is the same for every k.
        return S2::template run<Op, Tr1, Tr2>(Repeated<MatS<const T>>{{src1, src1RowStride, src1ElemStride}},
                                              MatArrS<const T>{src2, src2ObjStride, src2RowStride, src2ElemStride},
                                              MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}, width,
                                              height, count);
    }
    static QelResult ls2(const T* src1, int src1RowStride, int src1ElemStride, const T* const* src2, int src2Shift,
                         int src2RowStride, int src2ElemStride, T* const* dst, int dstShift, int dstRowStride,
                         int dstElemStride, int width, int height, int count) {
        // Unlike its counterpart in MamKernels, this kernel has no run branch, so an Own policy
        // for LS2 stops here with a readable message once ls2 is instantiated.
        static_assert(kEach<LS2>, "the object-pointer general-stride kernels go object by object");
        return perObject(width, height, count, [&](int k) {
            return LS2::Single::s2(src1, src1RowStride, src1ElemStride, byteOffset(src2[k], src2Shift),
                                   src2RowStride, src2ElemStride, byteOffset(dst[k], dstShift), dstRowStride,
                                   dstElemStride, width, height);
        });
    }
    static QelResult p(const T* const* src1, int src1Shift, const T* const* src2, int src2Shift, int src2ObjStride,
                       T* const* dst, int dstShift, int dstObjStride, int width, int height, int count) {
        // Each source takes its stored row length from its own flag, so with only src2 transposed,
        // src1 keeps width entries per row and src2 has height. dst is never transposed and always
        // uses width.
        return P::template run<Op, Tr1, Tr2>(
            Repeated<MatP<const T>>{{src1, src1Shift, storedWidth<Tr1>(width, height)}},
            MatArrP<const T>{src2, src2Shift, src2ObjStride, storedWidth<Tr2>(width, height)},
            MatArrP<T>{dst, dstShift, dstObjStride, width}, width, height, count);
    }
};

}  // namespace qel::ew
