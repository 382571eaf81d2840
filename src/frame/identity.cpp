// Identity fill of matrix arrays in every form. Matrices are filled in order,
// rows in order, each row zeroed before its diagonal element is set, so every
// path gives the same bytes even where the strides make rows overlap.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "checks.h"
#include "entries.h"
#include "forms.h"

namespace qel {
namespace {

// Stores go through memcpy: element addresses need not be aligned.
template <class T>
inline void put(T& dst, T value) {
    std::memcpy(&dst, &value, sizeof(T));
}

template <class T, class V>
void fillIdentity(const V& v, int width, int height, int count) {
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) put(v.at(k, r, c), T(0));
            if (r < width) put(v.at(k, r, r), T(1));
        }
}

// Rows of the 4x4 identity; the 3x3 rows are their first three words.
alignas(16) constexpr float kUnitRows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

inline bool multipleOf16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

// Rows of at most 24 words are zeroed inline: single words up to the first
// 16-byte boundary, whole aligned 16-byte stores, then the last words.
inline void zeroShortRow(char* p, int width) {
    const std::uint32_t zero = 0;
    auto words = [&](char* q, int n) {  // n <= 3
        switch (n) {
            case 3: std::memcpy(q + 8, &zero, 4); [[fallthrough]];
            case 2: std::memcpy(q + 4, &zero, 4); [[fallthrough]];
            case 1: std::memcpy(q, &zero, 4); [[fallthrough]];
            default: break;
        }
    };
    const auto addr = reinterpret_cast<std::uintptr_t>(p);
    if (addr % 4 != 0) {  // never reaches a 16-byte boundary
        for (int c = 0; c < width; ++c) std::memcpy(p + 4 * c, &zero, 4);
        return;
    }
    const int lead = std::min(width, static_cast<int>((16 - addr % 16) % 16 / 4));
    words(p, lead);
    // At most six vectors; written out, as a loop would become a memory-fill call.
    char* q = p + 4 * lead;
    const int vectors = (width - lead) / 4;
    const __m128i z = _mm_setzero_si128();
    auto vec = [&](int i) { _mm_store_si128(reinterpret_cast<__m128i*>(q + 16 * i), z); };
    switch (vectors) {
        case 6: vec(5); [[fallthrough]];
        case 5: vec(4); [[fallthrough]];
        case 4: vec(3); [[fallthrough]];
        case 3: vec(2); [[fallthrough]];
        case 2: vec(1); [[fallthrough]];
        case 1: vec(0); [[fallthrough]];
        default: break;
    }
    words(q + 16 * vectors, width - lead - 4 * vectors);
}

// Zeroes `width` contiguous words; rows longer than 24 by the memory fill.
inline void zeroRow(char* p, int width) {
    constexpr int kInlineMax = 24;
    if (width > kInlineMax)
        std::memset(p, 0, static_cast<std::size_t>(width) * 4);
    else
        zeroShortRow(p, width);
}

// Strided 32-bit arrays with contiguous rows write whole rows at a time.
void fillIdentity32(float* dst, Off obj, Off row, Off elem, int width, int height, int count) {
    if (elem != 4) return fillIdentity<float>(MatArrS<float>{dst, obj, row, elem}, width, height, count);
    auto rowAt = [&](int k, int r) { return reinterpret_cast<char*>(dst) + k * obj + r * row; };
    if (width == 3 && height == 3) {
        for (int k = 0; k < count; ++k)
            for (int r = 0; r < 3; ++r) std::memcpy(rowAt(k, r), kUnitRows[r], 12);  // the slot's 4th word stays
        return;
    }
    if (width == 4 && height == 4) {
        const bool aligned = multipleOf16(dst) && obj % 16 == 0 && row == 16;
        for (int k = 0; k < count; ++k)
            for (int r = 0; r < 4; ++r) {
                const __m128 unit = _mm_load_ps(kUnitRows[r]);
                if (aligned)
                    _mm_store_ps(reinterpret_cast<float*>(rowAt(k, r)), unit);
                else
                    _mm_storeu_ps(reinterpret_cast<float*>(rowAt(k, r)), unit);
            }
        return;
    }
    const float one = 1.0f;
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < height; ++r) {
            char* p = rowAt(k, r);
            zeroRow(p, width);
            if (r < width) std::memcpy(p + 4 * r, &one, 4);
        }
}

