// A product whose destination shares memory with a source still gets the
// product of the old values: a source object that meets its destination
// object (or a shared operand that meets any destination object) is copied
// first, and the kernel runs on the copy. The copy is described by a view of
// the source's own type, so the call takes the kernel it takes apart and
// every element keeps the bits it has apart. Objects that meet nothing run
// as they stand, in runs as long as possible.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <tuple>

#include "array_views.h"
#include "forms.h"
#include "lane_groups.h"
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

// Where each object of a view lies, and whether one span covers them all.
template <class V>
struct Extent;
template <class T>
struct Extent<MatS<T>> {
    MatS<T> v;
    Dims z;
    Span at(int) const { return spanOf(v.base, v.rowStride, v.elemStride, z); }
    bool whole(int, Span& s) const { return s = at(0), true; }
};
template <class T>
struct Extent<MatP<T>> {
    MatP<T> v;
    Dims z;
    Span b = pointerBounds(v.pp, z);
    Span at(int) const { return {b.lo + Addr(v.shift), b.hi + Addr(v.shift)}; }
    bool whole(int, Span& s) const { return s = at(0), true; }
};
template <class T>
struct Extent<MatArrS<T>> {
    MatArrS<T> v;
    Dims z;
    Span at(int k) const { return spanOf(byteOffset(v.base, k * v.objStride), v.rowStride, v.elemStride, z); }
    bool whole(int n, Span& s) const { return s = {at(0).lo, at(n - 1).hi}, true; }
};
template <class T>
struct Extent<MatArrL<T>> {
    MatArrL<T> v;
    Dims z;
    Span at(int k) const { return spanOf(byteOffset(v.pp[k], v.shift), v.rowStride, v.elemStride, z); }
    bool whole(int, Span&) const { return false; }  // object pointers lie anywhere
};
template <class T>
struct Extent<MatArrP<T>> {
    MatArrP<T> v;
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
template <class V>
Extent(V, Dims) -> Extent<V>;

// Whether any object of a meets its own object of d (or, a being repeated,
// any object of d); false where the two whole spans are apart.
template <class V, class D>
bool anyMeets(const Extent<V>& a, const Extent<D>& d, int n) {
    Span sa, sd;
    if (a.whole(n, sa) && d.whole(n, sd) && !meet(sa, sd)) return false;
    for (int k = 0; k < n; ++k)
        if (meet(a.at(kRepeated<V> ? 0 : k), d.at(k))) return true;
    return false;
}

// Room for one copied operand: its values, and element pointers where its
// form needs them. Small operands stay on the stack.
template <class T>
class Held {
   public:
    // False where the memory cannot be had.
    bool reserve(Dims z, bool pointers) {
        const int n = z.count();
        vals = n <= kSmall ? small : (big = std::unique_ptr<T[]>(new (std::nothrow) T[n])).get();
        if (pointers && n > kSmall) ptrs = (bigPtrs = std::unique_ptr<const T*[]>(new (std::nothrow) const T*[n])).get();
        return vals && ptrs;
    }
    T* vals = nullptr;
    const T** ptrs = smallPtrs;
    const T* one[1] = {};

