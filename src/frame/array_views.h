// Views beside forms.h for the numeric families: vectors whose elements are
// adjacent (element stride = element size) — one, an array with an object
// stride, an array of object pointers — and one object repeated as an array.
#pragma once
#include "forms.h"

namespace qel {

template <class T>
struct VecDense {
    T* base;
    T& at(int i) const { return base[i]; }
};
template <class T>
struct VecArrDense {
    T* base;
    Off objStride;
    VecDense<T> object(int k) const { return {byteOffset(base, k * objStride)}; }
    T& at(int k, int i) const { return object(k).at(i); }
    VecArrDense slice(int first) const { return {byteOffset(base, first * objStride), objStride}; }
};
template <class T>
struct VecArrLDense {
    PtrArr<T> pp;
    Off shift;
    VecDense<T> object(int k) const { return {byteOffset(pp[k], shift)}; }
    T& at(int k, int i) const { return object(k).at(i); }
    VecArrLDense slice(int first) const { return {pp + first, shift}; }
};

// One operand for every object of an array call: an array view whose every
// object is `m` (the single matrix of a matrix-array sum, one factor shared
// by a whole vector array). at(k, ...) is m.at(...).
template <class M>
struct Repeated {
    M m;
    M object(int) const { return m; }
    template <class... I>
    decltype(auto) at(int, I... i) const {
        return m.at(i...);
    }
    Repeated slice(int) const { return *this; }
};
template <class V>
inline constexpr bool kRepeated = false;
template <class M>
inline constexpr bool kRepeated<Repeated<M>> = true;

}  // namespace qel
