// Frobenius norms: sqrt of the sum of squares in the element type. The
// kernels differ only in how the squares are grouped, which fixes the last
// bits; every grouping below is the one its kernel is given. A matrix whose
// sum of squares leaves the normal range is summed again scaled by a power of
// two (rescale.h).
// All kernels are FrobOp::run, chosen by Kind and Single:
//   one strided matrix, any stride      single32 / single64
//   element pointers (P)                elementPointers
//   strided arrays, stride e (Contig)   contiguous32 / contiguous64
//   object-pointer arrays, stride e (L) objects
//   other strides (S2, LS2)             generalStride
#pragma once
#include <cmath>

#include "reduce/frobnorm_schemes.h"
#include "reduce/reduce.h"
#include "rescale.h"
#include "simd.h"

namespace qel::reduce {
namespace {

template <class T>
struct FrobOp {
    using Elem = T;
    static constexpr bool kDenseViews = false;
    static constexpr bool kBuffer = false;
    static std::int32_t measure(Shape sh, int count) { return wrapMul(wrapMul(sh.width, sh.height), count); }

    // Squares of one strided matrix: s(i, j), and x(m) over its element
    // sequence when the rows are packed (evenly spaced by the element stride).
    // Unit: the element stride is known to be e.
    template <bool Unit>
    struct SqOf {
        MatS<const T> m;
        Off elem() const { return Unit ? Off(sizeof(T)) : m.elemStride; }
        const T* addr(int i, int j) const { return byteOffset(m.base, i * m.rowStride + j * elem()); }
        T operator()(int i, int j) const {
            const T v = *addr(i, j);
            return v * v;
        }
        T seq(int e) const {
            const T v = *byteOffset(m.base, e * elem());
            return v * v;
        }
        bool packed(int width) const { return m.rowStride == static_cast<Off>(width) * elem(); }
        auto seqFn() const {
            return [this](int e) { return seq(e); };
        }
        auto rowFn(int i) const {
            return [this, i](int j) { return (*this)(i, j); };
        }
    };
    using Sq = SqOf<false>;

    // Column sums of the tables: (s0j + s1j) + s2j and the like.
    template <class S>
    static auto col3(const S& s, int j) { return (s(0, j) + s(1, j)) + s(2, j); }
    template <class S>
    static auto col4Pairs(const S& s, int j) { return (s(0, j) + s(1, j)) + (s(2, j) + s(3, j)); }
    template <class S>
    static auto col4Chain(const S& s, int j) { return ((s(0, j) + s(1, j)) + s(2, j)) + s(3, j); }
    template <class S>
    static auto col5(const S& s, int j) { return col4Pairs(s, j) + s(4, j); }

    // Lanes Q applied row by row, lanes kept from row to row.
    template <class S>
    static T rowsQ(const S& s, Shape sh, bool interleaved) {
        LanesQ<T> q;
        for (int i = 0; i < sh.height; ++i) q.add(s.rowFn(i), sh.width, 0, interleaved);
        return q.sum();
    }

    template <class S>
    static T sequential(const S& s, Shape sh) {
        T acc = T(0);
        for (int i = 0; i < sh.height; ++i) acc = addSequential(acc, s.rowFn(i), sh.width);
        return acc;
    }

