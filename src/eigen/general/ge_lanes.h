// Lane kernels of the general eigenvalue arrays with unit element strides,
// orders 3 to 6: a group of matrices at once, one per register lane, each
// lane performing exactly the values-only sequence of valuesOne (Hessenberg
// reduction, double-shift sweeps with their deflation, the 2x2 blocks). Each
// lane keeps its own active block and sweep count; lanes that wait (between
// blocks, finished) are masked out of a sweep. At orders 3 and 4 a lane
// whose matrix is done takes the next matrix of the array at once, so a
// stream of matrices keeps the lanes busy; the values come out in the
// array's order all the same.
//
// A lane is handed back to the one-matrix kernel, in its turn, when its
// matrix holds NaN or infinity, would take a rescaled norm or hypotenuse,
// reaches an exceptional shift or its budget, gives a value that is not
// finite, or dropped a subdiagonal entry large against the matrix (the
// rerun of valuesOne). The last matrix of an array always runs alone, so the
// buffer holds what the one-matrix kernel leaves.
//
// The eigenvector arrays run their Schur stage the same way (Hessenberg with
// the reflectors kept, the orthogonal factor, the sweeps with the Schur
// vectors, each lane's deflation and 2x2 blocks as the one-matrix engine
// makes them), then their vector passes and normalisation on the lanes, each
// lane walking its own 1x1 and 2x2 blocks (ge_pass_lanes.h). At order 3
// the Schur stage of a few groups streams through the lanes as the values
// do; each group's passes then run on that group's lanes as if it had run
// alone. A lane whose passes leave the plain path runs them in the
// buffer on its Schur stage, and one whose passes do not succeed there is
// handed back; a lane is also handed back as above, and for a matrix the
// one-matrix kernel would solve scaled up.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dense_views.h"
#include "fixed_orders.h"
#include "forms.h"
#include "lane_groups.h"
#include "qelm.h"
#include "simd.h"
#include "eigen/general/ge_values.h"

namespace qel::ge {

// One group of a register width: the matrices at src[l] (rows rowStride
// bytes apart, adjacent elements), l < the width's lanes; the values of lane
// l go to re/im + l*order, and to work + l*order the work vector its
// reduction leaves (wrote: bit l when it wrote one). Returns the lanes (bit
// l) whose values are not valid and need the one-matrix kernel. The AVX2 groups may be called only
// where simd::useAvx2().
#define QEL_GE_LANE_GROUPS(W, T) \
    unsigned valuesGroup##W(const T* const* src, std::ptrdiff_t rowStride, int order, T* re, T* im, T* work, \
                            unsigned& wrote);
QEL_GE_LANE_GROUPS(Sse, float)
QEL_GE_LANE_GROUPS(Sse, double)
QEL_GE_LANE_GROUPS(Avx2, float)
QEL_GE_LANE_GROUPS(Avx2, double)
#undef QEL_GE_LANE_GROUPS

// The matrices src[0, count) of a stream, count at most kValuesStreamMax,
// through the lanes of a width, a lane that finishes taking the next
// matrix: the values of matrix q go to re/im + q*order, its work vector to
// work + q*order; flags[q] bit 0 when it needs the one-matrix kernel, bit 1
// when its reduction wrote the work vector. Each matrix performs exactly the
// sequence its group's lane would.
inline constexpr int kValuesStreamMax = 272;
#define QEL_GE_VALUES_STREAMS(W, T)                                                                            \
    void valuesStream##W(const T* const* src, int count, std::ptrdiff_t rowStride, int order, T* re, T* im, \
                         T* work, unsigned char* flags);
QEL_GE_VALUES_STREAMS(Sse, float)
QEL_GE_VALUES_STREAMS(Sse, double)
QEL_GE_VALUES_STREAMS(Avx2, float)
QEL_GE_VALUES_STREAMS(Avx2, double)
#undef QEL_GE_VALUES_STREAMS

