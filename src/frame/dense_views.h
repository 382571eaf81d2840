// The dense view of a strided or object-pointer view: where a call's element
// strides are all the element size, a family's kernel runs on rows (or
// vectors) of adjacent elements. A call keeps its general views, which slice
// alike, and takes the dense ones where it runs.
#pragma once
#include "array_views.h"
#include "forms.h"

namespace qel {

template <class T>
MatDense<T> denseOf(const MatS<T>& m) {
    return {m.base, m.rowStride};
}
template <class T>
MatArrDense<T> denseOf(const MatArrS<T>& a) {
    return {a.base, a.objStride, a.rowStride};
}
template <class T>
MatArrLDense<T> denseOf(const MatArrL<T>& a) {
    return {a.pp, a.shift, a.rowStride};
}
template <class T>
VecDense<T> denseOf(const VecS<T>& v) {
    return {v.base};
}
template <class T>
VecArrDense<T> denseOf(const VecArrS<T>& a) {
    return {a.base, a.objStride};
}
template <class T>
VecArrLDense<T> denseOf(const VecArrL<T>& a) {
    return {a.pp, a.shift};
}
template <class M>
auto denseOf(const Repeated<M>& r) -> Repeated<decltype(denseOf(r.m))> {
    return {denseOf(r.m)};
}

// Whether a view has a dense form (the strided and object-pointer views).
template <class V>
inline constexpr bool kHasDense = requires(const V& v) { denseOf(v); };

}  // namespace qel
