// The closed determinant forms of orders 3 to 6 (cofactor expansion along the
// last row of each minor, every minor computed once, each sum in its fixed
// parenthesisation), over elements or lanes, and the lane groups of them.
// Included by det.h and by det_avx2.cpp: the unnamed namespace keeps each
// unit's instantiations its own.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <utility>

#include "forms.h"
#include "simd.h"

namespace qel::reduce {
namespace {

// ---- closed forms ------------------------------------------------------------

// Column sets of k columns out of n, as bit masks in ascending order.
template <int N, int K>
constexpr auto columnSets() {
    constexpr int size = [] {
        int c = 0;
        for (int m = 0; m < (1 << N); ++m) c += std::popcount(unsigned(m)) == K;
        return c;
    }();
    std::array<int, size> sets{};
    int i = 0;
    for (int m = 0; m < (1 << N); ++m)
        if (std::popcount(unsigned(m)) == K) sets[i++] = m;
    return sets;
}

// How the terms P0 .. P(k-1) of one minor are summed. N0 = 0 - P0 and
// E0 = (0 - a(k-1, c0)) * minor(C without c0) turn a zero into +0.0.
enum class Sum { A3, B3, C4, G4, D4, E4, F4, A5, B5, C5, A6 };

template <int N, int K, int Mask, bool GS>
constexpr Sum sumOf() {
    constexpr bool hasLast = (Mask >> (N - 1)) & 1;
    if constexpr (K == 3) return (N >= 5 && hasLast) ? Sum::B3 : Sum::A3;
    else if constexpr (K == 4 && N == 4) return GS ? Sum::G4 : Sum::C4;
    else if constexpr (K == 4 && N == 5) return hasLast ? Sum::E4 : Sum::D4;
    else if constexpr (K == 4) return hasLast ? Sum::D4 : Sum::F4;
    else if constexpr (K == 5 && N == 5) return Sum::A5;
    else if constexpr (K == 5) return hasLast ? Sum::C5 : Sum::B5;
    else return Sum::A6;
}

template <class T, int N, bool GS, class A>  // T: element or lanes
struct Closed {
    A a;
    T d[1 << N];  // minors of the top rows, by column set

