// Plain reference for the single-matrix products: every element summed one
// product at a time in increasing k, in the element type.
#pragma once
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"

namespace qt::mul {

// The strided products and general-stride kernels, and the element-pointer products.
template <class T>
using StridedFn = QelResult (*)(const T*, int, int, int, int, const T*, int, int, int, int, T*, int, int);
template <class T>
using PointerFn = QelResult (*)(const T* const*, int, int, int, const T* const*, int, int, int, T* const*, int);

// Operand groups: whether src1 and src2 are used transposed.
struct Group {
    const char* name;
    bool t1, t2;
};
inline const Group kGroups[] = {{"mm", false, false}, {"mt", false, true}, {"tm", true, false}, {"tt", true, true}};

// Result rows m, columns n, inner dimension k.
struct Shape {
    int m, n, k;
};

// Sizes of the sources as stored for a group and result shape.
struct Stored {
    int w1, h1, w2, h2;
};
inline Stored storedSizes(const Group& g, Shape s) {
    return {g.t1 ? s.m : s.k, g.t1 ? s.k : s.m, g.t2 ? s.k : s.n, g.t2 ? s.n : s.k};
}

// Element (i, k) of op1 and (k, j) of op2, read from operands as stored.
template <class T>
T op1At(const Group& g, const Operand<T>& a, int i, int k) {
    return g.t1 ? a.at(0, k, i) : a.at(0, i, k);
}
template <class T>
T op2At(const Group& g, const Operand<T>& b, int k, int j) {
    return g.t2 ? b.at(0, j, k) : b.at(0, k, j);
}

// fromFirst: the sum starts with the first product (fixed orders), else
// with +0 (general loops). Row-major result.
template <class T, class A, class B>
std::vector<T> product(Shape s, A a, B b, bool fromFirst) {
    std::vector<T> r;
    for (int i = 0; i < s.m; ++i)
        for (int j = 0; j < s.n; ++j) {
            T acc = fromFirst ? T(a(i, 0) * b(0, j)) : T(0);
            for (int k = fromFirst ? 1 : 0; k < s.k; ++k) acc = acc + T(a(i, k) * b(k, j));
            r.push_back(acc);
        }
    return r;
}

template <class T>
std::vector<T> product(const Group& g, Shape s, const Operand<T>& a, const Operand<T>& b, bool fromFirst) {
    return product<T>(
        s, [&](int i, int k) { return op1At(g, a, i, k); }, [&](int k, int j) { return op2At(g, b, k, j); },
        fromFirst);
}

// Square order 3..6 in all four sizes.
inline bool fixedOrder(Shape s, int highest = 6) {
    return s.m == s.n && s.n == s.k && s.k >= 3 && s.k <= highest;
}

inline std::string describe(const Group& g, Shape s) {
    return std::string(g.name) + " " + std::to_string(s.m) + "x" + std::to_string(s.k) + " * " +
           std::to_string(s.k) + "x" + std::to_string(s.n);
}

}  // namespace qt::mul
