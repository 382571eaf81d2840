// Transposition of single matrices and matrix arrays: destination (c, r) gets
// source (r, c). On the call layer: the checks, then one kernel on the
// calling thread; the kernels are written once over the element type and the way
// objects are found, with unrolled square orders 3 to 6.
#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "checks.h"
#include "core_api.h"
#include "elementwise/steps.h"
#include "entries.h"
#include "forms.h"
#include "layer.h"
#include "streaming.h"
#include "transpose.h"

namespace qel {
namespace {

// Where object k of an array starts: strided (base + k*objStride) or
// object-pointer (pp[k] + shift). A single matrix is a one-object strided array.
template <class T>
struct StartS {
    T* base;
    Off obj;
    T* at(int k) const { return byteOffset(base, k * obj); }
};
template <class T>
struct StartL {
    PtrArr<T> pp;
    Off shift;
    T* at(int k) const { return byteOffset(pp[k], shift); }
};

// Runs f(std::integral_constant<int, N>) for a square order N of 3 to 6 and
// reports whether it did.
template <class F>
bool withFixedOrder(int width, int height, F&& f) {
    auto is = [&](auto n) {
        if (height != decltype(n)::value) return false;
        f(n);
        return true;
    };
    switch (width) {
        case 3: return is(std::integral_constant<int, 3>{});
        case 4: return is(std::integral_constant<int, 4>{});
        case 5: return is(std::integral_constant<int, 5>{});
        case 6: return is(std::integral_constant<int, 6>{});
        default: return false;
    }
}

// Order N, any strides: destination row i from source column i.
template <int N, class T>
inline void transposeFixed(const T* s, Off srs, Off ses, T* d, Off drs, Off des) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) moveWord(byteOffset(d, i * drs + j * des), byteOffset(s, j * srs + i * ses));
}

// Runs f(std::integral_constant<int, H>, std::integral_constant<int, W>) for
// a source of H rows and W columns, both 1 to 6, and reports whether it did.
template <class F>
bool withSmallShape(int width, int height, F&& f) {
    if (width < 1 || width > 6 || height < 1 || height > 6) return false;
    return steps::withConstant<6>(width, [&](auto w) { steps::withConstant<6>(height, [&](auto h) { f(h, w); }); });
}

