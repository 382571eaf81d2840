// The kernels behind runShape (mul_shapes.h), one template over the
// register width; included by the unit of each width only.
#pragma once
#include "mul_shapes.h"
#include <iterator>
#include <type_traits>
#include <utility>

#include "simd.h"
#include "streaming.h"

namespace qel::mul::shapes {

inline namespace QEL_ISA_NAMESPACE {

// The first r < lanes elements of a row into one register (the other lanes
// zero) and back, touching nothing past them.
template <int r, class V>
V loadTail(const typename V::Elem* p) {
    using T = typename V::Elem;
    if constexpr (V::kCount * sizeof(T) == 16) {
        return V{simd::detail::loadPart<r>(p)};
    } else {
#if defined(__AVX2__)
        constexpr int half = V::kCount / 2;
        // A register joined from two halves is made in a register: kept as
        // halves where it goes to the stack, it is stored as two 16-byte
        // parts and a whole-register load of them waits for both stores.
        auto joined = [](auto x) __attribute__((always_inline)) {
            asm("" : "+x"(x));
            return V{x};
        };
        if constexpr (sizeof(T) == 4) {
            // the upper half zero, not left undefined: a subnormal there slows
            // every product of the register
            if constexpr (r < half)
                return V{_mm256_insertf128_ps(_mm256_setzero_ps(), simd::detail::loadPart<r>(p), 0)};
            else if constexpr (r == half) return V{_mm256_insertf128_ps(_mm256_setzero_ps(), _mm_loadu_ps(p), 0)};
            else
                return joined(_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)),
                                                   simd::detail::loadPart<r - half>(p + half), 1));
        } else {
            if constexpr (r < half) return V{_mm256_insertf128_pd(_mm256_setzero_pd(), _mm_load_sd(p), 0)};
            else if constexpr (r == half) return V{_mm256_insertf128_pd(_mm256_setzero_pd(), _mm_loadu_pd(p), 0)};
            else return joined(_mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p)), _mm_load_sd(p + 2), 1));
        }
#endif
    }
}

template <int r, class V>
void storeTail(typename V::Elem* p, V x) {
    using T = typename V::Elem;
    if constexpr (V::kCount * sizeof(T) == 16) {
        simd::detail::storePart<r>(p, x.v);
    } else {
#if defined(__AVX2__)
        constexpr int half = V::kCount / 2;
        if constexpr (sizeof(T) == 4) {
            const __m128 lo = _mm256_castps256_ps128(x.v);
            if constexpr (r < half) simd::detail::storePart<r>(p, lo);
            else _mm_storeu_ps(p, lo);
            if constexpr (r > half) simd::detail::storePart<r - half>(p + half, _mm256_extractf128_ps(x.v, 1));
        } else {
            const __m128d lo = _mm256_castpd256_pd128(x.v);
            if constexpr (r < half) _mm_store_sd(p, lo);
            else _mm_storeu_pd(p, lo);
            if constexpr (r > half) _mm_store_sd(p + 2, _mm256_extractf128_pd(x.v, 1));
        }
#endif
    }
}

// N elements of one row into R = ceil(N / lanes) registers, and back.
template <int N, class V, int R>
[[gnu::always_inline]] inline void loadRow(const typename V::Elem* p, V (&out)[R]) {
    constexpr int L = V::kCount;
    QEL_UNROLL for (int v = 0; v < N / L; ++v) out[v] = V::load(p + v * L);
    if constexpr (N % L != 0) out[N / L] = loadTail<N % L, V>(p + (N / L) * L);
}
// S: the store policy (storeRegAs where streaming).
template <int N, Store S = Store::Cached, class V, int R>
[[gnu::always_inline]] inline void storeRow(typename V::Elem* p, const V (&in)[R]) {
    constexpr int L = V::kCount;
    if constexpr (S == Store::Streaming) {
        QEL_UNROLL for (int v = 0; v < N / L; ++v) storeRegAs<S, L>(p + v * L, in[v]);
        if constexpr (N % L != 0) storeRegAs<S, N % L>(p + (N / L) * L, in[N / L]);
    } else {
        QEL_UNROLL for (int v = 0; v < N / L; ++v) in[v].store(p + v * L);
        if constexpr (N % L != 0) storeTail<N % L, V>(p + (N / L) * L, in[N / L]);
    }
}