// What the Schur stage leaves of lane l, as the one-matrix engine leaves it
// in its buffer: the Schur form at h + l*N*N and the Schur vectors at
// z + l*N*N (column-major), the values at re/im + l*N, the reflector scalars
// at tau + l*N, and at work + l*N the work vector, element i of it written
// where bit i of workAt[l] is set.
//
// Asked for it (v not null), the groups also run the vector passes and
// their normalisation on the lanes: bit l of passed set, lane l's vectors
// are at v + l*N*N (column-major; the both-sets engine's second set at
// v + (L + l)*N*N for L lanes), its Schur stage is still in h, z, and the
// passes' imaginary work vector is at vIm + l*N, element i of it written
// where bit i of vImAt[l] is set.
template <class T>
struct SchurLanesOut {
    T *h, *z, *re, *im, *tau, *work;
    unsigned* workAt;
    T* v = nullptr;
    T* vIm = nullptr;
    unsigned* vImAt = nullptr;
    unsigned passed = 0;
    // false: of the lanes whose passes ran, only those followed by a lane
    // whose passes did not (or by the group's end) have their stage in out
    bool everyStage = true;
};

// One group of a register width, the matrices at src[l] as for the values
// groups: the lanes (bit l) the one-matrix kernel must run instead. A lane
// kept has its outputs filled.
#define QEL_GE_SCHUR_GROUPS(W, T)                                                                  \
    unsigned schurGroup##W(const T* const* src, std::ptrdiff_t rowStride, int order, SchurEngine e, \
                           SchurLanesOut<T>& out);
QEL_GE_SCHUR_GROUPS(Sse, float)
QEL_GE_SCHUR_GROUPS(Sse, double)
QEL_GE_SCHUR_GROUPS(Avx2, float)
QEL_GE_SCHUR_GROUPS(Avx2, double)
#undef QEL_GE_SCHUR_GROUPS

// The Schur stage of the matrices src[0, count) of a stream, count a
// multiple of the width's lanes L and at most kSchurStreamGroups * L, orders
// up to kSchurStreamOrder: a lane whose stage ends takes the next matrix.
// Matrix q's stage goes where lane q of out would have it (h + q*N*N, and so
// on), bit q % L of badOf[q / L] set when the one-matrix kernel must run
// it; each matrix performs exactly the sequence its group's lane would.
// schurPasses then runs the vector passes of group g as schurGroup does,
// out pointing at that group's stage: the lanes the one-matrix kernel must
// run, bad those of the stage. At order 4 a stream measured no faster than
// its groups alone. At order 3 a stream keeps about 2 KB of stages per
// group.
inline constexpr int kSchurStreamOrder = 3, kSchurStreamGroups = 4;
#define QEL_GE_SCHUR_STREAMS(W, T)                                                                           \
    void schurStream##W(const T* const* src, int count, std::ptrdiff_t rowStride, int order, SchurEngine e, \
                        SchurLanesOut<T>& out, unsigned* badOf);                                           \
    unsigned schurPasses##W(int order, SchurEngine e, SchurLanesOut<T>& out, unsigned bad);
QEL_GE_SCHUR_STREAMS(Sse, float)
QEL_GE_SCHUR_STREAMS(Sse, double)
QEL_GE_SCHUR_STREAMS(Avx2, float)
QEL_GE_SCHUR_STREAMS(Avx2, double)
#undef QEL_GE_SCHUR_STREAMS

