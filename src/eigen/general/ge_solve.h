// The shifted small-system solver of the eigenvector passes: order 1 and 2,
// real and complex shifts, with the scalings that keep the solutions finite.
//
// The 32f reciprocals of the growth guard use the processor's estimate
// refined by one Newton step, grouped as written beside them.
#pragma once
#include <xmmintrin.h>

#include <cmath>

#include "eigen/general/ge_engine.h"

namespace qel::ge {

// Solves systems of order 1 or 2 with a real or complex shift, giving x for scale times the right
// side rather than for the right side itself. Each solver lifts a too small pivot to the floor pf,
// lowers scale before a quotient that would grow too large, and records the size of the solution
// in norm. The order 2 solvers then go through overflowStep, and with guard set growthGuard comes
// last, since it reads the norm the earlier steps left. Whatever is combined with x afterwards has
// to carry the same scale, or the two belong to different equations.
template <class T>
struct Solved {
    T x1r = 0, x1i = 0, x2r = 0, x2i = 0;  // order 1: x1 only
    T scale = 1, norm = 0;
};

// Row p lists, for the pivot c[p], the pivot itself, the other entry of its column, the other
// entry of its row, and the opposite entry. For p = 1, the entry (2,1), these are (2,1), (1,1),
// (2,2) and (1,2).
constexpr int kPivot[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
// True where the pivot lies in row 2, so that elimination starts from the second right side;
// kSwapUnknowns is true where it lies in column 2, so that the first solved unknown is x2.
constexpr bool kSwapRhs[4] = {false, true, false, true};
constexpr bool kSwapUnknowns[4] = {false, false, true, true};

template <class T>
inline bool gtD(T a, T b) { return double(a) > double(b); }  // a comparison marked (double)

template <class T>
inline void growthGuard(Solved<T>& s, T beta, T ceiling, bool complex2) {
    // The test divides ceiling by norm because beta * norm could overflow. With norm 8, beta 4 and
    // ceiling 16 it reads 4 > 2, so x and scale are divided by 8. norm itself keeps its old value.
    if (s.norm > T(1) && beta > ceiling / s.norm) {
        if constexpr (sizeof(T) == 4) {
            if (complex2) {
                const float r0 = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(s.norm)));
                // One Newton step for 1/norm, which roughly squares the relative error of the
                // estimate. Regrouping the products changes the last bits of x.
                const float r = 2.0f * r0 - (s.norm * r0) * r0;
                s.x1r *= r;
                s.x1i *= r;
                s.x2r *= r;
                s.x2i *= r;
                s.scale /= s.norm;
                return;
            }
        }
        s.x1r /= s.norm;
        s.x1i /= s.norm;
        s.x2r /= s.norm;
        s.x2i /= s.norm;
        s.scale /= s.norm;
    }
}

// A factor of 16 below the power of two where T overflows; kSmallSolve is its exact reciprocal and
// still a normal number.
template <class T>
inline constexpr T kBigSolve = sizeof(T) == 4 ? T(0x1p124f) : T(0x1p1020);
template <class T>
inline constexpr T kSmallSolve = sizeof(T) == 4 ? T(0x1p-124f) : T(0x1p-1020);

template <class T>
Solved<T> solveReal1(T t, T lr, T b, T pf, bool guard, T beta, T ceiling) {
    Solved<T> s;
    T d = t - lr;
    // The replacement is always +pf, whatever the sign of d was.
    if (std::fabs(d) < pf) d = pf;
    const T dn = std::fabs(d);
    // dn < 1 keeps the product from overflowing. In float, b = 2^10 and d = 2^-120 give 2^10 >
    // 2^4, so scale becomes 2^-10 and x1r 2^120 instead of an infinity.
    if (std::fabs(b) > T(1) && dn < T(1) && std::fabs(b) > dn * kBigSolve<T>) s.scale = T(1) / std::fabs(b);
    s.x1r = (b * s.scale) / d;
    s.norm = std::fabs(s.x1r);
    if (guard) growthGuard(s, beta, ceiling, false);
    return s;
}

