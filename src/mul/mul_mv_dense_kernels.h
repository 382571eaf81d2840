// The dense matrix-vector kernels of mul_mv_dense.h at one register width W
// (included only by the units that instantiate them, one per type and
// width: mul_mv_dense_<type>.cpp for SSE, mul_mv_dense_<type>_avx2.cpp for
// AVX2).
//
//   columns  one object at a time, its outputs side by side in the lanes:
//            acc += column j * x(j) for j in order (the columns of one held
//            matrix, or the stored rows of each matrix of a t-group array)
//   lanes    one object per lane, each row brought in by a register
//            transpose; the last count % lanes objects one by one
//
// Each lane adds exactly its output's products in the loop's order, every
// product a(i, j) * x(j) and every sum with its operands in the loop's
// places (mulFirst, addFirst), so every bit is the loop's. Every object's
// sources are read before its first store.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "mul/mul_mv_dense.h"
#include "simd.h"
#include "streaming.h"

namespace qel::mulv {

inline namespace QEL_ISA_NAMESPACE {

namespace sd = simd::detail;

// Two adjacent floats as one 8-byte word: a float vector or row need not be
// 8-byte aligned, so the word is read through memcpy, not a double pointer.
inline double floatPairWord(const float* p) {
    double w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Exactly n adjacent elements into the low lanes of V (the others zero),
// and back; nothing read or written past the n-th element.
template <int n, class V>
inline V loadN(const typename V::Elem* p) {
    if constexpr (V::kCount * sizeof(typename V::Elem) == 16) {
        return V{sd::loadPart<n>(p)};
    } else {
#if defined(__AVX2__)
        constexpr int H = V::kCount / 2;
        using Half = simd::Vec<typename V::Elem, simd::Sse>;
        Half hi(typename V::Elem(0));
        if constexpr (n > H) hi = loadN<n - H, Half>(p + H);
        return V{sd::halves(loadN<(n < H ? n : H), Half>(p).v, hi.v)};
#endif
    }
}
// n elements of a 16-byte register at p by policy S (streaming.h).
template <int n, Store S = Store::Cached, class T, class R>
[[gnu::always_inline]] inline void storePartAs(T* p, R r) {
    qel::storePartAs<S, n>(p, r);
}
template <int n, Store S = Store::Cached, class V>
inline void storeN(typename V::Elem* p, V v) {
    if constexpr (V::kCount * sizeof(typename V::Elem) == 16) {
        storePartAs<n, S>(p, v.v);
    } else {
#if defined(__AVX2__)
        constexpr int H = V::kCount / 2;
        using Half = simd::Vec<typename V::Elem, simd::Sse>;
        if constexpr (S == Store::Streaming && n == V::kCount) {
            if (reinterpret_cast<std::uintptr_t>(p) % 32 == 0) {
                if constexpr (sizeof(typename V::Elem) == 4) _mm256_stream_ps(p, v.v);
                else _mm256_stream_pd(p, v.v);
                return;
            }
        }
        if constexpr (sizeof(typename V::Elem) == 4) {
            storeN<(n < H ? n : H), S>(p, Half{_mm256_castps256_ps128(v.v)});
            if constexpr (n > H) storeN<n - H, S>(p + H, Half{_mm256_extractf128_ps(v.v, 1)});
        } else {
            storeN<(n < H ? n : H), S>(p, Half{_mm256_castpd256_pd128(v.v)});
            if constexpr (n > H) storeN<n - H, S>(p + H, Half{_mm256_extractf128_pd(v.v, 1)});
        }
#endif
    }
}
// n elements (n known at run time) from src (in the first-level cache) to
// p by policy S, 16 bytes a store; and one element.
template <Store S, class T>
[[gnu::always_inline]] inline void copyAs(T* p, const T* src, int n) {
    using N = simd::Vec<T, simd::Sse>;
    int c = 0;
    for (; c + N::kCount <= n; c += N::kCount) storeN<N::kCount, S>(p + c, N::load(src + c));
    for (; c < n; ++c) storeN<1, S>(p + c, loadN<1, N>(src + c));
}
template <Store S, class T>
[[gnu::always_inline]] inline void storeOne(T* p, T v) {
    using N = simd::Vec<T, simd::Sse>;
    if constexpr (S == Store::Streaming) storeN<1, S>(p, N(v));
    else *p = v;
}

#if defined(__AVX2__)
// AVX2 lanes of rows of n < 4 floats (n < 2 doubles) per half: each of the
// two objects of a register by its own part load, joined as halves. Masked
// loads and stores would need no join, but some processors take them slowly
// (masked stores most).
template <int n, class T>
inline auto partHalves(const T* lo, const T* hi) {
    return sd::halves(sd::loadPart<n>(lo), sd::loadPart<n>(hi));
}
template <int n, class T, class R>
inline void partStore(T* lo, T* hi, R r) {
    if constexpr (sizeof(T) == 4) {
        sd::storePart<n>(lo, _mm256_castps256_ps128(r));
        sd::storePart<n>(hi, _mm256_extractf128_ps(r, 1));
    } else {
        sd::storePart<n>(lo, _mm256_castpd256_pd128(r));
        sd::storePart<n>(hi, _mm256_extractf128_pd(r, 1));
    }
}
// One row of C elements of each of the 8 (32f) or 4 (64f) objects of a
// group into C registers, and back: as simd::loadRowsBy and storeRowsBy,
// the short chunks by part loads and stores.
template <int C, class V, class At>
inline void loadLaneRow(At at, V* out) {
    using T = typename V::Elem;
    constexpr int K = 16 / int(sizeof(T));
    sd::eachChunk<C, K>([&]<int c0, int m>() {
        if constexpr (m == K) {
            sd::Columns<V>::template load<K>([&](int l) { return at(l) + c0; }, out + c0);
        } else if constexpr (sizeof(T) == 4) {
            __m256 r[4];
            for (int l = 0; l < 4; ++l) r[l] = partHalves<m>(at(l) + c0, at(l + 4) + c0);
            sd::transposeHalves(r);
            for (int t = 0; t < m; ++t) out[c0 + t] = V{r[t]};
        } else {
            const __m256d r0 = partHalves<m>(at(0) + c0, at(2) + c0), r1 = partHalves<m>(at(1) + c0, at(3) + c0);
            out[c0] = V{_mm256_unpacklo_pd(r0, r1)};
        }
    });
}
template <int C, class V, class At>
inline void storeLaneRow(const V* in, At at) {
    using T = typename V::Elem;
    constexpr int K = 16 / int(sizeof(T));
    sd::eachChunk<C, K>([&]<int c0, int m>() {
        if constexpr (m == K) {
            sd::Columns<V>::template store<K>([&](int l) { return at(l) + c0; }, in + c0);
        } else if constexpr (sizeof(T) == 4) {
            __m256 r[4];
            for (int t = 0; t < 4; ++t) r[t] = t < m ? in[c0 + t].v : _mm256_setzero_ps();
            sd::transposeHalves(r);
            for (int l = 0; l < 4; ++l) partStore<m>(at(l) + c0, at(l + 4) + c0, r[l]);
        } else {
            const __m256d z = _mm256_setzero_pd();
            partStore<m>(at(0) + c0, at(2) + c0, _mm256_unpacklo_pd(in[c0].v, z));
            partStore<m>(at(1) + c0, at(3) + c0, _mm256_unpackhi_pd(in[c0].v, z));
        }
    });
}
#endif

// One row of C elements of each object of a group (row(l) its first
// element) into lanes, and back.
template <int C, class V, class At>
inline void loadLanes(At at, V* out) {
#if defined(__AVX2__)
    if constexpr (std::is_same_v<typename V::Width, simd::Avx2>) return loadLaneRow<C>(at, out);
#endif
    sd::loadRunBy<C>(at, out);
}
template <int C, class V, class At>
inline void storeLanes(const V* in, At at) {
#if defined(__AVX2__)
    if constexpr (std::is_same_v<typename V::Width, simd::Avx2>) return storeLaneRow<C>(in, at);
#endif
    sd::storeRunBy<C>(in, at);
}

// n elements in R registers of V, and back.
template <int n, class V, int R>
inline void loadRun(const typename V::Elem* p, V (&out)[R]) {
    constexpr int L = V::kCount;
    sd::eachChunk<n, L>([&]<int c0, int m>() { out[c0 / L] = loadN<m, V>(p + c0); });
}
template <int n, Store S = Store::Cached, class V, int R>
inline void storeRun(typename V::Elem* p, const V (&in)[R]) {
    constexpr int L = V::kCount;
    sd::eachChunk<n, L>([&]<int c0, int m>() { storeN<m, S>(p + c0, in[c0 / L]); });
}

// s after product j of I in the loop's operand order.
template <int I, class S>
inline S sumStep(int j, S s, S p) {
    return productFirst<4>(j, I) ? simd::addFirst(p, s) : simd::addFirst(s, p);
}

// The I products p of output i0 of a block summed in their output's order:
// from +0 in the loop's operand order (Tree::None), or by the tree Tr.
template <Tree Tr, int I, class V>
[[gnu::always_inline]] inline V blockSum(const V (&p)[I], int i0) {
    if constexpr (Tr == Tree::None) {
        V s = V(typename V::Elem(0));
        QEL_UNROLL for (int j = 0; j < I; ++j) s = sumStep<I>(j, s, p[j]);
        return s;
    } else {
        return treeSum<Tr, I>(p, i0, PlusFirst{});
    }
}

// One output alone: row[j] * x[j] summed from +0.
template <class T, int I>
inline T rowSum(const T* row, const T* x) {
    T s = T(0);
    QEL_UNROLL for (int j = 0; j < I; ++j) s = sumStep<I>(j, s, simd::mulFirst(row[j], x[j]));
    return s;
}

// f(i) for i = 0 .. N-1, each i a constant: loops whose bodies hold
// chunked loads are laid out whole without asking the unroller. Forced
// inline with its bodies: left to the inliner, the object-pointer kernels'
// bodies were called out of line, the sums passing through memory, at
// about twice the strided kernels' time.
template <int N, class F>
[[gnu::always_inline]] inline void unrolled(F f) {
    [&]<int... Is>(std::integer_sequence<int, Is...>) __attribute__((always_inline)) {
        (f(Is), ...);
    }(std::make_integer_sequence<int, N>{});
}

template <class T>
inline const T* rowAt(const T* base, Off rowStride, int r) {
    return byteOffset(base, r * rowStride);
}

// c elements, 0 < c < L known only at run time, into the low lanes of V
// and back; nothing past them touched.
template <class V, int n = 1>
inline V loadUpTo(const typename V::Elem* p, int c) {
    if constexpr (n + 1 >= V::kCount) return loadN<n, V>(p);
    else return c == n ? loadN<n, V>(p) : loadUpTo<V, n + 1>(p, c);
}
template <class V, Store S = Store::Cached, int n = 1>
inline void storeUpTo(typename V::Elem* p, V v, int c) {
    if constexpr (n + 1 >= V::kCount) storeN<n, S>(p, v);
    else if (c == n) storeN<n, S>(p, v);
    else storeUpTo<V, S, n + 1>(p, v, c);
}

// R registers of the outputs, the first outs of them written.
template <class V, int R>
inline void loadOuts(const typename V::Elem* p, int outs, V (&out)[R]) {
    constexpr int L = V::kCount;
    QEL_UNROLL for (int r = 0; r < R - 1; ++r) out[r] = V::load(p + r * L);
    const int n = outs - (R - 1) * L;
    out[R - 1] = n == L ? V::load(p + (R - 1) * L) : loadUpTo<V>(p + (R - 1) * L, n);
}
template <Store S = Store::Cached, class V, int R>
inline void storeOuts(typename V::Elem* p, int outs, const V (&in)[R]) {
    constexpr int L = V::kCount;
    auto whole = [&](int r) {
        if constexpr (S == Store::Cached) in[r].store(p + r * L);
        else storeN<L, S>(p + r * L, in[r]);
    };
    QEL_UNROLL for (int r = 0; r < R - 1; ++r) whole(r);
    const int n = outs - (R - 1) * L;
    if (n == L) whole(R - 1);
    else storeUpTo<V, S>(p + (R - 1) * L, in[R - 1], n);
}

// The columns kernel, outputs in R registers of V: O of them, or with O = 0
// the outs given. MatOne: the columns are those of tab, loaded once;
// otherwise column j of object k is the stored row j of its matrix. XOne:
// one vector for all objects. S: the outputs' store policy.
template <class T, class V, int I, int R, int O, bool Listed, bool MatOne, bool XOne, Store S = Store::Cached>
void columns(const T* tab, Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d,
             int outs, int count) {
    constexpr int L = V::kCount;
    V held[MatOne ? I : 1][R];
    if constexpr (MatOne)
        QEL_UNROLL for (int j = 0; j < I; ++j)
            QEL_UNROLL for (int r = 0; r < R; ++r) held[j][r] = V::load(tab + kShapedMax * j + r * L);
    V xs[XOne ? I : 1];
    if constexpr (XOne) {
        const T* x0 = x.at(0);
        QEL_UNROLL for (int j = 0; j < I; ++j) xs[j] = V(x0[j]);
    }
    QEL_EACH_GROUP for (int k = 0; k < count; ++k) {
        const T* xk = x.at(XOne ? 0 : k);
        V acc[R];
        QEL_UNROLL for (int r = 0; r < R; ++r) acc[r] = V(T(0));
        unrolled<I>([&](int j) __attribute__((always_inline)) {
            V c[R];
            if constexpr (MatOne) {
                QEL_UNROLL for (int r = 0; r < R; ++r) c[r] = held[j][r];
            } else {
                if constexpr (O > 0) loadRun<O>(rowAt(m.at(k), rs, j), c);
                else loadOuts(rowAt(m.at(k), rs, j), outs, c);
            }
            const V xj = XOne ? xs[j] : V(xk[j]);
            QEL_UNROLL for (int r = 0; r < R; ++r) acc[r] = sumStep<I>(j, acc[r], simd::mulFirst(c[r], xj));
        });
        if constexpr (O > 0) storeRun<O, S>(d.at(k), acc);
        else storeOuts<S>(d.at(k), outs, acc);
    }
}

// The last c < K outputs of a group, c known only at run time.
template <int K, class V, class At, int n = 1>
[[gnu::always_inline]] inline void storeLast(const V* in, int c, At at) {
    if constexpr (n + 1 >= K) storeLanes<n>(in, at);
    else if (c == n) storeLanes<n>(in, at);
    else storeLast<K, V, At, n + 1>(in, c, at);
}

// The in-lane shuffles of one 16-byte register or of both halves of an
// AVX2 register at once.
template <int imm>
inline __m128 shuf(__m128 a, __m128 b) {
    return _mm_shuffle_ps(a, b, imm);
}
inline __m128 unpackLo(__m128 a, __m128 b) { return _mm_unpacklo_ps(a, b); }
inline __m128 unpackHi(__m128 a, __m128 b) { return _mm_unpackhi_ps(a, b); }
#if defined(__AVX2__)
template <int imm>
inline __m256 shuf(__m256 a, __m256 b) {
    return _mm256_shuffle_ps(a, b, imm);
}
inline __m256 unpackLo(__m256 a, __m256 b) { return _mm256_unpacklo_ps(a, b); }
inline __m256 unpackHi(__m256 a, __m256 b) { return _mm256_unpackhi_ps(a, b); }
#endif

// Twelve floats a0 a1 a2 b0 | b1 b2 c0 c1 | c2 d0 d1 d2 as a0 b0 c0 d0, a1
// b1 c1 d1 and a2 b2 c2 d2 (in each half of an AVX2 register).
template <class R, class V>
inline void deinterleave3(R r0, R r1, R r2, V* out) {
    const R c = shuf<_MM_SHUFFLE(2, 1, 3, 2)>(r1, r2);  // c0 c1 d0 d1
    const R a = shuf<_MM_SHUFFLE(1, 0, 2, 1)>(r0, r1);  // a1 a2 b1 b2
    out[0] = V{shuf<_MM_SHUFFLE(2, 0, 3, 0)>(r0, c)};
    out[1] = V{shuf<_MM_SHUFFLE(3, 1, 2, 0)>(a, c)};
    out[2] = V{shuf<_MM_SHUFFLE(3, 0, 3, 1)>(a, r2)};
}

// The inverse: three lanes registers of four objects as their twelve
// floats in memory order, in r[0..2] (in each half of an AVX2 register).
template <class R>
inline void interleave3(R x0, R x1, R x2, R (&r)[3]) {
    const R lo = unpackLo(x0, x1), hi = unpackHi(x0, x1);
    const R ab = shuf<_MM_SHUFFLE(1, 1, 0, 0)>(x2, x0);  // a2 a2 b0 b0
    const R bb = shuf<_MM_SHUFFLE(1, 1, 3, 3)>(lo, x2);  // b1 b1 b2 b2
    const R cd = shuf<_MM_SHUFFLE(3, 2, 3, 2)>(x2, hi);  // c2 d2 d0 d1
    r[0] = shuf<_MM_SHUFFLE(2, 0, 1, 0)>(lo, ab);
    r[1] = shuf<_MM_SHUFFLE(1, 0, 2, 0)>(bb, hi);
    r[2] = shuf<_MM_SHUFFLE(1, 3, 2, 0)>(cd, cd);
}

// 32f matrices of I = 2 or 3 columns (2 x 2, 3 x 2, 2 x 3), outputs and
// (for an array) vectors that each follow the one before: four
// objects' elements in memory order by whole loads, each times its x(j),
// output n of the four (object n / O, row n % O) the sum of products n I ..
// n I + I - 1, which shuffles take apart into first, second and third
// terms; the outputs stored four at once. Returns the objects done.
template <int I, int O, bool XOne, Store S>
inline int packedRows(const float* m, const float* x, float* d, int count) {
    using F = simd::Vec<float, simd::Sse>;
    constexpr int R = O * I;  // registers of four objects' elements
    const F zero(0.0f);
    F xo[3] = {};  // one vector: element e of an object takes x(e % I)
    if constexpr (XOne && I == 2) {
        xo[0] = F{_mm_castpd_ps(_mm_set1_pd(floatPairWord(x)))};  // x0 x1 x0 x1
    } else if constexpr (XOne) {
        const __m128 t = loadN<3, F>(x).v;
        xo[0] = F{_mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 2, 1, 0))};  // x0 x1 x2 x0
        xo[1] = F{_mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 0, 2, 1))};  // x1 x2 x0 x1
        xo[2] = F{_mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 1, 0, 2))};  // x2 x0 x1 x2
    }
    int k = 0;
    QEL_EACH_GROUP for (; k + 4 <= count; k += 4) {
        F xl[R];
        if constexpr (XOne) {
            QEL_UNROLL for (int r = 0; r < R; ++r) xl[r] = xo[I == 2 ? 0 : r % 3];
        } else if constexpr (I == 3) {  // 2 x 3: x(e % 3) of object e / 6 for element e of the four
            static_assert(O == 2);
            const __m128 a = _mm_loadu_ps(x + 3 * k), b = _mm_loadu_ps(x + 3 * k + 4), c = _mm_loadu_ps(x + 3 * k + 8);
            const __m128 u = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 3, 3));  // a3 a3 b0 b1
            const __m128 w = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 0, 3, 2));  // b2 b3 c0 c0
            xl[0] = F{_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 2, 1, 0))};        // a0 a1 a2 a0
            xl[1] = F{_mm_shuffle_ps(a, u, _MM_SHUFFLE(2, 0, 2, 1))};        // a1 a2 a3 b0
            xl[2] = F{_mm_shuffle_ps(u, u, _MM_SHUFFLE(3, 2, 0, 3))};        // b1 a3 b0 b1
            xl[3] = F{_mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 2, 1, 0))};        // b2 b3 c0 b2
            xl[4] = F{_mm_shuffle_ps(w, c, _MM_SHUFFLE(2, 1, 2, 1))};        // b3 c0 c1 c2
            xl[5] = F{_mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 2, 1, 3))};        // c3 c1 c2 c3
        } else {  // register r holds rows 2r and 2r + 1, of objects 2r / O and (2r + 1) / O
            static_assert(O <= 3);  // where those differ, the first is even: the vectors of one load
            const __m128 v[2] = {_mm_loadu_ps(x + 2 * k), _mm_loadu_ps(x + 2 * k + 4)};
            unrolled<R>([&](int r) __attribute__((always_inline)) {
                const int a = 2 * r / O, b = (2 * r + 1) / O;
                if (a != b) xl[r] = F{v[a / 2]};
                else xl[r] = F{a % 2 ? _mm_movehl_ps(v[a / 2], v[a / 2]) : _mm_movelh_ps(v[a / 2], v[a / 2])};
            });
        }
        F p[R];
        QEL_UNROLL for (int r = 0; r < R; ++r) p[r] = simd::mulFirst(F::load(m + 4 * (O * I * k / 4 + r)), xl[r]);
        QEL_UNROLL for (int q = 0; q < O; ++q) {
            F t[I];
            if constexpr (I == 2) {
                t[0] = F{_mm_shuffle_ps(p[2 * q].v, p[2 * q + 1].v, _MM_SHUFFLE(2, 0, 2, 0))};
                t[1] = F{_mm_shuffle_ps(p[2 * q].v, p[2 * q + 1].v, _MM_SHUFFLE(3, 1, 3, 1))};
            } else {
                deinterleave3(p[3 * q].v, p[3 * q + 1].v, p[3 * q + 2].v, t);
            }
            F s = zero;
            QEL_UNROLL for (int j = 0; j < I; ++j) s = simd::addFirst(s, t[j]);
            storeN<4, S>(d + O * k + 4 * q, s);
        }
    }
    return k;
}
#if defined(__AVX2__)
// The same eight objects a step, two matrices a register: the shuffles keep
// to each 16-byte half, so the pairs of outputs come out as objects k,
// k + 2, k + 1, k + 3 and one permute puts them back in order.
template <bool XOne, Store S>
inline int packed2x2Avx2(const float* m, const float* x, float* d, int count) {
    using F = simd::Vec<float, simd::Avx2>;
    const F zero(0.0f);
    F xo{};
    if constexpr (XOne) xo = F{_mm256_castpd_ps(_mm256_set1_pd(floatPairWord(x)))};
    int k = 0;
    QEL_EACH_GROUP for (; k + 8 <= count; k += 8) {
        F xl[4];
        if constexpr (XOne) {
            xl[0] = xl[1] = xl[2] = xl[3] = xo;
        } else {  // the vectors of objects k + 2q and k + 2q + 1 side by side twice
            QEL_UNROLL for (int h = 0; h < 2; ++h) {
                const __m256d v = _mm256_castps_pd(_mm256_loadu_ps(x + 2 * k + 8 * h));
                xl[2 * h] = F{_mm256_castpd_ps(_mm256_permute4x64_pd(v, _MM_SHUFFLE(1, 1, 0, 0)))};
                xl[2 * h + 1] = F{_mm256_castpd_ps(_mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 2, 2)))};
            }
        }
        F p[4];
        QEL_UNROLL for (int q = 0; q < 4; ++q) p[q] = simd::mulFirst(F::load(m + 4 * k + 8 * q), xl[q]);
        QEL_UNROLL for (int h = 0; h < 2; ++h) {
            const F first{_mm256_shuffle_ps(p[2 * h].v, p[2 * h + 1].v, _MM_SHUFFLE(2, 0, 2, 0))};
            const F second{_mm256_shuffle_ps(p[2 * h].v, p[2 * h + 1].v, _MM_SHUFFLE(3, 1, 3, 1))};
            const __m256d s = _mm256_castps_pd(simd::addFirst(simd::addFirst(zero, first), second).v);
            storeN<8, S>(d + 2 * k + 8 * h, F{_mm256_castpd_ps(_mm256_permute4x64_pd(s, _MM_SHUFFLE(3, 1, 2, 0)))});
        }
    }
    return k;
}

