// The inversion paths over the object forms: which fixed-size computation
// serves which order on each route, and the per-object loops of the arrays.
#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "fixed_orders.h"
#include "forms.h"
#include "invert_fixed.h"
#include "invert_general.h"

namespace qel::inv {

// The cold side of one fixed-order matrix whose plain run (`run` with the
// judge AsIs) passed its tests and left the range: the rescaled result
// stored or, when there is none, the plain one computed again; a Singular
// outcome stores nothing.
template <class T, int N, class Run, class Dst>
[[gnu::always_inline]] inline QelResult storeRescued(const Square<T, N>& a, bool plainTestsFinite, Run run,
                                                     const Dst& dst) {
    const Rescued<T, N> r = invertRescaled(a, plainTestsFinite, run);
    if (r.how == Rescue::Singular) return qelErrSingular;
    if (r.how == Rescue::Inverted) {
        store(dst, r.x.v);
        return qelOk;
    }
    T x[N][N];
    Range again;
    run(AsIs{}, a.v, x, again);
    store(dst, x);
    return qelOk;
}

// Where nothing has been stored yet the source is read again, so the plain
// run need not keep its copy of the matrix for this rare call.
template <class T, int N, class Run, class Src, class Dst>
[[gnu::noinline, gnu::cold]] QelResult rescueFromSource(const Src src, bool plainTestsFinite, Run run, const Dst dst) {
    Square<T, N> a;
    load(src, a.v);
    return storeRescued(a, plainTestsFinite, run, dst);
}
template <class T, int N, class Run, class Dst>
[[gnu::noinline, gnu::cold]] QelResult rescueFromCopy(const Square<T, N> a, bool plainTestsFinite, Run run,
                                                      const Dst dst) {
    return storeRescued(a, plainTestsFinite, run, dst);
}

// One matrix through the cofactor scheme (general element strides, element
// pointers and, at orders 5 and 6, the contiguous 64f kernels).
template <class T, int N, Scheme S>
struct SchemeRun {
    template <class J>
    QelResult operator()(const J& judge, const T (&b)[N][N], T (&y)[N][N], Range& g) const {
        return invertByScheme<N, S>(judge, b, y, g);
    }
};

template <class T, int N, Scheme S, class Src, class Dst>
[[gnu::always_inline]] inline QelResult viaScheme(const Src& src, const Dst& dst) {
    T a[N][N], x[N][N];
    load(src, a);
    Range range;
    if (QelResult s = invertByScheme<N, S>(AsIs{}, a, x, range); s != qelOk) return s;
    if (range.left) [[unlikely]]
        return rescueFromSource<T, N>(src, range.testsFinite, SchemeRun<T, N, S>{}, dst);
    store(dst, x);
    return qelOk;
}

// The contiguous kernel of one order: the closed forms of orders 3 and 4,
// the 32f pivoted kernels of orders 5 and 6 (d holds their scratch rows),
// the scheme for 64f at 5 and 6.
template <class T, int N, class J, class D>
[[gnu::always_inline]] inline QelResult contigKernel(const J& judge, const T (&a)[N][N], T (&x)[N][N], Range& range,
                                                     const D& d) {
    if constexpr (std::is_same_v<T, float> && N == 5) return inv5Contig32(judge, a, d, x, range);
    else if constexpr (std::is_same_v<T, float> && N == 6) return inv6Contig32(judge, a, d, x, range);
    else if constexpr (N >= 5) return invertByScheme<N, Scheme::Single>(judge, a, x, range);
    else if constexpr (N == 3) return inv3Contig(judge, a, x, range);
    else if constexpr (std::is_same_v<T, float>) return inv4Contig32(judge, a, x, range);
    else return inv4Contig64(judge, a, x, range);
}

// The rescaled run of a contiguous kernel keeps its scratch rows in locals,
// so the destination keeps those of the plain run (which, for the 32f orders
// 5 and 6, are what a failure of their last test leaves).
template <class T, int N>
struct ContigRun {
    template <class J>
    QelResult operator()(const J& judge, const T (&b)[N][N], T (&y)[N][N], Range& g) const {
        T scratch[N][N];
        return contigKernel<T, N>(judge, b, y, g, LocalRows<T, N>{scratch});
    }
};

// One matrix with contiguous rows.
template <class T, int N, class Src, class Dst>
[[gnu::always_inline]] inline QelResult viaContig(const Src& src, const Dst& dst) {
    T a[N][N], x[N][N];
    load(src, a);
    Range range;
    if (QelResult s = contigKernel<T, N>(AsIs{}, a, x, range, dst); s != qelOk) return s;
    if (range.left) [[unlikely]] {
        if constexpr (std::is_same_v<T, float> && N >= 5)  // its scratch rows may have overwritten the source
            return rescueFromCopy(squareOf(a), range.testsFinite, ContigRun<T, N>{}, dst);
        else
            return rescueFromSource<T, N>(src, range.testsFinite, ContigRun<T, N>{}, dst);
    }
    store(dst, x);
    return qelOk;
}

// Each array kernel picks one path for the whole call from the order.
enum class Route { Contig, Scheme, SchemeArray };

template <class T, Route R, class Src, class Dst>
inline QelResult invertOne(const Src& src, int n, T* buffer, const Dst& dst) {
    auto fixed = [&]<int N>() -> QelResult {
        if constexpr (R == Route::Contig) return viaContig<T, N>(src, dst);
        else if constexpr (R == Route::Scheme) return viaScheme<T, N, Scheme::Single>(src, dst);
        else return viaScheme<T, N, Scheme::Array>(src, dst);
    };
    return byFixedOrder(n, fixed, [&] {
        if (n == 2) return invert2<EndTest::Determinant>(src, buffer, dst);
        return invertGeneral<EndTest::Determinant>(src, n, buffer, dst);
    });
}

// Objects in order; the first failure ends the call.
template <class SrcArr, class DstArr, class F>
inline QelResult eachObject(const SrcArr& src, const DstArr& dst, int count, F&& f) {
    for (int k = 0; k < count; ++k)
        if (QelResult s = f(src.object(k), dst.object(k)); s != qelOk) return s;
    return qelOk;
}

template <int N, class T, Route R, class SrcArr, class DstArr>
inline QelResult eachFixed(const SrcArr& src, const DstArr& dst, int count) {
    return eachObject(src, dst, count, [](const auto& s, const auto& d) __attribute__((always_inline)) {
        if constexpr (R == Route::Contig) return viaContig<T, N>(s, d);
        else if constexpr (R == Route::Scheme) return viaScheme<T, N, Scheme::Single>(s, d);
        else return viaScheme<T, N, Scheme::Array>(s, d);
    });
}

// The order is settled once per call, not per object.
template <class T, Route R, EndTest End, class SrcArr, class DstArr>
inline QelResult invertArray(const SrcArr& src, int n, T* buffer, const DstArr& dst, int count) {
    return byFixedOrder(
        n, [&]<int N>() { return eachFixed<N, T, R>(src, dst, count); },
        [&] {
            if (n == 2)
                return eachObject(src, dst, count,
                                  [&](const auto& s, const auto& d) { return invert2<End>(s, buffer, d); });
            return eachObject(src, dst, count,
                              [&](const auto& s, const auto& d) { return invertGeneral<End>(s, n, buffer, d); });
        });
}

// ---- the 32f pair kernel of packed aligned 4x4 matrices -------------------

inline bool lanesFinite(const __m128 (&X)[4]) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 top = _mm_set1_ps(std::numeric_limits<float>::max());
    __m128 ok = _mm_cmple_ps(_mm_and_ps(X[0], magnitude), top);
    for (int i = 1; i < 4; ++i) ok = _mm_and_ps(ok, _mm_cmple_ps(_mm_and_ps(X[i], magnitude), top));
    return _mm_movemask_ps(ok) == 0xF;
}

