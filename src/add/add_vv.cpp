// Single vectors: vector plus vector (vv) and vector plus constant (vc).
#include "add/add_vec.h"
#include "entries.h"

namespace qel::addv {
namespace {

// Lengths whose double-precision fixed paths go element by element.
template <class T>
constexpr unsigned kVvInOrder = sizeof(T) == 8 ? (1u << 3 | 1u << 5) : 0;
template <class T>
constexpr unsigned kVcInOrder = sizeof(T) == 8 ? (1u << 3 | 1u << 4 | 1u << 5) : 0;

template <class T>
QelResult vvStridedKernel(const T* src1, int src1ElemStride, const T* src2, int src2ElemStride, T* dst,
                          int dstElemStride, int len) {
    addGeneral(Same<VecS<const T>>{{src1, src1ElemStride}}, Same<VecS<const T>>{{src2, src2ElemStride}},
               Same<VecS<T>>{{dst, dstElemStride}}, len, 1);
    return qelOk;
}

template <class T>
QelResult vvEntry(const T* src1, int src1ElemStride, const T* src2, int src2ElemStride, T* dst, int dstElemStride,
                  int len) {
    if (const QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(len),
                                       checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride));
        s != qelOk)
        return s;
    if (!unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride))
        return vvStrided(src1, src1ElemStride, src2, src2ElemStride, dst, dstElemStride, len);
    addVector<T, kVvInOrder<T>>(src1, src2, dst, len);
    return qelOk;
}

template <class T>
QelResult vvEntryP(const T* const* src1, int src1Shift, const T* const* src2, int src2Shift, T* const* dst,
                     int dstShift, int len) {
    if (const QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(len),
                                       checkShift<T>(src1Shift, src2Shift, dstShift));
        s != qelOk)
        return s;
    addGeneral(Same<VecP<const T>>{{src1, src1Shift}}, Same<VecP<const T>>{{src2, src2Shift}},
               Same<VecP<T>>{{dst, dstShift}}, len, 1);
    return qelOk;
}

template <class T>
QelResult vcEntry(const T* src, int srcElemStride, T val, T* dst, int dstElemStride, int len) {
    if (const QelResult s =
            firstError(checkNotNull(src, dst), checkSize(len), checkStride<T>(srcElemStride, dstElemStride));
        s != qelOk)
        return s;
    if (unitStrides<T>(srcElemStride, dstElemStride))
        addVector<T, kVcInOrder<T>>(src, val, dst, len);
    else
        addGeneral(Same<VecS<const T>>{{src, srcElemStride}}, Scalar<T>{val}, Same<VecS<T>>{{dst, dstElemStride}},
                   len, 1);
    return qelOk;
}

template <class T>
QelResult vcEntryP(const T* const* src, int srcShift, T val, T* const* dst, int dstShift, int len) {
    if (const QelResult s = firstError(checkNotNull(src, dst), checkSize(len), checkShift<T>(srcShift, dstShift));
        s != qelOk)
        return s;
    addGeneral(Same<VecP<const T>>{{src, srcShift}}, Scalar<T>{val}, Same<VecP<T>>{{dst, dstShift}}, len, 1);
    return qelOk;
}

}  // namespace
}  // namespace qel::addv

#define QAV_SINGLE(T, tn)                                                                                       \
    extern "C" QelResult h9_ownqelmAdd_vv_##tn##_S2(const T* src1, int src1ElemStride, const T* src2,           \
                                                    int src2ElemStride, T* dst, int dstElemStride, int len) {   \
        return qel::addv::vvStridedKernel(src1, src1ElemStride, src2, src2ElemStride, dst, dstElemStride, len); \
    }                                                                                                           \
    extern "C" QelResult h9_qelmAdd_vv_##tn(const T* src1, int src1ElemStride, const T* src2, int src2ElemStride, \
                                            T* dst, int dstElemStride, int len) {                               \
        return qel::addv::vvEntry(src1, src1ElemStride, src2, src2ElemStride, dst, dstElemStride, len);         \
    }                                                                                                           \
    extern "C" QelResult h9_qelmAdd_vv_##tn##_P(const T* const* src1, int src1Shift, const T* const* src2,       \
                                                int src2Shift, T* const* dst, int dstShift, int len) {          \
        return qel::addv::vvEntryP(src1, src1Shift, src2, src2Shift, dst, dstShift, len);                     \
    }                                                                                                           \
    extern "C" QelResult h9_qelmAdd_vc_##tn(const T* src, int srcElemStride, T val, T* dst, int dstElemStride,  \
                                            int len) {                                                          \
        return qel::addv::vcEntry(src, srcElemStride, val, dst, dstElemStride, len);                          \
    }                                                                                                           \
    extern "C" QelResult h9_qelmAdd_vc_##tn##_P(const T* const* src, int srcShift, T val, T* const* dst,        \
                                                int dstShift, int len) {                                        \
        return qel::addv::vcEntryP(src, srcShift, val, dst, dstShift, len);                                   \
    }

QAV_SINGLE(float, 32f)
QAV_SINGLE(double, 64f)
