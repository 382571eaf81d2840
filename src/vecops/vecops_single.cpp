// Dot product of two single vectors and Euclidean norm of one vector: the
// checks, then one kernel on the calling thread. The contiguous kernels' sums
// of long vectors depend on the address of the second source (dot product)
// or of the source (norm) modulo 16: the lane-split sum starts its blocks
// where that operand reaches a 16-byte boundary.
#include "entries.h"
#include "vecops/vecops_reduce.h"

namespace qel::vec {
namespace {

// T is deduced from all three pointers at once, so both sources and the result share one element
// type and a mixed call does not compile. The result is a single T written through pDst, and the
// status is the return value.
template <class T>
QelResult dotVv(const T* pSrc1, int src1ElemStride, const T* pSrc2, int src2ElemStride, T* pDst, int len) {
    // The three checks are all evaluated before firstError is entered, so each one must cope with
    // arguments that another rejects. No call is built until they pass.
    if (const QelResult s = firstError(checkNotNull(pSrc1, pSrc2, pDst), checkSize(len),
                                       checkStride<T>(src1ElemStride, src2ElemStride));
        s != qelOk)
        return s;
    // Keep the sources in this order: the products commute, but the lane-split blocks follow the
    // second one. For floats with pSrc2 at 4 modulo 16 and len 20, terms 0 to 2 are summed first,
    // two blocks take 3 to 18, and term 19 comes last.
    return runCall(makeCall<Op::DotVv, T, Form::S>(One<VecS<const T>>{{pSrc1, src1ElemStride}},
                                                   One<VecS<const T>>{{pSrc2, src2ElemStride}}, pDst, len, 1,
                                                   unitStrides<T>(src1ElemStride, src2ElemStride)));
}

template <class T>
QelResult dotVvP(const T* const* ppSrc1, int src1Shift, const T* const* ppSrc2, int src2Shift, T* pDst, int len) {
    // The null check receives the addresses of the two pointer lists, not the entries stored in
    // them.
    if (const QelResult s =
            firstError(checkNotNull(ppSrc1, ppSrc2, pDst), checkSize(len), checkShift<T>(src1Shift, src2Shift));
        s != qelOk)
        return s;
    // This form has shifts and no element strides, so the flag that dotVv computes with
    // unitStrides is the constant false here.
    return runCall(makeCall<Op::DotVv, T, Form::P>(One<VecP<const T>>{{ppSrc1, src1Shift}},
                                                   One<VecP<const T>>{{ppSrc2, src2Shift}}, pDst, len, 1, false));
}

template <class T>
QelResult normV(const T* pSrc, int srcElemStride, T* pDst, int len) {
    if (const QelResult s = firstError(checkNotNull(pSrc, pDst), checkSize(len), checkStride<T>(srcElemStride));
        s != qelOk)
        return s;
    // None fills the place of the second operand, which lets the norm share makeCall and runCall
    // with the dot product.
    return runCall(makeCall<Op::NormV, T, Form::S>(One<VecS<const T>>{{pSrc, srcElemStride}}, None{}, pDst, len, 1,
                                                   unitStrides<T>(srcElemStride)));
}

template <class T>
QelResult normVP(const T* const* ppSrc, int srcShift, T* pDst, int len) {
    if (const QelResult s = firstError(checkNotNull(ppSrc, pDst), checkSize(len), checkShift<T>(srcShift));
        s != qelOk)
        return s;
    return runCall(makeCall<Op::NormV, T, Form::P>(One<VecP<const T>>{{ppSrc, srcShift}}, None{}, pDst, len, 1, false));
}

}  // namespace
}  // namespace qel::vec

// Defines the four C entry points of one element type. The macro is used outside the namespaces,
// hence the qualified calls; the templates in the unnamed namespace are still reachable through
// qel::vec within this source file. tn only forms the names and T only the signatures, so the two
// must be kept in agreement by hand.
#define QEL_VEC_SINGLE(tn, T)                                                                                      \
    extern "C" QelResult h9_qelmDotProduct_vv_##tn(const T* pSrc1, int src1ElemStride, const T* pSrc2,             \
                                                   int src2ElemStride, T* pDst, int len) {                         \
        return qel::vec::dotVv(pSrc1, src1ElemStride, pSrc2, src2ElemStride, pDst, len);                           \
    }                                                                                                              \
    extern "C" QelResult h9_qelmDotProduct_vv_##tn##_P(const T* const* ppSrc1, int src1Shift,                      \
                                                       const T* const* ppSrc2, int src2Shift, T* pDst, int len) {  \
        return qel::vec::dotVvP(ppSrc1, src1Shift, ppSrc2, src2Shift, pDst, len);                                  \
    }                                                                                                              \
    extern "C" QelResult h9_qelmL2Norm_v_##tn(const T* pSrc, int srcElemStride, T* pDst, int len) {                \
        return qel::vec::normV(pSrc, srcElemStride, pDst, len);                                                    \
    }                                                                                                              \
    extern "C" QelResult h9_qelmL2Norm_v_##tn##_P(const T* const* ppSrc, int srcShift, T* pDst, int len) {         \
        return qel::vec::normVP(ppSrc, srcShift, pDst, len);                                                       \
    }

QEL_VEC_SINGLE(32f, float)
QEL_VEC_SINGLE(64f, double)
