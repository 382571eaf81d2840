// Constant arrays: a vector array plus one constant per vector (vaca,
// dst_k = src1_k + src2[k]) and one vector plus each constant (vca,
// dst_k = src1 + src2[k]). Both test null pointers, count, len, strides, then
// shifts.
#include "add/add_vec.h"
#include "entries.h"

#define QAV_VACA(tn, T)                                                                                        \
    QAV_ENTRY(vaca, measureVaca, tn, T, S, ,                                                                    \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, dstObjStride, dstElemStride)))     \
    QAV_ENTRY(vaca, measureVaca, tn, T, L, _L,                                                                  \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src1ElemStride, dstElemStride), checkShift<T>(src1Shift, src2Shift, dstShift)))  \
    QAV_ENTRY(vaca, measureVaca, tn, T, P, _P,                                                                  \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride), checkShift<T>(src1Shift, dstShift)))

#define QAV_VCA(tn, T)                                                                                         \
    QAV_ENTRY(vca, measureVca, tn, T, S, ,                                                                      \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src1ElemStride, src2ObjStride, dstObjStride, dstElemStride)))                    \
    QAV_ENTRY(vca, measureVca, tn, T, L, _L,                                                                    \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src1ElemStride, dstElemStride), checkShift<T>(src2Shift, dstShift)))             \
    QAV_ENTRY(vca, measureVca, tn, T, P, _P,                                                                    \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, dstShift)))

QAV_VACA(32f, float)
QAV_VACA(64f, double)
QAV_VCA(32f, float)
QAV_VCA(64f, double)
