// Determinants. Orders 3 to 6: closed cofactor expansions along the last row
// of each minor, every minor computed once, each sum in its fixed
// parenthesisation (detClosed). Other orders: elimination with partial
// pivoting on a copy in the buffer, row indices exchanged instead of rows,
// and a threshold 2*n^3 times the smallest normal number below which the
// result is zero (detGeneral). All kernels are DetOp::run, by Kind:
//   Contig, L, P   contiguous sum order
//   S2, LS2        general-stride order-4 sum
// Split arrays give each thread a scratch slice of order*(order+1) elements.
// Arrays of orders 4 to 6 run the closed forms on lanes (det_closed.h): 8 or
// 4 matrices per AVX2 register, 4 or 2 per SSE register, the last group
// padded. Order 3 takes the AVX2 lanes on dense views; elsewhere it is
// cheaper than the register transposes: 32f one matrix at a time, 64f
// gathered into SSE lanes. Arrays of order 2 run the elimination on lanes
// (det_two.h), so do those of orders 7 to 16 (det_elim.h), the matrices
// they do not finish one by one. A matrix whose plain run left the range, or
// whose elimination met a small pivot on a row that is not zero, is
// evaluated again scaled (det_rescale.h).
#pragma once
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "fixed_orders.h"
#include "reduce/det_closed.h"
#include "reduce/det_elim.h"
#include "reduce/det_lanes.h"
#include "reduce/det_rescale.h"
#include "reduce/det_sizes.h"
#include "reduce/det_two.h"
#include "reduce/reduce.h"

