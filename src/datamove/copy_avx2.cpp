// The AVX2 width of a copy's streamed lines: a line as two 32-byte
// non-temporal stores moves more bytes a cycle than as four 16-byte ones
// (bench/stream_bench.md).
#include <immintrin.h>

#include "copy_lines.h"

namespace qel {
void streamLinesAvx2(char* d, const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 128) {
        const auto* from = reinterpret_cast<const __m256i*>(s + i);
        auto* to = reinterpret_cast<__m256i*>(d + i);
        if (i + 128 > n) {
            _mm256_stream_si256(to, _mm256_loadu_si256(from));
            _mm256_stream_si256(to + 1, _mm256_loadu_si256(from + 1));
            break;
        }
        const __m256i a = _mm256_loadu_si256(from), b = _mm256_loadu_si256(from + 1);
        const __m256i c = _mm256_loadu_si256(from + 2), e = _mm256_loadu_si256(from + 3);
        _mm256_stream_si256(to, a), _mm256_stream_si256(to + 1, b);
        _mm256_stream_si256(to + 2, c), _mm256_stream_si256(to + 3, e);
    }
}
}  // namespace qel
