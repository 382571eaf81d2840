// Products whose whole result fits one to five AVX2 registers: the
// result's elements, row after row, are the lanes. A row-per-register
// layout leaves most lanes of a 2- or 3-column row idle, and the lanes
// kernel's register transposes wait on the shuffle units; here each
// 16-byte part of a register is a run of the stored result, the last part
// ending at the last element (its run overlaps the one before and repeats
// its elements, which come out the same). Per inner index k a register of
// op1 values a(i, k) and one of op2 values b(k, j) line up with the lanes:
// a repeated operand's are made once for the call, an array operand's from
// one broadcast per row (or column) and blends, or one broadcast of a pair
// of adjacent elements.
//
// Each lane runs the sequence of the shape kernels, +0 first and then
// acc + a(i,k) * b(k,j) in increasing k, so every element keeps its bits;
// an object with a NaN in its result takes the job's redo (redoNaNs).
// Every operand of an object is read before its first store.
#pragma once
#include <immintrin.h>

#include <cstring>
#include <utility>

#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {
inline namespace isa_avx2 {

// The stores of a register of results by store policy S (storeRegAs,
// storePartAs): whole, its low half or its high half.
template <class T, class R>
struct PackedStores {
    using V = simd::Vec<T, simd::Avx2>;
    static __m128 high(__m256 v) { return _mm256_extractf128_ps(v, 1); }
    static __m128d high(__m256d v) { return _mm256_extractf128_pd(v, 1); }
    template <Store S>
    static void store(T* p, R v) {
        storeRegAs<S, V::kCount>(p, V{v});
    }
    template <Store S>
    static void storeLo(T* p, R v) {
        storeRegAs<S, V::kCount / 2>(p, V{v});
    }
    template <Store S>
    static void storeHi(T* p, R v) {
        storePartAs<S, V::kCount / 2>(p, high(v));
    }
};

// The AVX2 register of T and the operations the packed kernels take on it.
template <class T>
struct PackedOps : PackedStores<T, std::conditional_t<sizeof(T) == 4, __m256, __m256d>> {
    using R = std::conditional_t<sizeof(T) == 4, __m256, __m256d>;
    using V = simd::Vec<T, simd::Avx2>;
    static constexpr bool kFloat = sizeof(T) == 4;
    static constexpr int kLanes = 32 / int(sizeof(T));
    [[gnu::always_inline]] static R bcast(const T* p) {
        if constexpr (kFloat) return _mm256_broadcast_ss(p);
        else return _mm256_broadcast_sd(p);
    }
    template <int Mask>
    [[gnu::always_inline]] static R blend(R a, R b) {
        if constexpr (kFloat) return _mm256_blend_ps(a, b, Mask);
        else return _mm256_blend_pd(a, b, Mask);
    }
    // elements p[0], p[1] in every pair of lanes (a float row need not be
    // 8-byte aligned: the pair as one word through memcpy)
    [[gnu::always_inline]] static R pair(const T* p) {
        if constexpr (kFloat) {
            double w;
            std::memcpy(&w, p, sizeof w);
            return _mm256_castpd_ps(_mm256_set1_pd(w));
        } else {
            return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p));
        }
    }
    static R zero() { return simd::zero<T, simd::Avx2>().v; }
    // p on a 32-byte boundary
    static R load(const T* p) {
        if constexpr (kFloat) return _mm256_load_ps(p);
        else return _mm256_load_pd(p);
    }
    static R add(R a, R b) { return (V{a} + V{b}).v; }
    static R mul(R a, R b) { return (V{a} * V{b}).v; }
    static R unordered(R a, R b) {
        if constexpr (kFloat) return _mm256_cmp_ps(a, b, _CMP_UNORD_Q);
        else return _mm256_cmp_pd(a, b, _CMP_UNORD_Q);
    }
    static bool any(R m) {
        if constexpr (kFloat) return _mm256_movemask_ps(m) != 0;
        else return _mm256_movemask_pd(m) != 0;
    }
};

