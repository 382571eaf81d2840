// Euclidean norms of a vector array into a scalar result array. Null
// pointers, count, len, strides, then the shift; the measure len * count runs
// on the calling thread up to 20000 in every form. Values that depend on the
// split: the 32f contiguous kernels group each call or slice in fours from its
// first vector (length 5 sums in its own order inside a group), and the 32f
// element-pointer kernel takes the approximate square root for length 3 on
// the vectors from pDst's first 16-byte boundary.
#include "entries.h"
#include "vecops/vecops_reduce.h"

#define QEL_MEASURE_VA vec::measureNormVa(len, count)

#define QEL_NORM_VA(tn, T)                                                                                \
    QEL_VEC_ENTRY(norm_va, tn, T, S, ,                                                                     \
                  (checkNotNull(pSrc, pDst), checkCount(count), checkSize(len),                            \
                   checkStride<T>(srcObjStride, srcElemStride)),                                           \
                  QEL_MEASURE_VA, 20000)                                                                   \
    QEL_VEC_ENTRY(norm_va, tn, T, L, _L,                                                                   \
                  (checkNotNull(ppSrc, pDst), checkCount(count), checkSize(len), checkStride<T>(srcElemStride), \
                   checkShift<T>(srcShift)),                                                               \
                  QEL_MEASURE_VA, 20000)                                                                   \
    QEL_VEC_ENTRY(norm_va, tn, T, P, _P,                                                                   \
                  (checkNotNull(ppSrc, pDst), checkCount(count), checkSize(len), checkStride<T>(srcObjStride), \
                   checkShift<T>(srcShift)),                                                               \
                  QEL_MEASURE_VA, 20000)

QEL_NORM_VA(32f, float)
QEL_NORM_VA(64f, double)