// Four floats at lo and four at hi as the halves of one register.
inline __m256 loadHalves(const float* lo, const float* hi) {
    return sd::halves(_mm_loadu_ps(lo), _mm_loadu_ps(hi));
}

// Matrices of two columns, outputs and (for an array) vectors that each
// follow the one before, at AVX2: a register holds S = 2 (64f) or 4 (32f)
// outputs' two products in memory order, by whole loads of a group of
// 2 S objects, each times its object's vector; the in-lane shuffles of two
// registers part them into the first and second terms of outputs in the
// order n, n + 2, n + 1, n + 3 (by 64-bit quarters), summed from +0, and one
// permute puts them back in order. Returns the objects done.
template <int t, int S, class F>
inline F fromSlot(F a, F b) {  // a's slots below t, b's from t on
    constexpr int imm = ((1 << 2 * S) - 1) & ~((1 << 2 * t) - 1);
    if constexpr (sizeof(typename F::Elem) == 8) return F{_mm256_blend_pd(a.v, b.v, imm)};
    else return F{_mm256_blend_ps(a.v, b.v, imm)};
}
template <class F>
inline F pairInEverySlot(const typename F::Elem* p) {
    if constexpr (sizeof(typename F::Elem) == 8) return F{_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p))};
    else return F{_mm256_castpd_ps(_mm256_set1_pd(floatPairWord(p)))};
}
// The vectors of the objects of outputs S r .. S r + S - 1 of a group.
template <int O, int S, int r, class F>
inline F vectorsOf(const typename F::Elem* xk) {
    F xl = pairInEverySlot<F>(xk + 2 * (S * r / O));
    [&]<int... t>(std::integer_sequence<int, t...>) __attribute__((always_inline)) {
        ([&] {
            constexpr int o = (S * r + t + 1) / O;
            if constexpr (o != (S * r + t) / O) xl = fromSlot<t + 1, S>(xl, pairInEverySlot<F>(xk + 2 * o));
        }(), ...);
    }(std::make_integer_sequence<int, S - 1>{});
    return xl;
}
template <class T, int O, bool XOne, Store St>
inline int packedPairs(const T* m, const T* x, T* d, int count) {
    using F = simd::Vec<T, simd::Avx2>;
    constexpr int G = F::kCount, S = G / 2;
    const F zero(T(0));
    const F xo = XOne ? pairInEverySlot<F>(x) : zero;
    int k = 0;
    QEL_EACH_GROUP for (; k + G <= count; k += G) {
        const T* mk = m + 2 * O * k;
        F p[2 * O];
        [&]<int... r>(std::integer_sequence<int, r...>) __attribute__((always_inline)) {
            ((p[r] = simd::mulFirst(F::load(mk + G * r), XOne ? xo : vectorsOf<O, S, r, F>(x + 2 * k))), ...);
        }(std::make_integer_sequence<int, 2 * O>{});
        QEL_UNROLL for (int q = 0; q < O; ++q) {
            F first, second;
            if constexpr (sizeof(T) == 8) {
                first = F{_mm256_unpacklo_pd(p[2 * q].v, p[2 * q + 1].v)};
                second = F{_mm256_unpackhi_pd(p[2 * q].v, p[2 * q + 1].v)};
            } else {
                first = F{_mm256_shuffle_ps(p[2 * q].v, p[2 * q + 1].v, _MM_SHUFFLE(2, 0, 2, 0))};
                second = F{_mm256_shuffle_ps(p[2 * q].v, p[2 * q + 1].v, _MM_SHUFFLE(3, 1, 3, 1))};
            }
            const F s = simd::addFirst(simd::addFirst(zero, first), second);
            const __m256d sd = [&] {
                if constexpr (sizeof(T) == 8) return s.v;
                else return _mm256_castps_pd(s.v);
            }();
            const __m256d r = _mm256_permute4x64_pd(sd, _MM_SHUFFLE(3, 1, 2, 0));
            if constexpr (sizeof(T) == 8) storeN<G, St>(d + O * k + G * q, F{r});
            else storeN<G, St>(d + O * k + G * q, F{_mm256_castpd_ps(r)});
        }
    }
    return k;
}

