// Determinant lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#include "reduce/det_closed.h"
#include "reduce/det_lanes.h"
#include "forms.h"

namespace qel::reduce {

// Packed rows by three loads per matrix (loadPacked3), other row strides
// through the general row moves.
template <class T>
bool Det3Avx2<T>::run(const T* base, std::ptrdiff_t objStride, const T* const* list, std::ptrdiff_t shift,
                      std::ptrdiff_t rowStride, T* out, int groups) {
    using V = simd::Vec<T, simd::Avx2>;
    constexpr int L = V::kCount;
    std::ptrdiff_t step[L];
    for (int l = 0; l < L; ++l) step[l] = l * objStride;
    const bool packed = rowStride == 3 * std::ptrdiff_t(sizeof(T));
    const bool block = packed && !list && objStride == 9 * std::ptrdiff_t(sizeof(T));
    V nan = simd::zero<T, simd::Avx2>();
    QEL_EACH_GROUP
    for (int g = 0; g < groups; ++g) {
        const T* at[L];
        for (int l = 0; l < L; ++l)
            at[l] = list ? byteOffset(list[g * L + l], shift) : byteOffset(base, g * L * objStride + step[l]);
        V m[3][3];
        if constexpr (sizeof(T) == 8) {
            if (block) loadBlock3(at[0], m);
            else loadRows3(at, rowStride, m);
        } else if (packed) loadPacked3(at, m);
        else simd::loadRows<3, 3>(at, rowStride, m);
        const V d = detClosed<V, 3, false>([&m](int i, int j) { return m[i][j]; });
        d.store(out + g * L);
        nan = select(d != d, d, nan);
    }
    return simd::any(nan != nan);
}
template struct Det3Avx2<float>;
template struct Det3Avx2<double>;

template <class T, int N, bool GS>
void DetAvx2<T, N, GS>::rows(const T* const* bases, std::ptrdiff_t rowStride, T* out, int groups) {
    detRowGroups<simd::Vec<T, simd::Avx2>, N, GS>(bases, rowStride, out, groups);
}
template <class T, int N, bool GS>
void DetAvx2<T, N, GS>::staged(const T* staged, T* out, int groups) {
    detStagedGroups<simd::Vec<T, simd::Avx2>, N, GS>(staged, out, groups);
}

// Order 3 has a kernel of its own (Det3Avx2), and only order 4 a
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