// A pair with a singular matrix: each matrix alone, in order, as a call for
// it alone would invert it, so the matrix before a failing one is written
// and nothing after it.
[[gnu::noinline, gnu::cold]] inline QelResult pairOneByOne(const float* src, std::ptrdiff_t srcObj, float* dst,
                                                           std::ptrdiff_t dstObj) {
    if (QelResult s = viaContig<float, 4>(MatDense<const float>{src, 16}, MatDense<float>{dst, 16}); s != qelOk)
        return s;
    return viaContig<float, 4>(MatDense<const float>{byteOffset(src, srcObj), 16},
                               MatDense<float>{byteOffset(dst, dstObj), 16});
}

// The cold side of a pair with a matrix whose plain run left the range,
// both read again (nothing is stored yet): each such matrix rescaled (or computed plainly again when there is no
// usable rescaled run), then both stored; a Singular outcome goes one by one.
[[gnu::noinline, gnu::cold]] inline QelResult storePairRescued(const float* src, std::ptrdiff_t srcObj, const Range g0,
                                                               const Range g1, float* dst, std::ptrdiff_t dstObj) {
    Square<float, 4> a[2], x[2];
    const float* s1 = byteOffset(src, srcObj);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[0].v[i][j] = src[4 * i + j];
            a[1].v[i][j] = s1[4 * i + j];
        }
    const Range* g[2] = {&g0, &g1};
    for (int m = 0; m < 2; ++m) {
        Range again;
        if (g[m]->left) {
            const Rescued<float, 4> r = invertRescaled(a[m], g[m]->testsFinite, ContigRun<float, 4>{});
            if (r.how == Rescue::Singular) return pairOneByOne(src, srcObj, dst, dstObj);
            if (r.how == Rescue::Inverted) {
                x[m] = r.x;
                continue;
            }
        }
        inv4Contig32(AsIs{}, a[m].v, x[m].v, again);
    }
    static constexpr int kFirstRows[4] = {1, 0, 2, 3};
    for (int i : kFirstRows) _mm_store_ps(dst + 4 * i, _mm_loadu_ps(x[0].v[i]));
    float* e1 = byteOffset(dst, dstObj);
    for (int i = 0; i < 4; ++i) _mm_store_ps(e1 + 4 * i, _mm_loadu_ps(x[1].v[i]));
    return qelOk;
}

