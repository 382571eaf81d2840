// The walk of an array through lane groups, shared by the decomposition and
// the solves: whole groups of L objects while they remain, up to kChunk
// groups per call of the group kernel, a group that cannot run side by side
// (lane_groups.h) one object at a time, and a failing object handed to the
// one-object kernel, which gives it today's residues and status.
#pragma once
#include <type_traits>

#include "array_views.h"
#include "forms.h"
#include "lane_groups.h"
#include "qelm.h"
#include "simd.h"

namespace qel::lu {

constexpr int kChunk = 4;

using simd::kAvx2Lanes;
using simd::kSseLanes;

// safe(first, n): whether objects first .. first + n - 1 may run side by
// side; run(first, groups, n): runs that many groups from first, the last
// with n objects (its other lanes repeat the last object: the same values
// to the same places, pivot entries aside, which run keeps apart), and
// returns the objects done (fewer at a failing object); one(k): the
// one-object kernel. Every object of the array but a failing one or one of
// a group that may not run side by side thus takes the lanes, wherever it
// lies in the array or in a thread's slice. Advances k past what it did; the
// first failing status ends the walk.
template <int L, class Safe, class Run, class One>
QelResult laneRuns(int& k, int count, Safe safe, Run run, One one) {
    while (k < count) {
        int g = 0;
        while (g < kChunk && count - (k + g * L) >= L && safe(k + g * L, L)) ++g;
        int n = L;
        if (g == 0) {
            n = count - k < L ? count - k : L;
            if (n == L || !safe(k, n)) {
                for (const int end = k + n; k < end; ++k)
                    if (QelResult s = one(k); s != qelOk) return s;
                continue;
            }
            g = 1;
        }
        const int want = (g - 1) * L + n, done = run(k, g, n);
        k += done;
        if (done < want) {
            if (QelResult s = one(k); s != qelOk) return s;
            ++k;
        }
    }
    return qelOk;
}

// Slot i of a run's pointer arrays: object first + i, or for a lane past the
// last object (valid of them) the last object again.
inline int slotOf(int i, int valid) { return i < valid ? i : valid - 1; }

// The base pointers of a run's slots for array view a: out[i] for the g
// groups of L slots from object first, valid objects of them.
template <int L, class A, class P>
void slotBases(const A& a, int first, int g, int valid, P* out) {
    for (int i = 0; i < g * L; ++i) out[i] = a.object(first + slotOf(i, valid)).base;
}
// The source and destination slots of a run: g groups of L lanes from
// object first, valid objects of them.
template <class T, int L>
struct RunSlots {
    int valid;
    const T* in[kChunk * L];
    T* out[kChunk * L];
    template <class A, class D>
    RunSlots(const A& a, const D& d, int first, int g, int n) : valid((g - 1) * L + n) {
        slotBases<L>(a, first, g, valid, in);
        slotBases<L>(d, first, g, valid, out);
    }
};

// safe(first, n) of laneRuns from check(first, n): arrays at fixed object
// strides (uniform) stand to each other the same way in every whole group,
// so the first whole group's answer holds for all.
template <int L, class Check>
auto groupCheck(bool uniform, Check check) {
    return [check, uniform, known = -1](int first, int n) mutable {
        if (!uniform || n < L) return check(first, n);
        if (known < 0) known = check(first, n) ? 1 : 0;
        return known == 1;
    };
}

// Bytes of order x order matrix k of an array, and of vector k (adjacent
// elements).
template <class T>
simd::Span matrixSpan(const LaneObjects<T>& a, int k, int n) {
    return simd::spanOf(a.object(k).base, a.rowStride, n, static_cast<Off>(n) * Off(sizeof(T)));
}
template <class T>
simd::Span vectorSpan(const LaneObjects<T>& a, int k, int n) {
    return simd::spanOf(a.object(k).base, Off(sizeof(T)), n, Off(sizeof(T)));
}

}  // namespace qel::lu
