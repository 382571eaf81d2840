// The general path of inversion (order 2 and from 7 up): the determinant by
// elimination with partial pivoting in the caller's buffer, then every entry
// of the inverse as a cofactor, each minor eliminated the same way, times the
// one reciprocal of the determinant. Rows are never moved: a row index array
// after the n*n elements names the physical row of each slot. A matrix whose
// run leaves the range is inverted again scaled (invert_rescale.h).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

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
// `outside` is set when a pivot's reciprocal is not a normal number.
template <class J, class T>
inline bool eliminate(const J& judge, const Work<T>& w, int m, T thr, T& p, int& sign, bool& outside) {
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
        if (thr > std::fabs(judge.own(pivot, 1))) return false;
        const T r = T(1) / pivot;
        if (!normalValue(r)) outside = true;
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

// Phase 1: the source copied to the buffer and eliminated; the determinant
// tested and its reciprocal formed. Nothing is written to the destination.
template <EndTest End, class J, class T, class Src>
[[gnu::always_inline]] inline QelResult determinant(const J& judge, const Src& src, int n, T* buffer, T& rdet,
                                                    Range& range) {
    const Work<T> w{buffer, reinterpret_cast<std::int32_t*>(buffer + std::size_t(n) * n), n};
    const T thr = threshold<T>(n);
    for (int i = 0; i < n; ++i) {
        w.idx[i] = i;
        for (int j = 0; j < n; ++j) w.a[i * n + j] = src.at(i, j);
    }
    T p = T(1);
    int sign = 1;
    bool outside = false;
    if (!eliminate(judge, w, n, thr, p, sign, outside)) return qelErrSingular;
    const T last = w.at(n - 1, n - 1);
    T det;
    if constexpr (End == EndTest::Determinant) {
        det = (p * last) * T(sign);
        if (std::fabs(judge.own(det, n)) <= thr) return qelErrSingular;
    } else {
        if (!(std::fabs(judge.own(last, 1)) > thr)) return qelErrSingular;
        det = (last * p) * T(sign);
        // A vanishing product of pivots has no usable reciprocal.
        const T own = judge.own(det, n);
        if (own == T(0) || !std::isfinite(T(1) / own)) return qelErrSingular;
    }
    range.tested(det);
    rdet = T(1) / det;
    range.reciprocal(rdet);
    if (outside) range.left = true;
    return qelOk;
}

// Phase 2 from entry `from` on, entry e = k*n + l being destination (l, k),
// in the order the entries are written; put(i, j, v) stores one. With
// `stopOutside` it stops before storing the first entry whose computation
// left the range and returns its number; otherwise it returns n*n.
template <class J, class T, class Src, class Put>
[[gnu::always_inline]] inline int cofactors(const J& judge, const Src& src, int n, T* buffer, T rdet, int from,
                                            bool stopOutside, Put&& put) {
    const Work<T> w{buffer, reinterpret_cast<std::int32_t*>(buffer + std::size_t(n) * n), n};
    const T thr = threshold<T>(n);
    const int m = n - 1;
    for (int e = from, k = from / n, l = from % n; e < n * n; ++e, l = l + 1 < n ? l + 1 : (++k, 0)) {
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
        bool outside = false;
        if (eliminate(judge, w, m, thr, q, signm, outside)) {
            const T lastm = w.at(m - 1, m - 1);
            if (std::fabs(judge.own(lastm, 1)) > thr) cof = (lastm * T(signm)) * q;
        }
        const T v = (cof * rdet);
        if (stopOutside && (outside || !finiteValue(v))) return e;
        put(l, k, ((k + l) & 1) ? v * T(-1) : v);
    }
    return n * n;
}

// The source read through a factor 2^k.
template <class T, class Src>
struct ScaledSource {
    Src src;
    T f;
    T at(int i, int j) const { return src.at(i, j) * f; }
};

// The rescaled step of the general path: 2^k A inverted by the same two
// phases, each entry multiplied by 2^k as it is stored. It writes the
// destination only once its phase 1 has passed in range; with KeepPlain,
// `written` counts the entries it stored before its own run left the range.
template <EndTest End, class T, class Src, class Dst>
[[gnu::noinline, gnu::cold]] Rescue invertGeneralRescaled(const Src& src, int n, T* buffer, const Dst& dst,
                                                          bool plainTestsFinite, int& written) {
    written = 0;
    int k;
    if (!rescaleExponent<T>(n, [&](int i, int j) { return src.at(i, j); }, k)) return Rescue::KeepPlain;
    const T f = powerOfTwo<T>(k);
    const ScaledSource<T, Src> b{src, f};
    const Rescaled judge{k};
    T rdet;
    Range range;
    if (determinant<End>(judge, b, n, buffer, rdet, range) != qelOk) return afterFailedTest(judge, plainTestsFinite);
    if (range.left) return Rescue::KeepPlain;
    written = cofactors(judge, b, n, buffer, rdet, 0, true, [&](int i, int j, T v) { dst.at(i, j) = v * f; });
    return written == n * n ? Rescue::Inverted : Rescue::KeepPlain;
}

template <EndTest End, class T, class Src, class Dst>
QelResult invertGeneralRead(const Src& src, int n, T* buffer, const Dst& dst) {
    T rdet;
    Range range;
    if (QelResult s = determinant<End>(AsIs{}, src, n, buffer, rdet, range); s != qelOk) return s;
    auto put = [&](int i, int j, T v) { dst.at(i, j) = v; };
    int from = 0;
    if (!range.left) {
        from = cofactors(AsIs{}, src, n, buffer, rdet, 0, true, put);
        if (from == n * n) return qelOk;
    }
    // A rescaled run that finds the matrix singular does so from phase 1,
    // which the plain run left, before anything was stored.
    int written;
    switch (invertGeneralRescaled<End>(src, n, buffer, dst, range.testsFinite, written)) {
        case Rescue::Inverted: return qelOk;
        case Rescue::Singular: return qelErrSingular;
        case Rescue::KeepPlain: break;
    }
    // The plain entries already stored stay unless the rescaled run wrote
    // over them; the rest follow as before.
    cofactors(AsIs{}, src, n, buffer, rdet, written > 0 ? 0 : from, false, put);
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

// Order 2 without the scratch walk: exactly the general path's operations
// for n = 2, the pivot of column 0 by the larger magnitude (row 1 only when
// strictly larger), its reciprocal r, the multiplier a(other, 0) * r, the
// one updated element, the determinant (pivot * last) * sign, its
// reciprocal, and each entry its 1x1 cofactor (zero where its magnitude is
// not above the threshold) times that reciprocal. A matrix that fails a test
// or leaves the range takes the general path, which redoes it from the
// source (nothing is stored before).

// The buffer as the general path leaves an order-2 matrix it inverted: the
// copy with the non-pivot row's second element eliminated, the minor of the
// last cofactor in slot 0 (the source's (0, 0)), and the row indices that
// cofactor left.
template <class T>
[[gnu::always_inline]] inline void leaveBuffer2(T* buffer, T a00, T a01, T a10, T a11, T last, bool swapped) {
    buffer[0] = a00;
    buffer[1] = swapped ? last : a01;
    buffer[2] = a10;
    buffer[3] = swapped ? a11 : last;
    const std::int32_t idx[2] = {0, swapped ? 0 : 1};
    std::memcpy(buffer + 4, idx, sizeof idx);
}

// One matrix; the general path wherever a test fails or the run leaves the
// range.
template <EndTest End, class T, class Src, class Dst>
[[gnu::always_inline]] inline QelResult invert2(const Src& src, T* buffer, const Dst& dst) {
    const T a00 = src.at(0, 0), a01 = src.at(0, 1), a10 = src.at(1, 0), a11 = src.at(1, 1);
    const T thr = threshold<T>(2);
    const bool sw = std::fabs(a10) > std::fabs(a00);
    const T p = sw ? a10 : a00, q = sw ? a11 : a01, o = sw ? a00 : a10, o1 = sw ? a01 : a11;
    if (std::fabs(p) >= thr) [[likely]] {
        const T r = T(1) / p;
        const T last = o1 - q * (o * r);
        const T pl = p * last;
        const T det = sw ? -pl : pl;
        const bool tests = End == EndTest::Determinant ? std::fabs(det) > thr : std::fabs(last) > thr;
        const T rdet = T(1) / det;
        auto cof = [thr](T m) { return std::fabs(m) > thr ? m : T(0); };
        const T x00 = cof(a11) * rdet, x10 = cof(a10) * rdet, x01 = cof(a01) * rdet, x11 = cof(a00) * rdet;
        if (tests && normalValue(r) && finiteValue(det) && normalValue(rdet) && finiteValue(x00) &&
            finiteValue(x10) && finiteValue(x01) && finiteValue(x11)) [[likely]] {
            leaveBuffer2(buffer, a00, a01, a10, a11, last, sw);
            dst.at(0, 0) = x00;
            dst.at(1, 0) = -x10;
            dst.at(0, 1) = -x01;
            dst.at(1, 1) = x11;
            return qelOk;
        }
    }
    return invertGeneral<End>(src, 2, buffer, dst);
}

}  // namespace qel::inv
