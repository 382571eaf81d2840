// Raw word moves shared by extraction and transposition, and the blocked
// kernels that transpose one matrix with contiguous rows.
#pragma once
#include <cstdint>
#include <cstring>

#include "forms.h"

namespace qel {

// Elements move as 32-bit or 64-bit words: no float loads, so NaN payloads
// and signed zeros arrive as they were, and any pointer alignment is fine.
template <class T>
using Word = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <class T>
inline void moveWord(T* dst, const T* src) {
    Word<T> w;
    std::memcpy(&w, src, sizeof w);
    std::memcpy(dst, &w, sizeof w);
}

}  // namespace qel

// Blocked transposition of one matrix whose rows are contiguous in source and
// destination: source (r, c) at src + r*srcRowStride + c*e, destination (c, r)
// at dst + c*dstRowStride + r*e. No argument checks, no status.
//
// Band driver for 4-byte elements: chooses cached or streaming stores
// (nonTemporal non-zero forces streaming) and cuts the source into bands of rows.
void h9_ownm_Transpose_32s(const void* src, int srcRowStride, void* dst, int dstRowStride, int width, int height,
                           int nonTemporal);
// One band of bandHeight source rows with cached stores (4x4 blocks of 16-byte vectors).
void h9_owniTranspose_32s_asm(const void* src, int srcRowStride, void* dst, int dstRowStride, unsigned width,
                              unsigned bandHeight);
// One band with 4-byte streaming stores, closed by one store fence.
void h9_owniTranspose_32s_NT(const void* src, int srcRowStride, void* dst, int dstRowStride, unsigned width,
                             unsigned bandHeight);
// 8-byte elements, column by column, eight rows per step.
void h9_ownm_iTranspose_16u_C4R_H9(const void* src, int srcRowStride, void* dst, int dstRowStride, int width,
                                   int height);
