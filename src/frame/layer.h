// The call layer: the one way every array operation goes from its arguments
// to a kernel on the calling thread or to the parallel driver.
//
// Names
//   h9_qelm<Op>_<group>_<type>[_L|_P]  entry function of export qelm<Op>_...:
//       no suffix  strided form (base pointer, object/row/element strides)
//       _L         object-pointer form (one pointer per object, plus a shift)
//       _P         element-pointer form (one pointer per element, plus a shift
//                  and an object stride)
//   h9_ownqelm<Op>_<group>_<type>[...]  single-thread kernel; _S2 / _LS2 take
//       any element strides, the unsuffixed / _L kernels only element strides
//       equal to the element size (the "contiguous" case)
//   h9_ownOMP_qelm<Op>_<group>_<type>[_L|_P]  parallel driver; a family on
//       this layer has none of its own: drive<Op>() is every such driver.
//   Groups spell their operands in order: m matrix, t transposed matrix,
//   ma/ta matrix array, v vector, va vector array, c constant, ca constant
//   array.
//
// An operation group is described once, by a trait Op:
//   using Elem = T;                        element type
//   using Operands = Args<kinds...>;      its operands, once (operands.h),
//   static auto make(unit, views..., sizes...)
//                                          and the call they make; from these
//                                          every form's argument taking: the
//                                          checks in the group's own order
//                                          and the call they let through.
//                                          A group whose arguments fit no
//                                          list writes its own
//   static auto take(FormTag<F>, args...)  checked(firstError(...), Call{...})
//   static std::int32_t measure(const Call&)
//                                          work measure, wrapping in 32 bits
//                                          (or std::int64_t, where a family
//                                          forms it in 64 bits)
//   static constexpr RouteRow routes[]        limits: one row per form,
//                                          contiguity and element size, the
//                                          first matching row applies
//   static QelResult run(const Call&)      kernel choice, for the whole call or
//                                          a slice of it
// and, for groups that need per-thread scratch,
//   static std::size_t scratch(const Call&)  bytes per thread
//   static QelResult run(const Call&, void* scratch)
// A group without routes never splits (single objects).
//
// A Call holds the operands as views plus sizes: count(), contiguous() and
// slice(first, n), which moves every array view by its own slice(first).
// The entry functions themselves are stamped from the public header by
// cmake/gen_entries.py: h9_<export>(params) { return entry<Op, F>(names); }.
#pragma once
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "checks.h"
#include "forms.h"
#include "parallel.h"
#include "qelm.h"