// one(i) for i < n, laid out whole where the count C is the kernel's (a
// run-time loop costs more than the sums of two or three rows); C = 0: a
// loop over n.
template <int C, class F>
[[gnu::always_inline]] inline void eachRow(int n, F&& one) {
    if constexpr (C > 0) {
        QEL_UNROLL for (int i = 0; i < C; ++i) one(i);
    } else {
        for (int i = 0; i < n; ++i) one(i);
    }
}
// body.template operator()<n>() where n is Lo or Lo + 1, else <0>().
template <int Lo, class F>
[[gnu::always_inline]] inline void byRowCount(int n, F&& body) {
    if (n == Lo) body.template operator()<Lo>();
    else if (n == Lo + 1) body.template operator()<Lo + 1>();
    else body.template operator()<0>();
}

#if defined(__AVX2__)
// 64f rows of two columns: a row fills half a register, so two rows of
// dst_k share one, [a(i,k) a(i,k) a(i+1,k) a(i+1,k)] times op2(B_k)'s row k
// twice over; the last of an odd count of rows takes the pair (i, i) and
// stores its low half. Each lane runs the sequence of rows(), and so does
// every element. Taken where op1(A) repeats (AOnce: its pairs are made once
// for the call) or op2(B_k) enters transposed (its rows are then two
// elements apart, which rows() gathers through memory); a pair of A_k's
// rows costs a blend per product, more than the half register it saves,
// except where their elements are adjacent and K even (Halves: the pair's
// values of k and k + 1 from one 16-byte half of each row at offsets fixed
// by k, then a shuffle within the halves for each k).
template <int K, bool AOnce, Store S, bool Halves = false>
void rowPairs(const Job<double>& job) {
    using V = simd::Vec<double, simd::Avx2>;
    constexpr std::ptrdiff_t e = sizeof(double);
    const Objects<const double> a = job.a, b = job.b;
    const Objects<double> d = job.d;
    const int m = job.m, count = job.count, pairs = (m + 1) / 2;
    const std::ptrdiff_t rsd = d.rowStride;
    const std::ptrdiff_t ai = job.t1 ? a.elemStride : a.rowStride, ak = job.t1 ? a.rowStride : a.elemStride;
    const std::ptrdiff_t bk_ = job.t2 ? b.elemStride : b.rowStride, bj = job.t2 ? b.rowStride : b.elemStride;
    const bool bWhole = bj == e;  // a row of op2(B_k) is two adjacent elements
    auto pairOf = [](const double* p, const double* q) __attribute__((always_inline)) {
        return V{_mm256_blend_pd(_mm256_broadcast_sd(p), _mm256_broadcast_sd(q), 0b1100)};
    };
    auto loadA = [&](const double* pa, V (&ap)[kShapedMax / 2][K]) __attribute__((always_inline)) {
        for (int r = 0; r < pairs; ++r) {
            const double* p = byteOffset(pa, 2 * r * ai);
            const double* q = 2 * r + 1 < m ? byteOffset(p, ai) : p;
            QEL_UNROLL for (int k = 0; k < K; ++k) ap[r][k] = pairOf(byteOffset(p, k * ak), byteOffset(q, k * ak));
        }
    };
    auto loadB = [&](const double* pb, V (&b2)[K]) __attribute__((always_inline)) {
        QEL_UNROLL for (int k = 0; k < K; ++k) {
            const double* p = byteOffset(pb, k * bk_);
            b2[k] = bWhole ? V{_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p))}
                           : V{_mm256_blend_pd(_mm256_broadcast_sd(p), _mm256_broadcast_sd(byteOffset(p, bj)), 0b1010)};
        }
    };
    V ap[kShapedMax / 2][K], b2[K];
    const bool bOnce = b.repeated();
    if constexpr (AOnce) loadA(a.at(0), ap);
    if (bOnce) loadB(b.at(0), b2);
    simd::Mask<double, simd::Avx2> nan = simd::zero<double, simd::Avx2>() != simd::zero<double, simd::Avx2>();
    auto sums = [&](const double* pa, int r) __attribute__((always_inline)) {
        V acc = simd::zero<double, simd::Avx2>();
        if constexpr (AOnce) {
            QEL_UNROLL for (int k = 0; k < K; ++k) acc = acc + ap[r][k] * b2[k];
        } else if constexpr (Halves) {
            const double* p = byteOffset(pa, 2 * r * ai);
            const double* q = 2 * r + 1 < m ? byteOffset(p, ai) : p;
            QEL_UNROLL for (int k = 0; k < K; k += 2) {
                const __m256d h = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p + k)), _mm_loadu_pd(q + k), 1);
                acc = acc + V{_mm256_permute_pd(h, 0b0000)} * b2[k];
                acc = acc + V{_mm256_permute_pd(h, 0b1111)} * b2[k + 1];
            }
        } else {
            const double* p = byteOffset(pa, 2 * r * ai);
            const double* q = 2 * r + 1 < m ? byteOffset(p, ai) : p;
            QEL_UNROLL for (int k = 0; k < K; ++k) acc = acc + pairOf(byteOffset(p, k * ak), byteOffset(q, k * ak)) * b2[k];
        }
        nan = nan | (acc != acc);
        return acc;
    };
    auto each = [&]<int P>() __attribute__((always_inline)) {
        QEL_EACH_GROUP for (int o = 0; o < count; ++o) {
            if (!bOnce) loadB(b.at(o), b2);
            const double* pa = a.at(o);
            double* pd = d.at(o);
            auto one = [&](int r) __attribute__((always_inline)) {
                const V acc = sums(pa, r);
                double* row = byteOffset(pd, 2 * r * rsd);
                if constexpr (S == Store::Streaming) {
                    storePartAs<S, 2>(row, _mm256_castpd256_pd128(acc.v));
                    if (2 * r + 1 < m) storePartAs<S, 2>(byteOffset(row, rsd), _mm256_extractf128_pd(acc.v, 1));
                } else {
                    _mm_storeu_pd(row, _mm256_castpd256_pd128(acc.v));
                    if (2 * r + 1 < m) _mm_storeu_pd(byteOffset(row, rsd), _mm256_extractf128_pd(acc.v, 1));
                }
            };
            eachRow<P>(pairs, one);
        }
    };
    byRowCount<1>(pairs, each);
    if (simd::any(nan)) [[unlikely]]
        redoNaNs(job, 2);
}
#endif

