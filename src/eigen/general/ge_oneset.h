// The frame of the general eigen families that return one eigenvector set.
//
// How a family uses it:
// 1. Define a set policy, a struct with
//      template <class T> static QelResult pass(const T* Tm, T* Z, int n,
//          T* w0, T* w1, T* w2, const VecConsts<T>& K);   // vectors into Z
//      template <class T> static void normalise(T* Z, int n, const T* im);
//      static constexpr bool zeroMinusQ;  // formQ's (0 - tau) spelling
//    (Tm is the real Schur form, Z holds the Schur vectors on entry; w0..w2
//    are three work vectors of n elements.)
// 2. In the entry/kernel source: QEL_GE_ONESET_M(Fam, tn, T, Set, PS, PP) and
//    QEL_GE_ONESET_MA(Fam, tn, T, Set, PA) per element type, with Fam the
//    family name (e.g. EigenValuesVectorsLeft) and PS / PP / PA the Schur
//    policies of the strided single-matrix, element-pointer single-matrix and
//    array kernels. They define the kernels h9_ownqelmFam_m_tn[_P],
//    h9_ownqelmFam_ma_tn[_L|_P] and the entry functions h9_qelmFam_...
// 3. In the driver source: QEL_GE_ONESET_DRIVERS(Fam, tn, T) per type, which
//    defines h9_ownOMP_qelmFam_ma_tn[_L|_P].
// QEL_GE_ONESET_DECLS(Fam, tn, T) declares the array kernels and drivers for
// both sources.
//
// Buffer: work matrix [0, n^2), Schur vectors and then eigenvectors
// [n^2, 2n^2), three work vectors from 2n^2: 2n^2 + 3n elements in all.
#pragma once
#include <cstddef>

#include "checks.h"
#include "eigen/general/ge_kernels.h"
#include "eigen/general/ge_vectors.h"
#include "entries.h"
#include "forms.h"

namespace qel::ge {

// The engine for one set on a matrix already copied into buffer, n >= 2.
template <class T, SchurPolicy P, class Set>
QelResult oneSetOfCopy(T* buffer, int n, T* re, T* im, int* top) {
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    T* H = buffer;
    T* Z = buffer + nn;
    T* w0 = buffer + 2 * nn;
    T* w1 = w0 + n;
    T* w2 = w1 + n;
    const VecConsts<T> K(n);
    hessenberg(H, n, w0, w1, true);
    formQ<T, Set::zeroMinusQ>(H, Z, n, w0, w1);
    if (QelResult s = schur<T, P>(H, Z, n, re, im, K.floorDefl, top); s != qelOk) return s;
    if (QelResult s = Set::template pass<T>(H, Z, n, w0, w1, w2, K); s != qelOk) return s;
    Set::template normalise<T>(Z, n, im);
    return qelOk;
}

// One matrix: order 1 answered after reading the source (in-place use),
// otherwise copy-in with the whole-matrix scaling, engine, copy-out. Nothing
// is written to the destination on a failing status.
template <class T, SchurPolicy P, class Set, class S, class D>
QelResult oneSetOne(const S& src, const D& dst, T* re, T* im, int n, T* buffer) {
    if (n == 1) {
        const T v = src.at(0, 0);
        dst.at(0, 0) = T(1);
        re[0] = v;
        im[0] = T(0);
        return qelOk;
    }
    if (QelResult s =
            scaledEngine(src, n, buffer, re, im, [&](int* top) { return oneSetOfCopy<T, P, Set>(buffer, n, re, im, top); });
        s != qelOk)
        return s;
    copyOutSet(buffer + std::ptrdiff_t(n) * n, n, dst);
    return qelOk;
}

// Array kernel body: matrix after matrix with the same buffer; the first
// failing matrix ends the call and later matrices are not touched.
template <class T, SchurPolicy P, class Set, class S, class D>
QelResult oneSetArray(const S& src, const D& dst, T* re, T* im, int n, int count, T* buffer) {
    for (int k = 0; k < count; ++k) {
        const std::ptrdiff_t at = std::ptrdiff_t(k) * n;
        if (QelResult s = oneSetOne<T, P, Set>(src.object(k), dst.object(k), re + at, im + at, n, buffer);
            s != qelOk)
            return s;
    }
    return qelOk;
}

}  // namespace qel::ge

