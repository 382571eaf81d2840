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
    VecArrDense slice(int first) const { return {byteOffset(base, first * objStride), objStride}; }
};
template <class T>
struct VecArrLDense {
    PtrArr<T> pp;
    Off shift;
    VecDense<T> object(int k) const { return {byteOffset(pp[k], shift)}; }
    VecArrLDense slice(int first) const { return {pp + first, shift}; }
};

// One object for every index: an array view whose every object is `m` (one
// factor shared by a whole vector array).
template <class M>
struct Repeated {
    M m;
    M object(int) const { return m; }
    Repeated slice(int) const { return *this; }
};

}  // namespace qel
