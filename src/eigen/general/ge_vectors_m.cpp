// General eigenvalues and both eigenvector sets of one matrix: entry
// functions and kernels of EigenValuesVectors_m.
//
// Kernels (one template, instantiated per form and type):
//   h9_ownqelmEigenValuesVectors_m_{32f,64f}, _32f_P  vectorsOne<T, kSingle<T>>
//   h9_ownqelmEigenValuesVectors_m_64f_P          vectorsOne<double, kSingle64P>
#include "checks.h"
#include "eigen/general/ge_kernels.h"
#include "eigen/general/ge_vectors.h"
#include "entries.h"
#include "forms.h"


using namespace qel;
using namespace qel::ge;

#define QEL_GE_VECTORS_M(tn, T)                                                                                 \
    QelResult h9_ownqelmEigenValuesVectors_m_##tn(const T* pSrc, int srs, int ses, T* right, int rrs, int res,   \
                                                  T* left, int lrs, int les, T* re, T* im, int n, T* buffer) {  \
        return vectorsOne<T, kSingle<T>>(MatS<const T>{pSrc, srs, ses}, MatS<T>{right, rrs, res}, MatS<T>{left, lrs, les}, re, \
                          im, n, buffer);                                                                       \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValuesVectors_m_##tn##_P(const T* const* ppSrc, int srcShift, T* const* right,      \
                                                      int rightShift, T* const* left, int leftShift, T* re,     \
                                                      T* im, int n, T* buffer) {                                \
        return vectorsOne<T, sizeof(T) == 8 ? kSingle64P : kSingle<T>>(MatP<const T>{ppSrc, srcShift, n}, MatP<T>{right, rightShift, n},                     \
                          MatP<T>{left, leftShift, n}, re, im, n, buffer);                                      \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectors_m_##tn(                                                      \
        const T* pSrc, int srcRowStride, int srcElemStride, T* vectorsRight, int rightRowStride,                \
        int rightElemStride, T* vectorsLeft, int leftRowStride, int leftElemStride, T* valuesRe, T* valuesIm,   \
        int order, T* buffer) {                                                                                 \
        if (QelResult s = firstError(checkNotNull(pSrc, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),  \
                                     checkSize(order), checkStride<T>(srcRowStride, srcElemStride),             \
                                     checkStride<T>(rightRowStride, rightElemStride),                           \
                                     checkStride<T>(leftRowStride, leftElemStride));                            \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return h9_ownqelmEigenValuesVectors_m_##tn(pSrc, srcRowStride, srcElemStride, vectorsRight,             \
                                                   rightRowStride, rightElemStride, vectorsLeft, leftRowStride, \
                                                   leftElemStride, valuesRe, valuesIm, order, buffer);          \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectors_m_##tn##_P(                                                  \
        const T* const* ppSrc, int srcShift, T* const* vectorsRight, int rightShift, T* const* vectorsLeft,     \
        int leftShift, T* valuesRe, T* valuesIm, int order, T* buffer) {                                        \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft), \
                                     checkSize(order), checkShift<T>(srcShift, rightShift, leftShift));         \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return h9_ownqelmEigenValuesVectors_m_##tn##_P(ppSrc, srcShift, vectorsRight, rightShift, vectorsLeft,  \
                                                       leftShift, valuesRe, valuesIm, order, buffer);           \
    }

QEL_GE_VECTORS_M(32f, float)
QEL_GE_VECTORS_M(64f, double)
