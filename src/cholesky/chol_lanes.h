// Lane kernels of the Cholesky arrays with unit element strides, orders 3 to
// 6: W objects at once, one per register lane, each lane performing exactly
// the operations of the one-matrix fixed-order path in the same order. A lane
// step takes whole steps of objects from object 0 and returns how many it
// finished; a step with a failing matrix stores only the objects before it
// and ends there, so the one-matrix kernel leaves that matrix's own residue
// and status. Groups whose objects overlap (other than in place), counts
// that leave less than a step, and the failing matrix go to the one-object
// kernels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "lane_groups.h"
#include "qelm.h"
#include "simd.h"

namespace qel::chol {

// Objects with adjacent elements: strided (base + k*step bytes) when pp is
// null, else object-pointer (pp[k] + step bytes).
template <class T>
struct LaneObjs {
    T* base;
    T* const* pp;
    std::ptrdiff_t step;
};

// One width each. The AVX2 steps may be called only where simd::hasAvx2().
#define QEL_CHOL_LANE_STEPS(suffix, T)                                                                     \
    int decompLanes##suffix(const LaneObjs<const T>& a, std::ptrdiff_t ars, const LaneObjs<T>& f,          \
                            std::ptrdiff_t frs, int order, int count);                                     \
    int solveMvaLanes##suffix(const T* f, std::ptrdiff_t frs, const LaneObjs<const T>& b,                  \
                              const LaneObjs<T>& x, int order, int count);                                 \
    int solveMavaLanes##suffix(const LaneObjs<const T>& f, std::ptrdiff_t frs, const LaneObjs<const T>& b, \
                               const LaneObjs<T>& x, int order, int count);
QEL_CHOL_LANE_STEPS(Sse, float)
QEL_CHOL_LANE_STEPS(Sse, double)
QEL_CHOL_LANE_STEPS(Avx2, float)
QEL_CHOL_LANE_STEPS(Avx2, double)
#undef QEL_CHOL_LANE_STEPS

// Objects per lane step: one group of a register's lanes, two for the 64f
// decomposition (their chains of square roots and divisions overlap).
using simd::kAvx2Lanes;
using simd::kSseLanes;
template <class T>
inline constexpr int kDecompGroups = sizeof(T) == 8 ? 2 : 1;

template <class T>
inline T* laneObject(const LaneObjs<T>& o, int k) {
    using B = std::conditional_t<std::is_const_v<T>, const char, char>;
    return reinterpret_cast<T*>(o.pp ? reinterpret_cast<B*>(o.pp[k]) + o.step
                                     : reinterpret_cast<B*>(o.base) + k * o.step);
}
template <class T>
inline LaneObjs<T> laneFrom(const LaneObjs<T>& o, int first) {
    if (o.pp) return {nullptr, o.pp + first, o.step};
    return {laneObject(o, first), nullptr, o.step};
}

// Objects from k on in steps of s while a whole step remains: runs of steps
// that may go side by side (safe(k, s)) to step(k, objects), which returns
// how many it finished (fewer only at a failing matrix), every other object
// to one(k), the one-object kernel, which returns false to end the array.
// Returns false when one() ended it. A run holds at most kRunSteps steps, so
// that a call failing near its first object does not look over the whole
// array first (a caller resuming after each failure would pay that again).
inline constexpr int kRunSteps = 64;
template <class Safe, class Step, class One>
inline bool laneRuns(int& k, int count, int s, const Safe& safe, const Step& step, const One& one) {
    while (count - k >= s) {
        int run = 0;
        while (count - k - run >= s && run < kRunSteps * s && safe(k + run, s)) run += s;
        if (run == 0) {
            for (int q = 0; q < s; ++q, ++k)
                if (!one(k)) return false;
            continue;
        }
        const int done = step(k, run);
        k += done;
        if (done < run) {
            if (!one(k)) return false;
            ++k;
        }
    }
    return true;
}

// The whole array in order: the AVX2 steps where they are taken, then the
// SSE steps, then one object at a time.
template <class Safe, class Avx, class Sse, class One>
inline void laneArray(int count, int sAvx, int sSse, const Safe& safe, const Avx& avx, const Sse& sse,
                      const One& one) {
    int k = 0;
    if (simd::useAvx2() && !laneRuns(k, count, sAvx, safe, avx, one)) return;
    if (!laneRuns(k, count, sSse, safe, sse, one)) return;
    for (; k < count; ++k)
        if (!one(k)) return;
}

}  // namespace qel::chol
