// Kernels and parallel drivers of the general eigen families. Kernels test
// nothing: the entry functions guarantee non-null pointers, order >= 1,
// valid strides and shifts; array kernels accept count <= 0 as no work.
#pragma once
#include <cstddef>

#include "checks.h"
#include "entries.h"
#include "forms.h"
#include "parallel.h"
#include "qelm.h"

namespace qel::ge {

// Per-thread scratch of every general-eigen driver: the eigenvector buffer
// size of the element type. False when the query fails (the order is too
// large for a 32-bit size); the driver then stays on the calling thread.
template <class T>
inline bool sliceBytes(int order, std::size_t& bytes) {
    int b = 0;
    const QelResult s = sizeof(T) == 4 ? h9_qelmEigenValuesVectorsGetBufSize_32f(order, &b)
                                       : h9_qelmEigenValuesVectorsGetBufSize_64f(order, &b);
    bytes = static_cast<std::size_t>(b);
    return s == qelOk;
}

// The split of every general-eigen driver: run(first, count, buffer) on the
// calling thread with the caller's buffer when the slice size cannot be had,
// the team is too small or the block cannot be allocated; otherwise once per
// thread on its slice of matrices with its own slice of scratch.
template <class T, class Run>
QelResult driveSlices(int n, int count, T* buffer, Run&& run) {
    std::size_t bytes = 0;
    if (!sliceBytes<T>(n, bytes)) return run(0, count, buffer);
    return parallelSplitScratch(
        count, bytes, [&](int cnt) { return run(0, cnt, buffer); },
        [&](int first, int cnt, void* scratch) { return run(first, cnt, static_cast<T*>(scratch)); });
}

// Work measure of the eigenvector array functions, ((3*order)*order + order)
// * count wrapping in 32 bits; a wrapped negative measure stays on the
// calling thread.
inline bool vectorsOnCallingThread(int n, int count) {
    return wrapMul(wrapAdd(wrapMul(wrapMul(3, n), n), n), count) <= 7000;
}

}  // namespace qel::ge

#define QEL_GE_VALUES_KERNELS(tn, T)                                                                            \
    QelResult h9_ownqelmEigenValues_m_##tn(const T* pSrc, int rowStride, int elemStride, T* re, T* im, int n,   \
                                           T* buffer);                                                          \
    QelResult h9_ownqelmEigenValues_m_##tn##_P(const T* const* ppSrc, int shift, T* re, T* im, int n,           \
                                               T* buffer);                                                      \
    QelResult h9_ownqelmEigenValues_ma_##tn(const T* pSrc, int objStride, int rowStride, int elemStride, T* re,  \
                                            T* im, int n, int count, T* buffer);                                \
    QelResult h9_ownqelmEigenValues_ma_##tn##_L(const T* const* ppSrc, int shift, int rowStride, int elemStride, \
                                                T* re, T* im, int n, int count, T* buffer);                     \
    QelResult h9_ownqelmEigenValues_ma_##tn##_P(const T* const* ppSrc, int shift, int objStride, T* re, T* im,   \
                                                int n, int count, T* buffer);                                   \
    QelResult h9_ownOMP_qelmEigenValues_ma_##tn(const T* pSrc, int objStride, int rowStride, int elemStride,     \
                                                T* re, T* im, int n, int count, T* buffer);                     \
    QelResult h9_ownOMP_qelmEigenValues_ma_##tn##_L(const T* const* ppSrc, int shift, int rowStride,             \
                                                    int elemStride, T* re, T* im, int n, int count, T* buffer); \
    QelResult h9_ownOMP_qelmEigenValues_ma_##tn##_P(const T* const* ppSrc, int shift, int objStride, T* re,      \
                                                    T* im, int n, int count, T* buffer);

QEL_GE_VALUES_KERNELS(32f, float)
QEL_GE_VALUES_KERNELS(64f, double)
#undef QEL_GE_VALUES_KERNELS

#define QEL_GE_VECTORS_KERNELS(tn, T)                                                                           \
    QelResult h9_ownqelmEigenValuesVectors_ma_##tn(const T* src, int sos, int srs, int ses, T* right, int ros,   \
                                                   int rrs, int res, T* left, int los, int lrs, int les, T* re, \
                                                   T* im, int n, int count, T* buffer);                         \
    QelResult h9_ownqelmEigenValuesVectors_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,           \
                                                       T* const* right, int rsh, int rrs, int res,              \
                                                       T* const* left, int lsh, int lrs, int les, T* re, T* im, \
                                                       int n, int count, T* buffer);                            \
    QelResult h9_ownqelmEigenValuesVectors_ma_##tn##_P(const T* const* src, int ssh, int sos, T* const* right,   \
                                                       int rsh, int ros, T* const* left, int lsh, int los,      \
                                                       T* re, T* im, int n, int count, T* buffer);              \
    QelResult h9_ownOMP_qelmEigenValuesVectors_ma_##tn(const T* src, int sos, int srs, int ses, T* right,        \
                                                       int ros, int rrs, int res, T* left, int los, int lrs,    \
                                                       int les, T* re, T* im, int n, int count, T* buffer);     \
    QelResult h9_ownOMP_qelmEigenValuesVectors_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,       \
                                                           T* const* right, int rsh, int rrs, int res,          \
                                                           T* const* left, int lsh, int lrs, int les, T* re,    \
                                                           T* im, int n, int count, T* buffer);                 \
    QelResult h9_ownOMP_qelmEigenValuesVectors_ma_##tn##_P(const T* const* src, int ssh, int sos,                \
                                                           T* const* right, int rsh, int ros, T* const* left,   \
                                                           int lsh, int los, T* re, T* im, int n, int count,    \
                                                           T* buffer);

QEL_GE_VECTORS_KERNELS(32f, float)
QEL_GE_VECTORS_KERNELS(64f, double)
#undef QEL_GE_VECTORS_KERNELS
