// QR solve over any views: the stored reflections applied to b, then back
// substitution with R. The general path works in the scratch buffer; the
// square orders 3 to 6 keep everything in locals. How the kernels group
// their sums differs, and decides the last bits, so it is a parameter.
//
// A reflection whose c, g or t leaves the range for finite data, and a back
// substitution that gives an infinite or NaN x for a finite right side and a
// finite triangle with a nonzero diagonal, are redone by the scaled steps
// below; everything that stays in range keeps its bits.
#pragma once
#include <cstring>
#include <type_traits>

#include "array_views.h"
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
    ge::scalePair(mv, sv, iv);
    ge::scalePair(mw, sw, iw);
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

// Whether a back substitution that gave an infinite or NaN x may be redone
// scaled: the right side and R finite, R's diagonal nonzero (a zero
// diagonal divides as it stands), and the right side of magnitude 1 or more.
// The power of two that brings it near 1 goes to sc, its inverse to inv.
template <class T, class F, class Rhs>
inline bool substitutionScale(const F& a, const Rhs& rhs, int width, T& sc, T& inv) {
    T mw;
    if (!finiteMax(width, rhs, T(0), mw) || mw < T(1)) return false;
    for (int i = 0; i < width; ++i) {
        if (a.at(i, i) == T(0)) return false;
        for (int j = i; j < width; ++j)
            if (outOfRange(a.at(i, j))) return false;
    }
    ge::scalePair(mw, sc, inv);
    return true;
}

// For a right side whose reflected copy left the range (its norm, which the
// reflections keep, may exceed the largest number while x does not): the
// power of two that brings b's largest entry near 1, when b and the stored
// vectors are finite and that entry is 1 or more. The solve then starts
// again from b times sc (b is intact: x is not written yet) and scales x,
// and the buffer's reflected copy, back by inv.
template <class T, class F, class Vb>
inline bool restartScale(const F& a, const Vb& b, int r, int height, T& sc, T& inv) {
    T mb;
    if (!finiteMax(height, [&](int i) { return b.at(i); }, T(0), mb) || mb < T(1)) return false;
    for (int j = 0; j < r; ++j)
        for (int k = j + 1; k < height; ++k)
            if (outOfRange(a.at(k, j))) return false;
    ge::scalePair(mb, sc, inv);
    return true;
}

template <class T>
inline bool allFinite(const T* w, int n) {
    bool ok = true;
    for (int i = 0; i < n; ++i) ok = ok && !outOfRange(w[i]);
    return ok;
}

// Fixed orders (width = height = N): b read whole, x stored at the end, the
// buffer untouched.
template <int N, QrSolvePolicy P, class T, class F, class Vb, class Vx>
inline void solveFixed(const F& a, const Vb& b, const Vx& x) {
    T y[N], t[N], xx[N];
    for (int i = 0; i < N; ++i) y[i] = b.at(i);
    const auto reflect = [&] {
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
            if ((outOfRange(h) || outOfRange(t[j])) && reflectScaled(a, y, j, N)) {
                t[j] = T(-0.0);  // y_j already has it; adding -0 changes nothing
                continue;
            }
            for (int i = j + 1; i < N; ++i) y[i] = a.at(i, j) * t[j] + y[i];
            if (j < N - 2) y[j] = y[j] + t[j];
        }
    };
    reflect();
    T rs, rinv;
    const bool restarted =
        !(allFinite(y, N) && !outOfRange(t[N - 2])) && restartScale(a, b, N - 1, N, rs, rinv);
    if (restarted) {
        for (int i = 0; i < N; ++i) y[i] = b.at(i) * rs;
        reflect();
    }
    // y, and t_(N-2) that joins y_(N-2), through the scale sc
    T sc = T(1), inv;
    const auto substitute = [&](auto scaled) {
        auto at = [&](T u) { return scaled ? u * sc : u; };
        xx[N - 1] = at(y[N - 1]) / a.at(N - 1, N - 1);
        xx[N - 2] = ((at(y[N - 2]) - a.at(N - 2, N - 1) * xx[N - 1]) + at(t[N - 2])) / a.at(N - 2, N - 2);
        bool bad = outOfRange(xx[N - 1]) || outOfRange(xx[N - 2]);
        for (int i = N - 3; i >= 0; --i) {
            T s = at(y[i]);
            for (int j = N - 1; j > i; --j) s = s - a.at(i, j) * xx[j];
            xx[i] = s / a.at(i, i);
            bad = bad || outOfRange(xx[i]);
        }
        return bad;
    };
    if (substitute(std::false_type{}) && !outOfRange(t[N - 2]) &&
        substitutionScale(a, [&](int i) { return y[i]; }, N, sc, inv)) {
        substitute(std::true_type{});
        for (int i = 0; i < N; ++i) xx[i] = xx[i] * inv;
    }
    if (restarted)
        for (int i = 0; i < N; ++i) xx[i] = xx[i] * rinv;
    for (int i = 0; i < N; ++i) x.at(i) = xx[i];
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

