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

// Whether an operand is the same for every object of the call.
template <class V>
struct IsOne : std::false_type {};
template <class V>
struct IsOne<Repeated<V>> : std::true_type {};

// A view whose element stride is known to be the element size: the contiguous
// kernels address elements as base[i].
template <class T>
struct DenseVec {
    T* base;
    T& at(int i) const { return base[i]; }
};
template <class V>
struct Dense {
    V v;
    auto object(int k) const {
        const auto o = v.object(k);
        return DenseVec<std::remove_reference_t<decltype(*o.base)>>{o.base};
    }
    Dense slice(int first) const { return {v.slice(first)}; }
};
template <class V>
struct IsOne<Dense<V>> : IsOne<V> {};
template <class V>
Dense<V> dense(const V& v) { return {v}; }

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
