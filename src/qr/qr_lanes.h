// The square QR paths of orders 3 to 6 on lanes: V::kCount matrices (or
// vectors) at once, one per register lane, each lane with exactly the
// operations of the one-matrix kernels (reduceFrom, solveFixed) for its own
// matrix, in their order. A lane whose matrix would take a rescaled step (a
// sum of squares or a t out of range; a c or an x out of range in a solve)
// or fail (a column under the bound) is not stored: the one-matrix kernel
// then gives it today's bits, residues and status.
//
// Included by qr_calls.cpp (SSE) and qr_avx2.cpp; the unnamed namespace
// keeps each unit's instantiations its own. Unit element strides throughout.
#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

#include "fixed_orders.h"
#include "lane_groups.h"
#include "qr_decomp.h"
#include "qr_solve.h"
#include "simd.h"

namespace qel::qr {

// The AVX2 instantiations (qr_avx2.cpp), called only where simd::useAvx2()
// holds; arguments and results as decompGroup / solveGroup below with
// 32 / sizeof(T) lanes.
template <class T, int N>
int decompGroupAvx2(const T* const* src, std::ptrdiff_t srcRowStride, T* const* dst, std::ptrdiff_t dstRowStride);
template <class T, int N, QrSolvePolicy P>
unsigned solveGroupAvx2(const T* const* f, std::ptrdiff_t fRowStride, const T* const* b, T* const* x);
template <class T, int N, QrSolvePolicy P>
unsigned solveSharedGroupAvx2(const T* f, std::ptrdiff_t fRowStride, const T* coef, const T* const* b,
                              T* const* x);

namespace {

template <class V>
using MaskOf = decltype(V() < V());

// Infinite or NaN, lane by lane (outOfRange).
template <class V>
inline MaskOf<V> outOfRangeLanes(V v) {
    using T = typename V::Elem;
    return ~(abs(v) <= V(std::numeric_limits<T>::max()));
}

// ---- decomposition --------------------------------------------------------------

// Groups of lanes reduced side by side per step: two for 64f up to order 4,
// whose chains of square roots and divisions then overlap (larger orders
// would only spill). A lane holding a NaN or an infinity never stores, so
// where two NaNs would meet, the one-matrix kernel decides.
template <class T, int N>
inline constexpr int kDecompGroups = sizeof(T) == 8 && N <= 4 ? 2 : 1;

// The matrices at src[l] into dst[l] (rows of N adjacent elements, row
// strides in bytes), l < G * V::kCount. Returns G * kCount when every matrix
// was reduced on the plain path and stored; else the first matrix that
// failed or would take a rescaled step, those before it stored and nothing
// of the others.
template <class V, int N, int G = kDecompGroups<typename V::Elem, N>>
int decompGroup(const typename V::Elem* const* src, std::ptrdiff_t srcRowStride, typename V::Elem* const* dst,
                std::ptrdiff_t dstRowStride) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    V a[G][N][N];
    QEL_UNROLL
    for (int q = 0; q < G; ++q) simd::loadRows<N, N>(src + q * L, srcRowStride, a[q]);
    const V zero(T(0)), one(T(1)), minusTwo(T(-2)), eps(kEps<T>);
    MaskOf<V> bad[G];
    QEL_UNROLL
    for (int q = 0; q < G; ++q) bad[q] = zero < zero;
    unroll<N - 1>([&](auto J) {
        constexpr int j = J;
        V v[G][N], f[G];
        QEL_UNROLL
        for (int q = 0; q < G; ++q) {
            V s = zero;
            QEL_UNROLL
            for (int i = j; i < N; ++i) s = s + a[q][i][j] * a[q][i][j];
            bad[q] = bad[q] | (abs(s) < eps) | outOfRangeLanes(s);
            const V d = a[q][j][j], root = sqrt(s);
            const V alpha = select(d > zero, d + root, d + (zero - root));
            const V rcp = one / alpha;
            v[q][j] = one;
            QEL_UNROLL
            for (int k = j + 1; k < N; ++k) v[q][k] = a[q][k][j] * rcp;
            V c = one;
            QEL_UNROLL
            for (int k = j + 1; k < N; ++k) c = c + v[q][k] * v[q][k];
            f[q] = minusTwo / c;
        }
        QEL_UNROLL
        for (int q = 0; q < G; ++q) {
            QEL_UNROLL
            for (int l = j; l < N; ++l) {
                V g = a[q][j][l];
                QEL_UNROLL
                for (int m = j + 1; m < N; ++m) g = g + a[q][m][l] * v[q][m];
                const V t = g * f[q];
                bad[q] = bad[q] | outOfRangeLanes(t);
                QEL_UNROLL
                for (int m = j; m < N; ++m) a[q][m][l] = v[q][m] * t + a[q][m][l];
            }
            QEL_UNROLL
            for (int k = j + 1; k < N; ++k) a[q][k][j] = v[q][k];
        }
    });
    int done = G * L;
    for (int q = G - 1; q >= 0; --q)
        if (const int b = bits(bad[q]); b != 0) done = q * L + __builtin_ctz(static_cast<unsigned>(b));
    for (int q = 0; q < G && q * L < done; ++q) {
        T* const* dq = dst + q * L;
        if (done >= (q + 1) * L) {
            unroll<N>([&](auto I) {  // row by row: a whole-matrix store loop is not unrolled here
                const V(&row)[1][N] = reinterpret_cast<const V(&)[1][N]>(a[q][I]);
                simd::storeRowsBy<1, N>(row, [&](int l, int) {
                    return reinterpret_cast<T*>(reinterpret_cast<char*>(dq[l]) + I * dstRowStride);
                });
            });
            continue;
        }
        for (int l = 0; l < done - q * L; ++l)
            for (int i = 0; i < N; ++i) {
                T* r = reinterpret_cast<T*>(reinterpret_cast<char*>(dq[l]) + i * dstRowStride);
                for (int c = 0; c < N; ++c) r[c] = a[q][i][c].lane(l);
            }
    }
    return done;
}

// ---- solves ------------------------------------------------------------------

// Reflection j's -2 / h from the factor's column j (as solveFixed forms h),
// and whether some h is out of range.
template <class V, int N>
inline void reflectionCoefs(const V (&F)[N][N], V (&coef)[N - 1], MaskOf<V>& bad) {
    using T = typename V::Elem;
    unroll<N - 1>([&](auto J) {
        constexpr int j = J;
        V h;
        if constexpr (N == 3) {
            h = V(T(1));
            QEL_UNROLL
            for (int k = j + 1; k < N; ++k) h = h + F[k][j] * F[k][j];
        } else {
            h = F[N - 1][j] * F[N - 1][j] + V(T(1));
            QEL_UNROLL
            for (int k = j + 1; k < N - 1; ++k) h = h + F[k][j] * F[k][j];
        }
        coef[j] = V(T(-2)) / h;
        bad = bad | outOfRangeLanes(h);
    });
}

// solveFixed's plain path for the vectors b[l] into x[l] with factor F and
// coefficients coef. Returns the lanes not stored (bit l): those with an h
// or an x out of range, which the one-vector kernel solves.
template <class V, int N, QrSolvePolicy P>
unsigned solveLanes(const V (&F)[N][N], const V (&coef)[N - 1], MaskOf<V> bad, const typename V::Elem* const* b,
                    typename V::Elem* const* x) {
    constexpr int L = V::kCount;
    V in[1][N], out[1][N], t[N];
    simd::loadRows<1, N>(b, 0, in);
    V(&y)[N] = in[0];
    V(&xx)[N] = out[0];
    unroll<N - 1>([&](auto J) {
        constexpr int j = J;
        V g;
        if constexpr (N != 3 && P.lastRowFirst) {
            g = F[N - 1][j] * y[N - 1] + y[j];
            QEL_UNROLL
            for (int k = j + 1; k < N - 1; ++k) g = g + F[k][j] * y[k];
        } else {
            g = y[j];
            QEL_UNROLL
            for (int k = j + 1; k < N; ++k) g = g + F[k][j] * y[k];
        }
        if constexpr (N != 3 && (P.g0 == G0::Orders456 || (P.g0 == G0::Order6 && N == 6))) {
            if constexpr (j == 0) {
                V p[N];
                QEL_UNROLL
                for (int k = 1; k < N; ++k) p[k] = F[k][0] * y[k];
                if constexpr (N == 4) g = ((p[1] + p[2]) + p[3]) + y[0];
                if constexpr (N == 5) g = (((p[3] + p[4]) + y[0]) + p[1]) + p[2];
                if constexpr (N == 6) g = ((((p[5] + p[3]) + p[4]) + y[0]) + p[1]) + p[2];
            }
        }
        t[j] = coef[j] * g;
        QEL_UNROLL
        for (int i = j + 1; i < N; ++i) y[i] = F[i][j] * t[j] + y[i];
        if constexpr (j < N - 2) y[j] = y[j] + t[j];
    });
    xx[N - 1] = y[N - 1] / F[N - 1][N - 1];
    xx[N - 2] = ((y[N - 2] - F[N - 2][N - 1] * xx[N - 1]) + t[N - 2]) / F[N - 2][N - 2];
    unroll<N - 2>([&](auto I) {
        constexpr int i = N - 3 - I;
        V s = y[i];
        QEL_UNROLL
        for (int j = N - 1; j > i; --j) s = s - F[i][j] * xx[j];
        xx[i] = s / F[i][i];
    });
    QEL_UNROLL
    for (int i = 0; i < N; ++i) bad = bad | outOfRangeLanes(xx[i]);
    const unsigned redo = static_cast<unsigned>(bits(bad));
    if (redo != 0) {
        for (int l = 0; l < L; ++l)
            if (!(redo >> l & 1))
                for (int i = 0; i < N; ++i) x[l][i] = xx[i].lane(l);
        return redo;
    }
    simd::storeRowsBy<1, N>(out, [&](int l, int) { return x[l]; });
    return 0;
}

// A factor per lane: factor l at f[l] (rows fRowStride bytes apart).
template <class V, int N, QrSolvePolicy P>
unsigned solveGroup(const typename V::Elem* const* f, std::ptrdiff_t fRowStride, const typename V::Elem* const* b,
                    typename V::Elem* const* x) {
    V F[N][N], coef[N - 1];
    simd::loadRows<N, N>(f, fRowStride, F);
    const V zero(typename V::Elem(0));
    MaskOf<V> bad = zero < zero;
    reflectionCoefs<V, N>(F, coef, bad);
    return solveLanes<V, N, P>(F, coef, bad, b, x);
}

// One factor for every lane, with its coefficients (reflectionCoefs of the
// one factor, none out of range).
template <class V, int N, QrSolvePolicy P>
unsigned solveSharedGroup(const typename V::Elem* f, std::ptrdiff_t fRowStride, const typename V::Elem* coef,
                          const typename V::Elem* const* b, typename V::Elem* const* x) {
    using T = typename V::Elem;
    V F[N][N], C[N - 1];
    QEL_UNROLL
    for (int i = 0; i < N; ++i) {
        const T* r = reinterpret_cast<const T*>(reinterpret_cast<const char*>(f) + i * fRowStride);
        QEL_UNROLL
        for (int c = 0; c < N; ++c) F[i][c] = V(r[c]);
    }
    QEL_UNROLL
    for (int j = 0; j < N - 1; ++j) C[j] = V(coef[j]);
    const V zero(T(0));
    return solveLanes<V, N, P>(F, C, zero < zero, b, x);
}

// ---- the walk of an array ---------------------------------------------------

// What a lane step did with its S objects: the first `done` finished (the
// one after them, if any, needs the one-object kernel and may fail); of
// those, the lanes in `redo` were not stored and need the one-object kernel,
// which cannot fail for them.
struct LaneStep {
    int done;
    unsigned redo;
};

// Objects from k on in steps of s while a whole step remains: a step where
// safe(k, s) says its objects may go side by side (lane_groups.h), one(k),
// the one-object kernel, elsewhere; one() returns false to end the array.
// byLanes tells whether the last object finished was a lane's (one() sees
// it before it is cleared).
template <class Safe, class Step, class One>
bool laneRuns(int& k, int count, int s, Safe& safe, const Step& step, const One& one, bool& byLanes) {
    const auto alone = [&](int q) {
        const bool ok = one(q);
        byLanes = false;
        return ok;
    };
    while (count - k >= s) {
        if (!safe(k, s)) {
            for (const int end = k + s; k < end; ++k)
                if (!alone(k)) return false;
            continue;
        }
        const LaneStep r = step(k);
        for (int l = 0; l < r.done; ++l)
            if (r.redo >> l & 1) alone(k + l);
        if (r.done > 0) byLanes = !(r.redo >> (r.done - 1) & 1);
        k += r.done;
        if (r.done < s) {
            if (!alone(k)) return false;
            ++k;
        }
    }
    return true;
}

// The whole array in order: AVX2 steps where they are taken, then SSE
// steps, then one object at a time; a step takes G registers' lanes.
// step(k, width) runs one step of that width. False when one() ended the
// array.
template <class T, int G = 1, class Safe, class Step, class One>
bool laneArray(int count, Safe& safe, const Step& step, const One& one, bool& byLanes) {
    int k = 0;
    byLanes = false;
    if (simd::useAvx2() && !laneRuns(
                               k, count, G * 32 / int(sizeof(T)), safe,
                               [&](int f) { return step(f, simd::Avx2{}); }, one, byLanes))
        return false;
    if (!laneRuns(
            k, count, G * 16 / int(sizeof(T)), safe, [&](int f) { return step(f, simd::Sse{}); }, one, byLanes))
        return false;
    for (; k < count; ++k) {
        const bool ok = one(k);
        byLanes = false;
        if (!ok) return false;
    }
    return true;
}

// safe(k, s) of laneRuns from check(k, s): arrays at fixed object strides
// stand to each other the same way in every step of s objects, so the first
// answer for each of the two step sizes holds for all.
template <bool Uniform, class Check>
auto stepCheck(Check check) {
    if constexpr (Uniform) {
        return [check, known = std::array<int, 4>{}](int k, int s) mutable {
            for (int i = 0; i < 4; i += 2)
                if (known[std::size_t(i)] == s) return known[std::size_t(i) + 1] == 1;
            const bool ok = check(k, s);
            const std::size_t i = known[0] == 0 ? 0 : 2;
            known[i] = s;
            known[i + 1] = ok ? 1 : 0;
            return ok;
        };
    } else {
        return check;
    }
}
template <class A>
inline constexpr bool kStrided = requires(const A& a) { a.objStride; };

// ---- the arrays --------------------------------------------------------------

// Bytes of an N x N matrix with adjacent elements, and of a vector.
template <int N, class M>
simd::Span matrixSpan(const M& m) {
    return simd::spanOf(m.base, m.rowStride, N, N * std::ptrdiff_t(sizeof(*m.base)));
}
template <int N, class Vv>
simd::Span vectorSpan(const Vv& v) {
    return simd::spanOf(v.base, 0, 1, N * std::ptrdiff_t(sizeof(*v.base)));
}

// Pointer slots of a step: object k + l of view a, l < L.
template <int L, class A, class P>
void objectsAt(const A& a, int k, P (&p)[L]) {
    for (int l = 0; l < L; ++l) p[l] = a.object(k + l).base;
}

template <class T, class W>
using VecOf = simd::Vec<T, W>;

// Square order-N matrices [0, count) of dense array views, with the first
// failing one ending the array as decomposeArray does. A lane that finishes
// the array leaves in the buffer what the one-matrix kernel would: the last
// reflection's vector.
template <int N, class T, class S, class D>
QelResult decomposeLanes(const S& src, T* buffer, const D& dst, int count) {
    // what the one-matrix kernel leaves in the buffer after matrix k
    const auto bufferAfter = [&](int k) {
        for (int i = 0; i < N - 1; ++i) buffer[i] = T(1);
        buffer[N - 1] = dst.object(k).at(N - 1, N - 2);
    };
    QelResult st = qelOk;
    bool byLanes;
    const auto one = [&](int k) {
        if (byLanes) bufferAfter(k - 1);  // a matrix that fails at once leaves it
        st = decompose(src.object(k), buffer, dst.object(k), N, N);
        return st == qelOk;
    };
    auto safe = stepCheck<kStrided<S> && kStrided<D>>([&](int k, int s) {
        simd::Span w[2 * 32 / sizeof(T)], r[2 * 32 / sizeof(T)];
        for (int l = 0; l < s; ++l) {
            w[l] = matrixSpan<N>(dst.object(k + l));
            r[l] = matrixSpan<N>(src.object(k + l));
        }
        return simd::sideBySide(s, w, r);
    });
    const std::ptrdiff_t srs = src.object(0).rowStride, drs = dst.object(0).rowStride;
    const auto step = [&]<class W>(int k, W) {
        constexpr int L = kDecompGroups<T, N> * W::kBytes / int(sizeof(T));
        const T* sp[L];
        T* dp[L];
        objectsAt(src, k, sp);
        objectsAt(dst, k, dp);
        if constexpr (W::kBytes == 32)
            return LaneStep{decompGroupAvx2<T, N>(sp, srs, dp, drs), 0};
        else
            return LaneStep{decompGroup<VecOf<T, W>, N>(sp, srs, dp, drs), 0};
    };
    if (laneArray<T, kDecompGroups<T, N>>(count, safe, step, one, byLanes) && byLanes) bufferAfter(count - 1);
    return st;
}

// Square order-N solves of vectors [0, count): with a factor array f
// (Shared false) or one factor repeated (Shared true), policy P of the
// contiguous kernels.
template <int N, QrSolvePolicy P, bool Shared, class T, class F, class B, class X>
void solveLanesArray(const F& f, const B& b, const X& x, int count) {
    const auto one = [&](int k) {
        solveFixed<N, P, T>(f.object(k), b.object(k), x.object(k), std::false_type{});
        return true;
    };
    if (count <= 0) return;
    const auto f0 = f.object(0);
    T coef[N - 1];
    if constexpr (Shared) {
        // solveFixed's h of each reflection, once for every vector
        for (int j = 0; j < N - 1; ++j) {
            T h;
            if constexpr (N == 3) {
                h = T(1);
                for (int k = j + 1; k < N; ++k) h = h + f0.at(k, j) * f0.at(k, j);
            } else {
                h = f0.at(N - 1, j) * f0.at(N - 1, j) + T(1);
                for (int k = j + 1; k < N - 1; ++k) h = h + f0.at(k, j) * f0.at(k, j);
            }
            if (outOfRange(h)) {
                for (int k = 0; k < count; ++k) one(k);
                return;
            }
            coef[j] = T(-2) / h;
        }
    }
    const simd::Span shared = Shared ? matrixSpan<N>(f0) : simd::Span{0, 0};
    const auto check = [&](int k, int s) {
        simd::Span w[32 / sizeof(T)], r[32 / sizeof(T)], q[32 / sizeof(T)];
        for (int l = 0; l < s; ++l) {
            w[l] = vectorSpan<N>(x.object(k + l));
            r[l] = vectorSpan<N>(b.object(k + l));
            if constexpr (!Shared) q[l] = matrixSpan<N>(f.object(k + l));
        }
        return simd::sideBySide(s, w, r, Shared ? nullptr : q, shared);
    };
    // the one factor's place is fixed: uniform only while no solution meets it
    bool uniform = kStrided<B> && kStrided<X> && (Shared || kStrided<F>);
    if constexpr (Shared && kStrided<X>)
        uniform = uniform && !simd::meet(shared, simd::Span{vectorSpan<N>(x.object(0)).lo,
                                                            vectorSpan<N>(x.object(count - 1)).hi});
    auto uniformSafe = stepCheck<true>(check);
    auto safe = [&](int k, int s) { return uniform ? uniformSafe(k, s) : check(k, s); };
    const std::ptrdiff_t frs = f0.rowStride;
    const auto step = [&]<class W>(int k, W) {
        constexpr int L = W::kBytes / int(sizeof(T));
        const T* bp[L];
        T* xp[L];
        objectsAt(b, k, bp);
        objectsAt(x, k, xp);
        unsigned redo;
        if constexpr (Shared) {
            if constexpr (W::kBytes == 32)
                redo = solveSharedGroupAvx2<T, N, P>(f0.base, frs, coef, bp, xp);
            else
                redo = solveSharedGroup<VecOf<T, W>, N, P>(f0.base, frs, coef, bp, xp);
        } else {
            const T* fp[L];
            objectsAt(f, k, fp);
            if constexpr (W::kBytes == 32)
                redo = solveGroupAvx2<T, N, P>(fp, frs, bp, xp);
            else
                redo = solveGroup<VecOf<T, W>, N, P>(fp, frs, bp, xp);
        }
        return LaneStep{L, redo};
    };
    bool byLanes;
    laneArray<T>(count, safe, step, one, byLanes);
}

}  // namespace
}  // namespace qel::qr