// All ones (a NaN) in the lanes where a or b is a NaN, else +0.
template <class V>
[[gnu::always_inline]] inline V unordered(V a, V b) {
    using T = typename V::Elem;
    if constexpr (V::kCount * sizeof(T) == 16) {
        if constexpr (sizeof(T) == 4) return V{_mm_cmpunord_ps(a.v, b.v)};
        else return V{_mm_cmpunord_pd(a.v, b.v)};
    } else {
#if defined(__AVX2__)
        if constexpr (sizeof(T) == 4) return V{_mm256_cmp_ps(a.v, b.v, _CMP_UNORD_Q)};
        else return V{_mm256_cmp_pd(a.v, b.v, _CMP_UNORD_Q)};
#endif
    }
}

// The operands of plainRows(): strided, every row dense.
template <class T>
struct Plain {
    const T* a;
    const T* b;
    T* d;
    std::ptrdiff_t stepA, stepB, stepD;
    std::ptrdiff_t ai, ak, rs2, rsd;  // a(i, k) at i * ai + k * ak bytes
    int m, count;
    bool bOnce;  // bk holds op2(B) for every object
};

// The objects of a Plain job, out of line so that the loop has the
// registers to itself: M rows laid out whole where M is 2 or 3 (a run-time
// row loop costs more than the sums of so few), op1(A)'s step along a row
// then the element size, a constant that leaves the loop a register; M = 0:
// a loop over the rows, any steps. The lanes that are NaN, for the
// caller's redo.
// S: the store policy of the destination's rows.
template <class T, class W, int N, int K, int M, Store S = Store::Cached, class V = simd::Vec<T, W>,
          int R = (N + V::kCount - 1) / V::kCount>
