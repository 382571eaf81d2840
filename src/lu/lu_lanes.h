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

// One group: matrix l from src[l] into dst[l] (rows of N adjacent elements,
// destination rows apart), pivot entries at pivots + l * N. Returns kCount
// when every matrix succeeded, all written; else the first failing lane f,
// with lanes 0 .. f-1 written completely and nothing of the others.
template <class V, int N>
int luGroup(const typename V::Elem* const* src, std::ptrdiff_t srcRowStride, typename V::Elem* const* dst,
            std::ptrdiff_t dstRowStride, int* pivots) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    constexpr double kMin = sizeof(T) == 4 ? 0x1p-125 : 0x1p-1021;
    // w in logical row order, q[i] the physical row of logical row i.
    V w[N][N], q[N];
    simd::loadRows<N, N>(src, srcRowStride, w);
    for (int i = 0; i < N; ++i) q[i] = V(T(i));
    const V none = simd::zero<T, typename V::Width>();
    auto failed = none < none;
    for (int j = 0; j + 1 < N; ++j) {
        V m = abs(w[j][j]), b = V(T(j));
        for (int k = j + 1; k < N; ++k) {
            const V v = abs(w[k][j]);
            const auto gt = simd::inDouble([](auto x, auto y) { return x > y; }, v, m);
            m = select(gt, v, m);
            b = select(gt, V(T(k)), b);
        }
        V row[N];
        for (int c = 0; c < N; ++c) row[c] = w[j][c];
        const V qj = q[j];
        for (int k = j + 1; k < N; ++k) {
            const auto at = b == V(T(k));
            for (int c = 0; c < N; ++c) {
                w[j][c] = select(at, w[k][c], w[j][c]);
                w[k][c] = select(at, row[c], w[k][c]);
            }
            q[j] = select(at, q[k], q[j]);
            q[k] = select(at, qj, q[k]);
        }
        failed = failed | simd::inDouble([](auto x) { return x < decltype(x)(kMin); }, m);
        const V pivot = w[j][j];
        if (j + 2 < N) {
            const V rcp = V(T(1)) / pivot;
            for (int k = j + 1; k < N; ++k) w[k][j] = w[k][j] * rcp;
        } else {
            w[N - 1][j] = w[N - 1][j] / pivot;
        }
        for (int k = j + 1; k < N; ++k)
            for (int c = j + 1; c < N; ++c) w[k][c] = w[k][c] - w[k][j] * w[j][c];
    }
    failed = failed | (abs(w[N - 1][N - 1]) < V(static_cast<T>(kMin)));
    const int bad = bits(failed);
    const int done = bad == 0 ? L : __builtin_ctz(static_cast<unsigned>(bad));
    alignas(64) T qs[N][L];
    int phys[L][N];
    for (int i = 0; i < N; ++i) q[i].store(qs[i]);
    for (int l = 0; l < done; ++l)
        for (int i = 0; i < N; ++i) pivots[l * N + i] = phys[l][i] = static_cast<int>(qs[i][l]);
    if (done == L) {
        simd::storeRowsBy<N, N>(w, [&](int l, int i) { return laneRow(dst[l], dstRowStride, phys[l][i]); });
    } else {
        for (int l = 0; l < done; ++l)
            for (int i = 0; i < N; ++i) {
                T* r = laneRow(dst[l], dstRowStride, phys[l][i]);
                for (int c = 0; c < N; ++c) r[c] = w[i][c].lane(l);
            }
    }
    return done;
}

// groups groups one after another, pivot entries advancing N per matrix.
// Returns the matrices done: groups * kCount, or fewer at the first failing
// matrix (nothing of it or after it written).
template <class V, int N>
int luGroups(const typename V::Elem* const* src, std::ptrdiff_t srcRowStride, typename V::Elem* const* dst,
             std::ptrdiff_t dstRowStride, int* pivots, int groups) {
    constexpr int L = V::kCount;
    for (int g = 0; g < groups; ++g) {
        const int done = luGroup<V, N>(src + g * L, srcRowStride, dst + g * L, dstRowStride, pivots + g * L * N);
        if (done < L) return g * L + done;
    }
    return groups * L;
}

// One factor for every lane: lf its logical rows (lf[i * N + c], the element
// in column c of physical row p[i]), rcp the reciprocals of its diagonal;
// vector l of each group from b[l] to x[l], read whole before the writes.
template <class V, int N>
void solveSharedGroups(const typename V::Elem* lf, const typename V::Elem* rcp, const int* p,
                       const typename V::Elem* const* b, typename V::Elem* const* x, int groups) {
    constexpr int L = V::kCount;
    V f[N][N], r[N];
    for (int i = 0; i < N; ++i) {
        r[i] = V(rcp[i]);
        for (int c = 0; c < N; ++c) f[i][c] = V(lf[i * N + c]);
    }
    for (int g = 0; g < groups; ++g) {
        V in[1][N], out[1][N], y[N];
        simd::loadRows<1, N>(b + g * L, 0, in);
        y[0] = in[0][p[0]];
        for (int i = 1; i < N; ++i) {
            V v = in[0][p[i]];
            for (int c = 1; c < i; ++c) v = v - f[i][c] * y[c];
            y[i] = v - f[i][0] * y[0];
        }
        for (int i = N - 1; i >= 0; --i) {
            V v = y[i];
            for (int c = N - 1; c > i; --c) v = v - f[i][c] * out[0][c];
            out[0][i] = v * r[i];
        }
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
    for (int g = 0; g < groups; ++g) {
        const int* p = pivots + g * L * N;
        const auto* const* fg = f + g * L;
        const auto* const* bg = b + g * L;
        V u[N][N], out[1][N], y[N], in[N];
        simd::loadRowsBy<N, N>([&](int l, int i) { return laneRow(fg[l], fRowStride, p[l * N + i]); }, u);
        for (int i = 0; i < N; ++i) in[i] = V::gather([&](int l) { return bg[l][p[l * N + i]]; });
        y[0] = in[0];
        for (int i = 1; i < N; ++i) {
            V v = in[i];
            for (int c = 1; c < i; ++c) v = v - u[i][c] * y[c];
            y[i] = v - u[i][0] * y[0];
        }
        for (int i = N - 1; i >= 0; --i) {
            V v = y[i];
            for (int c = N - 1; c > i; --c) v = v - u[i][c] * out[0][c];
            out[0][i] = v / u[i][i];
        }
        simd::storeRows<1, N>(out, x + g * L, 0);
    }
}

}  // namespace
}  // namespace qel::lu
