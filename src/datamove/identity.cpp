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
#include "layer.h"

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

// Rows of at most 24 words are zeroed inline with unaligned 16-byte stores,
// the last one ending at the row's end (it may cover words already zeroed);
// rows under four words take an 8-byte and a 4-byte store. Only the row's own
// bytes are written.
inline void zeroShortRow(char* p, int width) {
    const __m128i z = _mm_setzero_si128();
    if (width < 4) {
        if (width & 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(p), z);
        if (width & 1) {
            const std::uint32_t zero = 0;
            std::memcpy(p + 4 * (width & 2), &zero, 4);
        }
        return;
    }
    // Written out: a loop here would be turned into a memory-fill call per row.
    auto vec = [&](int word) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * word), z); };
    vec(0);
    if (width > 8) {
        vec(4);
        if (width > 12) {
            vec(8);
            if (width > 16) {
                vec(12);
                if (width > 20) vec(16);
            }
        }
    }
    vec(width - 4);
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
    const int diagonal = std::min(width, height);
    auto setDiagonal = [&](int k) {
        char* p = rowAt(k, 0);
        for (int r = 0; r < diagonal; ++r, p += row + 4) std::memcpy(p, &one, 4);
    };
    // Rows without gaps make each matrix one block, and matrices without gaps
    // the whole array: zeroing the block, then setting the diagonal, leaves
    // the same bytes as row by row, as no two rows of a matrix share a word.
    // Matrices are still finished in order, so overlapping ones end alike.
    if (row == Off{4} * width) {
        const std::size_t matrixBytes = static_cast<std::size_t>(row) * height;
        if (count == 1 || obj == static_cast<Off>(matrixBytes)) {
            std::memset(dst, 0, matrixBytes * count);
            for (int k = 0; k < count; ++k) setDiagonal(k);
        } else {
            for (int k = 0; k < count; ++k) {
                std::memset(rowAt(k, 0), 0, matrixBytes);
                setDiagonal(k);
            }
        }
        return;
    }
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

template <class V>
struct IdentityCall {
    V dst;
    int width, height, count;
};
template <class V>
IdentityCall<V> identityCall(V dst, int width, int height, int count) {
    return {dst, width, height, count};
}

}  // namespace

// The identity fill never splits. ShiftFirst: the 32-bit element-pointer
// function tests the shift before the count, its 64-bit twin the count first.
template <class T, bool ShiftFirst>
struct LoadIdentity {
    using Elem = T;
    static auto take(FormTag<Form::S>, T* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width,
                     int height, int count) {
        return checked(firstError(checkNotNull(dst), checkSize(width, height), checkCount(count),
                                  checkStride<T>(dstRowStride, dstElemStride), checkObjStride<T>(dstObjStride, count)),
                       identityCall(MatArrS<T>{dst, usedObjStride(dstObjStride, count), dstRowStride, dstElemStride},
                                    width, height, count));
    }
    static auto take(FormTag<Form::L>, T* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width,
                     int height, int count) {
        return checked(firstError(checkNotNull(dst), checkSize(width, height), checkCount(count),
                                  checkStride<T>(dstRowStride, dstElemStride), checkShift<T>(dstShift)),
                       identityCall(MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}, width, height, count));
    }
    static auto take(FormTag<Form::P>, T* const* dst, int dstShift, int dstObjStride, int width, int height,
                     int count) {
        QelResult s = firstError(checkNotNull(dst), checkSize(width, height));
        if (s == qelOk)
            s = ShiftFirst ? firstError(checkShift<T>(dstShift), checkCount(count))
                           : firstError(checkCount(count), checkShift<T>(dstShift));
        if (s == qelOk) s = checkObjStride<T>(dstObjStride, count);
        return checked(s, identityCall(MatArrP<T>{dst, dstShift, usedObjStride(dstObjStride, count), width}, width,
                                       height, count));
    }

    // The strided 32-bit fill has a path of its own.
    static QelResult run(const IdentityCall<MatArrS<T>>& c) {
        if constexpr (sizeof(T) == 4)
            fillIdentity32(c.dst.base, c.dst.objStride, c.dst.rowStride, c.dst.elemStride, c.width, c.height, c.count);
        else
            fillIdentity<T>(c.dst, c.width, c.height, c.count);
        return qelOk;
    }
    template <class V>
    static QelResult run(const IdentityCall<V>& c) {
        fillIdentity<T>(c.dst, c.width, c.height, c.count);
        return qelOk;
    }
};

namespace ops {
using LoadIdentity_ma_32f = LoadIdentity<float, true>;
using LoadIdentity_ma_64f = LoadIdentity<double, false>;
}  // namespace ops

}  // namespace qel

#include "identity_entries.inc"