   private:
    static constexpr int kSmall = 64;
    T small[kSmall];
    const T* smallPtrs[kSmall];
    std::unique_ptr<T[]> big;
    std::unique_ptr<const T*[]> bigPtrs;
};

// Object k of a copied into h, as a view of a's own type whose object 0 is
// the copy: rows packed, elements adjacent.
template <class T, class V>
void fill(Held<T>& h, const V& m, Dims z) {
    for (int r = 0; r < z.rows; ++r)
        for (int c = 0; c < z.cols; ++c) h.vals[r * z.cols + c] = m.at(r, c);
}
template <class T>
MatS<const T> copyOf(Held<T>& h, MatS<const T> v, Dims z, int) {
    fill(h, v, z);
    return {h.vals, Off(z.cols) * Off(sizeof(T)), Off(sizeof(T))};
}
template <class T>
MatP<const T> copyOf(Held<T>& h, MatP<const T> v, Dims z, int) {
    fill(h, v, z);
    for (int i = 0; i < z.count(); ++i) h.ptrs[i] = h.vals + i;
    return {h.ptrs, 0, z.cols};
}
template <class T>
MatArrS<const T> copyOf(Held<T>& h, MatArrS<const T> v, Dims z, int k) {
    const MatS<const T> m = copyOf(h, v.object(k), z, 0);
    return {m.base, Off(z.count()) * Off(sizeof(T)), m.rowStride, m.elemStride};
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
template <class T, class M>
Repeated<M> copyOf(Held<T>& h, Repeated<M> v, Dims z, int) {
    return {copyOf(h, v.m, z, 0)};
}

// The stored sizes of src1, src2 and dst.
template <bool T1, bool T2, class Z>
std::tuple<Dims, Dims, Dims> dimsOf(const Z& z) {
    const Shape s = shapeOf<T1, T2>(z.w1, z.h1, z.w2, z.h2);
    return {{z.h1, z.w1}, {z.h2, z.w2}, {s.m, s.n}};
}

// A single-matrix call c = {views (a, b, d), sizes, ...}: run(c) where dst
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
    if (ma) std::get<0>(c.v) = copyOf(h->a, std::get<0>(c.v), za, 0);
    if (mb) std::get<1>(c.v) = copyOf(h->b, std::get<1>(c.v), zb, 0);
    return h;
}
template <class T, class C>
[[gnu::noinline]] bool meetsSingle(const C& c, Dims za, Dims zb, Dims zd, bool& ma, bool& mb) {
    const Span sd = Extent{std::get<2>(c.v), zd}.at(0);
    ma = meet(Extent{std::get<0>(c.v), za}.at(0), sd);
    mb = meet(Extent{std::get<1>(c.v), zb}.at(0), sd);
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
template <class T, bool T1, bool T2, class C>
[[gnu::noinline, gnu::cold]] QelResult singleMeeting(C c, QelResult (*runApart)(const C&)) {
    const auto [za, zb, zd] = dimsOf<T1, T2>(c.size);
    bool ma = false, mb = false;
    if (!meetsSingle<T>(c, za, zb, zd, ma, mb)) return runApart(c);
    return runHeld<T>(c, za, zb, ma, mb, runApart);
}
// The copying path runs the kernel out of line (runApart), the common path
// inline, with nothing of the test left in its frame.
template <class T, bool T1, bool T2, class C, class Run>
[[gnu::always_inline]] inline QelResult single(const C& c, Run&& run, QelResult (*runApart)(const C&),
                                               bool check = true) {
    if constexpr (kFormOf<std::decay_t<decltype(std::get<2>(c.v))>> == Form::P) {
        const auto [za, zb, zd] = dimsOf<T1, T2>(c.size);
        bool ma = false, mb = false;
        if (check) meetsSingle<T>(c, za, zb, zd, ma, mb);
        if (ma || mb) [[unlikely]]
            return runHeld<T>(c, za, zb, ma, mb, runApart);
    } else {
        // In place is dst described like a source, from its first element:
        // two comparisons on the common path. Other overlaps of a single
        // matrix are the caller's (the header's rule).
        const void* d = std::get<2>(c.v).base;
        if ((d == std::get<0>(c.v).base || d == std::get<1>(c.v).base)) [[unlikely]]
            return singleMeeting<T, T1, T2>(c, runApart);
    }
    return run(c);
}

// Whether an object of a source of the array call c meets its destination
// object (ma, mb; a shared source: any destination object).
template <class C>
[[gnu::noinline]] bool meetsArray(const C& c, Dims za, Dims zb, Dims zd, bool& ma, bool& mb) {
    const Extent ed{std::get<2>(c.v), zd};
    ma = anyMeets(Extent{std::get<0>(c.v), za}, ed, c.n);
    mb = anyMeets(Extent{std::get<1>(c.v), zb}, ed, c.n);
    return ma || mb;
}

// An array call c (ArrayCall over views (a, b, d)): the runs of objects that
// meet nothing go to run(c.slice(...)) as they stand; each object whose
// destination meets one of its sources runs alone on copies of those. A
// repeated source that meets any destination object is copied once, before
// the first store.
template <class T, class C>
[[gnu::noinline, gnu::cold]] QelResult arrayHeld(const C& c, Dims za, Dims zb, Dims zd, bool ma, bool mb,
                                                 QelResult (*run)(const C&)) {
    using A = std::decay_t<decltype(std::get<0>(c.v))>;
    using B = std::decay_t<decltype(std::get<1>(c.v))>;
    using D = std::decay_t<decltype(std::get<2>(c.v))>;
    constexpr bool kPtrs = kFormOf<D> == Form::P;
    const A& a = std::get<0>(c.v);
    const B& b = std::get<1>(c.v);
    const int n = c.n;
    const Extent ea{a, za};
    const Extent eb{b, zb};
    const Extent ed{std::get<2>(c.v), zd};
    Held<T> hra, hrb, ha, hb;
    C w = c;
    // A shared operand under a destination object: held for the whole call.
    if constexpr (kRepeated<A>)
        if (ma) {
            if (!hra.reserve(za, kPtrs)) return qelErrBadSize;
            std::get<0>(w.v) = copyOf(hra, a, za, 0);
        }
    if constexpr (kRepeated<B>)
        if (mb) {
            if (!hrb.reserve(zb, kPtrs)) return qelErrBadSize;
            std::get<1>(w.v) = copyOf(hrb, b, zb, 0);
        }
    const bool perA = ma && !kRepeated<A>, perB = mb && !kRepeated<B>;
    if ((perA && !ha.reserve(za, kPtrs)) || (perB && !hb.reserve(zb, kPtrs))) return qelErrBadSize;
    int first = 0;
    for (int k = 0; k < n; ++k) {
        const Span sd = ed.at(k);
        const bool ka = perA && meet(ea.at(k), sd), kb = perB && meet(eb.at(k), sd);
        if (!ka && !kb) continue;
        if (k > first) (void)run(w.slice(first, k - first));
        C one = w.slice(k, 1);
        if (ka) std::get<0>(one.v) = copyOf(ha, a, za, k);
        if (kb) std::get<1>(one.v) = copyOf(hb, b, zb, k);
        (void)run(one);
        first = k + 1;
    }
    if (first < n) (void)run(w.slice(first, n - first));
    return qelOk;
}

// Whether the shared operand of an array call lies under a destination
// object: such a call stays on one thread, which copies the operand before
// its first store.
template <bool T1, bool T2, class C>
bool sharedUnderDst(const C& c) {
    using A = std::decay_t<decltype(std::get<0>(c.v))>;
    using B = std::decay_t<decltype(std::get<1>(c.v))>;
    if (c.n <= 0) return false;
    const auto [za, zb, zd] = dimsOf<T1, T2>(c.size);
    bool ma = false, mb = false;
    meetsArray(c, za, zb, zd, ma, mb);
    return (kRepeated<A> && ma) || (kRepeated<B> && mb);
}

// run is one out-of-line function, so that both paths share the kernel.
template <class T, bool T1, bool T2, class C>
[[gnu::always_inline]] inline QelResult array(const C& c, QelResult (*run)(const C&)) {
    if (c.n <= 0) return run(c);
    const auto [za, zb, zd] = dimsOf<T1, T2>(c.size);
    bool ma, mb;
    if (!meetsArray(c, za, zb, zd, ma, mb)) [[likely]]
        return run(c);
    return arrayHeld<T>(c, za, zb, zd, ma, mb, run);
}

}  // namespace qel::mul::apart