// Small H x W sources with contiguous rows, object after object: destination
// row c from source column c, in the order of the general kernel. Packed:
// rows follow each other without gaps in source and destination, so every
// offset inside an object is a constant.
template <int H, int W, bool Packed, class T, class Src, class Dst>
void transposeSmall(Src s, Off srs, Dst d, Off drs, int count) {
    constexpr Off e = sizeof(T);
    if constexpr (Packed) srs = W * e, drs = H * e;
    if constexpr (H == 4 && W == 2 && e == 4) {
        // 4x2 32-bit: the four 8-byte rows in two registers, two shuffles,
        // two 16-byte destination rows.
        auto pair = [](const T* p, const T* q) {
            return _mm_castsi128_ps(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q))));
        };
        for (int k = 0; k < count; ++k) {
            const T* so = s.at(k);
            T* dob = d.at(k);
            const __m128 a = pair(so, byteOffset(so, srs)), b = pair(byteOffset(so, 2 * srs), byteOffset(so, 3 * srs));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dob), _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(byteOffset(dob, drs)),
                             _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
        }
        return;
    }
    if constexpr (H == 4 && W == 2 && e == 8) {
        // 4x2 64-bit: each 16-byte row in a register, the destination rows
        // as low and high halves.
        auto row = [](const T* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        auto put = [](T* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
        for (int k = 0; k < count; ++k) {
            const T* so = s.at(k);
            T* dob = d.at(k);
            const __m128i r0 = row(so), r1 = row(byteOffset(so, srs));
            const __m128i r2 = row(byteOffset(so, 2 * srs)), r3 = row(byteOffset(so, 3 * srs));
            T* d1 = byteOffset(dob, drs);
            put(dob, _mm_unpacklo_epi64(r0, r1));
            put(dob + 2, _mm_unpacklo_epi64(r2, r3));
            put(d1, _mm_unpackhi_epi64(r0, r1));
            put(d1 + 2, _mm_unpackhi_epi64(r2, r3));
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        const T* so = s.at(k);
        T* dob = d.at(k);
        for (int c = 0; c < W; ++c)
            for (int r = 0; r < H; ++r) moveWord(byteOffset(dob, c * drs + r * e), byteOffset(so, r * srs + c * e));
    }
}
template <class T, class Src, class Dst>
bool transposeSmallShape(Src s, Off srs, int width, int height, Dst d, Off drs, int count) {
    constexpr Off e = sizeof(T);
    const bool packed = srs == width * e && drs == height * e;
    return withSmallShape(width, height, [&](auto h, auto w) {
        constexpr int H = decltype(h)::value, W = decltype(w)::value;
        if (packed) transposeSmall<H, W, true, T>(s, srs, d, drs, count);
        else transposeSmall<H, W, false, T>(s, srs, d, drs, count);
    });
}

// 4x4 32-bit matrices filling 64 aligned bytes: four row loads, four column
// stores, by policy S.
template <Store S>
inline void transposeQuadAligned(const float* s, float* d) {
    const auto* sv = reinterpret_cast<const __m128i*>(s);
    auto* dv = reinterpret_cast<__m128i*>(d);
    const __m128i r0 = _mm_load_si128(sv), r1 = _mm_load_si128(sv + 1);
    const __m128i r2 = _mm_load_si128(sv + 2), r3 = _mm_load_si128(sv + 3);
    const __m128i t01 = _mm_unpacklo_epi32(r0, r1), t23 = _mm_unpacklo_epi32(r2, r3);
    const __m128i u01 = _mm_unpackhi_epi32(r0, r1), u23 = _mm_unpackhi_epi32(r2, r3);
    auto put = [](__m128i* p, __m128i v) {
        if constexpr (S == Store::Streaming) _mm_stream_si128(p, v);
        else _mm_store_si128(p, v);
    };
    put(dv, _mm_unpacklo_epi64(t01, t23));
    put(dv + 1, _mm_unpackhi_epi64(t01, t23));
    put(dv + 2, _mm_unpacklo_epi64(u01, u23));
    put(dv + 3, _mm_unpackhi_epi64(u01, u23));
}

// 4x4 32-bit matrices anywhere: rows read and written as 8-byte halves.
inline void transposeQuadPairs(const float* s, Off srs, float* d, Off drs) {
    auto half = [](const float* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    auto put = [](float* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); };
    auto row = [&](int r) { return byteOffset(s, r * srs); };
    const __m128i a01 = _mm_unpacklo_epi32(half(row(0)), half(row(1)));  // (0,0) (1,0) (0,1) (1,1)
    const __m128i a23 = _mm_unpacklo_epi32(half(row(2)), half(row(3)));
    const __m128i b01 = _mm_unpacklo_epi32(half(row(0) + 2), half(row(1) + 2));  // columns 2 and 3
    const __m128i b23 = _mm_unpacklo_epi32(half(row(2) + 2), half(row(3) + 2));
    const __m128i cols[4][2] = {{a01, a23},
                                {_mm_srli_si128(a01, 8), _mm_srli_si128(a23, 8)},
                                {b01, b23},
                                {_mm_srli_si128(b01, 8), _mm_srli_si128(b23, 8)}};
    for (int c = 0; c < 4; ++c) {
        float* q = byteOffset(d, c * drs);
        put(q, cols[c][0]);
        put(q + 2, cols[c][1]);
    }
}

// 32-bit strided arrays that the array rule streams, into a dense
// destination (rows and objects back to back, apart from the source): its
// whole lines as registers gathered from the source (streaming.h), with one
// fence for the call rather than one per object. Returns whether it ran.
template <class T, class Src, class Dst>
bool transposeGathered(Src s, Off srs, Off ses, int width, int height, Dst d, Off drs, Off des, int count) {
    if constexpr (sizeof(T) != 4 || !std::is_same_v<Src, StartS<const T>> || !std::is_same_v<Dst, StartS<T>>) {
        return false;
    } else {
        constexpr Off e = sizeof(T);
        if (width > kGatherPeriod || height > kGatherPeriod || width * height > kGatherPeriod) return false;
        const int n = width * height;
        if (des != e || drs != height * e || (count > 1 && d.obj != n * e)) return false;
        Off inner[kGatherPeriod];
        for (int c = 0; c < width; ++c)
            for (int r = 0; r < height; ++r) inner[c * height + r] = r * srs + c * ses;
        const Bytes from = objectsBytes(s.base, s.obj, count, static_cast<std::size_t>((height - 1) * srs + (width - 1) * ses + e));
        return storeGathered(d.base, Off{count}, n, s.base, s.obj, inner, from);
    }
}

// Streaming stores for an array whose moved bytes exceed three quarters of
// the largest cache; the cache is asked only above 128 KiB moved.
int streamingForArray(int width, int height, int count) {
    constexpr std::int32_t kAskAbove = 131072;
    const std::int32_t moved = wrapMul(wrapMul(wrapMul(8, width), height), count);
    if (moved <= kAskAbove) return 0;
    const std::int32_t size = maxCacheSize();
    return size != 0 && moved > size - size / 4 ? 1 : 0;
}

// Contiguous rows (both element strides equal the element size). Quad: the
// SIMD 4x4 paths of the strided 32-bit array; ArrayRule: the 32-bit arrays'
// one streaming decision per call.
template <class T, bool Quad, bool ArrayRule, class Src, class Dst>
QelResult transposeContig(Src s, Off srs, int width, int height, Dst d, Off drs, int count) {
    constexpr Off e = sizeof(T);
    if constexpr (Quad) {
        if (width == 4 && height == 4) {
            const bool aligned = (reinterpret_cast<std::uintptr_t>(s.base) | reinterpret_cast<std::uintptr_t>(d.base) |
                                  static_cast<std::uintptr_t>(s.obj) | static_cast<std::uintptr_t>(d.obj)) % 16 == 0 &&
                                 srs == 16 && drs == 16;
            auto quads = [&](auto store, Off first, Off n) {
                for (Off k = first; k < first + n; ++k)
                    transposeQuadAligned<decltype(store)::value>(s.at(int(k)), d.at(int(k)));
            };
            if (aligned && d.obj == 64)
                storeUnits(reinterpret_cast<std::uintptr_t>(d.base), 64, count, 16,
                           {objectsBytes(s.base, s.obj, count, 64)}, quads);
            else if (aligned)
                quads(StoreTag<Store::Cached>{}, 0, count);
            else
                for (int k = 0; k < count; ++k) transposeQuadPairs(s.at(k), srs, d.at(k), drs);
            return qelOk;
        }
    }
    const bool fixed = withFixedOrder(width, height, [&](auto n) {
        for (int k = 0; k < count; ++k) transposeFixed<decltype(n)::value>(s.at(k), srs, e, d.at(k), drs, e);
    });
    if (fixed) return qelOk;
    const int nonTemporal = sizeof(T) == 4 && ArrayRule ? streamingForArray(width, height, count) : 0;
    if (nonTemporal == 0 && transposeSmallShape<T>(s, srs, width, height, d, drs, count)) return qelOk;
    if (nonTemporal != 0 && transposeGathered<T>(s, srs, e, width, height, d, drs, e, count)) return qelOk;
    const int srsi = static_cast<int>(srs), drsi = static_cast<int>(drs);
    if constexpr (sizeof(T) == 8) {
        for (int k = 0; k < count; ++k) h9_ownm_iTranspose_16u_C4R_H9(s.at(k), srsi, d.at(k), drsi, width, height);
    } else {
        for (int k = 0; k < count; ++k) h9_ownm_Transpose_32s(s.at(k), srsi, d.at(k), drsi, width, height, nonTemporal);
    }
    return qelOk;
}

// Any element strides: per destination row, source rows in pairs.
template <class T, class Src, class Dst>
QelResult transposeStrided(Src s, Off srs, Off ses, int width, int height, Dst d, Off drs, Off des, int count) {
    const bool fixed = withFixedOrder(width, height, [&](auto n) {
        for (int k = 0; k < count; ++k) transposeFixed<decltype(n)::value>(s.at(k), srs, ses, d.at(k), drs, des);
    });
    if (fixed) return qelOk;
    for (int k = 0; k < count; ++k) {
        const T* so = s.at(k);
        T* dob = d.at(k);
        for (int c = 0; c < width; ++c) {
            T* drow = byteOffset(dob, c * drs);
            const T* scol = byteOffset(so, c * ses);
            int r = 0;
            for (; r + 2 <= height; r += 2) {
                moveWord(byteOffset(drow, r * des), byteOffset(scol, r * srs));
                moveWord(byteOffset(drow, (r + 1) * des), byteOffset(scol, (r + 1) * srs));
            }
            if (r < height) moveWord(byteOffset(drow, r * des), byteOffset(scol, r * srs));
        }
    }
    return qelOk;
}

// Element pointers: source entry r*width + c to destination entry c*height + r.
// The fixed orders read the entries once and reuse them for every object.
template <class T>
QelResult transposeElemPtr(PtrArr<const T> src, Off srcShift, Off srcObj, int width, int height, PtrArr<T> dst,
                           Off dstShift, Off dstObj, int count) {
    const bool fixed = withFixedOrder(width, height, [&](auto n) {
        constexpr int N = decltype(n)::value;
        const T* sp[N * N];
        T* dp[N * N];
        for (int i = 0; i < N * N; ++i) {
            sp[i] = byteOffset(src[i], srcShift);
            dp[i] = byteOffset(dst[i], dstShift);
        }
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j)
                    moveWord(byteOffset(dp[i * N + j], k * dstObj), byteOffset(sp[j * N + i], k * srcObj));
    });
    if (fixed) return qelOk;
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                moveWord(byteOffset(dst[c * height + r], dstShift + k * dstObj),
                         byteOffset(src[r * width + c], srcShift + k * srcObj));
    return qelOk;
}

template <class T>
using SS = StartS<const T>;
template <class T>
using DS = StartS<T>;
template <class T>
using SL = StartL<const T>;
template <class T>
using DL = StartL<T>;

// The 32f strided arrays take the four-lane blocks and the array rule, the
// 32f object-pointer arrays the array rule alone; single matrices and 64f
// neither.
template <class T>
constexpr bool k32 = sizeof(T) == 4;

}  // namespace
}  // namespace qel

