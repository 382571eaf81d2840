// The register widths the lane kernels run at, and the xorshift values the
// lane tests draw from.
#pragma once

#include <cstdint>

#include "simd.h"

namespace qt {

struct Width {
    const char* name;
    bool avx2;
};
inline const Width kWidths[] = {{"sse", false}, {"avx2", true}};

// Runs fn at one width; false when the processor lacks it.
template <class Fn>
bool atWidth(const Width& w, Fn fn) {
    if (w.avx2 && !qel::simd::hasAvx2()) return false;
    qel::simd::forceSse(!w.avx2);
    fn();
    qel::simd::forceSse(false);
    return true;
}

// Objects per register at that width.
template <class T>
int lanesOf(const Width& w) {
    return (w.avx2 ? 32 : 16) / int(sizeof(T));
}

inline std::uint64_t step(std::uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}
// Uniform in [-1, 1).
inline double uniform(std::uint64_t& s) { return double(step(s) >> 11) * 0x1p-53 * 2.0 - 1.0; }

}  // namespace qt
