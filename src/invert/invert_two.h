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

// The steps of one group's lanes, a its matrices: the pivot choice and its
// reciprocal; the determinant and its reciprocal; the inverse x and the mask
// of the lanes that pass every test in range. A lane that passes the pivot
// test with a normal r and whose |det| is above t with |rdet| normal has
// finite entries (an infinite or NaN entry leaves r or rdet below the
// smallest normal number), so its inverse is finite exactly where the
// largest entry's magnitude times |rdet| is (the products round
// monotonically, and a zeroed cofactor times |rdet| stays below 1). last
// and sw are what the buffer keeps of a matrix.
template <class V>
struct Lanes2 {
    MaskOf<V> sw;
    V p, r, last, det, rdet;
};
template <class V>
[[gnu::always_inline]] inline void pivot2(const V (&a)[2][2], Lanes2<V>& w) {
    using T = typename V::Elem;
    w.sw = abs(a[1][0]) > abs(a[0][0]);
    w.p = select(w.sw, a[1][0], a[0][0]);
    w.r = V(T(1)) / w.p;
}
template <class V>
[[gnu::always_inline]] inline void det2(const V (&a)[2][2], Lanes2<V>& w) {
    using T = typename V::Elem;
    const V q = select(w.sw, a[1][1], a[0][1]);
    const V o = select(w.sw, a[0][0], a[1][0]), o1 = select(w.sw, a[0][1], a[1][1]);
    w.last = o1 - q * (o * w.r);
    const V pl = w.p * w.last;
    w.det = select(w.sw, -pl, pl);
    w.rdet = V(T(1)) / w.det;
}
template <class V>
[[gnu::always_inline]] inline int inverse2(const V (&a)[2][2], const Lanes2<V>& w, V (&x)[2][2]) {
    using T = typename V::Elem;
    using L = std::numeric_limits<T>;
    const V thr(threshold<T>(2)), zero = simd::zero<T, typename V::Width>(), tiny(L::min()), big(L::max());
    const V m00 = abs(a[0][0]), m01 = abs(a[0][1]), m10 = abs(a[1][0]), m11 = abs(a[1][1]);
    const V ar = abs(w.rdet);
    const V nr = -w.rdet;
    x[0][0] = select(m11 > thr, a[1][1], zero) * w.rdet;
    x[1][0] = select(m10 > thr, a[1][0], zero) * nr;
    x[0][1] = select(m01 > thr, a[0][1], zero) * nr;
    x[1][1] = select(m00 > thr, a[0][0], zero) * w.rdet;
    const V largest = largerOf(largerOf(m00, m01), largerOf(m10, m11));
    return simd::bits((abs(w.p) >= thr) & (abs(w.r) >= tiny) & (abs(w.det) > thr) & (ar >= tiny) &
                      (largest * ar <= big));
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

// One group's end, a its matrices after det2: the inverses of the lanes
// before the first one that fails (of all where none does) stored through
// dest(l), the group's destinations; returns how many. The group that ends
// the array (lastGroup) leaves the buffer as the general path would.
template <bool Packed, class V, class Dest>
[[gnu::always_inline]] inline int complete2(const V (&a)[2][2], const Lanes2<V>& w, Dest dest,
                                            std::ptrdiff_t rowStride, bool lastGroup, typename V::Elem* buffer) {
    using T = typename V::Elem;
    constexpr int L = V::kCount, all = (1 << L) - 1;
    V x[2][2];
    const int ok = inverse2(a, w, x);
    if (ok == all) [[likely]] {
        T* d[L];
        for (int l = 0; l < L; ++l) d[l] = dest(l);
        storeGroup2<Packed>(x, d, rowStride);
        if (lastGroup)
            leaveBuffer2(buffer, a[0][0].lane(L - 1), a[0][1].lane(L - 1), a[1][0].lane(L - 1), a[1][1].lane(L - 1),
                         w.last.lane(L - 1), (simd::bits(w.sw) >> (L - 1)) & 1);
        return L;
    }
    const int f = std::countr_zero(unsigned(~ok));
    alignas(64) T t[2][2][L];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) x[i][j].store(t[i][j]);
    for (int l = 0; l < f; ++l)
        for (int i = 0; i < 2; ++i) {
            T* row = byteOffset(dest(l), i * rowStride);
            for (int j = 0; j < 2; ++j) row[j] = t[i][j][l];
        }
    return f;
}