namespace qel {

// Bytes of one element: element strides equal to it make an operand
// contiguous.
template <class T>
inline constexpr int kE = static_cast<int>(sizeof(T));

// Whether every element stride is the element size.
template <class T, class... I>
constexpr bool unitStrides(I... s) {
    return ((s == kE<T>)&&...);
}

enum class Form { S, L, P };

// Which kernel of a group runs: strided with every element stride the
// element size (Contig) or any other (S2), object-pointer likewise (L, LS2),
// element-pointer (P). Single-object kernels use Contig, S2 and P.
enum class KernelKind { Contig, S2, L, LS2, P };
template <Form F>
struct FormTag {};
template <Form F>
inline constexpr FormTag<F> kForm{};

// ---- the routing table ------------------------------------------------------

inline constexpr unsigned kFormS = 1u << static_cast<int>(Form::S);
inline constexpr unsigned kFormL = 1u << static_cast<int>(Form::L);
inline constexpr unsigned kFormP = 1u << static_cast<int>(Form::P);
inline constexpr unsigned kAnyForm = kFormS | kFormL | kFormP;

enum class Unit { Any, Yes, No };      // contiguity a row applies to
enum class Cmp { Strict, Inclusive };  // Inclusive: a measure equal to the limit stays

struct RouteRow {
    unsigned forms;
    Unit unit;
    int elemBytes;  // 0: any element size
    std::int32_t limit;
    Cmp cmp;
};

struct Limit {
    std::int32_t value;
    Cmp cmp;
    // Whether a call of this measure stays on the calling thread. A wrapped,
    // negative 32-bit measure stays; a family that measures in 64 bits
    // compares its own value.
    constexpr bool stays(std::int64_t m) const { return cmp == Cmp::Inclusive ? m <= value : m < value; }
};

template <std::size_t N>
constexpr Limit limitOf(const RouteRow (&rows)[N], Form f, bool unit, int elemBytes) {
    for (const RouteRow& r : rows) {
        if (!(r.forms & (1u << static_cast<int>(f)))) continue;
        if (r.unit == Unit::Yes && !unit) continue;
        if (r.unit == Unit::No && unit) continue;
        if (r.elemBytes != 0 && r.elemBytes != elemBytes) continue;
        return {r.limit, r.cmp};
    }
    throw "no route for this form";  // a table without the row does not compile
}

// The two limits of a form, by contiguity, fixed at compile time.
template <class Op, Form F>
inline constexpr Limit kLimits[2] = {limitOf(Op::routes, F, false, kE<typename Op::Elem>),
                                     limitOf(Op::routes, F, true, kE<typename Op::Elem>)};

// ---- checks and the call they give ----------------------------------------

template <class C>
struct Taken {
    QelResult status;
    C call;
};
// The status of a group's checks, in their order, with the call they let
// through; the call is not looked at unless the status is qelOk.
template <class C>
Taken<C> checked(QelResult s, C c) {
    return {s, c};
}
// A call's operands, sizes and count. Views are any operand views with
// slice(first); sizes are carried unchanged to every slice.
template <class Views, class Sizes>
struct ArrayCall {
    Views v;
    Sizes size;
    int n;
    bool unit;
    int count() const { return n; }
    bool contiguous() const { return unit; }
    ArrayCall slice(int first, int cnt) const {
        return {std::apply([first](const auto&... x) { return Views{x.slice(first)...}; }, v), size, cnt, unit};
    }
};

// ---- drivers ---------------------------------------------------------------

template <class Op, class C>
inline constexpr bool kHasScratch = requires(const C& c) {
    Op::scratch(c);
};
// A check of the call's data (not only its arguments) that comes after every
// argument check; a split call makes it slice by slice before any work.
template <class Op, class C>
inline constexpr bool kHasDataCheck = requires(const C& c) {
    Op::dataCheck(c);
};

// The parallel driver of every group: the call's views moved to each thread's
// slice, the first failing status kept. With per-thread scratch the block
// comes from the runtime's allocator; a call that cannot have it runs on the
// calling thread with the caller's buffer.
template <class Op, class C>
QelResult drive(const C& c) {
    if constexpr (kHasScratch<Op, C>) {
        return parallelSplitScratch(
            c.count(), Op::scratch(c), [&](int) { return Op::run(c); },
            [&](int first, int n, void* scratch) { return Op::run(c.slice(first, n), scratch); });
    } else if constexpr (kHasDataCheck<Op, C>) {
        return parallelSplitChecked(
            c.count(), [&](int first, int n) { return Op::dataCheck(c.slice(first, n)); },
            [&](int first, int n) { return Op::run(c.slice(first, n)); });
    } else {
        return parallelSplit(c.count(), [&](int first, int n) { return Op::run(c.slice(first, n)); });
    }
}

// The descriptions of one group for both element types, under the names the
// stamped entries use: QEL_OPS_BY_TYPE(Trace_m, reduce::TraceM) declares
// ops::Trace_m_32f = reduce::TraceM<float> and ops::Trace_m_64f (double).
#define QEL_OPS_BY_TYPE(name, Group) \
    using name##_32f = Group<float>; \
    using name##_64f = Group<double>;

// The generic take over a group's operand list (operands.h).
template <class... K>
struct Args;
template <class Op, Form F, class... K, class... A>
auto takeArgs(Args<K...>, A... a);

// A group's own take where it writes one, else the one of its operand list.
template <class Op, Form F, class... A>
[[gnu::always_inline]] inline auto takeOf(A... a) {
    if constexpr (requires { Op::take(kForm<F>, a...); })
        return Op::take(kForm<F>, a...);
    else
        return takeArgs<Op, F>(typename Op::Operands{}, a...);
}

// The entry of every export: checks in the group's order, then the work
// measure against the form's row of the routing table. Inlined into the
// stamped entry function, so that a small call makes one jump fewer.
// The driver of a call past its limit, apart from the entry: the call is
// handed over as a copy, so that an entry that stays on the calling thread
// keeps its operands in registers.
template <class Op, class C>
[[gnu::noinline, gnu::cold]] QelResult driveCopy(const C c) {
    return drive<Op>(c);
}

template <class Op, Form F, class... A>
[[gnu::always_inline]] inline QelResult entry(A... args) {
    const auto t = takeOf<Op, F>(args...);
    if (t.status != qelOk) return t.status;
    if constexpr (requires { Op::routes; }) {
        const auto m = Op::measure(t.call);
        const bool stays = t.call.contiguous() ? kLimits<Op, F>[1].stays(m) : kLimits<Op, F>[0].stays(m);
        if (!stays) return driveCopy<Op>(t.call);
    }
    if constexpr (kHasDataCheck<Op, decltype(t.call)>)
        if (const QelResult s = Op::dataCheck(t.call); s != qelOk) return s;
    return Op::run(t.call);
}

}  // namespace qel

#include "operands.h"  // IWYU pragma: export
