// General eigenvalues: the buffer-size queries, the entry functions and
// kernels of EigenValues for one matrix and for matrix arrays.
//
// Kernels (one template per operand group, instantiated per form and type):
//   h9_ownqelmEigenValues_m_{32f,64f}[_P]      valuesOne<T>(MatS | MatP)
//   h9_ownqelmEigenValues_ma_{32f,64f}[_L|_P]  valuesArray<T>(MatArrS | MatArrL | MatArrP)
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "checks.h"
#include "eigen/general/ge_engine.h"
#include "eigen/general/ge_kernels.h"
#include "entries.h"
#include "forms.h"

namespace qel::ge {

// Bytes of order*(k*order + 5) elements of `elem` bytes; qelErrBadSize when
// the count does not fit the 32-bit result.
QelResult bufBytes(int order, int k, int elem, int* pSize) {
    if (QelResult s = firstError(checkNotNull(pSize), checkSize(order)); s != qelOk) return s;
    if (order > 46340) return qelErrBadSize;  // order*order alone exceeds 2^31
    const std::int64_t bytes = std::int64_t(order) * (std::int64_t(k) * order + 5) * elem;
    if (bytes > INT32_MAX) return qelErrBadSize;
    *pSize = static_cast<int>(bytes);
    return qelOk;
}

// Copy-in of matrix `src` as copyIn does; returns the largest magnitude of
// its entries (not-a-number entries ignored).
template <class V, class T>
inline T copyInLargest(const V& src, int n, T* buffer) {
    T mx = T(0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const T v = src.at(i, j);
            buffer[std::ptrdiff_t(i) * n + j] = v;
            mx = std::fmax(mx, std::fabs(v));
        }
    return mx;
}

// Frobenius norm of src times f (a power of two that keeps the squares in
// range); not a number when an entry is.
template <class T, class V>
inline T scaledFrobenius(const V& src, int n, T f) {
    T ss = T(0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const T v = src.at(i, j) * f;
            ss += v * v;
        }
    return std::sqrt(ss);
}

template <class T, class V>
QelResult valuesOne(const V& src, T* re, T* im, int n, T* buffer) {
    const T mx = copyInLargest(src, n, buffer);
    int top = -1;
    T dropped = T(0);
    const QelResult s = valuesOfCopy(buffer, n, re, im, &top, &dropped);
    const bool sound = s == qelOk && allFinite(re, im, n);
    // Deflation drops subdiagonal entries up to the absolute bound eps. For a
    // small matrix such an entry may exceed order * eps times its Frobenius
    // norm, and the values come out wrong; only a run that dropped one (or
    // gave a value that is not finite) is repeated, so every other matrix
    // keeps its values. The norm is at least mx, so with mx >= 1/order no
    // entry can be that large.
    const T bound = T(n) * Consts<T>::eps;
    if (sound && !(dropped > bound * mx)) return s;
    T down, up;
    if (mx >= kHugeBand<T> && mx <= std::numeric_limits<T>::max()) {
        // A finite matrix too large for the plain shifts (their products
        // overflow) is solved again scaled down.
        scalePair(mx, down, up);
    } else if (s == qelOk && mx > T(0) && mx < T(0.5)) {
        // Solved again scaled up so that its largest entry lies in [1/2, 1),
        // where the bound eps is small against the matrix.
        scalePair(mx, down, up);
        const T fro = scaledFrobenius(src, n, down);
        if (std::isnan(fro) || (sound && !(dropped * down > bound * fro))) return s;
    } else {
        return s;
    }
    copyInScaled(src, n, buffer, down);
    top = -1;
    const QelResult r = valuesOfCopy(buffer, n, re, im, &top);
    scaleWritten(re, im, n, top, up);
    return r;
}

template <class T, class A>
QelResult valuesArray(const A& src, T* re, T* im, int n, int count, T* buffer) {
    for (int k = 0; k < count; ++k) {
        const std::ptrdiff_t at = std::ptrdiff_t(k) * n;
        if (QelResult s = valuesOne(src.object(k), re + at, im + at, n, buffer); s != qelOk) return s;
    }
    return qelOk;
}

// Values-only work measure (order*order + order) * count, wrapping in 32
// bits; at or below the limit the kernel runs on the calling thread.
inline bool valuesOnCallingThread(int n, int count) {
    return wrapMul(wrapAdd(wrapMul(n, n), n), count) <= 10000;
}

}  // namespace qel::ge

using namespace qel;
using namespace qel::ge;

extern "C" {
QelResult h9_qelmEigenValuesGetBufSize_32f(int order, int* pSize) { return bufBytes(order, 1, 4, pSize); }
QelResult h9_qelmEigenValuesGetBufSize_64f(int order, int* pSize) { return bufBytes(order, 1, 8, pSize); }
QelResult h9_qelmEigenValuesVectorsGetBufSize_32f(int order, int* pSize) { return bufBytes(order, 3, 4, pSize); }
QelResult h9_qelmEigenValuesVectorsGetBufSize_64f(int order, int* pSize) { return bufBytes(order, 3, 8, pSize); }
}

