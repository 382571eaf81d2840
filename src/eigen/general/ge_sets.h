// The eigenvector sets of the general eigen functions on a real Schur form
// T with Schur vectors: the first set descending, the second ascending, and
// the normalisation.
//
// Because the engine works on H = transpose(A) (see ge_engine.h), the names
// of the two sets are the reverse of the usual ones: the first set
// ("vectorsRight") holds vectors v with transpose(A) v = lambda v, the second
// ("vectorsLeft") vectors u with A u = lambda u.
//
// Choices made once:
// - The second vector set bounds its growth with the same guard as the first,
//   using the column bounds of the first set; the guard only acts where the
//   partial results would otherwise overflow.
// - Sums of squares of the normalisation that leave the normal range are
//   formed on the column rescaled by a power of two first.
// - The 32f reciprocal square roots of the normalisation use the processor's
//   estimate refined by one Newton step, grouped as written beside them.
#pragma once
#include <xmmintrin.h>

#include <cmath>
#include <limits>

#include "eigen/general/ge_schur.h"
#include "eigen/general/ge_solve.h"

namespace qel::ge {

template <class T>
inline T rsqrtNewtonNorm(T q) {  // (y*((q*y)*y - 3))*(-0.5)
    if constexpr (sizeof(T) == 4) {
        const float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(q)));
        return (y * ((q * y) * y - 3.0f)) * -0.5f;
    } else {
        return T(1) / std::sqrt(q);
    }
}

// ---- first vector set ---------------------------------------------------------

// Column bounds of the growth guards: element 0 is 0, element j the sum of
// |T(i, j)| over i < j, ascending. The sum starts from a zero the compiler
// does not see, so that 0 + |x| is an addition wherever this is inlined
// (under DAZ it turns a subnormal to zero; folded to |x| it would not).
template <class T>
void columnNorms(const T* Tm, int n, T* colNorms) {
    colNorms[0] = T(0);
    for (int j = 1; j < n; ++j) {
        T s = T(0);
        asm("" : "+x"(s));
        for (int i = 0; i < j; ++i) s += std::fabs(Tm[i + std::ptrdiff_t(j) * n]);
        colNorms[j] = s;
    }
}

// Back-transformation of one vector through the Schur vectors:
// V(:, col) = V(:, col) * x[col] + the sum over k in [from, to) of V(:, k) x[k],
// ascending.
template <class T>
inline void backTransformColumn(T* V, int n, int col, const T* x, int from, int to) {
    for (int r = 0; r < n; ++r) {
        T s = T(0);
        for (int k = from; k < to; ++k) s += V[r + std::ptrdiff_t(k) * n] * x[k];
        V[r + std::ptrdiff_t(col) * n] = V[r + std::ptrdiff_t(col) * n] * x[col] + s;
    }
}