#define QEL_GE_ONESET_DECLS(Fam, tn, T)                                                                         \
    QelResult h9_ownqelm##Fam##_ma_##tn(const T* src, int sos, int srs, int ses, T* dst, int dos, int drs,       \
                                        int des, T* re, T* im, int n, int count, T* buffer);                    \
    QelResult h9_ownqelm##Fam##_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses, T* const* dst,       \
                                            int dsh, int drs, int des, T* re, T* im, int n, int count,          \
                                            T* buffer);                                                         \
    QelResult h9_ownqelm##Fam##_ma_##tn##_P(const T* const* src, int ssh, int sos, T* const* dst, int dsh,       \
                                            int dos, T* re, T* im, int n, int count, T* buffer);                \
    QelResult h9_ownOMP_qelm##Fam##_ma_##tn(const T* src, int sos, int srs, int ses, T* dst, int dos, int drs,   \
                                            int des, T* re, T* im, int n, int count, T* buffer);                \
    QelResult h9_ownOMP_qelm##Fam##_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses, T* const* dst,   \
                                                int dsh, int drs, int des, T* re, T* im, int n, int count,      \
                                                T* buffer);                                                     \
    QelResult h9_ownOMP_qelm##Fam##_ma_##tn##_P(const T* const* src, int ssh, int sos, T* const* dst, int dsh,   \
                                                int dos, T* re, T* im, int n, int count, T* buffer);

