// Portable loops of the element-wise operations on two matrix arrays (sums
// and differences), written once over the operation, element type, operand
// views (strided, object-pointer, element-pointer) and transposition. Every
// result element is one operation in the element type, so every path below
// gives the same results; they differ in the order of reads and writes.
#pragma once
#include <type_traits>
#include <utility>

#include "fixed_orders.h"
#include "forms.h"
#include "qelm.h"

namespace qel::arrsum {

// How a source enters the result.
enum class Use { Stored, Transposed };

// The groups: which sources are used transposed.
struct mama {
    static constexpr Use a = Use::Stored, b = Use::Stored;
};
struct mata {
    static constexpr Use a = Use::Stored, b = Use::Transposed;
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

template <class V>
using ElemOf = std::remove_cvref_t<decltype(std::declval<const V&>().at(0, 0))>;

// One object. N > 0 is the fixed order (unrolled), N = 0 the general loop.
// In order: rows upwards, each row from column 0, each element read and
// written before the next is read.
template <class Op, int N, class A, class B, class D>
inline void ewInOrder(const A& a, const B& b, const D& d, int width, int height) {
    if constexpr (N > 0) {
        unroll<N * N>([&](auto e) {
            constexpr int r = e / N, c = e % N;
            d.at(r, c) = Op::elem(a.at(r, c), b.at(r, c));
        });
    } else {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) d.at(r, c) = Op::elem(a.at(r, c), b.at(r, c));
    }
}

// One object of fixed order N that reads every source element before it
// writes any, then writes the result column by column. A destination that is
// one of the sources, even a transposed one, so receives the plain results.
template <class Op, int N, class A, class B, class D>
inline void ewReadingFirst(const A& a, const B& b, const D& d) {
    using T = ElemOf<D>;
    T va[N * N], vb[N * N];
    unroll<N * N>([&](auto e) {
        constexpr int r = e / N, c = e % N;
        va[e] = a.at(r, c);
        vb[e] = b.at(r, c);
    });
    unroll<N * N>([&](auto e) {
        constexpr int c = e / N, r = e % N;
        d.at(r, c) = Op::elem(va[r * N + c], vb[r * N + c]);
    });
}

// Which fixed-size object step a kernel uses.
enum class Fixed { InOrder, ReadFirst, None };

template <class Op, int N, Fixed F, class A, class B, class D>
void ewObjects(const A& a, const B& b, const D& d, int width, int height, int count) {
    for (int k = 0; k < count; ++k) {
        if constexpr (N > 0 && F == Fixed::ReadFirst) ewReadingFirst<Op, N>(a.object(k), b.object(k), d.object(k));
        else ewInOrder<Op, N>(a.object(k), b.object(k), d.object(k), width, height);
    }
}

// Array views a, b (already transposed as the group says) and d: fixed
// orders 3 to 6 by F, every other shape by the general loop.
// Fixed::None: the general loop for every shape.
template <class Op, Fixed F, class A, class B, class D>
QelResult ewArrays(const A& a, const B& b, const D& d, int width, int height, int count) {
    if (nothingToDo(width, height, count)) return qelOk;
    switch (F == Fixed::None ? 0 : fixedOrder(width, height)) {
        case 3: ewObjects<Op, 3, F>(a, b, d, width, height, count); break;
        case 4: ewObjects<Op, 4, F>(a, b, d, width, height, count); break;
        case 5: ewObjects<Op, 5, F>(a, b, d, width, height, count); break;
        case 6: ewObjects<Op, 6, F>(a, b, d, width, height, count); break;
        default: ewObjects<Op, 0, F>(a, b, d, width, height, count); break;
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
