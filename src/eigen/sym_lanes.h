// Lane kernels of the symmetric eigen arrays with unit element strides,
// orders 3 to 6: a group of matrices at once, one per register lane, each
// lane performing exactly its own matrix's sequence of the one-matrix array
// kernels (reduction, sweeps, product test, sort). The sweeps run in the
// top-down direction on every lane: a bottom-up matrix is held mirrored
// (row and column j as n-1-j), where its sweeps are the same operations.
// Lanes whose matrix is isolated or split wait masked.
//
// A lane whose matrix would take a rescaled step, fails, meets NaN or
// infinity, or lies near the product test's bound is marked in the group's
// result; the walk below hands that matrix to the one-matrix kernel in its
// turn, so statuses, residues and the scratch left behind stay those of the
// one-matrix kernels.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "fixed_orders.h"
#include "lane_groups.h"
#include "qelm.h"
#include "simd.h"

namespace qel::sym {

// One group of a register width: the matrices at src[l] (rows srcRowStride
// bytes apart, adjacent elements), l < the width's lanes. The values of the
// lanes go to stage (order per lane, lane after lane), with vectors their
// eigenvector matrices to vecStage (order*order per lane, row-major); lastB,
// when not null, receives the last lane's working matrix. Returns the lanes
// (bit l) whose results are not valid and need the one-matrix kernel. The
// AVX2 groups may be called only where simd::useAvx2().
#define QEL_SYM_LANE_GROUPS(W, T)                                                                                \
    unsigned valuesGroup##W(const T* const* src, std::ptrdiff_t srcRowStride, int order, T* stage, T* lastB);   \
    unsigned vectorsGroup##W(const T* const* src, std::ptrdiff_t srcRowStride, int order, T* stage, T* vecStage, \
                             T* lastB, bool rightInDouble);
QEL_SYM_LANE_GROUPS(Sse, float)
QEL_SYM_LANE_GROUPS(Sse, double)
QEL_SYM_LANE_GROUPS(Avx2, float)
QEL_SYM_LANE_GROUPS(Avx2, double)
#undef QEL_SYM_LANE_GROUPS

// Registers per group: two, whose chains of square roots and divisions
// overlap. Matrices per group: that many registers' lanes of T; the
// eigenvector lanes compute in double, so their 32f groups hold as many
// matrices as 64f ones.
template <class T, bool Vectors>
inline constexpr int kTwins = 2;
template <class T, bool Vectors>
inline constexpr int kGroupSse = kTwins<T, Vectors> * (Vectors ? 2 : 16 / int(sizeof(T)));
template <class T, bool Vectors>
inline constexpr int kGroupAvx2 = kTwins<T, Vectors> * (Vectors ? 4 : 32 / int(sizeof(T)));

namespace lanes {

inline simd::Span bytesOf(const void* p, std::size_t n) {
    const auto lo = reinterpret_cast<std::uintptr_t>(p);
    return {lo, lo + n};
}

template <int N, class T, class M>
simd::Span matrixSpan(const M& m) {
    return simd::spanOf(m.base, m.rowStride, N, N * std::ptrdiff_t(sizeof(T)));
}

// Whether objects [k, k + s) may go side by side: no object's writes (its
// values, its vectors) meet what another object reads or writes, the shared
// buffer meets nothing of theirs, and no values meet a source. In place
// (vectors over their own source) is as one after another.
template <int N, class T, class Src, class Dst>
bool groupSafe(const Src& src, const Dst* vec, const T* buffer, const T* values, int k, int s) {
    constexpr bool kVec = !std::is_void_v<Dst>;
    constexpr int kMax = 16;
    simd::Span r[kMax], w[kMax];
    simd::Span hull{~std::uintptr_t(0), 0};
    for (int l = 0; l < s; ++l) {
        r[l] = matrixSpan<N, T>(src.object(k + l));
        if constexpr (kVec) {
            w[l] = matrixSpan<N, T>(vec->object(k + l));
            hull.lo = std::min(hull.lo, w[l].lo);
            hull.hi = std::max(hull.hi, w[l].hi);
        }
        hull.lo = std::min(hull.lo, r[l].lo);
        hull.hi = std::max(hull.hi, r[l].hi);
    }
    const simd::Span vals = bytesOf(values + std::ptrdiff_t(k) * N, std::size_t(s) * N * sizeof(T));
    const simd::Span buf = bytesOf(buffer, std::size_t(N) * N * sizeof(T));
    if (simd::meet(vals, buf)) return false;
    if (simd::meet(hull, vals) || simd::meet(hull, buf)) {
        for (int l = 0; l < s; ++l) {
            if (simd::meet(r[l], vals) || simd::meet(r[l], buf)) return false;
            if constexpr (kVec)
                if (simd::meet(w[l], vals) || simd::meet(w[l], buf)) return false;
        }
    }
    if constexpr (kVec) return simd::sideBySide(s, w, r);
    return true;
}

// Strided arrays whose sources, vectors, values and buffer lie apart as
// wholes (vector matrices apart from each other): every group is safe.
template <int N, class T, class Src, class Dst>
bool arraysApart(const Src& src, const Dst* vec, const T* buffer, const T* values, int count) {
    const auto whole = [&](const auto& a) {
        simd::Span one = matrixSpan<N, T>(a.object(0));
        return simd::Span{one.lo, matrixSpan<N, T>(a.object(count - 1)).hi};
    };
    const simd::Span s = whole(src), vals = bytesOf(values, std::size_t(count) * N * sizeof(T)),
                     buf = bytesOf(buffer, std::size_t(N) * N * sizeof(T));
    if (simd::meet(s, vals) || simd::meet(s, buf) || simd::meet(vals, buf)) return false;
    if constexpr (!std::is_void_v<Dst>) {
        const simd::Span one = matrixSpan<N, T>(vec->object(0));
        if (std::ptrdiff_t(one.hi - one.lo) > vec->objStride) return false;
        const simd::Span v = whole(*vec);
        if (simd::meet(v, s) || simd::meet(v, vals) || simd::meet(v, buf)) return false;
    }
    return true;
}

}  // namespace lanes

