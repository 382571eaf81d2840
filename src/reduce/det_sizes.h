// Sizes of the determinant's general path, formed without overflow.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

#include "reduce/reduce.h"

namespace qel::reduce {

// T(n) = 2*n^3 times the smallest normal number. The product is formed wide
// enough never to wrap; where the 32-bit product did not overflow (n < 1024)
// it is that same value.
template <class T>
T detThreshold(int n) {
    const unsigned __int128 p = static_cast<unsigned __int128>(2u * static_cast<unsigned>(n)) *
                                static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n);
    return static_cast<T>(p) * std::numeric_limits<T>::min();
}

// Bytes of one thread's scratch slice, order*(order+1) elements, or
// kUnsizable when that cannot be formed.
template <class T>
std::size_t detScratchBytes(int order) {
    const std::size_t n = static_cast<std::size_t>(order);
    std::size_t elems = 0, bytes = 0;
    if (__builtin_mul_overflow(n, n + 1, &elems) || __builtin_mul_overflow(elems, sizeof(T), &bytes)) return kUnsizable;
    return bytes;
}

}  // namespace qel::reduce
