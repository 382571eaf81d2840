// Vector arrays plus vectors: one vector added to every vector of an array
// (vav, dst_k = src1_k + src2) and two arrays vector by vector (vava,
// dst_k = src1_k + src2_k). vav tests count late, and its element-pointer
// form tests it before the shifts, its object-pointer form after them.
#include "add/add_vec.h"
#include "entries.h"

#define QAV_VAV(tn, T)                                                                                         \
    QAV_ENTRY(vav, measureVav, tn, T, S, ,                                                                      \
              (checkNotNull(src1, src2, dst), checkSize(len),                                                  \
               checkStride<T>(src1ObjStride, src1ElemStride, src2ElemStride, dstObjStride, dstElemStride),     \
               checkCount(count)))                                                                             \
    QAV_ENTRY(vav, measureVav, tn, T, L, _L,                                                                    \
              (checkNotNull(src1, src2, dst), checkSize(len),                                                  \
               checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride), checkShift<T>(src1Shift, dstShift), \
               checkCount(count)))                                                                             \
    QAV_ENTRY(vav, measureVav, tn, T, P, _P,                                                                    \
              (checkNotNull(src1, src2, dst), checkSize(len), checkStride<T>(src1ObjStride, dstObjStride),     \
               checkCount(count), checkShift<T>(src1Shift, src2Shift, dstShift)))

#define QAV_VAVA(tn, T)                                                                                        \
    QAV_ENTRY(vava, measureVava, tn, T, S, ,                                                                    \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride,      \
                              dstElemStride)))                                                                 \
    QAV_ENTRY(vava, measureVava, tn, T, L, _L,                                                                  \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),                                  \
               checkShift<T>(src1Shift, src2Shift, dstShift)))                                                 \
    QAV_ENTRY(vava, measureVava, tn, T, P, _P,                                                                  \
              (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),                               \
               checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),                                     \
               checkShift<T>(src1Shift, src2Shift, dstShift)))

QAV_VAV(32f, float)
QAV_VAV(64f, double)
QAV_VAVA(32f, float)
QAV_VAVA(64f, double)
