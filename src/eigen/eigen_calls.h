// The eigen families on the call layer: what every group shares. A call
// holds its operand views in argument order (the source, the destinations,
// the values arrays) and carries the order and the caller's buffer to every
// slice. A group is described by Desc: take() per form, body(call, buffer)
// (the kernel over the call's matrices, with the given buffer) and, for
// arrays, measure(), routes[] and scratch(); Group<Desc> runs the body with
// the caller's buffer on the calling thread and with each thread's own
// scratch in the driver.
#pragma once
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "array_views.h"
#include "entries.h"
#include "layer.h"

namespace qel::eig {

template <class T>
struct Sizes {
    int n;      // order
    T* buffer;  // the caller's buffer
};

template <class T, class... V>
using Call = ArrayCall<std::tuple<V...>, Sizes<T>>;

// A call of `count` matrices of order n; unit: the contiguous kernels apply.
template <class T, class... V>
Call<T, V...> callOf(int n, T* buffer, int count, bool unit, V... views) {
    return {{views...}, {n, buffer}, count, unit};
}

// The values of an array call: n adjacent elements per matrix.
template <class T>
VecArrDense<T> valuesOf(T* values, int n) {
    return {values, Off(n) * kE<T>};
}

// The routing of an array group: the work measure of (order, count) against
// the rows of Routes, and the per-thread scratch bytes of an order.
template <const auto& Routes, std::int32_t (*Measure)(int, int), std::size_t (*Scratch)(int)>
struct Routing {
    template <class C>
    static std::int32_t measure(const C& c) {
        return Measure(c.size.n, c.count());
    }
    static constexpr const auto& routes = Routes;
    template <class C>
    static std::size_t scratch(const C& c) {
        return Scratch(c.size.n);
    }
};

template <class Desc>
struct Group : Desc {
    template <class C>
    static QelResult run(const C& c) {
        return Desc::body(c, c.size.buffer);
    }
    template <class C>
    static QelResult run(const C& c, void* scratch) {
        return Desc::body(c, static_cast<typename Desc::Elem*>(scratch));
    }
};

// The group of a description template, per element type, for the stamped
// entries: QEL_OPS_BY_TYPE(EigenValues_m, eig::GroupOf<ge::ValuesM>::Of).
template <template <class> class Desc>
struct GroupOf {
    template <class T>
    using Of = Group<Desc<T>>;
};

}  // namespace qel::eig
