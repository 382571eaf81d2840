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
//   Size       a size among the operands, every form
// After the operands come the sizes; a call with an array operand ends with
// its count. In an array call a single matrix or vector serves every object
// (Repeated); element-pointer matrix views carry the first size as their
// stored width.
//
// A group declares
//   using Operands = Args<kinds...>;
//   static auto make(bool unit, views..., sizes...)   the call (or
//   static auto make(FormTag<F>, bool unit, views..., sizes...))
// where a Size among the operands is passed in its place, and may declare
//   static constexpr CheckOrder order(Form)  the order of its checks
//                                            (kUsualOrder otherwise)
//   static QelResult extra(const Call&)      its own check, at Check::Extra
// The checks: Null every pointer, Count the count, Size every other size,
// Stride every stride (positive multiples of the element size), Shift every
// shift (non-negative multiples); each one status whatever its operand. They
// are made in the group's order and stop at the first failure; `unit` is
// whether every element stride is the element size (never, element-pointer
// form).
//
// The arguments are read as words, so that a kind's reading and its checks
// are compiled once per kind, element type and form, whatever the group;
// the checks but Extra are plain values, and the group's order picks the
// first that fails.
#pragma once
#include <cstddef>
#include <type_traits>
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
struct Size {};
}  // namespace arg

enum class Check { Null, Count, Size, Stride, Shift, Extra };
struct CheckOrder {
    Check at[6];
    int n;
    template <class... C>
    constexpr CheckOrder(C... c) : at{c...}, n(sizeof...(C)) {}
};
inline constexpr CheckOrder kUsualOrder{Check::Null, Check::Count, Check::Size, Check::Stride, Check::Shift};

// One argument of an export: a pointer, an int or a value; a kind reads the
// member its own argument set.
union ArgWord {
    const void* p;
    int i;
    float f;
    double d;
};
inline ArgWord word(const void* p) { return {.p = p}; }
inline ArgWord word(int i) { return {.i = i}; }
inline ArgWord word(float f) { return {.f = f}; }
inline ArgWord word(double d) { return {.d = d}; }

template <class P>
P pointer(const ArgWord& w) {
    return static_cast<P>(const_cast<void*>(w.p));
}
template <class V>
V value(const ArgWord& w) {
    if constexpr (std::is_same_v<V, float>)
        return w.f;
    else
        return w.d;
}

// An operand's part of each check: whether its pointer is there, its
// strides, its shifts and its sizes are valid, and whether its element
// stride is the element size.
struct Facts {
    bool present, strides, shifts, sizes, unit;
};
constexpr Facts operator&(Facts a, Facts b) {
    return {a.present && b.present, a.strides && b.strides, a.shifts && b.shifts, a.sizes && b.sizes,
            a.unit && b.unit};
}
inline constexpr Facts kNeutral{true, true, true, true, true};

template <class E>
constexpr bool strideOk(int s) {
    return checkStride<E>(s) == qelOk;
}
template <class E>
constexpr bool shiftOk(int s) {
    return checkShift<E>(s) == qelOk;
}
// A strided or object-pointer operand whose last argument is its element stride.
template <class E>
constexpr Facts stridedFacts(const void* p, bool strides, bool shifts, int elemStride) {
    return {p != nullptr, strides && strideOk<E>(elemStride), shifts, true, elemStride == kE<E>};
}
// An element-pointer operand: pointer array and shift (and object stride).
template <class E>
constexpr Facts elementFacts(const void* pp, int shift, bool strides) {
    return {pp != nullptr, strides, shiftOk<E>(shift), true, false};
}

// A single operand of an array call serves every object.
template <bool Counted, class V>
auto single(V v) {
    if constexpr (Counted)
        return Repeated<V>{v};
    else
        return v;
}

// KindOf<K>: arity(form), facts<E>(form, words) and view<Counted>(form,
// width, words), each reading the operand's own run of words.
template <class K>
struct KindOf;

template <class T>
struct KindOf<arg::Mat<T>> {
    static constexpr bool kArray = false;
    static constexpr int arity(Form f) { return f == Form::P ? 2 : 3; }
    template <class E, Form F>
    static Facts facts(FormTag<F>, const ArgWord* w) {
        if constexpr (F == Form::P) return elementFacts<E>(w[0].p, w[1].i, true);
        return stridedFacts<E>(w[0].p, strideOk<E>(w[1].i), true, w[2].i);
    }
    template <bool Counted, Form F>
    static auto view(FormTag<F>, int width, const ArgWord* w) {
        if constexpr (F == Form::P)
            return single<Counted>(MatP<T>{pointer<PtrArr<T>>(w[0]), w[1].i, width});
        else
            return single<Counted>(MatS<T>{pointer<T*>(w[0]), w[1].i, w[2].i});
    }
};