// The objects [0, count) of dense array views in order, as the one-matrix
// array kernel runs them: groups of the AVX2 width where it is taken, then
// of the SSE width, then one at a time; one(k) is the one-matrix kernel on
// object k. vec is null for the eigenvalue arrays.
template <int N, class T, class Src, class Dst, class One>
QelResult laneArray(const Src& src, const Dst* vec, T* buffer, T* values, int count, bool rightInDouble,
                    const One& one) {
    constexpr bool kVec = !std::is_void_v<Dst>;
    alignas(64) T lastB[N * N];
    bool lastByLanes = false;
    QelResult st = qelOk;
    int k = 0;
    const auto alone = [&](int q) {
        lastByLanes = false;
        st = one(q);
        return st == qelOk;
    };
    if (count <= 0) return qelOk;
    const std::ptrdiff_t srs = src.object(0).rowStride;
    bool apart = false;
    if constexpr (requires { src.objStride; }) apart = lanes::arraysApart<N>(src, vec, buffer, values, count);
    const auto width = [&]<int L>(std::integral_constant<int, L>, auto group) {
        while (count - k >= L) {
            const bool safe = apart || lanes::groupSafe<N>(src, vec, buffer, values, k, L);
            if (!safe) {
                for (const int end = k + L; k < end; ++k)
                    if (!alone(k)) return false;
                continue;
            }
            const T* sp[L];
            for (int l = 0; l < L; ++l) sp[l] = src.object(k + l).base;
            alignas(64) T stage[L * N];
            alignas(64) T vecStage[std::is_void_v<Dst> ? 1 : L * N * N];
            const unsigned bad = group(sp, srs, stage, vecStage, k + L == count ? lastB : nullptr);
            for (int l = 0; l < L; ++l, ++k) {
                if (bad >> l & 1) {
                    if (!alone(k)) return false;
                    continue;
                }
                std::memcpy(values + std::ptrdiff_t(k) * N, stage + l * N, N * sizeof(T));
                if constexpr (kVec) {
                    const auto v = vec->object(k);
                    for (int i = 0; i < N; ++i) std::memcpy(v.row(i), vecStage + (l * N + i) * N, N * sizeof(T));
                }
                lastByLanes = true;
            }
        }
        return true;
    };
    const auto groupOf = [&](auto valuesGroup, auto vectorsGroup) {
        return [=](const T* const* sp, std::ptrdiff_t rs, T* stage, T* vecStage, T* lb) {
            if constexpr (kVec) return vectorsGroup(sp, rs, N, stage, vecStage, lb, rightInDouble);
            else return valuesGroup(sp, rs, N, stage, lb);
        };
    };
    auto avx2 = groupOf([](auto... a) { return valuesGroupAvx2(a...); },
                        [](auto... a) { return vectorsGroupAvx2(a...); });
    auto sse = groupOf([](auto... a) { return valuesGroupSse(a...); }, [](auto... a) { return vectorsGroupSse(a...); });
    if (simd::useAvx2() && !width(std::integral_constant<int, kGroupAvx2<T, kVec>>{}, avx2)) return st;
    if (!width(std::integral_constant<int, kGroupSse<T, kVec>>{}, sse)) return st;
    for (; k < count; ++k)
        if (!alone(k)) return st;
    if (lastByLanes) std::memcpy(buffer, lastB, sizeof lastB);
    return st;
}

}  // namespace qel::sym