// Matrices of four columns, outputs and (for an array) vectors that each
// follow the one before, at AVX2: a block of G = 8 (32f) or 4 (64f)
// outputs, each row's four products in one register (32f: rows n and
// n + 4 as halves) times its object's vector, a register transpose to the
// four terms of the G outputs in order, summed from +0. Returns the
// objects done (groups of G objects, O blocks each).
template <class T, int O, bool XOne, Store S>
inline int packedQuads(const T* m, const T* x, T* d, int count) {
    using F = simd::Vec<T, simd::Avx2>;
    constexpr int G = F::kCount;
    const F zero(T(0));
    auto rowPair = [](const T* lo, const T* hi) {
        if constexpr (sizeof(T) == 8) return F::load(lo);
        else return F{loadHalves(lo, hi)};
    };
    const F xo = XOne ? rowPair(x, x) : zero;
    int k = 0;
    QEL_EACH_GROUP for (; k + G <= count; k += G) {
        const T* mk = m + 4 * O * k;
        const T* xk = x + 4 * k;
        QEL_UNROLL for (int b = 0; b < O; ++b) {
            F p[4];
            QEL_UNROLL for (int j = 0; j < 4; ++j) {
                const int n = G * b + j;  // the row of register j (32f: and n + 4)
                const F xl = XOne ? xo : rowPair(xk + 4 * (n / O), xk + 4 * ((n + 4) / O));
                p[j] = simd::mulFirst(rowPair(mk + 4 * n, mk + 4 * (n + 4)), xl);
            }
            if constexpr (sizeof(T) == 8) {
                simd::transpose(p);
            } else {
                __m256 r[4] = {p[0].v, p[1].v, p[2].v, p[3].v};
                sd::transposeHalves(r);
                for (int j = 0; j < 4; ++j) p[j] = F{r[j]};
            }
            F s = zero;
            QEL_UNROLL for (int j = 0; j < 4; ++j) s = sumStep<4>(j, s, p[j]);
            storeN<G, S>(d + O * k + G * b, s);
        }
    }
    return k;
}
#endif

