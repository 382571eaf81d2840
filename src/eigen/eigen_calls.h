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

}  // namespace qel::eig
