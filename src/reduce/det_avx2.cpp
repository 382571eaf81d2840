// Determinant lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#include "reduce/det_closed.h"
#include "reduce/det_lanes.h"

namespace qel::reduce {

template <class T, int N, bool GS>
void DetAvx2<T, N, GS>::rows(const T* const* bases, std::ptrdiff_t rowStride, T* out, int groups) {
    detRowGroups<simd::Vec<T, simd::Avx2>, N, GS>(bases, rowStride, out, groups);
}
template <class T, int N, bool GS>
void DetAvx2<T, N, GS>::staged(const T* staged, T* out, int groups) {
    detStagedGroups<simd::Vec<T, simd::Avx2>, N, GS>(staged, out, groups);
}

// Order 3 never takes the lane groups (DetOp::order3), and only order 4 has a
// general-stride sum order of its own (kOwnSum).
template struct DetAvx2<float, 4, false>;
template struct DetAvx2<float, 5, false>;
template struct DetAvx2<float, 6, false>;
template struct DetAvx2<float, 4, true>;
template struct DetAvx2<double, 4, false>;
template struct DetAvx2<double, 5, false>;
template struct DetAvx2<double, 6, false>;
template struct DetAvx2<double, 4, true>;

}  // namespace qel::reduce
