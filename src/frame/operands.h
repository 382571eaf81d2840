// Operand lists: a group names its operands once, in the order of the
// export's parameters, and every form's argument taking follows from that.
//
// Kinds (namespace arg), and what the caller gives for each in each form:
//   Mat<T>     one matrix     S, L: p, rowStride, elemStride    P: pp, shift
//   MatArr<T>  matrix array   S: p, objStride, rowStride, elemStride
//                             L: pp, shift, rowStride, elemStride
//                             P: pp, shift, objStride
//   Vec<T>     one vector     S, L: p, elemStride                P: pp, shift
//   VecArr<T>  vector array   S: p, objStride, elemStride
//                             L: pp, shift, elemStride
//                             P: pp, shift, objStride
//   Ptr<P>     a plain pointer (a buffer, pivot entries), every form
//   Value<V>   a value (a scale), every form
// After the operands come the sizes; a call with an array operand ends with
// its count. In an array call a single matrix or vector serves every object
// (Repeated); element-pointer matrix views carry the first size as their
// stored width.
//
// A group declares
//   using Operands = Args<kinds...>;
//   static auto make(bool unit, views..., sizes...)   the call (or
//   static auto make(FormTag<F>, bool unit, views..., sizes...))
// and may declare
//   static constexpr CheckOrder order(Form)  the order of its checks
//                                            (kUsualOrder otherwise)
//   static QelResult extra(const Call&)      its own check, at Check::Extra
// The checks: Null every pointer, Count the count, Size every other size,
// Stride every stride (positive multiples of the element size), Shift every
// shift (non-negative multiples); each one status whatever its operand. They
// are made in the group's order and stop at the first failure; `unit` is
// whether every element stride is the element size (never, element-pointer
// form).
#pragma once
#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

#include "array_views.h"
#include "checks.h"
#include "forms.h"
#include "layer.h"  // IWYU pragma: keep

