// Determinant lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#include "reduce/det_closed.h"
#include "reduce/det_lanes.h"

namespace qel::reduce {

template <class T, int N, bool GS>
void detRowGroupsAvx2(const T* const* bases, std::ptrdiff_t rowStride, T* out, int groups) {
    detRowGroups<simd::Vec<T, simd::Avx2>, N, GS>(bases, rowStride, out, groups);
}
template <class T, int N, bool GS>
void detStagedGroupsAvx2(const T* staged, T* out, int groups) {
    detStagedGroups<simd::Vec<T, simd::Avx2>, N, GS>(staged, out, groups);
}

#define QEL_DET_AVX2(T, N, GS)                                                                          \
    template void detRowGroupsAvx2<T, N, GS>(const T* const*, std::ptrdiff_t, T*, int);                \
    template void detStagedGroupsAvx2<T, N, GS>(const T*, T*, int);
#define QEL_DET_AVX2_ORDERS(T, GS) \
    QEL_DET_AVX2(T, 3, GS) QEL_DET_AVX2(T, 4, GS) QEL_DET_AVX2(T, 5, GS) QEL_DET_AVX2(T, 6, GS)
QEL_DET_AVX2_ORDERS(float, false)
QEL_DET_AVX2_ORDERS(float, true)
QEL_DET_AVX2_ORDERS(double, false)
QEL_DET_AVX2_ORDERS(double, true)

}  // namespace qel::reduce