// The lanes kernel: matrix rows run along the inner index. O outputs, or
// with O = 0 the outs given, each group's outputs all formed before the
// first is stored. Streaming (S, outputs back to back): a group's outputs
// through a first-level buffer by the same transposes, then out 16 bytes
// a store.
template <class T, class W, int I, int O, bool Listed, bool XOne, Store S = Store::Cached>
void lanes(Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d, int outs,
           int count) {
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount;
    constexpr int K = 16 / int(sizeof(T));  // outputs per lane transpose
    V xs[I];
    if constexpr (XOne) {
        const T* x0 = x.at(0);
        QEL_UNROLL for (int j = 0; j < I; ++j) xs[j] = V(x0[j]);
    }
    auto output = [&](int k, int i, const V (&xl)[I]) __attribute__((always_inline)) {
        V a[I];
        loadLanes<I>([&](int l) { return rowAt(m.at(k + l), rs, i); }, a);
        V s = simd::zero<T, W>();
        QEL_UNROLL for (int j = 0; j < I; ++j) s = sumStep<I>(j, s, simd::mulFirst(a[j], xl[j]));
        return s;
    };
    int k = 0;
    if constexpr (std::is_same_v<T, float> && I == 2 && O == 2) {
        constexpr Off e = sizeof(float);
        bool packed = false;
        if constexpr (!Listed) packed = rs == 2 * e && m.step == 4 * e && d.step == 2 * e && (XOne || x.step == 2 * e);
#if defined(__AVX2__)
        if constexpr (std::is_same_v<W, simd::Avx2>) {  // the 16-byte lanes past the packed steps
            if constexpr (!Listed)
                if (packed) k = packed2x2Avx2<XOne, S>(m.base, x.base, d.base, count);
            return lanes<T, simd::Sse, I, O, Listed, XOne, S>(m.from(k), rs, XOne ? x : x.from(k), d.from(k), outs,
                                                           count - k);
        }
#endif
        if constexpr (!Listed)
            if (packed) k = packedRows<2, 2, XOne, S>(m.base, x.base, d.base, count);
    }
    if constexpr (std::is_same_v<T, float> && std::is_same_v<W, simd::Sse> && !Listed &&
                  ((I == 2 && O == 3) || (I == 3 && O == 2))) {
        constexpr Off e = sizeof(float);
        if (rs == I * e && m.step == O * I * e && d.step == O * e && (XOne || x.step == I * e))
            k = packedRows<I, O, XOne, S>(m.base, x.base, d.base, count);
    }
#if defined(__AVX2__)
    // (not 32f 2 x 2, which has its own, nor one output of rows of four, nor
    // 64f 2 x 4, measured no faster than the lanes)
    constexpr bool packedShape = (I == 2 && !(std::is_same_v<T, float> && O == 2)) ||
                                 (I == 4 && O != 1 && !(std::is_same_v<T, double> && O == 2));
    if constexpr (packedShape && std::is_same_v<W, simd::Avx2>) {
        constexpr Off e = sizeof(T);
        constexpr int first = I == 2 ? 6 : 4;  // the output counts of class 0 start here
        auto packed = [&]<int P>(const T* mb, const T* xb, T* db) __attribute__((always_inline)) {
            if constexpr (I == 2) return packedPairs<T, P, XOne, S>(mb, xb, db, count);
            else return packedQuads<T, P, XOne, S>(mb, xb, db, count);
        };
        if constexpr (!Listed) {
            if (rs == I * e && m.step == I * outs * e && d.step == outs * e && (XOne || x.step == I * e)) {
                if constexpr (O > 0) {
                    k = packed.template operator()<O>(m.base, x.base, d.base);
                } else {
                    [&]<int... P>(std::integer_sequence<int, P...>) {
                        ((outs == P + first ? void(k = packed.template operator()<P + first>(m.base, x.base, d.base))
                                            : void()),
                         ...);
                    }(std::make_integer_sequence<int, kShapedMax + 1 - first>{});
                }
            }
        }
        // 64f four outputs of rows of two, three of rows of four: the rest in 16-byte lanes
        if constexpr (std::is_same_v<T, double> && O == (I == 2 ? 4 : 3))
            return lanes<T, simd::Sse, I, O, Listed, XOne, S>(m.from(k), rs, XOne ? x : x.from(k), d.from(k), outs,
                                                               count - k);
    }
#endif
    QEL_EACH_GROUP for (; k + L <= count; k += L) {
        V xl[I];
        if constexpr (XOne) {
            QEL_UNROLL for (int j = 0; j < I; ++j) xl[j] = xs[j];
        } else {
            loadLanes<I>([&](int l) { return x.at(k + l); }, xl);
        }
        [[maybe_unused]] alignas(32) T held[S == Store::Streaming ? L * (O > 0 ? O : kShapedMax) : 1];
        if constexpr (O > 0) {
            V acc[O];
            unrolled<O>([&](int i) __attribute__((always_inline)) { acc[i] = output(k, i, xl); });
            if constexpr (S == Store::Streaming) {
                storeLanes<O>(acc, [&](int l) { return held + l * O; });
                qel::copyAs<S, L * O>(d.at(k), held);
            } else {
                storeLanes<O>(acc, [&](int l) { return d.at(k + l); });
            }
        } else {
            V acc[kShapedMax];
            QEL_EACH_GROUP for (int i = 0; i < outs; ++i) acc[i] = output(k, i, xl);
            auto out = [&](int l) {
                if constexpr (S == Store::Streaming) return held + l * outs;
                else return d.at(k + l);
            };
            int i = 0;
            for (; i + K <= outs; i += K) storeLanes<K>(acc + i, [&](int l) { return out(l) + i; });
            if (i < outs) storeLast<K>(acc + i, outs - i, [&](int l) { return out(l) + i; });
            if constexpr (S == Store::Streaming) copyAs<S>(d.at(k), held, L * outs);
        }
    }
    const int no = O > 0 ? O : outs;
    QEL_EACH_GROUP for (; k < count; ++k) {
        const T* mk = m.at(k);
        const T* xk = x.at(XOne ? 0 : k);
        T out[O > 0 ? O : kShapedMax];
        for (int i = 0; i < no; ++i) out[i] = rowSum<T, I>(rowAt(mk, rs, i), xk);
        T* dk = d.at(k);
        for (int i = 0; i < no; ++i) storeOne<S>(dk + i, out[i]);
    }
}

// Rows of n = 2 or 3 floats of four objects that follow one another (p,
// p + n, ...), into n registers of lanes and back: whole loads and stores
// and a few shuffles where a transpose would take a part load per object.
template <int n>
inline void loadPacked(const float* p, simd::Vec<float, simd::Sse>* out) {
    using F = simd::Vec<float, simd::Sse>;
    const __m128 r0 = _mm_loadu_ps(p), r1 = _mm_loadu_ps(p + 4);
    if constexpr (n == 2) {
        out[0] = F{_mm_shuffle_ps(r0, r1, _MM_SHUFFLE(2, 0, 2, 0))};
        out[1] = F{_mm_shuffle_ps(r0, r1, _MM_SHUFFLE(3, 1, 3, 1))};
    } else {
        deinterleave3(r0, r1, _mm_loadu_ps(p + 8), out);
    }
}
template <int n>
inline void storePacked(float* p, const simd::Vec<float, simd::Sse>* in) {
    if constexpr (n == 2) {  // a0 a1 b0 b1 | c0 c1 d0 d1
        _mm_storeu_ps(p, _mm_unpacklo_ps(in[0].v, in[1].v));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(in[0].v, in[1].v));
    } else {
        __m128 r[3];
        interleave3(in[0].v, in[1].v, in[2].v, r);
        for (int c = 0; c < 3; ++c) _mm_storeu_ps(p + 4 * c, r[c]);
    }
}

#if defined(__AVX2__)
// The same for eight objects of rows of two: the shuffles work within each
// 16-byte half, and storePacked puts back the objects loadPacked took.
template <int n>
    requires(n == 2)
inline void loadPacked(const float* p, simd::Vec<float, simd::Avx2>* out) {
    using F = simd::Vec<float, simd::Avx2>;
    const __m256 r0 = _mm256_loadu_ps(p), r1 = _mm256_loadu_ps(p + 8);
    out[0] = F{_mm256_shuffle_ps(r0, r1, _MM_SHUFFLE(2, 0, 2, 0))};
    out[1] = F{_mm256_shuffle_ps(r0, r1, _MM_SHUFFLE(3, 1, 3, 1))};
}
template <int n>
    requires(n == 2)
inline void storePacked(float* p, const simd::Vec<float, simd::Avx2>* in) {
    _mm256_storeu_ps(p, _mm256_unpacklo_ps(in[0].v, in[1].v));
    _mm256_storeu_ps(p + 8, _mm256_unpackhi_ps(in[0].v, in[1].v));
}
#endif

#if defined(__AVX2__)
// Eight objects of rows of n = 2 or 3 floats that follow one another, the
// first four in the low halves and the last four in the high halves, so
// that the SSE shuffles serve both halves at once; and back.
template <int n>
inline void loadPacked8(const float* p, simd::Vec<float, simd::Avx2>* out) {
    using F = simd::Vec<float, simd::Avx2>;
    if constexpr (n == 2) {
        const __m256 r0 = loadHalves(p, p + 8), r1 = loadHalves(p + 4, p + 12);
        out[0] = F{_mm256_shuffle_ps(r0, r1, _MM_SHUFFLE(2, 0, 2, 0))};
        out[1] = F{_mm256_shuffle_ps(r0, r1, _MM_SHUFFLE(3, 1, 3, 1))};
    } else {
        deinterleave3(loadHalves(p, p + 12), loadHalves(p + 4, p + 16), loadHalves(p + 8, p + 20), out);
    }
}
inline void storeHalves(float* lo, float* hi, __m256 r) {
    _mm_storeu_ps(lo, _mm256_castps256_ps128(r));
    _mm_storeu_ps(hi, _mm256_extractf128_ps(r, 1));
}
template <int n>
inline void storePacked8(float* p, const simd::Vec<float, simd::Avx2>* in) {
    if constexpr (n == 2) {
        storeHalves(p, p + 8, _mm256_unpacklo_ps(in[0].v, in[1].v));
        storeHalves(p + 4, p + 12, _mm256_unpackhi_ps(in[0].v, in[1].v));
    } else {
        __m256 r[3];
        interleave3(in[0].v, in[1].v, in[2].v, r);
        for (int c = 0; c < 3; ++c) storeHalves(p + 4 * c, p + 12 + 4 * c, r[c]);
    }
}
#endif

