// The dense matrix-vector kernels of mul_mv_dense.h at one register width W
// (included only by the units that instantiate them: mul_mv_dense.cpp for
// SSE, mul_mv_dense_avx2.cpp for AVX2).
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
#include <type_traits>
#include <utility>

#include "mul/mul_mv_dense.h"
#include "simd.h"

namespace qel::mulv {
#if defined(__AVX2__)
inline namespace isa_avx2 {
#else
inline namespace isa_sse {
#endif

namespace sd = simd::detail;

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
template <int n, class V>
inline void storeN(typename V::Elem* p, V v) {
    if constexpr (V::kCount * sizeof(typename V::Elem) == 16) {
        sd::storePart<n>(p, v.v);
    } else {
#if defined(__AVX2__)
        constexpr int H = V::kCount / 2;
        using Half = simd::Vec<typename V::Elem, simd::Sse>;
        if constexpr (sizeof(typename V::Elem) == 4) {
            storeN<(n < H ? n : H)>(p, Half{_mm256_castps256_ps128(v.v)});
            if constexpr (n > H) storeN<n - H>(p + H, Half{_mm256_extractf128_ps(v.v, 1)});
        } else {
            storeN<(n < H ? n : H)>(p, Half{_mm256_castpd256_pd128(v.v)});
            if constexpr (n > H) storeN<n - H>(p + H, Half{_mm256_extractf128_pd(v.v, 1)});
        }
#endif
    }
}
#if defined(__AVX2__)
// AVX2 lanes of rows of n < 4 floats (n < 2 doubles) per half: the two
// objects of a register come in and go out by masked loads and stores (the
// upper one addressed a half below its row, so that its mask selects the
// upper lanes), which need no shuffle to place or extract a half.
template <class T, int n>
inline auto halfMask() {
    if constexpr (sizeof(T) == 4) {
        return _mm256_setr_epi32(0 < n ? -1 : 0, 1 < n ? -1 : 0, 2 < n ? -1 : 0, 0, 0 < n ? -1 : 0, 1 < n ? -1 : 0,
                                 2 < n ? -1 : 0, 0);
    } else {
        return _mm256_setr_epi64x(-1, 0, -1, 0);
    }
}
template <int n, class T>
inline auto maskedHalves(const T* lo, const T* hi) {
    const __m256i lm = _mm256_and_si256(halfMask<T, n>(), _mm256_setr_epi64x(-1, -1, 0, 0));
    const __m256i hm = _mm256_andnot_si256(_mm256_setr_epi64x(-1, -1, 0, 0), halfMask<T, n>());
    const T* hiLow = reinterpret_cast<const T*>(reinterpret_cast<std::uintptr_t>(hi) - 16);
    if constexpr (sizeof(T) == 4)
        return _mm256_or_ps(_mm256_maskload_ps(lo, lm), _mm256_maskload_ps(hiLow, hm));
    else
        return _mm256_or_pd(_mm256_maskload_pd(lo, lm), _mm256_maskload_pd(hiLow, hm));
}
template <int n, class T, class R>
inline void maskedStore(T* lo, T* hi, R r) {
    const __m256i lm = _mm256_and_si256(halfMask<T, n>(), _mm256_setr_epi64x(-1, -1, 0, 0));
    const __m256i hm = _mm256_andnot_si256(_mm256_setr_epi64x(-1, -1, 0, 0), halfMask<T, n>());
    T* hiLow = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(hi) - 16);
    if constexpr (sizeof(T) == 4) {
        _mm256_maskstore_ps(lo, lm, r);
        _mm256_maskstore_ps(hiLow, hm, r);
    } else {
        _mm256_maskstore_pd(lo, lm, r);
        _mm256_maskstore_pd(hiLow, hm, r);
    }
}
// One row of C elements of each of the 8 (32f) or 4 (64f) objects of a
// group into C registers, and back: as simd::loadRowsBy and storeRowsBy,
// with the short chunks masked.
template <int C, class V, class At>
inline void loadLaneRow(At at, V* out) {
    using T = typename V::Elem;
    constexpr int K = 16 / int(sizeof(T));
    sd::eachChunk<C, K>([&]<int c0, int m>() {
        if constexpr (m == K) {
            sd::Columns<V>::template load<K>([&](int l) { return at(l) + c0; }, out + c0);
        } else if constexpr (sizeof(T) == 4) {
            __m256 r[4];
            for (int l = 0; l < 4; ++l) r[l] = maskedHalves<m>(at(l) + c0, at(l + 4) + c0);
            sd::transposeHalves(r);
            for (int t = 0; t < m; ++t) out[c0 + t] = V{r[t]};
        } else {
            const __m256d r0 = maskedHalves<m>(at(0) + c0, at(2) + c0), r1 = maskedHalves<m>(at(1) + c0, at(3) + c0);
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
            for (int l = 0; l < 4; ++l) maskedStore<m>(at(l) + c0, at(l + 4) + c0, r[l]);
        } else {
            const __m256d z = _mm256_setzero_pd();
            maskedStore<m>(at(0) + c0, at(2) + c0, _mm256_unpacklo_pd(in[c0].v, z));
            maskedStore<m>(at(1) + c0, at(3) + c0, _mm256_unpackhi_pd(in[c0].v, z));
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
    using IO = sd::Columns<V>;
    sd::eachChunk<C, IO::kCols>([&]<int c0, int n>() { IO::template load<n>([&](int l) { return at(l) + c0; }, out + c0); });
}
template <int C, class V, class At>
inline void storeLanes(const V* in, At at) {
#if defined(__AVX2__)
    if constexpr (std::is_same_v<typename V::Width, simd::Avx2>) return storeLaneRow<C>(in, at);
#endif
    using IO = sd::Columns<V>;
    sd::eachChunk<C, IO::kCols>([&]<int c0, int n>() { IO::template store<n>([&](int l) { return at(l) + c0; }, in + c0); });
}

// n elements in R registers of V, and back.
template <int n, class V, int R>
inline void loadRun(const typename V::Elem* p, V (&out)[R]) {
    constexpr int L = V::kCount;
    sd::eachChunk<n, L>([&]<int c0, int m>() { out[c0 / L] = loadN<m, V>(p + c0); });
}
template <int n, class V, int R>
inline void storeRun(typename V::Elem* p, const V (&in)[R]) {
    constexpr int L = V::kCount;
    sd::eachChunk<n, L>([&]<int c0, int m>() { storeN<m>(p + c0, in[c0 / L]); });
}

// s after product j of I in the loop's operand order.
template <int I, class S>
inline S sumStep(int j, S s, S p) {
    return productFirst<4>(j, I) ? simd::addFirst(p, s) : simd::addFirst(s, p);
}

// One output alone: row[j] * x[j] summed from +0.
template <class T, int I>
inline T rowSum(const T* row, const T* x) {
    T s = T(0);
    QEL_UNROLL for (int j = 0; j < I; ++j) s = sumStep<I>(j, s, simd::mulFirst(row[j], x[j]));
    return s;
}

// f(i) for i = 0 .. N-1, each i a constant: loops whose bodies hold
// chunked loads are laid out whole without asking the unroller.
template <int N, class F>
inline void unrolled(F f) {
    [&]<int... Is>(std::integer_sequence<int, Is...>) { (f(Is), ...); }(std::make_integer_sequence<int, N>{});
}

template <class T>
inline const T* rowAt(const T* base, Off rowStride, int r) {
    return byteOffset(base, r * rowStride);
}

// The columns kernel. MatOne: the columns are those of tab, loaded once;
// otherwise column j of object k is the stored row j of its matrix. XOne:
// one vector for all objects.
// Outputs that fit one 16-byte register stay at that width.
template <class T, class W, int O, int I, bool Listed, bool MatOne, bool XOne>
void columns(const T* tab, Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d,
             int count) {
    using V = std::conditional_t<O * int(sizeof(T)) <= 16, simd::Vec<T, simd::Sse>, simd::Vec<T, W>>;
    constexpr int L = V::kCount, R = (O + L - 1) / L;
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
        const T* xk = x.at(k);
        V acc[R];
        QEL_UNROLL for (int r = 0; r < R; ++r) acc[r] = V(T(0));
        unrolled<I>([&](int j) {
            V c[R];
            if constexpr (MatOne) {
                QEL_UNROLL for (int r = 0; r < R; ++r) c[r] = held[j][r];
            } else {
                loadRun<O>(rowAt(m.at(k), rs, j), c);
            }
            const V xj = XOne ? xs[j] : V(xk[j]);
            QEL_UNROLL for (int r = 0; r < R; ++r) acc[r] = sumStep<I>(j, acc[r], simd::mulFirst(c[r], xj));
        });
        storeRun<O>(d.at(k), acc);
    }
}

// The lanes kernel: matrix rows run along the inner index.
template <class T, class W, int O, int I, bool Listed, bool XOne>
void lanes(Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d, int count) {
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount;
    V xs[I];
    if constexpr (XOne) {
        const T* x0 = x.at(0);
        QEL_UNROLL for (int j = 0; j < I; ++j) xs[j] = V(x0[j]);
    }
    int k = 0;
    QEL_EACH_GROUP for (; k + L <= count; k += L) {
        V xl[I];
        if constexpr (XOne) {
            QEL_UNROLL for (int j = 0; j < I; ++j) xl[j] = xs[j];
        } else {
            loadLanes<I>([&](int l) { return x.at(k + l); }, xl);
        }
        V acc[O];
        unrolled<O>([&](int i) {
            V a[I];
            loadLanes<I>([&](int l) { return rowAt(m.at(k + l), rs, i); }, a);
            V s = simd::zero<T, W>();
            QEL_UNROLL for (int j = 0; j < I; ++j) s = sumStep<I>(j, s, simd::mulFirst(a[j], xl[j]));
            acc[i] = s;
        });
        storeLanes<O>(acc, [&](int l) { return d.at(k + l); });
    }
    QEL_EACH_GROUP for (; k < count; ++k) {
        const T* mk = m.at(k);
        const T* xk = x.at(k);
        T out[O];
        QEL_UNROLL for (int i = 0; i < O; ++i) out[i] = rowSum<T, I>(rowAt(mk, rs, i), xk);
        T* dk = d.at(k);
        QEL_UNROLL for (int i = 0; i < O; ++i) dk[i] = out[i];
    }
}

template <class T, class W, int O, int I, bool Listed>
void held(const T* tab, Objects<const T, Listed> x, Objects<T, Listed> d, int count) {
    columns<T, W, O, I, Listed, true, false>(tab, {}, 0, x, d, count);
}
template <class T, class W, int O, int I, bool Listed, bool XArr>
void rows(Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d, int count) {
    columns<T, W, O, I, Listed, false, !XArr>(nullptr, m, rs, x, d, count);
}
template <class T, class W, int O, int I, bool Listed, bool XArr>
void laneKernel(Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d, int count) {
    lanes<T, W, O, I, Listed, !XArr>(m, rs, x, d, count);
}

template <class T, bool Listed, class W, std::size_t... S>
constexpr DenseTable<T, Listed> makeDenseTable(std::index_sequence<S...>) {
    DenseTable<T, Listed> t{};
    constexpr int N = kShapedMax;
    ((t.held[S / N][S % N] = &held<T, W, int(S / N) + 1, int(S % N) + 1, Listed>), ...);
    ((t.rows[0][S / N][S % N] = &rows<T, W, int(S / N) + 1, int(S % N) + 1, Listed, false>), ...);
    ((t.rows[1][S / N][S % N] = &rows<T, W, int(S / N) + 1, int(S % N) + 1, Listed, true>), ...);
    ((t.lanes[0][S / N][S % N] = &laneKernel<T, W, int(S / N) + 1, int(S % N) + 1, Listed, false>), ...);
    ((t.lanes[1][S / N][S % N] = &laneKernel<T, W, int(S / N) + 1, int(S % N) + 1, Listed, true>), ...);
    return t;
}

}  // inline namespace

template <class T, bool Listed, class W>
const DenseTable<T, Listed>& denseTable() {
    static constexpr DenseTable<T, Listed> t =
        makeDenseTable<T, Listed, W>(std::make_index_sequence<kShapedMax * kShapedMax>{});
    return t;
}

}  // namespace qel::mulv