// Single-matrix kernels and entry functions. Check order: src, buffer,
// valuesRe, valuesIm, destination; order; source description, destination.
#define QEL_GE_ONESET_M(Fam, tn, T, Set, PS, PP)                                                                \
    QelResult h9_ownqelm##Fam##_m_##tn(const T* src, int srs, int ses, T* dst, int drs, int des, T* re, T* im,   \
                                       int n, T* buffer) {                                                      \
        return qel::ge::oneSetOne<T, PS, Set>(qel::MatS<const T>{src, srs, ses}, qel::MatS<T>{dst, drs, des},   \
                                              re, im, n, buffer);                                               \
    }                                                                                                           \
    QelResult h9_ownqelm##Fam##_m_##tn##_P(const T* const* src, int ssh, T* const* dst, int dsh, T* re, T* im,   \
                                           int n, T* buffer) {                                                  \
        return qel::ge::oneSetOne<T, PP, Set>(qel::MatP<const T>{src, ssh, n}, qel::MatP<T>{dst, dsh, n}, re,   \
                                              im, n, buffer);                                                   \
    }                                                                                                           \
    extern "C" QelResult h9_qelm##Fam##_m_##tn(const T* src, int srs, int ses, T* dst, int drs, int des,         \
                                               T* re, T* im, int n, T* buffer) {                                \
        using namespace qel;                                                                                    \
        if (QelResult s = firstError(checkNotNull(src, buffer, re, im, dst), checkSize(n),                      \
                                     checkStride<T>(srs, ses), checkStride<T>(drs, des));                       \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return h9_ownqelm##Fam##_m_##tn(src, srs, ses, dst, drs, des, re, im, n, buffer);                       \
    }                                                                                                           \
    extern "C" QelResult h9_qelm##Fam##_m_##tn##_P(const T* const* src, int ssh, T* const* dst, int dsh, T* re,  \
                                                   T* im, int n, T* buffer) {                                   \
        using namespace qel;                                                                                    \
        if (QelResult s = firstError(checkNotNull(src, buffer, re, im, dst), checkSize(n), checkShift<T>(ssh),  \
                                     checkShift<T>(dsh));                                                       \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return h9_ownqelm##Fam##_m_##tn##_P(src, ssh, dst, dsh, re, im, n, buffer);                             \
    }

// Array kernels and entry functions: checks, then the work measure chooses
// the kernel (<= 7000) or the driver.
#define QEL_GE_ONESET_MA(Fam, tn, T, Set, PA)                                                                   \
    QelResult h9_ownqelm##Fam##_ma_##tn(const T* src, int sos, int srs, int ses, T* dst, int dos, int drs,       \
                                        int des, T* re, T* im, int n, int count, T* buffer) {                   \
        return qel::ge::oneSetArray<T, PA, Set>(qel::MatArrS<const T>{src, sos, srs, ses},                      \
                                                qel::MatArrS<T>{dst, dos, drs, des}, re, im, n, count, buffer); \
    }                                                                                                           \
    QelResult h9_ownqelm##Fam##_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses, T* const* dst,       \
                                            int dsh, int drs, int des, T* re, T* im, int n, int count,          \
                                            T* buffer) {                                                        \
        return qel::ge::oneSetArray<T, PA, Set>(qel::MatArrL<const T>{src, ssh, srs, ses},                      \
                                                qel::MatArrL<T>{dst, dsh, drs, des}, re, im, n, count, buffer); \
    }                                                                                                           \
    QelResult h9_ownqelm##Fam##_ma_##tn##_P(const T* const* src, int ssh, int sos, T* const* dst, int dsh,       \
                                            int dos, T* re, T* im, int n, int count, T* buffer) {               \
        return qel::ge::oneSetArray<T, PA, Set>(qel::MatArrP<const T>{src, ssh, sos, n},                        \
                                                qel::MatArrP<T>{dst, dsh, dos, n}, re, im, n, count, buffer);   \
    }                                                                                                           \
    extern "C" QelResult h9_qelm##Fam##_ma_##tn(const T* src, int sos, int srs, int ses, T* dst, int dos,        \
                                                int drs, int des, T* re, T* im, int n, int count, T* buffer) {  \
        using namespace qel;                                                                                    \
        if (QelResult s = firstError(checkNotNull(src, buffer, re, im, dst), checkSize(n), checkCount(count),   \
                                     checkStride<T>(sos, srs, ses), checkStride<T>(dos, drs, des));             \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (ge::vectorsOnCallingThread(n, count))                                                               \
            return h9_ownqelm##Fam##_ma_##tn(src, sos, srs, ses, dst, dos, drs, des, re, im, n, count, buffer); \
        return h9_ownOMP_qelm##Fam##_ma_##tn(src, sos, srs, ses, dst, dos, drs, des, re, im, n, count, buffer); \
    }                                                                                                           \
    extern "C" QelResult h9_qelm##Fam##_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,              \
                                                    T* const* dst, int dsh, int drs, int des, T* re, T* im,     \
                                                    int n, int count, T* buffer) {                              \
        using namespace qel;                                                                                    \
        if (QelResult s = firstError(checkNotNull(src, buffer, re, im, dst), checkSize(n), checkCount(count),   \
                                     checkShift<T>(ssh), checkStride<T>(srs, ses), checkShift<T>(dsh),          \
                                     checkStride<T>(drs, des));                                                 \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (ge::vectorsOnCallingThread(n, count))                                                               \
            return h9_ownqelm##Fam##_ma_##tn##_L(src, ssh, srs, ses, dst, dsh, drs, des, re, im, n, count,      \
                                                 buffer);                                                       \
        return h9_ownOMP_qelm##Fam##_ma_##tn##_L(src, ssh, srs, ses, dst, dsh, drs, des, re, im, n, count,      \
                                                 buffer);                                                       \
    }                                                                                                           \
    extern "C" QelResult h9_qelm##Fam##_ma_##tn##_P(const T* const* src, int ssh, int sos, T* const* dst,        \
                                                    int dsh, int dos, T* re, T* im, int n, int count,           \
                                                    T* buffer) {                                                \
        using namespace qel;                                                                                    \
        if (QelResult s = firstError(checkNotNull(src, buffer, re, im, dst), checkSize(n), checkCount(count),   \
                                     checkShift<T>(ssh), checkStride<T>(sos), checkShift<T>(dsh),               \
                                     checkStride<T>(dos));                                                      \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (ge::vectorsOnCallingThread(n, count))                                                               \
            return h9_ownqelm##Fam##_ma_##tn##_P(src, ssh, sos, dst, dsh, dos, re, im, n, count, buffer);       \
        return h9_ownOMP_qelm##Fam##_ma_##tn##_P(src, ssh, sos, dst, dsh, dos, re, im, n, count, buffer);       \
    }

// Parallel drivers: operands advanced to each slice's first matrix (bytes
// for the strided form, pointer entries for the object-pointer form, the
// shifts for the element-pointer form), values by first*order elements.
#define QEL_GE_ONESET_DRIVERS(Fam, tn, T)                                                                       \
    QelResult h9_ownOMP_qelm##Fam##_ma_##tn(const T* src, int sos, int srs, int ses, T* dst, int dos, int drs,   \
                                            int des, T* re, T* im, int n, int count, T* buffer) {               \
        return qel::ge::driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                         \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelm##Fam##_ma_##tn(qel::byteOffset(src, qel::Off(first) * sos), sos, srs, ses,        \
                                             qel::byteOffset(dst, qel::Off(first) * dos), dos, drs, des,        \
                                             re + v, im + v, n, cnt, buf);                                      \
        });                                                                                                     \
    }                                                                                                           \
    QelResult h9_ownOMP_qelm##Fam##_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses, T* const* dst,   \
                                                int dsh, int drs, int des, T* re, T* im, int n, int count,      \
                                                T* buffer) {                                                    \
        return qel::ge::driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                         \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelm##Fam##_ma_##tn##_L(src + first, ssh, srs, ses, dst + first, dsh, drs, des,        \
                                                 re + v, im + v, n, cnt, buf);                                  \
        });                                                                                                     \
    }                                                                                                           \
    QelResult h9_ownOMP_qelm##Fam##_ma_##tn##_P(const T* const* src, int ssh, int sos, T* const* dst, int dsh,   \
                                                int dos, T* re, T* im, int n, int count, T* buffer) {           \
        return qel::ge::driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                         \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelm##Fam##_ma_##tn##_P(src, ssh + first * sos, sos, dst, dsh + first * dos, dos,      \
                                                 re + v, im + v, n, cnt, buf);                                  \
        });                                                                                                     \
    }
