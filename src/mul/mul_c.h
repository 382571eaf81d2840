// Products by a constant: every result element is one multiplication in
// the element type, source element first and constant second, so every
// path gives the same bits. The multiplications are written as SSE
// instructions with that operand order fixed: when both operands are NaN
// the result carries the first one's payload, and a compiler left free to
// commute the product would pick either.
#pragma once
#include <cstdint>

#include "array_views.h"
#include "simd.h"
#include "streaming.h"

namespace qel::mulc {

inline float mulFirst(float a, float b) {
    asm("mulss %1, %0" : "+x"(a) : "x"(b));
    return a;
}
inline double mulFirst(double a, double b) {
    asm("mulsd %1, %0" : "+x"(a) : "x"(b));
    return a;
}

// n adjacent elements times c: 16-byte packs, then single elements. Each
// pack is read before it is written, so a run written onto itself scales in
// place. S: the stores of whole packs (streaming: d on a 16-byte boundary).
template <class T, Store S = Store::Cached>
inline void scaleRun(const T* s, T c, T* d, int n) {
    using V = simd::Vec<T, simd::Sse>;
    constexpr int W = V::kCount;
    const V cv(c);
    int i = 0;
    for (; i + 2 * W <= n; i += 2 * W) {
        const V a = V::load(s + i), b = V::load(s + i + W);
        storeAs<S, W>(d + i, simd::mulFirst(a, cv));
        storeAs<S, W>(d + i + W, simd::mulFirst(b, cv));
    }
    for (; i + W <= n; i += W) storeAs<S, W>(d + i, simd::mulFirst(V::load(s + i), cv));
    for (; i < n; ++i) d[i] = mulFirst(s[i], c);
}

// scaleRun over a whole dense destination, by the store policy of storeRun.
template <class T>
inline void scaleRunDense(const T* s, T c, T* d, int n) {
    storeRun(d, Off{n}, {bytesOf(s, Off{n})}, [&](auto p, Off i, Off m) {
        scaleRun<T, decltype(p)::value>(s + i, c, d + i, static_cast<int>(m));
    });
}

// One element at a time in increasing order: a destination that partly
// overlaps the source sees the values stored before.
template <class T>
inline void scaleInOrder(const T* s, T c, T* d, int n) {
    for (int i = 0; i < n; ++i) d[i] = mulFirst(s[i], c);
}

template <class T>
inline bool disjoint(const T* a, const T* b, int n) {
    const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    const std::uintptr_t bytes = static_cast<std::uintptr_t>(n) * sizeof(T);
    return x < y ? y - x >= bytes : x - y >= bytes;
}

// One contiguous vector (vc). Lengths 3 to 6 read the whole vector before
// the first store, except 64f lengths 3 to 5, which go in order; longer
// vectors run packed only when the two ranges are disjoint.
template <class T>
void scaleVector(const T* s, T c, T* d, int len) {
    if (len >= 3 && len <= 6 && (sizeof(T) == 4 || len == 6)) {
        T v[6];
        for (int i = 0; i < len; ++i) v[i] = s[i];
        for (int i = 0; i < len; ++i) d[i] = mulFirst(v[i], c);
        return;
    }
    if (len > 6 && disjoint(s, d, len)) return scaleRun(s, c, d, len);
    scaleInOrder(s, c, d, len);
}

// ---- constants -------------------------------------------------------------

// The constant of mc, vc and their arrays, one value for every object: a
// Repeated<Value<T>>, whose at(k) is v.
template <class T>
struct Value {
    T v;
    T at() const { return v; }
};

// Element-pointer constant arrays read the constant again for every element.
enum class ConstRead { PerObject, PerElement };

// ---- vector kernels ---------------------------------------------------------

// Any strides or forms: vectors in order, elements in order.
template <ConstRead R, class S, class C, class D>
void scaleEach(const S& s, const C& c, const D& d, int len, int count) {
    for (int k = 0; k < count; ++k) {
        const auto so = s.object(k);
        const auto dO = d.object(k);
        if constexpr (R == ConstRead::PerObject) {
            const auto ck = c.at(k);
            for (int i = 0; i < len; ++i) dO.at(i) = mulFirst(so.at(i), ck);
        } else {
            for (int i = 0; i < len; ++i) dO.at(i) = mulFirst(so.at(i), c.at(k));
        }
    }
}

// Adjacent elements: each vector one run (the source vector of vca is read
// again for every object).
template <class S, class C, class D>
void scaleRuns(const S& s, const C& c, const D& d, int len, int count) {
    for (int k = 0; k < count; ++k) scaleRun(s.object(k).base, c.at(k), d.object(k).base, len);
}

// ---- matrix kernels -------------------------------------------------------

// Any strides or forms: destination rows in order, columns in order, each
// element read and then written. s is the source as the result sees it
// (transposed for tc and tac). RevRow5(k): the 64f transposing kernels'
// aligned order 5 forms the last row of matrix k as val * src.
template <class S, class D, class T, class Rev>
void scaleMatrices(const S& s, T val, const D& d, int w, int h, int count, Rev revRow5) {
    for (int k = 0; k < count; ++k) {
        const auto so = s.object(k);
        const auto dO = d.object(k);
        const bool rev = w == 5 && h == 5 && revRow5(k);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                dO.at(r, c) = (rev && r == 4) ? mulFirst(val, so.at(r, c)) : mulFirst(so.at(r, c), val);
    }
}
inline bool never(int) { return false; }

// Rows of adjacent elements (mc, mac): each row one run.
template <class S, class D, class T>
void scaleRows(const S& s, T val, const D& d, int w, int h, int count) {
    for (int k = 0; k < count; ++k) {
        const auto so = s.object(k);
        const auto dO = d.object(k);
        for (int r = 0; r < h; ++r) scaleRun<T>(so.row(r), val, dO.row(r), w);
    }
}

}  // namespace qel::mulc
