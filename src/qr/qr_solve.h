// QR solve over any views: the stored reflections applied to b, then back
// substitution with R. The general path works in the scratch buffer; the
// square orders 3 to 6 keep everything in locals. How the kernels group
// their sums differs, and decides the last bits, so it is a parameter.
//
// A vector whose reflections leave the range for finite data (c, g or t,
// or the reflected copy itself) is solved again by the scaled solve below,
// and a back substitution that gives an infinite or NaN x for a finite
// right side and a finite triangle with a nonzero diagonal is redone on its
// right side scaled; everything that stays in range keeps its bits. Each
// vector is finished alone, so a kernel that solves several side by side
// can hand such a vector to these steps.
#pragma once
#include <array>
#include <cstring>
#include <type_traits>

#include "array_views.h"
#include "fixed_orders.h"
#include "forms.h"
#include "qelm.h"
#include "qr_decomp.h"

namespace qel::qr {

// The first reflection's g in the general-stride kernels.
enum class G0 {
    Plain,      // the kernel's own rule
    Order6,     // order 6: ((((p5 + p3) + p4) + w0) + p1) + p2
    Orders456,  // orders 4, 5, 6 each with its own grouping (one factor, vector arrays)
};

struct QrSolvePolicy {
    bool lastRowFirst;  // fixed orders 4 to 6: g starts with the last row's term
    G0 g0;
    bool backFromFirst; // general path, widths 4 to 6: s starts from the first product, not from 0
};

// Reflection j applied to w[j .. height-1] with the stored vector (its
// implicit 1 included) and w each scaled by a power of two, for a c that
// overflows (vector entries beyond the square root of the largest number) or
// a g or t that does (w near the largest number); t itself is never
// formed, only t * sw / sv. False, with nothing written, for an input that
// is not finite.
template <class T, class F>
inline bool reflectScaled(const F& a, T* w, int j, int height) {
    T mv, mw;
    if (!finiteMax(height - j - 1, [&](int i) { return a.at(j + 1 + i, j); }, T(1), mv) ||
        !finiteMax(height - j, [&](int i) { return w[j + i]; }, T(0), mw) || mw == T(0))
        return false;
    T sv, iv, sw, iw;
    scalePair(mv, sv, iv);
    scalePair(mw, sw, iw);
    T c = sv * sv;
    for (int k = j + 1; k < height; ++k) {
        const T v = a.at(k, j) * sv;
        c = c + v * v;
    }
    T g = (w[j] * sw) * sv;
    for (int k = j + 1; k < height; ++k) g = g + (w[k] * sw) * (a.at(k, j) * sv);
    const T tau = (T(-2) / c) * g;
    w[j] = (w[j] * sw + sv * tau) * iw;
    for (int k = j + 1; k < height; ++k) w[k] = ((a.at(k, j) * sv) * tau + w[k] * sw) * iw;
    return true;
}

// Reflection j of the general path on w, in its order: t = (-2 / c) * g with
// c = 1 + the vector's squares (left in c), then the update.
template <class T, class F>
[[gnu::always_inline]] inline T reflectionT(const F& a, const T* w, int j, int height, T& c) {
    c = T(1);
    for (int k = j + 1; k < height; ++k) c = c + a.at(k, j) * a.at(k, j);
    T g = w[j];
    for (int k = j + 1; k < height; ++k) g = g + w[k] * a.at(k, j);
    return (T(-2) / c) * g;
}
template <class T, class F>
[[gnu::always_inline]] inline void reflectionApply(const F& a, T* w, int j, int height, T t) {
    w[j] = w[j] + t;
    for (int k = j + 1; k < height; ++k) w[k] = a.at(k, j) * t + w[k];
}

// R finite with a nonzero diagonal: a zero diagonal divides as it stands.
template <class T, class F>
inline bool triangleUsable(const F& a, int width) {
    for (int i = 0; i < width; ++i) {
        if (a.at(i, i) == T(0)) return false;
        for (int j = i; j < width; ++j)
            if (outOfRange(a.at(i, j))) return false;
    }
    return true;
}

// Whether a back substitution that gave an infinite or NaN x may be redone
// on its right side scaled down: R usable and the right side finite, of
// magnitude 1 or more. The power of two that brings it near 1 goes to sc,
// its inverse to inv.
template <class T, class F, class Rhs>
inline bool substitutionScale(const F& a, const Rhs& rhs, int width, T& sc, T& inv) {
    T mw;
    if (!finiteMax(width, rhs, T(0), mw) || mw < T(1) || !triangleUsable<T>(a, width)) return false;
    scalePair(mw, sc, inv);
    return true;
}

// x = R^-1 (w times sc), then times inv, the x values read back from the
// destination.
template <class T, class F, class Vx>
[[gnu::cold, gnu::noinline]] void substituteScaled(const F& a, const Vx& x, const T* w, int width, T sc, T inv) {
    x.at(width - 1) = (w[width - 1] * sc) / a.at(width - 1, width - 1);
    for (int i = width - 2; i >= 0; --i) {
        T s = T(0);
        for (int j = i + 1; j < width; ++j) s = s + a.at(i, j) * x.at(j);
        x.at(i) = (w[i] * sc - s) / a.at(i, i);
    }
    for (int i = 0; i < width; ++i) x.at(i) = x.at(i) * inv;
}

// The whole solve again for a right side whose reflections left the range:
// b (still intact, x not being written yet) scaled down by a power of two
// when its largest entry is 1 or more (the reflections keep its norm, which
// may exceed the largest number while x does not), each reflection whose c
// or t still leaves the range scaled on its own, then the back substitution
// and the scale undone on x and on w, the reflected copy. w holds height
// elements. False, with nothing written, when b or a stored vector is not
// finite: the plain result then stands.
template <class T, class F, class Vb, class Vx>
[[gnu::cold, gnu::noinline]] bool solveScaled(const F& a, const Vb& b, const Vx& x, T* w, int width,
                                             int height) {
    const int r = reflections(width, height);
    T mb;
    if (!finiteMax(height, [&](int i) { return b.at(i); }, T(0), mb)) return false;
    for (int j = 0; j < r; ++j)
        for (int k = j + 1; k < height; ++k)
            if (outOfRange(a.at(k, j))) return false;
    T sb = T(1), ib = T(1);
    if (mb >= T(1)) scalePair(mb, sb, ib);
    for (int i = 0; i < height; ++i) w[i] = b.at(i) * sb;
    for (int j = 0; j < r; ++j) {
        T c;
        const T t = reflectionT(a, w, j, height, c);
        if ((outOfRange(c) || outOfRange(t)) && reflectScaled(a, w, j, height)) continue;
        reflectionApply(a, w, j, height, t);
    }
    T sc = T(1), inv = T(1);
    substituteScaled(a, x, w, width, sc, inv);
    bool bad = false;
    for (int i = 0; i < width; ++i) bad |= outOfRange(x.at(i));
    if (bad && substitutionScale(a, [&](int i) { return w[i]; }, width, sc, inv))
        substituteScaled(a, x, w, width, sc, inv);
    for (int i = 0; i < width; ++i) x.at(i) = x.at(i) * ib;
    for (int i = 0; i < height; ++i) w[i] = w[i] * ib;
    return true;
}

template <class T>
inline bool anyOutOfRange(const T* w, int n) {
    bool bad = false;
    for (int i = 0; i < n; ++i) bad |= outOfRange(w[i]);
    return bad;
}

// The fixed orders' way to the scaled solve, with the plain y and t (copies,
// so that the plain path keeps them in registers): taken for reflections out
// of range, or for a substitution that substitutionScale admits. False when
// it is not taken.
template <class T, std::size_t N, class F, class Vb, class Vx>
[[gnu::cold, gnu::noinline]] bool fixedScaled(const F& a, const Vb& b, const Vx& x, bool cBad, std::array<T, N> y,
                                             std::array<T, N> t) {
    const bool reflBad = cBad || anyOutOfRange(y.data(), int(N)) || anyOutOfRange(t.data(), int(N) - 1);
    T sc, inv, w[N];
    return (reflBad || substitutionScale(a, [&](int i) { return y[i]; }, int(N), sc, inv)) &&
           solveScaled(a, b, x, w, int(N), int(N));
}

// Fixed orders (width = height = N): b read whole, x stored at the end, the
// buffer untouched; inlined into the loop over the vectors, as before the
// checks, so that a shared factor stays in registers. A reflection or substitution that leaves the range hands
// the vector to the scaled solve (b is intact until x is stored).
template <int N, QrSolvePolicy P, class T, class F, class Vb, class Vx, class Handoff>
[[gnu::always_inline]] inline bool solveFixed(const F& a, const Vb& b, const Vx& x, Handoff) {
    T y[N], t[N], xx[N];
    bool cBad = false;
    for (int i = 0; i < N; ++i) y[i] = b.at(i);
#pragma GCC unroll 8
    for (int j = 0; j < N - 1; ++j) {
        T h, g;
        if constexpr (N == 3) {
            h = T(1);
            for (int k = j + 1; k < N; ++k) h = h + a.at(k, j) * a.at(k, j);
            g = y[j];
            for (int k = j + 1; k < N; ++k) g = g + a.at(k, j) * y[k];
        } else {
            h = a.at(N - 1, j) * a.at(N - 1, j) + T(1);
            for (int k = j + 1; k < N - 1; ++k) h = h + a.at(k, j) * a.at(k, j);
            if constexpr (P.lastRowFirst) {
                g = a.at(N - 1, j) * y[N - 1] + y[j];
                for (int k = j + 1; k < N - 1; ++k) g = g + a.at(k, j) * y[k];
            } else {
                g = y[j];
                for (int k = j + 1; k < N; ++k) g = g + a.at(k, j) * y[k];
            }
            if (j == 0 && (P.g0 == G0::Orders456 || (P.g0 == G0::Order6 && N == 6))) {
                T p[N];
                for (int k = 1; k < N; ++k) p[k] = a.at(k, 0) * y[k];
                if constexpr (N == 4) g = ((p[1] + p[2]) + p[3]) + y[0];
                if constexpr (N == 5) g = (((p[3] + p[4]) + y[0]) + p[1]) + p[2];
                if constexpr (N == 6) g = ((((p[5] + p[3]) + p[4]) + y[0]) + p[1]) + p[2];
            }
        }
        t[j] = (T(-2) / h) * g;
        cBad |= outOfRange(h);
        for (int i = j + 1; i < N; ++i) y[i] = a.at(i, j) * t[j] + y[i];
        if (j < N - 2) y[j] = y[j] + t[j];
    }
    xx[N - 1] = y[N - 1] / a.at(N - 1, N - 1);
    xx[N - 2] = ((y[N - 2] - a.at(N - 2, N - 1) * xx[N - 1]) + t[N - 2]) / a.at(N - 2, N - 2);
    for (int i = N - 3; i >= 0; --i) {
        T s = y[i];
        for (int j = N - 1; j > i; --j) s = s - a.at(i, j) * xx[j];
        xx[i] = s / a.at(i, i);
    }
    // a t or y out of range leaves some x so, an overflowing c need not
    if (cBad | anyOutOfRange(xx, N)) {
        if constexpr (Handoff::value) return false;
        else if (fixedScaled(a, b, x, cBad, std::to_array(y), std::to_array(t))) return true;
    }
    for (int i = 0; i < N; ++i) x.at(i) = xx[i];
    return true;
}

// The right-hand side into the buffer, element by element.
template <class T, class Vb>
inline void copyIn(T* w, const Vb& b, int height) {
    for (int i = 0; i < height; ++i) w[i] = b.at(i);
}
// Adjacent elements far enough from the buffer go by memory copy.
template <class T>
inline void copyIn(T* w, const VecDense<const T>& b, int height) {
    const std::ptrdiff_t gap = reinterpret_cast<const char*>(b.base) - reinterpret_cast<const char*>(w);
    const std::ptrdiff_t bytes = std::ptrdiff_t(height) * std::ptrdiff_t(sizeof(T));
    if (height > (sizeof(T) == 4 ? 24 : 12) && (gap > bytes || -gap > bytes)) {
        std::memcpy(w, b.base, std::size_t(bytes));
        return;
    }
    for (int i = 0; i < height; ++i) w[i] = b.base[i];
}

// General path (every other shape): w is the scratch buffer. Reflections
// that leave the range hand the vector to the scaled solve; a substitution
// that does is redone on w scaled.
template <QrSolvePolicy P, class T, class F, class Vb, class Vx, class Handoff>
[[gnu::always_inline]] inline bool solveGeneral(const F& a, const Vb& b, const Vx& x, T* w, int width, int height,
                                                Handoff) {
    copyIn(w, b, height);
    const int r = reflections(width, height);
    bool reflBad = false;
    for (int j = 0; j < r; ++j) {
        T c;
        const T t = reflectionT(a, w, j, height, c);
        reflBad |= outOfRange(c);
        reflBad |= outOfRange(t);
        reflectionApply(a, w, j, height, t);
    }
    if (reflBad | anyOutOfRange(w, height)) {
        if constexpr (Handoff::value) return false;
        else if (solveScaled(a, b, x, w, width, height)) return true;
    }
    T xi = w[width - 1] / a.at(width - 1, width - 1);
    x.at(width - 1) = xi;
    bool bad = outOfRange(xi);
    const bool fromFirst = P.backFromFirst && width >= 4 && width <= 6;
    for (int i = width - 2; i >= 0; --i) {
        T s;
        int j = i + 1;
        if (fromFirst) {
            s = a.at(i, j) * x.at(j);
            ++j;
        } else {
            s = T(0);
        }
        for (; j < width; ++j) s = s + a.at(i, j) * x.at(j);
        xi = (w[i] - s) / a.at(i, i);
        x.at(i) = xi;
        bad |= outOfRange(xi);
    }
    T sc, inv;
    if (bad && substitutionScale(a, [&](int i) { return w[i]; }, width, sc, inv))
        substituteScaled(a, x, w, width, sc, inv);
    return true;
}

// The per-vector paths, path(factor, b, x, buffer, handoff); they stay
// inside the loop over the vectors.
template <int N, QrSolvePolicy P, class T>
struct FixedPath {
    template <class F, class Vb, class Vx, class H>
    [[gnu::always_inline]] bool operator()(const F& a, const Vb& b, const Vx& x, T*, H h) const {
        return solveFixed<N, P, T>(a, b, x, h);
    }
};
template <QrSolvePolicy P, class T>
struct GeneralPath {
    int width, height;
    template <class F, class Vb, class Vx, class H>
    [[gnu::always_inline]] bool operator()(const F& a, const Vb& b, const Vx& x, T* w, H h) const {
        return solveGeneral<P, T>(a, b, x, w, width, height, h);
    }
};

// The path for the sizes is chosen once; `each(path)` runs it over the
// objects. With handoff true_type a vector whose reflections leave the range
// is left unsolved (nothing of x written) and false returned; with
// false_type every vector is solved, through the scaled steps where needed.
// Without Fixed the caller has taken the square orders 3 to 6 elsewhere:
// every size it passes takes the general path.
template <QrSolvePolicy P, class T, bool Fixed = true, class Each>
inline void withSolvePath(int width, int height, Each&& each) {
    auto general = [&] { each(GeneralPath<P, T>{width, height}); };
    if constexpr (Fixed)
        if (width == height) return byFixedOrder(width, [&]<int N>() { each(FixedPath<N, P, T>{}); }, general);
    general();
}

// One vector solved through the scaled steps, out of line.
template <class T, class Path, class F, class Vb, class Vx>
[[gnu::cold, gnu::noinline]] void solveOneScaled(const Path& path, const F& a, const Vb& b, const Vx& x, T* w) {
    path(a, b, x, w, std::false_type{});
}

// Vectors v = 0 .. count-1 in order; factorOf(v) gives the factor of vector v.
template <QrSolvePolicy P, class T, bool Fixed = true, class FactorOf, class BArr, class XArr>
inline void solveArray(const FactorOf& factorOf, const BArr& b, const XArr& x, T* w, int width, int height,
                       int count) {
    // the plain loop stops at a vector it cannot finish; that one is solved
    // outside it, so that the loop itself calls nothing
    withSolvePath<P, T, Fixed>(width, height, [&](auto path) {
        for (int v = 0; v < count; ++v) {
            for (; v < count; ++v)
                if (!path(factorOf(v), b.object(v), x.object(v), w, std::true_type{})) break;
            if (v < count) solveOneScaled(path, factorOf(v), b.object(v), x.object(v), w);
        }
    });
}

// The kernels' policies.
// h9_ownqelmQRBackSubst_mv_{32f,64f} and _P.
inline constexpr QrSolvePolicy kMv{true, G0::Plain, false};
// h9_ownqelmQRBackSubst_mv_{32f,64f}_S2.
inline constexpr QrSolvePolicy kMvS2{true, G0::Order6, false};
// h9_ownqelmQRBackSubst_mva_{32f,64f} and _L.
inline constexpr QrSolvePolicy kMva{false, G0::Plain, true};
// h9_ownqelmQRBackSubst_mva_{32f,64f}_S2 and _LS2.
inline constexpr QrSolvePolicy kMvaS2{false, G0::Orders456, true};
// h9_ownqelmQRBackSubst_mva_{32f,64f}_P.
inline constexpr QrSolvePolicy kMvaP{false, G0::Plain, false};
// h9_ownqelmQRBackSubst_mava_{32f,64f} and _L.
inline constexpr QrSolvePolicy kMava{true, G0::Plain, true};
// h9_ownqelmQRBackSubst_mava_{32f,64f}_S2 and _LS2.
inline constexpr QrSolvePolicy kMavaS2{true, G0::Order6, true};
// h9_ownqelmQRBackSubst_mava_{32f,64f}_P.
inline constexpr QrSolvePolicy kMavaP{true, G0::Plain, false};


}  // namespace qel::qr