// One matrix for every vector, one object per lane (32f mva, tva of two or
// three outputs and inner size): tab's coefficients broadcast, the vectors
// brought into lanes and the outputs back, by whole loads and shuffles
// where the strided operands' objects follow one another, by a register
// transpose otherwise; the last count % lanes objects one by one. Each sum
// runs from +0 in the loop's operand order, or with FromFirst from the
// first product, left to right (the trees of order 3).
template <class W, int I, int O, bool Listed, bool FromFirst = false>
void heldLanes(const float* tab, Objects<const float, Listed> x, Objects<float, Listed> d, int, int count) {
    using V = simd::Vec<float, W>;
    constexpr int L = V::kCount;
    // held apart from tab, which the compiler cannot tell from the outputs
    float a[O][I];
    V av[O][I];
    QEL_UNROLL for (int i = 0; i < O; ++i)
        QEL_UNROLL for (int j = 0; j < I; ++j) av[i][j] = V(a[i][j] = tab[kShapedMax * j + i]);
    auto sum = [&](auto xj, int i) __attribute__((always_inline)) {
        using S = decltype(xj(0));
        auto coef = [&](int j) {
            if constexpr (std::is_same_v<S, V>) return av[i][j];
            else return a[i][j];
        };
        if constexpr (FromFirst) {
            S s = simd::mulFirst(coef(0), xj(0));
            QEL_UNROLL for (int j = 1; j < I; ++j) s = simd::addFirst(s, simd::mulFirst(coef(j), xj(j)));
            return s;
        } else {
            S s = S(0.0f);
            QEL_UNROLL for (int j = 0; j < I; ++j) s = sumStep<I>(j, s, simd::mulFirst(coef(j), xj(j)));
            return s;
        }
    };
    // AVX2 past 2 x 2: packed objects only, four in each 16-byte half; the
    // rest in 16-byte lanes, where the AVX2 register transposes were slower
    constexpr bool byHalves = L == 8 && !(I == 2 && O == 2);
    auto groups = [&]<bool Packed>(std::bool_constant<Packed>) __attribute__((always_inline)) {
        int k = 0;
        QEL_EACH_GROUP for (; k + L <= count; k += L) {
            V xl[I], acc[O];
            if constexpr (byHalves) loadPacked8<I>(x.at(k), xl);
            else if constexpr (Packed) loadPacked<I>(x.at(k), xl);
            else loadLanes<I>([&](int l) { return x.at(k + l); }, xl);
            unrolled<O>([&](int i) __attribute__((always_inline)) {
                acc[i] = sum([&](int j) { return xl[j]; }, i);
            });
            if constexpr (byHalves) storePacked8<O>(d.at(k), acc);
            else if constexpr (Packed) storePacked<O>(d.at(k), acc);
            else storeLanes<O>(acc, [&](int l) { return d.at(k + l); });
        }
        return k;
    };
    int k = 0;
    bool packed = false;
    if constexpr (!Listed) packed = x.step == I * Off(sizeof(float)) && d.step == O * Off(sizeof(float));
    if constexpr (byHalves) {
        if (packed) k = groups(std::true_type{});
        return heldLanes<simd::Sse, I, O, Listed, FromFirst>(tab, x.from(k), d.from(k), 0, count - k);
    } else {
        k = packed ? groups(std::true_type{}) : groups(std::false_type{});
    }
    QEL_EACH_GROUP for (; k < count; ++k) {
        const float* xk = x.at(k);
        float out[O];
        QEL_UNROLL for (int i = 0; i < O; ++i) out[i] = sum([&](int j) { return xk[j]; }, i);
        float* dk = d.at(k);
        QEL_UNROLL for (int i = 0; i < O; ++i) dk[i] = out[i];
    }
}

// One object at a time (mav, mava): each row of the matrix times the
// vector, held as a row in registers, the products of a block of rows
// turned into lanes (output r of the block in lane r) by a register
// transpose, and each lane summed in its output's order: from +0 in the
// loop's operand order (Tree::None) or by the tree Tr of order I. 64f
// takes blocks of four rows at AVX2 (halvesBlock), two objects at a time
// where the last block has two rows, then blocks of two and one in 16-byte
// registers, so that no block carries empty rows past one; 32f blocks of
// four rows (a block's outputs then all sit on one side of output 4, where
// a tree of order 5 changes), the last one short, two objects a register
// at AVX2 (floatPairs). No lane transpose of the inputs, no rebroadcast of
// a shared vector.
template <class T, int I>
struct ProductRow {  // a row of I elements (the vector, or a row's products) in registers of V
    template <class V>
    static constexpr int kChunks = (I + V::kCount - 1) / V::kCount;
    template <class V>
    [[gnu::always_inline]] static void load(const T* p, V* r) {
        constexpr int L = V::kCount;
        sd::eachChunk<I, L>([&]<int c0, int n>() { r[c0 / L] = n == L ? V::load(p + c0) : loadN<n, V>(p + c0); });
    }
};

// R outputs, R at most V's lanes, in one register of V: output r the row
// row(r) of I elements times the vector xv(r) in registers of V, summed as
// output i0 + r of its matrix.
template <class V, int I, int R, Tree Tr, class Row, class X>
[[gnu::always_inline]] inline V productBlock(Row row, X xv, int i0) {
    using T = typename V::Elem;
    constexpr int L = V::kCount, C = ProductRow<T, I>::template kChunks<V>;
    V t[C][L];
    unrolled<L>([&](int r) __attribute__((always_inline)) {
        if (r < R) {
            V a[C];
            ProductRow<T, I>::load(row(r), a);
            const V* x = xv(r);
            QEL_UNROLL for (int c = 0; c < C; ++c) t[c][r] = simd::mulFirst(a[c], x[c]);
        } else {
            QEL_UNROLL for (int c = 0; c < C; ++c) t[c][r] = V(T(0));
        }
    });
    QEL_UNROLL for (int c = 0; c < C; ++c) simd::transpose(t[c]);
    V p[I];
    QEL_UNROLL for (int j = 0; j < I; ++j) p[j] = t[j / L][j % L];
    return blockSum<Tr>(p, i0);
}
// Outputs r0 .. r0 + R - 1 of matrix mk times the vector xv.
template <class V, int I, int R, Tree Tr, class T>
[[gnu::always_inline]] inline V productBlock(const T* mk, Off rs, int r0, const V* xv) {
    return productBlock<V, I, R, Tr>([&](int r) { return rowAt(mk, rs, r0 + r); }, [&](int) { return xv; }, r0);
}

#if defined(__AVX2__)
// 64f blocks of four rows at AVX2 by halves: rows 0 and 2 of the block in
// the halves of one register and rows 1 and 3 in another, two columns a
// register, so that the in-lane unpacks of their products give each
// column's four terms in order without a lane-crossing shuffle (the halves
// are joined at the load); a last odd column by its four elements. lo and
// hi: the vectors of rows 0, 1 and of rows 2, 3.
template <int I>
struct HalvesX {
    __m256d v[(I + 1) / 2];
    HalvesX() = default;
    HalvesX(const double* lo, const double* hi) {
        QEL_UNROLL for (int q = 0; q < I / 2; ++q) v[q] = sd::halves(_mm_loadu_pd(lo + 2 * q), _mm_loadu_pd(hi + 2 * q));
        if constexpr (I % 2) v[I / 2] = sd::halves(_mm_loaddup_pd(lo + I - 1), _mm_loaddup_pd(hi + I - 1));
    }
};
template <int I, Tree Tr, int R = 4, class Row>
[[gnu::always_inline]] inline simd::Vec<double, simd::Avx2> halvesBlock(Row row, const HalvesX<I>& x, int i0) {
    using V = simd::Vec<double, simd::Avx2>;
    static_assert(R == 3 || R == 4);  // R = 3: the fourth row zero
    auto fourth = [&](int c, auto load) __attribute__((always_inline)) {
        if constexpr (R == 4) return load(row(3) + c);
        else return _mm_setzero_pd();
    };
    V t[I];
    QEL_UNROLL for (int q = 0; q < I / 2; ++q) {
        const V a{sd::halves(_mm_loadu_pd(row(0) + 2 * q), _mm_loadu_pd(row(2) + 2 * q))};
        const V b{sd::halves(_mm_loadu_pd(row(1) + 2 * q), fourth(2 * q, [](const double* p) { return _mm_loadu_pd(p); }))};
        const V pa = simd::mulFirst(a, V{x.v[q]}), pb = simd::mulFirst(b, V{x.v[q]});
        t[2 * q] = V{_mm256_unpacklo_pd(pa.v, pb.v)};
        t[2 * q + 1] = V{_mm256_unpackhi_pd(pa.v, pb.v)};
    }
    if constexpr (I % 2) {
        constexpr int c = I - 1;
        const V a{sd::halves(_mm_loadh_pd(_mm_load_sd(row(0) + c), row(1) + c),
                             R == 4 ? _mm_loadh_pd(_mm_load_sd(row(2) + c), row(3) + c) : _mm_load_sd(row(2) + c))};
        t[c] = simd::mulFirst(a, V{x.v[I / 2]});
    }
    return blockSum<Tr>(t, i0);
}
#endif