[[gnu::noinline]] simd::Mask<T, W> plainRows(const Plain<T> p, V (&bk)[K][R]) {
    const std::ptrdiff_t ak = M > 0 ? std::ptrdiff_t(sizeof(T)) : p.ak, ai = p.ai, rs2 = p.rs2, rsd = p.rsd;
    // Per row the lanes that were NaN, as NaNs: one unordered compare per
    // register and object, a chain of its own per row (a run-time row loop:
    // the mask, whose chain is an or).
    V seen[M > 0 ? M : 1];
    QEL_UNROLL for (int i = 0; i < (M > 0 ? M : 1); ++i) seen[i] = simd::zero<T, W>();
    simd::Mask<T, W> nan = simd::zero<T, W>() != simd::zero<T, W>();
    // op2(B_k) in registers where they hold it beside the sums; otherwise
    // each register read where it enters (a repeated B from its own memory:
    // its step is 0), so that no copy of it is carried through memory.
    constexpr bool kHold = K * R <= 8;
    V b[kHold ? K : 1][R];
    if constexpr (kHold)
        QEL_UNROLL for (int k = 0; k < K; ++k)
            QEL_UNROLL for (int v = 0; v < R; ++v) b[k][v] = bk[k][v];
    const T* pa = p.a;
    const T* pb = p.b;
    T* pd = p.d;
    QEL_EACH_GROUP for (int o = 0; o < p.count; ++o) {
        if constexpr (kHold)
            if (!p.bOnce)
                QEL_UNROLL for (int k = 0; k < K; ++k) loadRow<N>(byteOffset(pb, k * rs2), b[k]);
        auto bAt = [&](int k, int v) __attribute__((always_inline)) {
            if constexpr (kHold) {
                return b[k][v];
            } else {
                const T* q = byteOffset(pb, k * rs2) + v * V::kCount;
                if constexpr (N % V::kCount != 0)
                    if (v == R - 1) return loadTail<N % V::kCount, V>(q);
                return V::load(q);
            }
        };
        auto one = [&](int i) __attribute__((always_inline)) {
            const T* ar = byteOffset(pa, i * ai);
            V acc[R];
            QEL_UNROLL for (int v = 0; v < R; ++v) acc[v] = simd::zero<T, W>();
            QEL_UNROLL for (int k = 0; k < K; ++k) {
                const V x(*byteOffset(ar, k * ak));
                QEL_UNROLL for (int v = 0; v < R; ++v) acc[v] = acc[v] + x * bAt(k, v);
            }
            if constexpr (M > 0)
                QEL_UNROLL for (int v = 0; v < R; ++v) seen[i] = unordered(acc[v], seen[i]);
            else
                QEL_UNROLL for (int v = 0; v < R; ++v) nan = nan | (acc[v] != acc[v]);
            storeRow<N, S>(byteOffset(pd, i * rsd), acc);
        };
        eachRow<M>(p.m, one);
        pa = byteOffset(pa, p.stepA);
        pb = byteOffset(pb, p.stepB);
        pd = byteOffset(pd, p.stepD);
    }
    QEL_UNROLL for (int i = 0; i < M; ++i) nan = nan | (seen[i] != seen[i]);
    return nan;
}

