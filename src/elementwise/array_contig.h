// Contiguous-row kernels of the element-wise operations on two matrix arrays
// (every element stride equals the element size), with SSE paths. Only element bytes are read or written:
// a row of n elements is covered by 16-byte, 8-byte and single-element
// accesses that end exactly at its last element.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "elementwise/array_loops.h"
#include "elementwise/runs.h"

namespace qel::arrsum {

// ---- element-wise spans --------------------------------------------------

// d[j] = a[j] op b[j] for j < N: whole registers, then for 32f an 8-byte
// pair, then a single element. Aligned: a, b and d are 16-byte aligned.
template <class Op, int N, bool Aligned, class T>
inline void ewRow(const T* a, const T* b, T* d) {
    constexpr int W = Reg<T>::kCount;
    unroll<N / W>([&](auto q) {
        constexpr int j = W * q;
        simd::storePart<W, Aligned>(d + j, Op::template pack<T>(simd::loadPart<W, Aligned>(a + j), simd::loadPart<W, Aligned>(b + j)));
    });
    constexpr int j = N / W * W;
    if constexpr (N - j >= 2) simd::storePart<2>(d + j, Op::template pack<float>(simd::loadPart<2>(a + j), simd::loadPart<2>(b + j)));
    if constexpr ((N - j) % 2) d[N - 1] = Op::elem(a[N - 1], b[N - 1]);
}

// ---- 2x2 tiles of the result, for transposed sources ---------------------

// Result rows i, i+1 and columns j, j+1. A transposed source supplies them
// from its stored rows j, j+1, columns i, i+1, reordered in registers.
template <class T>
struct Tile;

template <>
struct Tile<float> {
    Reg<float> v;  // (i, j), (i, j+1), (i+1, j), (i+1, j+1)
    template <Use U, bool>
    static Tile load(const MatS<const float>& m, int i, int j) {
        const float* p = U == Use::Stored ? &m.at(i, j) : &m.at(j, i);
        const __m128 raw = _mm_loadh_pi(simd::loadPart<2>(p).v, reinterpret_cast<const __m64*>(byteOffset(p, m.rowStride)));
        if constexpr (U == Use::Stored) return {Reg<float>{raw}};
        else return {Reg<float>{_mm_shuffle_ps(raw, raw, _MM_SHUFFLE(3, 1, 2, 0))}};
    }
    template <bool>
    void store(const MatS<float>& m, int i, int j) const {
        float* p = &m.at(i, j);
        simd::storePart<2>(p, v);
        _mm_storeh_pi(reinterpret_cast<__m64*>(byteOffset(p, m.rowStride)), v.v);
    }
    template <class Op>
    static Tile apply(Tile x, Tile y) { return {Op::template pack<float>(x.v, y.v)}; }
};

template <>
struct Tile<double> {
    Reg<double> r0, r1;  // rows i and i+1, columns j, j+1
    template <Use U, bool Aligned>
    static Tile load(const MatS<const double>& m, int i, int j) {
        const double* p = U == Use::Stored ? &m.at(i, j) : &m.at(j, i);
        const Reg<double> x = simd::loadPart<2, Aligned>(p), y = simd::loadPart<2, Aligned>(byteOffset(p, m.rowStride));
        if constexpr (U == Use::Stored) return {x, y};
        else return {Reg<double>{_mm_unpacklo_pd(x.v, y.v)}, Reg<double>{_mm_unpackhi_pd(x.v, y.v)}};
    }
    template <bool Aligned>
    void store(const MatS<double>& m, int i, int j) const {
        double* p = &m.at(i, j);
        simd::storePart<2, Aligned>(p, r0);
        simd::storePart<2, Aligned>(byteOffset(p, m.rowStride), r1);
    }
    template <class Op>
    static Tile apply(Tile x, Tile y) { return {Op::template pack<double>(x.r0, y.r0), Op::template pack<double>(x.r1, y.r1)}; }
};

// ---- one object of fixed order N -----------------------------------------

// Both sources as stored go row by row; a transposed source goes by 2x2
// tiles, with the last row and column of an odd order as single elements.
// Each destination element is written after its two source elements are
// read, and a source used as stored is read only at the positions it is
// written to, so a destination equal to such a source gets the results.
// Packed: the rows of every object lie back to back (row strides N elements),
// so an object is one run of N*N elements.
template <class Op, class G, int N, bool Aligned, bool Packed, class T>
inline void ewFixed(const MatS<const T>& a, const MatS<const T>& b, const MatS<T>& d) {
    if constexpr (G::a == Use::Stored && G::b == Use::Stored) {
        if constexpr (Packed) ewRow<Op, N * N, Aligned>(a.base, b.base, d.base);
        else unroll<N>([&](auto r) { ewRow<Op, N, Aligned>(&a.at(r, 0), &b.at(r, 0), &d.at(r, 0)); });
    } else {
        unroll<N / 2>([&](auto i) {
            unroll<N / 2>([&](auto j) {
                const Tile<T> s = Tile<T>::template apply<Op>(Tile<T>::template load<G::a, Aligned>(a, 2 * i, 2 * j),
                                                              Tile<T>::template load<G::b, Aligned>(b, 2 * i, 2 * j));
                s.template store<Aligned>(d, 2 * i, 2 * j);
            });
        });
        if constexpr (N % 2) {
            const auto va = use<G::a>(a);
            const auto vb = use<G::b>(b);
            unroll<N - 1>([&](auto i) { d.at(i, N - 1) = Op::elem(va.at(i, N - 1), vb.at(i, N - 1)); });
            unroll<N>([&](auto j) { d.at(N - 1, j) = Op::elem(va.at(N - 1, j), vb.at(N - 1, j)); });
        }
    }
}

// The 16-byte accesses of a path are aligned when these layout values are.
inline bool aligned16(std::uintptr_t bits) { return (bits & 15u) == 0; }
template <class T>
std::uintptr_t layoutBits(const MatArrS<T>& v) {
    return reinterpret_cast<std::uintptr_t>(v.base) | static_cast<std::uintptr_t>(v.objStride) |
           static_cast<std::uintptr_t>(v.rowStride);
}
template <class T>
std::uintptr_t layoutBits(const MatS<T>& m) {
    return reinterpret_cast<std::uintptr_t>(m.base) | static_cast<std::uintptr_t>(m.rowStride);
}

// The strided form fixes every object's alignment by its base and strides,
// so it is tested once; objects of a pointer array are tested one by one.
// 32f tiles use 8-byte accesses only and need no test.
template <class G, class T>
constexpr bool usesAlignment = (G::a == Use::Stored && G::b == Use::Stored) || sizeof(T) == 8;

template <class Op, class G, int N, bool Packed, class T, class VA, class VB, class VD>
void ewFixedObjectsAs(const VA& a, const VB& b, const VD& d, int count) {
    auto run = [&]<bool Aligned>(std::bool_constant<Aligned>, int k) {
        ewFixed<Op, G, N, Aligned, Packed>(a.object(k), b.object(k), d.object(k));
    };
    if constexpr (!usesAlignment<G, T>) {
        for (int k = 0; k < count; ++k) run(std::false_type{}, k);
    } else if constexpr (std::is_same_v<VD, MatArrS<T>>) {
        if (aligned16(layoutBits(a) | layoutBits(b) | layoutBits(d)))
            for (int k = 0; k < count; ++k) run(std::true_type{}, k);
        else
            for (int k = 0; k < count; ++k) run(std::false_type{}, k);
    } else {
        for (int k = 0; k < count; ++k) {
            if (aligned16(layoutBits(a.object(k)) | layoutBits(b.object(k)) | layoutBits(d.object(k))))
                run(std::true_type{}, k);
            else
                run(std::false_type{}, k);
        }
    }
}

// Row strides are the same for every object, so packing is a per-call test.
template <class Op, class G, int N, class T, class VA, class VB, class VD>
void ewFixedObjects(const VA& a, const VB& b, const VD& d, int count) {
    constexpr Off row = N * sizeof(T);
    if constexpr (G::a == Use::Stored && G::b == Use::Stored) {
        if (a.rowStride == row && b.rowStride == row && d.rowStride == row)
            return ewFixedObjectsAs<Op, G, N, true, T>(a, b, d, count);
    }
    ewFixedObjectsAs<Op, G, N, false, T>(a, b, d, count);
}

// ---- order 3 in 16-byte row slots ----------------------------------------

// 32f, both sources as stored, every row in its own aligned 16-byte slot
// (row strides 16, bases and object strides multiples of 16). A row moves as
// one 4-byte and one 8-byte access, so the slot's fourth float is untouched.
// Object k+1 is loaded before object k is stored, but only when it belongs to
// this call: the last object of an array, or of a thread's slice, is never
// followed by a read beyond it.
struct Slot3 {
    __m128 r0, r1, r2;
    static __m128 loadRow(const float* p) {
        return _mm_loadh_pi(_mm_load_ss(p), reinterpret_cast<const __m64*>(p + 1));
    }
    static void storeRow(float* p, __m128 v) {
        _mm_store_ss(p, v);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + 1), v);
    }
    static Slot3 load(const float* p) { return {loadRow(p), loadRow(p + 4), loadRow(p + 8)}; }
    void store(float* p) const {
        storeRow(p, r0);
        storeRow(p + 4, r1);
        storeRow(p + 8, r2);
    }
    template <class Op>
    static Slot3 apply(const Slot3& x, const Slot3& y) {
        auto f = [](__m128 p, __m128 q) { return Op::template pack<float>(Reg<float>{p}, Reg<float>{q}).v; };
        return {f(x.r0, y.r0), f(x.r1, y.r1), f(x.r2, y.r2)};
    }
};

