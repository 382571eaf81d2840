// QR decomposition and solves on lanes at the AVX2 width: 8 matrices of 32f,
// 4 of 64f.
#include "qr/qr_lanes.h"

namespace qel::qr {

// Fixes the lane type that the three wrappers below pass on, so the vector width is chosen in one
// place.
template <class T>
using Avx2Lanes = simd::Vec<T, simd::Avx2>;

// Adds no logic of its own: it binds the lane type and returns the group's result unchanged.
template <class T, int N>
int decompGroupAvx2(const T* const* src, std::ptrdiff_t srcRowStride, T* const* dst, std::ptrdiff_t dstRowStride) {
    return decompGroup<Avx2Lanes<T>, N>(src, srcRowStride, dst, dstRowStride);
}
template <class T, int N, QrSolvePolicy P>
unsigned solveGroupAvx2(const T* const* f, std::ptrdiff_t fRowStride, const T* const* b, T* const* x) {
    return solveGroup<Avx2Lanes<T>, N, P>(f, fRowStride, b, x);
}
// Takes one factor pointer f for the whole group, where the solve above takes an array of them; b
// and x stay arrays of pointers.
template <class T, int N, QrSolvePolicy P>
unsigned solveSharedGroupAvx2(const T* f, std::ptrdiff_t fRowStride, const T* coef, const T* const* b,
                              T* const* x) {
    return solveSharedGroup<Avx2Lanes<T>, N, P>(f, fRowStride, coef, b, x);
}

// The contiguous kernels' policies: kMava for factor arrays, kMva for one
// factor.
#define QEL_QR_AVX2(T, N)                                                                                 \
    template int decompGroupAvx2<T, N>(const T* const*, std::ptrdiff_t, T* const*, std::ptrdiff_t);       \
    template unsigned solveGroupAvx2<T, N, kMava>(const T* const*, std::ptrdiff_t, const T* const*,       \
                                                  T* const*);                                             \
    template unsigned solveSharedGroupAvx2<T, N, kMva>(const T*, std::ptrdiff_t, const T*, const T* const*, \
                                                       T* const*);
// Orders 3 to 6 are the ones instantiated here, so a caller must send any other order elsewhere.
#define QEL_QR_AVX2_ORDERS(T) QEL_QR_AVX2(T, 3) QEL_QR_AVX2(T, 4) QEL_QR_AVX2(T, 5) QEL_QR_AVX2(T, 6)
// Two types, four orders and three templates give 24 instantiations.
QEL_QR_AVX2_ORDERS(float)
QEL_QR_AVX2_ORDERS(double)

}  // namespace qel::qr
