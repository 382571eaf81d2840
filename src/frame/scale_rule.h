// The scale rule of the tolerance tests at the epsilon level: a test that
// would refuse judges the matrix as if it were scaled up by the power of two
// 2^s that brings its largest magnitude into [1, 2), where that magnitude is
// below 1. Scaling by 2^s is exact, so a quantity v of degree p in the
// entries is compared with t * 2^(-s*p) without rounding. A matrix whose
// largest magnitude is at least 1 (or zero, or only NaNs) has s = 0 and is
// judged as it always was; nothing written depends on s.
#pragma once
#include <cmath>
#include <limits>

namespace qel {

// s of the rule for the largest magnitude m * 2^-k (m given as it stands
// scaled by 2^k, as where the entries were brought into range).
template <class T>
int scaleUpExponent(T m, int k = 0) {
    if (!(m > T(0)) || !(m <= std::numeric_limits<T>::max())) return 0;
    const int e = std::ilogb(m) - k;  // m * 2^-k in [2^e, 2^(e+1))
    return e < 0 ? -e : 0;
}

// The sign of v - t * 2^(-e), exactly, for t > 0 and v not NaN.
template <class T>
int compareScaled(T v, T t, int e) {
    if (v <= T(0)) return -1;
    int ev, et;
    const T fv = std::frexp(v, &ev), ft = std::frexp(t, &et);
    const int target = et - e;
    if (ev != target) return ev < target ? -1 : 1;
    return fv < ft ? -1 : (fv > ft ? 1 : 0);
}

// Largest magnitude of rows x cols entries a.at(r, c) (lower: c <= r only);
// a NaN never takes over.
template <class T, class A>
T largestMagnitude(const A& a, int rows, int cols, bool lower = false) {
    T m = T(0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0, end = lower ? r + 1 : cols; c < end; ++c) {
            const T u = std::fabs(a.at(r, c));
            if (u > m) m = u;
        }
    return m;
}

// Whether a destination begins at its source's first element: a kernel that
// works in place has overwritten the source by the time a test fails.
template <class S, class D>
bool sameFirst(const S& s, const D& d) {
    return static_cast<const void*>(&s.at(0, 0)) == static_cast<const void*>(&d.at(0, 0));
}

// The rule for one matrix. `largest` gives the source's largest magnitude;
// it is asked once, at the first test that would refuse, or at once where
// the source is about to be overwritten (`now`).
template <class T, class Largest>
class ScaleJudge {
public:
    ScaleJudge(Largest largest, bool now) : largest_(largest) {
        if (now) s_ = scaleUpExponent(largest_());
    }
    // Still refused at the matrix's scale: v <= t * 2^(-s*p), or < when strict.
    bool atOrBelow(T v, T t, int p) { return compareScaled(v, t, p * s()) <= 0; }
    bool below(T v, T t, int p) { return compareScaled(v, t, p * s()) < 0; }

private:
    int s() {
        if (s_ < 0) s_ = scaleUpExponent(largest_());
        return s_;
    }
    Largest largest_;
    int s_ = -1;
};

template <class T, class Largest>
ScaleJudge<T, Largest> scaleJudge(Largest largest, bool now) {
    return ScaleJudge<T, Largest>(largest, now);
}

}  // namespace qel
