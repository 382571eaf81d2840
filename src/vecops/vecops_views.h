// Operand views of the vector products and norms: one vector shared by every
// object, vectors of adjacent elements, values read once before the object
// loop, and the terms (products or squares) of each object.
#pragma once
#include <cstdint>
#include <type_traits>

#include "forms.h"

namespace qel::vec {

// ---- views ------------------------------------------------------------------

// One vector used for every object of the call.
template <class V>
struct One {
    static constexpr bool kSingle = true;
    V v;
    decltype(auto) at(int, int i) const { return v.at(i); }
    One slice(int) const { return *this; }
};

// Vectors whose elements are adjacent (contiguous kernels).
template <class T>
struct RunS {
    T* base;
    Off objStride;
    T& at(int k, int i) const { return byteOffset(base, k * objStride)[i]; }
    RunS slice(int first) const { return {byteOffset(base, first * objStride), objStride}; }
};
template <class T>
struct RunL {
    PtrArr<T> pp;
    Off shift;
    T& at(int k, int i) const { return byteOffset(pp[k], shift)[i]; }
    RunL slice(int first) const { return {pp + first, shift}; }
};
template <class T>
struct RunOne {
    static constexpr bool kSingle = true;
    T* p;
    T& at(int, int i) const { return p[i]; }
    RunOne slice(int) const { return *this; }
};

template <class T>
RunS<T> run(const VecArrS<T>& v) { return {v.base, v.objStride}; }
template <class T>
RunL<T> run(const VecArrL<T>& v) { return {v.pp, v.shift}; }
template <class T>
RunOne<T> run(const One<VecS<T>>& v) { return {v.v.base}; }

// The single vector's first N elements, read once before the object loop.
template <class T, int N>
struct Held {
    T v[N];
    T at(int, int i) const { return v[i]; }
};
template <int N, class B>
auto hold(const B& b) {
    if constexpr (requires { B::kSingle; }) {
        Held<std::remove_cvref_t<decltype(b.at(0, 0))>, N> h;
        for (int i = 0; i < N; ++i) h.v[i] = b.at(0, i);
        return h;
    } else {
        return b;
    }
}

// ---- terms ------------------------------------------------------------------

// The element's address as the caller laid it out. Read back through a
// volatile copy: taken straight from the reference, it would let the compiler
// assume the type's alignment and fold the tests made on it.
template <class T>
inline std::uintptr_t address(const T& x) {
    const void* volatile p = &x;
    return reinterpret_cast<std::uintptr_t>(p);
}

// Products of the elements of a and b; the lane-split sums follow b.
template <class A, class B>
struct DotTerms {
    A a;
    B b;
    auto operator()(int k, int j) const { return a.at(k, j) * b.at(k, j); }
    std::uintptr_t lane(int k) const { return address(b.at(k, 0)); }
    template <int N>
    auto held() const { return DotTerms<A, decltype(hold<N>(b))>{a, hold<N>(b)}; }
};
template <class A, class B>
DotTerms(A, B) -> DotTerms<A, B>;

// Squares of the elements of a.
template <class A>
struct SquareTerms {
    A a;
    auto operator()(int k, int j) const {
        const auto x = a.at(k, j);
        return x * x;
    }
    std::uintptr_t lane(int k) const { return address(a.at(k, 0)); }
    template <int N>
    SquareTerms held() const { return *this; }
};

}  // namespace qel::vec