template <class T, SchurPolicy P = kSingle<T>>
QelResult firstSet(const T* Tm, T* V, int n, T* colNorms, T* xRe, T* xIm, const VecConsts<T>& K) {
    auto t = [&](int r, int c) -> T { return Tm[r + std::ptrdiff_t(c) * n]; };
    auto v = [&](int r, int c) -> T& { return V[r + std::ptrdiff_t(c) * n]; };
    constexpr T tiny = Consts<T>::tiny;
    columnNorms(Tm, n, colNorms);
    auto backTransform = [&](int col, const T* x, int upto) { backTransformColumn(V, n, col, x, 0, upto + 1); };
    int ki = n - 1;
    while (ki >= 0) {
        const bool pair = ki > 0 && std::fabs(t(ki, ki - 1)) > tiny;
        const T lr = t(ki, ki);
        const T li = pair ? std::sqrt(std::fabs(t(ki, ki - 1))) * std::sqrt(std::fabs(t(ki - 1, ki))) : T(0);
        const T pf = pivotFloorOf(lr, li, K.floorDefl);
        if (!pair) {
            xRe[ki] = T(1);
            for (int k = 0; k < ki; ++k) xRe[k] = negate(t(k, ki), P.zeroMinus || P.zeroMinusPass);
            for (int j = ki - 1; j >= 0;) {
                if (j > 0 && std::fabs(t(j, j - 1)) > tiny) {
                    const T c[4] = {t(j - 1, j - 1) - lr, t(j, j - 1), t(j - 1, j), t(j, j) - lr};
                    Solved<T> s;
                    if (!solveReal2(c, xRe[j - 1], xRe[j], pf, true, std::fmax(colNorms[j - 1], colNorms[j]),
                                    K.ceiling, s))
                        return qelErrSmallPivot;
                    if (rescaleNeeded(s.scale))
                        for (int k = 0; k <= ki; ++k) xRe[k] *= s.scale;
                    xRe[j - 1] = s.x1r;
                    xRe[j] = s.x2r;
                    for (int k = 0; k <= j - 2; ++k)
                        xRe[k] = P.arrayPasses ? xRe[k] - (s.x1r * t(k, j - 1) + s.x2r * t(k, j))
                                               : xRe[k] - s.x1r * t(k, j - 1) - s.x2r * t(k, j);
                    j -= 2;
                } else {
                    const Solved<T> s = solveReal1(t(j, j), lr, xRe[j], pf, true, colNorms[j], K.ceiling);
                    if (rescaleNeeded(s.scale))
                        for (int k = 0; k <= ki; ++k) xRe[k] *= s.scale;
                    xRe[j] = s.x1r;
                    for (int k = 0; k < j; ++k) xRe[k] = xRe[k] - s.x1r * t(k, j);
                    j -= 1;
                }
            }
            if (ki > 0) backTransform(ki, xRe, ki - 1);
            ki -= 1;
            continue;
        }
        // complex pair at ki-1, ki
        if (std::fabs(t(ki - 1, ki)) > std::fabs(t(ki, ki - 1))) {
            xRe[ki - 1] = T(1);
            xIm[ki] = li / t(ki - 1, ki);
        } else {
            xRe[ki - 1] = -li / t(ki, ki - 1);
            xIm[ki] = T(1);
        }
        xRe[ki] = T(0);
        xIm[ki - 1] = T(0);
        for (int k = 0; k <= ki - 2; ++k) {
            xRe[k] = negate(xRe[ki - 1], P.zeroMinus || P.zeroMinusPass) * t(k, ki - 1);
            xIm[k] = negate(xIm[ki], P.zeroMinus || P.zeroMinusPass) * t(k, ki);
        }
        for (int j = ki - 2; j >= 0;) {
            if (j > 0 && std::fabs(t(j, j - 1)) > tiny) {
                const T c[4] = {t(j - 1, j - 1) - lr, t(j, j - 1), t(j - 1, j), t(j, j) - lr};
                Solved<T> s;
                if (!solveComplex2<T, P.zeroMinus>(c, li, xRe[j - 1], xIm[j - 1], xRe[j], xIm[j], pf, true,
                                   std::fmax(colNorms[j - 1], colNorms[j]), K.ceiling, s, !P.arrayPasses))
                    return qelErrSmallPivot;
                if (rescaleNeeded(s.scale))
                    for (int k = 0; k <= ki; ++k) {
                        xRe[k] *= s.scale;
                        xIm[k] *= s.scale;
                    }
                xRe[j - 1] = s.x1r;
                xIm[j - 1] = s.x1i;
                xRe[j] = s.x2r;
                xIm[j] = s.x2i;
                for (int k = 0; k <= j - 2; ++k) {
                    xRe[k] = xRe[k] - s.x1r * t(k, j - 1) - s.x2r * t(k, j);
                    xIm[k] = xIm[k] - s.x1i * t(k, j - 1) - s.x2i * t(k, j);
                }
                j -= 2;
            } else {
                const Solved<T> s =
                    solveComplex1<T, P.zeroMinus>(t(j, j), lr, li, xRe[j], xIm[j], pf, true, colNorms[j], K.ceiling);
                if (rescaleNeeded(s.scale))
                    for (int k = 0; k <= ki; ++k) {
                        xRe[k] *= s.scale;
                        xIm[k] *= s.scale;
                    }
                xRe[j] = s.x1r;
                xIm[j] = s.x1i;
                for (int k = 0; k < j; ++k) {
                    xRe[k] = xRe[k] - s.x1r * t(k, j);
                    xIm[k] = xIm[k] - s.x1i * t(k, j);
                }
                j -= 1;
            }
        }
        if (ki >= 2) {
            backTransform(ki - 1, xRe, ki - 2);
            backTransform(ki, xIm, ki - 2);
        } else {
            for (int r = 0; r < n; ++r) {
                v(r, 0) = xRe[0] * v(r, 0);
                v(r, 1) = xIm[1] * v(r, 1);
            }
        }
        T cm = T(0);
        for (int r = 0; r < n; ++r) cm = std::fmax(cm, std::fabs(v(r, ki - 1)) + std::fabs(v(r, ki)));
        if (cm <= Consts<T>::eps) return qelErrNoConvergence;
        const T rc = T(1) / cm;
        for (int r = 0; r < n; ++r) {
            v(r, ki - 1) *= rc;
            v(r, ki) *= rc;
        }
        ki -= 2;
    }
    return qelOk;
}