// x = f * b / d for complex b and d, as the plain formula
// ((dr*br + di*bi) * (f/|d|^2), (dr*bi - di*br) * (f/|d|^2)). Only where |d|^2
// leaves the normal range or the plain quotient overflows is d first brought
// near 1 by a power of two, and the quotient scaled back.
// zeroMinus: the imaginary part is formed as dr*bi + (0 - di*br).
template <class T, bool zeroMinus = false>
inline void complexQuotient(T br, T bi, T dr, T di, T f, T& xr, T& xi) {
    const T dd = dr * dr + di * di;
    const T q = f / dd;
    xr = (dr * br + di * bi) * q;
    xi = (zeroMinus ? dr * bi + (T(0) - di * br) : dr * bi - di * br) * q;
    if (squareInRange(dd) && std::isfinite(xr) && std::isfinite(xi)) return;
    const T m = std::fmax(std::fabs(dr), std::fabs(di));
    if (!(m > T(0)) || !std::isfinite(m) || !std::isfinite(br) || !std::isfinite(bi)) return;
    // Dividing d by 2^e puts its larger part in [1, 2), so the squares are in range. For float d =
    // 2^-80, b = 1 and f = 1 the plain square underflows to 0; here e = -80, qs = 1 and xr = 2^80.
    const int e = std::ilogb(m);
    const T sr = std::ldexp(dr, -e), si = std::ldexp(di, -e);
    const T qs = f / (sr * sr + si * si);
    xr = std::ldexp((sr * br + si * bi) * qs, -e);
    xi = std::ldexp((zeroMinus ? sr * bi + (T(0) - si * br) : sr * bi - si * br) * qs, -e);
}

template <class T, bool zeroMinus = false>
Solved<T> solveComplex1(T t, T lr, T li, T br, T bi, T pf, bool guard, T beta, T ceiling) {
    Solved<T> s;
    T dr = t - lr, di = -li, dn = std::fabs(dr) + std::fabs(li);
    if (dn < pf) {
        dr = pf;
        di = T(0);
        dn = pf;
    }
    const T bn = std::fabs(br) + std::fabs(bi);
    if (bn > T(1) && dn < T(1) && bn > dn * ceiling) s.scale = T(1) / bn;
    // The scale goes in as the factor f, so br and bi stay unscaled.
    complexQuotient<T, zeroMinus>(br, bi, dr, di, s.scale, s.x1r, s.x1i);
    s.norm = std::fabs(s.x1r) + std::fabs(s.x1i);
    if (guard) growthGuard(s, beta, ceiling, false);
    return s;
}

template <class T>
inline void overflowStep(Solved<T>& s, T coeffMax) {
    if (s.norm > T(1) && coeffMax > T(1) && s.norm > kBigSolve<T> / coeffMax) {
        // In float, norm 2^100 with coeffMax 2^30 exceeds 2^94, so f = 2^-94 brings norm to 2^6
        // and its product with the largest coefficient to 2^36. norm is scaled as well because
        // growthGuard reads it next.
        const T f = coeffMax * kSmallSolve<T>;
        s.x1r *= f;
        s.x1i *= f;
        s.x2r *= f;
        s.x2i *= f;
        s.norm *= f;
        s.scale *= f;
    }
}

