// Vectors whose elements lie at a run-time element stride (columns and
// diagonals of matrices, vectors in larger objects): one object loop that
// steps each operand from vector to vector by pointer, the length fixed at
// compile time for 2 to 6 (one switch) and run-time otherwise. Shared by the
// element-wise sums and differences, the linear combinations, the cross
// products and the copies, each passing its element rule.
//
// Order: vector after vector, element after element, each element's sources
// read and its result stored before the next element is read, as the
// general kernels of these families do; so any description of the operands
// gives what that order gives.
#pragma once
#include <type_traits>
#include <utility>

#include "array_views.h"
#include "forms.h"

namespace qel::steps {

// The current vector of a strided array (or, with obj = 0, one vector for
// every object).
template <class T>
struct Strided {
    T* p;
    Off obj, es;
    T& operator[](int i) const { return *byteOffset(p, i * es); }
    void next() { p = byteOffset(p, obj); }
};

// The current vector of an object-pointer array: pp[k] + shift.
template <class T>
struct Listed {
    PtrArr<T> pp;
    Off shift, es;
    T& operator[](int i) const { return *byteOffset(*pp, shift + i * es); }
    void next() { ++pp; }
};

// One value per vector (a constant array), read at every element as the
// general kernels do.
template <class T>
struct EachValue {
    T* p;
    Off obj;
    T operator[](int) const { return *p; }
    void next() { p = byteOffset(p, obj); }
};
template <class T>
struct EachListedValue {
    PtrArr<T> pp;
    Off shift;
    T operator[](int) const { return *byteOffset(*pp, shift); }
    void next() { ++pp; }
};

// One value for every element of the call.
template <class T>
struct Same {
    T v;
    T operator[](int) const { return v; }
    void next() {}
};

template <class T>
Strided<T> stepsOf(const VecArrS<T>& v) { return {v.base, v.objStride, v.elemStride}; }
template <class T>
Listed<T> stepsOf(const VecArrL<T>& v) { return {v.pp, v.shift, v.elemStride}; }
template <class T>
Strided<T> stepsOf(const Repeated<VecS<T>>& v) { return {v.m.base, 0, v.m.elemStride}; }
template <class T>
EachValue<T> stepsOf(const ConstArrS<T>& c) { return {c.base, c.objStride}; }
template <class T>
EachListedValue<T> stepsOf(const ConstArrL<T>& c) { return {c.pp, c.shift}; }

template <class V>
concept Steppable = requires(const V& v) { stepsOf(v); };

// A fixed length N of 4 or more with at most two operands that have
// elements at a stride: each element's byte offset from the vector's start is
// formed once per call and held as an opaque value, so that every element
// address is the vector's pointer plus its own offset. Formed from the
// element stride in the loop, the offsets past the second element become a
// chain of additions on the pointer, one after the other in every vector
// (offsets of elements 1 and 2 are a scaled index); with three such operands
// the offsets do not all fit in registers, and the kernel keeps the stride.
inline Off opaque(Off x) {
    asm("" : "+r"(x));
    return x;
}
template <class T, int N>
struct StridedAt {
    T* p;
    Off obj;
    Off off[N];
    T& operator[](int i) const { return *byteOffset(p, off[i]); }
    void next() { p = byteOffset(p, obj); }
};
template <class T, int N>
struct ListedAt {
    PtrArr<T> pp;
    Off off[N];
    T& operator[](int i) const { return *byteOffset(*pp, off[i]); }
    void next() { ++pp; }
};
template <int N, class T>
StridedAt<T, N> fixedOf(const Strided<T>& s) {
    StridedAt<T, N> r{s.p, s.obj, {}};
    for (int i = 0; i < N; ++i) r.off[i] = opaque(i * s.es);
    return r;
}
template <int N, class T>
ListedAt<T, N> fixedOf(const Listed<T>& s) {
    ListedAt<T, N> r{s.pp, {}};
    for (int i = 0; i < N; ++i) r.off[i] = opaque(s.shift + i * s.es);
    return r;
}
// Operands without element offsets (values) step as they are.
template <int N, class S>
S fixedOf(const S& s) {
    return s;
}
template <int N, class S>
inline constexpr bool kHasOffsets = !std::is_same_v<decltype(fixedOf<N>(std::declval<const S&>())), S>;
template <int N, class... S>
inline constexpr bool kFixedOffsets = N >= 4 && (int(kHasOffsets<N, S>) + ...) <= 2;

template <int N, class F, class D, class... S>
[[gnu::always_inline]] inline void eachStepAs(F f, D d, int n, int count, S... s) {
#pragma GCC unroll 1
    for (int k = 0; k < count; ++k, d.next(), (s.next(), ...)) {
        for (int i = 0; i < n; ++i) d[i] = f(s[i]...);
    }
}

// Count vectors of n = N (or len where N is 0) elements: d[i] = f(a[i]),
// or f(a[i], b[i]). The object loop is not unrolled: the element offsets of
// the operands stay in registers.
template <int N, class F, class D, class... S>
[[gnu::always_inline]] inline void eachStep(F f, D d, int len, int count, S... s) {
    if constexpr (kFixedOffsets<N, D, S...>) eachStepAs<N>(f, fixedOf<N>(d), N, count, fixedOf<N>(s)...);
    else eachStepAs<N>(f, d, N > 0 ? N : len, count, s...);
}

// Runs g(std::integral_constant<int, n>) where n is 1 to Max, and reports
// whether it did.
template <int Max, class G>
bool withConstant(int n, G&& g) {
    return [&]<int... I>(std::integer_sequence<int, I...>) {
        return ((n == I + 1 ? (g(std::integral_constant<int, I + 1>{}), true) : false) || ...);
    }(std::make_integer_sequence<int, Max>{});
}

// Runs g(std::integral_constant<int, N>) with N = len for 2 to 6, else N = 0:
// one switch in the caller, each length's loop in place, so that a call of
// few objects makes no calls between the choice and the loop.
template <class G>
[[gnu::always_inline]] inline void byLength(int len, G&& g) {
    switch (len) {
        case 2: return g(std::integral_constant<int, 2>{});
        case 3: return g(std::integral_constant<int, 3>{});
        case 4: return g(std::integral_constant<int, 4>{});
        case 5: return g(std::integral_constant<int, 5>{});
        case 6: return g(std::integral_constant<int, 6>{});
        default: return g(std::integral_constant<int, 0>{});
    }
}

// The element rule f over stepping operands (steps views, see stepsOf).
template <class F, class D, class... S>
[[gnu::always_inline]] inline void stepVectors(F f, const D& d, int len, int count, const S&... s) {
    if (len <= 0 || count <= 0) return;
    byLength(len, [&](auto n) __attribute__((always_inline)) { eachStep<decltype(n)::value>(f, d, len, count, s...); });
}

}  // namespace qel::steps
