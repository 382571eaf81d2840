// Two questions a kernel choice asks of a call's views: the same operand seen
// as runs of adjacent elements (once the element strides are known to be the
// element size), and the object form a view belongs to.
#pragma once
#include "array_views.h"
#include "layer.h"

namespace qel {

// The dense view of a strided or object-pointer view; only for views whose
// element stride is the element size, which the dense view leaves out.
template <class T>
MatDense<T> denseOf(const MatS<T>& v) {
    return {v.base, v.rowStride};
}
template <class T>
MatArrDense<T> denseOf(const MatArrS<T>& v) {
    return {v.base, v.objStride, v.rowStride};
}
template <class T>
MatArrLDense<T> denseOf(const MatArrL<T>& v) {
    return {v.pp, v.shift, v.rowStride};
}
template <class T>
VecDense<T> denseOf(const VecS<T>& v) {
    return {v.base};
}
template <class T>
VecArrDense<T> denseOf(const VecArrS<T>& v) {
    return {v.base, v.objStride};
}
template <class T>
VecArrLDense<T> denseOf(const VecArrL<T>& v) {
    return {v.pp, v.shift};
}
// (The trailing return type keeps kHasDense false for a repeated view of an
// operand without a dense form.)
template <class M>
auto denseOf(const Repeated<M>& v) -> Repeated<decltype(denseOf(v.m))> {
    return {denseOf(v.m)};
}

// Whether a view has a dense form (the strided and object-pointer views).
template <class V>
inline constexpr bool kHasDense = requires(const V& v) { denseOf(v); };

// Whether V is a View<T>.
template <template <class> class View, class V>
inline constexpr bool kIsA = false;
template <template <class> class View, class T>
inline constexpr bool kIsA<View, View<T>> = true;

// The form of a call's destination view: element pointers (P), object
// pointers (L), otherwise strided (S); a repeated view has its operand's.
template <class V>
inline constexpr Form kFormOf =
    kIsA<MatP, V> || kIsA<VecP, V> || kIsA<MatArrP, V> || kIsA<VecArrP, V> ? Form::P
    : kIsA<MatArrL, V> || kIsA<VecArrL, V>                                 ? Form::L
                                                                           : Form::S;
template <class M>
inline constexpr Form kFormOf<Repeated<M>> = kFormOf<M>;

}  // namespace qel
