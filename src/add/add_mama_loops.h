// Portable loops of the matrix-array sums, written once over element type,
// operand views (strided, object-pointer, element-pointer) and transposition.
// Every result element is one addition in the element type, so every path
// below gives the same sums; they differ in the order of reads and writes.
#pragma once
#include <type_traits>
#include <utility>

#include "forms.h"
#include "qelm.h"

namespace qel::arrsum {

// How a source enters the sum.
enum class Use { Stored, Transposed };

// The three groups: which sources are used transposed.
struct mama {
    static constexpr Use a = Use::Stored, b = Use::Stored;
};
struct tama {
    static constexpr Use a = Use::Transposed, b = Use::Stored;
};
struct tata {
    static constexpr Use a = Use::Transposed, b = Use::Transposed;
};

template <Use U, class V>
auto use(V v) {
    if constexpr (U == Use::Transposed) return transposed(v);
    else return v;
}

// Square orders 3 to 6 have a fixed-size path; 0 selects the general loop.
// The width decides first: a width of 3 to 6 with another height is general.
inline int fixedOrder(int width, int height) {
    return (width >= 3 && width <= 6 && height == width) ? width : 0;
}

// Kernels are also called directly on empty slices; nothing may be touched.
inline bool nothingToDo(int width, int height, int count) { return count <= 0 || width <= 0 || height <= 0; }

// f(integral_constant<int, I>) for I = 0 .. N-1, as straight-line code.
template <int N, class F>
inline void unroll(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(std::integral_constant<int, I>{}), ...);
    }(std::make_integer_sequence<int, N>{});
}

template <class V>
using ElemOf = std::remove_cvref_t<decltype(std::declval<const V&>().at(0, 0))>;

// One object. N > 0 is the fixed order (unrolled), N = 0 the general loop.
// In order: rows upwards, each row from column 0, each element read and
// written before the next is read.
template <int N, class A, class B, class D>
inline void addInOrder(const A& a, const B& b, const D& d, int width, int height) {
    if constexpr (N > 0) {
        unroll<N * N>([&](auto e) {
            constexpr int r = e / N, c = e % N;
            d.at(r, c) = a.at(r, c) + b.at(r, c);
        });
    } else {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) d.at(r, c) = a.at(r, c) + b.at(r, c);
    }
}

// One object of fixed order N that reads every source element before it
// writes any, then writes the result column by column. A destination that is
// one of the sources, even a transposed one, so receives the plain sums.
template <int N, class A, class B, class D>
inline void addReadingFirst(const A& a, const B& b, const D& d) {
    using T = ElemOf<D>;
    T va[N * N], vb[N * N];
    unroll<N * N>([&](auto e) {
        constexpr int r = e / N, c = e % N;
        va[e] = a.at(r, c);
        vb[e] = b.at(r, c);
    });
    unroll<N * N>([&](auto e) {
        constexpr int c = e / N, r = e % N;
        d.at(r, c) = va[r * N + c] + vb[r * N + c];
    });
}

// Which fixed-size object step a kernel uses.
enum class Fixed { InOrder, ReadFirst };

template <int N, Fixed F, class A, class B, class D>
void addObjects(const A& a, const B& b, const D& d, int width, int height, int count) {
    for (int k = 0; k < count; ++k) {
        if constexpr (N > 0 && F == Fixed::ReadFirst) addReadingFirst<N>(a.object(k), b.object(k), d.object(k));
        else addInOrder<N>(a.object(k), b.object(k), d.object(k), width, height);
    }
}

// Array views a, b (already transposed as the group says) and d: fixed
// orders 3 to 6 by F, every other shape by the general loop.
template <Fixed F, class A, class B, class D>
QelResult addArrays(const A& a, const B& b, const D& d, int width, int height, int count) {
    if (nothingToDo(width, height, count)) return qelOk;
    switch (fixedOrder(width, height)) {
        case 3: addObjects<3, F>(a, b, d, width, height, count); break;
        case 4: addObjects<4, F>(a, b, d, width, height, count); break;
        case 5: addObjects<5, F>(a, b, d, width, height, count); break;
        case 6: addObjects<6, F>(a, b, d, width, height, count); break;
        default: addObjects<0, F>(a, b, d, width, height, count); break;
    }
    return qelOk;
}

// Object-pointer arrays handed to a single-matrix kernel one object at a
// time, in increasing order; the kernel's status is not examined.
template <class T, class Single>
QelResult eachObject(const MatArrL<const T>& a, const MatArrL<const T>& b, const MatArrL<T>& d, int width,
                     int height, int count, Single single) {
    if (nothingToDo(width, height, count)) return qelOk;
    for (int k = 0; k < count; ++k) (void)single(a.object(k), b.object(k), d.object(k));
    return qelOk;
}

}  // namespace qel::arrsum
