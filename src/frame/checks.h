// Validity predicates of operand descriptions. Each returns one status; an
// entry function lists them in its own fixed order through firstError.
#pragma once
#include "qelm.h"

namespace qel {

template <class... P>
constexpr QelResult checkNotNull(const P*... p) {
    return ((p != nullptr) && ...) ? qelOk : qelErrNullPointer;
}

template <class... I>
constexpr QelResult checkSize(I... v) {
    return ((v > 0) && ...) ? qelOk : qelErrBadSize;
}

constexpr QelResult checkCount(int count) { return count > 0 ? qelOk : qelErrBadCount; }

// Strides: positive multiples of the element size.
template <class T, class... I>
constexpr QelResult checkStride(I... s) {
    constexpr int m = static_cast<int>(sizeof(T)) - 1;
    return (((s > 0) && (s & m) == 0) && ...) ? qelOk : qelErrBadStride;
}

// Shifts: non-negative multiples of the element size.
template <class T, class... I>
constexpr QelResult checkShift(I... s) {
    constexpr int m = static_cast<int>(sizeof(T)) - 1;
    return (((s >= 0) && (s & m) == 0) && ...) ? qelOk : qelErrBadShift;
}

constexpr QelResult firstError() { return qelOk; }
template <class... R>
constexpr QelResult firstError(QelResult s, R... rest) {
    return s != qelOk ? s : firstError(rest...);
}

}  // namespace qel
