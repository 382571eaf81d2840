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

template <class T>
inline const T* rowAt(const T* base, Off rowStride, int r) {
    return byteOffset(base, r * rowStride);
}

// The columns kernel. MatOne: the columns are those of tab, loaded once;
// otherwise column j of object k is the stored row j of its matrix. XOne:
// one vector for all objects.
template <class T, class W, int O, int I, bool Listed, bool MatOne, bool XOne>
void columns(const T* tab, Objects<const T, Listed> m, Off rs, Objects<const T, Listed> x, Objects<T, Listed> d,
             int count) {
    using V = simd::Vec<T, W>;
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
        QEL_UNROLL for (int r = 0; r < R; ++r) acc[r] = simd::zero<T, W>();
        QEL_UNROLL for (int j = 0; j < I; ++j) {
            V c[R];
            if constexpr (MatOne) {
                QEL_UNROLL for (int r = 0; r < R; ++r) c[r] = held[j][r];
            } else {
                loadRun<O>(rowAt(m.at(k), rs, j), c);
            }
            const V xj = XOne ? xs[j] : V(xk[j]);
            QEL_UNROLL for (int r = 0; r < R; ++r) acc[r] = sumStep<I>(j, acc[r], simd::mulFirst(c[r], xj));
        }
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
        const T* mp[L];
        const T* xp[L];
        T* dp[L];
        QEL_UNROLL for (int l = 0; l < L; ++l) {
            mp[l] = m.at(k + l);
            xp[l] = x.at(k + l);
            dp[l] = d.at(k + l);
        }
        V xl[I];
        if constexpr (XOne) {
            QEL_UNROLL for (int j = 0; j < I; ++j) xl[j] = xs[j];
        } else {
            simd::loadRow<I>(xp, xl);
        }
        V acc[O];
        QEL_UNROLL for (int i = 0; i < O; ++i) {
            V a[1][I];
            simd::loadRowsBy<1, I>([&](int l, int) { return rowAt(mp[l], rs, i); }, a);
            V s = simd::zero<T, W>();
            QEL_UNROLL for (int j = 0; j < I; ++j) s = sumStep<I>(j, s, simd::mulFirst(a[0][j], xl[j]));
            acc[i] = s;
        }
        simd::storeRow<O>(acc, dp);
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
