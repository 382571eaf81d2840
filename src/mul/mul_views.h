// Pieces shared by the products by vectors and constants: beside the
// frame's views, a single operand used for every object and vectors whose
// elements are adjacent; the choice between the calling thread and the split.
#pragma once
#include "forms.h"
#include "parallel.h"
#include "qelm.h"

namespace qel::mulv {

// One operand used for every object of the call.
template <class V>
struct Shared {
    V v;
    V object(int) const { return v; }
    Shared slice(int) const { return *this; }
};
template <class V>
Shared<V> shared(V v) { return {v}; }

// Vectors whose elements are adjacent.
template <class T>
struct VecDense {
    T* p;
    T& at(int i) const { return p[i]; }
};
template <class T>
struct VecArrDenseS {
    T* base;
    Off objStride;
    VecDense<T> object(int k) const { return {byteOffset(base, k * objStride)}; }
    VecArrDenseS slice(int first) const { return {byteOffset(base, first * objStride), objStride}; }
};
template <class T>
struct VecArrDenseL {
    PtrArr<T> pp;
    Off shift;
    VecDense<T> object(int k) const { return {byteOffset(pp[k], shift)}; }
    VecArrDenseL slice(int first) const { return {pp + first, shift}; }
};

// The kernel on the calling thread at or below the limit, else the
// parallel driver: the standard split, each thread on its slice of the
// array operands (single operands are shared).
template <class Run>
QelResult runOrSplit(bool onCaller, int count, Run&& run) {
    if (onCaller) {
        run(0, count);
        return qelOk;
    }
    return parallelSplit(count, run);
}

}  // namespace qel::mulv