#if defined(__AVX2__)
// 32f at AVX2: two objects at a time, the first's block of four rows in the
// low halves and the second's in the high halves, so that one transpose of
// both halves serves both (the halves joined at the load). x0, x1: their
// vectors in registers of both halves.
template <int I, int R, Tree Tr, class Row>
[[gnu::always_inline]] inline simd::Vec<float, simd::Avx2> floatPairBlock(Row row, const __m256* xv, int i0) {
    using V = simd::Vec<float, simd::Avx2>;
    constexpr int C = (I + 3) / 4;
    __m256 t[C][4];
    unrolled<4>([&](int r) __attribute__((always_inline)) {
        if (r < R) {
            sd::eachChunk<I, 4>([&]<int c0, int n>() {
                const __m256 a = sd::halves(sd::loadPart<n>(row(0, r) + c0), sd::loadPart<n>(row(1, r) + c0));
                t[c0 / 4][r] = simd::mulFirst(V{a}, V{xv[c0 / 4]}).v;
            });
        } else {
            QEL_UNROLL for (int c = 0; c < C; ++c) t[c][r] = _mm256_setzero_ps();
        }
    });
    QEL_UNROLL for (int c = 0; c < C; ++c) sd::transposeHalves(t[c]);
    V p[I];
    QEL_UNROLL for (int j = 0; j < I; ++j) p[j] = V{t[j / 4][j % 4]};
    return blockSum<Tr>(p, i0);
}
template <int I, bool Listed, bool XOne, int O, Tree Tr, Store S>
inline int floatPairs(Objects<const float, Listed> m, Off rs, Objects<const float, Listed> x,
                      Objects<float, Listed> d, int count) {
    constexpr int C = (I + 3) / 4, B = (O + 3) / 4;
    auto xRegs = [](const float* x0, const float* x1, __m256* out) __attribute__((always_inline)) {
        sd::eachChunk<I, 4>([&]<int c0, int n>() {
            out[c0 / 4] = sd::halves(sd::loadPart<n>(x0 + c0), sd::loadPart<n>(x1 + c0));
        });
    };
    __m256 xs[C];
    if constexpr (XOne) xRegs(x.at(0), x.at(0), xs);
    int k = 0;
    QEL_EACH_GROUP for (; k + 2 <= count; k += 2) {
        const float* mk[2] = {m.at(k), m.at(k + 1)};
        __m256 xv[C];
        if constexpr (XOne) {
            QEL_UNROLL for (int c = 0; c < C; ++c) xv[c] = xs[c];
        } else {
            xRegs(x.at(k), x.at(k + 1), xv);
        }
        simd::Vec<float, simd::Avx2> s[B];
        unrolled<B>([&](int b) __attribute__((always_inline)) {
            constexpr int last = O - (B - 1) * 4;
            auto row = [&](int o, int r) { return rowAt(mk[o], rs, b * 4 + r); };
            if (b < B - 1) s[b] = floatPairBlock<I, 4, Tr>(row, xv, b * 4);
            else s[b] = floatPairBlock<I, last, Tr>(row, xv, b * 4);
        });
        float* dk[2] = {d.at(k), d.at(k + 1)};
        unrolled<B>([&](int b) __attribute__((always_inline)) {
            constexpr int last = O - (B - 1) * 4;
            const __m128 lo = _mm256_castps256_ps128(s[b].v), hi = _mm256_extractf128_ps(s[b].v, 1);
            if (b < B - 1) {
                storePartAs<4, S>(dk[0] + 4 * b, lo);
                storePartAs<4, S>(dk[1] + 4 * b, hi);
            } else {
                storePartAs<last, S>(dk[0] + 4 * b, lo);
                storePartAs<last, S>(dk[1] + 4 * b, hi);
            }
        });
    }
    return k;
}
#endif

template <class T, class W, int I, int O, Tree Tr, bool Listed, bool XOne, Store S = Store::Cached>
void products(Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d, int,
              int count) {
    using N = simd::Vec<T, simd::Sse>;  // the 16-byte blocks
    using V = std::conditional_t<sizeof(T) == 8, simd::Vec<T, W>, N>;  // the full blocks
    using Row = ProductRow<T, I>;
    constexpr int L = V::kCount, CV = Row::template kChunks<V>, CN = Row::template kChunks<N>;
    constexpr int full = O / L, rest = O % L;
    constexpr bool byHalves = sizeof(T) == 8 && L == 4;
    constexpr bool three = byHalves && rest == 3;  // the rest as a block of four, its last row zero
    // otherwise the rest as 2 + 1 rows of 16 bytes
    constexpr bool narrowRest = sizeof(T) == 8 && L == 4 && !three;
    constexpr bool pairs = narrowRest && rest == 2;
    constexpr bool wide = full > 0 || !narrowRest || pairs || three, narrow = narrowRest && rest > 0;
#if defined(__AVX2__)
    using HX = std::conditional_t<byHalves, HalvesX<I>, char>;
#else
    using HX = char;
#endif
    // the blocks of L rows: row(r) and the vectors (xv, or hx by halves)
    auto wideBlock = [&](auto row, auto xv, [[maybe_unused]] const HX& hx, int i0) __attribute__((always_inline)) {
#if defined(__AVX2__)
        if constexpr (byHalves) return halvesBlock<I, Tr>(row, hx, i0);
        else
#endif
            return productBlock<V, I, L, Tr>(row, xv, i0);
    };
    V xsv[CV];
    N xsn[CN];
    HX hxs{};
    if constexpr (XOne) {
        if constexpr (wide && !byHalves) Row::load(x.at(0), xsv);
        if constexpr (wide && byHalves) hxs = HX(x.at(0), x.at(0));
        if constexpr (narrow) Row::load(x.at(0), xsn);
    }
    int k = 0;
#if defined(__AVX2__)
    if constexpr (sizeof(T) == 4 && std::is_same_v<W, simd::Avx2>) k = floatPairs<I, Listed, XOne, O, Tr, S>(m, rs, x, d, count);
    // 64f of 4 b + 2 outputs at AVX2: two objects at a time, the last two
    // rows of both in one block
    if constexpr (pairs) {
        QEL_EACH_GROUP for (; k + 2 <= count; k += 2) {
            const T* mk[2] = {m.at(k), m.at(k + 1)};
            V xv[2][CV];
            HX hx[2] = {}, hp{};
            if constexpr (XOne) {
                QEL_UNROLL for (int o = 0; o < 2; ++o) {
                    QEL_UNROLL for (int c = 0; c < CV; ++c) xv[o][c] = xsv[c];
                    hx[o] = hxs;
                }
                hp = hxs;
            } else if constexpr (byHalves) {
                const T* xk[2] = {x.at(k), x.at(k + 1)};
                if constexpr (full > 0) hx[0] = HX(xk[0], xk[0]), hx[1] = HX(xk[1], xk[1]);
                hp = HX(xk[0], xk[1]);
            } else {
                QEL_UNROLL for (int o = 0; o < 2; ++o) Row::load(x.at(k + o), xv[o]);
            }
            V sv[2][full > 0 ? full : 1];
            QEL_UNROLL for (int o = 0; o < 2; ++o)
                unrolled<full>([&](int b) __attribute__((always_inline)) {
                    sv[o][b] = wideBlock([&](int r) { return rowAt(mk[o], rs, b * L + r); },
                                         [&](int) { return xv[o]; }, hx[o], b * L);
                });
            const V sr = wideBlock([&](int r) { return rowAt(mk[r / 2], rs, full * L + r % 2); },
                                   [&](int r) { return xv[r / 2]; }, hp, full * L);
            T* dk[2] = {d.at(k), d.at(k + 1)};
            QEL_UNROLL for (int o = 0; o < 2; ++o)
                unrolled<full>([&](int b) __attribute__((always_inline)) { storeN<L, S>(dk[o] + b * L, sv[o][b]); });
            storePartAs<2, S>(dk[0] + full * L, _mm256_castpd256_pd128(sr.v));
            storePartAs<2, S>(dk[1] + full * L, _mm256_extractf128_pd(sr.v, 1));
        }
    }
#endif
    QEL_EACH_GROUP for (; k < count; ++k) {
        const T* mk = m.at(k);
        V xv[CV];
        N xn[CN];
        HX hx{};
        if constexpr (XOne) {
            QEL_UNROLL for (int c = 0; c < CV; ++c) xv[c] = xsv[c];
            QEL_UNROLL for (int c = 0; c < CN; ++c) xn[c] = xsn[c];
            hx = hxs;
        } else {
            if constexpr (wide && !byHalves) Row::load(x.at(k), xv);
            if constexpr (wide && byHalves && (full > 0 || three)) hx = HX(x.at(k), x.at(k));
            if constexpr (narrow) Row::load(x.at(k), xn);
        }
        V sv[full > 0 ? full : 1];
        unrolled<full>([&](int b) __attribute__((always_inline)) {
            sv[b] = wideBlock([&](int r) { return rowAt(mk, rs, b * L + r); }, [&](int) { return xv; }, hx, b * L);
        });
        V sr{};
        N s2{}, s1{};
#if defined(__AVX2__)
        if constexpr (three)
            sr = halvesBlock<I, Tr, 3>([&](int r) { return rowAt(mk, rs, full * L + r); }, hx, full * L);
        else
#endif
        if constexpr (!narrowRest && rest > 0) sr = productBlock<V, I, rest, Tr>(mk, rs, full * L, xv);
        if constexpr (narrowRest && rest >= 2) s2 = productBlock<N, I, 2, Tr>(mk, rs, full * L, xn);
        if constexpr (narrowRest && rest % 2) s1 = productBlock<N, I, 1, Tr>(mk, rs, O - 1, xn);
        T* dk = d.at(k);
        unrolled<full>([&](int b) __attribute__((always_inline)) { storeN<L, S>(dk + b * L, sv[b]); });
        if constexpr (!narrowRest && rest > 0) storeN<rest, S>(dk + full * L, sr);
        if constexpr (narrowRest && rest >= 2) storeN<2, S>(dk + full * L, s2);
        if constexpr (narrowRest && rest % 2) storeN<1, S>(dk + O - 1, s1);
    }
}

// The register type and count of a columns kernel for R16 16-byte registers
// of outputs: one 16-byte register stays at that width.
template <class T, class W, int R16>
struct ColumnRegs {
    static constexpr bool kNarrow = R16 == 1 || std::is_same_v<W, simd::Sse>;
    using V = std::conditional_t<kNarrow, simd::Vec<T, simd::Sse>, simd::Vec<T, W>>;
    static constexpr int R = kNarrow ? R16 : (R16 + 1) / 2;
};

