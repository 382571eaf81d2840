// The determinant lane groups at the AVX2 width (det_avx2.cpp), called only
// where simd::useAvx2() holds: rows and staged as detRowGroups and
// detStagedGroups of det_closed.h, with kLanes = 32 / sizeof(T) matrices per
// group.
#pragma once
#include <cstddef>

#include "simd.h"

namespace qel::reduce {

template <class T, int N, bool GS>
struct DetAvx2 {
    static constexpr int kLanes = simd::Avx2::kBytes / int(sizeof(T));
    static void rows(const T* const* bases, std::ptrdiff_t rowStride, T* out, int groups);
    static void staged(const T* staged, T* out, int groups);
};

}  // namespace qel::reduce
