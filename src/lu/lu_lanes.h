// The fixed-size LU paths of orders 3 to 6 on lanes: V::kCount matrices (or
// systems) at once, one per lane, each lane with exactly the operations of
// luFixed and solveFixed for its own matrix. The data-dependent steps become
// per-lane selections: the pivot search keeps a running maximum and position
// per lane (a later row only when strictly greater, so the earliest of equal
// maxima; NaN never), the row exchange is a blend, and the singular test a
// mask. 32f magnitudes are compared in double, lane by lane, as luFixed does.
//
// Included by the SSE units and by lu_avx2.cpp; the unnamed namespace keeps
// each unit's instantiations its own. Unit element strides throughout.
#pragma once
#include <cstddef>

#include "simd.h"

namespace qel::lu {

// The AVX2 instantiations (lu_avx2.cpp), called only where simd::useAvx2()
// holds; arguments and results as luGroups / solveSharedGroups /
// solveEachGroups below with 32 / sizeof(T) matrices per group.
template <class T, int N>
int luGroupsAvx2(const T* const* src, std::ptrdiff_t srcRowStride, T* const* dst, std::ptrdiff_t dstRowStride,
                 int* pivots, int groups);
template <class T, int N>
void solveSharedGroupsAvx2(const T* lf, const T* rcp, const int* p, const T* const* b, T* const* x, int groups);
template <class T, int N>
void solveEachGroupsAvx2(const T* const* f, std::ptrdiff_t fRowStride, const int* pivots, const T* const* b,
                         T* const* x, int groups);

namespace {

template <class T>
inline T* laneRow(T* base, std::ptrdiff_t rowStride, int r) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(base) + r * rowStride);
}
template <class T>
inline const T* laneRow(const T* base, std::ptrdiff_t rowStride, int r) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) + r * rowStride);
}

