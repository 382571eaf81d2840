// A product whose destination shares memory with a source still gets the
// product of the old values: a source object that meets its destination
// object (or a shared operand that meets any destination object) is copied
// first, and the kernel runs on the copy. The copy is described by a view of
// the source's own type at the source's address modulo 64, so the call takes
// the kernel it takes apart and every element keeps the bits it has apart.
// Objects that meet nothing run as they stand, in runs as long as possible.
// A strided or element-pointer source array that meets a destination object
// other than its own is copied whole, bytes at the same offsets, and such a
// call stays on one thread. The matrix and matrix-vector products and the
// transposing products by a constant share this; each names the stored sizes
// of its operands (a Dims policy).
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>

#include "array_views.h"
#include "dense_views.h"
#include "forms.h"
#include "lane_groups.h"
#include "layer.h"
#include "mul_mm_loops.h"
#include "qelm.h"

namespace qel::mul::apart {

using Addr = std::uintptr_t;

// Bytes [lo, hi) that an object's elements lie in.
using simd::Span;
using simd::meet;

// Rows and columns of an operand as stored.
struct Dims {
    int rows, cols;
    int count() const { return rows * cols; }
};

inline Addr addr(const void* p) { return reinterpret_cast<Addr>(p); }

// Strides are positive: an object spans from its first element to its last.
template <class T>
Span spanOf(const T* base, Off rs, Off es, Dims z) {
    return simd::spanOf(base, rs, z.rows, (z.cols - 1) * es + Off(sizeof(T)));
}

// The lowest and highest element pointer of an element-pointer operand,
// before its shift: the object at shift s lies in [lo + s, hi + s + e).
template <class T>
Span pointerBounds(PtrArr<T> pp, Dims z) {
    Addr lo = addr(pp[0]), hi = lo;
    for (int i = 1; i < z.count(); ++i) lo = std::min(lo, addr(pp[i])), hi = std::max(hi, addr(pp[i]));
    return {lo, hi + Addr(sizeof(T))};
}

// The row stride of a matrix view; a vector is one row.
template <class V>
Off rowStrideOf(const V& v) {
    if constexpr (requires { v.rowStride; }) return v.rowStride;
    else return 0;
}

// The views by how their objects are found: one object strided (MatS, VecS)
// or by element pointers (MatP, VecP); arrays strided (MatArrS, VecArrS), by
// object pointers (MatArrL, VecArrL) or by element pointers (MatArrP,
// VecArrP).
template <class V>
concept StridedOne = requires(V v) { v.base, v.elemStride; } && !requires(V v) { v.objStride; };
template <class V>
concept StridedArray = requires(V v) { v.base, v.objStride, v.elemStride; };
template <class V>
concept ListedArray = requires(V v) { v.pp, v.elemStride; };
template <class V>
concept PointedOne = requires(V v) { v.pp; } && !requires(V v) { v.elemStride; } && !requires(V v) { v.objStride; };
template <class V>
concept PointedArray = requires(V v) { v.pp, v.objStride; } && !requires(V v) { v.elemStride; };

// Where each object of a view lies, and whether one span covers them all.
template <class V>
struct Extent;
template <StridedOne V>
struct Extent<V> {
    V v;
    Dims z;
    Span at(int) const { return spanOf(v.base, rowStrideOf(v), v.elemStride, z); }
    bool whole(int, Span& s) const { return s = at(0), true; }
};
template <PointedOne V>
struct Extent<V> {
    V v;
    Dims z;
    Span b = pointerBounds(v.pp, z);
    Span at(int) const { return {b.lo + Addr(v.shift), b.hi + Addr(v.shift)}; }
    bool whole(int, Span& s) const { return s = at(0), true; }
};
template <StridedArray V>
struct Extent<V> {
    V v;
    Dims z;
    Span at(int k) const { return spanOf(byteOffset(v.base, k * v.objStride), rowStrideOf(v), v.elemStride, z); }
    bool whole(int n, Span& s) const { return s = {at(0).lo, at(n - 1).hi}, true; }
};
template <ListedArray V>
struct Extent<V> {
    V v;
    Dims z;
    Span at(int k) const { return spanOf(byteOffset(v.pp[k], v.shift), rowStrideOf(v), v.elemStride, z); }
    bool whole(int, Span&) const { return false; }  // object pointers lie anywhere
};
template <PointedArray V>
struct Extent<V> {
    V v;
    Dims z;
    Span b = pointerBounds(v.pp, z);
    Span at(int k) const {
        const Addr o = Addr(v.shift + k * v.objStride);
        return {b.lo + o, b.hi + o};
    }
    bool whole(int n, Span& s) const { return s = {at(0).lo, at(n - 1).hi}, true; }
};
template <class M>
struct Extent<Repeated<M>> {
    Extent<M> m;
    Extent(Repeated<M> r, Dims z) : m{r.m, z} {}
    Span at(int) const { return m.at(0); }
    bool whole(int, Span& s) const { return m.whole(1, s); }
};
// An operand held in no memory of the call (the constant of a product by a
// constant): it meets nothing.
template <class V>
    requires(!requires(V v) { v.base; } && !requires(V v) { v.pp; } && !requires(V v) { v.m; })
struct Extent<V> {
    V v;
    Dims z;
    Span at(int) const { return {0, 0}; }
    bool whole(int, Span& s) const { return s = {0, 0}, true; }
};
template <class V>
Extent(V, Dims) -> Extent<V>;

// The arrays whose objects follow each other at a positive object stride,
// every object at(k) beyond the one before.
template <class V>
inline constexpr bool kOrdered = StridedArray<V> || PointedArray<V>;
// Operands held in memory, which a copy can replace.
template <class V>
inline constexpr bool kInMemory = requires(V v) { v.base; } || requires(V v) { v.pp; };
template <class M>
inline constexpr bool kInMemory<Repeated<M>> = kInMemory<M>;

// Whether an object of the ordered array a meets an object of d other than
// its own: one pass over both in increasing order.
template <class V, class D>
bool crosses(const Extent<V>& a, const Extent<D>& d, int n) {
    int j = 0;
    for (int k = 0; k < n; ++k) {
        const Span sd = d.at(k);
        while (j < n && a.at(j).hi <= sd.lo) ++j;
        // every object from j on ends past sd.lo: those that begin before
        // sd.hi meet it
        for (int i = j; i < n && a.at(i).lo < sd.hi; ++i)
            if (i != k) return true;
    }
    return false;
}

// How a source meets the destination: some object its own destination
// object, or (a shared operand) any (own); an ordered source array, a
// destination object other than its own (cross).
struct Meeting {
    bool own = false, cross = false;
    bool any() const { return own || cross; }
};

// The object stride of an ordered array.
template <class V>
Off objStrideOf(const V& v) {
    return v.objStride;
}
inline Off floorDiv(Off a, Off b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Two ordered arrays at one object stride s: a_j meets d_k exactly where
// m = j - k lies strictly between (d_0.lo - a_0.hi) / s and
// (d_0.hi - a_0.lo) / s, so both answers come from object 0.
template <class V, class D>
Meeting meetingInStep(const Extent<V>& a, const Extent<D>& d, int n) {
    const Span a0 = a.at(0), d0 = d.at(0);
    const Off s = objStrideOf(a.v);
    const Off lo = floorDiv(Off(d0.lo) - Off(a0.hi), s) + 1;  // the least m above the lower bound
    const Off hi = -floorDiv(Off(a0.lo) - Off(d0.hi), s) - 1;  // the greatest m below the upper bound
    const Off first = std::max<Off>(lo, 1 - n), last = std::min<Off>(hi, n - 1);
    return {meet(a0, d0), first <= last && (first != 0 || last != 0)};
}

// False where the two whole spans are apart.
template <class V, class D>
Meeting meetingOf(const Extent<V>& a, const Extent<D>& d, int n) {
    Meeting m;
    if constexpr (kInMemory<V>) {
        Span sa, sd;
        if (a.whole(n, sa) && d.whole(n, sd) && !meet(sa, sd)) return m;
        if constexpr (kOrdered<V> && kOrdered<D>)
            if (objStrideOf(a.v) == objStrideOf(d.v)) return meetingInStep(a, d, n);
        for (int k = 0; k < n && !m.own; ++k) m.own = meet(a.at(kRepeated<V> ? 0 : k), d.at(k));
        if constexpr (kOrdered<V> && kOrdered<D>) m.cross = crosses(a, d, n);
    }
    return m;
}

// A row stride of at least `need` bytes that equals `like` modulo kAlign.
inline constexpr Addr kAlign = 64;
inline Off padded(Off need, Off like) { return need + Off(Addr(like - need) % kAlign); }

// Room for one copied operand: its values, at the source's address modulo
// kAlign (strided rows: at its row stride modulo kAlign too), and element
// pointers where its form needs them. Small operands stay on the stack.
template <class T>
class Held {
   public:
    // False where the memory cannot be had.
    bool reserve(Dims z, bool pointers) {
        const Addr bytes = Addr(z.rows) * (Addr(z.cols) * sizeof(T) + kAlign) + kAlign;
        if (bytes > sizeof(small)) big.reset(new (std::nothrow) unsigned char[bytes]);
        room = bytes <= sizeof(small) ? small : big.get();
        const int n = z.count();
        if (pointers && n > kSmall) bigPtrs.reset(new (std::nothrow) const T*[n]), ptrs = bigPtrs.get();
        return room && ptrs;
    }
    T* place(const void* like) { return vals = reinterpret_cast<T*>(room + (addr(like) - addr(room)) % kAlign); }
    T* vals = nullptr;
    const T** ptrs = smallPtrs;
    const T* one[1] = {};

   private:
    static constexpr int kSmall = 64;
    unsigned char* room = nullptr;
    alignas(kAlign) unsigned char small[kSmall * sizeof(T) + 8 * kAlign + kAlign];
    const T* smallPtrs[kSmall];
    std::unique_ptr<unsigned char[]> big;
    std::unique_ptr<const T*[]> bigPtrs;
};

// Element i of an object in stored order (matrices: rows of z.cols).
template <class V>
decltype(auto) element(const V& m, Dims z, int i) {
    if constexpr (requires { m.at(0, 0); }) return m.at(i / z.cols, i % z.cols);
    else return m.at(i);
}

// Object k of a copied into h, as a view of a's own type whose object 0 is
// the copy: elements adjacent, rows rowBytes apart. An array's copy keeps
// its object stride (it is one object, never stepped over), so that a choice
// on strides takes the branch it takes apart.
template <class T, class V>
void fill(Held<T>& h, const V& m, Dims z, Off rowBytes) {
    h.place(&element(m, z, 0));
    for (int i = 0; i < z.count(); ++i)
        *byteOffset(h.vals, (i / z.cols) * rowBytes + (i % z.cols) * Off(sizeof(T))) = element(m, z, i);
}
template <class T, class V>
void fill(Held<T>& h, const V& m, Dims z) {
    fill(h, m, z, Off(z.cols) * Off(sizeof(T)));
}
template <class T>
void pointTo(Held<T>& h, Dims z) {
    for (int i = 0; i < z.count(); ++i) h.ptrs[i] = h.vals + i;
}
template <class T>
MatS<const T> copyOf(Held<T>& h, MatS<const T> v, Dims z, int) {
    const Off rs = padded(Off(z.cols) * Off(sizeof(T)), v.rowStride);
    fill(h, v, z, rs);
    return {h.vals, rs, Off(sizeof(T))};
}
template <class T>
MatP<const T> copyOf(Held<T>& h, MatP<const T> v, Dims z, int) {
    fill(h, v, z);
    pointTo(h, z);
    return {h.ptrs, 0, z.cols};
}
template <class T>
VecS<const T> copyOf(Held<T>& h, VecS<const T> v, Dims z, int) {
    fill(h, v, z);
    return {h.vals, Off(sizeof(T))};
}
template <class T>
VecP<const T> copyOf(Held<T>& h, VecP<const T> v, Dims z, int) {
    fill(h, v, z);
    pointTo(h, z);
    return {h.ptrs, 0};
}
template <class T>
MatArrS<const T> copyOf(Held<T>& h, MatArrS<const T> v, Dims z, int k) {
    const MatS<const T> m = copyOf(h, v.object(k), z, 0);
    return {m.base, v.objStride, m.rowStride, m.elemStride};
}
template <class T>
MatArrL<const T> copyOf(Held<T>& h, MatArrL<const T> v, Dims z, int k) {
    const MatS<const T> m = copyOf(h, v.object(k), z, 0);
    h.one[0] = m.base;
    return {h.one, 0, m.rowStride, m.elemStride};
}
template <class T>
MatArrP<const T> copyOf(Held<T>& h, MatArrP<const T> v, Dims z, int k) {
    const MatP<const T> m = copyOf(h, v.object(k), z, 0);
    return {m.pp, 0, Off(z.count()) * Off(sizeof(T)), m.width};
}
template <class T>
VecArrS<const T> copyOf(Held<T>& h, VecArrS<const T> v, Dims z, int k) {
    const VecS<const T> m = copyOf(h, v.object(k), z, 0);
    return {m.base, v.objStride, m.elemStride};
}
template <class T>
VecArrL<const T> copyOf(Held<T>& h, VecArrL<const T> v, Dims z, int k) {
    const VecS<const T> m = copyOf(h, v.object(k), z, 0);
    h.one[0] = m.base;
    return {h.one, 0, m.elemStride};
}
template <class T>
VecArrP<const T> copyOf(Held<T>& h, VecArrP<const T> v, Dims z, int k) {
    const VecP<const T> m = copyOf(h, v.object(k), z, 0);
    return {m.pp, 0, Off(z.count()) * Off(sizeof(T))};
}
template <class T, class M>
Repeated<M> copyOf(Held<T>& h, Repeated<M> v, Dims z, int) {
    return {copyOf(h, v.m, z, 0)};
}

// A whole ordered source array copied, element by element. Strided: every
// element at its own offset from a block at the source's address modulo
// kAlign, strides kept; element pointers: objects packed, one pointer per
// element.
template <class T>
class HeldWhole {
   public:
    // The room for bytes at alignment like; null where it cannot be had.
    unsigned char* reserve(Addr bytes, Addr like) {
        block.reset(new (std::nothrow) unsigned char[bytes + kAlign]);
        return block ? block.get() + (like - addr(block.get())) % kAlign : nullptr;
    }
    bool reservePointers(int n) {
        ptrs.reset(new (std::nothrow) const T*[n]);
        return ptrs != nullptr;
    }
    std::unique_ptr<const T*[]> ptrs;

   private:
    std::unique_ptr<unsigned char[]> block;
};
template <class T, class V>
bool copyWhole(HeldWhole<T>& h, V& v, Dims z, int n) {
    using E = T;
    if constexpr (kFormOf<V> == Form::P) {
        const int m = z.count();
        if (Addr(n) * Addr(m) > Addr(PTRDIFF_MAX) / sizeof(E) || !h.reservePointers(m)) return false;
        E* vals = reinterpret_cast<E*>(h.reserve(Addr(n) * Addr(m) * sizeof(E), 0));
        if (!vals) return false;
        for (int k = 0; k < n; ++k) {
            const auto o = v.object(k);
            for (int i = 0; i < m; ++i) vals[Off(k) * m + i] = element(o, z, i);
        }
        for (int i = 0; i < m; ++i) h.ptrs[i] = vals + i;
        v.pp = h.ptrs.get(), v.shift = 0, v.objStride = Off(m) * Off(sizeof(E));
    } else {
        Span s;
        Extent<V>{v, z}.whole(n, s);
        unsigned char* at = h.reserve(s.hi - s.lo, s.lo);
        if (!at) return false;
        const Off by = Off(addr(at) - s.lo);
        for (int k = 0; k < n; ++k) {
            const auto o = v.object(k);
            for (int i = 0; i < z.count(); ++i) {
                const E& e = element(o, z, i);
                *byteOffset(const_cast<E*>(&e), by) = e;
            }
        }
        v.base = byteOffset(v.base, by);
    }
    return true;
}

// The stored sizes of src1, src2 and dst of the matrix products.
template <bool T1, bool T2>
struct MatDims {
    template <class Z>
    static std::tuple<Dims, Dims, Dims> of(const Z& z) {
        const Shape s = shapeOf<T1, T2>(z.w1, z.h1, z.w2, z.h2);
        return {{z.h1, z.w1}, {z.h2, z.w2}, {s.m, s.n}};
    }
};

// The first element of a view of one object.
template <class V>
const void* baseOf(const V& v) {
    if constexpr (!kInMemory<V>) return nullptr;
    else if constexpr (kRepeated<V>) return v.m.base;
    else return v.base;
}

// A single-object call c = {views (a, b, d), sizes, ...}: run(c) where dst
// meets neither source (or where `check` is false: the kernel settles it),
// otherwise run on the call whose meeting sources are copies. One instance
// of run serves both, so that the kernel is compiled once; the copies live
// in a block that only the copying path allocates.
template <class T>
struct SingleCopies {
    Held<T> a, b;
};
template <class T, class C>
[[gnu::noinline, gnu::cold]] std::unique_ptr<SingleCopies<T>> holdSingle(C& c, Dims za, Dims zb, bool ma, bool mb) {
    constexpr bool kPtrs = kFormOf<std::decay_t<decltype(std::get<2>(c.v))>> == Form::P;
    std::unique_ptr<SingleCopies<T>> h(new (std::nothrow) SingleCopies<T>);
    if (!h || (ma && !h->a.reserve(za, kPtrs)) || (mb && !h->b.reserve(zb, kPtrs))) return nullptr;
    if constexpr (kInMemory<std::decay_t<decltype(std::get<0>(c.v))>>)
        if (ma) std::get<0>(c.v) = copyOf(h->a, std::get<0>(c.v), za, 0);
    if constexpr (kInMemory<std::decay_t<decltype(std::get<1>(c.v))>>)
        if (mb) std::get<1>(c.v) = copyOf(h->b, std::get<1>(c.v), zb, 0);
    return h;
}
template <class T, class C>
[[gnu::noinline]] bool meetsSingle(const C& c, Dims za, Dims zb, Dims zd, bool& ma, bool& mb) {
    const Extent ed{std::get<2>(c.v), zd};
    ma = meetingOf(Extent{std::get<0>(c.v), za}, ed, 1).any();
    mb = meetingOf(Extent{std::get<1>(c.v), zb}, ed, 1).any();
    return ma || mb;
}
template <class T, class C>
[[gnu::noinline, gnu::cold]] QelResult runHeld(C c, Dims za, Dims zb, bool ma, bool mb,
                                               QelResult (*run)(const C&)) {
    const auto keep = holdSingle<T>(c, za, zb, ma, mb);
    return keep ? run(c) : qelErrBadSize;
}
// A single call whose destination may meet a source, all out of line; the
// call by value, so that the common path keeps its own in registers.
template <class T, class Z, class C>
[[gnu::noinline, gnu::cold]] QelResult singleMeeting(C c, QelResult (*runApart)(const C&)) {
    const auto [za, zb, zd] = Z::of(c.size);
    bool ma = false, mb = false;
    if (!meetsSingle<T>(c, za, zb, zd, ma, mb)) return runApart(c);
    return runHeld<T>(c, za, zb, ma, mb, runApart);
}
// The copying path runs the kernel out of line (runApart), the common path
// inline, with nothing of the test left in its frame.
template <class T, class Z, class C, class Run>
[[gnu::always_inline]] inline QelResult single(const C& c, Run&& run, QelResult (*runApart)(const C&),
                                               bool check = true) {
    if constexpr (kFormOf<std::decay_t<decltype(std::get<2>(c.v))>> == Form::P) {
        const auto [za, zb, zd] = Z::of(c.size);
        bool ma = false, mb = false;
        if (check) meetsSingle<T>(c, za, zb, zd, ma, mb);
        if (ma || mb) [[unlikely]]
            return runHeld<T>(c, za, zb, ma, mb, runApart);
    } else {
        // In place is dst described like a source, from its first element:
        // two comparisons on the common path. Other overlaps of a single
        // object are the caller's (the header's rule).
        const void* d = baseOf(std::get<2>(c.v));
        if (d == baseOf(std::get<0>(c.v)) || d == baseOf(std::get<1>(c.v))) [[unlikely]]
            return singleMeeting<T, Z>(c, runApart);
    }
    return run(c);
}

// How each source of the array call c meets its destination.
template <class C>
[[gnu::noinline]] bool meetsArray(const C& c, Dims za, Dims zb, Dims zd, Meeting& ma, Meeting& mb) {
    using A = std::decay_t<decltype(std::get<0>(c.v))>;
    using B = std::decay_t<decltype(std::get<1>(c.v))>;
    const Extent ed{std::get<2>(c.v), zd};
    const Extent ea{std::get<0>(c.v), za};
    const Extent eb{std::get<1>(c.v), zb};
    if constexpr (kFormOf<std::decay_t<decltype(std::get<2>(c.v))>> == Form::L) {
        // Object pointers have no whole span: one pass for both sources,
        // without branches. Spans of la and ld bytes meet where
        // -la < a.lo - d.lo < ld, one unsigned comparison.
        auto length = [](Span x) { return x.hi - x.lo; };
        const Addr ld = length(ed.at(0)), la = length(ea.at(0)), lb = length(eb.at(0));
        int oa = 0, ob = 0;
        for (int k = 0; k < c.n; ++k) {
            const Addr d = ed.at(k).lo;
            if constexpr (kInMemory<A>) oa |= ea.at(kRepeated<A> ? 0 : k).lo - d + (la - 1) < la + ld - 1;
            if constexpr (kInMemory<B>) ob |= eb.at(kRepeated<B> ? 0 : k).lo - d + (lb - 1) < lb + ld - 1;
        }
        ma = {oa != 0, false}, mb = {ob != 0, false};
    } else {
        ma = meetingOf(ea, ed, c.n);
        mb = meetingOf(eb, ed, c.n);
    }
    return ma.any() || mb.any();
}

// An array call c (ArrayCall over views (a, b, d)): the runs of objects that
// meet nothing go to run(c.slice(...)) as they stand; each object whose
// destination meets one of its sources runs alone on copies of those. A
// repeated source that meets any destination object, and a source array
// that meets another object's destination, are copied before the first
// store.
template <class T, class C>
[[gnu::noinline, gnu::cold]] QelResult arrayHeld(const C& c, Dims za, Dims zb, Dims zd, Meeting ma, Meeting mb,
                                                 QelResult (*run)(const C&)) {
    using A = std::decay_t<decltype(std::get<0>(c.v))>;
    using B = std::decay_t<decltype(std::get<1>(c.v))>;
    using D = std::decay_t<decltype(std::get<2>(c.v))>;
    constexpr bool kPtrs = kFormOf<D> == Form::P;
    const int n = c.n;
    C w = c;
    Held<T> hra, hrb, ha, hb;
    HeldWhole<T> wa, wb;
    // A shared operand under a destination object: held for the whole call.
    if constexpr (kRepeated<A> && kInMemory<A>)
        if (ma.own) {
            if (!hra.reserve(za, kPtrs)) return qelErrBadSize;
            std::get<0>(w.v) = copyOf(hra, std::get<0>(c.v), za, 0);
        }
    if constexpr (kRepeated<B> && kInMemory<B>)
        if (mb.own) {
            if (!hrb.reserve(zb, kPtrs)) return qelErrBadSize;
            std::get<1>(w.v) = copyOf(hrb, std::get<1>(c.v), zb, 0);
        }
    // A source array under another object's destination: copied whole.
    if constexpr (kOrdered<A>)
        if (ma.cross && !copyWhole(wa, std::get<0>(w.v), za, n)) return qelErrBadSize;
    if constexpr (kOrdered<B>)
        if (mb.cross && !copyWhole(wb, std::get<1>(w.v), zb, n)) return qelErrBadSize;
    const bool perA = ma.own && !ma.cross && !kRepeated<A>, perB = mb.own && !mb.cross && !kRepeated<B>;
    if ((perA && !ha.reserve(za, kPtrs)) || (perB && !hb.reserve(zb, kPtrs))) return qelErrBadSize;
    const A& a = std::get<0>(c.v);
    const B& b = std::get<1>(c.v);
    const Extent ea{a, za};
    const Extent eb{b, zb};
    const Extent ed{std::get<2>(c.v), zd};
    int first = 0;
    for (int k = 0; k < n && (perA || perB); ++k) {
        const Span sd = ed.at(k);
        const bool ka = perA && meet(ea.at(k), sd), kb = perB && meet(eb.at(k), sd);
        if (!ka && !kb) continue;
        if (k > first) (void)run(w.slice(first, k - first));
        C one = w.slice(k, 1);
        if constexpr (kInMemory<A>)
            if (ka) std::get<0>(one.v) = copyOf(ha, a, za, k);
        if constexpr (kInMemory<B>)
            if (kb) std::get<1>(one.v) = copyOf(hb, b, zb, k);
        (void)run(one);
        first = k + 1;
    }
    if (first < n) (void)run(w.slice(first, n - first));
    return qelOk;
}

// Whether an array call must stay on one thread, which copies before its
// first store: a shared operand under a destination object, or a source
// array under another object's destination (slices on other threads would
// write it).
template <class Z, class C>
bool staysOnOneThread(const C& c) {
    if (c.n <= 0) return false;
    const auto [za, zb, zd] = Z::of(c.size);
    const Extent ed{std::get<2>(c.v), zd};
    auto must = [&]<class V>(const Extent<V>& e) {
        if constexpr (kRepeated<V> || kOrdered<V>) {
            const Meeting m = meetingOf(e, ed, c.n);
            return kRepeated<V> ? m.own : m.cross;
        }
        return false;
    };
    return must(Extent{std::get<0>(c.v), za}) || must(Extent{std::get<1>(c.v), zb});
}

// The work measure m of an array call of group Op, or 0 (the calling thread)
// where m would split a call that must stay on one thread.
template <class Op, class Z, class C>
std::int32_t measured(const C& c, std::int32_t m) {
    constexpr Form F = kFormOf<std::decay_t<decltype(std::get<2>(c.v))>>;
    if (!kLimits<Op, F>[c.unit ? 1 : 0].stays(m) && staysOnOneThread<Z>(c)) [[unlikely]]
        return 0;
    return m;
}

// Whether the whole span of a strided destination array meets neither
// source's: the common case, where meetingOf() answers no for both without
// more. False for the other forms (their spans take loops: meetsArray()).
template <class C>
[[gnu::always_inline]] inline bool wholeApart(const C& c, Dims za, Dims zb, Dims zd) {
    if constexpr (kFormOf<std::decay_t<decltype(std::get<2>(c.v))>> != Form::S) return false;
    Span sd;
    if (!Extent{std::get<2>(c.v), zd}.whole(c.n, sd)) return false;
    auto apart = [&]<class V>(const V& v, Dims z) {
        if constexpr (!kInMemory<V>) return true;
        else {
            Span s;
            return Extent{v, z}.whole(c.n, s) && !meet(s, sd);
        }
    };
    return apart(std::get<0>(c.v), za) && apart(std::get<1>(c.v), zb);
}

// run is one out-of-line function, so that both paths share the kernel.
template <class T, class Z, class C>
[[gnu::always_inline]] inline QelResult array(const C& c, QelResult (*run)(const C&)) {
    if (c.n <= 0) return run(c);
    const auto [za, zb, zd] = Z::of(c.size);
    if (wholeApart(c, za, zb, zd)) [[likely]]
        return run(c);
    Meeting ma, mb;
    if (!meetsArray(c, za, zb, zd, ma, mb)) [[likely]]
        return run(c);
    return arrayHeld<T>(c, za, zb, zd, ma, mb, run);
}

}  // namespace qel::mul::apart
