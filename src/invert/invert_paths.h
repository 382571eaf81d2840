// The inversion paths over the object forms: which fixed-size computation
// serves which order on each route, and the per-object loops of the arrays.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "forms.h"
#include "invert_fixed.h"
#include "invert_general.h"

namespace qel::inv {

// One matrix through the cofactor scheme (general element strides, element
// pointers and, at orders 5 and 6, the contiguous 64f kernels).
template <class T, int N, Scheme S, class Src, class Dst>
inline QelResult viaScheme(const Src& src, const Dst& dst) {
    T a[N][N], x[N][N];
    load(src, a);
    if (QelResult s = invertByScheme<N, S>(a, x); s != qelOk) return s;
    store(dst, x);
    return qelOk;
}

// One matrix with contiguous rows: the closed forms of orders 3 and 4, the
// 32f pivoted kernels of orders 5 and 6, the scheme for 64f at 5 and 6.
template <class T, int N, class Src, class Dst>
inline QelResult viaContig(const Src& src, const Dst& dst) {
    T a[N][N];
    load(src, a);
    if constexpr (std::is_same_v<T, float> && N == 5) {
        return inv5Contig32(a, dst);
    } else if constexpr (std::is_same_v<T, float> && N == 6) {
        return inv6Contig32(a, dst);
    } else if constexpr (N >= 5) {
        T x[N][N];
        if (QelResult s = invertByScheme<N, Scheme::Single>(a, x); s != qelOk) return s;
        store(dst, x);
        return qelOk;
    } else {
        T x[N][N];
        QelResult s;
        if constexpr (std::is_same_v<T, float> && N == 3) s = inv3Contig32(a, x);
        else if constexpr (std::is_same_v<T, float>) s = inv4Contig32(a, x);
        else if constexpr (N == 3) s = inv3Contig64(a, x);
        else s = inv4Contig64(a, x);
        if (s != qelOk) return s;
        store(dst, x);
        return qelOk;
    }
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
    switch (n) {
        case 3: return fixed.template operator()<3>();
        case 4: return fixed.template operator()<4>();
        case 5: return fixed.template operator()<5>();
        case 6: return fixed.template operator()<6>();
        default: return invertGeneral<EndTest::Determinant>(src, n, buffer, dst);
    }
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
    return eachObject(src, dst, count, [](const auto& s, const auto& d) {
        if constexpr (R == Route::Contig) return viaContig<T, N>(s, d);
        else if constexpr (R == Route::Scheme) return viaScheme<T, N, Scheme::Single>(s, d);
        else return viaScheme<T, N, Scheme::Array>(s, d);
    });
}

// The order is settled once per call, not per object.
template <class T, Route R, EndTest End, class SrcArr, class DstArr>
inline QelResult invertArray(const SrcArr& src, int n, T* buffer, const DstArr& dst, int count) {
    switch (n) {
        case 3: return eachFixed<3, T, R>(src, dst, count);
        case 4: return eachFixed<4, T, R>(src, dst, count);
        case 5: return eachFixed<5, T, R>(src, dst, count);
        case 6: return eachFixed<6, T, R>(src, dst, count);
        default:
            return eachObject(src, dst, count, [&](const auto& s, const auto& d) {
                return invertGeneral<End>(s, n, buffer, d);
            });
    }
}

// ---- the 32f pair kernel of packed aligned 4x4 matrices -------------------

// Both matrices are tested before either is written.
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
    if (T > std::fabs(d0) || T > std::fabs(d1)) return qelErrSingular;
    const __m128 r0 = _mm_set1_ps(refinedRcp4(d0)), r1 = _mm_set1_ps(refinedRcp4(d1));
    static constexpr int kFirstRows[4] = {1, 0, 2, 3};
    for (int i : kFirstRows) _mm_store_ps(dst + 4 * i, _mm_mul_ps(R0[i], r0));
    float* e1 = byteOffset(dst, dstObj);
    for (int i = 0; i < 4; ++i) _mm_store_ps(e1 + 4 * i, _mm_mul_ps(R1[i], r1));
    return qelOk;
}

inline bool pairPathFits(const void* src, int srcObj, int srcRow, const void* dst, int dstObj, int dstRow) {
    const auto s = reinterpret_cast<std::uintptr_t>(src), d = reinterpret_cast<std::uintptr_t>(dst);
    return ((s | d | unsigned(srcObj) | unsigned(dstObj)) & 15u) == 0 && srcRow == 16 && dstRow == 16;
}

}  // namespace qel::inv