// G groups at once (independent chains for the processor to overlap):
// matrix l from src[l] into dst[l] (rows of N adjacent elements, destination
// rows apart), pivot entries at pivots + l * N, l < G * kCount. Returns
// G * kCount when every matrix succeeded, all written; else the first
// failing matrix f, with the matrices before it written completely and
// nothing of the others.
template <class V, int N, int G>
int luGroupsAtOnce(const typename V::Elem* const* src, std::ptrdiff_t srcRowStride, typename V::Elem* const* dst,
                   std::ptrdiff_t dstRowStride, int* pivots) {
    using T = typename V::Elem;
    using Wide = simd::Wide<V>;
    constexpr int L = V::kCount;
    constexpr double kMin = sizeof(T) == 4 ? 0x1p-125 : 0x1p-1021;
    // w in logical row order, q[i] the physical row of logical row i.
    V w[G][N][N], q[G][N];
    using M = decltype(V() < V());
    M failed[G];
    QEL_UNROLL
    for (int g = 0; g < G; ++g) {
        simd::loadRows<N, N>(src + g * L, srcRowStride, w[g]);
        QEL_UNROLL
        for (int i = 0; i < N; ++i) q[g][i] = V(T(i));
        const V none = simd::zero<T, typename V::Width>();
        failed[g] = none < none;
    }
    QEL_UNROLL
    for (int j = 0; j + 1 < N; ++j) {
        V b[G];
        QEL_UNROLL
        for (int g = 0; g < G; ++g) {
            // The running maximum of the magnitudes in double (32f widened
            // exactly, in two halves), a later row only when strictly greater.
            b[g] = V(T(j));
            if constexpr (sizeof(T) == 4) {
                Wide mlo, mhi;
                simd::widen(abs(w[g][j][j]), mlo, mhi);
                QEL_UNROLL
                for (int k = j + 1; k < N; ++k) {
                    Wide vlo, vhi;
                    simd::widen(abs(w[g][k][j]), vlo, vhi);
                    const auto glo = vlo > mlo, ghi = vhi > mhi;
                    mlo = select(glo, vlo, mlo);
                    mhi = select(ghi, vhi, mhi);
                    b[g] = select(simd::narrow(glo, ghi), V(T(k)), b[g]);
                }
                failed[g] = failed[g] | simd::narrow(mlo < Wide(kMin), mhi < Wide(kMin));
            } else {
                V m = abs(w[g][j][j]);
                QEL_UNROLL
                for (int k = j + 1; k < N; ++k) {
                    const V v = abs(w[g][k][j]);
                    const auto gt = v > m;
                    m = select(gt, v, m);
                    b[g] = select(gt, V(T(k)), b[g]);
                }
                failed[g] = failed[g] | (m < V(T(kMin)));
            }
        }
        // Column by column: the exchange of rows j and b as blends, then the
        // multipliers (column j) or the update of the rows below (columns
        // after j); each element gets the operations of luFixed.
        QEL_UNROLL
        for (int g = 0; g < G; ++g) {
            M at[N];
            QEL_UNROLL
            for (int k = j + 1; k < N; ++k) at[k] = b[g] == V(T(k));
            // Row j with rows j+1 .. N-1 of one column, 0 <= j <= N-2 from
            // the loop above: no row index is ever negative. g++ 12 loses
            // the lower bound of j here and warns of a subscript -1 into q;
            // the assumption states the bound.
            auto exchange = [&](auto&& rowOf) {
                if (j < 0) __builtin_unreachable();
                V& r0 = rowOf(j);
                const V old = r0;
                QEL_UNROLL
                for (int k = j + 1; k < N; ++k) {
                    V& rk = rowOf(k);
                    r0 = select(at[k], rk, r0);
                    rk = select(at[k], old, rk);
                }
            };
            exchange([&](int k) -> V& { return q[g][k]; });
            exchange([&](int k) -> V& { return w[g][k][j]; });
            const V pivot = w[g][j][j];
            if (j + 2 < N) {
                const V rcp = V(T(1)) / pivot;
                QEL_UNROLL
                for (int k = j + 1; k < N; ++k) w[g][k][j] = w[g][k][j] * rcp;
            } else {
                w[g][N - 1][j] = w[g][N - 1][j] / pivot;
            }
            QEL_UNROLL
            for (int c = 0; c < N; ++c) {
                if (c == j) continue;
                exchange([&](int k) -> V& { return w[g][k][c]; });
                if (c > j)
                    QEL_UNROLL
                    for (int k = j + 1; k < N; ++k) w[g][k][c] = w[g][k][c] - w[g][k][j] * w[g][j][c];
            }
        }
    }
    int done = G * L;
    QEL_UNROLL
    for (int g = G - 1; g >= 0; --g) {
        failed[g] = failed[g] | (abs(w[g][N - 1][N - 1]) < V(static_cast<T>(kMin)));
        if (const int bad = bits(failed[g]); bad != 0) done = g * L + __builtin_ctz(static_cast<unsigned>(bad));
    }
    QEL_UNROLL
    for (int g = 0; g < G; ++g) {
        const int lanes = done - g * L < L ? done - g * L : L;
        if (lanes <= 0) break;
        alignas(64) T qs[N][L];
        int phys[L][N];
        QEL_UNROLL
        for (int i = 0; i < N; ++i) q[g][i].store(qs[i]);
        int* pg = pivots + g * L * N;
        for (int l = 0; l < lanes; ++l)
            QEL_UNROLL
            for (int i = 0; i < N; ++i) pg[l * N + i] = phys[l][i] = static_cast<int>(qs[i][l]);
        T* const* dg = dst + g * L;
        if (lanes == L) {
            simd::storeRowsBy<N, N>(w[g], [&](int l, int i) { return laneRow(dg[l], dstRowStride, phys[l][i]); });
        } else {
            for (int l = 0; l < lanes; ++l)
                for (int i = 0; i < N; ++i) {
                    T* r = laneRow(dg[l], dstRowStride, phys[l][i]);
                    for (int c = 0; c < N; ++c) r[c] = w[g][i][c].lane(l);
                }
        }
    }
    return done;
}

// Groups in flight per step. One: two groups interleaved would be compiled
// apart, and where two NaNs meet in one product the compiler's operand order
// picks which comes through; with one instruction sequence for every group
// a matrix's bits do not depend on where it lies in the array.
template <class V, int N>
constexpr int kInFlight = 1;

