// Matrix reductions (trace, Frobenius norm, determinant) on the call layer:
// one scalar per matrix through a plain destination pointer. The shared
// pieces: the kernel varieties, the calls, the limits, and the description
// of a single-matrix and of an array group around an operation's kernels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "array_views.h"
#include "dense_views.h"
#include "forms.h"
#include "layer.h"
#include "qelm.h"

namespace qel::reduce {

using Kind = KernelKind;

// Sizes of one matrix (the trace and the determinant: width == height == order).
struct Shape {
    int width, height;
};

// One call: the source view (an array view, or the one matrix repeated), the
// sizes, the caller's buffer (null where the operation has none) and the
// results, pDst[k] for matrix k.
template <class T, Form F, class V>
struct Call {
    V v;
    Shape sh;
    T* buffer;
    T* pDst;
    int n;
    bool unit;
    int count() const { return n; }
    bool contiguous() const { return unit; }
    Call slice(int first, int cnt) const { return {v.slice(first), sh, buffer, pDst + first, cnt, unit}; }
};

template <Form F, class T, class V>
Call<T, F, V> makeCall(V v, Shape sh, T* buffer, T* pDst, int count, bool unit) {
    return {v, sh, buffer, pDst, count, unit};
}

// Scratch bytes of a call that cannot be sized: the split then stays on the
// calling thread.
constexpr std::size_t kUnsizable = SIZE_MAX;

// Arrays split above a work measure of 20000, the 32f object-pointer arrays
// with element stride e above 40000.
inline constexpr RouteRow kRoutes[] = {
    {kFormL, Unit::Yes, 4, 40000, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive},
};

// The kernel choice of an operation `Op` (run<Kind, Single>(view, shape,
// buffer, pDst, n)): by form and contiguity, on `buffer` (the caller's, or a
// thread's scratch slice).
template <class Op, bool Single, class T, Form F, class V>
QelResult runOp(const Call<T, F, V>& c, T* buffer) {
    constexpr Kind kUnit = F == Form::L ? Kind::L : Kind::Contig;
    constexpr Kind kOther = F == Form::L ? Kind::LS2 : Kind::S2;
    if constexpr (F == Form::P) {
        Op::template run<Kind::P, Single>(c.v, c.sh, buffer, c.pDst, c.n);
    } else if (c.unit) {
        if constexpr (Op::kDenseViews)
            Op::template run<kUnit, Single>(denseOf(c.v), c.sh, buffer, c.pDst, c.n);
        else
            Op::template run<kUnit, Single>(c.v, c.sh, buffer, c.pDst, c.n);
    } else {
        Op::template run<kOther, Single>(c.v, c.sh, buffer, c.pDst, c.n);
    }
    return qelOk;
}

// A single-matrix group: never split.
template <class Op>
struct One {
    using Elem = typename Op::Elem;
    template <class C>
    static QelResult run(const C& c) {
        return runOp<Op, true>(c, c.buffer);
    }
};

// An array group: Op::measure(shape, count) against the limits; above them
// the threads take slices, each with a scratch slice of Op::scratch(shape)
// bytes in place of the buffer where the operation has a buffer.
template <class Op>
struct Array {
    using Elem = typename Op::Elem;
    static constexpr const auto& routes = kRoutes;
    template <class C>
    static std::int32_t measure(const C& c) {
        return Op::measure(c.sh, c.n);
    }
    template <class C>
    static QelResult run(const C& c) {
        return runOp<Op, false>(c, c.buffer);
    }
    template <class C>
        requires Op::kBuffer
    static std::size_t scratch(const C& c) {
        return Op::scratch(c.sh);
    }
    template <class C>
    static QelResult run(const C& c, void* scratch) {
        return runOp<Op, false>(c, static_cast<Elem*>(scratch));
    }
};

}  // namespace qel::reduce
