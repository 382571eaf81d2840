// Eigenvalues and the first eigenvector set (transpose(A) v = lambda v) of
// one matrix and of matrix arrays: entry functions and kernels of
// EigenValuesVectorsRight.
//
// Kernels (one template per shape, instantiated per form and type):
//   h9_ownqelmEigenValuesVectorsRight_m_{32f,64f}[_P]       rightOne<T>(MatS | MatP)
//   h9_ownqelmEigenValuesVectorsRight_ma_{32f,64f}[_L|_P]   rightArray<T>(MatArrS | MatArrL | MatArrP)
#include "checks.h"
#include "eigen/general/ge_kernels.h"
#include "eigen/general/ge_right.h"
#include "entries.h"
#include "forms.h"

using namespace qel;
using namespace qel::ge;

#define QEL_GE_RIGHT(tn, T)                                                                                     \
    QelResult h9_ownqelmEigenValuesVectorsRight_m_##tn(const T* src, int srs, int ses, T* dst, int drs, int des, \
                                                       T* re, T* im, int n, T* buffer) {                        \
        return rightOne(MatS<const T>{src, srs, ses}, MatS<T>{dst, drs, des}, re, im, n, buffer);               \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValuesVectorsRight_m_##tn##_P(const T* const* src, int ssh, T* const* dst, int dsh, \
                                                           T* re, T* im, int n, T* buffer) {                    \
        return rightOne(MatP<const T>{src, ssh, n}, MatP<T>{dst, dsh, n}, re, im, n, buffer);                   \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValuesVectorsRight_ma_##tn(const T* src, int sos, int srs, int ses, T* dst,         \
                                                        int dos, int drs, int des, T* re, T* im, int n,         \
                                                        int count, T* buffer) {                                 \
        return rightArray(MatArrS<const T>{src, sos, srs, ses}, MatArrS<T>{dst, dos, drs, des}, re, im, n,      \
                          count, buffer);                                                                       \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValuesVectorsRight_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,      \
                                                            T* const* dst, int dsh, int drs, int des, T* re,    \
                                                            T* im, int n, int count, T* buffer) {               \
        return rightArray(MatArrL<const T>{src, ssh, srs, ses}, MatArrL<T>{dst, dsh, drs, des}, re, im, n,      \
                          count, buffer);                                                                       \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValuesVectorsRight_ma_##tn##_P(const T* const* src, int ssh, int sos,               \
                                                            T* const* dst, int dsh, int dos, T* re, T* im,      \
                                                            int n, int count, T* buffer) {                      \
        return rightArray(MatArrP<const T>{src, ssh, sos, n}, MatArrP<T>{dst, dsh, dos, n}, re, im, n, count,   \
                          buffer);                                                                              \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsRight_m_##tn(const T* src, int srcRowStride,                  \
                                                               int srcElemStride, T* vectorsRight,              \
                                                               int dstRowStride, int dstElemStride,             \
                                                               T* valuesRe, T* valuesIm, int order, T* buffer) { \
        if (QelResult s = firstError(checkNotNull(src, buffer, valuesRe, valuesIm, vectorsRight), checkSize(order), \
                                     checkStride<T>(srcRowStride, srcElemStride),                               \
                                     checkStride<T>(dstRowStride, dstElemStride));                              \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return h9_ownqelmEigenValuesVectorsRight_m_##tn(src, srcRowStride, srcElemStride, vectorsRight,         \
                                                        dstRowStride, dstElemStride, valuesRe, valuesIm, order, \
                                                        buffer);                                                \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsRight_m_##tn##_P(const T* const* ppSrc, int srcShift,         \
                                                                   T* const* ppDst, int dstShift, T* valuesRe,  \
                                                                   T* valuesIm, int order, T* buffer) {         \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm, ppDst), checkSize(order),  \
                                     checkShift<T>(srcShift), checkShift<T>(dstShift));                         \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return h9_ownqelmEigenValuesVectorsRight_m_##tn##_P(ppSrc, srcShift, ppDst, dstShift, valuesRe,         \
                                                            valuesIm, order, buffer);                           \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsRight_ma_##tn(                                                \
        const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T* vectorsRight, int dstObjStride, \
        int dstRowStride, int dstElemStride, T* valuesRe, T* valuesIm, int order, int count, T* buffer) {       \
        if (QelResult s = firstError(checkNotNull(src, buffer, valuesRe, valuesIm, vectorsRight), checkSize(order), \
                                     checkCount(count), checkStride<T>(srcObjStride, srcRowStride, srcElemStride), \
                                     checkStride<T>(dstObjStride, dstRowStride, dstElemStride));                \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        auto* const run = vectorsOnCallingThread(order, count) ? &h9_ownqelmEigenValuesVectorsRight_ma_##tn       \
                                                             : &h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn;  \
        return run(src, srcObjStride, srcRowStride, srcElemStride, vectorsRight, dstObjStride, dstRowStride,    \
                   dstElemStride, valuesRe, valuesIm, order, count, buffer);                                    \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsRight_ma_##tn##_L(                                            \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, T* const* ppDst,              \
        int dstShift, int dstRowStride, int dstElemStride, T* valuesRe, T* valuesIm, int order, int count,      \
        T* buffer) {                                                                                            \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm, ppDst), checkSize(order),  \
                                     checkCount(count), checkShift<T>(srcShift),                                \
                                     checkStride<T>(srcRowStride, srcElemStride), checkShift<T>(dstShift),      \
                                     checkStride<T>(dstRowStride, dstElemStride));                              \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        auto* const run = vectorsOnCallingThread(order, count) ? &h9_ownqelmEigenValuesVectorsRight_ma_##tn##_L   \
                                                             : &h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn##_L; \
        return run(ppSrc, srcShift, srcRowStride, srcElemStride, ppDst, dstShift, dstRowStride, dstElemStride,  \
                   valuesRe, valuesIm, order, count, buffer);                                                   \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsRight_ma_##tn##_P(                                            \
        const T* const* ppSrc, int srcShift, int srcObjStride, T* const* ppDst, int dstShift, int dstObjStride,  \
        T* valuesRe, T* valuesIm, int order, int count, T* buffer) {                                            \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm, ppDst), checkSize(order),  \
                                     checkCount(count), checkShift<T>(srcShift), checkStride<T>(srcObjStride),  \
                                     checkShift<T>(dstShift), checkStride<T>(dstObjStride));                    \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        auto* const run = vectorsOnCallingThread(order, count) ? &h9_ownqelmEigenValuesVectorsRight_ma_##tn##_P   \
                                                             : &h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn##_P; \
        return run(ppSrc, srcShift, srcObjStride, ppDst, dstShift, dstObjStride, valuesRe, valuesIm, order,     \
                   count, buffer);                                                                              \
    }

QEL_GE_RIGHT(32f, float)
QEL_GE_RIGHT(64f, double)
