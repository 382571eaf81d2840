// The frame of the general eigen families that return one eigenvector set.
// A family defines a set policy, a struct with
//   template <class T> static QelResult pass(const T* Tm, T* Z, int n,
//       T* w0, T* w1, T* w2, const VecConsts<T>& K);   // vectors into Z
//   template <class T> static void normalise(T* Z, int n, const T* im);
//   static constexpr bool zeroMinusQ;  // formQ's (0 - tau) spelling
// (Tm is the real Schur form, Z holds the Schur vectors on entry; w0..w2 are
// three work vectors of n elements), and runs oneSetOne / oneSetArray with
// it and its Schur policy.
//
// Buffer: work matrix [0, n^2), Schur vectors and then eigenvectors
// [n^2, 2n^2), three work vectors from 2n^2: 2n^2 + 3n elements in all.
#pragma once
#include <cstddef>

#include "eigen/general/ge_vectors.h"

namespace qel::ge {

// The set's pass and normalisation on the Schur form and Schur vectors the
// Schur stage left in buffer.
template <class T, class Set>
QelResult oneSetPasses(T* buffer, int n, const T* im) {
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    T* w0 = buffer + 2 * nn;
    const VecConsts<T> K(n);
    if (QelResult s = Set::template pass<T>(buffer, buffer + nn, n, w0, w0 + n, w0 + 2 * n, K); s != qelOk)
        return s;
    Set::template normalise<T>(buffer + nn, n, im);
    return qelOk;
}

// The engine for one set on a matrix already copied into buffer, n >= 2.
template <class T, SchurPolicy P, class Set>
QelResult oneSetOfCopy(T* buffer, int n, T* re, T* im, int* top) {
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    T* w = buffer + 2 * nn;
    if (QelResult s = schurOfCopy<T, P, Set::zeroMinusQ>(buffer, buffer + nn, n, w, w + n, re, im, top); s != qelOk)
        return s;
    return oneSetPasses<T, Set>(buffer, n, im);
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