// c[] in column order (1,1), (2,1), (1,2), (2,2), already shifted by lr.
// Returns false for a stop.
template <class T>
bool solveReal2(const T c[4], T bA, T bB, T pf, bool guard, T beta, T ceiling, Solved<T>& s) {
    int p = 0;
    T cmax = std::fabs(c[0]);
    for (int i = 1; i < 4; ++i)
        if (std::fabs(c[i]) > cmax) {
            cmax = std::fabs(c[i]);
            p = i;
        }
    // Leaves s untouched, so its contents mean nothing after a false return.
    if (cmax < pf) return false;
    const T u11 = c[p], r = T(1) / u11;
    const T l = c[kPivot[p][1]] * r;
    const T u12 = c[kPivot[p][2]];
    T u22 = c[kPivot[p][3]] - u12 * l;
    if (std::fabs(u22) < pf) u22 = pf;
    // For rows (1, 2) and (4, 3) with right sides 5 and 10, the pivot is 4 (p = 1), l = 0.25 and
    // u22 = 2 - 3 * 0.25 = 1.25. The swap gives b1 = 10 and b2 = 5 - 2.5 = 2.5, hence y2 = 2 and
    // y1 = (10 - 6) / 4 = 1.
    T b1 = kSwapRhs[p] ? bB : bA, b2 = kSwapRhs[p] ? bA : bB;
    b2 = b2 - l * b1;
    // Divided by |u22|, this is the larger of |b1 / u11| and |y2|, so one test covers both
    // quotients.
    const T bb = std::fmax(std::fabs((r * u22) * b1), std::fabs(b2));
    s.scale = T(1);
    if (std::fabs(u22) < T(1) && bb > T(1) && gtD(bb, std::fabs(u22) * kBigSolve<T>)) s.scale = T(1) / bb;
    const T y2 = (b2 * s.scale) / u22;
    const T y1 = (b1 * s.scale - u12 * y2) * r;
    s.x1r = kSwapUnknowns[p] ? y2 : y1;
    s.x2r = kSwapUnknowns[p] ? y1 : y2;
    s.norm = std::fmax(std::fabs(y1), std::fabs(y2));
    overflowStep(s, cmax);
    if (guard) growthGuard(s, beta, ceiling, false);
    return true;
}