// ---- the call layer ------------------------------------------------------------

namespace qel {
namespace {

// A transposition never splits: its call is the kernel call the checks let
// through.
template <class T>
struct Transposes {
    using Elem = T;
    template <class Kernel>
    static QelResult run(const Kernel& k) {
        return k();
    }
};

// One matrix: contiguous (C), general-stride (S2) and element-pointer (P)
// kernels.
template <class T>
struct TransposeM : Transposes<T> {
    static constexpr auto C = &transposeContig<T, false, false, SS<T>, DS<T>>;
    static constexpr auto S2 = &transposeStrided<T, SS<T>, DS<T>>;
    static constexpr auto P = &transposeElemPtr<T>;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, int width, int height, T* dst,
                     int dstRowStride, int dstElemStride) {
        return checked(firstError(checkNotNull(src, dst), checkSize(width, height),
                                  checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride)),
                       [=] {
                           if (unitStrides<T>(srcElemStride, dstElemStride))
                               return C({src, 0}, srcRowStride, width, height, {dst, 0}, dstRowStride, 1);
                           return S2({src, 0}, srcRowStride, srcElemStride, width, height, {dst, 0}, dstRowStride,
                                     dstElemStride, 1);
                       });
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int width, int height, T* const* dst,
                     int dstShift) {
        return checked(firstError(checkNotNull(src, dst), checkSize(width, height), checkShift<T>(srcShift, dstShift)),
                       [=] { return P(src, srcShift, 0, width, height, dst, dstShift, 0, 1); });
    }
};

