// Vector array plus one constant: dst_k = src_k + val.
#include "add/add_vec.h"
#include "entries.h"

#define QAV_VAC(tn, T)                                                                                         \
    QAV_ENTRY(vac, measureVac, tn, T, S, ,                                                                      \
              (checkNotNull(src, dst), checkCount(count), checkSize(len),                                      \
               checkStride<T>(srcObjStride, srcElemStride, dstObjStride, dstElemStride)))                      \
    QAV_ENTRY(vac, measureVac, tn, T, L, _L,                                                                    \
              (checkNotNull(src, dst), checkCount(count), checkSize(len), checkStride<T>(srcElemStride, dstElemStride), \
               checkShift<T>(srcShift, dstShift)))                                                             \
    QAV_ENTRY(vac, measureVac, tn, T, P, _P,                                                                    \
              (checkNotNull(src, dst), checkCount(count), checkSize(len), checkStride<T>(srcObjStride, dstObjStride), \
               checkShift<T>(srcShift, dstShift)))

QAV_VAC(32f, float)
QAV_VAC(64f, double)