// A one-object array ignores its object stride: neither tested nor used.
template <class T>
QelResult checkObjStride(int objStride, int count) {
    return count >= 2 ? checkStride<T>(objStride) : qelOk;
}
inline int usedObjStride(int objStride, int count) { return count >= 2 ? objStride : 0; }

template <class T>
QelResult identityS(T* dst, int objStride, int rowStride, int elemStride, int width, int height, int count) {
    if (auto s = firstError(checkNotNull(dst), checkSize(width, height), checkCount(count),
                            checkStride<T>(rowStride, elemStride), checkObjStride<T>(objStride, count));
        s != qelOk)
        return s;
    if constexpr (sizeof(T) == 4)
        fillIdentity32(dst, usedObjStride(objStride, count), rowStride, elemStride, width, height, count);
    else
        fillIdentity<T>(MatArrS<T>{dst, usedObjStride(objStride, count), rowStride, elemStride}, width, height, count);
    return qelOk;
}

template <class T>
QelResult identityL(T* const* dst, int shift, int rowStride, int elemStride, int width, int height, int count) {
    if (auto s = firstError(checkNotNull(dst), checkSize(width, height), checkCount(count),
                            checkStride<T>(rowStride, elemStride), checkShift<T>(shift));
        s != qelOk)
        return s;
    fillIdentity<T>(MatArrL<T>{dst, shift, rowStride, elemStride}, width, height, count);
    return qelOk;
}

// ShiftFirst: the 32-bit function tests the shift before the count, its
// 64-bit twin the count first.
template <class T, bool ShiftFirst>
QelResult identityP(T* const* dst, int shift, int objStride, int width, int height, int count) {
    QelResult s = firstError(checkNotNull(dst), checkSize(width, height));
    if (s == qelOk)
        s = ShiftFirst ? firstError(checkShift<T>(shift), checkCount(count))
                       : firstError(checkCount(count), checkShift<T>(shift));
    if (s == qelOk) s = checkObjStride<T>(objStride, count);
    if (s != qelOk) return s;
    fillIdentity<T>(MatArrP<T>{dst, shift, usedObjStride(objStride, count), width}, width, height, count);
    return qelOk;
}

}  // namespace
}  // namespace qel

#define QEL_IDENTITY(T, tn, shiftFirst)                                                                             \
    extern "C" QelResult h9_qelmLoadIdentity_ma_##tn(T* dst, int dstObjStride, int dstRowStride, int dstElemStride, \
                                                     int width, int height, int count) {                           \
        return qel::identityS<T>(dst, dstObjStride, dstRowStride, dstElemStride, width, height, count);             \
    }                                                                                                               \
    extern "C" QelResult h9_qelmLoadIdentity_ma_##tn##_L(T* const* dst, int dstShift, int dstRowStride,             \
                                                         int dstElemStride, int width, int height, int count) {     \
        return qel::identityL<T>(dst, dstShift, dstRowStride, dstElemStride, width, height, count);                 \
    }                                                                                                               \
    extern "C" QelResult h9_qelmLoadIdentity_ma_##tn##_P(T* const* dst, int dstShift, int dstObjStride, int width,  \
                                                         int height, int count) {                                   \
        return qel::identityP<T, shiftFirst>(dst, dstShift, dstObjStride, width, height, count);                    \
    }

QEL_IDENTITY(float, 32f, true)
QEL_IDENTITY(double, 64f, false)