namespace qel {

template <class... K>
struct Args {};

namespace arg {
template <class T>
struct Mat {};
template <class T>
struct MatArr {};
template <class T>
struct Vec {};
template <class T>
struct VecArr {};
template <class P>
struct Ptr {};
template <class V>
struct Value {};
}  // namespace arg

enum class Check { Null, Count, Size, Stride, Shift, Extra };
struct CheckOrder {
    Check at[6];
    int n;
    template <class... C>
    constexpr CheckOrder(C... c) : at{c...}, n(sizeof...(C)) {}
};
inline constexpr CheckOrder kUsualOrder{Check::Null, Check::Count, Check::Size, Check::Stride, Check::Shift};

// One operand as taken: its view and its part of each check.
template <class V>
struct Taking {
    V view;
    bool present, strides, shifts, unit;
};
// A single operand of an array call serves every object.
template <bool Counted, class V>
auto single(V v, bool present, bool strides, bool shifts, bool unit) {
    if constexpr (Counted)
        return Taking<Repeated<V>>{{v}, present, strides, shifts, unit};
    else
        return Taking<V>{v, present, strides, shifts, unit};
}

template <class E, class... I>
constexpr bool stridesOk(I... s) {
    return checkStride<E>(s...) == qelOk;
}
template <class E, class... I>
constexpr bool shiftsOk(I... s) {
    return checkShift<E>(s...) == qelOk;
}

// KindOf<K>: arity and take(width, args...) -> Taking. E is the group's
// element type, Counted whether the call is an array call.
template <class K>
struct KindOf;

template <class T>
struct KindOf<arg::Mat<T>> {
    static constexpr bool kArray = false;
    template <Form F>
    static constexpr int kArity = F == Form::P ? 2 : 3;
    template <class E, bool Counted>
    static auto take(FormTag<Form::S>, int, T* p, int rowStride, int elemStride) {
        return single<Counted>(MatS<T>{p, rowStride, elemStride}, p != nullptr, stridesOk<E>(rowStride, elemStride),
                               true, elemStride == kE<E>);
    }
    template <class E, bool Counted>
    static auto take(FormTag<Form::L>, int width, T* p, int rowStride, int elemStride) {
        return take<E, Counted>(kForm<Form::S>, width, p, rowStride, elemStride);
    }
    template <class E, bool Counted>
    static auto take(FormTag<Form::P>, int width, PtrArr<T> pp, int shift) {
        return single<Counted>(MatP<T>{pp, shift, width}, pp != nullptr, true, shiftsOk<E>(shift), false);
    }
};

template <class T>
struct KindOf<arg::Vec<T>> {
    static constexpr bool kArray = false;
    template <Form F>
    static constexpr int kArity = 2;
    template <class E, bool Counted>
    static auto take(FormTag<Form::S>, int, T* p, int elemStride) {
        return single<Counted>(VecS<T>{p, elemStride}, p != nullptr, stridesOk<E>(elemStride), true,
                               elemStride == kE<E>);
    }
    template <class E, bool Counted>
    static auto take(FormTag<Form::L>, int width, T* p, int elemStride) {
        return take<E, Counted>(kForm<Form::S>, width, p, elemStride);
    }
    template <class E, bool Counted>
    static auto take(FormTag<Form::P>, int, PtrArr<T> pp, int shift) {
        return single<Counted>(VecP<T>{pp, shift}, pp != nullptr, true, shiftsOk<E>(shift), false);
    }
};

template <class T>
struct KindOf<arg::MatArr<T>> {
    static constexpr bool kArray = true;
    template <Form F>
    static constexpr int kArity = F == Form::P ? 3 : 4;
    template <class E, bool>
    static auto take(FormTag<Form::S>, int, T* p, int objStride, int rowStride, int elemStride) {
        return Taking<MatArrS<T>>{{p, objStride, rowStride, elemStride},
                                  p != nullptr,
                                  stridesOk<E>(objStride, rowStride, elemStride),
                                  true,
                                  elemStride == kE<E>};
    }
    template <class E, bool>
    static auto take(FormTag<Form::L>, int, PtrArr<T> pp, int shift, int rowStride, int elemStride) {
        return Taking<MatArrL<T>>{{pp, shift, rowStride, elemStride},
                                  pp != nullptr,
                                  stridesOk<E>(rowStride, elemStride),
                                  shiftsOk<E>(shift),
                                  elemStride == kE<E>};
    }
    template <class E, bool>
    static auto take(FormTag<Form::P>, int width, PtrArr<T> pp, int shift, int objStride) {
        return Taking<MatArrP<T>>{
            {pp, shift, objStride, width}, pp != nullptr, stridesOk<E>(objStride), shiftsOk<E>(shift), false};
    }
};

template <class T>
struct KindOf<arg::VecArr<T>> {
    static constexpr bool kArray = true;
    template <Form F>
    static constexpr int kArity = 3;
    template <class E, bool>
    static auto take(FormTag<Form::S>, int, T* p, int objStride, int elemStride) {
        return Taking<VecArrS<T>>{
            {p, objStride, elemStride}, p != nullptr, stridesOk<E>(objStride, elemStride), true, elemStride == kE<E>};
    }
    template <class E, bool>
    static auto take(FormTag<Form::L>, int, PtrArr<T> pp, int shift, int elemStride) {
        return Taking<VecArrL<T>>{
            {pp, shift, elemStride}, pp != nullptr, stridesOk<E>(elemStride), shiftsOk<E>(shift), elemStride == kE<E>};
    }
    template <class E, bool>
    static auto take(FormTag<Form::P>, int, PtrArr<T> pp, int shift, int objStride) {
        return Taking<VecArrP<T>>{
            {pp, shift, objStride}, pp != nullptr, stridesOk<E>(objStride), shiftsOk<E>(shift), false};
    }
};

// Plain arguments: a pointer, checked for null, or a value.
template <class V, bool Pointer>
struct PlainKind {
    static constexpr bool kArray = false;
    template <Form F>
    static constexpr int kArity = 1;
    template <class E, bool, Form F>
    static auto take(FormTag<F>, int, V v) {
        bool present = true;
        if constexpr (Pointer) present = v != nullptr;
        return Taking<V>{v, present, true, true, true};
    }
};
template <class P>
struct KindOf<arg::Ptr<P>> : PlainKind<P*, true> {};
template <class V>
struct KindOf<arg::Value<V>> : PlainKind<V, false> {};

// ---- the generic take ------------------------------------------------------

template <class Op>
constexpr CheckOrder orderOf(Form f) {
    if constexpr (requires { Op::order(f); })
        return Op::order(f);
    else
        return kUsualOrder;
}

// Where each operand's arguments start in form F; the last entry is where
// the sizes start.
template <Form F, class... K>
inline constexpr auto kRuns = [] {
    constexpr std::size_t arity[] = {std::size_t(KindOf<K>::template kArity<F>)...};
    std::array<std::size_t, sizeof...(K) + 1> at{};
    for (std::size_t i = 0; i < sizeof...(K); ++i) at[i + 1] = at[i] + arity[i];
    return at;
}();

// Operand I of the list from its run of the arguments.
template <class E, bool Counted, Form F, std::size_t I, class... K, class Tup, std::size_t... J>
auto takeOne(const Tup& t, int width, std::index_sequence<J...>) {
    using Ki = KindOf<std::tuple_element_t<I, std::tuple<K...>>>;
    return Ki::template take<E, Counted>(kForm<F>, width, std::get<kRuns<F, K...>[I] + J>(t)...);
}

template <class Op, Form F, class... K, class... A>
auto takeArgs(Args<K...>, A... a) {
    using E = typename Op::Elem;
    constexpr bool counted = (KindOf<K>::kArray || ...);
    constexpr std::size_t nOps = sizeof...(K), nArgs = sizeof...(A), first = kRuns<F, K...>[nOps];
    constexpr std::size_t nSizes = nArgs - first;
    static_assert(first <= nArgs && nSizes >= (counted ? 1u : 0u), "operands that do not match the parameters");
    const std::tuple<A...> t{a...};
    const int width = [&] {
        if constexpr (nSizes > 0) return int(std::get<first>(t));
        return 0;
    }();
    // Each operand from its own run of arguments.
    const auto ops = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::tuple{takeOne<E, counted, F, I, K...>(
            t, width, std::make_index_sequence<kRuns<F, K...>[I + 1] - kRuns<F, K...>[I]>{})...};
    }(std::make_index_sequence<nOps>{});
    const auto all = [&](auto field) { return std::apply([&](const auto&... o) { return (field(o) && ...); }, ops); };
    const bool unit = F != Form::P && all([](const auto& o) { return o.unit; });
    const auto c = [&]<std::size_t... I, std::size_t... S>(std::index_sequence<I...>, std::index_sequence<S...>) {
        if constexpr (requires { Op::make(kForm<F>, unit, std::get<I>(ops).view..., std::get<first + S>(t)...); })
            return Op::make(kForm<F>, unit, std::get<I>(ops).view..., std::get<first + S>(t)...);
        else
            return Op::make(unit, std::get<I>(ops).view..., std::get<first + S>(t)...);
    }(std::make_index_sequence<nOps>{}, std::make_index_sequence<nSizes>{});
    using C = std::decay_t<decltype(c)>;
    const auto status = [&](Check k) -> QelResult {
        switch (k) {
        case Check::Null:
            return all([](const auto& o) { return o.present; }) ? qelOk : qelErrNullPointer;
        case Check::Count:
            if constexpr (counted) return checkCount(std::get<nArgs - 1>(t));
            return qelOk;
        case Check::Size:
            return [&]<std::size_t... S>(std::index_sequence<S...>) {
                return checkSize(std::get<first + S>(t)...);
            }(std::make_index_sequence<nSizes - (counted ? 1 : 0)>{});
        case Check::Stride:
            return all([](const auto& o) { return o.strides; }) ? qelOk : qelErrBadStride;
        case Check::Shift:
            return all([](const auto& o) { return o.shifts; }) ? qelOk : qelErrBadShift;
        case Check::Extra:
            if constexpr (requires(const C& x) { Op::extra(x); }) return Op::extra(c);
            return qelOk;
        }
        return qelOk;
    };
    constexpr CheckOrder order = orderOf<Op>(F);
    QelResult s = qelOk;
    for (int i = 0; i < order.n && s == qelOk; ++i) s = status(order.at[i]);
    return checked(s, c);
}

}  // namespace qel
