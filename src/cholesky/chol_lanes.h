// Lane kernels of the Cholesky arrays with unit element strides, orders 3 to
// 6: W objects at once, one per register lane, each lane performing exactly
// the operations of the one-matrix fixed-order path in the same order. A lane
// step starts at object 0, handles whole groups of its width and returns how
// many objects it finished; everything from there on is untouched and goes
// to a narrower step or to the one-object kernels. A group with a failing
// matrix stores only the lanes before the first failing one and stops there,
// so the one-matrix kernel leaves that matrix's own residue and status.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

template <class T>
inline LaneObjs<T> laneFrom(const LaneObjs<T>& o, int first) {
    if (o.pp) return {nullptr, o.pp + first, o.step};
    return {reinterpret_cast<T*>(reinterpret_cast<std::conditional_t<std::is_const_v<T>, const char, char>*>(
                                     o.base) +
                                 first * o.step),
            nullptr, o.step};
}

// The widest step, then the SSE step on what is left; returns the objects done.
template <class Avx, class Sse>
inline int laneSteps(int count, Avx avx, Sse sse) {
    int done = simd::useAvx2() ? avx(0, count) : 0;
    if (done < count) done += sse(done, count - done);
    return done;
}

// A lane group reads all its sources before it writes: for strided arrays
// that gives the one-matrix results when the factoring is in place (one
// description) or no destination matrix overlaps another one or any source.
inline bool stridedApart(const void* a, std::ptrdiff_t aos, std::ptrdiff_t ars, const void* f, std::ptrdiff_t fos,
                         std::ptrdiff_t frs, int n, int count, int e) {
    if (a == f && aos == fos && ars == frs) return fos >= (n - 1) * frs + n * e;
    const auto lo = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::ptrdiff_t fext = (n - 1) * frs + n * e, aext = (n - 1) * ars + n * e;
    const std::uintptr_t aEnd = lo(a) + (count - 1) * aos + aext, fEnd = lo(f) + (count - 1) * fos + fext;
    return fos >= fext && (aEnd <= lo(f) || fEnd <= lo(a));
}

template <class T>
inline int decompLanes(const LaneObjs<const T>& a, std::ptrdiff_t ars, const LaneObjs<T>& f, std::ptrdiff_t frs,
                       int order, int count) {
    if (order < 3 || order > 6) return 0;
    return laneSteps(
        count, [&](int s, int n) { return decompLanesAvx2(laneFrom(a, s), ars, laneFrom(f, s), frs, order, n); },
        [&](int s, int n) { return decompLanesSse(laneFrom(a, s), ars, laneFrom(f, s), frs, order, n); });
}
template <class T>
inline int solveMvaLanes(const T* f, std::ptrdiff_t frs, const LaneObjs<const T>& b, const LaneObjs<T>& x,
                         int order, int count) {
    if (order < 3 || order > 6) return 0;
    return laneSteps(
        count, [&](int s, int n) { return solveMvaLanesAvx2(f, frs, laneFrom(b, s), laneFrom(x, s), order, n); },
        [&](int s, int n) { return solveMvaLanesSse(f, frs, laneFrom(b, s), laneFrom(x, s), order, n); });
}
template <class T>
inline int solveMavaLanes(const LaneObjs<const T>& f, std::ptrdiff_t frs, const LaneObjs<const T>& b,
                          const LaneObjs<T>& x, int order, int count) {
    if (order < 3 || order > 6) return 0;
    return laneSteps(
        count,
        [&](int s, int n) {
            return solveMavaLanesAvx2(laneFrom(f, s), frs, laneFrom(b, s), laneFrom(x, s), order, n);
        },
        [&](int s, int n) {
            return solveMavaLanesSse(laneFrom(f, s), frs, laneFrom(b, s), laneFrom(x, s), order, n);
        });
}

}  // namespace qel::chol