// Matrix arrays: the strided (C, S2) and object-pointer (LC, LS2) kernels
// by element strides, and the element-pointer one (P).
template <class T>
struct TransposeMa : Transposes<T> {
    static constexpr auto C = &transposeContig<T, k32<T>, k32<T>, SS<T>, DS<T>>;
    static constexpr auto S2 = &transposeStrided<T, SS<T>, DS<T>>;
    static constexpr auto LC = &transposeContig<T, false, k32<T>, SL<T>, DL<T>>;
    static constexpr auto LS2 = &transposeStrided<T, SL<T>, DL<T>>;
    static constexpr auto P = &transposeElemPtr<T>;
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, int width,
                     int height, T* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count) {
        return checked(firstError(checkNotNull(src, dst), checkCount(count), checkSize(width, height),
                                  checkStride<T>(srcObjStride, srcRowStride, srcElemStride, dstObjStride, dstRowStride,
                                                 dstElemStride)),
                       [=] {
                           if (unitStrides<T>(srcElemStride, dstElemStride))
                               return C({src, srcObjStride}, srcRowStride, width, height, {dst, dstObjStride},
                                        dstRowStride, count);
                           return S2({src, srcObjStride}, srcRowStride, srcElemStride, width, height,
                                     {dst, dstObjStride}, dstRowStride, dstElemStride, count);
                       });
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcRowStride, int srcElemStride,
                     int width, int height, T* const* dst, int dstShift, int dstRowStride, int dstElemStride,
                     int count) {
        return checked(
            firstError(checkNotNull(src, dst), checkCount(count), checkSize(width, height),
                       checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride),
                       checkShift<T>(srcShift, dstShift)),
            [=] {
                if (unitStrides<T>(srcElemStride, dstElemStride))
                    return LC({src, srcShift}, srcRowStride, width, height, {dst, dstShift}, dstRowStride, count);
                return LS2({src, srcShift}, srcRowStride, srcElemStride, width, height, {dst, dstShift}, dstRowStride,
                           dstElemStride, count);
            });
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, int width, int height,
                     T* const* dst, int dstShift, int dstObjStride, int count) {
        return checked(
            firstError(checkNotNull(src, dst), checkCount(count), checkSize(width, height),
                       checkStride<T>(srcObjStride, dstObjStride), checkShift<T>(srcShift, dstShift)),
            [=] { return P(src, srcShift, srcObjStride, width, height, dst, dstShift, dstObjStride, count); });
    }
};

}  // namespace

}  // namespace qel

#include "transpose_entries.inc"