template <class T>
struct KindOf<arg::Vec<T>> {
    static constexpr bool kArray = false;
    static constexpr int arity(Form) { return 2; }
    template <class E, Form F>
    static Facts facts(FormTag<F>, const ArgWord* w) {
        if constexpr (F == Form::P) return elementFacts<E>(w[0].p, w[1].i, true);
        return stridedFacts<E>(w[0].p, true, true, w[1].i);
    }
    template <bool Counted, Form F>
    static auto view(FormTag<F>, int, const ArgWord* w) {
        if constexpr (F == Form::P)
            return single<Counted>(VecP<T>{pointer<PtrArr<T>>(w[0]), w[1].i});
        else
            return single<Counted>(VecS<T>{pointer<T*>(w[0]), w[1].i});
    }
};

template <class T>
struct KindOf<arg::MatArr<T>> {
    static constexpr bool kArray = true;
    static constexpr int arity(Form f) { return f == Form::P ? 3 : 4; }
    template <class E, Form F>
    static Facts facts(FormTag<F>, const ArgWord* w) {
        if constexpr (F == Form::S)
            return stridedFacts<E>(w[0].p, strideOk<E>(w[1].i) && strideOk<E>(w[2].i), true, w[3].i);
        else if constexpr (F == Form::L)
            return stridedFacts<E>(w[0].p, strideOk<E>(w[2].i), shiftOk<E>(w[1].i), w[3].i);
        else
            return elementFacts<E>(w[0].p, w[1].i, strideOk<E>(w[2].i));
    }
    template <bool, Form F>
    static auto view(FormTag<F>, int width, const ArgWord* w) {
        if constexpr (F == Form::S)
            return MatArrS<T>{pointer<T*>(w[0]), w[1].i, w[2].i, w[3].i};
        else if constexpr (F == Form::L)
            return MatArrL<T>{pointer<PtrArr<T>>(w[0]), w[1].i, w[2].i, w[3].i};
        else
            return MatArrP<T>{pointer<PtrArr<T>>(w[0]), w[1].i, w[2].i, width};
    }
};

template <class T>
struct KindOf<arg::VecArr<T>> {
    static constexpr bool kArray = true;
    static constexpr int arity(Form) { return 3; }
    template <class E, Form F>
    static Facts facts(FormTag<F>, const ArgWord* w) {
        if constexpr (F == Form::S)
            return stridedFacts<E>(w[0].p, strideOk<E>(w[1].i), true, w[2].i);
        else if constexpr (F == Form::L)
            return stridedFacts<E>(w[0].p, true, shiftOk<E>(w[1].i), w[2].i);
        else
            return elementFacts<E>(w[0].p, w[1].i, strideOk<E>(w[2].i));
    }
    template <bool, Form F>
    static auto view(FormTag<F>, int, const ArgWord* w) {
        if constexpr (F == Form::S)
            return VecArrS<T>{pointer<T*>(w[0]), w[1].i, w[2].i};
        else if constexpr (F == Form::L)
            return VecArrL<T>{pointer<PtrArr<T>>(w[0]), w[1].i, w[2].i};
        else
            return VecArrP<T>{pointer<PtrArr<T>>(w[0]), w[1].i, w[2].i};
    }
};

// Plain arguments: a pointer, checked for null, a value, or a size.
template <class P>
struct KindOf<arg::Ptr<P>> {
    static constexpr bool kArray = false;
    static constexpr int arity(Form) { return 1; }
    template <class, Form F>
    static Facts facts(FormTag<F>, const ArgWord* w) {
        return {w[0].p != nullptr, true, true, true, true};
    }
    template <bool, Form F>
    static P* view(FormTag<F>, int, const ArgWord* w) {
        return pointer<P*>(w[0]);
    }
};
template <class V>
struct KindOf<arg::Value<V>> {
    static constexpr bool kArray = false;
    static constexpr int arity(Form) { return 1; }
    template <class, Form F>
    static Facts facts(FormTag<F>, const ArgWord*) {
        return kNeutral;
    }
    template <bool, Form F>
    static V view(FormTag<F>, int, const ArgWord* w) {
        return value<V>(w[0]);
    }
};
template <>
struct KindOf<arg::Size> {
    static constexpr bool kArray = false;
    static constexpr int arity(Form) { return 1; }
    template <class, Form F>
    static Facts facts(FormTag<F>, const ArgWord* w) {
        return {true, true, true, w[0].i > 0, true};
    }
    template <bool, Form F>
    static int view(FormTag<F>, int, const ArgWord* w) {
        return w[0].i;
    }
};

// ---- the generic take ------------------------------------------------------

