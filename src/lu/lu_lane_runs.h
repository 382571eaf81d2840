// The walk of an array through lane groups, shared by the decomposition and
// the solves: whole groups of L objects while they remain, up to kChunk
// groups per call of the group kernel, a group that cannot run side by side
// (lane_groups.h) one object at a time, and a failing object handed to the
// one-object kernel, which gives it today's residues and status.
#pragma once
#include <type_traits>

#include "forms.h"
#include "lane_groups.h"
#include "qelm.h"
#include "simd.h"

namespace qel::lu {

constexpr int kChunk = 4;

template <class T>
constexpr int kSseLanes = simd::Vec<T, simd::Sse>::kCount;
template <class T>
constexpr int kAvx2Lanes = 32 / int(sizeof(T));

// safe(first): whether objects first .. first + L - 1 may run side by side;
// run(first, groups): runs that many groups from first and returns the
// objects done (fewer than groups * L at a failing object); one(k): the
// one-object kernel. Advances k past what it did; the first failing status
// ends the walk.
template <int L, class Safe, class Run, class One>
QelResult laneRuns(int& k, int count, Safe safe, Run run, One one) {
    while (count - k >= L) {
        int g = 0;
        while (g < kChunk && count - (k + g * L) >= L && safe(k + g * L)) ++g;
        if (g == 0) {
            for (const int end = k + L; k < end; ++k)
                if (QelResult s = one(k); s != qelOk) return s;
            continue;
        }
        const int done = run(k, g);
        k += done;
        if (done < g * L) {
            if (QelResult s = one(k); s != qelOk) return s;
            ++k;
        }
    }
    return qelOk;
}

// safe(first) of laneRuns from check(first): arrays at fixed object strides
// (uniform) stand to each other the same way in every group, so the first
// group's answer holds for all.
template <bool Uniform, class Check>
auto groupCheck(Check check) {
    if constexpr (Uniform) {
        return [check, known = -1](int first) mutable {
            if (known < 0) known = check(first) ? 1 : 0;
            return known == 1;
        };
    } else {
        return check;
    }
}

// Bytes of order x order matrix k of a dense array view, and of vector k.
template <class A>
simd::Span matrixSpan(const A& a, int k, int n) {
    const auto m = a.object(k);
    return simd::spanOf(m.base, m.rowStride, n, static_cast<Off>(n) * Off(sizeof(*m.base)));
}
template <class A>
simd::Span vectorSpan(const A& a, int k, int n) {
    const auto v = a.object(k);
    return simd::spanOf(v.base, v.elemStride, n, Off(sizeof(*v.base)));
}

}  // namespace qel::lu