    // ---- single matrix, 32f: fixed orders 1 to 5, else scheme Q ------------
    static T single32(const Sq& s, Shape sh) {
        const bool unit = s.m.elemStride == 4;
        if (sh.width == sh.height && sh.width <= 5) {
            switch (sh.width) {
                case 1: return s(0, 0);
                case 2: return (s(1, 0) + s(1, 1)) + (s(0, 0) + s(0, 1));
                case 3: return (col3(s, 0) + col3(s, 1)) + col3(s, 2);
                case 4:
                    if (unit) return (col4Pairs(s, 0) + col4Pairs(s, 2)) + (col4Pairs(s, 1) + col4Pairs(s, 3));
                    return (col4Chain(s, 0) + col4Chain(s, 1)) + (col4Chain(s, 2) + col4Chain(s, 3));
                default:
                    if (unit) return ((col5(s, 0) + col5(s, 2)) + (col5(s, 1) + col5(s, 3))) + col5(s, 4);
                    {
                        const T k0 = ((((((s(0, 0) + s(1, 0)) + s(0, 4)) + s(2, 0)) + s(3, 0)) + s(2, 4)) + s(4, 0)) +
                                     s(4, 4);
                        const T k1 = (((s(0, 2) + s(1, 2)) + s(2, 2)) + s(3, 2)) + s(4, 2);
                        const T k2 = ((((((s(0, 1) + s(1, 1)) + s(1, 4)) + s(2, 1)) + s(3, 1)) + s(3, 4)) + s(4, 1));
                        const T k3 = (((s(0, 3) + s(1, 3)) + s(2, 3)) + s(3, 3)) + s(4, 3);
                        return (k0 + k2) + (k1 + k3);
                    }
            }
        }
        const int n = sh.width * sh.height;
        if (!alignedTo(s.m.base, 4)) return rowsQ(s, sh, true);
        if (s.packed(sh.width)) {
            LanesQ<T> q;
            if (unit)
                q.add(s.seqFn(), n, alignPeel(s.m.base, n), false);
            else
                q.add(s.seqFn(), n, 0, true);
            return q.sum();
        }
        return rowsQ(s, sh, !unit);
    }

    // ---- single matrix, 64f: row by row, halves on rows of eight or more ---
    static T single64(const Sq& s, Shape sh) {
        T acc = T(0);
        for (int i = 0; i < sh.height; ++i) acc = addHalves(acc, s.rowFn(i), sh.width, 0);
        return acc;
    }

    // ---- strided array, element stride e -----------------------------------
    // The fixed groupings of these kernels run on 16/e matrices at once, one
    // matrix per vector lane: every lane performs the same IEEE operations in
    // the same order as the one-matrix code, so the values are the same.
    // The SSE width: the groupings that depend on k are tied to it.
    using Lane = simd::Vec<T, simd::Sse>;
    static constexpr int kLanes = Lane::kCount;
    // Squares of element (i, j) of kLanes matrices with unit element strides.
    struct SqLanes {
        const T* base[kLanes];
        Off rowStride;
        Lane operator()(int i, int j) const {
            const Lane x = Lane::gather([&](int l) { return byteOffset(base[l], i * rowStride)[j]; });
            return x * x;
        }
    };
    // f(squares, k) for every matrix k; lanes while whole groups of kLanes
    // remain. The groupings that depend on k change only at multiples of
    // kLanes, so a group never mixes two of them.
    template <class V, class F>
    static void eachOne(V v, T* pDst, int count, F f) {
        for (int k = 0; k < count; ++k) pDst[k] = std::sqrt(f(SqOf<true>{v.object(k)}, k));
    }
    template <class V, class F>
    static void eachMatrix(V v, T* pDst, int count, F f) {
        int k = 0;
        for (; k + kLanes <= count; k += kLanes) {
            SqLanes s{{}, v.rowStride};
            for (int l = 0; l < kLanes; ++l) s.base[l] = v.object(k + l).base;
            f(s, k).sqrt().store(pDst + k);
        }
        eachOne(v.slice(k), pDst + k, count - k, [&](const auto& sq, int i) { return f(sq, k + i); });
    }

