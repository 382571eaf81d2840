// Blocked transposition of one matrix with contiguous rows. The 4-byte
// driver cuts the source into bands of rows so that a band's destination
// columns stay in cache while its rows are read; large matrices bypass the
// caches with streaming stores instead.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "core_api.h"
#include "transpose.h"

namespace {

using qel::Off;

// A multiple of four, so advancing the destination by 64 * 4 = 256 bytes keeps its 16-byte
// alignment, and a band that starts on the aligned path is followed by bands that do too.
constexpr int kBandRows = 64;   // rows per band on cached stores
constexpr int kQueryOrder = 128;  // the cache is asked only above this min(width, height)

inline bool multipleOf(const void* p, std::uintptr_t m) { return reinterpret_cast<std::uintptr_t>(p) % m == 0; }

// Copying through memcpy keeps the access valid at any byte alignment.
inline std::uint32_t load32(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
inline void move32(char* d, const char* s) { std::memcpy(d, s, 4); }
// Fills the low 8 bytes and zeroes the rest: two neighbouring 4-byte elements of a row, or one
// 8-byte element. No alignment is required.
inline __m128i loadHalf(const char* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
// The address must be a multiple of 16, otherwise the store faults; callers test or establish this
// first.
inline void storeAligned(char* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }

// One destination row (source column) of a band: single words up to the first
// 16-byte boundary, then gathered groups of four, then the rest.
void transposeColumn(const char* s, Off srs, char* d, unsigned bandHeight) {
    unsigned r = 0;
    // From an address that is not a multiple of 4, steps of 4 bytes never reach a 16-byte
    // boundary, so such a row goes entirely through the last loop. With d % 16 == 8 and 11 rows,
    // rows 0-1 move singly, 2-5 and 6-9 as groups, and 10 singly.
    if (multipleOf(d, 4)) {
        for (; r < bandHeight && !multipleOf(d + 4 * r, 16); ++r) move32(d + 4 * r, s + r * srs);
        for (; r + 4 <= bandHeight; r += 4) {
            const char* p = s + r * srs;
            // _mm_set_epi32 takes the highest lane first, hence the descending row order.
            storeAligned(d + 4 * r, _mm_set_epi32(static_cast<int>(load32(p + 3 * srs)), static_cast<int>(load32(p + 2 * srs)),
                                                  static_cast<int>(load32(p + srs)), static_cast<int>(load32(p))));
        }
    }
    for (; r < bandHeight; ++r) move32(d + 4 * r, s + r * srs);
}

}  // namespace

void h9_owniTranspose_32s_asm(const void* src, int srcRowStride, void* dst, int dstRowStride, unsigned width,
                              unsigned bandHeight) {
    const char* s = static_cast<const char*>(src);
    char* d = static_cast<char*>(dst);
    const Off srs = srcRowStride, drs = dstRowStride;
    unsigned c = 0;
    // The destination conditions are what storeAligned needs in all four rows of a block. The half
    // loads would accept any source address.
    if (multipleOf(s, 8) && srs % 8 == 0 && multipleOf(d, 16) && drs % 16 == 0) {
        for (; c + 4 <= width; c += 4) {
            char* q = d + c * drs;
            unsigned r = 0;
            for (; r + 4 <= bandHeight; r += 4) {
                const char* p = s + r * srs + 4 * c;
                // For rows 0 and 1, t01 holds (0,0) (1,0) (0,1) (1,1). Joining the low halves of
                // t01 and t23 gives column 0 and the high halves column 1; u01 and u23 do the same
                // for columns 2 and 3.
                const __m128i t01 = _mm_unpacklo_epi32(loadHalf(p), loadHalf(p + srs));
                const __m128i t23 = _mm_unpacklo_epi32(loadHalf(p + 2 * srs), loadHalf(p + 3 * srs));
                const __m128i u01 = _mm_unpacklo_epi32(loadHalf(p + 8), loadHalf(p + srs + 8));
                const __m128i u23 = _mm_unpacklo_epi32(loadHalf(p + 2 * srs + 8), loadHalf(p + 3 * srs + 8));
                storeAligned(q + 4 * r, _mm_unpacklo_epi64(t01, t23));
                storeAligned(q + drs + 4 * r, _mm_unpackhi_epi64(t01, t23));
                storeAligned(q + 2 * drs + 4 * r, _mm_unpacklo_epi64(u01, u23));
                storeAligned(q + 3 * drs + 4 * r, _mm_unpackhi_epi64(u01, u23));
            }
            for (; r < bandHeight; ++r)
                for (unsigned i = 0; i < 4; ++i) move32(q + i * drs + 4 * r, s + r * srs + 4 * (c + i));
        }
    }
    // Takes the last one to three columns, or all of them when the alignment test failed and c is
    // still 0.
    for (; c < width; ++c) transposeColumn(s + 4 * c, srs, d + c * drs, bandHeight);
}

void h9_owniTranspose_32s_NT(const void* src, int srcRowStride, void* dst, int dstRowStride, unsigned width,
                             unsigned bandHeight) {
    const char* s = static_cast<const char*>(src);
    char* d = static_cast<char*>(dst);
    const Off srs = srcRowStride, drs = dstRowStride;
    auto stream = [](char* p, std::uint32_t w) { _mm_stream_si32(reinterpret_cast<int*>(p), static_cast<int>(w)); };
    unsigned c = 0;
    for (; c + 2 <= width; c += 2) {
        char* q0 = d + c * drs;
        char* q1 = q0 + drs;
        for (unsigned r = 0; r < bandHeight; ++r) {
            const char* p = s + r * srs + 4 * c;
            const std::uint32_t a = load32(p), b = load32(p + 4);
            stream(q0 + 4 * r, a);
            stream(q1 + 4 * r, b);
        }
    }
    if (c < width)
        for (unsigned r = 0; r < bandHeight; ++r) stream(d + c * drs + 4 * r, load32(s + r * srs + 4 * c));
    // Streaming stores are weakly ordered; the fence puts them ahead of any store that follows the
    // call.
    _mm_sfence();
}

void h9_ownm_Transpose_32s(const void* src, int srcRowStride, void* dst, int dstRowStride, int width, int height,
                           int nonTemporal) {
    bool streaming = nonTemporal != 0;
    if (!streaming && std::min(width, height) > kQueryOrder) {
        const std::int32_t size = qel::maxCacheSize();
        // The product is source plus destination bytes at 4 + 4 per element: 1024 x 1024 gives 8
        // MiB, streamed only if the reported cache is smaller. A reported size of 0 keeps cached
        // stores.
        streaming = size != 0 && size < qel::wrapMul(qel::wrapMul(8, width), height);
    }
    // Streaming stores into rows that are not whole 64-byte lines gain nothing
    // from bands, so such a matrix goes as one band.
    const int bandHeight = streaming && width % 16 != 0 ? height : std::min(height, kBandRows);
    // The loop below runs a band before testing what is left, and a negative height would turn
    // into a huge unsigned count.
    if (height <= 0) return;
    auto* band = streaming ? &h9_owniTranspose_32s_NT : &h9_owniTranspose_32s_asm;
    // Widened before multiplying, so a large stride cannot overflow int.
    const Off advance = static_cast<Off>(bandHeight) * srcRowStride;
    const char* s = static_cast<const char*>(src);
    char* d = static_cast<char*>(dst);
    int rowsLeft = height, cur = bandHeight;
    while (true) {
        band(s, srcRowStride, d, dstRowStride, static_cast<unsigned>(width), static_cast<unsigned>(cur));
        rowsLeft -= cur;
        if (rowsLeft <= 0) break;
        // Source rows become destination columns, so the next band starts further along the same
        // destination rows. This must use the height of the band just written, before cur shrinks.
        // A height of 150 on cached stores runs as 64, 64 and 22.
        d += 4 * static_cast<Off>(cur);
        if (rowsLeft < cur) cur = rowsLeft;
        s += advance;
    }
}

void h9_ownm_iTranspose_16u_C4R_H9(const void* src, int srcRowStride, void* dst, int dstRowStride, int width,
                                   int height) {
    const char* s = static_cast<const char*>(src);
    char* d = static_cast<char*>(dst);
    const Off srs = srcRowStride, drs = dstRowStride;
    const bool paired = multipleOf(d, 16) && drs % 16 == 0;
    for (int c = 0; c < width; ++c) {
        const char* p = s + 8 * static_cast<Off>(c);
        char* q = d + c * drs;
        int r = 0;
        for (; r + 8 <= height; r += 8) {
            if (paired) {
                // Each store joins two source rows; r + j is even, so the offset 8 * (r + j) stays
                // a multiple of 16.
                for (int j = 0; j < 8; j += 2)
                    storeAligned(q + 8 * (r + j),
                                 _mm_unpacklo_epi64(loadHalf(p + (r + j) * srs), loadHalf(p + (r + j + 1) * srs)));
            } else {
                for (int j = 0; j < 8; ++j) std::memcpy(q + 8 * (r + j), p + (r + j) * srs, 8);
            }
        }
        // Up to seven leftover rows: a height of 13 leaves five.
        for (; r < height; ++r) std::memcpy(q + 8 * r, p + r * srs, 8);
    }
}