// The lanes of an M x N result: 16-byte parts of U elements, part u the
// run from min(u * U, M * N - U); Regs registers of two parts.
template <class T, int M, int N>
struct PackedLayout {
    static constexpr int L = PackedOps<T>::kLanes, U = L / 2, MN = M * N;
    static constexpr int kParts = (MN + U - 1) / U, kRegs = (kParts + 1) / 2;
    static constexpr int start(int u) { return u * U < MN - U ? u * U : MN - U; }
    static constexpr int flat(int r, int l) { return start(2 * r + l / U) + l % U; }
    // lanes of register r in row i of the result, and in column j
    static constexpr int rowMask(int r, int i) {
        int m = 0;
        for (int l = 0; l < L; ++l) m |= (flat(r, l) / N == i) << l;
        return m;
    }
    static constexpr int colMask(int r, int j) {
        int m = 0;
        for (int l = 0; l < L; ++l) m |= (flat(r, l) % N == j) << l;
        return m;
    }
    // the column c where every pair of lanes holds columns c and c + 1,
    // else -1
    static constexpr int pairAt(int r) {
        const int c = flat(r, 0) % N;
        if (c + 1 >= N) return -1;
        for (int l = 0; l < L; ++l)
            if (flat(r, l) % N != c + l % 2) return -1;
        return c;
    }
};

// The register of lanes whose values are at(s) for mask(s) of the rows (or
// columns) s < S: a broadcast of lane 0's and one blend per other.
template <class T, int S, class Mask, class At, int... I>
[[gnu::always_inline]] inline typename PackedOps<T>::R blended(Mask, At at, std::integer_sequence<int, I...>) {
    using P = PackedOps<T>;
    constexpr int first = [] {
        for (int s = 0; s < S; ++s)
            if (Mask{}(s) & 1) return s;
        return 0;
    }();
    typename P::R v = P::bcast(at(first));
    auto step = [&]<int s>(std::integral_constant<int, s>) __attribute__((always_inline)) {
        if constexpr (s != first && Mask{}(s) != 0) v = P::template blend<Mask{}(s)>(v, P::bcast(at(s)));
    };
    (step(std::integral_constant<int, I>{}), ...);
    return v;
}