// ---- second vector set --------------------------------------------------------


// The second set, ascending. Its solves carry the first set's growth guard
// (single-matrix engine) or none (array engine); a vector whose unguarded
// solution overflows is solved again with the power-of-two guard.
template <class T, SchurPolicy P = kSingle<T>>
QelResult secondSet(const T* Tm, T* V, int n, const T* colNorms, T* xRe, T* xIm, const VecConsts<T>& K) {
    auto t = [&](int r, int c) -> T { return Tm[r + std::ptrdiff_t(c) * n]; };
    auto v = [&](int r, int c) -> T& { return V[r + std::ptrdiff_t(c) * n]; };
    constexpr T tiny = Consts<T>::tiny;
    constexpr bool guard = !P.arrayPasses;
    auto backTransform = [&](int col, const T* x, int from) { backTransformColumn(V, n, col, x, from, n); };
    auto sumCol = [&](int col, const T* x, int from, int to) {  // sum over k = from .. to-1 of T(k, col) x[k]
        T s = T(0);
        for (int k = from; k < to; ++k) s += t(k, col) * x[k];
        return s;
    };
    auto sumDown = [&](int j, const T* x, int from) { return sumCol(j, x, from, j); };
    auto finiteFrom = [&](const T* x, int from) {
        for (int k = from; k < n; ++k)
            if (!std::isfinite(x[k])) return false;
        return true;
    };
    // Solution of the real vector at ki into xRe (ki .. n-1); false for a stop.
    auto solveReal = [&](int ki, T lr, T pf, bool pow2) {
        auto fix = [&](Solved<T>& s, T beta) {
            if (pow2) growthGuardPow2(s, beta, K.ceiling);
        };
        xRe[ki] = T(1);
        for (int k = ki + 1; k < n; ++k) xRe[k] = negate(t(ki, k), P.zeroMinus || P.zeroMinusPass);
        for (int j = ki + 1; j < n;) {
            if (j < n - 1 && std::fabs(t(j + 1, j)) > tiny) {
                xRe[j] = xRe[j] - sumDown(j, xRe, ki + 1);
                xRe[j + 1] = xRe[j + 1] - sumCol(j + 1, xRe, ki + 1, j);  // stops below row j
                const T c[4] = {t(j, j) - lr, t(j, j + 1), t(j + 1, j), t(j + 1, j + 1) - lr};
                const T beta = std::fmax(colNorms[j], colNorms[j + 1]);
                Solved<T> s;
                if (!solveReal2(c, xRe[j], xRe[j + 1], pf, guard, beta, K.ceiling, s)) return false;
                fix(s, beta);
                if (rescaleNeeded(s.scale))
                    for (int k = ki; k < n; ++k) xRe[k] *= s.scale;
                xRe[j] = s.x1r;
                xRe[j + 1] = s.x2r;
                j += 2;
            } else {
                xRe[j] = xRe[j] - sumDown(j, xRe, ki + 1);
                Solved<T> s = solveReal1(t(j, j), lr, xRe[j], pf, guard, colNorms[j], K.ceiling);
                fix(s, colNorms[j]);
                if (rescaleNeeded(s.scale))
                    for (int k = ki; k < n; ++k) xRe[k] *= s.scale;
                xRe[j] = s.x1r;
                j += 1;
            }
        }
        return true;
    };
    // Solution of the pair at ki, ki+1 into xRe, xIm (ki .. n-1).
    auto solvePair = [&](int ki, T lr, T li, T pf, bool pow2) {
        // the power-of-two guard, then the partial solution rescaled with it
        auto settle = [&](Solved<T>& s, T beta) {
            if (pow2) growthGuardPow2(s, beta, K.ceiling);
            if (rescaleNeeded(s.scale))
                for (int k = ki; k < n; ++k) {
                    xRe[k] *= s.scale;
                    xIm[k] *= s.scale;
                }
        };
        if (std::fabs(t(ki, ki + 1)) >= std::fabs(t(ki + 1, ki))) {
            xRe[ki] = li / t(ki, ki + 1);
            xIm[ki + 1] = T(1);
        } else {
            xRe[ki] = T(1);
            xIm[ki + 1] = -li / t(ki + 1, ki);
        }
        xRe[ki + 1] = T(0);
        xIm[ki] = T(0);
        for (int k = ki + 2; k < n; ++k) {
            xRe[k] = negate(xRe[ki], P.zeroMinus || P.zeroMinusPass) * t(ki, k);
            xIm[k] = negate(xIm[ki + 1], P.zeroMinus || P.zeroMinusPass) * t(ki + 1, k);
        }
        for (int j = ki + 2; j < n;) {
            if (j < n - 1 && std::fabs(t(j + 1, j)) > tiny) {
                xRe[j] = xRe[j] - sumDown(j, xRe, ki + 2);
                xIm[j] = xIm[j] - sumDown(j, xIm, ki + 2);
                xRe[j + 1] = xRe[j + 1] - sumCol(j + 1, xRe, ki + 2, j);
                xIm[j + 1] = xIm[j + 1] - sumCol(j + 1, xIm, ki + 2, j);
                const T c[4] = {t(j, j) - lr, t(j, j + 1), t(j + 1, j), t(j + 1, j + 1) - lr};
                const T beta = std::fmax(colNorms[j], colNorms[j + 1]);
                Solved<T> s;
                if (!solveComplex2<T, P.zeroMinus>(c, -li, xRe[j], xIm[j], xRe[j + 1], xIm[j + 1], pf, guard, beta,
                                                   K.ceiling, s,
                                   !P.arrayPasses))
                    return false;
                settle(s, beta);
                xRe[j] = s.x1r;
                xIm[j] = s.x1i;
                xRe[j + 1] = s.x2r;
                xIm[j + 1] = s.x2i;
                j += 2;
            } else {
                xRe[j] = xRe[j] - sumDown(j, xRe, ki + 2);
                xIm[j] = xIm[j] - sumDown(j, xIm, ki + 2);
                Solved<T> s =
                    solveComplex1<T, P.zeroMinus>(t(j, j), lr, -li, xRe[j], xIm[j], pf, guard, colNorms[j], K.ceiling);
                settle(s, colNorms[j]);
                xRe[j] = s.x1r;
                xIm[j] = s.x1i;
                j += 1;
            }
        }
        return true;
    };
    int ki = 0;
    while (ki <= n - 1) {
        const bool pair = ki < n - 1 && std::fabs(t(ki + 1, ki)) > tiny;
        const T lr = t(ki, ki);
        const T li = pair ? std::sqrt(std::fabs(t(ki + 1, ki))) * std::sqrt(std::fabs(t(ki, ki + 1))) : T(0);
        const T pf = pivotFloorOf(lr, li, K.floorDefl);
        if (!pair) {
            if (!solveReal(ki, lr, pf, false)) return qelErrSmallPivot;
            if (!guard && !finiteFrom(xRe, ki) && !solveReal(ki, lr, pf, true)) return qelErrSmallPivot;
            if (ki < n - 1) backTransform(ki, xRe, ki + 1);
            T cm = T(0);
            for (int r = 0; r < n; ++r) cm = std::fmax(cm, std::fabs(v(r, ki)));
            if (cm > tiny) {
                const T rc = T(1) / cm;
                for (int r = 0; r < n; ++r) v(r, ki) *= rc;
            }
            ki += 1;
            continue;
        }
        if (!solvePair(ki, lr, li, pf, false)) return qelErrSmallPivot;
        if (!guard && !(finiteFrom(xRe, ki) && finiteFrom(xIm, ki)) && !solvePair(ki, lr, li, pf, true))
            return qelErrSmallPivot;
        if (ki < n - 2) {
            backTransform(ki, xRe, ki + 2);
            backTransform(ki + 1, xIm, ki + 2);
        } else {
            for (int r = 0; r < n; ++r) {
                v(r, ki) = xRe[ki] * v(r, ki);
                v(r, ki + 1) = xIm[ki + 1] * v(r, ki + 1);
            }
        }
        T cm = T(0);
        for (int r = 0; r < n; ++r) cm = std::fmax(cm, std::fabs(v(r, ki)) + std::fabs(v(r, ki + 1)));
        if (cm > tiny) {
            const T rc = T(1) / cm;
            for (int r = 0; r < n; ++r) {
                v(r, ki) *= rc;
                v(r, ki + 1) *= rc;
            }
        }
        ki += 2;
    }
    return qelOk;
}

