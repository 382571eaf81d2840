// LU elimination with partial pivoting. Rows never move: p[i] names the
// physical row of logical row i, and physical row r of the destination holds
// the factor of source row r (multipliers before its pivot column, U from it
// on). Two eliminations share the pivot choice (earliest of equal largest
// magnitudes; a NaN never takes over and a NaN at the first position stays):
//   luGeneral   every order: copy into the destination, then eliminate there;
//               eps test (at or below) before the exchange, judged by the
//               scale rule (scale_rule.h, degree 1), and a pivot below the
//               fixed-size threshold refused at every scale; one reciprocal
//               per step. These are h9_ownqelmLUDecomp_m_{32f,64f}_{S,S2,P}_com,
//               by the views they are given.
//   luFixed<N>  orders 3 to 6: on a local working copy; the exchange made
//               before a strict test against 2^-125 / 2^-1021, a division in
//               the last step, and the destination written row by row as rows
//               become final (RowWrites) or whole after the last test.
//               Arrays of dense rows run it on lanes (lu_lanes.h,
//               luFixedArray), matrix for matrix the same operations.
#pragma once
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "fixed_orders.h"
#include "forms.h"
#include "lu/lu_lane_runs.h"
#include "lu/lu_lanes.h"
#include "qelm.h"
#include "scale_rule.h"

namespace qel::lu {

template <class T>
constexpr T kEps = sizeof(T) == 4 ? T(0x1p-23) : T(0x1p-52);
// Fixed-size pivot threshold; 32f magnitudes are widened (exactly) to double
// to be compared with it, which decides as a single-precision comparison.
template <class T>
constexpr double kFixedMin = sizeof(T) == 4 ? 0x1p-125 : 0x1p-1021;

// Element-by-element copy in row-major order.
template <class S, class D>
void copyRows(S src, D dst, int n) {
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) dst.at(r, c) = src.at(r, c);
}
// Rows of adjacent elements: long rows that do not overlap move as blocks.
template <class T>
void copyRows(MatDense<const T> src, MatDense<T> dst, int n) {
    constexpr int kBlockOver = sizeof(T) == 4 ? 24 : 12;
    const Off rowBytes = static_cast<Off>(n) * Off(sizeof(T));
    for (int r = 0; r < n; ++r) {
        const T* s = src.row(r);
        T* d = dst.row(r);
        const Off gap = reinterpret_cast<const char*>(d) - reinterpret_cast<const char*>(s);
        if (n > kBlockOver && (gap > rowBytes || gap < -rowBytes)) {
            std::memcpy(d, s, static_cast<std::size_t>(rowBytes));
        } else {
            for (int c = 0; c < n; ++c) d[c] = s[c];
        }
    }
}

template <class T, class S, class D>
QelResult luGeneral(S src, int* p, D dst, int n) {
    auto judge = scaleJudge<T>([&] { return largestMagnitude<T>(src, n, n); }, sameFirst(src, dst));
    const auto singular = [&](T m) {
        return m <= kEps<T> && (static_cast<double>(m) < kFixedMin<T> || judge.atOrBelow(m, kEps<T>, 1));
    };
    copyRows(src, dst, n);
    for (int i = 0; i < n; ++i) p[i] = i;
    for (int j = 0; j + 1 < n; ++j) {
        int b = j;
        T m = std::fabs(dst.at(p[j], j));
        for (int k = j + 1; k < n; ++k) {
            const T v = std::fabs(dst.at(p[k], j));
            if (v > m) {
                m = v;
                b = k;
            }
        }
        if (singular(m)) return qelErrSingular;
        if (b != j) std::swap(p[j], p[b]);
        const int r0 = p[j];
        const T rcp = T(1) / dst.at(r0, j);
        for (int k = j + 1; k < n; ++k) dst.at(p[k], j) = dst.at(p[k], j) * rcp;
        for (int k = j + 1; k < n; ++k) {
            const int r = p[k];
            const T l = dst.at(r, j);
            for (int c = j + 1; c < n; ++c) dst.at(r, c) = dst.at(r, c) - l * dst.at(r0, c);
        }
    }
    if (singular(std::fabs(dst.at(p[n - 1], n - 1)))) return qelErrSingular;
    return qelOk;
}