template <class Op>
constexpr CheckOrder orderOf(Form f) {
    if constexpr (requires { Op::order(f); })
        return Op::order(f);
    else
        return kUsualOrder;
}

// The place of each operand's words in form F, of the first trailing size
// (sizes) and of the first size of all (width, -1 without sizes).
template <std::size_t N>
struct Places {
    std::size_t at[N + 1];
    std::size_t sizes;
    int width;
};
template <Form F, class... K>
inline constexpr auto kPlaces = [] {
    constexpr int arity[] = {KindOf<K>::arity(F)..., 0};
    constexpr bool size[] = {std::is_same_v<K, arg::Size>..., false};
    Places<sizeof...(K)> p{};
    p.width = -1;
    for (std::size_t i = 0; i < sizeof...(K); ++i) {
        if (size[i] && p.width < 0) p.width = int(p.at[i]);
        p.at[i + 1] = p.at[i] + std::size_t(arity[i]);
    }
    p.sizes = p.at[sizeof...(K)];
    return p;
}();

// Each check's status but Extra's.
struct Statuses {
    QelResult null, count, size, stride, shift;
};
constexpr QelResult statusOf(Check k, const Statuses& st) {
    switch (k) {
    case Check::Null: return st.null;
    case Check::Count: return st.count;
    case Check::Size: return st.size;
    case Check::Stride: return st.stride;
    case Check::Shift: return st.shift;
    case Check::Extra: break;
    }
    return qelOk;
}
// The first failing status of the checks from .. to of `order`.
constexpr QelResult firstFailing(const CheckOrder& order, int from, int to, const Statuses& st) {
    for (int i = from; i < to; ++i)
        if (const QelResult s = statusOf(order.at[i], st); s != qelOk) return s;
    return qelOk;
}
constexpr int extraAt(const CheckOrder& order) {
    for (int i = 0; i < order.n; ++i)
        if (order.at[i] == Check::Extra) return i;
    return order.n;
}

// The group's call from the views and sizes.
template <class Op, Form F, class... X>
auto makeOf(bool unit, X... x) {
    if constexpr (requires { Op::make(kForm<F>, unit, x...); })
        return Op::make(kForm<F>, unit, x...);
    else
        return Op::make(unit, x...);
}

template <class Op, Form F, class... K, std::size_t... I, std::size_t... S>
auto takeWords(const ArgWord* w, std::index_sequence<I...>, std::index_sequence<S...>) {
    using E = typename Op::Elem;
    constexpr bool counted = (KindOf<K>::kArray || ...);
    constexpr auto p = kPlaces<F, K...>;
    constexpr std::size_t nSizes = sizeof...(S), nChecked = nSizes - (counted ? 1 : 0);
    const Facts all = (kNeutral & ... & KindOf<K>::template facts<E>(kForm<F>, w + p.at[I]));
    const int width = p.width >= 0 ? w[p.width].i : nSizes > 0 ? w[p.sizes].i : 0;
    const bool unit = F != Form::P && all.unit;
    const bool sizes = all.sizes && ((S >= nChecked || w[p.sizes + S].i > 0) && ...);
    const Statuses st{all.present ? qelOk : qelErrNullPointer,
                             counted ? checkCount(w[p.sizes + nSizes - 1].i) : qelOk,
                             sizes ? qelOk : qelErrBadSize,
                             all.strides ? qelOk : qelErrBadStride,
                             all.shifts ? qelOk : qelErrBadShift};
    const auto c = makeOf<Op, F>(unit, KindOf<K>::template view<counted>(kForm<F>, width, w + p.at[I])...,
                                 w[p.sizes + S].i...);
    constexpr CheckOrder order = orderOf<Op>(F);
    constexpr int extra = extraAt(order);
    QelResult s = firstFailing(order, 0, extra, st);
    if constexpr (extra < order.n) {
        if constexpr (requires(const decltype(c)& x) { Op::extra(x); })
            if (s == qelOk) s = Op::extra(c);
        if (s == qelOk) s = firstFailing(order, extra + 1, order.n, st);
    }
    return checked(s, c);
}

template <class Op, Form F, class... K, class... A>
auto takeArgs(Args<K...>, A... a) {
    constexpr std::size_t first = kPlaces<F, K...>.sizes;
    static_assert(first <= sizeof...(A), "operands that do not match the parameters");
    static_assert(!(KindOf<K>::kArray || ...) || first < sizeof...(A), "an array call without its count");
    const ArgWord w[] = {word(a)...};
    return takeWords<Op, F, K...>(w, std::make_index_sequence<sizeof...(K)>{},
                                  std::make_index_sequence<sizeof...(A) - first>{});
}

}  // namespace qel