inline bool slotted3(const MatArrS<const float>& a, const MatArrS<const float>& b, const MatArrS<float>& d) {
    return a.rowStride == 16 && b.rowStride == 16 && d.rowStride == 16 &&
           aligned16(layoutBits(a) | layoutBits(b) | layoutBits(d));
}

template <class Op>
inline void ewSlotted3(const MatArrS<const float>& a, const MatArrS<const float>& b, const MatArrS<float>& d,
                        int count) {
    Slot3 x = Slot3::load(a.base), y = Slot3::load(b.base);
    for (int k = 0; k < count; ++k) {
        const Slot3 s = Slot3::apply<Op>(x, y);
        if (k + 1 < count) {
            x = Slot3::load(a.object(k + 1).base);
            y = Slot3::load(b.object(k + 1).base);
        }
        s.store(d.object(k).base);
    }
}

// ---- dense arrays ----------------------------------------------------------

// Rows back to back and objects back to back in all three operands: the
// arrays are one run of count * width * height elements each, combined in
// address order like the rows of the general loop.
template <class T>
bool dense(const MatArrS<T>& v, int width, int height) {
    return v.rowStride == Off{width} * Off{sizeof(T)} && v.objStride == height * v.rowStride;
}

// ---- the kernel ----------------------------------------------------------

