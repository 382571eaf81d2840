// The AVX2 instantiations of the determinant lane groups (det_avx2.cpp),
// called only where simd::useAvx2() holds. Arguments as detRowGroups and
// detStagedGroups of det_closed.h, with 32 / sizeof(T) matrices per group.
#pragma once
#include <cstddef>

namespace qel::reduce {

template <class T>
constexpr int kAvx2Lanes = 32 / int(sizeof(T));

template <class T, int N, bool GS>
void detRowGroupsAvx2(const T* const* bases, std::ptrdiff_t rowStride, T* out, int groups);
template <class T, int N, bool GS>
void detStagedGroupsAvx2(const T* staged, T* out, int groups);

}  // namespace qel::reduce