// The working copy is kept in logical row order (rows exchanged with their
// pivot entries), which performs the same operations as indexing physical
// rows through p and lets every index be fixed at compile time; each row goes
// back to its physical row q[i]. The pivot entries are stored whole before
// each return: what a failing call leaves equals the exchanges made through
// the failing step.
template <class T, int N, bool RowWrites, class S, class D>
QelResult luFixed(S src, int* p, D dst) {
    T w[N][N];
    int q[N];
    for (int r = 0; r < N; ++r) {
        q[r] = r;
        for (int c = 0; c < N; ++c) w[r][c] = src.at(r, c);
    }
    auto writeRow = [&](int i) {
        for (int c = 0; c < N; ++c) dst.at(q[i], c) = w[i][c];
    };
    auto fail = [&] {
        for (int i = 0; i < N; ++i) p[i] = q[i];
        return qelErrSingular;
    };
    for (int j = 0; j + 1 < N; ++j) {
        int b = j;
        double m = static_cast<double>(std::fabs(w[j][j]));
        for (int k = j + 1; k < N; ++k) {
            const double v = static_cast<double>(std::fabs(w[k][j]));
            if (v > m) {
                m = v;
                b = k;
            }
        }
        if (b != j) {  // the exchange is made before the test
            for (int c = 0; c < N; ++c) std::swap(w[j][c], w[b][c]);
            std::swap(q[j], q[b]);
        }
        if (m < kFixedMin<T>) return fail();
        const T pivot = w[j][j];
        if (j + 2 < N) {
            const T rcp = T(1) / pivot;
            for (int k = j + 1; k < N; ++k) w[k][j] = w[k][j] * rcp;
        } else {
            w[N - 1][j] = w[N - 1][j] / pivot;
        }
        for (int k = j + 1; k < N; ++k)
            for (int c = j + 1; c < N; ++c) w[k][c] = w[k][c] - w[k][j] * w[j][c];
        if constexpr (RowWrites) writeRow(j);
    }
    if (std::fabs(w[N - 1][N - 1]) < static_cast<T>(kFixedMin<T>)) return fail();
    for (int i = 0; i < N; ++i) p[i] = q[i];
    if constexpr (RowWrites) {
        writeRow(N - 1);
    } else {
        for (int i = 0; i < N; ++i) writeRow(i);
    }
    return qelOk;
}

// The fixed-size path over count matrices. Dense rows in both operands (and
// destination rows apart): groups of lanes, at the AVX2 width where it is
// taken, else the SSE width, the last group padded (laneRuns); a failing
// matrix, and a group that may not run side by side, one matrix at a time.
// The first failing matrix ends the call, later ones untouched.
// Matrix k alone, out of line: the lane walk takes it only for a failing
// matrix or a group that may not run side by side, so both widths share one
// copy.
template <class T, int N>
[[gnu::noinline]] QelResult luFixedAside(const LaneObjects<const T>& src, int* pivots, const LaneObjects<T>& dst,
                                         int k) {
    return luFixed<T, N, true>(src.object(k), pivots + static_cast<Off>(k) * N, dst.object(k));
}

// The lane walk over arrays of dense rows, for every form alike.
template <class T, int N>
QelResult luLanes(const LaneObjects<const T>& src, int* pivots, const LaneObjects<T>& dst, int count) {
    auto aside = [&](int k) { return luFixedAside<T, N>(src, pivots, dst, k); };
    int k = 0;
    auto lanes = [&]<int L>(auto groups) {
        auto safe = groupCheck<L>(src.uniform() && dst.uniform(), [&](int first, int n) {
            simd::Span r[L], w[L];
            for (int l = 0; l < n; ++l) {
                r[l] = matrixSpan(src, first + l, N);
                w[l] = matrixSpan(dst, first + l, N);
            }
            return simd::sideBySide(n, w, r);
        });
        auto run = [&](int first, int g, int n) {
            const RunSlots<T, L> io(src, dst, first, g, n);
            const int valid = io.valid;
            int* p = pivots + static_cast<Off>(first) * N;
            if (n == L) return groups(io.in, src.rowStride, io.out, dst.rowStride, p, g);
            int tail[kChunk * L * N];  // the last group's pivot entries, copied for the matrices done
            const int done = groups(io.in, src.rowStride, io.out, dst.rowStride, tail, g);
            const int kept = done < valid ? done : valid;
            for (int i = 0; i < kept * N; ++i) p[i] = tail[i];
            return kept;
        };
        return laneRuns<L>(k, count, safe, run, aside);
    };
    if (simd::useAvx2()) return lanes.template operator()<kAvx2Lanes<T>>(luGroupsAvx2<T, N>);
    return lanes.template operator()<kSseLanes<T>>(luGroups<simd::Vec<T, simd::Sse>, N>);
}

template <class T, int N, bool RowWrites, class SA, class DA>
QelResult luFixedArray(SA src, int* pivots, DA dst, int count) {
    if constexpr (RowWrites && std::is_same_v<decltype(src.object(0)), MatDense<const T>> &&
                  std::is_same_v<decltype(dst.object(0)), MatDense<T>>) {
        if (dst.rowStride >= static_cast<Off>(N * sizeof(T)))
            return luLanes<T, N>(laneObjectsOf(src), pivots, laneObjectsOf(dst), count);
    }
    for (int k = 0; k < count; ++k)
        if (QelResult s = luFixed<T, N, RowWrites>(src.object(k), pivots + static_cast<Off>(k) * N, dst.object(k));
            s != qelOk)
            return s;
    return qelOk;
}

// One kernel over count matrices: the order picks the path once; the first
// failing matrix ends the call, later matrices and pivot entries untouched.
// RowWrites is false only for the element-pointer kernels.
template <class T, bool RowWrites, class SA, class DA>
QelResult luArray(SA src, int* pivots, DA dst, int n, int count) {
    auto fixed = [&]<int N>() { return luFixedArray<T, N, RowWrites>(src, pivots, dst, count); };
    return byFixedOrder(n, fixed, [&] {
        for (int k = 0; k < count; ++k)
            if (QelResult s = luGeneral<T>(src.object(k), pivots + static_cast<Off>(k) * n, dst.object(k), n);
                s != qelOk)
                return s;
        return qelOk;
    });
}

}  // namespace qel::lu