// ---- normalisation ------------------------------------------------------------

// Sum of squares of the columns [c, c+width) of V; when it leaves the normal
// range for a nonzero finite column, the columns are first rescaled by a
// power of two.
template <class T>
T columnSquares(T* V, int n, int c, int width) {
    auto sq = [&] {
        T q = T(0);
        for (int w = 0; w < width; ++w) {
            T s = T(0);
            for (int r = 0; r < n; ++r) s += V[r + std::ptrdiff_t(c + w) * n] * V[r + std::ptrdiff_t(c + w) * n];
            q = w == 0 ? s : q + s;
        }
        return q;
    };
    const T q = sq();
    // A real column whose sum is at most tinyValue would be left unnormalised:
    // it is rescaled too unless it is zero.
    const bool plain = width == 1 ? q > Consts<T>::tiny && q <= std::numeric_limits<T>::max() : squareInRange(q);
    if (plain || std::isnan(q)) return q;
    T mx = T(0);
    for (int w = 0; w < width; ++w)
        for (int r = 0; r < n; ++r) mx = std::fmax(mx, std::fabs(V[r + std::ptrdiff_t(c + w) * n]));
    if (mx == T(0) || !(mx <= std::numeric_limits<T>::max())) return q;
    T down, up;
    scalePair(mx, down, up);
    for (int w = 0; w < width; ++w)
        for (int r = 0; r < n; ++r) V[r + std::ptrdiff_t(c + w) * n] *= down;
    return sq();
}