// groups groups, pivot entries advancing N per matrix. Returns the matrices
// done: groups * kCount, or fewer at the first failing matrix (nothing of it
// or after it written).
template <class V, int N>
int luGroups(const typename V::Elem* const* src, std::ptrdiff_t srcRowStride, typename V::Elem* const* dst,
             std::ptrdiff_t dstRowStride, int* pivots, int groups) {
    constexpr int L = V::kCount, G = kInFlight<V, N>;
    int g = 0;
    QEL_EACH_GROUP
    for (; g + G <= groups; g += G) {
        const int done =
            luGroupsAtOnce<V, N, G>(src + g * L, srcRowStride, dst + g * L, dstRowStride, pivots + g * L * N);
        if (done < G * L) return g * L + done;
    }
    return groups * L;
}

// The substitutions of solveFixed on lanes: forward over in (the right-hand
// side in pivot order), each term subtracted on its own, the column-0 term
// last; then backward into out in descending columns, multiplying by r[i]
// (Recip) or dividing by the diagonal.
template <bool Recip, class V, int N>
inline void substituteLanes(const V (&u)[N][N], const V (&in)[N], const V* r, V (&out)[N]) {
    V y[N];
    y[0] = in[0];
    QEL_UNROLL
    for (int i = 1; i < N; ++i) {
        V v = in[i];
        QEL_UNROLL
        for (int c = 1; c < i; ++c) v = v - u[i][c] * y[c];
        y[i] = v - u[i][0] * y[0];
    }
    QEL_UNROLL
    for (int i = N - 1; i >= 0; --i) {
        V v = y[i];
        QEL_UNROLL
        for (int c = N - 1; c > i; --c) v = v - u[i][c] * out[c];
        if constexpr (Recip)
            out[i] = v * r[i];
        else
            out[i] = v / u[i][i];
    }
}

// One factor for every lane: lf its logical rows (lf[i * N + c], the element
// in column c of physical row p[i]), rcp the reciprocals of its diagonal;
// vector l of each group from b[l] to x[l], read whole before the writes.
template <class V, int N>
void solveSharedGroups(const typename V::Elem* lf, const typename V::Elem* rcp, const int* p,
                       const typename V::Elem* const* b, typename V::Elem* const* x, int groups) {
    constexpr int L = V::kCount;
    V f[N][N], r[N];
    QEL_UNROLL
    for (int i = 0; i < N; ++i) {
        r[i] = V(rcp[i]);
        QEL_UNROLL
        for (int c = 0; c < N; ++c) f[i][c] = V(lf[i * N + c]);
    }
    QEL_EACH_GROUP
    for (int g = 0; g < groups; ++g) {
        V in[1][N], out[1][N], pb[N];
        simd::loadRows<1, N>(b + g * L, 0, in);
        QEL_UNROLL
        for (int i = 0; i < N; ++i) pb[i] = in[0][p[i]];
        substituteLanes<true>(f, pb, r, out[0]);
        simd::storeRows<1, N>(out, x + g * L, 0);
    }
}

// A factor per lane: system l of each group with the factor at f[l] (rows
// fRowStride bytes apart), its pivot entries at pivots + l * N, b[l], x[l];
// divides by the diagonal.
template <class V, int N>
void solveEachGroups(const typename V::Elem* const* f, std::ptrdiff_t fRowStride, const int* pivots,
                     const typename V::Elem* const* b, typename V::Elem* const* x, int groups) {
    constexpr int L = V::kCount;
    QEL_EACH_GROUP
    for (int g = 0; g < groups; ++g) {
        const int* p = pivots + g * L * N;
        const auto* const* fg = f + g * L;
        const auto* const* bg = b + g * L;
        V u[N][N], out[1][N], in[N];
        simd::loadRowsBy<N, N>([&](int l, int i) { return laneRow(fg[l], fRowStride, p[l * N + i]); }, u);
        QEL_UNROLL
        for (int i = 0; i < N; ++i) in[i] = V::gather([&](int l) { return bg[l][p[l * N + i]]; });
        substituteLanes<false, V, N>(u, in, nullptr, out[0]);
        simd::storeRows<1, N>(out, x + g * L, 0);
    }
}

}  // namespace
}  // namespace qel::lu