// General path (every other shape): w is the scratch buffer.
template <QrSolvePolicy P, class T, class F, class Vb, class Vx>
inline void solveGeneral(const F& a, const Vb& b, const Vx& x, T* w, int width, int height) {
    copyIn(w, b, height);
    const int r = reflections(width, height);
    const auto reflect = [&] {
        for (int j = 0; j < r; ++j) {
            T c = T(1);
            for (int k = j + 1; k < height; ++k) c = c + a.at(k, j) * a.at(k, j);
            T g = w[j];
            for (int k = j + 1; k < height; ++k) g = g + w[k] * a.at(k, j);
            const T t = (T(-2) / c) * g;
            if ((outOfRange(c) || outOfRange(t)) && reflectScaled(a, w, j, height)) continue;
            w[j] = w[j] + t;
            for (int k = j + 1; k < height; ++k) w[k] = a.at(k, j) * t + w[k];
        }
    };
    reflect();
    T rs, rinv;
    const bool restarted = !allFinite(w, height) && restartScale(a, b, r, height, rs, rinv);
    if (restarted) {
        for (int i = 0; i < height; ++i) w[i] = b.at(i) * rs;
        reflect();
    }
    // x from w scaled by sc, the x values read back from the destination
    T sc = T(1), inv;
    const auto substitute = [&](auto scaled) {
        auto wAt = [&](int i) { return scaled ? w[i] * sc : w[i]; };
        T xi = wAt(width - 1) / a.at(width - 1, width - 1);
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
            xi = (wAt(i) - s) / a.at(i, i);
            x.at(i) = xi;
            bad = bad || outOfRange(xi);
        }
        return bad;
    };
    if (substitute(std::false_type{}) && substitutionScale(a, [&](int i) { return w[i]; }, width, sc, inv)) {
        substitute(std::true_type{});
        for (int i = 0; i < width; ++i) x.at(i) = x.at(i) * inv;
    }
    if (restarted) {
        for (int i = 0; i < width; ++i) x.at(i) = x.at(i) * rinv;
        for (int i = 0; i < height; ++i) w[i] = w[i] * rinv;
    }
}

// The path for the sizes is chosen once; `each(path)` runs it over the
// objects, path(factor, b, x, buffer).
template <QrSolvePolicy P, class T, class Each>
inline void withSolvePath(int width, int height, Each&& each) {
    if (width == height) switch (width) {
#define QEL_QR_CASE(N)                                                                                    \
    case N:                                                                                               \
        each([](const auto& a, const auto& b, const auto& x, T*) { solveFixed<N, P, T>(a, b, x); });     \
        return;
            QEL_QR_CASE(3)
            QEL_QR_CASE(4)
            QEL_QR_CASE(5)
            QEL_QR_CASE(6)
#undef QEL_QR_CASE
            default:
                break;
        }
    each([width, height](const auto& a, const auto& b, const auto& x, T* w) {
        solveGeneral<P, T>(a, b, x, w, width, height);
    });
}

// Vectors v = 0 .. count-1 in order; factorOf(v) gives the factor of vector v.
template <QrSolvePolicy P, class T, class FactorOf, class BArr, class XArr>
inline void solveArray(const FactorOf& factorOf, const BArr& b, const XArr& x, T* w, int width, int height,
                       int count) {
    withSolvePath<P, T>(width, height, [&](auto path) {
        for (int v = 0; v < count; ++v) path(factorOf(v), b.object(v), x.object(v), w);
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
