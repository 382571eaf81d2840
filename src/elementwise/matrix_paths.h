// Element-wise matrix operations (sums and differences) over any operand
// views: the fixed-size paths, the general loop and the array loop that the
// matrix additions and subtractions instantiate. Every result is one IEEE
// operation in the element type, so every path gives the same results; the
// paths differ only in how they reach the elements.
#pragma once
#include <type_traits>

#include "elementwise/runs.h"
#include "array_views.h"
#include "forms.h"
#include "qelm.h"

namespace qel {

// The operand as stored, or used transposed.
template <bool Tr, class V>
auto use(V v) {
    return transposedIf<Tr>(v);
}

// Element-pointer operands list their entries row-major over the operand as
// stored: a transposed one has `height` entries per stored row.
template <bool Tr>
int storedWidth(int width, int height) {
    return Tr ? height : width;
}

template <class V>
inline constexpr bool kRowDense = false;
template <class T>
inline constexpr bool kRowDense<MatDense<T>> = true;

template <class V>
using ElemOf = std::remove_cvref_t<decltype(std::declval<const V&>().at(0, 0))>;

// ---- one matrix ------------------------------------------------------------

// Order N, straight-line for the compiler. Dense rows go as packed runs;
// otherwise the whole object is read before any of it is written. Op is the
// element-wise operation, in operand order (a op b).
template <class Op, int N, class A, class B, class D>
inline void ewFixed(const A& a, const B& b, const D& d) {
    if constexpr (kRowDense<A> && kRowDense<B> && kRowDense<D>) {
        for (int r = 0; r < N; ++r) opRun<Op, ElemOf<D>>(a.row(r), b.row(r), d.row(r), N);
    } else {
        ElemOf<D> s[N * N];
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) s[r * N + c] = Op::elem(a.at(r, c), b.at(r, c));
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) d.at(r, c) = s[r * N + c];
    }
}

// Any shape: destination rows in order, each from column 0 upwards.
template <class Op, class A, class B, class D>
inline void ewGeneral(const A& a, const B& b, const D& d, int width, int height) {
    for (int r = 0; r < height; ++r) {
        if constexpr (kRowDense<A> && kRowDense<B> && kRowDense<D>) {
            opRun<Op, ElemOf<D>>(a.row(r), b.row(r), d.row(r), width);
        } else {
            for (int c = 0; c < width; ++c) d.at(r, c) = Op::elem(a.at(r, c), b.at(r, c));
        }
    }
}

// One matrix: the fixed-size path of order N when width and height are both
// one of Orders, the general loop otherwise. Sizes below 1 touch nothing.
template <class Op, int... Orders, class A, class B, class D>
void ewMatrix(const A& a, const B& b, const D& d, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const bool fixed =
        ((width == Orders && height == Orders && (ewFixed<Op, Orders>(a, b, d), true)) || ...);
    if (!fixed) ewGeneral<Op>(a, b, d, width, height);
}

// ---- a matrix array with one matrix -------------------------------------

// The single matrix of an array operation, on either side, comes as a
// Repeated view: every object of the array meets the same matrix.
template <bool Tr, class V>
auto use(Repeated<V> o) {
    return Repeated<decltype(use<Tr>(o.m))>{use<Tr>(o.m)};
}

// Whether every object of an array view is one run of adjacent elements:
// dense rows whose row stride is the row's own length.
template <class V>
bool packedObjects(const V& v, Off rowBytes) {
    return v.rowStride == rowBytes;
}

// The single matrix is read once, in destination order, and kept for the
// whole array; each object is then read, combined and stored in turn.
// Nothing of object k + 1 is read before object k is stored.
template <class Op, int N, class A, class B, class D>
void ewArrayFixed(const A& a, const B& b, const D& d, int count) {
    static_assert(kRepeated<A> != kRepeated<B>, "one side is the single matrix");
    using T = ElemOf<decltype(d.object(0))>;
    constexpr bool keepA = kRepeated<A>;
    const auto& single = [&]() -> const auto& {
        if constexpr (keepA) return a.m;
        else return b.m;
    }();
    const auto& arr = [&]() -> const auto& {
        if constexpr (keepA) return b;
        else return a;
    }();
    alignas(16) T kept[N * N];
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) kept[r * N + c] = single.at(r, c);
    constexpr Off rowBytes = N * static_cast<Off>(sizeof(T));
    if constexpr (kRowDense<std::remove_cvref_t<decltype(arr.object(0))>> && kRowDense<decltype(d.object(0))>) {
        if (packedObjects(arr, rowBytes) && packedObjects(d, rowBytes)) {
            // Rows back to back: the object and the kept matrix are runs of N*N.
            for (int k = 0; k < count; ++k) {
                if constexpr (keepA) opRun<Op, T>(static_cast<const T*>(kept), arr.object(k).base, d.object(k).base, N * N);
                else opRun<Op, T>(arr.object(k).base, static_cast<const T*>(kept), d.object(k).base, N * N);
            }
            return;
        }
    }
    const MatDense<const T> kv{kept, rowBytes};
    for (int k = 0; k < count; ++k) {
        if constexpr (keepA) ewFixed<Op, N>(kv, arr.object(k), d.object(k));
        else ewFixed<Op, N>(arr.object(k), kv, d.object(k));
    }
}