namespace lanes {

// The most matrices one overlap test of a vector array covers: a stream of
// the widest groups.
inline constexpr int kSafeMax = kSchurStreamGroups * 16;

inline simd::Span bytesOf(const void* p, std::size_t n) {
    const auto lo = reinterpret_cast<std::uintptr_t>(p);
    return {lo, lo + n};
}

// Whether objects [k, k + s) may go side by side: what one object writes
// (its values, and the buffer a handed-back object writes) meets no source
// of the group and no other object's writes.
template <int N, class T, class Src>
bool valuesGroupSafe(const Src& src, const T* re, const T* im, const T* buffer, int k, int s) {
    const std::size_t vb = std::size_t(s) * N * sizeof(T);
    const simd::Span r = bytesOf(re + std::ptrdiff_t(k) * N, vb), i = bytesOf(im + std::ptrdiff_t(k) * N, vb),
                     b = bytesOf(buffer, std::size_t(N) * (N + 5) * sizeof(T));
    if (simd::meet(r, i) || simd::meet(r, b) || simd::meet(i, b)) return false;
    for (int l = 0; l < s; ++l) {
        const auto m = src.object(k + l);
        const simd::Span a = simd::spanOf(m.base, m.rowStride, N, N * std::ptrdiff_t(sizeof(T)));
        if (simd::meet(a, r) || simd::meet(a, i) || simd::meet(a, b)) return false;
    }
    return true;
}

}  // namespace lanes

// Registers per group: two, whose chains of square roots and divisions
// overlap. Matrices per group: that many registers' lanes of T.
inline constexpr int kValuesTwins = 2;
template <class T>
inline constexpr int kValuesGroupSse = kValuesTwins * simd::kSseLanes<T>;
template <class T>
inline constexpr int kValuesGroupAvx2 = kValuesTwins * simd::kAvx2Lanes<T>;

namespace lanes {

// width(lanes per group, group) at the AVX2 width where it is taken, then at
// the SSE width; the first status that is not qelOk ends it.
template <class T, class Width, class Avx2, class Sse>
QelResult eachWidth(const Width& width, const Avx2& avx2, const Sse& sse) {
    if (simd::useAvx2())
        if (QelResult s = width(std::integral_constant<int, kValuesGroupAvx2<T>>{}, avx2); s != qelOk) return s;
    return width(std::integral_constant<int, kValuesGroupSse<T>>{}, sse);
}

}  // namespace lanes

// The objects [0, count) of a dense array view in order, as valuesArray runs
// them: streams through the lanes of the AVX2 width where it is taken, then
// of the SSE width, then one at a time, the last object always alone; one(k)
// is valuesOne on object k. A stream takes kStreamGroups groups of the width
// (the last one of the array what is left) whose operands do not overlap,
// or else one group. Of the buffer, a run writes the working matrix and the
// reflector scalars whole, the work vector only when its reduction updates:
// the work vector of the last lane to write one is put in the buffer before
// the one-matrix kernel next runs.
inline constexpr int kStreamGroups = 16;
template <int N, class T>
QelResult valuesLaneArray(const LaneObjects<const T>& src, T* re, T* im, T* buffer, int count,
                          Ref<QelResult(int)> one) {
    int k = 0;
    T pending[N];
    bool hasPending = false;
    const auto alone = [&](int q) {
        if (hasPending) std::memcpy(buffer + N * N + N, pending, sizeof pending);
        hasPending = false;
        return one(q);
    };
    const int grouped = count - 1;
    const std::ptrdiff_t rs = src.object(0).rowStride;
    const auto width = [&]<int L>(std::integral_constant<int, L>, auto stream) {
        static_assert(kStreamGroups * L + L - 1 <= kValuesStreamMax);
        QEL_EACH_GROUP
        while (grouped - k >= L) {
            int s = grouped - k < (kStreamGroups + 1) * L ? grouped - k : kStreamGroups * L;
            if (s > L && !lanes::valuesGroupSafe<N>(src, re, im, buffer, k, s)) s = L;
            if (s == L && !lanes::valuesGroupSafe<N>(src, re, im, buffer, k, L)) {
                for (const int end = k + L; k < end; ++k)
                    if (QelResult st = alone(k); st != qelOk) return st;
                continue;
            }
            const T* sp[kValuesStreamMax];
            for (int l = 0; l < s; ++l) sp[l] = src.object(k + l).base;
            alignas(64) T sRe[kValuesStreamMax * N], sIm[kValuesStreamMax * N], sWork[kValuesStreamMax * N];
            unsigned char flags[kValuesStreamMax];
            stream(sp, s, rs, N, sRe, sIm, sWork, flags);
            for (int l = 0; l < s; ++l, ++k) {
                if (flags[l] & 1) {
                    if (QelResult st = alone(k); st != qelOk) return st;
                    continue;
                }
                std::memcpy(re + std::ptrdiff_t(k) * N, sRe + l * N, N * sizeof(T));
                std::memcpy(im + std::ptrdiff_t(k) * N, sIm + l * N, N * sizeof(T));
                if (flags[l] & 2) {
                    std::memcpy(pending, sWork + l * N, sizeof pending);
                    hasPending = true;
                }
            }
        }
        return qelOk;
    };
    if (QelResult s = lanes::eachWidth<T>(width, [](auto&&... a) { return valuesStreamAvx2(a...); },
                                          [](auto&&... a) { return valuesStreamSse(a...); });
        s != qelOk)
        return s;
    for (; k < count; ++k)
        if (QelResult s = alone(k); s != qelOk) return s;
    return qelOk;
}

