// Order-2 inversion several matrices side by side, one per lane, each lane
// performing exactly the operations of invert2 (invert_general.h). A lane
// whose matrix fails a test or leaves the range is not stored: the group
// stops there and the caller hands that matrix to invert2.
//
// Included by invert_lanes_array.h for the declarations, and by
// invert_two_sse.cpp and invert_two_avx2.cpp, which define QEL_TWO_KERNELS
// and instantiate the groups.
#pragma once
#include <bit>
#include <limits>
#include <type_traits>

#include "forms.h"
#include "invert/invert_general.h"
#include "invert/invert_lanes.h"
#include "lanes2x2.h"
#include "simd.h"

namespace qel::inv {

namespace lane {

// The groups at one width W, in units of their own (invert_two_sse.cpp,
// invert_two_avx2.cpp; the AVX2 width called only where simd::useAvx2()
// holds); arguments as invert2Blocks below.
template <class T, class W>
struct TwoGroups {
    static int run(const Objects<const T>& src, const Objects<T>& dst, int k, int count, bool listed, T* buffer);
};

namespace {

// The larger of two lanes (either where one is NaN: such a lane fails its
// other tests).
inline simd::Vec<float, simd::Sse> largerOf(simd::Vec<float, simd::Sse> a, simd::Vec<float, simd::Sse> b) {
    return simd::Vec<float, simd::Sse>{_mm_max_ps(a.v, b.v)};
}
inline simd::Vec<double, simd::Sse> largerOf(simd::Vec<double, simd::Sse> a, simd::Vec<double, simd::Sse> b) {
    return simd::Vec<double, simd::Sse>{_mm_max_pd(a.v, b.v)};
}
#if defined(__AVX2__)
inline simd::Vec<float, simd::Avx2> largerOf(simd::Vec<float, simd::Avx2> a, simd::Vec<float, simd::Avx2> b) {
    return simd::Vec<float, simd::Avx2>{_mm256_max_ps(a.v, b.v)};
}
inline simd::Vec<double, simd::Avx2> largerOf(simd::Vec<double, simd::Avx2> a, simd::Vec<double, simd::Avx2> b) {
    return simd::Vec<double, simd::Avx2>{_mm256_max_pd(a.v, b.v)};
}
#endif

// Lanes: B groups side by side, each step taken for every group before the
// next step, so that the groups' divisions overlap. a[g] the matrices of
// group g; x their inverses, last and sw what the buffer keeps of them; ok[g]
// the mask of group g's lanes that pass every test in range. A lane that
// passes the pivot test with a normal r and whose |det| is above t with
// |rdet| normal has finite entries (an infinite or NaN entry leaves r or
// rdet below the smallest normal number), so its inverse is finite exactly
// where the largest entry's magnitude times |rdet| is (the products round
// monotonically, and a zeroed cofactor times |rdet| stays below 1).
template <int B, class V>
[[gnu::always_inline]] inline void invert2Lanes(const V (&a)[B][2][2], V (&x)[B][2][2], V (&last)[B],
                                                MaskOf<V> (&sw)[B], int (&ok)[B]) {
    using T = typename V::Elem;
    using L = std::numeric_limits<T>;
    const V thr(threshold<T>(2)), one(T(1)), zero = simd::zero<T, typename V::Width>(), tiny(L::min()),
        big(L::max());
    V p[B], r[B], det[B], rdet[B];
    for (int g = 0; g < B; ++g) {
        sw[g] = abs(a[g][1][0]) > abs(a[g][0][0]);
        p[g] = select(sw[g], a[g][1][0], a[g][0][0]);
        r[g] = one / p[g];
    }
    for (int g = 0; g < B; ++g) {
        const V q = select(sw[g], a[g][1][1], a[g][0][1]);
        const V o = select(sw[g], a[g][0][0], a[g][1][0]), o1 = select(sw[g], a[g][0][1], a[g][1][1]);
        last[g] = o1 - q * (o * r[g]);
        const V pl = p[g] * last[g];
        det[g] = select(sw[g], -pl, pl);
        rdet[g] = one / det[g];
    }
    for (int g = 0; g < B; ++g) {
        const V m00 = abs(a[g][0][0]), m01 = abs(a[g][0][1]), m10 = abs(a[g][1][0]), m11 = abs(a[g][1][1]);
        const V ar = abs(rdet[g]);
        const V nr = -rdet[g];
        x[g][0][0] = select(m11 > thr, a[g][1][1], zero) * rdet[g];
        x[g][1][0] = select(m10 > thr, a[g][1][0], zero) * nr;
        x[g][0][1] = select(m01 > thr, a[g][0][1], zero) * nr;
        x[g][1][1] = select(m00 > thr, a[g][0][0], zero) * rdet[g];
        const V largest = largerOf(largerOf(m00, m01), largerOf(m10, m11));
        ok[g] = simd::bits((abs(p[g]) >= thr) & (abs(r[g]) >= tiny) & (abs(det[g]) > thr) & (ar >= tiny) &
                           (largest * ar <= big));
    }
}

// 64f at the AVX2 width, rows of two adjacent elements (any row stride):
// rows r of matrices l and l + 2 in one register by 128-bit loads, one
// unpack per element, and back the same way; no move across the register
// halves.
#if defined(__AVX2__)
inline void loadTwo(const double* const* at, std::ptrdiff_t rowStride, simd::Vec<double, simd::Avx2> (&m)[2][2]) {
    for (int r = 0; r < 2; ++r) {
        const std::ptrdiff_t o = r * rowStride;
        const __m256d x = _mm256_loadu2_m128d(byteOffset(at[2], o), byteOffset(at[0], o));
        const __m256d y = _mm256_loadu2_m128d(byteOffset(at[3], o), byteOffset(at[1], o));
        m[r][0].v = _mm256_unpacklo_pd(x, y);
        m[r][1].v = _mm256_unpackhi_pd(x, y);
    }
}
inline void storeTwo(const simd::Vec<double, simd::Avx2> (&m)[2][2], double* const* at, std::ptrdiff_t rowStride) {
    for (int r = 0; r < 2; ++r) {
        const std::ptrdiff_t o = r * rowStride;
        _mm256_storeu2_m128d(byteOffset(at[2], o), byteOffset(at[0], o), _mm256_unpacklo_pd(m[r][0].v, m[r][1].v));
        _mm256_storeu2_m128d(byteOffset(at[3], o), byteOffset(at[1], o), _mm256_unpackhi_pd(m[r][0].v, m[r][1].v));
    }
}
#endif

// One group's matrices in lanes and back, rows from at[l] every rowStride
// bytes (Packed: rows adjacent).
template <bool Packed, class V>
void loadGroup2(const typename V::Elem* const* at, std::ptrdiff_t rowStride, V (&m)[2][2]) {
#if defined(__AVX2__)
    if constexpr (std::is_same_v<V, simd::Vec<double, simd::Avx2>>) return loadTwo(at, rowStride, m);
#endif
    if constexpr (Packed) simd::loadPacked2(at, m);
    else simd::loadRows<2, 2>(at, rowStride, m);
}
template <bool Packed, class V>
void storeGroup2(const V (&m)[2][2], typename V::Elem* const* at, std::ptrdiff_t rowStride) {
#if defined(__AVX2__)
    if constexpr (std::is_same_v<V, simd::Vec<double, simd::Avx2>>) return storeTwo(m, at, rowStride);
#endif
    if constexpr (Packed) simd::storePacked2(m, at);
    else simd::storeRows<2, 2>(m, at, rowStride);
}

// As invertGroups (invert_lanes.h) for order 2, B groups of V::kCount objects
// at a time from k while B whole groups remain; returns the first object not
// done. The groups that end the array leave the buffer as the general path
// would. Listed (object-pointer arrays, B = 1 only) tests each group for
// overlapping operands; Packed: both sides' rows adjacent. Strided objects
// take each group's addresses from its first object's where they are used,
// so that none is held across the arithmetic.
template <int B, bool Listed, bool Packed, class V>
int invert2Groups(const Objects<const typename V::Elem>& src, const Objects<typename V::Elem>& dst, int k, int count,
                  typename V::Elem* buffer) {
    using T = typename V::Elem;
    constexpr int L = V::kCount, all = (1 << L) - 1;
    // the operands' description in registers: the stores may not change it
    const Objects<const T> so = src;
    const Objects<T> dso = dst;
    auto at = [](const auto& o, int m) {
        if constexpr (Listed) return byteOffset(o.list[m], o.shift);
        else return byteOffset(o.base, m * o.objStride);
    };
    QEL_EACH_GROUP
    for (; count - k >= B * L; k += B * L) {
        const T* s[B][L];
        T* d[B][L];
        if constexpr (Listed) {
            for (int l = 0; l < L; ++l) {
                s[0][l] = at(so, k + l);
                d[0][l] = at(dso, k + l);
            }
            if (!separate<T, 2, L>(s[0], so.rowStride, d[0], dso.rowStride)) return k;
        }
        V a[B][2][2], x[B][2][2], last[B];
        MaskOf<V> sw[B];
        int ok[B];
        for (int g = 0; g < B; ++g) {
            if constexpr (!Listed)
                for (int l = 0; l < L; ++l) s[g][l] = at(so, k + g * L + l);
            loadGroup2<Packed>(s[g], so.rowStride, a[g]);
        }
        invert2Lanes<B>(a, x, last, sw, ok);
        int whole = 0;
        while (whole < B && ok[whole] == all) ++whole;
        for (int g = 0; g < whole; ++g) {
            if constexpr (!Listed)
                for (int l = 0; l < L; ++l) d[g][l] = at(dso, k + g * L + l);
            storeGroup2<Packed>(x[g], d[g], dso.rowStride);
        }
        if (whole == B) [[likely]] {
            if (k + B * L == count) {
                const V(&e)[2][2] = a[B - 1];
                leaveBuffer2(buffer, e[0][0].lane(L - 1), e[0][1].lane(L - 1), e[1][0].lane(L - 1),
                             e[1][1].lane(L - 1), last[B - 1].lane(L - 1), (simd::bits(sw[B - 1]) >> (L - 1)) & 1);
            }
            continue;
        }
        const int f = std::countr_zero(unsigned(~ok[whole]));
        alignas(64) T t[2][2][L];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) x[whole][i][j].store(t[i][j]);
        for (int l = 0; l < f; ++l)
            for (int i = 0; i < 2; ++i) {
                T* row = byteOffset(at(dso, k + whole * L + l), i * dso.rowStride);
                for (int j = 0; j < 2; ++j) row[j] = t[i][j][l];
            }
        return k + whole * L + f;
    }
    return k;
}

// Blocks of kTwoBlock groups, then single groups. Object-pointer arrays
// (listed) take single groups only: the overlap test covers one group.
inline constexpr int kTwoBlock = 4;
template <bool Packed, class V>
int invert2Strided(const Objects<const typename V::Elem>& src, const Objects<typename V::Elem>& dst, int k, int count,
                   typename V::Elem* buffer) {
    const int b = invert2Groups<kTwoBlock, false, Packed, V>(src, dst, k, count, buffer);
    if (count - b >= kTwoBlock * V::kCount) return b;  // a block stopped at a matrix the lanes do not finish
    return invert2Groups<1, false, Packed, V>(src, dst, b, count, buffer);
}
template <class V>
int invert2Blocks(const Objects<const typename V::Elem>& src, const Objects<typename V::Elem>& dst, int k, int count,
                  bool listed, typename V::Elem* buffer) {
    if (listed) return invert2Groups<1, true, false, V>(src, dst, k, count, buffer);
    constexpr std::ptrdiff_t kRow = 2 * sizeof(typename V::Elem);
    if (src.rowStride == kRow && dst.rowStride == kRow) return invert2Strided<true, V>(src, dst, k, count, buffer);
    return invert2Strided<false, V>(src, dst, k, count, buffer);
}

}  // namespace

#ifdef QEL_TWO_KERNELS
template <class T, class W>
int TwoGroups<T, W>::run(const Objects<const T>& src, const Objects<T>& dst, int k, int count, bool listed,
                         T* buffer) {
    return invert2Blocks<simd::Vec<T, W>>(src, dst, k, count, listed, buffer);
}
#endif
}  // namespace lane
}  // namespace qel::inv
