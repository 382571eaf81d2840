// EigenValuesVectorsRight: the eigenvalues and the first vector set alone
// (columns v with transpose(A) v = lambda v), on a scratch layout of
// 2n^2 + 3n elements: work matrix [0, n^2), Schur vectors [n^2, 2n^2), then
// three n-element vectors (reflector factors / column norms, work vector /
// solution real part, solution imaginary part).
#pragma once
#include <cstddef>

#include "eigen/general/ge_vectors.h"
#include "qelm.h"

namespace qel::ge {

// The engine of the family: the array kernels' Schur stage (reciprocals,
// real shifts above tinyValue, the low root when y < -x, no early quarter
// turn) with the single-matrix vector pass (a real 2x2 update subtracts its
// two products in turn, the 32f complex 2x2 growth guard uses the refined
// reciprocal estimate), the same for every form and both element types.
inline constexpr SchurPolicy kRight{true, true, true, false};

// Engine on a matrix already copied into buffer (transposed view), n >= 2.
// On qelOk the unit eigenvectors are at buffer + n*n, column c for value c;
// on qelErrNoConvergence from the Schur stage *top receives the failing row.
template <class T>
QelResult rightOfCopy(T* buffer, int n, T* re, T* im, int* top) {
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    T* H = buffer;
    T* Z = buffer + nn;
    T* v0 = buffer + 2 * nn;
    T* v1 = v0 + n;
    T* v2 = v1 + n;
    const VecConsts<T> K(n);
    hessenberg(H, n, v0, v1, true);
    formQ<T, true>(H, Z, n, v0, v1);
    if (QelResult s = schur<T, kRight>(H, Z, n, re, im, K.floorDefl, top); s != qelOk) return s;
    if (QelResult s = firstSet<T, kRight>(H, Z, n, v0, v1, v2, K); s != qelOk) return s;
    normaliseSet(Z, n, im);
    return qelOk;
}

// One matrix: order 1 answered after reading the source (the destination
// may be the same element); otherwise copy-in, the engine with the
// power-of-two scaling of whole matrices outside the safe band (values
// scaled back exactly, vectors unchanged by the scale), copy-out. Nothing is
// written to dst on a failing status.
template <class T, class S, class D>
QelResult rightOne(const S& src, const D& dst, T* re, T* im, int n, T* buffer) {
    if (n == 1) {
        const T v = src.at(0, 0);
        dst.at(0, 0) = T(1);
        re[0] = v;
        im[0] = T(0);
        return qelOk;
    }
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    copyIn(src, n, buffer);
    T mx = T(0);
    for (std::ptrdiff_t i = 0; i < nn; ++i) mx = std::fmax(mx, std::fabs(buffer[i]));
    T down = T(1), up = T(1);
    if (mx > T(0) && mx < kTinyBand<T>) {
        scalePair(mx, down, up);
        for (std::ptrdiff_t i = 0; i < nn; ++i) buffer[i] *= down;
    }
    int top = -1;
    QelResult s = rightOfCopy(buffer, n, re, im, &top);
    if (up != T(1)) scaleWritten(re, im, n, top, up);
    if ((s == qelErrNoConvergence || !allFinite(re, im, n)) && mx >= kHugeBand<T> &&
        mx <= std::numeric_limits<T>::max()) {
        scalePair(mx, down, up);
        copyInScaled(src, n, buffer, down);
        top = -1;
        s = rightOfCopy(buffer, n, re, im, &top);
        scaleWritten(re, im, n, top, up);
    }
    if (s != qelOk) return s;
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