    template <int K, int Mask>
    void minor() {
        int c[K];
        for (int m = Mask, i = 0; m != 0; m &= m - 1) c[i++] = std::countr_zero(unsigned(m));
        if constexpr (K == 2) {
            d[Mask] = a(0, c[0]) * a(1, c[1]) - a(0, c[1]) * a(1, c[0]);
        } else {
            T p[6];
            for (int i = 0; i < K; ++i) p[i] = a(K - 1, c[i]) * d[Mask & ~(1 << c[i])];
            const T zero(0);
            const T n0 = zero - p[0];
            const T e0 = (zero - a(K - 1, c[0])) * d[Mask & ~(1 << c[0])];
            T r;
            switch (sumOf<N, K, Mask, GS>()) {
                case Sum::A3: r = p[0] + (p[2] - p[1]); break;
                case Sum::B3: r = p[2] + (p[0] - p[1]); break;
                case Sum::C4: r = (e0 + (p[3] - p[2])) + p[1]; break;
                case Sum::G4: r = p[3] + ((p[1] + e0) - p[2]); break;
                case Sum::D4: r = p[3] + ((p[1] + n0) - p[2]); break;
                case Sum::E4: r = ((p[3] + n0) + p[1]) - p[2]; break;
                case Sum::F4: r = (p[1] + (p[3] - p[2])) + n0; break;
                case Sum::A5: r = (p[2] + ((p[0] - p[3]) - p[1])) + p[4]; break;
                case Sum::B5: r = p[4] + ((p[2] + (p[0] - p[1])) - p[3]); break;
                case Sum::C5: r = (p[2] + ((p[4] + p[0]) - p[1])) - p[3]; break;
                case Sum::A6: r = (p[3] + ((p[1] + (e0 - p[4])) - p[2])) + p[5]; break;
            }
            d[Mask] = r;
        }
    }
    template <int K>
    void level() {
        static constexpr auto sets = columnSets<N, K>();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (minor<K, sets[I]>(), ...);
        }(std::make_index_sequence<sets.size()>{});
    }
    T value() {
        [&]<int... K>(std::integer_sequence<int, K...>) {
            (level<K + 2>(), ...);
        }(std::make_integer_sequence<int, N - 1>{});
        return d[(1 << N) - 1];
    }
};

template <class T, int N, bool GS, class A>
T detClosed(A a) {
    return Closed<T, N, GS, A>{a, {}}.value();
}

// ---- lane groups ---------------------------------------------------------------

#if defined(__AVX2__)
// Packed 3x3 matrices (nine adjacent elements) into AVX2 lanes: elements 0-3,
// 4-7 and 5-8 of each matrix, three loads inside it, and a 4x4 transpose per
// piece (only its last column for the third). 32f: matrices l and l + 4 share
// a register, the transpose stays within its halves.
inline void loadPacked3(const float* const* at, simd::Vec<float, simd::Avx2> (&m)[3][3]) {
    auto col = [](const __m256 (&r)[4], int c) {
        const __m256 lo01 = _mm256_unpacklo_ps(r[0], r[1]), lo23 = _mm256_unpacklo_ps(r[2], r[3]);
        const __m256 hi01 = _mm256_unpackhi_ps(r[0], r[1]), hi23 = _mm256_unpackhi_ps(r[2], r[3]);
        switch (c) {
            case 0: return _mm256_shuffle_ps(lo01, lo23, _MM_SHUFFLE(1, 0, 1, 0));
            case 1: return _mm256_shuffle_ps(lo01, lo23, _MM_SHUFFLE(3, 2, 3, 2));
            case 2: return _mm256_shuffle_ps(hi01, hi23, _MM_SHUFFLE(1, 0, 1, 0));
            default: return _mm256_shuffle_ps(hi01, hi23, _MM_SHUFFLE(3, 2, 3, 2));
        }
    };
    __m256 p[3][4];
    static constexpr int kOffset[3] = {0, 4, 5};
    for (int q = 0; q < 3; ++q)
        for (int l = 0; l < 4; ++l)
            p[q][l] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(at[l] + kOffset[q])),
                                           _mm_loadu_ps(at[l + 4] + kOffset[q]), 1);
    for (int e = 0; e < 8; ++e) m[e / 3][e % 3].v = col(p[e / 4], e % 4);
    m[2][2].v = col(p[2], 3);
}
// 64f, four matrices of any row stride: elements 0 and 1 of each row by
// 128-bit loads into register pairs and an unpack, element 2 gathered.
inline void loadRows3(const double* const* at, std::ptrdiff_t rowStride, simd::Vec<double, simd::Avx2> (&m)[3][3]) {
    for (int r = 0; r < 3; ++r) {
        const double* p[4];
        for (int l = 0; l < 4; ++l) p[l] = byteOffset(at[l], r * rowStride);
        const __m256d x = _mm256_loadu2_m128d(p[2], p[0]), y = _mm256_loadu2_m128d(p[3], p[1]);
        m[r][0].v = _mm256_unpacklo_pd(x, y);
        m[r][1].v = _mm256_unpackhi_pd(x, y);
        m[r][2].v = _mm256_setr_pd(p[0][2], p[1][2], p[2][2], p[3][2]);
    }
}
// 64f, four packed matrices one after another (36 elements from p). With
// h the block's 128-bit halves, c[j] holds h[j] and h[j + 9]: the low half
// of the load at element 2j and the high half of the one at 2j + 16, a blend
// (cheaper here than exchanging halves). Element e of the four matrices is
// then in c[e/2] and c[e/2 + 4] for e even (a blend), in c[e/2] and
// c[e/2 + 5] for e odd (an in-half shuffle).
inline void loadBlock3(const double* p, simd::Vec<double, simd::Avx2> (&m)[3][3]) {
    __m256d h[17], c[9];
    for (int i = 0; i < 17; ++i) h[i] = _mm256_loadu_pd(p + 2 * i);
    for (int j = 0; j < 9; ++j) c[j] = _mm256_blend_pd(h[j], h[j + 8], 0b1100);
    for (int e = 0; e < 9; e += 2) m[e / 3][e % 3].v = _mm256_blend_pd(c[e / 2], c[e / 2 + 4], 0b1010);
    for (int e = 1; e < 9; e += 2) m[e / 3][e % 3].v = _mm256_shuffle_pd(c[e / 2], c[e / 2 + 5], 0b0101);
}
#endif

// groups x kCount matrices of unit element stride, matrix k's rows from
// bases[k] every rowStride bytes; determinant k to out[k].
template <class V, int N, bool GS>
void detRowGroups(const typename V::Elem* const* bases, std::ptrdiff_t rowStride, typename V::Elem* out, int groups) {
    constexpr int L = V::kCount;
    QEL_EACH_GROUP
    for (int g = 0; g < groups; ++g) {
        V m[N][N];
        simd::loadRows<N, N>(bases + g * L, rowStride, m);
        detClosed<V, N, GS>([&m](int i, int j) { return m[i][j]; }).store(out + g * L);
    }
}

// Lanes l = 0 .. kCount-1 of get(l), built in registers (through memory,
// V::gather, the loads wait for the stores).
template <class V, class Get>
V lanesOf(Get get) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    if constexpr (sizeof(T) == 8 && L == 2) return V{_mm_setr_pd(get(0), get(1))};
    else if constexpr (sizeof(T) == 4 && L == 4) return V{_mm_setr_ps(get(0), get(1), get(2), get(3))};
#if defined(__AVX2__)
    else if constexpr (sizeof(T) == 8 && L == 4) return V{_mm256_setr_pd(get(0), get(1), get(2), get(3))};
    else if constexpr (sizeof(T) == 4 && L == 8)
        return V{_mm256_setr_ps(get(0), get(1), get(2), get(3), get(4), get(5), get(6), get(7))};
#endif
    else return V::gather(get);
}

// The same from elements staged lane by lane: element (i, j) of matrix l of
// group g at staged[((g * N + i) * N + j) * kCount + l].
template <class V, int N, bool GS>
void detStagedGroups(const typename V::Elem* staged, typename V::Elem* out, int groups) {
    constexpr int L = V::kCount;
    QEL_EACH_GROUP
    for (int g = 0; g < groups; ++g) {
        const auto* s = staged + g * N * N * L;
        detClosed<V, N, GS>([s](int i, int j) { return V::load(s + (i * N + j) * L); }).store(out + g * L);
    }
}

}  // namespace
}  // namespace qel::reduce
