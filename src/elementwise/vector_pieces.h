// Fixed-length vectors of the vector sums and differences held in registers,
// built on the shared SSE layer, and the operation that takes its second
// operand as the minuend.
#pragma once
#include "elementwise/runs.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace qel {

// The constant minus the element: the call's operands stay in argument order
// (vector first), the difference is b - a, one subtraction and never a
// negated a - b, which would turn +0 into -0.
struct OpSubFrom {
    template <class T>
    static T elem(T a, T b) { return b - a; }
    template <class T, class V>
    static V pack(V a, V b) { return b - a; }
};

}  // namespace qel

namespace qel::addv {

// A vector of N elements held in registers: full packs, then a pair of floats
// and a single element where N leaves them.
template <class T, int N>
struct Pieces {
    using V = Reg<T>;
    static constexpr int kW = V::kCount;
    static constexpr int kFull = N / kW;
    static constexpr int kRest = N % kW;
    static constexpr int kCount = kFull + (kRest >= 2 ? 1 : 0) + kRest % 2;
    static constexpr int size(int p) { return p < kFull ? kW : (p == kFull && kRest >= 2) ? 2 : 1; }
    static constexpr int offset(int p) {
        return p < kFull ? p * kW : kFull * kW + (p == kFull ? 0 : (kRest >= 2 ? 2 : 0));
    }

    V r[kCount];

    template <class F>
    static void each(F&& f) {
        [&]<std::size_t... P>(std::index_sequence<P...>) {
            (f(std::integral_constant<int, static_cast<int>(P)>{}), ...);
        }(std::make_index_sequence<kCount>{});
    }

    static Pieces from(const T* p) {
        Pieces x;
        each([&](auto i) { x.r[i] = simd::loadPart<size(decltype(i)::value)>(p + offset(i)); });
        return x;
    }
    static Pieces from(T v) {
        Pieces x;
        each([&](auto i) { x.r[i] = V(v); });
        return x;
    }
    void store(T* p) const {
        each([&](auto i) { simd::storePart<size(decltype(i)::value)>(p + offset(i), r[i]); });
    }
    // a op b, piece by piece, in operand order.
    template <class Op>
    static Pieces apply(const Pieces& a, const Pieces& b) {
        Pieces x;
        each([&](auto i) { x.r[i] = Op::template pack<T>(a.r[i], b.r[i]); });
        return x;
    }
};

}  // namespace qel::addv