// S: the store policy; streaming, the destination's rows are dense and its
// objects back to back, with no list (shapeRows).
template <class T, class W, int N, int K, Store S = Store::Cached>
void rows(const Job<T>& job) {
#if defined(__AVX2__)
    if constexpr (sizeof(T) == 8 && N == 2 && std::is_same_v<W, simd::Avx2>)
        if (job.d.elemStride == sizeof(T)) {
            // the pairs of a repeated op1 are held for the call: up to kShapedMax rows
            if (job.a.repeated() && job.m <= kShapedMax) return rowPairs<K, true, S>(job);
            if (job.t2) return rowPairs<K, false, S>(job);
            // op1's rows dense: a pair's values two at a time
            if constexpr (K % 2 == 0)
                if (!job.t1 && job.a.elemStride == sizeof(T)) return rowPairs<K, false, S, true>(job);
        }
#endif
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount, R = (N + L - 1) / L;
    constexpr std::ptrdiff_t e = sizeof(T);
    // Locals, so that no store into dst makes the compiler read the job again.
    const Objects<const T> a = job.a, b = job.b;
    const Objects<T> d = job.d;
    const int m = job.m, count = job.count;
    const std::ptrdiff_t rs2 = b.rowStride, rsd = d.rowStride, esd = d.elemStride;
    // a(i, k) at i * ai + k * ak bytes from A_k, op2(B_k)(k, j) at k * bk_ + j * bj
    const std::ptrdiff_t ai = job.t1 ? a.elemStride : a.rowStride, ak = job.t1 ? a.rowStride : a.elemStride;
    const std::ptrdiff_t bk_ = job.t2 ? b.elemStride : rs2, bj = job.t2 ? rs2 : b.elemStride;
    // rows of op2(B_k) are adjacent elements: loaded as they stand
    const bool bRows = !job.t2 && b.elemStride == e;
    // streaming (streamedJob): no lists, the destination's rows dense
    constexpr bool kStream = S == Store::Streaming;
    const bool dRows = kStream || esd == e;

    // op2(B_k) row by row; otherwise through a buffer whose lanes past N
    // stay zero.
    alignas(32) T held[K][R * L] = {};
    V bk[K][R];
    auto loadB = [&](const T* pb) __attribute__((always_inline)) {
        if (!bRows) {
            QEL_UNROLL for (int k = 0; k < K; ++k)
                QEL_UNROLL for (int j = 0; j < N; ++j) held[k][j] = *byteOffset(pb, k * bk_ + j * bj);
            QEL_UNROLL for (int k = 0; k < K; ++k)
                QEL_UNROLL for (int v = 0; v < R; ++v) bk[k][v] = V::load(&held[k][v * L]);
        } else {
            QEL_UNROLL for (int k = 0; k < K; ++k) loadRow<N>(byteOffset(pb, k * rs2), bk[k]);
        }
    };
    // Row i of dst_k from row i of op1(A_k); nan collects the lanes that are.
    auto sums = [&](const T* pa, int i, V (&acc)[R], simd::Mask<T, W>& nan) __attribute__((always_inline)) {
        const T* ar = byteOffset(pa, i * ai);
        QEL_UNROLL for (int v = 0; v < R; ++v) acc[v] = simd::zero<T, W>();
        QEL_UNROLL for (int k = 0; k < K; ++k) {
            const V x(*byteOffset(ar, k * ak));
            QEL_UNROLL for (int v = 0; v < R; ++v) acc[v] = acc[v] + x * bk[k][v];
        }
        QEL_UNROLL for (int v = 0; v < R; ++v) nan = nan | (acc[v] != acc[v]);
    };
    auto row = [&](const T* pa, T* pd, int i, simd::Mask<T, W>& nan) __attribute__((always_inline)) {
        V acc[R];
        sums(pa, i, acc, nan);
        if (dRows) {
            storeRow<N, S>(byteOffset(pd, i * rsd), acc);
        } else {
            alignas(32) T out[R * L];
            QEL_UNROLL for (int v = 0; v < R; ++v) acc[v].store(&out[v * L]);
            QEL_UNROLL for (int j = 0; j < N; ++j) *byteOffset(pd, i * rsd + j * esd) = out[j];
        }
    };
    const bool bOnce = b.repeated();
    if (bOnce) loadB(b.at(0));
    // The lanes of every object that are NaN: those objects are done again
    // after the loop (redoNaNs).
    simd::Mask<T, W> nan = simd::zero<T, W>() != simd::zero<T, W>();
    // Strided operands with dense rows, as a program's arrays mostly are:
    // plainRows().
    if (bRows && dRows && (kStream || (!a.ptrs && !b.ptrs && !d.ptrs))) {
        const Plain<T> p{a.base, b.base, d.base, a.step, b.step, d.step, ai, ak, rs2, rsd, m, count, bOnce};
        if (ak == e && m == 2) nan = plainRows<T, W, N, K, 2, S>(p, bk);
        else if (ak == e && m == 3) nan = plainRows<T, W, N, K, 3, S>(p, bk);
        else nan = plainRows<T, W, N, K, 0, S>(p, bk);
        if (simd::any(nan)) [[unlikely]]
            redoNaNs(job, N);
        return;
    }
    QEL_EACH_GROUP for (int o = 0; o < count; ++o) {
        if (!bOnce) loadB(b.at(o));
        const T* pa = a.at(o);
        T* pd = d.at(o);
        for (int i = 0; i < m; ++i) row(pa, pd, i, nan);
    }
    if (simd::any(nan)) [[unlikely]]
        redoNaNs(job, N);
}

// The residue of a job, objects first.. on: their general loop is the job's own.
template <class T>
struct Rest {
    const Job<T>* job;
    int first;
    static void general(const void* ctx, int from, int n) {
        const Rest& r = *static_cast<const Rest*>(ctx);
        r.job->general(r.job->ctx, r.first + from, n);
    }
};
template <class T>
Objects<T> from(Objects<T> o, int first) {
    if (o.ptrs) o.ptrs += first;
    else if (!o.repeated()) o.base = byteOffset(o.base, first * o.step);
    return o;
}

// The objects of job first .. first + n - 1 as a job of their own.
template <class T>
Job<T> partOf(const Job<T>& job, const Rest<T>& rest, int n) {
    const int f = rest.first;
    return {from(job.a, f), from(job.b, f), from(job.d, f), job.m, job.n, job.k, n, job.t1, job.t2,
            &Rest<T>::general, nullptr, &rest};
}

