// Determinants. Orders 3 to 6: closed cofactor expansions along the last row
// of each minor, every minor computed once, each sum in its fixed
// parenthesisation (detClosed). Other orders: elimination with partial
// pivoting on a copy in the buffer, row indices exchanged instead of rows,
// and a threshold 2*n^3 times the smallest normal number below which the
// result is zero (detGeneral). All kernels are DetOp::run, by Kind:
//   Contig, L, P   contiguous sum order
//   S2, LS2        general-stride order-4 sum
// Split arrays give each thread a scratch slice of order*(order+1) elements.
// Arrays of orders 3 to 6 run the closed forms on lanes (det_closed.h): 8 or
// 4 matrices per AVX2 register, 4 or 2 per SSE register, the last group
// padded.
#pragma once
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "fixed_orders.h"
#include "reduce/det_closed.h"
#include "reduce/det_lanes.h"
#include "reduce/det_sizes.h"
#include "reduce/reduce.h"

namespace qel::reduce {
namespace {

// ---- general path ------------------------------------------------------------

// Elimination on the copy in buf (n*n elements, then n row indices). One
// matrix (Array false) stores +0.0 at the first small pivot; an array kernel
// instead finishes through the last step with a sign of 0.
template <class T, bool Array, class M>
void detGeneral(M m, int n, T thr, T* buf, T* pDst) {
    const std::size_t un = static_cast<std::size_t>(n);
    T* w = buf;
    int* idx = reinterpret_cast<int*>(buf + un * un);
    auto at = [&](int r, int c) -> T& { return w[static_cast<std::size_t>(r) * un + static_cast<std::size_t>(c)]; };
    *pDst = T(1);
    for (int i = 0; i < n; ++i) {
        idx[i] = i;
        for (int j = 0; j < n; ++j) at(i, j) = m.at(i, j);
    }
    int sign = 1;
    for (int j = 0; j + 1 < n; ++j) {
        int b = j;
        T best = std::fabs(at(idx[j], j));
        for (int k = j + 1; k < n; ++k) {
            const T mag = std::fabs(at(idx[k], j));
            if (mag > best) {
                best = mag;
                b = k;
            }
        }
        if (idx[b] != idx[j]) {
            std::swap(idx[b], idx[j]);
            sign = -sign;
        }
        const T p = at(idx[j], j);
        if (thr > std::fabs(p)) {
            if constexpr (!Array) {
                *pDst = T(0);
                return;
            }
            sign = 0;
            break;
        }
        for (int l = j + 1; l < n; ++l) {
            const T f = at(idx[l], j) / p;
            for (int c = j + 1; c < n; ++c) at(idx[l], c) = at(idx[l], c) - at(idx[j], c) * f;
        }
        *pDst = p * *pDst;
    }
    const T q = at(idx[n - 1], n - 1);
    *pDst = std::fabs(q) > thr ? (q * static_cast<T>(sign)) * *pDst : T(0);
}

template <class T>
struct DetOp {
    using Elem = T;
    static constexpr bool kDenseViews = true;
    static constexpr bool kBuffer = true;
    static std::int32_t measure(Shape sh, int count) { return wrapMul(sh.width, count); }
    // order*(order+1) elements per thread.
    static std::size_t scratch(Shape sh) { return detScratchBytes<T>(sh.width); }

    // Groups of L matrices, up to kChunk groups per call of rows(bases,
    // rowStride, out, groups) or staged(elements, out, groups); the lanes of
    // a last, partial group repeat its last matrix, and only the results of
    // the matrices there are kept. Every matrix of an array thus takes the
    // lanes, wherever it lies in the array or in a thread's slice.
    template <int L, int N, class V, class Rows, class Staged>
    static void groups(V v, T* pDst, int count, Rows rows, Staged staged) {
        constexpr int kChunk = 4;
        for (int k = 0; k < count;) {
            const int left = count - k;
            const int g = left >= kChunk * L ? kChunk : (left + L - 1) / L;
            const int valid = left < g * L ? left : g * L;
            auto at = [&](int i) { return k + (i < valid ? i : valid - 1); };
            T part[kChunk * L];
            T* out = valid == g * L ? pDst + k : part;
            if constexpr (std::is_same_v<decltype(v.object(0)), MatDense<const T>>) {
                const T* bases[kChunk * L];
                for (int i = 0; i < g * L; ++i) bases[i] = v.object(at(i)).base;
                rows(bases, v.rowStride, out, g);
            } else {
                T st[kChunk * N * N * L];
                for (int i = 0; i < g * L; ++i) {
                    const auto m = v.object(at(i));
                    T* s = st + (i / L) * N * N * L + i % L;
                    for (int r = 0; r < N; ++r)
                        for (int c = 0; c < N; ++c) s[(r * N + c) * L] = m.at(r, c);
                }
                staged(st, out, g);
            }
            if (out == part)
                for (int i = 0; i < valid; ++i) pDst[k + i] = part[i];
            k += valid;
        }
    }

    // Arrays on lanes (the AVX2 width where it is taken), one matrix alone.
    template <int N, bool GS, bool Single, class V>
    static void closed(V v, T* pDst, int count) {
        if constexpr (Single) {
            const auto m = v.object(0);
            *pDst = detClosed<T, N, GS>([&m](int i, int j) { return m.at(i, j); });
        } else if (simd::useAvx2()) {
            using Wide = DetAvx2<T, N, GS>;
            groups<Wide::kLanes, N>(v, pDst, count, Wide::rows, Wide::staged);
        } else {
            using Sse = simd::Vec<T, simd::Sse>;
            groups<Sse::kCount, N>(v, pDst, count, detRowGroups<Sse, N, GS>, detStagedGroups<Sse, N, GS>);
        }
    }

    template <Kind K, bool Single, class V>
    static void run(V v, Shape sh, T* buffer, T* pDst, int count) {
        constexpr bool gs = K == Kind::S2 || K == Kind::LS2;
        byFixedOrder(
            sh.width, [&]<int N>() { closed<N, gs, Single>(v, pDst, count); },
            [&] {
                const T thr = detThreshold<T>(sh.width);
                for (int k = 0; k < count; ++k) detGeneral<T, !Single>(v.object(k), sh.width, thr, buffer, pDst + k);
            });
    }
};

}  // namespace
}  // namespace qel::reduce