    template <class V>
    static void contiguous32(V v, Shape sh, T* pDst, int count) {
        const int w = sh.width;
        const int grouped = count - count % 4;
        auto each = [&](auto f) { eachMatrix(v, pDst, count, f); };
        if (w == sh.height && w == 3) {
            each([&](const auto& s, int k) {
                if (k < grouped)
                    return (((s(0, 0) + s(0, 1)) + s(2, 2)) + (s(0, 2) + s(1, 0))) +
                           ((s(1, 1) + s(1, 2)) + (s(2, 0) + s(2, 1)));
                return (col3(s, 0) + col3(s, 1)) + col3(s, 2);
            });
        } else if (w == sh.height && w == 4) {
            each([&](const auto& s, int k) {
                if (k < grouped) return (col4Pairs(s, 0) + col4Pairs(s, 1)) + (col4Pairs(s, 2) + col4Pairs(s, 3));
                return (col4Pairs(s, 0) + col4Pairs(s, 2)) + (col4Pairs(s, 1) + col4Pairs(s, 3));
            });
        } else if (w == sh.height && w == 5) {
            each([&](const auto& s, int) { return ((col5(s, 0) + col5(s, 2)) + (col5(s, 1) + col5(s, 3))) + col5(s, 4); });
        } else if (w == sh.height && w == 6) {
            const bool aligned = alignedTo(v.base, 16) && v.rowStride % 16 == 0 && v.objStride % 16 == 0;
            each([&](const auto& s, int) {
                auto mj = [&](int j) {  // columns 4 and 5, rows of one parity
                    const int r = j / 2, c = 4 + j % 2;
                    return (s(r, c) + s(r + 2, c)) + s(r + 4, c);
                };
                const auto m0 = mj(0), m1 = mj(1), m2 = mj(2), m3 = mj(3);
                if (aligned) {
                    auto cj = [&](int j) { return col4Pairs(s, j) + (s(4, j) + s(5, j)); };
                    return ((cj(0) + cj(2)) + (cj(1) + cj(3))) + ((m0 + m2) + (m1 + m3));
                }
                const decltype(m0) mm[4] = {m0, m1, m2, m3};
                auto kj = [&](int j) {
                    return (((s(0, j) + s(1, j)) + s(5, j)) + ((s(2, j) + s(3, j)) + s(4, j))) + mm[j];
                };
                return (kj(0) + kj(2)) + (kj(1) + kj(3));
            });
        } else {
            eachOne(v, pDst, count, [&](const auto& s, int) {
                if (s.packed(w)) {
                    const int n = w * sh.height;
                    LanesQ<T> q;
                    q.add(s.seqFn(), n, alignPeel(s.addr(0, 0), n), false);
                    return q.sum();
                }
                return rowsQ(s, sh, false);
            });
        }
    }

    template <class V>
    static void contiguous64(V v, Shape sh, T* pDst, int count) {
        const int w = sh.width;
        const int paired = count - count % 2;
        auto each = [&](auto f) { eachMatrix(v, pDst, count, f); };
        if (w == sh.height && w == 3) {
            each([&](const auto& s, int k) {
                if (k < paired)
                    return (((s(0, 0) + s(0, 1)) + s(2, 2)) + (s(0, 2) + s(1, 2))) +
                           ((s(1, 0) + s(1, 1)) + (s(2, 0) + s(2, 1)));
                return (col3(s, 0) + col3(s, 2)) + col3(s, 1);
            });
        } else if (w == sh.height && w == 4) {
            each([&](const auto& s, int) {
                auto e = [&](int c) {
                    return ((s(0, c) + s(0, c + 2)) + (s(1, c) + s(1, c + 2))) +
                           ((s(2, c) + s(2, c + 2)) + (s(3, c) + s(3, c + 2)));
                };
                return e(0) + e(1);
            });
        } else if (w == sh.height && w == 5) {
            each([&](const auto& s, int) { return ((col5(s, 0) + col5(s, 1)) + (col5(s, 2) + col5(s, 3))) + col5(s, 4); });
        } else if (w == sh.height && w == 6) {
            each([&](const auto& s, int) {
                auto e = [&](int c) {
                    auto q = [&](int t) { return s(t / 3, 2 * (t % 3) + c); };
                    return ((((q(0) + q(1)) + (q(2) + q(3))) + (q(16) + q(17))) + ((q(4) + q(5)) + (q(6) + q(7)))) +
                           (((q(8) + q(9)) + (q(10) + q(11))) + ((q(12) + q(13)) + (q(14) + q(15))));
                };
                return e(0) + e(1);
            });
        } else {
            eachOne(v, pDst, count, [&](const auto& s, int) {
                LanesD<T> d;
                if (s.packed(w)) {
                    const int n = w * sh.height;
                    d.add(s.seqFn(), n, alignPeel(s.addr(0, 0), n));
                } else {
                    for (int i = 0; i < sh.height; ++i) d.add(s.rowFn(i), w, alignPeel(s.addr(i, 0), w));
                }
                return d.sum();
            });
        }
    }