// As invertGroups (invert_lanes.h) for order 2, groups of V::kCount objects
// from k while a whole group remains; returns the first object not done.
// Object-pointer arrays test each group for overlapping operands.
template <class V>
int invert2Listed(const Objects<const typename V::Elem>& src, const Objects<typename V::Elem>& dst, int k, int count,
                  typename V::Elem* buffer) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    const Objects<const T> so = src;
    const Objects<T> dso = dst;
    QEL_EACH_GROUP
    for (; count - k >= L; k += L) {
        const T* s[L];
        T* d[L];
        for (int l = 0; l < L; ++l) {
            s[l] = byteOffset(so.list[k + l], so.shift);
            d[l] = byteOffset(dso.list[k + l], dso.shift);
        }
        if (!separate<T, 2, L>(s, so.rowStride, d, dso.rowStride)) return k;
        V a[2][2];
        loadGroup2<false>(s, so.rowStride, a);
        Lanes2<V> w;
        pivot2(a, w);
        det2(a, w);
        const int done = complete2<false>(a, w, [&](int l) { return d[l]; }, dso.rowStride, k + L == count, buffer);
        if (done < L) return k + done;
    }
    return k;
}

// The same for strided objects (Packed: both sides' rows adjacent), whose
// whole spans the caller found apart: each step forms the next group's pivots
// and first reciprocal before it completes the current group, so that one
// group's two divisions overlap the next one's without several groups' values
// in flight. Addresses step from each group's first object where they are
// used.
template <bool Packed, class V>
int invert2Strided(const Objects<const typename V::Elem>& src, const Objects<typename V::Elem>& dst, int k, int count,
                   typename V::Elem* buffer) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    if (count - k < L) return k;
    // the operands' description in registers: the stores may not change it
    const Objects<const T> so = src;
    const Objects<T> dso = dst;
    auto load = [&](int m, V(&a)[2][2]) {
        const T* s[L];
        const T* b = byteOffset(so.base, m * so.objStride);
        for (int l = 0; l < L; ++l, b = byteOffset(b, so.objStride)) s[l] = b;
        loadGroup2<Packed>(s, so.rowStride, a);
    };
    auto dest = [&](int m) { return [&dso, m](int l) { return byteOffset(dso.base, (m + l) * dso.objStride); }; };
    // a[0], w[0] the group at k; a[1], w[1] the next one's
    V a[2][2][2];
    Lanes2<V> w[2];
    auto shift = [&] {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) a[0][i][j] = a[1][i][j];
        w[0] = w[1];
    };
    load(k, a[0]);
    pivot2(a[0], w[0]);
    det2(a[0], w[0]);
    if (count - k >= 2 * L) {
        load(k + L, a[1]);
        pivot2(a[1], w[1]);
    }
    QEL_EACH_GROUP
    for (; count - k >= 3 * L; k += L) {
        V b[2][2];
        Lanes2<V> u;
        load(k + 2 * L, b);
        pivot2(b, u);
        det2(a[1], w[1]);
        const int done = complete2<Packed>(a[0], w[0], dest(k), dso.rowStride, false, buffer);
        if (done < L) return k + done;
        shift();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) a[1][i][j] = b[i][j];
        w[1] = u;
    }
    if (count - k >= 2 * L) {
        det2(a[1], w[1]);
        const int done = complete2<Packed>(a[0], w[0], dest(k), dso.rowStride, false, buffer);
        if (done < L) return k + done;
        shift();
        k += L;
    }
    return k + complete2<Packed>(a[0], w[0], dest(k), dso.rowStride, k + L == count, buffer);
}

template <class V>
int invert2Blocks(const Objects<const typename V::Elem>& src, const Objects<typename V::Elem>& dst, int k, int count,
                  bool listed, typename V::Elem* buffer) {
    if (listed) return invert2Listed<V>(src, dst, k, count, buffer);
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