// One matrix for all objects: O outputs (the count in the kernel where
// heldClass keeps it), or with O = 0 the outs given in R16 16-byte registers.
// Aligned to a cache line: its loop's speed hung on where the library's
// layout put it (4 x 6: 1.75 or 2.1 ns at 32f, 2.05 or 2.45 at 64f, the
// same instructions).
template <class T, class W, int I, int O, int R16, bool Listed, Store S = Store::Cached>
[[gnu::aligned(64)]] void held(const T* tab, Objects<const T, Listed> x, Objects<T, Listed> d, int outs, int count) {
    using C = ColumnRegs<T, W, R16>;
    columns<T, typename C::V, I, C::R, O, Listed, true, false, S>(tab, {}, 0, x, d, outs, count);
}
#if defined(__AVX2__)
// Two outputs of a held 64f matrix at AVX2 (mva, tva): two objects a
// register, the first's outputs in the low half and the second's in the
// high half, each logical column held in both halves and each object's
// x(j) broadcast in its own half (two elements of both vectors a load,
// parted by in-lane unpacks), so that a product and an addition serve two
// objects; every lane the columns kernel's sum. A last odd object by 16
// bytes.
template <int I, bool Listed, Store S = Store::Cached>
void heldPairs(const double* tab, Objects<const double, Listed> x, Objects<double, Listed> d, int outs, int count) {
    using V = simd::Vec<double, simd::Avx2>;
    V col[I];
    QEL_UNROLL for (int j = 0; j < I; ++j) col[j] = V{_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(tab + kShapedMax * j))};
    int k = 0;
    if constexpr (!Listed && I == 2) {
        // vectors and outputs that each follow the one before: two objects
        // a whole load and a whole store
        if (x.step == Off(2 * sizeof(double)) && d.step == Off(2 * sizeof(double))) {
            QEL_EACH_GROUP for (; k + 2 <= count; k += 2) {
                const __m256d t = _mm256_loadu_pd(x.at(k));
                V acc = sumStep<I>(0, V(0.0), simd::mulFirst(col[0], V{_mm256_unpacklo_pd(t, t)}));
                acc = sumStep<I>(1, acc, simd::mulFirst(col[1], V{_mm256_unpackhi_pd(t, t)}));
                if constexpr (S == Store::Cached) _mm256_storeu_pd(d.at(k), acc.v);
                else storeRegAs<S, 4>(d.at(k), acc);
            }
        }
    }
    QEL_EACH_GROUP for (; k + 2 <= count; k += 2) {
        const double* x0 = x.at(k);
        const double* x1 = x.at(k + 1);
        V acc = V(0.0);
        unrolled<I / 2>([&](int q) __attribute__((always_inline)) {
            const __m256d t = sd::halves(_mm_loadu_pd(x0 + 2 * q), _mm_loadu_pd(x1 + 2 * q));
            acc = sumStep<I>(2 * q, acc, simd::mulFirst(col[2 * q], V{_mm256_unpacklo_pd(t, t)}));
            acc = sumStep<I>(2 * q + 1, acc, simd::mulFirst(col[2 * q + 1], V{_mm256_unpackhi_pd(t, t)}));
        });
        if constexpr (I % 2) {
            const V t{sd::halves(_mm_loaddup_pd(x0 + I - 1), _mm_loaddup_pd(x1 + I - 1))};
            acc = sumStep<I>(I - 1, acc, simd::mulFirst(col[I - 1], t));
        }
        if constexpr (S == Store::Cached) {
            _mm_storeu_pd(d.at(k), _mm256_castpd256_pd128(acc.v));
            _mm_storeu_pd(d.at(k + 1), _mm256_extractf128_pd(acc.v, 1));
        } else {
            storePartAs<2, S>(d.at(k), _mm256_castpd256_pd128(acc.v));
            storePartAs<2, S>(d.at(k + 1), _mm256_extractf128_pd(acc.v, 1));
        }
    }
    if (k < count) held<double, simd::Avx2, I, 2, 1, Listed, S>(tab, x.from(k), d.from(k), outs, count - k);
}
#endif

// One 32f matrix of inner size 8 for all vectors (mva), O outputs side by
// side: where vector k starts on 16 bytes, the loop's blocked sums (each
// product from +0 in one of eight partial sums, folded as ((A0 + B0) +
// (A1 + B1)) + ((A2 + B2) + (A3 + B3))), otherwise its plain sums from +0,
// each product first.
template <class W, int O, Store S = Store::Cached>
void heldBlocks(const float* tab, Objects<const float, false> x, Objects<float, false> d, int, int count) {
    using C = ColumnRegs<float, W, columnClass<float>(O)>;
    using V = typename C::V;
    constexpr int R = C::R, L = V::kCount, I = 8;
    V col[I][R];
    QEL_UNROLL for (int j = 0; j < I; ++j)
        QEL_UNROLL for (int r = 0; r < R; ++r) col[j][r] = V::load(tab + kShapedMax * j + r * L);
    QEL_EACH_GROUP for (int k = 0; k < count; ++k) {
        const float* xk = x.at(k);
        V xs[I];
        QEL_UNROLL for (int j = 0; j < I; ++j) xs[j] = V(xk[j]);
        V acc[R];
        if (reinterpret_cast<std::uintptr_t>(xk) % 16 == 0) {
            QEL_UNROLL for (int r = 0; r < R; ++r) {
                V c[4];
                QEL_UNROLL for (int u = 0; u < 4; ++u) {
                    const V a = simd::addFirst(V(0.0f), simd::mulFirst(col[u][r], xs[u]));
                    const V b = simd::addFirst(V(0.0f), simd::mulFirst(col[u + 4][r], xs[u + 4]));
                    c[u] = simd::addFirst(a, b);
                }
                acc[r] = simd::addFirst(simd::addFirst(c[0], c[1]), simd::addFirst(c[2], c[3]));
            }
        } else {
            QEL_UNROLL for (int r = 0; r < R; ++r) {
                acc[r] = V(0.0f);
                QEL_UNROLL for (int j = 0; j < I; ++j) acc[r] = simd::addFirst(simd::mulFirst(col[j][r], xs[j]), acc[r]);
            }
        }
        storeRun<O, S>(d.at(k), acc);
    }
}

// A job's operand as the kernels' objects: an array, or (One) the one
// object of every product, through a pointer the job holds.
template <bool Listed, class U>
Objects<U, Listed> arrayOf(const mul::shapes::Objects<U>& o) {
    if constexpr (Listed) return {o.ptrs, o.step};
    else return {o.base, o.step};
}
template <bool Listed, class U>
Objects<U, Listed> oneOf(const mul::shapes::Objects<U>& o) {
    if constexpr (Listed) return {&o.base, 0};
    else return {o.base, 0};
}

// The kernels on a job. Array: K(matrices, row stride, vectors, outputs);
// XArr: a vector per object. Held: K(tab, vectors, outputs), tab holding
// the one matrix's logical column j at tab + kShapedMax * j, zeros past the
// last output.
template <class T, bool Listed, bool XArr, auto K>
void arrayJob(const mul::shapes::Job<T>& j) {
    const auto x = XArr ? arrayOf<Listed>(j.b) : oneOf<Listed>(j.b);
    K(arrayOf<Listed>(j.a), j.a.rowStride, x, arrayOf<Listed>(j.d), j.m, j.count);
}
// The one matrix of a held job: logical column c at tab[c], zeros past
// the last output.
template <class T>
void holdMatrix(const mul::shapes::Job<T>& j, T (&tab)[kShapedMax][kShapedMax]) {
    for (int c = 0; c < j.k; ++c)
        for (int r = 0; r < j.m; ++r) {
            const int row = j.t1 ? c : r, col = j.t1 ? r : c;
            tab[c][r] = byteOffset(j.a.base, row * j.a.rowStride)[col];
        }
}
template <class T, bool Listed, auto K>
void heldJob(const mul::shapes::Job<T>& j) {
    alignas(32) T tab[kShapedMax][kShapedMax] = {};
    holdMatrix(j, tab);
    K(&tab[0][0], arrayOf<Listed>(j.b), arrayOf<Listed>(j.d), j.m, j.count);
}

// The bytes of a job's matrices (A as stored: m rows of k, or k rows of m
// where it enters transposed) over n objects.
template <class T>
Bytes matrixBytes(const mul::shapes::Job<T>& j, int n) {
    const int rows = j.t1 ? j.k : j.m, width = j.t1 ? j.m : j.k;
    const Off reach = Off(rows - 1) * j.a.rowStride, lo = std::min(reach, Off{0});
    return objectsBytes(byteOffset(j.a.base, lo), j.a.step, n,
                        std::size_t((reach > 0 ? reach : 0) - lo) + std::size_t(width) * sizeof(T));
}

// Whether a job's outputs lie back to back; Whole: and each object's
// outputs fill whole 16-byte registers (where a part register's
// non-temporal stores would cost more than the line read they save).
template <class T, bool Whole>
bool streamable(const mul::shapes::Job<T>& j) {
    const std::size_t vec = std::size_t(j.m) * sizeof(T);
    return j.d.step == Off(vec) && (!Whole || vec % 16 == 0);
}

// A strided matrix array job (XArr: a vector per matrix, else one for all)
// whose outputs lie back to back: KC with ordinary stores, KS streaming the
// whole lines of a destination past the cache share (storeUnits).
template <class T, bool XArr, auto KC, auto KS, bool Whole = false>
void streamedJob(const mul::shapes::Job<T>& j) {
    const auto m = arrayOf<false>(j.a), x = XArr ? arrayOf<false>(j.b) : oneOf<false>(j.b);
    const auto d = arrayOf<false>(j.d);
    const auto run = [&](auto s, Off first, Off n) {
        const int f = static_cast<int>(first);
        (decltype(s)::value == Store::Streaming ? KS : KC)(m.from(f), j.a.rowStride, XArr ? x.from(f) : x,
                                                          d.from(f), j.m, static_cast<int>(n));
    };
    if (!streamable<T, Whole>(j)) return run(StoreTag<Store::Cached>{}, Off{0}, Off{j.count});
    const Bytes xb = objectsBytes(x.base, x.step, XArr ? j.count : 1, std::size_t(j.k) * sizeof(T));
    storeUnits(reinterpret_cast<std::uintptr_t>(d.base), std::size_t(j.m) * sizeof(T), j.count, sizeof(T),
               {matrixBytes(j, j.count), xb}, run);
}
// The same for one matrix held for every vector (mva, tva), its outputs in
// whole 16-byte registers: the matrix is read before the first store.
template <class T, auto KC, auto KS>
void streamedHeldJob(const mul::shapes::Job<T>& j) {
    alignas(32) T tab[kShapedMax][kShapedMax] = {};
    holdMatrix(j, tab);
    const auto x = arrayOf<false>(j.b);
    const auto d = arrayOf<false>(j.d);
    const auto run = [&](auto s, Off first, Off n) {
        const int f = static_cast<int>(first);
        (decltype(s)::value == Store::Streaming ? KS : KC)(&tab[0][0], x.from(f), d.from(f), j.m,
                                                          static_cast<int>(n));
    };
    if (!streamable<T, true>(j)) return run(StoreTag<Store::Cached>{}, Off{0}, Off{j.count});
    const Bytes xb = objectsBytes(x.base, x.step, j.count, std::size_t(j.k) * sizeof(T));
    storeUnits(reinterpret_cast<std::uintptr_t>(d.base), std::size_t(j.m) * sizeof(T), j.count, sizeof(T),
               {matrixBytes(j, 1), xb}, run);
}
// Held kernels K<S> on a held job: strided ones by the store policy.
template <class T, bool Listed, auto KC, auto KS>
inline constexpr auto kHeldJob = [] {
    if constexpr (Listed) return &heldJob<T, Listed, KC>;
    else return &streamedHeldJob<T, KC, KS>;
}();

