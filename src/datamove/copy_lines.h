// Whole lines of a block moved with non-temporal stores: n bytes, a multiple
// of 64, to d on a line boundary from s anywhere, no fence. The AVX2 width
// (32-byte stores) lives in a unit of its own (copy_avx2.cpp).
#pragma once
#include <cstddef>

namespace qel {
void streamLinesAvx2(char* d, const char* s, std::size_t n);
}  // namespace qel
