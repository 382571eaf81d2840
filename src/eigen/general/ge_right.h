// EigenValuesVectorsRight: the eigenvalues and the first vector set alone
// (columns v with transpose(A) v = lambda v), on a scratch layout of
// 2n^2 + 3n elements: work matrix [0, n^2), Schur vectors [n^2, 2n^2), then
// three n-element vectors (reflector factors / column norms, work vector /
// solution real part, solution imaginary part). Every kernel of the family,
// single matrix or array, runs the array engine policy kArray.
#pragma once
#include <cstddef>

#include "eigen/general/ge_vectors.h"
#include "qelm.h"

namespace qel::ge {

// Engine on a matrix already copied into buffer (transposed view), n >= 2.
// On qelOk the unit eigenvectors are at buffer + n*n, column c for value c.
template <class T>
QelResult rightOfCopy(T* buffer, int n, T* re, T* im) {
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    T* H = buffer;
    T* Z = buffer + nn;
    T* v0 = buffer + 2 * nn;
    T* v1 = v0 + n;
    T* v2 = v1 + n;
    const VecConsts<T> K(n);
    hessenberg(H, n, v0, v1, true);
    formQ<T, true>(H, Z, n, v0, v1);
    if (QelResult s = schur<T, kArray>(H, Z, n, re, im, K.floorDefl); s != qelOk) return s;
    if (QelResult s = firstSet(H, Z, n, v0, v1, v2, K); s != qelOk) return s;
    normaliseSet(Z, n, im);
    return qelOk;
}

// One matrix, one vector set: order 1 answered directly (the source is read
// before the destination, which may be the same element, is written), else
// the engine on the copy with the scaling of whole matrices outside the safe
// band, then the copy-out; nothing is written to dst on a failing status.
template <class T, class S, class D>
QelResult rightOne(const S& src, const D& dst, T* re, T* im, int n, T* buffer) {
    if (n == 1) {
        const T v = src.at(0, 0);
        dst.at(0, 0) = T(1);
        re[0] = v;
        im[0] = T(0);
        return qelOk;
    }
    if (QelResult s = solveScaled(src, n, buffer, re, im, [](T* b, int m, T* r, T* i) { return rightOfCopy(b, m, r, i); });
        s != qelOk)
        return s;
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) dst.at(r, c) = buffer[nn + r + std::ptrdiff_t(c) * n];
    return qelOk;
}

// Matrices in increasing index order with one buffer; the first failing
// matrix ends the call, its vectors and every later matrix untouched.
template <class T, class S, class D>
QelResult rightArray(const S& src, const D& dst, T* re, T* im, int n, int count, T* buffer) {
    for (int k = 0; k < count; ++k) {
        const std::ptrdiff_t at = std::ptrdiff_t(k) * n;
        if (QelResult s = rightOne(src.object(k), dst.object(k), re + at, im + at, n, buffer); s != qelOk) return s;
    }
    return qelOk;
}

}  // namespace qel::ge

#define QEL_GE_RIGHT_KERNELS(tn, T)                                                                             \
    QelResult h9_ownqelmEigenValuesVectorsRight_m_##tn(const T* src, int srs, int ses, T* dst, int drs, int des, \
                                                       T* re, T* im, int n, T* buffer);                         \
    QelResult h9_ownqelmEigenValuesVectorsRight_m_##tn##_P(const T* const* src, int ssh, T* const* dst, int dsh, \
                                                           T* re, T* im, int n, T* buffer);                     \
    QelResult h9_ownqelmEigenValuesVectorsRight_ma_##tn(const T* src, int sos, int srs, int ses, T* dst,         \
                                                        int dos, int drs, int des, T* re, T* im, int n,         \
                                                        int count, T* buffer);                                  \
    QelResult h9_ownqelmEigenValuesVectorsRight_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,      \
                                                            T* const* dst, int dsh, int drs, int des, T* re,    \
                                                            T* im, int n, int count, T* buffer);                \
    QelResult h9_ownqelmEigenValuesVectorsRight_ma_##tn##_P(const T* const* src, int ssh, int sos,               \
                                                            T* const* dst, int dsh, int dos, T* re, T* im,      \
                                                            int n, int count, T* buffer);                       \
    QelResult h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn(const T* src, int sos, int srs, int ses, T* dst,     \
                                                            int dos, int drs, int des, T* re, T* im, int n,     \
                                                            int count, T* buffer);                              \
    QelResult h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,  \
                                                                T* const* dst, int dsh, int drs, int des,       \
                                                                T* re, T* im, int n, int count, T* buffer);     \
    QelResult h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn##_P(const T* const* src, int ssh, int sos,           \
                                                                T* const* dst, int dsh, int dos, T* re, T* im,  \
                                                                int n, int count, T* buffer);

QEL_GE_RIGHT_KERNELS(32f, float)
QEL_GE_RIGHT_KERNELS(64f, double)
#undef QEL_GE_RIGHT_KERNELS