    // ---- object-pointer array, element stride e ----------------------------
    // Row values of packed rows of width 4, 5, 6: the last column first onto
    // the running sum (width 4 of 32f: the row summed, then added).
    template <class S>
    static T packedRow(const S& s, int i, int w, T acc) {
        if (w == 4) return acc + (((s(i, 0) + s(i, 1)) + s(i, 2)) + s(i, 3));
        T r = s(i, w - 1) + acc;
        for (int j = 0; j < w - 1; ++j) r = r + s(i, j);
        return r;
    }
    // The 64f row value of a pair: as packedRow without the running sum.
    template <class S>
    static T pairRowValue(const S& s, int i, int w) {
        if (w == 4) return ((s(i, 0) + s(i, 1)) + s(i, 2)) + s(i, 3);
        T r = s(i, w - 1);
        for (int j = 0; j < w - 1; ++j) r = r + s(i, j);
        return r;
    }

    // Rows in pairs (64f): two sums over even and odd rows, joined, then an
    // odd last row by its own rule.
    template <class RowValue, class LastRow>
    static T rowsInPairs(int height, RowValue value, LastRow last) {
        T acc = T(0);
        if (height >= 2) {
            T even = T(0), odd = T(0);
            for (int i = 0; i + 1 < height; i += 2) {
                even = even + value(i);
                odd = odd + value(i + 1);
            }
            acc = even + odd;
        }
        if (height % 2 != 0) acc = last(height - 1, acc);
        return acc;
    }

    template <class S>
    static T objects(const S& s, Shape sh) {
        const int w = sh.width, h = sh.height;
        constexpr unsigned e = sizeof(T);
        if (w == 3 && h == 3) return sequential(s, sh);
        const bool packed = s.packed(w);
        const bool narrow = w >= 4 && w <= 6;
        if constexpr (sizeof(T) == 4) {
            if (packed && narrow) {
                T acc = T(0);
                for (int i = 0; i < h; ++i) acc = packedRow(s, i, w, acc);
                return acc;
            }
            if (!packed && narrow) return sequential(s, sh);
        } else {
            if (packed && narrow)
                return rowsInPairs(h, [&](int i) { return pairRowValue(s, i, w); },
                                   [&](int i, T acc) { return packedRow(s, i, w, acc); });
            if (!packed && narrow)
                return rowsInPairs(h, [&](int i) { return addSequential(T(0), s.rowFn(i), w); },
                                   [&](int i, T acc) { return addSequential(acc, s.rowFn(i), w); });
        }
        if (packed) {
            const int n = w * h;
            if (!alignedTo(s.addr(0, 0), e)) return addSequential(T(0), s.seqFn(), n);
            return addHalves(T(0), s.seqFn(), n, alignPeel(s.addr(0, 0), n));
        }
        T acc = T(0);
        for (int i = 0; i < h; ++i) {
            if (!alignedTo(s.addr(i, 0), e))
                acc = addSequential(acc, s.rowFn(i), w);
            else
                acc = addHalves(acc, s.rowFn(i), w, alignPeel(s.addr(i, 0), w));
        }
        return acc;
    }

