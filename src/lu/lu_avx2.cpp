// LU decomposition and solves on lanes at the AVX2 width: 8 matrices of 32f,
// 4 of 64f.
#include "lu/lu_lanes.h"

namespace qel::lu {

// Binds the shared lane kernels to the AVX2 register width. Each wrapper only chooses Avx2Lanes<T>
// and forwards its arguments, and the explicit instantiations at the end emit the code for float
// and double.
template <class T>
using Avx2Lanes = simd::Vec<T, simd::Avx2>;

template <class T, int N>
int luGroupsAvx2(const T* const* src, std::ptrdiff_t srcRowStride, T* const* dst, std::ptrdiff_t dstRowStride,
                 int* pivots, int groups) {
    return luGroups<Avx2Lanes<T>, N>(src, srcRowStride, dst, dstRowStride, pivots, groups);
}
// One set of lf, rcp and p serves all systems; only b and x are pointer lists.
template <class T, int N>
void solveSharedGroupsAvx2(const T* lf, const T* rcp, const int* p, const T* const* b, T* const* x, int groups) {
    solveSharedGroups<Avx2Lanes<T>, N>(lf, rcp, p, b, x, groups);
}
// Here the factors come as a pointer list too, so they can differ between systems.
template <class T, int N>
void solveEachGroupsAvx2(const T* const* f, std::ptrdiff_t fRowStride, const int* pivots, const T* const* b,
                         T* const* x, int groups) {
    solveEachGroups<Avx2Lanes<T>, N>(f, fRowStride, pivots, b, x, groups);
}

#define QEL_LU_AVX2(T, N)                                                                                       \
    template int luGroupsAvx2<T, N>(const T* const*, std::ptrdiff_t, T* const*, std::ptrdiff_t, int*, int);      \
    template void solveSharedGroupsAvx2<T, N>(const T*, const T*, const int*, const T* const*, T* const*, int); \
    template void solveEachGroupsAvx2<T, N>(const T* const*, std::ptrdiff_t, const int*, const T* const*,       \
                                            T* const*, int);
// A size outside 3 to 6 gets no instantiation here.
#define QEL_LU_AVX2_ORDERS(T) QEL_LU_AVX2(T, 3) QEL_LU_AVX2(T, 4) QEL_LU_AVX2(T, 5) QEL_LU_AVX2(T, 6)
QEL_LU_AVX2_ORDERS(float)
QEL_LU_AVX2_ORDERS(double)

}  // namespace qel::lu
