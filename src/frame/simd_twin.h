// Two registers of a width as one group of lanes (Twin<V>), for lane kernels
// whose chains of square roots and divisions are long: every operation is
// the plain one on each register, so the halves' chains overlap and each
// lane still performs exactly its own sequence. Included only by the units
// of the lane kernels.
#pragma once
#include <utility>

#include "simd.h"

namespace qel::simd {
// In the inline namespace of the unit's instruction set, as simd.h.
inline namespace QEL_ISA_NAMESPACE {

template <class V>
using MaskOf = decltype(V() < V());

// Lane l < V::kCount lies in a, the others in b.
template <class V>
struct TwinMask {
    using Half = MaskOf<V>;
    static constexpr int kCount = 2 * V::kCount;
    Half a, b;
};
template <class V>
struct Twin {
    using Half = V;
    using Elem = typename V::Elem;
    using Width = typename V::Width;
    static constexpr int kCount = 2 * V::kCount;
    V a, b;
    Twin() = default;
    Twin(V x, V y) : a(x), b(y) {}
    explicit Twin(Elem x) : a(x), b(x) {}
    Elem lane(int l) const { return l < V::kCount ? a.lane(l) : b.lane(l - V::kCount); }
    void store(Elem* p) const {
        a.store(p);
        b.store(p + V::kCount);
    }
    static Twin load(const Elem* p) { return {V::load(p), V::load(p + V::kCount)}; }
    template <class Get>
    static Twin gather(Get get) {
        return {V::gather(get), V::gather([&](int l) { return get(l + V::kCount); })};
    }
};
#define QEL_TWIN_OP(op)                                                                      \
    template <class V>                                                                           \
    inline Twin<V> operator op(Twin<V> x, Twin<V> y) {                                           \
        return {x.a op y.a, x.b op y.b};                                                         \
    }
QEL_TWIN_OP(+)
QEL_TWIN_OP(-)
QEL_TWIN_OP(*)
QEL_TWIN_OP(/)
#undef QEL_TWIN_OP
#define QEL_TWIN_CMP(op)                                                                     \
    template <class V>                                                                           \
    inline TwinMask<V> operator op(Twin<V> x, Twin<V> y) {                                       \
        return {x.a op y.a, x.b op y.b};                                                         \
    }
QEL_TWIN_CMP(==)
QEL_TWIN_CMP(!=)
QEL_TWIN_CMP(<)
QEL_TWIN_CMP(<=)
QEL_TWIN_CMP(>)
QEL_TWIN_CMP(>=)
#undef QEL_TWIN_CMP
template <class V>
inline Twin<V> operator-(Twin<V> x) {
    return {-x.a, -x.b};
}
template <class V>
inline Twin<V> sqrt(Twin<V> x) {
    return {sqrt(x.a), sqrt(x.b)};
}
template <class V>
inline Twin<V> abs(Twin<V> x) {
    return {abs(x.a), abs(x.b)};
}
template <class V>
inline Twin<V> select(TwinMask<V> k, Twin<V> x, Twin<V> y) {
    return {select(k.a, x.a, y.a), select(k.b, x.b, y.b)};
}
template <class V>
inline TwinMask<V> operator&(TwinMask<V> x, TwinMask<V> y) {
    return {x.a & y.a, x.b & y.b};
}
template <class V>
inline TwinMask<V> operator|(TwinMask<V> x, TwinMask<V> y) {
    return {x.a | y.a, x.b | y.b};
}
template <class V>
inline TwinMask<V> operator~(TwinMask<V> x) {
    return {~x.a, ~x.b};
}
template <class V>
inline TwinMask<V> andNot(TwinMask<V> x, TwinMask<V> y) {
    return {andNot(x.a, y.a), andNot(x.b, y.b)};
}
template <class V>
inline int bits(TwinMask<V> x) {
    return bits(x.a) | bits(x.b) << V::kCount;
}
template <class V>
inline bool none(TwinMask<V> k) {
    return bits(k) == 0;
}
template <class V>
inline bool any(TwinMask<V> k) {
    return bits(k) != 0;
}

// x where the compiler does not see how it was formed. A choice of
// select(k, y - t, y) may otherwise become y - select(k, t, 0), which holds
// only when rounding to nearest: under round-down +0 - 0 is -0, and the
// lanes not chosen would turn their +0 to -0.
template <class V>
inline V opaque(V x) {
    asm("" : "+x"(x.v));
    return x;
}
template <class V>
inline Twin<V> opaque(Twin<V> x) {
    return {opaque(x.a), opaque(x.b)};
}

// fn(args...) in double on each register (simd::inDouble).
template <class Fn, class V, class... Vs>
auto inDouble(Fn fn, Twin<V> x, Twin<Vs>... rest) {
    auto lo = simd::inDouble(fn, x.a, rest.a...);
    auto hi = simd::inDouble(fn, x.b, rest.b...);
    if constexpr (requires { lo.v; }) return Twin<V>(lo, hi);
    else return TwinMask<V>{lo, hi};
}

}  // namespace isa_*
}  // namespace qel::simd