    // ---- general element strides, strided and object-pointer arrays --------
    template <bool ObjectPtr>
    static T generalStride(const Sq& s, Shape sh) {
        const int w = sh.width, h = sh.height;
        constexpr bool f32 = sizeof(T) == 4;
        if (w == 3 && h == 3) return sequential(s, sh);
        if (s.packed(w)) {
            T acc = T(0);
            if (!f32 && ObjectPtr && w == 3) {
                for (int i = 0; i < h; ++i) acc = acc + ((s(i, 0) + s(i, 1)) + s(i, 2));
                return acc;
            }
            if (!f32 && ObjectPtr && w == 4) {
                for (int i = 0; i < h; ++i) acc = (((s(i, 3) + acc) + s(i, 0)) + s(i, 1)) + s(i, 2);
                return acc;
            }
            if (w >= 4 && w <= 6) {
                for (int i = 0; i < h; ++i) acc = packedRow(s, i, w, acc);
                return acc;
            }
            if constexpr (f32) return addHalves(T(0), s.seqFn(), w * h, 0);
            return sequential(s, sh);
        }
        if (f32 && !(w >= 4 && w <= 6)) {
            T acc = T(0);
            for (int i = 0; i < h; ++i) acc = addHalves(acc, s.rowFn(i), w, 0);
            return acc;
        }
        return sequential(s, sh);
    }

    // ---- element pointers: pairs added first; 3x3 arrays sequentially ------
    template <bool Single, class V>
    static void elementPointers(V v, Shape sh, T* pDst, int count) {
        const int n = sh.width * sh.height;
        for (int k = 0; k < count; ++k) {
            const auto m = v.object(k);
            auto x = [&](int e) {
                const T a = *byteOffset(m.pp[e], m.shift);
                return a * a;
            };
            T acc = T(0);
            if (!Single && sh.width == 3 && sh.height == 3) {
                acc = addSequential(acc, x, 9);
            } else {
                int e = 0;
                for (; e + 1 < n; e += 2) acc = acc + (x(e) + x(e + 1));
                if (e < n) acc = acc + x(e);
            }
            pDst[k] = std::sqrt(acc);
        }
    }

    template <Kind K, bool Single, class V>
    static void plain(V v, Shape sh, T* pDst, int count) {
        if constexpr (K == Kind::P) {
            elementPointers<Single>(v, sh, pDst, count);
        } else if constexpr (Single) {
            const Sq s{v.object(0)};
            pDst[0] = std::sqrt(sizeof(T) == 4 ? single32(s, sh) : single64(s, sh));
        } else if constexpr (K == Kind::Contig) {
            if constexpr (sizeof(T) == 4)
                contiguous32(v, sh, pDst, count);
            else
                contiguous64(v, sh, pDst, count);
        } else {
            for (int k = 0; k < count; ++k) {
                if constexpr (K == Kind::L)
                    pDst[k] = std::sqrt(objects(SqOf<true>{v.object(k)}, sh));
                else
                    pDst[k] = std::sqrt(generalStride<K == Kind::LS2>(Sq{v.object(k)}, sh));
            }
        }
    }

    // The plain kernel, then matrix k again by power-of-two scaling where its
    // sum of squares left the normal range. A single matrix is formed before
    // it is stored.
    template <class V>
    static T checked(V v, Shape sh, int k, T r) {
        return checkedNorm(r, [&](int e) { return v.at(k, e / sh.width, e % sh.width); }, sh.width * sh.height);
    }
    template <Kind K, bool Single, class V>
    static void run(V v, Shape sh, T*, T* pDst, int count) {
        if constexpr (Single) {
            T r;
            plain<K, true>(v, sh, &r, 1);
            pDst[0] = checked(v, sh, 0, r);
        } else {
            plain<K, false>(v, sh, pDst, count);
            for (int k = 0; k < count; ++k)
                if (normLeftRange(pDst[k])) pDst[k] = checked(v, sh, k, pDst[k]);
        }
    }
};

}  // namespace
}  // namespace qel::reduce