// valuesArray over an array of adjacent elements: orders 3 to 6 on lanes.
template <class T, class A>
QelResult valuesArrayLanes(const A& src, T* re, T* im, int n, int count, T* buffer) {
    return byFixedOrder(
        n,
        [&]<int N>() {
            return valuesLaneArray<N, T>(laneObjectsOf(denseOf(src)), re, im, buffer, count, [&](int k) {
                const std::ptrdiff_t at = std::ptrdiff_t(k) * N;
                return valuesOne(src.object(k), re + at, im + at, N, buffer);
            });
        },
        [&] { return valuesArray(src, re, im, n, count, buffer); });
}

// The objects [0, count) of an eigenvector array in order: groups of the
// AVX2 width where it is taken, then of the SSE width, then one at a time.
// A kept lane's Schur stage is put in the buffer as the one-matrix engine
// leaves it (the tail vectors from buffer + tails), then passes(k) runs the
// passes there and put(k, vectors) writes the destinations; a lane handed
// back, or whose passes do not succeed, runs one(k), the one-matrix kernel,
// in its turn. A lane whose passes ran on the lanes is put from there
// (put(k, first, second), second null for one set), and only the last such lane before the one-matrix kernel runs,
// or before the end, has its stage and passes laid into the buffer.
// dests(k, add) names the spans object k's destinations cover, bufLen the
// buffer elements a run writes: a group whose writes meet its sources or
// each other runs one matrix at a time.
template <int N, class T, class Src, class Dests, class One, class Passes, class Put>
QelResult vectorsLaneArray(SchurEngine e, const Src& src, T* re, T* im, T* buffer, std::ptrdiff_t tails,
                           std::size_t bufLen, int count, const Dests& dests, const One& one, const Passes& passes,
                           const Put& put) {
    int k = 0;
    // the Schur stage of a lane whose passes ran on the lanes, not yet in the
    // buffer: in its group's arrays while the group is at hand, kept here
    // only if it is still pending when the group ends
    struct Stage {
        T h[N * N], z[N * N], tau[N], work[N];
        const T *ph, *pz, *ptau, *pwork;
        unsigned workAt;
        int k = -1;
        bool inGroup = false;
    } pending;
    const auto lay = [&](const T* h, const T* z, const T* tau, const T* work, unsigned workAt) {
        std::memcpy(buffer, h, N * N * sizeof(T));
        std::memcpy(buffer + N * N, z, N * N * sizeof(T));
        T* tail = buffer + tails;
        std::memcpy(tail, tau, (N - 1) * sizeof(T));
        for (int i = 0; i < N; ++i)
            if (workAt >> i & 1) tail[N + i] = work[i];
    };
    const auto settle = [&] {
        if (pending.k < 0) return;
        lay(pending.ph, pending.pz, pending.ptau, pending.pwork, pending.workAt);
        passes(pending.k);
        pending.k = -1;
    };
    const auto alone = [&](int q) {
        settle();
        return one(q);
    };
    const std::ptrdiff_t rs = src.object(0).rowStride;
    const auto safe = [&](int s) {
        const std::size_t vb = std::size_t(s) * N * sizeof(T);
        const simd::Span r = lanes::bytesOf(re + std::ptrdiff_t(k) * N, vb),
                         i = lanes::bytesOf(im + std::ptrdiff_t(k) * N, vb),
                         b = lanes::bytesOf(buffer, bufLen * sizeof(T));
        if (simd::meet(r, i) || simd::meet(r, b) || simd::meet(i, b)) return false;
        simd::Span w[2 * lanes::kSafeMax], a[lanes::kSafeMax];
        // the bounds of all writes and of all sources: where they do not
        // meet, no source meets a write
        simd::Span wAll{UINTPTR_MAX, 0}, aAll{UINTPTR_MAX, 0};
        int nw = 0;
        for (int l = 0; l < s; ++l) dests(k + l, [&](simd::Span d) { w[nw++] = d; });
        for (int q = 0; q < nw; ++q) {
            if (simd::meet(w[q], r) || simd::meet(w[q], i) || simd::meet(w[q], b)) return false;
            wAll = {std::min(wAll.lo, w[q].lo), std::max(wAll.hi, w[q].hi)};
        }
        for (int l = 0; l < s; ++l) {
            const auto m = src.object(k + l);
            a[l] = simd::spanOf(m.base, m.rowStride, N, N * std::ptrdiff_t(sizeof(T)));
            if (simd::meet(a[l], r) || simd::meet(a[l], i) || simd::meet(a[l], b)) return false;
            aAll = {std::min(aAll.lo, a[l].lo), std::max(aAll.hi, a[l].hi)};
        }
        if (!simd::meet(aAll, wAll)) return true;
        for (int l = 0; l < s; ++l)
            for (int q = 0; q < nw; ++q)
                if (simd::meet(a[l], w[q])) return false;
        return true;
    };
    const auto width = [&]<int L>(std::integral_constant<int, L>, auto group) {
        QEL_EACH_GROUP
        while (count - k >= L) {
            const bool both = e == SchurEngine::Array;
            alignas(64) T v[2 * L * N * N], vIm[L * N];
            unsigned vImAt[L];
            // the lanes of a group's out in turn, from the stage and passes
            // there (bad: the lanes handed back)
            const auto take = [&](const SchurLanesOut<T>& out, unsigned bad) -> QelResult {
                const T *h = out.h, *z = out.z, *sRe = out.re, *sIm = out.im, *tau = out.tau, *work = out.work;
                const unsigned* workAt = out.workAt;
                for (int l = 0; l < L; ++l, ++k) {
                    if (!(bad >> l & 1)) {
                        std::memcpy(re + std::ptrdiff_t(k) * N, sRe + l * N, N * sizeof(T));
                        std::memcpy(im + std::ptrdiff_t(k) * N, sIm + l * N, N * sizeof(T));
                        if (out.passed >> l & 1) {
                            put(k, v + l * N * N, both ? v + (L + l) * N * N : nullptr);
                            // the pass's writes that the lane laid last in the buffer does not repeat
                            for (int i = 0; i < N; ++i)
                                if (vImAt[l] >> i & 1) buffer[tails + 2 * N + i] = vIm[l * N + i];
                            pending.ph = h + l * N * N;
                            pending.pz = z + l * N * N;
                            pending.ptau = tau + l * N;
                            pending.pwork = work + l * N;
                            pending.workAt = workAt[l];
                            pending.k = k;
                            pending.inGroup = true;
                            continue;
                        }
                        settle();
                        lay(h + l * N * N, z + l * N * N, tau + l * N, work + l * N, workAt[l]);
                        if (passes(k) == qelOk) {
                            put(k, buffer + N * N, both ? buffer + 2 * N * N : nullptr);
                            continue;
                        }
                    }
                    if (QelResult s = alone(k); s != qelOk) return s;
                }
                if (pending.k >= 0 && pending.inGroup) {
                    std::memcpy(pending.h, pending.ph, sizeof pending.h);
                    std::memcpy(pending.z, pending.pz, sizeof pending.z);
                    std::memcpy(pending.tau, pending.ptau, sizeof pending.tau);
                    std::memcpy(pending.work, pending.pwork, sizeof pending.work);
                    pending.ph = pending.h;
                    pending.pz = pending.z;
                    pending.ptau = pending.tau;
                    pending.pwork = pending.work;
                    pending.inGroup = false;
                }
                return qelOk;
            };
            if constexpr (N <= kSchurStreamOrder) {
                // several groups' stages through refilled lanes, then each
                // group's passes as its own group's
                constexpr int S = kSchurStreamGroups;
                static_assert(S * L <= lanes::kSafeMax);
                const int groups = std::min(S, (count - k) / L);
                if (groups > 1 && safe(groups * L)) {
                    const int s = groups * L;
                    const T* sp[S * L];
                    for (int l = 0; l < s; ++l) sp[l] = src.object(k + l).base;
                    alignas(64) T h[S * L * N * N], z[S * L * N * N], sRe[S * L * N], sIm[S * L * N],
                        tau[S * L * N], work[S * L * N];
                    unsigned workAt[S * L], badOf[S];
                    SchurLanesOut<T> all{h, z, sRe, sIm, tau, work, workAt};
                    if constexpr (L == kValuesGroupAvx2<T>) schurStreamAvx2(sp, s, rs, N, e, all, badOf);
                    else schurStreamSse(sp, s, rs, N, e, all, badOf);
                    for (int q = 0; q < groups; ++q) {
                        const int at = q * L;
                        SchurLanesOut<T> out{h + at * N * N, z + at * N * N, sRe + at * N,   sIm + at * N,
                                             tau + at * N,   work + at * N,  workAt + at, v, vIm, vImAt};
                        out.everyStage = false;
                        unsigned bad;
                        if constexpr (L == kValuesGroupAvx2<T>) bad = schurPassesAvx2(N, e, out, badOf[q]);
                        else bad = schurPassesSse(N, e, out, badOf[q]);
                        if (QelResult st = take(out, bad); st != qelOk) return st;
                    }
                    continue;
                }
            }
            if (!safe(L)) {
                for (const int end = k + L; k < end; ++k)
                    if (QelResult s = alone(k); s != qelOk) return s;
                continue;
            }
            const T* sp[L];
            for (int l = 0; l < L; ++l) sp[l] = src.object(k + l).base;
            alignas(64) T h[L * N * N], z[L * N * N], sRe[L * N], sIm[L * N], tau[L * N], work[L * N];
            unsigned workAt[L];
            SchurLanesOut<T> out{h, z, sRe, sIm, tau, work, workAt, v, vIm, vImAt};
            out.everyStage = false;
            const unsigned bad = group(sp, rs, N, e, out);
            if (QelResult st = take(out, bad); st != qelOk) return st;
        }
        return qelOk;
    };
    if (QelResult s = lanes::eachWidth<T>(width, [](auto&&... a) { return schurGroupAvx2(a...); },
                                          [](auto&&... a) { return schurGroupSse(a...); });
        s != qelOk)
        return s;
    for (; k < count; ++k)
        if (QelResult s = alone(k); s != qelOk) return s;
    settle();
    return qelOk;
}

// The destination spans of one object of a dense view.
template <int N, class T, class D>
simd::Span denseSpan(const D& d, int k) {
    const auto m = d.object(k);
    return simd::spanOf(m.base, m.rowStride, N, N * std::ptrdiff_t(sizeof(T)));
}

}  // namespace qel::ge