// A matrix array used as stored with the single matrix, rows and objects
// back to back in the array and the destination: one run of count objects
// against the single matrix's elements in destination order as a repeated
// pattern, streamed past the cache share (streaming.h). Returns whether it
// ran.
template <class Op, class A, class B, class D>
bool ewArrayStreamed(const A& a, const B& b, const D& d, int width, int height, int count) {
    using T = ElemOf<decltype(d.object(0))>;
    constexpr bool keepA = kRepeated<A>;
    using Arr = std::conditional_t<keepA, B, A>;
    if constexpr (!std::is_same_v<D, MatArrDense<T>> || !std::is_same_v<Arr, MatArrDense<const T>>) {
        return false;
    } else {
        const Arr& arr = [&]() -> const Arr& {
            if constexpr (keepA) return b;
            else return a;
        }();
        const Off row = Off{width} * Off{sizeof(T)}, obj = row * height;
        const int n = width * height;
        if (n > kPatternMax || arr.rowStride != row || d.rowStride != row || (count > 1 && (arr.objStride != obj || d.objStride != obj)))
            return false;
        // Whether the run streams, before the single matrix is copied: most
        // calls do not.
        const Off len = Off{count} * n;
        if (!streamsTo(reinterpret_cast<std::uintptr_t>(d.base), static_cast<std::size_t>(len) * sizeof(T), sizeof(T),
                       {bytesOf(arr.base, len)}))
            return false;
        T kept[kPatternMax];
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                if constexpr (keepA) kept[r * width + c] = a.m.at(r, c);
                else kept[r * width + c] = b.m.at(r, c);
            }
        return storePatternRun<keepA>(arr.base, static_cast<const T*>(kept), n, d.base, Off{count} * n,
                                      [](auto s, auto x, auto y, T* o, Off m) { opRun<Op, T, decltype(s)::value>(x, y, o, m); });
    }
}

// Any shape of at most kPatternMax elements whose objects are each one run
// (rows back to back) in the array and the destination: the single matrix
// kept in destination order as for the fixed orders, each object one run
// against it. Returns whether it ran.
template <class Op, class A, class B, class D>
bool ewArrayKept(const A& a, const B& b, const D& d, int width, int height, int count) {
    using T = ElemOf<decltype(d.object(0))>;
    constexpr bool keepA = kRepeated<A>;
    const auto& arr = [&]() -> const auto& {
        if constexpr (keepA) return b;
        else return a;
    }();
    if constexpr (!kRowDense<std::remove_cvref_t<decltype(arr.object(0))>> || !kRowDense<decltype(d.object(0))>) {
        return false;
    } else {
        const int n = width * height;
        const Off rowBytes = Off{width} * Off{sizeof(T)};
        if (n > kPatternMax || !packedObjects(arr, rowBytes) || !packedObjects(d, rowBytes)) return false;
        T kept[kPatternMax];
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                if constexpr (keepA) kept[r * width + c] = a.m.at(r, c);
                else kept[r * width + c] = b.m.at(r, c);
            }
        for (int k = 0; k < count; ++k) {
            if constexpr (keepA) opRun<Op, T>(static_cast<const T*>(kept), arr.object(k).base, d.object(k).base, n);
            else opRun<Op, T>(arr.object(k).base, static_cast<const T*>(kept), d.object(k).base, n);
        }
        return true;
    }
}

template <class Op, int... Orders, class A, class B, class D>
void ewArray(const A& a, const B& b, const D& d, int width, int height, int count) {
    if (width <= 0 || height <= 0 || count <= 0) return;
    if constexpr (kRepeated<A> || kRepeated<B>) {
        if (ewArrayStreamed<Op>(a, b, d, width, height, count)) return;
    }
    const bool fixed =
        ((width == Orders && height == Orders && (ewArrayFixed<Op, Orders>(a, b, d, count), true)) || ...);
    if (fixed) return;
    if constexpr (kRepeated<A> || kRepeated<B>) {
        if (ewArrayKept<Op>(a, b, d, width, height, count)) return;
    }
    for (int k = 0; k < count; ++k) ewGeneral<Op>(a.object(k), b.object(k), d.object(k), width, height);
}

// One group: Tr1/Tr2 say whether src1/src2 are used transposed; the views are
// given as the operands are stored. In an array call the single matrix comes
// wrapped in Repeated, on the side where it stands.
template <class Op, bool Tr1, bool Tr2, int... Orders, class A, class B, class D>
QelResult ewGroup(const A& a, const B& b, const D& d, int width, int height) {
    ewMatrix<Op, Orders...>(use<Tr1>(a), use<Tr2>(b), d, width, height);
    return qelOk;
}
template <class Op, bool Tr1, bool Tr2, int... Orders, class A, class B, class D>
QelResult ewGroupArray(const A& a, const B& b, const D& d, int width, int height, int count) {
    ewArray<Op, Orders...>(use<Tr1>(a), use<Tr2>(b), d, width, height, count);
    return qelOk;
}

}  // namespace qel
