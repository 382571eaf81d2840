// Pieces shared by the linear combinations: dense views, lane products on the
// shared SSE layer, the length match and the 64-bit work measures.
#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "elementwise/runs.h"
#include "array_views.h"
#include "checks.h"
#include "forms.h"
#include "qelm.h"

namespace qel::lc {

template <class T>
inline Reg<T> lanesMul(Reg<T> a, Reg<T> b) {
    return a * b;
}

// A vector length that must equal a matrix size.
constexpr QelResult checkMatch(int len, int size) { return len == size ? qelOk : qelErrSizeMismatch; }

// Work measures are products of sizes; formed in 64 bits they give the
// 32-bit value whenever that fits, and send a larger array to the threads.
template <class... I>
constexpr std::int64_t measureOf(I... f) {
    return (std::int64_t{1} * ... * static_cast<std::int64_t>(f));
}

}  // namespace qel::lc
