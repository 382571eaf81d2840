// Order-2 determinants of arrays, runs of kTwoRun matrices side by side, one
// per lane, each regular lane performing exactly the array elimination's
// operations for n = 2 (detGeneral in det.h): the pivot of column 0 by the
// larger magnitude (row 1 only when strictly larger), the multiplier
// a(other, 0) / pivot, the one updated element q, and (q * sign) * pivot.
// A lane is regular where the pivot and q are above the threshold; the
// others are left to the one-matrix elimination. Lanes that are not regular
// compute on zeros and ones, so they raise no range flag of their own.
//
// Included by det.h (SSE width) and det_two_avx2.cpp (AVX2 width).
#pragma once
#include <cstddef>

#include "forms.h"
#include "lanes2x2.h"
#include "simd.h"

namespace qel::reduce {

// Matrices per run: the watched runs of the elimination loop hold 8, but a
// matrix's result, and what the buffer keeps of the last matrix, do not
// depend on the runs' length (each matrix that needs a second look is taken
// again alone).
inline constexpr int kTwoRun = 32;
static_assert(kTwoRun <= 32, "a run's mask is 32 bits");

// At the AVX2 width, called only where simd::useAvx2() holds; arguments as
// det2Rows and det2Staged below.
template <class T>
struct DetTwoAvx2 {
    static unsigned rows(const T* const* bases, std::ptrdiff_t rowStride, T thr, T* out);
    static unsigned strided(const T* base, std::ptrdiff_t objStride, std::ptrdiff_t rowStride, T thr, T* out);
    static unsigned staged(const T* staged, T thr, T* out);
};

namespace {

// det of the regular lanes; their mask.
template <class V>
simd::Mask<typename V::Elem, typename V::Width> det2Lanes(const V (&a)[2][2], typename V::Elem t, V& det) {
    using T = typename V::Elem;
    const V thr(t), one(T(1)), zero = simd::zero<T, typename V::Width>();
    const auto sw = abs(a[1][0]) > abs(a[0][0]);
    const V p = select(sw, a[1][0], a[0][0]), p1 = select(sw, a[1][1], a[0][1]);
    const V o = select(sw, a[0][0], a[1][0]), o1 = select(sw, a[0][1], a[1][1]);
    const auto pivotOk = abs(p) >= thr;
    const V ps = select(pivotOk, p, one);
    const V q = o1 - p1 * (select(pivotOk, o, zero) / ps);
    const auto regular = pivotOk & (abs(q) > thr);
    const V qs = select(regular, q, zero);
    det = select(sw, -qs, qs) * ps;
    return regular;
}

// kTwoRun matrices of unit element stride, matrix k's rows from bases[k]
// every rowStride bytes: out[k] for the regular ones, whose bit is clear in
// the result.
// Matrix l of group g at base(g, l).
template <class V, class Base>
unsigned det2Groups(Base base, std::ptrdiff_t rowStride, typename V::Elem thr, typename V::Elem* out) {
    constexpr int L = V::kCount;
    unsigned irregular = 0;
    QEL_EACH_GROUP
    for (int g = 0; g < kTwoRun / L; ++g) {
        V m[2][2], det;
        const typename V::Elem* at[L];
        for (int l = 0; l < L; ++l) at[l] = base(g, l);
        if (rowStride == 2 * std::ptrdiff_t(sizeof(typename V::Elem))) simd::loadPacked2(at, m);
        else simd::loadRows<2, 2>(at, rowStride, m);
        irregular |= unsigned(~simd::bits(det2Lanes(m, thr, det)) & ((1 << L) - 1)) << (g * L);
        det.store(out + g * L);
    }
    return irregular;
}
template <class V>
unsigned det2Rows(const typename V::Elem* const* bases, std::ptrdiff_t rowStride, typename V::Elem thr,
                  typename V::Elem* out) {
    return det2Groups<V>([bases](int g, int l) { return bases[g * V::kCount + l]; }, rowStride, thr, out);
}
// kTwoRun matrices one object stride apart from base.
template <class V>
unsigned det2Strided(const typename V::Elem* base, std::ptrdiff_t objStride, std::ptrdiff_t rowStride,
                     typename V::Elem thr, typename V::Elem* out) {
    return det2Groups<V>([=](int g, int l) { return byteOffset(base, (g * V::kCount + l) * objStride); }, rowStride,
                         thr, out);
}

// The same from elements staged lane by lane: element (i, j) of matrix k at
// staged[(i * 2 + j) * kTwoRun + k].
template <class V>
unsigned det2Staged(const typename V::Elem* staged, typename V::Elem thr, typename V::Elem* out) {
    constexpr int L = V::kCount;
    unsigned irregular = 0;
    QEL_EACH_GROUP
    for (int g = 0; g < kTwoRun / L; ++g) {
        V m[2][2], det;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) m[i][j] = V::load(staged + (i * 2 + j) * kTwoRun + g * L);
        irregular |= unsigned(~simd::bits(det2Lanes(m, thr, det)) & ((1 << L) - 1)) << (g * L);
        det.store(out + g * L);
    }
    return irregular;
}

}  // namespace
}  // namespace qel::reduce