// op1(A) as stored, op2(B) as stored or (T2) transposed, every element
// stride the element size: the steps along k (and along a row of op2(B))
// are constants, so that each object's addresses are a few row pointers.
// S: the store policy of the result's registers.
template <class T, int M, int N, int K, bool AOnce, bool BOnce, bool BPairs, bool T2, Store S>
[[gnu::noinline]] void packedLoop(const Job<T>& job) {
    using P = PackedOps<T>;
    using R = typename P::R;
    using Lay = PackedLayout<T, M, N>;
    constexpr int NR = Lay::kRegs, L = Lay::L, U = Lay::U;
    const Objects<const T> a = job.a, b = job.b;
    const Objects<T> d = job.d;
    const int count = job.count;
    constexpr std::ptrdiff_t e = sizeof(T), ak = e;
    const std::ptrdiff_t ai = a.rowStride;
    const std::ptrdiff_t bk_ = T2 ? e : b.rowStride, bj = T2 ? b.rowStride : e;
    // the lanes of the repeated operand, once for the call
    R held[NR][K];
    if constexpr (AOnce || BOnce) {
        const T* p = AOnce ? a.at(0) : b.at(0);
        QEL_UNROLL for (int r = 0; r < NR; ++r)
            QEL_UNROLL for (int k = 0; k < K; ++k) {
                alignas(32) T lanes[L];
                QEL_UNROLL for (int l = 0; l < L; ++l) {
                    const int f = Lay::flat(r, l), i = f / N, j = f % N;
                    lanes[l] = AOnce ? *byteOffset(p, i * ai + k * ak) : *byteOffset(p, k * bk_ + j * bj);
                }
                held[r][k] = P::load(lanes);
            }
    }
    R seen = P::zero();
    QEL_EACH_GROUP for (int o = 0; o < count; ++o) {
        const T* pa = AOnce ? nullptr : a.at(o);
        const T* pb = BOnce ? nullptr : b.at(o);
        R acc[NR];
        QEL_UNROLL for (int r = 0; r < NR; ++r) acc[r] = P::zero();
        // the products in increasing k, each register's sum in turn
        auto one = [&]<int q>(std::integral_constant<int, q>) __attribute__((always_inline)) {
            constexpr int k = q / NR, r = q % NR;
            R x, y;
            if constexpr (AOnce) {
                x = held[r][k];
            } else {
                x = blended<T, M>([](int i) constexpr { return Lay::rowMask(r, i); },
                                  [&](int i) { return byteOffset(pa, i * ai + k * ak); },
                                  std::make_integer_sequence<int, M>{});
            }
            if constexpr (BOnce) {
                y = held[r][k];
            } else if constexpr (BPairs && Lay::pairAt(r) >= 0) {
                y = P::pair(byteOffset(pb, k * bk_ + Lay::pairAt(r) * bj));
            } else {
                y = blended<T, N>([](int j) constexpr { return Lay::colMask(r, j); },
                                  [&](int j) { return byteOffset(pb, k * bk_ + j * bj); },
                                  std::make_integer_sequence<int, N>{});
            }
            acc[r] = P::add(acc[r], P::mul(x, y));
        };
        [&]<int... Q>(std::integer_sequence<int, Q...>) __attribute__((always_inline)) {
            (one(std::integral_constant<int, Q>{}), ...);
        }(std::make_integer_sequence<int, K * NR>{});
        QEL_UNROLL for (int r = 0; r < NR; ++r) seen = P::unordered(acc[r], seen);
        T* pd = d.at(o);
        QEL_UNROLL for (int r = 0; r < NR; ++r) {
            const int u0 = 2 * r, u1 = 2 * r + 1;
            const int s0 = Lay::start(u0), s1 = Lay::start(u1);
            if (u1 < Lay::kParts && s1 == s0 + U) {
                P::template store<S>(pd + s0, acc[r]);
            } else {
                P::template storeLo<S>(pd + s0, acc[r]);
                if (u1 < Lay::kParts && s1 != s0) P::template storeHi<S>(pd + s1, acc[r]);
            }
        }
    }
    if (P::any(seen)) [[unlikely]]
        redoNaNs(job, N);
}

// The kernel for one repeated operand (either, or none: both per object);
// the selector gives it packed result rows, no element gaps, op1 as stored.
// S: the store policy.
template <class T, int M, int N, int K, Store S>
void packedBy(const Job<T>& job) {
    if (job.a.repeated()) {
        if (job.t2) return packedLoop<T, M, N, K, true, false, false, true, S>(job);
        return packedLoop<T, M, N, K, true, false, true, false, S>(job);
    }
    if (job.b.repeated()) {
        if (job.t2) return packedLoop<T, M, N, K, false, true, false, true, S>(job);
        return packedLoop<T, M, N, K, false, true, false, false, S>(job);
    }
    if (job.t2) return packedLoop<T, M, N, K, false, false, false, true, S>(job);
    return packedLoop<T, M, N, K, false, false, true, false, S>(job);
}
// With the store policy of a large dense destination where a result is
// whole 16-byte registers; a result of other sizes (32f 2 x 3, 3 x 2)
// keeps ordinary stores: its parts streamed cost more than the line reads
// they save.
template <class T, int M, int N, int K>
void packed(const Job<T>& job) {
    if constexpr (M * N * sizeof(T) % 16 == 0)
        streamedJob(job, [](auto s, const Job<T>& j) { packedBy<T, M, N, K, decltype(s)::value>(j); });
    else
        packedBy<T, M, N, K, Store::Cached>(job);
}

}  // namespace isa_avx2
}  // namespace qel::mul::shapes
