// General eigenvalues and both eigenvector sets of matrix arrays: entry
// functions and kernels of EigenValuesVectors_ma.
//
// Kernels (one template, instantiated per form and type):
//   h9_ownqelmEigenValuesVectors_ma_{32f,64f}[_L|_P]  vectorsArray<T>(MatArrS | MatArrL | MatArrP)
#include "checks.h"
#include "eigen/general/ge_kernels.h"
#include "eigen/general/ge_vectors.h"
#include "entries.h"
#include "forms.h"

namespace qel::ge {

template <class T, class S, class D>
QelResult vectorsArray(const S& src, const D& right, const D& left, T* re, T* im, int n, int count, T* buffer) {
    for (int k = 0; k < count; ++k) {
        const std::ptrdiff_t at = std::ptrdiff_t(k) * n;
        if (QelResult s = vectorsOne<T, kArray>(src.object(k), right.object(k), left.object(k), re + at, im + at,
                                                 n, buffer);
            s != qelOk)
            return s;
    }
    return qelOk;
}

}  // namespace qel::ge

using namespace qel;
using namespace qel::ge;

#define QEL_GE_VECTORS_MA(tn, T)                                                                                \
    QelResult h9_ownqelmEigenValuesVectors_ma_##tn(const T* src, int sos, int srs, int ses, T* right, int ros,   \
                                                   int rrs, int res, T* left, int los, int lrs, int les, T* re, \
                                                   T* im, int n, int count, T* buffer) {                        \
        return vectorsArray(MatArrS<const T>{src, sos, srs, ses}, MatArrS<T>{right, ros, rrs, res},             \
                            MatArrS<T>{left, los, lrs, les}, re, im, n, count, buffer);                         \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValuesVectors_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,           \
                                                       T* const* right, int rsh, int rrs, int res,              \
                                                       T* const* left, int lsh, int lrs, int les, T* re, T* im, \
                                                       int n, int count, T* buffer) {                           \
        return vectorsArray(MatArrL<const T>{src, ssh, srs, ses}, MatArrL<T>{right, rsh, rrs, res},             \
                            MatArrL<T>{left, lsh, lrs, les}, re, im, n, count, buffer);                         \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValuesVectors_ma_##tn##_P(const T* const* src, int ssh, int sos, T* const* right,   \
                                                       int rsh, int ros, T* const* left, int lsh, int los,      \
                                                       T* re, T* im, int n, int count, T* buffer) {             \
        return vectorsArray(MatArrP<const T>{src, ssh, sos, n}, MatArrP<T>{right, rsh, ros, n},                 \
                            MatArrP<T>{left, lsh, los, n}, re, im, n, count, buffer);                           \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectors_ma_##tn(                                                     \
        const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T* vectorsRight,                   \
        int rightObjStride, int rightRowStride, int rightElemStride, T* vectorsLeft, int leftObjStride,         \
        int leftRowStride, int leftElemStride, T* valuesRe, T* valuesIm, int order, int count, T* buffer) {     \
        if (QelResult s = firstError(checkNotNull(src, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),   \
                                     checkSize(order), checkCount(count),                                       \
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride),                 \
                                     checkStride<T>(rightObjStride, rightRowStride, rightElemStride),           \
                                     checkStride<T>(leftObjStride, leftRowStride, leftElemStride));             \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (vectorsOnCallingThread(order, count))                                                               \
            return h9_ownqelmEigenValuesVectors_ma_##tn(                                                        \
                src, srcObjStride, srcRowStride, srcElemStride, vectorsRight, rightObjStride, rightRowStride,   \
                rightElemStride, vectorsLeft, leftObjStride, leftRowStride, leftElemStride, valuesRe, valuesIm, \
                order, count, buffer);                                                                          \
        return h9_ownOMP_qelmEigenValuesVectors_ma_##tn(                                                        \
            src, srcObjStride, srcRowStride, srcElemStride, vectorsRight, rightObjStride, rightRowStride,       \
            rightElemStride, vectorsLeft, leftObjStride, leftRowStride, leftElemStride, valuesRe, valuesIm,     \
            order, count, buffer);                                                                              \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectors_ma_##tn##_L(                                                 \
        const T* const* src, int srcShift, int srcRowStride, int srcElemStride, T* const* vectorsRight,         \
        int rightShift, int rightRowStride, int rightElemStride, T* const* vectorsLeft, int leftShift,          \
        int leftRowStride, int leftElemStride, T* valuesRe, T* valuesIm, int order, int count, T* buffer) {     \
        if (QelResult s = firstError(checkNotNull(src, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),   \
                                     checkSize(order), checkCount(count), checkShift<T>(srcShift),              \
                                     checkStride<T>(srcRowStride, srcElemStride), checkShift<T>(rightShift),    \
                                     checkShift<T>(leftShift), checkStride<T>(rightRowStride, leftRowStride),   \
                                     checkStride<T>(rightElemStride, leftElemStride));                          \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (vectorsOnCallingThread(order, count))                                                               \
            return h9_ownqelmEigenValuesVectors_ma_##tn##_L(                                                    \
                src, srcShift, srcRowStride, srcElemStride, vectorsRight, rightShift, rightRowStride,           \
                rightElemStride, vectorsLeft, leftShift, leftRowStride, leftElemStride, valuesRe, valuesIm,     \
                order, count, buffer);                                                                          \
        return h9_ownOMP_qelmEigenValuesVectors_ma_##tn##_L(                                                    \
            src, srcShift, srcRowStride, srcElemStride, vectorsRight, rightShift, rightRowStride,               \
            rightElemStride, vectorsLeft, leftShift, leftRowStride, leftElemStride, valuesRe, valuesIm, order,  \
            count, buffer);                                                                                     \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectors_ma_##tn##_P(                                                 \
        const T* const* src, int srcShift, int srcObjStride, T* const* vectorsRight, int rightShift,            \
        int rightObjStride, T* const* vectorsLeft, int leftShift, int leftObjStride, T* valuesRe, T* valuesIm,  \
        int order, int count, T* buffer) {                                                                      \
        if (QelResult s = firstError(checkNotNull(src, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),   \
                                     checkSize(order), checkCount(count), checkShift<T>(srcShift),              \
                                     checkStride<T>(srcObjStride), checkShift<T>(rightShift),                   \
                                     checkShift<T>(leftShift), checkStride<T>(rightObjStride, leftObjStride));  \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (vectorsOnCallingThread(order, count))                                                               \
            return h9_ownqelmEigenValuesVectors_ma_##tn##_P(src, srcShift, srcObjStride, vectorsRight,          \
                                                            rightShift, rightObjStride, vectorsLeft, leftShift, \
                                                            leftObjStride, valuesRe, valuesIm, order, count,    \
                                                            buffer);                                            \
        return h9_ownOMP_qelmEigenValuesVectors_ma_##tn##_P(src, srcShift, srcObjStride, vectorsRight,          \
                                                            rightShift, rightObjStride, vectorsLeft, leftShift, \
                                                            leftObjStride, valuesRe, valuesIm, order, count,    \
                                                            buffer);                                            \
    }

QEL_GE_VECTORS_MA(32f, float)
QEL_GE_VECTORS_MA(64f, double)
