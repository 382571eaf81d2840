// Operand views of the vector products and norms: one vector shared by every
// object, vectors of adjacent elements, values read once before the object
// loop, and the terms (products or squares) of each object.
#pragma once
#include <cstdint>
#include <type_traits>

#include "dense_views.h"
#include "forms.h"

namespace qel::vec {

// The single vector's first N elements, read once before the object loop.
template <class T, int N>
struct Held {
    T v[N];
    T at(int, int i) const { return v[i]; }
};
template <int N, class B>
auto hold(const B& b) {
    if constexpr (kRepeated<B>) {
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