// The bytes of an operand's objects: rows x cols elements each.
template <class T>
Bytes extentOf(const Objects<const T>& o, int rows, int cols, int count) {
    const std::ptrdiff_t r = (rows - 1) * o.rowStride, c = (cols - 1) * o.elemStride;
    const std::ptrdiff_t lo = std::min<std::ptrdiff_t>(r, 0) + std::min<std::ptrdiff_t>(c, 0);
    const std::ptrdiff_t hi = std::max<std::ptrdiff_t>(r, 0) + std::max<std::ptrdiff_t>(c, 0) + std::ptrdiff_t(sizeof(T));
    return objectsBytes(byteOffset(o.base, lo), o.step, o.repeated() ? 1 : count, std::size_t(hi - lo));
}

// kernel(StoreTag<S>{}, job) over the job's objects, streaming (storeUnits)
// the objects that lie in whole lines of a destination past the cache share
// whose rows (at most kShapedMax) and objects are dense, without lists,
// apart from both sources; the rest with ordinary stores.
template <class T, class Kern>
[[gnu::always_inline]] inline void streamedJob(const Job<T>& job, Kern&& kernel) {
    const Objects<T> d = job.d;
    const std::size_t row = std::size_t(job.n) * sizeof(T), object = std::size_t(job.m) * row;
    if (job.m > kShapedMax || d.ptrs || job.a.ptrs || job.b.ptrs || d.elemStride != std::ptrdiff_t(sizeof(T)) ||
        d.rowStride != std::ptrdiff_t(row) || d.step != std::ptrdiff_t(object))
        return kernel(StoreTag<Store::Cached>{}, job);
    const Bytes a = extentOf(job.a, job.t1 ? job.k : job.m, job.t1 ? job.m : job.k, job.count);
    const Bytes b = extentOf(job.b, job.t2 ? job.n : job.k, job.t2 ? job.k : job.n, job.count);
    storeUnits(reinterpret_cast<std::uintptr_t>(d.base), object, job.count, sizeof(T), {a, b},
               [&](auto s, Off first, Off n) {
                   if (first == 0 && n == job.count) return kernel(s, job);
                   const Rest<T> rest{&job, int(first)};
                   kernel(s, partOf(job, rest, int(n)));
               });
}

// The shape kernel of a table entry: at AVX2 the store policy of a large
// dense destination, at SSE ordinary stores.
template <class T, class W, int N, int K>
void shapeRows(const Job<T>& job) {
    if constexpr (std::is_same_v<W, simd::Avx2>)
        streamedJob(job, [](auto s, const Job<T>& j) { rows<T, W, N, K, decltype(s)::value>(j); });
    else
        rows<T, W, N, K>(job);
}

// The kernels of one width and type come in parts, each the columns N and
// the inner sizes K0 .. K0 + C - 1 (kPartFirst: the larger sizes compile
// longer, so their parts are narrower), each part a unit of its own
// (generated by the build, mul_shapes_part.h), so that no unit compiles for
// long, instrumented builds included.
inline constexpr int kPartFirst[] = {1, 5, 7, kShapedMax + 1};
inline constexpr int kParts = int(std::size(kPartFirst)) - 1;
template <class T, class W, int N, int K0, int C>
Kernel<T> partKernel(int k);
template <class T, class W>
Kernel<T> shapeKernel(int n, int k) {
    Kernel<T> r = nullptr;
    [&]<int... I>(std::integer_sequence<int, I...>) {
        constexpr auto first = [](int i) { return kPartFirst[i % kParts]; };
        constexpr auto count = [](int i) { return kPartFirst[i % kParts + 1] - kPartFirst[i % kParts]; };
        ((n == I / kParts + 1 && k >= first(I) && k < first(I) + count(I)
              ? (void)(r = partKernel<T, W, I / kParts + 1, first(I), count(I)>(k))
              : void()),
         ...);
    }(std::make_integer_sequence<int, kParts * kShapedMax>{});
    return r;
}

}  // namespace QEL_ISA_NAMESPACE

// The shape kernels of this unit's width (mul_shapes.h); a unit defines them
// for its type by an explicit instantiation, the parts in their own units.
#if defined(__AVX2__)
template <class T>
Kernel<T> kernelAvx2(int n, int k) {
    return shapeKernel<T, simd::Avx2>(n, k);
}
#else
template <class T>
Kernel<T> kernelSse(int n, int k) {
    return shapeKernel<T, simd::Sse>(n, k);
}
#endif

}  // namespace qel::mul::shapes