// The columns kernel of a matrix array for the outputs of class R16: a
// kernel for each output count of the class, chosen once a call (with the
// count known, a stored row's load and the outputs' store take no branches
// on the last register's elements).
template <class T, class W, int I, int R16, bool Listed, bool XArr, Store S = Store::Cached,
          int O = (R16 - 1) * 16 / int(sizeof(T)) + 1>
void rows(Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d, int outs, int count) {
    using C = ColumnRegs<T, W, R16>;
    if constexpr (O < R16 * 16 / int(sizeof(T)) && O < kShapedMax) {
        if (outs != O) return rows<T, W, I, R16, Listed, XArr, S, O + 1>(m, rs, x, d, outs, count);
    }
    columns<T, typename C::V, I, C::R, O, Listed, false, !XArr, S>(nullptr, m, rs, x, d, outs, count);
}
// The lanes kernel of matrices whose stored rows run along the outputs
// (tav, tava): one object per lane, stored row j of the objects of a group
// brought into O lane registers (output i in register i) by a register
// transpose, each output summed from +0 in j in the loop's operand order:
// the columns kernel's sums. The last count % lanes objects by the columns
// kernel.
template <class T, class W, int I, int O, bool Listed, bool XArr>
void columnLanes(Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d, int outs,
                 int count) {
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount;
    V xs[I];
    if constexpr (!XArr) {
        const T* x0 = x.at(0);
        QEL_UNROLL for (int j = 0; j < I; ++j) xs[j] = V(x0[j]);
    }
    int k = 0;
    QEL_EACH_GROUP for (; k + L <= count; k += L) {
        V xl[I];
        if constexpr (XArr) loadLanes<I>([&](int l) { return x.at(k + l); }, xl);
        else QEL_UNROLL for (int j = 0; j < I; ++j) xl[j] = xs[j];
        V acc[O];
        QEL_UNROLL for (int i = 0; i < O; ++i) acc[i] = simd::zero<T, W>();
        unrolled<I>([&](int j) __attribute__((always_inline)) {
            V a[O];
            loadLanes<O>([&](int l) { return rowAt(m.at(k + l), rs, j); }, a);
            QEL_UNROLL for (int i = 0; i < O; ++i) acc[i] = sumStep<I>(j, acc[i], simd::mulFirst(a[i], xl[j]));
        });
        storeLanes<O>(acc, [&](int l) { return d.at(k + l); });
    }
    if (k < count)
        rows<T, simd::Sse, I, columnClass<T>(O), Listed, XArr>(m.from(k), rs, XArr ? x.from(k) : x, d.from(k), outs,
                                                               count - k);
}

template <class T, class W, int I, int R16, bool Listed, bool XArr>
inline constexpr auto kRows = [] {
    if constexpr (Listed) return &arrayJob<T, Listed, XArr, &rows<T, W, I, R16, Listed, XArr>>;
    else
        return &streamedJob<T, XArr, &rows<T, W, I, R16, false, XArr>,
                            &rows<T, W, I, R16, false, XArr, Store::Streaming>, true>;
}();
template <class T, class W, int I, int O, bool Listed, bool XArr>
inline constexpr auto kColumnLanes = &arrayJob<T, Listed, XArr, &columnLanes<T, W, I, O, Listed, XArr>>;
template <class T, class W, int I, int O, bool Listed, bool XArr>
inline constexpr auto kLanes = [] {
    if constexpr (Listed) return &arrayJob<T, Listed, XArr, &lanes<T, W, I, O, Listed, !XArr>>;
    else
        return &streamedJob<T, XArr, &lanes<T, W, I, O, false, !XArr>,
                            &lanes<T, W, I, O, false, !XArr, Store::Streaming>>;
}();
template <class T, class W, int I, int O, Tree Tr, bool Listed, bool XArr>
inline constexpr auto kProducts = [] {
    if constexpr (Listed) return &arrayJob<T, Listed, XArr, &products<T, W, I, O, Tr, Listed, !XArr>>;
    else
        return &streamedJob<T, XArr, &products<T, W, I, O, Tr, false, !XArr>,
                            &products<T, W, I, O, Tr, false, !XArr, Store::Streaming>>;
}();

// One entry per inner size and class: every output count of a held
// matrix, the column classes a type's outputs reach, the lane classes
// laneClass gives; only those the plan takes (lanesTaken, productsTaken,
// heldTaken).
template <class T, bool Listed, class W, int I>
constexpr void fillInner(DenseTable<T>& t) {
    constexpr bool kAvx2 = std::is_same_v<W, simd::Avx2>;
    constexpr int top = columnClass<T>(kShapedMax);
    [&]<int... C>(std::integer_sequence<int, C...>) {
        ((t.rows[0][I - 1][C] = kRows<T, W, I, C + 1, Listed, false>), ...);
        ((t.rows[1][I - 1][C] = kRows<T, W, I, C + 1, Listed, true>), ...);
    }(std::make_integer_sequence<int, top>{});
    [&]<int... O>(std::integer_sequence<int, O...>) {
        ([&] {
            constexpr int o = O + 1, c = columnClass<T>(o);
            constexpr int h = mul::heldClass(o, I) == o ? o : 0;
            if constexpr (heldTaken(sizeof(T), kAvx2, o, I))
                t.held[I - 1][O] = kHeldJob<T, Listed, &held<T, W, I, h, c, Listed>,
                                            &held<T, W, I, h, c, Listed, Store::Streaming>>;
        }(), ...);
    }(std::make_integer_sequence<int, kShapedMax>{});
    [&]<int... O>(std::integer_sequence<int, O...>) {
        ([&] {
            constexpr int o = O + 1;
            if constexpr (std::is_same_v<T, float> && mul::heldInLanes(4, o, I)) {
                using HW = std::conditional_t<o * I <= 6, W, simd::Sse>;  // order 3 takes its fixed path
                t.heldLanes[I - 1][O] = &heldJob<T, Listed, &heldLanes<HW, I, o, Listed>>;
            }
        }(), ...);
    }(std::make_integer_sequence<int, kShapedMax>{});
    [&]<int... O>(std::integer_sequence<int, O...>) {
        ([&] {
            constexpr bool fixedOrder = O + 1 == I && I >= 3 && I <= mul::kFixedMax;
            if constexpr (!fixedOrder && productsTaken(sizeof(T), Listed, kAvx2, O + 1, I)) {
                t.products[0][I - 1][O] = kProducts<T, W, I, O + 1, Tree::None, Listed, false>;
                t.products[1][I - 1][O] = kProducts<T, W, I, O + 1, Tree::None, Listed, true>;
            }
        }(), ...);
    }(std::make_integer_sequence<int, kShapedMax>{});
    [&]<int... O>(std::integer_sequence<int, O...>) {
        ([&] {
            if constexpr (std::is_same_v<W, simd::Avx2> && !Listed && mul::columnLaneShape(sizeof(T), O + 1, I))
                t.columnLanes[I - 1][O] = kColumnLanes<T, W, I, O + 1, Listed, true>;
        }(), ...);
    }(std::make_integer_sequence<int, kShapedMax>{});
    if constexpr (std::is_same_v<T, float> && I == 8 && !Listed)
        [&]<int... O>(std::integer_sequence<int, O...>) {
            ((t.heldBlocks[O] = kHeldJob<T, Listed, &heldBlocks<W, O + 1>, &heldBlocks<W, O + 1, Store::Streaming>>),
             ...);
        }(std::make_integer_sequence<int, kShapedMax>{});
    if constexpr (std::is_same_v<T, float> && I == 3 && kAvx2) t.heldTree3 = &heldJob<T, Listed, &heldLanes<W, 3, 3, Listed, true>>;
#if defined(__AVX2__)
    if constexpr (std::is_same_v<T, double> && I == 2)
        t.heldPairs[I - 1] = kHeldJob<T, Listed, &heldPairs<I, Listed>, &heldPairs<I, Listed, Store::Streaming>>;
#endif
    if constexpr (I >= 3 && I <= mul::kFixedMax && productsTaken(sizeof(T), Listed, kAvx2, I, I)) {
        t.fixedProducts[0][I] = kProducts<T, W, I, I, kProductsTree<T>, Listed, false>;
        t.fixedProducts[1][I] = kProducts<T, W, I, I, kProductsTree<T>, Listed, true>;
    }
    [&]<int... O>(std::integer_sequence<int, O...>) {
        ([&] {
            if constexpr (laneClass(O, I) == O && lanesTaken(sizeof(T), Listed, kAvx2, O, I)) {
                t.lanes[0][I - 1][O] = kLanes<T, W, I, O, Listed, false>;
                t.lanes[1][I - 1][O] = kLanes<T, W, I, O, Listed, true>;
            }
        }(), ...);
    }(std::make_integer_sequence<int, kShapedMax + 1>{});
}

template <class T, bool Listed, class W, int P>
constexpr DenseTable<T> makeDenseTable() {
    DenseTable<T> t{};
    [&]<int... I>(std::integer_sequence<int, I...>) {
        ([&] {
            if constexpr (densePart(I + 1, kDenseParts<T, Listed, W>) == P) fillInner<T, Listed, W, I + 1>(t);
        }(), ...);
    }(std::make_integer_sequence<int, kShapedMax>{});
    return t;
}

}  // namespace QEL_ISA_NAMESPACE

template <class T, bool Listed, class W, int P>
const DenseTable<T>& denseTablePart() {
    static constexpr DenseTable<T> t = makeDenseTable<T, Listed, W, P>();
    return t;
}

}  // namespace qel::mulv