// Both matrices are tested, and rescaled where their run left the range,
// before either is written; a pair with a singular matrix goes one by one.
inline QelResult invertPair4x4(const float* src, std::ptrdiff_t srcObj, float* dst, std::ptrdiff_t dstObj) {
    float a0[4][4], a1[4][4];
    const float* s1 = byteOffset(src, srcObj);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a0[i][j] = src[4 * i + j];
            a1[i][j] = s1[4 * i + j];
        }
    __m128 R0[4], R1[4];
    const float d0 = adj4Lanes(a0, R0), d1 = adj4Lanes(a1, R1);
    const float T = threshold<float>(4);
    if (T > std::fabs(d0) || T > std::fabs(d1)) [[unlikely]]
        return pairOneByOne(src, srcObj, dst, dstObj);
    const float q0 = refinedRcp4(d0), q1 = refinedRcp4(d1);
    const __m128 r0 = _mm_set1_ps(q0), r1 = _mm_set1_ps(q1);
    __m128 X0[4], X1[4];
    for (int i = 0; i < 4; ++i) {
        X0[i] = _mm_mul_ps(R0[i], r0);
        X1[i] = _mm_mul_ps(R1[i], r1);
    }
    Range g0, g1;
    g0.tested(d0);
    g0.reciprocal(q0);
    g1.tested(d1);
    g1.reciprocal(q1);
    if (!lanesFinite(X0)) g0.left = true;
    if (!lanesFinite(X1)) g1.left = true;
    if (g0.left || g1.left) [[unlikely]]
        return storePairRescued(src, srcObj, g0, g1, dst, dstObj);
    static constexpr int kFirstRows[4] = {1, 0, 2, 3};
    for (int i : kFirstRows) _mm_store_ps(dst + 4 * i, X0[i]);
    float* e1 = byteOffset(dst, dstObj);
    for (int i = 0; i < 4; ++i) _mm_store_ps(e1 + 4 * i, X1[i]);
    return qelOk;
}

inline bool pairPathFits(const void* src, int srcObj, int srcRow, const void* dst, int dstObj, int dstRow) {
    const auto s = reinterpret_cast<std::uintptr_t>(src), d = reinterpret_cast<std::uintptr_t>(dst);
    return ((s | d | unsigned(srcObj) | unsigned(dstObj)) & 15u) == 0 && srcRow == 16 && dstRow == 16;
}

}  // namespace qel::inv