// Complex shift lr + i*li applied as c0 and c3 with imaginary part -li.
template <class T, bool zeroMinus = false>
bool solveComplex2(const T c[4], T li, T bAr, T bAi, T bBr, T bBi, T pf, bool guard, T beta, T ceiling,
                   Solved<T>& s, bool estimate = true) {
    const T ci[4] = {-li, T(0), T(0), -li};
    int p = 0;
    T cmax = std::fabs(c[0]) + std::fabs(ci[0]);
    for (int i = 1; i < 4; ++i) {
        const T mg = std::fabs(c[i]) + std::fabs(ci[i]);
        if (mg > cmax) {
            cmax = mg;
            p = i;
        }
    }
    if (cmax < pf) return false;
    const T ar = c[p], ai = ci[p];
    const T gr = c[kPivot[p][1]], gi = ci[kPivot[p][1]];
    const T hr = c[kPivot[p][2]], hi = ci[kPivot[p][2]];
    const T er = c[kPivot[p][3]], ei = ci[kPivot[p][3]];
    T rr, ri, lr, li2, sr, si, ur, ui;
    // A diagonal pivot is complex while its row and column partners are real. Its reciprocal is
    // formed from the ratio of the smaller part to the larger, which avoids squaring either: 3 +
    // 4i gives t = 0.75, ri = -1 / 6.25 = -0.16 and rr = 0.12.
    if (p == 0 || p == 3) {
        if (std::fabs(ar) > std::fabs(ai)) {
            const T t = ai / ar;
            rr = T(1) / (ar * (T(1) + t * t));
            ri = zeroMinus ? T(0) - t * rr : -t * rr;
        } else {
            const T t = ar / ai;
            ri = -T(1) / (ai * (T(1) + t * t));
            rr = zeroMinus ? T(0) - t * ri : -t * ri;
        }
        lr = gr * rr;
        li2 = gr * ri;
        sr = hr * rr;
        si = hr * ri;
        ur = er - hr * lr;
        ui = ei - hr * li2;
    } else {
        // An off-diagonal pivot is real, as the shift touches only the diagonal; now the partners
        // carry the imaginary parts, which is why ur and ui gain the hi terms.
        rr = T(1) / ar;
        ri = T(0);
        lr = gr * rr;
        li2 = gi * rr;
        sr = hr * rr;
        si = hi * rr;
        ur = (er - hr * lr) + hi * li2;
        ui = (zeroMinus ? T(0) - hr * li2 : -hr * li2) - hi * lr;
    }
    if (std::fabs(ur) + std::fabs(ui) < pf) {
        ur = pf;
        ui = T(0);
    }
    T b1r = kSwapRhs[p] ? bBr : bAr, b1i = kSwapRhs[p] ? bBi : bAi;
    T b2r = kSwapRhs[p] ? bAr : bBr, b2i = kSwapRhs[p] ? bAi : bBi;
    {
        const T nr = (b2r - lr * b1r) + li2 * b1i;
        const T ni = (b2i - li2 * b1r) - lr * b1i;
        b2r = nr;
        b2i = ni;
    }
    const T bx = ((std::fabs(rr) + std::fabs(ri)) * std::fabs(ur)) * (std::fabs(b1r) + std::fabs(b1i));
    const T by = std::fabs(b2r) + std::fabs(b2i);
    const T bb = gtD(bx, by) ? bx : by;
    s.scale = T(1);
    if (std::fabs(ur) < T(1) && bb > T(1) && gtD(bb, std::fabs(ur) * kBigSolve<T>)) {
        // The right sides are scaled in place here, so the quotient below takes a factor of 1.
        s.scale = T(1) / bb;
        b1r *= s.scale;
        b1i *= s.scale;
        b2r *= s.scale;
        b2i *= s.scale;
    }
    T y2r, y2i;
    complexQuotient<T, zeroMinus>(b2r, b2i, ur, ui, T(1), y2r, y2i);
    const T y1r = ((rr * b1r - ri * b1i) - sr * y2r) + si * y2i;
    const T y1i = ((ri * b1r + rr * b1i) - si * y2r) - sr * y2i;
    const bool sw = kSwapUnknowns[p];
    s.x1r = sw ? y2r : y1r;
    s.x1i = sw ? y2i : y1i;
    s.x2r = sw ? y1r : y2r;
    s.x2i = sw ? y1i : y2i;
    const T n1 = std::fabs(y1r) + std::fabs(y1i), n2 = std::fabs(y2r) + std::fabs(y2i);
    s.norm = gtD(n1, n2) ? n1 : n2;
    overflowStep(s, cmax);
    if (guard) growthGuard(s, beta, ceiling, estimate);
    return true;
}

template <class T>
inline bool rescaleNeeded(T scale) { return std::fabs(double(scale) - 1.0) > double(Consts<T>::tiny); }

template <class T>
inline T pivotFloorOf(T lr, T li, T floorDefl) {
    // The floor follows the size of the shift, and the two absolute terms take over when the shift
    // is near or at zero.
    return std::fmax(std::fmax(Consts<T>::eps * (std::fabs(lr) + std::fabs(li)), floorDefl),
                     T(2) * Consts<T>::tiny);
}

// Power-of-two form of the growth guard: the solution is scaled by the power
// of two at or below 1/norm, so the other entries keep their bits relative to
// it.
template <class T>
inline void growthGuardPow2(Solved<T>& s, T beta, T ceiling) {
    if (s.norm > T(1) && beta > ceiling / s.norm) {
        int e = 0;
        // frexp leaves a fraction in [1/2, 1), so a norm of 5 gives e = 3, f = 1/8 and a scaled
        // norm of 0.625.
        std::frexp(s.norm, &e);
        const T f = std::ldexp(T(1), -e);
        s.x1r *= f;
        s.x1i *= f;
        s.x2r *= f;
        s.x2i *= f;
        s.scale *= f;
    }
}

}  // namespace qel::ge