// Views over contiguous rows (element stride = element size), strided
// (MatArrS) or object-pointer (MatArrL), stored as passed; G says which
// sources are transposed; Op is the element-wise operation.
template <class Op, class G, class T, class VA, class VB, class VD>
QelResult ewContiguous(const VA& a, const VB& b, const VD& d, int width, int height, int count) {
    if (nothingToDo(width, height, count)) return qelOk;
    if constexpr (std::is_same_v<G, mama> && std::is_same_v<VD, MatArrS<T>>) {
        if (dense(a, width, height) && dense(b, width, height) && dense(d, width, height)) {
            opRunDense<Op, T>(a.base, b.base, d.base, Off{count} * width * height);
            return qelOk;
        }
    }
    switch (fixedOrder(width, height)) {
        case 3:
            if constexpr (std::is_same_v<VD, MatArrS<float>> && std::is_same_v<G, mama>) {
                if (slotted3(a, b, d)) {
                    ewSlotted3<Op>(a, b, d, count);
                    return qelOk;
                }
            }
            ewFixedObjects<Op, G, 3, T>(a, b, d, count);
            return qelOk;
        case 4: ewFixedObjects<Op, G, 4, T>(a, b, d, count); return qelOk;
        case 5: ewFixedObjects<Op, G, 5, T>(a, b, d, count); return qelOk;
        case 6: ewFixedObjects<Op, G, 6, T>(a, b, d, count); return qelOk;
        default: break;
    }
    if constexpr (std::is_same_v<G, mama>) {
        for (int k = 0; k < count; ++k) {
            const auto oa = a.object(k), ob = b.object(k);
            const auto od = d.object(k);
            for (int r = 0; r < height; ++r) opRun<Op, T>(&oa.at(r, 0), &ob.at(r, 0), &od.at(r, 0), width);
        }
        return qelOk;
    } else {
        return ewArrays<Op, Fixed::InOrder>(use<G::a>(a), use<G::b>(b), d, width, height, count);
    }
}

}  // namespace qel::arrsum
