// The general path of inversion (order 2 and from 7 up): the determinant by
// elimination with partial pivoting in the caller's buffer, then every entry
// of the inverse as a cofactor, each minor eliminated the same way, times the
// one reciprocal of the determinant. Rows are never moved: a row index array
// after the n*n elements names the physical row of each slot.
#pragma once
#include <cmath>
#include <cstdint>

#include "invert_fixed.h"
#include "qelm.h"

namespace qel::inv {

// How the elimination's end is judged. The strided paths compare the
// determinant with T (|det| <= T fails); the element-pointer array path
// requires its last pivot to exceed T and a usable reciprocal of det.
enum class EndTest { Determinant, LastPivot };

template <class T>
struct Work {
    T* a;
    std::int32_t* idx;
    int pitch;
    T& at(int slot, int c) const { return a[idx[slot] * pitch + c]; }
};

// Eliminates the leading m x m block of w (slots 0..m-1); the product of the
// pivots goes to p, the parity to sign. False when a pivot is below T.
template <class T>
inline bool eliminate(const Work<T>& w, int m, T thr, T& p, int& sign) {
    for (int j = 0; j + 1 < m; ++j) {
        int best = j;
        T mag = std::fabs(w.at(j, j));
        for (int s = j + 1; s < m; ++s) {
            const T v = std::fabs(w.at(s, j));
            if (v > mag) {
                mag = v;
                best = s;
            }
        }
        if (best != j) {
            const std::int32_t t = w.idx[j];
            w.idx[j] = w.idx[best];
            w.idx[best] = t;
            sign = -sign;
        }
        const T pivot = w.at(j, j);
        if (thr > std::fabs(pivot)) return false;
        const T r = T(1) / pivot;
        for (int s = j + 1; s < m; ++s) {
            const T f = w.at(s, j) * r;
            for (int c = j + 1; c < m; ++c) w.at(s, c) = w.at(s, c) - w.at(j, c) * f;
        }
        p = p * pivot;
    }
    return true;
}

// A 2x2 source held in locals, so the order-2 path can be given its
// destination as its source.
template <class T>
struct Local2 {
    T v[2][2];
    const T& at(int i, int j) const { return v[i][j]; }
};

template <EndTest End, class T, class Src, class Dst>
QelResult invertGeneralRead(const Src& src, int n, T* buffer, const Dst& dst) {
    const Work<T> w{buffer, reinterpret_cast<std::int32_t*>(buffer + std::size_t(n) * n), n};
    const T thr = threshold<T>(n);
    for (int i = 0; i < n; ++i) {
        w.idx[i] = i;
        for (int j = 0; j < n; ++j) w.a[i * n + j] = src.at(i, j);
    }
    T p = T(1);
    int sign = 1;
    if (!eliminate(w, n, thr, p, sign)) return qelErrSingular;
    const T last = w.at(n - 1, n - 1);
    T det;
    if constexpr (End == EndTest::Determinant) {
        det = (p * last) * T(sign);
        if (std::fabs(det) <= thr) return qelErrSingular;
    } else {
        if (!(std::fabs(last) > thr)) return qelErrSingular;
        det = (last * p) * T(sign);
        // A vanishing product of pivots has no usable reciprocal.
        if (det == T(0) || !std::isfinite(T(1) / det)) return qelErrSingular;
    }
    const T rdet = T(1) / det;
    const int m = n - 1;
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l) {
            for (int h = 0, row = 0; h < n; ++h) {
                if (h == k) continue;
                T* out = w.a + row * n;
                for (int c = 0, o = 0; c < n; ++c)
                    if (c != l) out[o++] = src.at(h, c);
                ++row;
            }
            for (int h = 0; h < m; ++h) w.idx[h] = h;
            T q = T(1), cof = T(0);
            int signm = 1;
            if (eliminate(w, m, thr, q, signm)) {
                const T lastm = w.at(m - 1, m - 1);
                if (std::fabs(lastm) > thr) cof = (lastm * T(signm)) * q;
            }
            const T v = (cof * rdet);
            dst.at(l, k) = ((k + l) & 1) ? v * T(-1) : v;
        }
    }
    return qelOk;
}


template <EndTest End, class T, class Src, class Dst>
QelResult invertGeneral(const Src& src, int n, T* buffer, const Dst& dst) {
    if (n == 2) {
        Local2<T> l{{{src.at(0, 0), src.at(0, 1)}, {src.at(1, 0), src.at(1, 1)}}};
        return invertGeneralRead<End>(l, n, buffer, dst);
    }
    return invertGeneralRead<End>(src, n, buffer, dst);
}

}  // namespace qel::inv