// zeroMinus: the sign rule of a pair negates as 0 - x (a zero sine gives +0).
template <class T, bool zeroMinus = false>
void normaliseSet(T* V, int n, const T* im) {
    auto v = [&](int r, int c) -> T& { return V[r + std::ptrdiff_t(c) * n]; };
    int k = 0;
    while (k < n) {
        if (double(std::fabs(im[k])) < double(Consts<T>::tiny) || k + 1 >= n) {
            const T q = columnSquares(V, n, k, 1);
            if (q > Consts<T>::tiny) {
                const T s = rsqrtNewtonNorm(q);
                for (int r = 0; r < n; ++r) v(r, k) = s * v(r, k);
            }
            k += 1;
            continue;
        }
        const T q = columnSquares(V, n, k, 2);
        if (q == T(0)) {  // a vanished pair is left as it is
            k += 2;
            continue;
        }
        const T s = rsqrtNewtonNorm(q);
        for (int r = 0; r < n; ++r) {
            v(r, k) *= s;
            v(r, k + 1) *= s;
        }
        int p = 0;
        T best = T(0);
        for (int r = 0; r < n; ++r) {
            const T m = v(r, k) * v(r, k) + v(r, k + 1) * v(r, k + 1);
            if (m > best) {
                best = m;
                p = r;
            }
        }
        const T a = v(p, k), b = v(p, k + 1);
        const T rho = std::sqrt(a * a + b * b);
        T cs = a / rho, sn = b / rho;
        if (std::fabs(b) < std::fabs(a) && cs < T(0)) {
            cs = zeroMinus ? T(0) - cs : -cs;
            sn = zeroMinus ? T(0) - sn : -sn;
        }
        for (int r = 0; r < n; ++r) {
            const T x = v(r, k), y = v(r, k + 1);
            v(r, k) = x * cs + y * sn;
            v(r, k + 1) = cs * y - sn * x;
        }
        k += 2;
    }
}

}  // namespace qel::ge
