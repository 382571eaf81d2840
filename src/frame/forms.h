// Object forms: the three ways an operand's elements are located, as small
// copyable views. Offsets are formed in ptrdiff_t; inside the caller's 2^31
// byte limit this gives the same addresses as 32-bit arithmetic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qel {

using Off = std::ptrdiff_t;

template <class T>
inline T* byteOffset(T* p, Off bytes) {
    using B = std::conditional_t<std::is_const_v<T>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<B*>(p) + bytes);
}

// Pointer-array entry type for element type T (T may be const-qualified).
template <class T>
using PtrArr = T* const*;

// ---- matrices ------------------------------------------------------------

// Strided single matrix: base + r*rowStride + c*elemStride.
template <class T>
struct MatS {
    T* base;
    Off rowStride, elemStride;
    T& at(int r, int c) const { return *byteOffset(base, r * rowStride + c * elemStride); }
};

// Element-pointer single matrix: pp[r*width + c] + shift. `width` is the
// stored width (entries per stored row).
template <class T>
struct MatP {
    PtrArr<T> pp;
    Off shift;
    int width;
    T& at(int r, int c) const { return *byteOffset(pp[r * width + c], shift); }
};

// Strided matrix array: base + k*objStride + r*rowStride + c*elemStride.
template <class T>
struct MatArrS {
    T* base;
    Off objStride, rowStride, elemStride;
    T& at(int k, int r, int c) const {
        return *byteOffset(base, k * objStride + r * rowStride + c * elemStride);
    }
    MatS<T> object(int k) const { return {byteOffset(base, k * objStride), rowStride, elemStride}; }
    MatArrS slice(int first) const { return {byteOffset(base, first * objStride), objStride, rowStride, elemStride}; }
};

// Object-pointer matrix array: pp[k] + shift + r*rowStride + c*elemStride.
template <class T>
struct MatArrL {
    PtrArr<T> pp;
    Off shift, rowStride, elemStride;
    T& at(int k, int r, int c) const {
        return *byteOffset(pp[k], shift + r * rowStride + c * elemStride);
    }
    MatS<T> object(int k) const { return {byteOffset(pp[k], shift), rowStride, elemStride}; }
    MatArrL slice(int first) const { return {pp + first, shift, rowStride, elemStride}; }
};

// Element-pointer matrix array: pp[r*width + c] + shift + k*objStride.
template <class T>
struct MatArrP {
    PtrArr<T> pp;
    Off shift, objStride;
    int width;
    T& at(int k, int r, int c) const {
        return *byteOffset(pp[r * width + c], shift + k * objStride);
    }
    MatP<T> object(int k) const { return {pp, shift + k * objStride, width}; }
    MatArrP slice(int first) const { return {pp, shift + first * objStride, objStride, width}; }
};

// A strided matrix whose element stride is the element size: its rows are
// runs of adjacent elements and can be moved as packed groups.
template <class T>
struct MatDense {
    T* base;
    Off rowStride;
    T* row(int r) const { return byteOffset(base, r * rowStride); }
    T& at(int r, int c) const { return row(r)[c]; }
};

template <class T>
struct MatArrDense {
    T* base;
    Off objStride, rowStride;
    T& at(int k, int r, int c) const { return object(k).at(r, c); }
    MatDense<T> object(int k) const { return {byteOffset(base, k * objStride), rowStride}; }
    MatArrDense slice(int first) const { return {byteOffset(base, first * objStride), objStride, rowStride}; }
};

template <class T>
struct MatArrLDense {
    PtrArr<T> pp;
    Off shift, rowStride;
    T& at(int k, int r, int c) const { return object(k).at(r, c); }
    MatDense<T> object(int k) const { return {byteOffset(pp[k], shift), rowStride}; }
    MatArrLDense slice(int first) const { return {pp + first, shift, rowStride}; }
};

// A matrix used transposed: value at result (r, c) is the stored (c, r).
// Works over single matrices and arrays alike.
template <class V>
struct Transposed {
    V v;
    decltype(auto) at(int r, int c) const { return v.at(c, r); }
    decltype(auto) at(int k, int r, int c) const { return v.at(k, c, r); }
    auto object(int k) const { return Transposed<decltype(v.object(k))>{v.object(k)}; }
    Transposed slice(int first) const { return {v.slice(first)}; }
};
template <class V>
Transposed<V> transposed(V v) { return {v}; }
// The operand as stored, or used transposed (Tr).
template <bool Tr, class V>
auto transposedIf(V v) {
    if constexpr (Tr)
        return transposed(v);
    else
        return v;
}