namespace qel::reduce {
namespace {

// ---- general path ------------------------------------------------------------

// How an elimination ended: every pivot and the last element above the
// threshold; or one below it on a reduced row that is zero from its column
// on (the matrix is singular); or one below it on a row that still holds
// non-zero entries, which may be a regular matrix of rows and columns far
// apart in scale and counts as leaving the range.
enum class Elim { Regular, Singular, Small };

// Elimination on the copy in buf (n*n elements, then n row indices). One
// matrix (Array false) stores +0.0 at the first small pivot; an array kernel
// instead finishes through the last step with a sign of 0. Out of line: its
// callers are many, its own work grows as n^3.
template <class T, bool Array, class M>
[[gnu::noinline]] Elim detGeneral(M m, int n, T thr, T* buf, T* pDst) {
    const std::size_t un = static_cast<std::size_t>(n);
    T* w = buf;
    int* idx = reinterpret_cast<int*>(buf + un * un);
    auto at = [&](int r, int c) -> T& { return w[static_cast<std::size_t>(r) * un + static_cast<std::size_t>(c)]; };
    // the row that holds the small pivot of step j
    auto small = [&](int r, int j) {
        for (int c = j; c < n; ++c)
            if (at(r, c) != T(0)) return Elim::Small;
        return Elim::Singular;
    };
    *pDst = T(1);
    for (int i = 0; i < n; ++i) {
        idx[i] = i;
        for (int j = 0; j < n; ++j) at(i, j) = m.at(i, j);
    }
    int sign = 1;
    Elim end = Elim::Regular;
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
            end = small(idx[j], j);
            if constexpr (!Array) {
                *pDst = T(0);
                return end;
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
    const bool kept = std::fabs(q) > thr;
    *pDst = kept ? (q * static_cast<T>(sign)) * *pDst : T(0);
    if (end == Elim::Regular && !kept) end = small(idx[n - 1], n - 1);
    return end;
}

// The buffer as detGeneral leaves an order-2 matrix whose pivot and last
// element pass the threshold.
template <class T, class M>
void leaveBuffer2(M m, T* buf) {
    const T a00 = m.at(0, 0), a01 = m.at(0, 1), a10 = m.at(1, 0), a11 = m.at(1, 1);
    const bool sw = std::fabs(a10) > std::fabs(a00);
    const T q = sw ? a01 - a11 * (a00 / a10) : a11 - a01 * (a10 / a00);
    buf[0] = a00;
    buf[1] = sw ? q : a01;
    buf[2] = a10;
    buf[3] = sw ? a11 : q;
    const int idx[2] = {sw ? 1 : 0, sw ? 0 : 1};
    std::memcpy(buf + 4, idx, sizeof idx);
}

// The general path on the scaled dense copy s (det_rescale.h), scaled back,
// where that run finds the matrix regular and, if the plain run only met a
// small pivot (not `left` the range), the determinant itself is above the
// threshold: a pivot below it on such a matrix only follows the scales.
// Otherwise the result is zero: the plain one where the plain run found the
// matrix singular (`plain`), else +0.0. The plain result stays where no
// scaling applies.
template <class T, bool Array>
[[gnu::noinline, gnu::cold]] void detGeneralRescaled(const T* s, int n, T thr, T* buf, T* pDst, Elim plain,
                                                     bool left) {
    std::vector<int> rc(2 * static_cast<std::size_t>(n));
    long total;
    const DenseCopy<T> a{s, n};
    if (!detScales<T>(a, n, rc.data(), rc.data() + n, total)) return;
    const T first = *pDst;
    const Elim e = detGeneral<T, Array>(ScaledEntries<T, DenseCopy<T>>{a, rc.data(), rc.data() + n}, n, thr, buf, pDst);
    const T d = scaledBack(*pDst, total);
    if (e == Elim::Regular && (left || std::fabs(d) > thr))
        *pDst = d;
    else
        *pDst = plain == Elim::Regular ? T(0) : first;
}

// The same for matrix m, read into a copy first. A run that left the range
// is redone in the caller's buffer; one that only met a small pivot in a
// scratch of its own, so the buffer keeps the plain run's copy.
template <class T, bool Array, class M>
[[gnu::noinline, gnu::cold]] void detGeneralRescue(M m, int n, T thr, T* buf, T* pDst, Elim plain, bool left) {
    const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::vector<T> s(left ? nn : 2 * nn + static_cast<std::size_t>(n));
    denseCopy(m, n, s.data());
    detGeneralRescaled<T, Array>(s.data(), n, thr, left ? buf : s.data() + nn, pDst, plain, left);
}

// Matrices k = 0 .. count-1 in runs of `run` (at most 32), `span` runs
// (at most kSpan) on one range test: plain(k, cnt) computes a run and
// returns the mask of its matrices that want a second look whatever the
// flags say. Where the span left the range, redo(i, watch, true) computes
// each of its matrices again alone and rescues those that left it;
// otherwise redo(i, watch, false) takes the masked ones, whose plain results
// are in place.
inline constexpr int kSpan = 8;
template <class Plain, class Redo>
void watchedRuns(int count, int run, Plain plain, Redo redo, int span = 1) {
    RangeWatch watch;
    for (int k = 0; k < count; k += run * span) {
        unsigned again[kSpan];
        int runs = 0;
        unsigned any = 0;
        for (int r = k; runs < span && r < count; r += run) {
            again[runs] = plain(r, count - r < run ? count - r : run);
            any |= again[runs++];
        }
        const bool left = watch.left();
        if (!left && any == 0) continue;
        for (int j = 0; j < runs; ++j) {
            const int r = k + j * run, cnt = count - r < run ? count - r : run;
            for (int i = r; i < r + cnt; ++i)
                if (left || (again[j] >> (i - r) & 1u)) redo(i, watch, left);
        }
    }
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
    // kCalls calls share a range test (reading the flags waits for the
    // arithmetic in flight); where the span left the range, its matrices are
    // watched one at a time (det_rescale.h).
    template <int L, int N, bool GS, class V, class Rows, class Staged>
    static void groups(V v, T* pDst, int count, Rows rows, Staged staged) {
        constexpr int kChunk = 4, kCalls = 16;
        RangeWatch watch;
        int spanFrom = 0, calls = 0;
        for (int k = 0; k < count;) {
            const int left = count - k;
            const int g = left >= kChunk * L ? kChunk : (left + L - 1) / L;
            const int valid = left < g * L ? left : g * L;
            auto at = [&](int i) { return k + (i < valid ? i : valid - 1); };
            T part[kChunk * L];
            T* out = valid == g * L ? pDst + k : part;
            if constexpr (std::is_same_v<decltype(v.object(0)), MatDense<const T>>) {
                const T* bases[kChunk * L];
                if constexpr (std::is_same_v<V, MatArrDense<const T>>) {
                    if (out != part) {
                        // a whole call of strided objects steps from the first
                        const T* b = v.object(k).base;
                        for (int i = 0; i < g * L; ++i, b = byteOffset(b, v.objStride)) bases[i] = b;
                    } else {
                        for (int i = 0; i < g * L; ++i) bases[i] = v.object(at(i)).base;
                    }
                } else {
                    for (int i = 0; i < g * L; ++i) bases[i] = v.object(at(i)).base;
                }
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
            if (++calls < kCalls && k < count) continue;
            if (watch.left())
                for (int i = spanFrom; i < k; ++i) detClosedRescue<T, N, GS>(v.object(i), watch, pDst + i);
            spanFrom = k;
            calls = 0;
        }
    }

    // Matrices k .. k+cnt-1 two lane groups at a time, each element gathered
    // into its lanes one by one (cheaper than the register transpose for
    // rows of three); a last, partial group repeats its last matrix.
    template <class Vt, int N, bool GS, class V>
    static void gatheredRun(V v, T* pDst, int k, int cnt) {
        constexpr int L = Vt::kCount;
        using M = decltype(v.object(0));
        const auto group = [](const M(&m)[L]) {
            return detClosed<Vt, N, GS>(
                [&m](int r, int c) { return lanesOf<Vt>([&](int l) { return m[l].at(r, c); }); });
        };
        const int end = k + cnt;
        int i = k;
        for (; i + 2 * L <= end; i += 2 * L) {
            M m[L], m2[L];
            for (int l = 0; l < L; ++l) m[l] = v.object(i + l);
            for (int l = 0; l < L; ++l) m2[l] = v.object(i + L + l);
            group(m).store(pDst + i);
            group(m2).store(pDst + i + L);
        }
        QEL_EACH_GROUP
        for (; i < end; i += L) {
            M m[L];
            for (int l = 0; l < L; ++l) m[l] = v.object(i + l < end ? i + l : end - 1);
            T t[L];
            group(m).store(t);
            for (int l = 0; l < L && i + l < end; ++l) pDst[i + l] = t[l];
        }
    }

    // Matrices k .. k+cnt-1 one at a time (the compiler puts them side by
    // side).
    template <int N, bool GS, class V>
    static void singleRun(V v, T* pDst, int k, int cnt) {
        for (int i = k; i < k + cnt; ++i) {
            const auto m = v.object(i);
            pDst[i] = detClosed<T, N, GS>([&m](int r, int c) { return m.at(r, c); });
        }
    }

    // Order 3: dense views at the AVX2 width on its lane groups (packed rows
    // moved by three loads per matrix); elsewhere, where the lane groups lose
    // to lighter loops, 32f one matrix at a time and 64f gathered into SSE
    // lanes. Runs of kRun matrices share a range test.
    template <bool GS, class V>
    static void order3(V v, T* pDst, int count) {
        if constexpr (std::is_same_v<decltype(v.object(0)), MatDense<const T>>)
            if (simd::useAvx2()) return order3Wide<GS>(v, pDst, count);
        constexpr int kRun = 64;
        watchedRuns(
            count, kRun,
            [&](int k, int cnt) {
                if constexpr (sizeof(T) == 4) singleRun<3, GS>(v, pDst, k, cnt);
                else gatheredRun<simd::Vec<T, simd::Sse>, 3, GS>(v, pDst, k, cnt);
                return 0u;
            },
            [&](int i, RangeWatch& watch, bool) { detClosedRescue<T, 3, GS>(v.object(i), watch, pDst + i); });
    }

    // Order 3 of dense views at the AVX2 width, runs of kRun matrices on one
    // range test; a last, partial group repeats its last matrix.
    template <bool GS, class V>
    static void order3Wide(V v, T* pDst, int count) {
        using K = Det3Avx2<T>;
        constexpr int L = K::kLanes, kRun = 64 * L;
        const T* base = nullptr;
        const T* const* list = nullptr;
        std::ptrdiff_t objStride = 0, shift = 0;
        if constexpr (std::is_same_v<V, MatArrDense<const T>>) base = v.base, objStride = v.objStride;
        else list = v.pp, shift = v.shift;
        RangeWatch watch;
        for (int k = 0; k < count; k += kRun) {
            const int cnt = count - k < kRun ? count - k : kRun, whole = cnt / L;
            bool nan = false;
            if (whole > 0)
                nan = K::run(base ? byteOffset(base, k * objStride) : nullptr, objStride, list ? list + k : nullptr,
                             shift, v.rowStride, pDst + k, whole);
            if (const int rest = cnt - whole * L; rest > 0) {
                const T* at[L];
                T part[L];
                for (int l = 0; l < L; ++l) at[l] = v.object(k + whole * L + (l < rest ? l : rest - 1)).base;
                nan |= K::run(nullptr, 0, at, 0, v.rowStride, part, 1);
                for (int l = 0; l < rest; ++l) pDst[k + whole * L + l] = part[l];
            }
            // A NaN takes the one-matrix loop's value: which NaN comes through
            // where two meet follows that loop's operand order.
            if (nan) [[unlikely]]
                for (int i = 0; i < cnt; ++i)
                    if (pDst[k + i] != pDst[k + i]) singleRun<3, GS>(v, pDst, k + i, 1);
            if (watch.left())
                for (int i = 0; i < cnt; ++i) detClosedRescue<T, 3, GS>(v.object(k + i), watch, pDst + k + i);
        }
    }

    // Arrays on lanes (the AVX2 width where it is taken; order 3 apart), one
    // matrix alone.
    template <int N, bool GS, bool Single, class V>
    static void closed(V v, T* pDst, int count) {
        if constexpr (Single) {
            *pDst = detClosedChecked<T, N, GS>(v.object(0));
        } else if constexpr (N == 3) {
            order3<GS>(v, pDst, count);
        } else if (simd::useAvx2()) {
            // orders other than 4 share the contiguous sum order's groups
            using Wide = DetAvx2<T, N, kOwnSum<N, GS>>;
            groups<Wide::kLanes, N, GS>(v, pDst, count, Wide::rows, Wide::staged);
        } else {
            using Sse = simd::Vec<T, simd::Sse>;
            groups<Sse::kCount, N, GS>(v, pDst, count, detRowGroups<Sse, N, GS>, detStagedGroups<Sse, N, GS>);
        }
    }

    // Order-2 arrays: matrices k .. k+cnt-1 (cnt <= kTwoRun) on lanes, the
    // lanes of a short run repeating its last matrix; the matrices that are
    // not regular one by one as the elimination loop takes them. Returns the
    // mask of those that met a small pivot; the run that ends the array
    // leaves the buffer as that loop leaves it.
    template <class V>
    static unsigned twoRun(V v, T thr, T* buffer, T* pDst, int k, int cnt, int count) {
        auto at = [&](int i) { return k + (i < cnt ? i : cnt - 1); };
        T part[kTwoRun];
        T* out = cnt == kTwoRun ? pDst + k : part;
        unsigned irregular;
        if constexpr (std::is_same_v<decltype(v.object(0)), MatDense<const T>>) {
            auto listed = [&] {
                const T* bases[kTwoRun];
                for (int i = 0; i < kTwoRun; ++i) bases[i] = v.object(at(i)).base;
                return simd::useAvx2() ? DetTwoAvx2<T>::rows(bases, v.rowStride, thr, out)
                                       : det2Rows<simd::Vec<T, simd::Sse>>(bases, v.rowStride, thr, out);
            };
            if constexpr (std::is_same_v<V, MatArrDense<const T>>) {
                // a whole run of strided objects takes its addresses from the first
                const T* p = v.object(k).base;
                irregular = cnt < kTwoRun ? listed()
                            : simd::useAvx2()
                                ? DetTwoAvx2<T>::strided(p, v.objStride, v.rowStride, thr, out)
                                : det2Strided<simd::Vec<T, simd::Sse>>(p, v.objStride, v.rowStride, thr, out);
            } else {
                irregular = listed();
            }
        } else {
            T st[4 * kTwoRun];
            for (int i = 0; i < kTwoRun; ++i) {
                const auto m = v.object(at(i));
                for (int e = 0; e < 4; ++e) st[e * kTwoRun + i] = m.at(e >> 1, e & 1);
            }
            irregular = simd::useAvx2() ? DetTwoAvx2<T>::staged(st, thr, out)
                                        : det2Staged<simd::Vec<T, simd::Sse>>(st, thr, out);
        }
        if (cnt < kTwoRun) irregular &= (1u << cnt) - 1;
        if (out == part)
            for (int i = 0; i < cnt; ++i) pDst[k + i] = part[i];
        unsigned small = 0;
        for (unsigned b = irregular; b != 0; b &= b - 1) {
            const int i = std::countr_zero(b);
            if (detGeneral<T, true>(v.object(k + i), 2, thr, buffer, pDst + k + i) == Elim::Small) small |= 1u << i;
        }
        if (k + cnt == count && !(irregular >> (cnt - 1) & 1u)) leaveBuffer2(v.object(count - 1), buffer);
        return small;
    }

    // Orders 7 to kElimMax: matrices k .. k+cnt-1 on lanes, staged lane by
    // lane, groups of the width's lanes (a short group repeating its last
    // matrix); the irregular ones, then the array's last matrix (so the
    // buffer ends as the elimination loop leaves it), one by one. Returns the
    // mask of those that met a small pivot.
    template <class W, class V>
    static unsigned elimRun(V v, int n, T thr, T* buffer, T* pDst, int k, int cnt, int count) {
        constexpr int L = DetElim<T, W>::kLanes;
        const int lanes = k + cnt < count ? cnt : cnt - 1;
        unsigned irregular = 0;
        for (int g = 0; g < lanes; g += L) {
            alignas(64) T st[kElimMax * kElimMax * L], out[L];
            for (int l = 0; l < L; ++l) {
                const auto m = v.object(k + (g + l < lanes ? g + l : lanes - 1));
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) st[(i * n + j) * L + l] = m.at(i, j);
            }
            const unsigned bad = DetElim<T, W>::run(st, n, thr, out);
            const int here = lanes - g < L ? lanes - g : L;
            for (int l = 0; l < here; ++l) pDst[k + g + l] = out[l];
            irregular |= (bad & ((1u << here) - 1)) << g;
        }
        if (lanes < cnt) irregular |= 1u << lanes;
        unsigned small = 0;
        for (unsigned b = irregular; b != 0; b &= b - 1) {
            const int i = std::countr_zero(b);
            if (detGeneral<T, true>(v.object(k + i), n, thr, buffer, pDst + k + i) == Elim::Small) small |= 1u << i;
        }
        return small;
    }

    template <Kind K, bool Single, class V>
    static void run(V v, Shape sh, T* buffer, T* pDst, int count) {
        constexpr bool gs = K == Kind::S2 || K == Kind::LS2;
        byFixedOrder(
            sh.width, [&]<int N>() { closed<N, gs, Single>(v, pDst, count); },
            [&] { eliminated<Single, true>(v, sh.width, buffer, pDst, count); });
    }

    // Every other order by elimination, in runs of 8 on one RangeWatch; the
    // arrays of order 2 and of orders 7 to kElimMax on lanes where Lanes is
    // set.
    template <bool Single, bool Lanes, class V>
    static void eliminated(V v, int n, T* buffer, T* pDst, int count) {
        const T thr = detThreshold<T>(n);
        auto redo = [&](int i, RangeWatch& watch, bool run) {
            Elim e = Elim::Small;
            bool left = false;
            if (run) {
                e = detGeneral<T, !Single>(v.object(i), n, thr, buffer, pDst + i);
                left = watch.left();
                if (!left && e != Elim::Small) return;
            }
            detGeneralRescue<T, !Single>(v.object(i), n, thr, buffer, pDst + i, e, left);
            watch.left();  // what the rescaled run raised
        };
        if constexpr (!Single && Lanes) {
            if (n == 2)
                return watchedRuns(
                    count, kTwoRun, [&](int k, int cnt) { return twoRun(v, thr, buffer, pDst, k, cnt, count); }, redo,
                    kSpan);
            if (n >= 7 && n <= kElimMax && count > 1) {
                const bool avx2 = simd::useAvx2();
                return watchedRuns(
                    count, 8,
                    [&](int k, int cnt) {
                        return avx2 ? elimRun<simd::Avx2>(v, n, thr, buffer, pDst, k, cnt, count)
                                    : elimRun<simd::Sse>(v, n, thr, buffer, pDst, k, cnt, count);
                    },
                    redo);
            }
        }
        watchedRuns(
            count, 8,
            [&](int k, int cnt) {
                unsigned small = 0;
                for (int i = k; i < k + cnt; ++i)
                    if (detGeneral<T, !Single>(v.object(i), n, thr, buffer, pDst + i) == Elim::Small)
                        small |= 1u << (i - k);
                return small;
            },
            redo);
    }
};

}  // namespace
}  // namespace qel::reduce
