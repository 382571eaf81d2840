// Dot products of a vector array with one vector (vav) and of two vector
// arrays (vava) into a scalar result array. Each tests null pointers, count,
// len, strides, then shifts. In the 32f contiguous vava kernel, long vectors
// follow the address of each second-source vector modulo 16, and length 3
// takes its four-object order per call or slice (count at least 5, every
// base, object stride and pDst on 16-byte boundaries): values may depend on
// alignment and on the split.
#include "entries.h"
#include "vecops/vecops_reduce.h"

#define QEL_MEASURE_VAV vec::measureDotVav(len, count)
#define QEL_MEASURE_VAVA vec::measureDotVava(len, count)
#define QEL_LIMIT(T, F) vec::dotLimit<T, vec::Form::F>(c.contiguous)

#define QEL_DOT_VAV(tn, T)                                                                                   \
    QEL_VEC_ENTRY(dot_vav, tn, T, S, ,                                                                        \
                  (checkNotNull(pSrc1, pSrc2, pDst), checkCount(count), checkSize(len),                       \
                   checkStride<T>(src1ObjStride, src1ElemStride, src2ElemStride)),                            \
                  QEL_MEASURE_VAV, QEL_LIMIT(T, S))                                                           \
    QEL_VEC_ENTRY(dot_vav, tn, T, L, _L,                                                                      \
                  (checkNotNull(ppSrc1, pSrc2, pDst), checkCount(count), checkSize(len),                      \
                   checkStride<T>(src1ElemStride, src2ElemStride), checkShift<T>(src1Shift)),                 \
                  QEL_MEASURE_VAV, QEL_LIMIT(T, L))                                                           \
    QEL_VEC_ENTRY(dot_vav, tn, T, P, _P,                                                                      \
                  (checkNotNull(ppSrc1, ppSrc2, pDst), checkCount(count), checkSize(len),                     \
                   checkStride<T>(src1ObjStride), checkShift<T>(src1Shift, src2Shift)),                       \
                  QEL_MEASURE_VAV, QEL_LIMIT(T, P))

#define QEL_DOT_VAVA(tn, T)                                                                                  \
    QEL_VEC_ENTRY(dot_vava, tn, T, S, ,                                                                       \
                  (checkNotNull(pSrc1, pSrc2, pDst), checkCount(count), checkSize(len),                       \
                   checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, src2ElemStride)),             \
                  QEL_MEASURE_VAVA, QEL_LIMIT(T, S))                                                          \
    QEL_VEC_ENTRY(dot_vava, tn, T, L, _L,                                                                     \
                  (checkNotNull(ppSrc1, ppSrc2, pDst), checkCount(count), checkSize(len),                     \
                   checkStride<T>(src1ElemStride, src2ElemStride), checkShift<T>(src1Shift, src2Shift)),      \
                  QEL_MEASURE_VAVA, QEL_LIMIT(T, L))                                                          \
    QEL_VEC_ENTRY(dot_vava, tn, T, P, _P,                                                                     \
                  (checkNotNull(ppSrc1, ppSrc2, pDst), checkCount(count), checkSize(len),                     \
                   checkStride<T>(src1ObjStride, src2ObjStride), checkShift<T>(src1Shift, src2Shift)),        \
                  QEL_MEASURE_VAVA, QEL_LIMIT(T, P))

QEL_DOT_VAV(32f, float)
QEL_DOT_VAV(64f, double)
QEL_DOT_VAVA(32f, float)
QEL_DOT_VAVA(64f, double)