#define QEL_GE_VALUES(tn, T)                                                                                    \
    QelResult h9_ownqelmEigenValues_m_##tn(const T* pSrc, int rowStride, int elemStride, T* re, T* im, int n,   \
                                           T* buffer) {                                                         \
        return valuesOne(MatS<const T>{pSrc, rowStride, elemStride}, re, im, n, buffer);                        \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValues_m_##tn##_P(const T* const* ppSrc, int shift, T* re, T* im, int n,           \
                                               T* buffer) {                                                     \
        return valuesOne(MatP<const T>{ppSrc, shift, n}, re, im, n, buffer);                                    \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValues_ma_##tn(const T* pSrc, int objStride, int rowStride, int elemStride, T* re,  \
                                            T* im, int n, int count, T* buffer) {                               \
        return valuesArray(MatArrS<const T>{pSrc, objStride, rowStride, elemStride}, re, im, n, count, buffer);  \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValues_ma_##tn##_L(const T* const* ppSrc, int shift, int rowStride, int elemStride, \
                                                T* re, T* im, int n, int count, T* buffer) {                    \
        return valuesArray(MatArrL<const T>{ppSrc, shift, rowStride, elemStride}, re, im, n, count, buffer);     \
    }                                                                                                           \
    QelResult h9_ownqelmEigenValues_ma_##tn##_P(const T* const* ppSrc, int shift, int objStride, T* re, T* im,   \
                                                int n, int count, T* buffer) {                                  \
        return valuesArray(MatArrP<const T>{ppSrc, shift, objStride, n}, re, im, n, count, buffer);              \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValues_m_##tn(const T* pSrc, int rowStride, int elemStride, T* valuesRe,   \
                                                   T* valuesIm, int order, T* buffer) {                         \
        if (QelResult s = firstError(checkNotNull(pSrc, buffer, valuesRe, valuesIm), checkSize(order),           \
                                     checkStride<T>(rowStride, elemStride));                                    \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return h9_ownqelmEigenValues_m_##tn(pSrc, rowStride, elemStride, valuesRe, valuesIm, order, buffer);    \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValues_m_##tn##_P(const T* const* ppSrc, int shift, T* valuesRe,            \
                                                       T* valuesIm, int order, T* buffer) {                     \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm), checkSize(order),          \
                                     checkShift<T>(shift));                                                     \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return h9_ownqelmEigenValues_m_##tn##_P(ppSrc, shift, valuesRe, valuesIm, order, buffer);               \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValues_ma_##tn(const T* pSrc, int objStride, int rowStride, int elemStride, \
                                                    T* valuesRe, T* valuesIm, int order, int count, T* buffer) { \
        if (QelResult s = firstError(checkNotNull(pSrc, buffer, valuesRe, valuesIm), checkSize(order),           \
                                     checkCount(count), checkStride<T>(objStride, rowStride, elemStride));      \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (valuesOnCallingThread(order, count))                                                                \
            return h9_ownqelmEigenValues_ma_##tn(pSrc, objStride, rowStride, elemStride, valuesRe, valuesIm,    \
                                                 order, count, buffer);                                         \
        return h9_ownOMP_qelmEigenValues_ma_##tn(pSrc, objStride, rowStride, elemStride, valuesRe, valuesIm,    \
                                                 order, count, buffer);                                         \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValues_ma_##tn##_L(const T* const* ppSrc, int shift, int rowStride,         \
                                                        int elemStride, T* valuesRe, T* valuesIm, int order,     \
                                                        int count, T* buffer) {                                 \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm), checkSize(order),          \
                                     checkCount(count), checkShift<T>(shift),                                   \
                                     checkStride<T>(rowStride, elemStride));                                    \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (valuesOnCallingThread(order, count))                                                                \
            return h9_ownqelmEigenValues_ma_##tn##_L(ppSrc, shift, rowStride, elemStride, valuesRe, valuesIm,   \
                                                     order, count, buffer);                                     \
        return h9_ownOMP_qelmEigenValues_ma_##tn##_L(ppSrc, shift, rowStride, elemStride, valuesRe, valuesIm,   \
                                                     order, count, buffer);                                     \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValues_ma_##tn##_P(const T* const* ppSrc, int shift, int objStride,         \
                                                        T* valuesRe, T* valuesIm, int order, int count,         \
                                                        T* buffer) {                                            \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm), checkSize(order),          \
                                     checkCount(count), checkShift<T>(shift), checkStride<T>(objStride));       \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (valuesOnCallingThread(order, count))                                                                \
            return h9_ownqelmEigenValues_ma_##tn##_P(ppSrc, shift, objStride, valuesRe, valuesIm, order, count, \
                                                     buffer);                                                   \
        return h9_ownOMP_qelmEigenValues_ma_##tn##_P(ppSrc, shift, objStride, valuesRe, valuesIm, order, count, \
                                                     buffer);                                                   \
    }

QEL_GE_VALUES(32f, float)
QEL_GE_VALUES(64f, double)