// ---- vectors -------------------------------------------------------------

template <class T>
struct VecS {
    T* base;
    Off elemStride;
    T& at(int i) const { return *byteOffset(base, i * elemStride); }
};

template <class T>
struct VecP {
    PtrArr<T> pp;
    Off shift;
    T& at(int i) const { return *byteOffset(pp[i], shift); }
};

template <class T>
struct VecArrS {
    T* base;
    Off objStride, elemStride;
    T& at(int k, int i) const { return *byteOffset(base, k * objStride + i * elemStride); }
    VecS<T> object(int k) const { return {byteOffset(base, k * objStride), elemStride}; }
    VecArrS slice(int first) const { return {byteOffset(base, first * objStride), objStride, elemStride}; }
};

template <class T>
struct VecArrL {
    PtrArr<T> pp;
    Off shift, elemStride;
    T& at(int k, int i) const { return *byteOffset(pp[k], shift + i * elemStride); }
    VecS<T> object(int k) const { return {byteOffset(pp[k], shift), elemStride}; }
    VecArrL slice(int first) const { return {pp + first, shift, elemStride}; }
};

template <class T>
struct VecArrP {
    PtrArr<T> pp;
    Off shift, objStride;
    T& at(int k, int i) const { return *byteOffset(pp[i], shift + k * objStride); }
    VecP<T> object(int k) const { return {pp, shift + k * objStride}; }
    VecArrP slice(int first) const { return {pp, shift + first * objStride, objStride}; }
};

// ---- constant arrays -----------------------------------------------------

// Strided and element-pointer forms: plain pointer and object stride.
template <class T>
struct ConstArrS {
    T* base;
    Off objStride;
    T& at(int k) const { return *byteOffset(base, k * objStride); }
    ConstArrS slice(int first) const { return {byteOffset(base, first * objStride), objStride}; }
};

// Object-pointer form: pp[k] + shift.
template <class T>
struct ConstArrL {
    PtrArr<T> pp;
    Off shift;
    T& at(int k) const { return *byteOffset(pp[k], shift); }
    ConstArrL slice(int first) const { return {pp + first, shift}; }
};

// ---- arrays by address ---------------------------------------------------

// An array's objects by address alone, whichever form holds them: object k
// at base + k*objStride, or, with pp, at pp[k] + shift; rowStride for
// matrices. Lane walks take this one view, so that each is compiled per
// order and width rather than per form.
template <class T>
struct LaneObjects {
    T* base;
    Off objStride;
    PtrArr<T> pp;
    Off shift, rowStride;
    MatDense<T> object(int k) const {
        return {pp != nullptr ? byteOffset(pp[k], shift) : byteOffset(base, k * objStride), rowStride};
    }
    // the objects at fixed strides (groupCheck's uniform)
    bool uniform() const { return pp == nullptr; }
};
template <class T>
LaneObjects<T> laneObjectsOf(const VecArrS<T>& a) {
    return {a.base, a.objStride, nullptr, 0, 0};
}
template <class T>
LaneObjects<T> laneObjectsOf(const VecArrL<T>& a) {
    return {nullptr, 0, a.pp, a.shift, 0};
}
template <class T>
LaneObjects<T> laneObjectsOf(const MatArrDense<T>& a) {
    return {a.base, a.objStride, nullptr, 0, a.rowStride};
}
template <class T>
LaneObjects<T> laneObjectsOf(const MatArrLDense<T>& a) {
    return {nullptr, 0, a.pp, a.shift, a.rowStride};
}

// A callable by reference, called through one pointer: a step handed to a
// lane walk this way keeps the walk from being compiled once per caller.
template <class F>
class Ref;
template <class R, class... A>
class Ref<R(A...)> {
    const void* f_;
    R (*call_)(const void*, A...);

public:
    template <class F>
    Ref(const F& f) : f_(&f), call_([](const void* p, A... a) -> R { return (*static_cast<const F*>(p))(a...); }) {}
    R operator()(A... a) const { return call_(f_, a...); }
};

// ---- work measures -------------------------------------------------------

// Work measures are 32-bit products that wrap; computing them unsigned keeps
// the wrap defined.
inline std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace qel
