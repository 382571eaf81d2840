// The determinant lane groups at the AVX2 width (det_avx2.cpp), called only
// where simd::useAvx2() holds: rows and staged as detRowGroups and
// detStagedGroups of det_closed.h, with kLanes = 32 / sizeof(T) matrices per
// group, and order 3 on dense views.
#pragma once
#include <cstddef>

#include "simd.h"

namespace qel::reduce {

// Order 3 of unit element stride, groups x kLanes matrices: matrix m at
// list[m] + shift bytes where list is set, else at base + m * objStride
// bytes, rows rowStride bytes apart; determinant m to out[m]. True where a
// determinant is NaN.
template <class T>
struct Det3Avx2 {
    static constexpr int kLanes = simd::Avx2::kBytes / int(sizeof(T));
    static bool run(const T* base, std::ptrdiff_t objStride, const T* const* list, std::ptrdiff_t shift,
                    std::ptrdiff_t rowStride, T* out, int groups);
};

template <class T, int N, bool GS>
struct DetAvx2 {
    static constexpr int kLanes = simd::Avx2::kBytes / int(sizeof(T));
    static void rows(const T* const* bases, std::ptrdiff_t rowStride, T* out, int groups);
    static void staged(const T* staged, T* out, int groups);
};

}  // namespace qel::reduce
