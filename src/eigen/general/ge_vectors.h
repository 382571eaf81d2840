// The eigenvector engine of the general eigen functions: the Schur stage
// (ge_schur.h), both vector sets (ge_sets.h) with the small-system solver
// (ge_solve.h), the scaled runs and the copies in and out.
#pragma once
#include <cstring>

#include "eigen/general/ge_sets.h"

namespace qel::ge {

// ---- the whole engine ---------------------------------------------------------

// Both vector passes and their normalisation on the Schur form and Schur
// vectors the Schur stage left in buffer.
template <class T, SchurPolicy P>
QelResult vectorsPasses(T* buffer, int n, const T* im) {
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    T* H = buffer;
    T* V1 = buffer + nn;
    T* V2 = buffer + 2 * nn;
    T* tail0 = buffer + 3 * nn;
    T* tail1 = tail0 + n;
    T* tail2 = tail1 + n;
    const VecConsts<T> K(n);
    std::memcpy(V2, V1, sizeof(T) * std::size_t(nn));
    if (QelResult s = firstSet<T, P>(H, V1, n, tail0, tail1, tail2, K); s != qelOk) return s;
    normaliseSet(V1, n, im);
    if (QelResult s = secondSet<T, P>(H, V2, n, tail0, tail1, tail2, K); s != qelOk) return s;
    normaliseSet(V2, n, im);
    return qelOk;
}

// The Schur stage on a matrix copied into H, n >= 2: the Hessenberg form,
// its orthogonal factor in Q (formed as formQ<T, ZeroMinus> forms it) and the
// iteration, with w0 and w1 n elements of work each; *top as schur() sets it.
template <class T, SchurPolicy P, bool ZeroMinus>
QelResult schurOfCopy(T* H, T* Q, int n, T* w0, T* w1, T* re, T* im, int* top) {
    const VecConsts<T> K(n);
    hessenberg(H, n, w0, w1, true);
    formQ<T, ZeroMinus>(H, Q, n, w0, w1);
    return schur<T, P>(H, Q, n, re, im, K.floorDefl, top);
}

// Runs on a matrix already copied into buffer (transposed view), n >= 2.
// On qelOk the first set is at buffer + n*n and the second at buffer + 2*n*n.
// On qelErrNoConvergence from the Schur stage *top receives the failing row
// (values above it were written); it is left alone otherwise.
template <class T, SchurPolicy P>
QelResult vectorsOfCopy(T* buffer, int n, T* re, T* im, int* top = nullptr) {
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    T* tail = buffer + 3 * nn;
    if (QelResult s = schurOfCopy<T, P, P.zeroMinusPass>(buffer, buffer + nn, n, tail, tail + n, re, im, top);
        s != qelOk)
        return s;
    return vectorsPasses<T, P>(buffer, n, im);
}

// Copies matrix `src` into buffer and runs `engine(&top)` on it (which
// leaves its values in re, im and, on qelErrNoConvergence, the failing row in
// top). A matrix whose entries all lie below the safe band would deflate on
// the absolute floor alone: it is solved scaled up by a power of two. A
// finite matrix too large for the plain shifts is solved again scaled down
// when the plain run does not converge or gives a non-finite value (the
// source is read again for that retry). The values a run wrote are scaled
// back exactly; the vectors do not change with the scale.
template <class T, class S, class Engine>
QelResult scaledEngine(const S& src, int n, T* buffer, T* re, T* im, Engine&& engine) {
    copyIn(src, n, buffer);
    T tinyUp = T(1);
    {
        T mx = T(0);
        for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n) * n; ++i) mx = std::fmax(mx, std::fabs(buffer[i]));
        if (mx > T(0) && mx < kTinyBand<T>) {
            T down;
            scalePair(mx, down, tinyUp);
            for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n) * n; ++i) buffer[i] *= down;
        }
    }
    int top = -1;
    QelResult s = engine(&top);
    if (tinyUp != T(1)) scaleWritten(re, im, n, top, tinyUp);
    if (s == qelErrNoConvergence || !allFinite(re, im, n)) {
        T mx = T(0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) mx = std::fmax(mx, std::fabs(src.at(i, j)));
        if (mx >= kHugeBand<T> && mx <= std::numeric_limits<T>::max()) {
            T down, up;
            scalePair(mx, down, up);
            copyInScaled(src, n, buffer, down);
            top = -1;
            s = engine(&top);
            scaleWritten(re, im, n, top, up);
        }
    }
    return s;
}

// Copy-out of a column-major n x n set into destination view `dst`.
template <class T, class D>
inline void copyOutSet(const T* V, int n, const D& dst) {
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) dst.at(r, c) = V[r + std::ptrdiff_t(c) * n];
}

// One matrix: order 1 answered directly, otherwise copy-in, engine and
// copy-out of both sets (right first); nothing is written to the
// destinations on a failing status.
template <class T, SchurPolicy P, class S, class D>
QelResult vectorsOne(const S& src, const D& right, const D& left, T* re, T* im, int n, T* buffer) {
    if (n == 1) {
        const T v = src.at(0, 0);  // read before a destination that may be the source is written
        right.at(0, 0) = T(1);
        left.at(0, 0) = T(1);
        re[0] = v;
        im[0] = T(0);
        return qelOk;
    }
    if (QelResult s = scaledEngine(src, n, buffer, re, im,
                                   [&](int* top) { return vectorsOfCopy<T, P>(buffer, n, re, im, top); });
        s != qelOk)
        return s;
    const std::ptrdiff_t nn = std::ptrdiff_t(n) * n;
    copyOutSet(buffer + nn, n, right);
    copyOutSet(buffer + 2 * nn, n, left);
    return qelOk;
}

// Array kernel body of EigenValuesVectors: matrix after matrix with the
// same buffer, on the array engine; the first failing matrix ends the call
// and later matrices are not touched.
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
