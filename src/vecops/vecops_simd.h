// SSE paths of the 32f contiguous kernels. Dot products and norms of lengths
// 3 to 6 take four-object steps: lane i of each 4-lane value holds object
// k+i and every lane evaluates exactly the order tree of the one-at-a-time
// path (products taken element by element on the loaded rows, then
// regrouped; sqrtps is correctly rounded per lane). Cross products take one
// object per step in the lanes (x0, 0, x1, x2). So the results are the same
// bits as the scalar paths. Each object's elements are loaded exactly: a
// 3-vector as an 8-byte and a 4-byte load, four packed 3-vectors as their 48
// bytes; nothing beyond the last element is read or written.
#pragma once
#include <emmintrin.h>
#include <xmmintrin.h>

#include <type_traits>

#include "simd.h"
#include "vecops/vecops_sum.h"
#include "vecops/vecops_views.h"

namespace qel::vec::sse {

using V = __m128;

// Views whose objects are runs of adjacent 32f elements.
template <class X>
constexpr bool kRun = std::is_same_v<X, VecArrDense<const float>> || std::is_same_v<X, VecArrLDense<const float>> ||
                      std::is_same_v<X, VecArrDense<float>> || std::is_same_v<X, VecArrLDense<float>>;
template <class X>
constexpr bool kHeld = false;
template <int N>
constexpr bool kHeld<Held<float, N>> = true;

inline V load3(const float* p) {
    const V lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    return _mm_movelh_ps(lo, _mm_load_ss(p + 2));
}

// Four packed 3-vectors are exactly 48 adjacent bytes m0 m1 m2: lanes
// regrouped so that x[j] holds element j of each.
inline void regroup3(V m0, V m1, V m2, V* x) {
    const V u = _mm_shuffle_ps(m1, m2, _MM_SHUFFLE(1, 1, 2, 2));
    x[0] = _mm_shuffle_ps(m0, u, _MM_SHUFFLE(2, 0, 3, 0));
    const V v = _mm_shuffle_ps(m0, m1, _MM_SHUFFLE(0, 0, 1, 1));
    const V w = _mm_shuffle_ps(m1, m2, _MM_SHUFFLE(2, 2, 3, 3));
    x[1] = _mm_shuffle_ps(v, w, _MM_SHUFFLE(2, 0, 2, 0));
    const V q = _mm_shuffle_ps(m0, m1, _MM_SHUFFLE(1, 1, 2, 2));
    x[2] = _mm_shuffle_ps(q, m2, _MM_SHUFFLE(3, 0, 2, 0));
}

template <class R>
constexpr bool kStridedRun = std::is_same_v<R, VecArrDense<const float>> || std::is_same_v<R, VecArrDense<float>>;

// Packed 3-vectors: objects k .. k+3 are 48 adjacent bytes.
template <class R>
inline bool packed3(const R& r) {
    if constexpr (kStridedRun<R>) return r.objStride == 12;
    else return false;
}
template <class R>
inline void raw3(const R& r, int k, V* m) {
    const float* p = &r.at(k, 0);
    m[0] = _mm_loadu_ps(p), m[1] = _mm_loadu_ps(p + 4), m[2] = _mm_loadu_ps(p + 8);
}

// row[i] = the first min(N, 4) elements of object k+i (lanes past N are 0).
template <int N, class R>
inline void rows(const R& r, int k, V* row) {
    for (int i = 0; i < 4; ++i) row[i] = N == 3 ? load3(&r.at(k + i, 0)) : _mm_loadu_ps(&r.at(k + i, 0));
}

// Rows of four objects turned into x[j] = element j of each, for j < min(N, 4).
template <int N>
inline void columns(V* row, V* x) {
    _MM_TRANSPOSE4_PS(row[0], row[1], row[2], row[3]);
    for (int j = 0; j < (N < 4 ? N : 4); ++j) x[j] = row[j];
}

// x[j] = element j of objects k .. k+3, for 4 <= j < N.
template <int N, class R>
inline void tail(const R& r, int k, V* x) {
    for (int j = 4; j < N; ++j) x[j] = _mm_setr_ps(r.at(k, j), r.at(k + 1, j), r.at(k + 2, j), r.at(k + 3, j));
}

// Element j of one vector in every lane, or of objects k .. k+3.
template <int N, class B>
inline void operand(const B& b, int k, V* x) {
    if constexpr (kHeld<B>) {
        for (int j = 0; j < N; ++j) x[j] = _mm_set1_ps(b.v[j]);
    } else if (packed3(b) && N == 3) {
        V m[3];
        raw3(b, k, m);
        regroup3(m[0], m[1], m[2], x);
    } else {
        V row[4];
        rows<N>(b, k, row);
        columns<N>(row, x);
        tail<N>(b, k, x);
    }
}

template <class Terms>
constexpr bool kSteps = false;
template <class A, class B>
constexpr bool kSteps<DotTerms<A, B>> = kRun<A> && (kRun<B> || kHeld<B>);
template <class A>
constexpr bool kSteps<SquareTerms<A>> = kRun<A>;

// The single vector laid out like four packed 3-vectors, or like one row.
template <class B>
inline void pattern3(const B& b, V* m) {
    const float* v = b.v;
    m[0] = _mm_setr_ps(v[0], v[1], v[2], v[0]);
    m[1] = _mm_setr_ps(v[1], v[2], v[0], v[1]);
    m[2] = _mm_setr_ps(v[2], v[0], v[1], v[2]);
}

// p[j] = term j of objects k .. k+3. The products are taken on the loaded
// rows (element by element, the same products) and only they are regrouped.
template <int N, class A, class B>
inline void terms(const DotTerms<A, B>& t, int k, V* p) {
    if constexpr (N == 3) {
        if (packed3(t.a) && (kHeld<B> || packed3(t.b))) {
            V m[3], n[3];
            raw3(t.a, k, m);
            if constexpr (kHeld<B>) pattern3(t.b, n);
            else raw3(t.b, k, n);
            return regroup3(_mm_mul_ps(m[0], n[0]), _mm_mul_ps(m[1], n[1]), _mm_mul_ps(m[2], n[2]), p);
        }
    }
    V ra[4], rb[4];
    rows<N>(t.a, k, ra);
    if constexpr (kHeld<B>) {
        const V row = N == 3 ? _mm_setr_ps(t.b.v[0], t.b.v[1], t.b.v[2], 0.0f) : _mm_loadu_ps(t.b.v);
        for (int i = 0; i < 4; ++i) rb[i] = row;
    } else {
        rows<N>(t.b, k, rb);
    }
    for (int i = 0; i < 4; ++i) ra[i] = _mm_mul_ps(ra[i], rb[i]);
    columns<N>(ra, p);
    if constexpr (N > 4) {
        V x[N], y[N];
        tail<N>(t.a, k, x);
        operand<N>(t.b, k, y);
        for (int j = 4; j < N; ++j) p[j] = _mm_mul_ps(x[j], y[j]);
    }
}
template <int N, class A>
inline void terms(const SquareTerms<A>& t, int k, V* p) {
    if constexpr (N == 3) {
        if (packed3(t.a)) {
            V m[3];
            raw3(t.a, k, m);
            return regroup3(_mm_mul_ps(m[0], m[0]), _mm_mul_ps(m[1], m[1]), _mm_mul_ps(m[2], m[2]), p);
        }
    }
    V r[4];
    rows<N>(t.a, k, r);
    for (int i = 0; i < 4; ++i) r[i] = _mm_mul_ps(r[i], r[i]);
    columns<N>(r, p);
    if constexpr (N > 4) {
        V x[N];
        tail<N>(t.a, k, x);
        for (int j = 4; j < N; ++j) p[j] = _mm_mul_ps(x[j], x[j]);
    }
}

// Objects [0, end) in steps of four; returns end.
template <class K, bool Root, int N, class Terms>
inline int fixedSteps(const Terms& t, float* dst, int count, int groupEnd) {
    const int end = count - count % 4;
    for (int k = 0; k < end; k += 4) {
        V p[N];
        terms<N>(t, k, p);
        V s;
        if constexpr (K::grouped.has(N)) s = k < groupEnd ? sumInOrder<K::grouped, N>(p) : sumInOrder<K::fixed, N>(p);
        else s = sumInOrder<K::fixed, N>(p);
        if constexpr (Root) s = _mm_sqrt_ps(s);
        _mm_storeu_ps(dst + k, s);
    }
    return end;
}

// One 3-vector as the lanes (x0, 0, x1, x2): a 4-byte and an 8-byte load,
// exactly its three elements; and rotated to (x1, 0, x2, x0).
inline V spread3(const float* p) { return _mm_loadh_pi(_mm_load_ss(p), reinterpret_cast<const __m64*>(p + 1)); }
inline V rotate3(V x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 3, 1, 2)); }

template <class X>
struct Spread {
    V x, r;  // (x0, 0, x1, x2) and (x1, 0, x2, x0)
};
template <class X>
inline Spread<X> spreadOf(const X& v, int k) {
    if constexpr (kHeld<X>) {
        const V x = _mm_setr_ps(v.v[0], 0.0f, v.v[1], v.v[2]);
        return {x, rotate3(x)};
    } else {
        const V x = spread3(&v.at(k, 0));
        return {x, rotate3(x)};
    }
}

// Cross products of 32f objects with 4-lane operations: a*rot(b) - rot(a)*b
// gives (c2, 0, c0, c1), each lane exactly the product, product, difference
// of its element; c0 and c1 are one 8-byte store, c2 one 4-byte store, after
// all inputs of the object are read. A single vector is spread once.
template <class A, class B, class D>
inline int crossSteps(const A& a, const B& b, const D& d, int count) {
    Spread<A> sa{};
    Spread<B> sb{};
    if constexpr (kHeld<A>) sa = spreadOf(a, 0);
    if constexpr (kHeld<B>) sb = spreadOf(b, 0);
    for (int k = 0; k < count; ++k) {
        if constexpr (!kHeld<A>) sa = spreadOf(a, k);
        if constexpr (!kHeld<B>) sb = spreadOf(b, k);
        const V c = _mm_sub_ps(_mm_mul_ps(sa.x, sb.r), _mm_mul_ps(sa.r, sb.x));
        float* q = &d.at(k, 0);
        _mm_storeh_pi(reinterpret_cast<__m64*>(q), c);
        _mm_store_ss(q + 2, c);
    }
    return count;
}

// ---- 64f: dot products of 3-vectors whose elements are adjacent --------------
// The products of elements 0 and 1 in the two lanes of one register, their
// sum, then the product of element 2: the order (0+1)+2, each product and sum
// rounded as in the one-at-a-time path. Each object's elements are loaded
// exactly (a 16-byte and an 8-byte load) before its result is stored; both
// operands are arrays.

template <class X>
constexpr bool kRun64 = std::is_same_v<X, VecArrDense<const double>> || std::is_same_v<X, VecArrLDense<const double>>;

template <const Orders& O>
constexpr bool kPairThenLast = [] {
    const char* want = "(0+1)+2";
    const char* have = O.at(3);
    for (int i = 0; want[i] != '\0' || have[i] != '\0'; ++i)
        if (want[i] != have[i]) return false;
    return true;
}();

template <class Terms>
constexpr bool kPairs64 = false;
template <class A, class B>
constexpr bool kPairs64<DotTerms<A, B>> = kRun64<A> && kRun64<B>;

// Operands in the order the one-at-a-time path takes them, held by the
// instructions (simd::mulFirst, addFirst): a before b in each product, p1
// before p0, p2 before the pair's sum; which NaN a product or sum of two NaNs
// gives follows from it.
template <class A, class B>
inline int dot3Pairs(const DotTerms<A, B>& t, double* dst, int count) {
    using simd::addFirst;
    using simd::mulFirst;
#pragma GCC unroll 2
    for (int k = 0; k < count; ++k) {
        const double* a = &t.a.at(k, 0);
        const double* b = &t.b.at(k, 0);
        const __m128d p = mulFirst(simd::D2{_mm_loadu_pd(a)}, simd::D2{_mm_loadu_pd(b)}).v;
        const double s = addFirst(_mm_cvtsd_f64(_mm_unpackhi_pd(p, p)), _mm_cvtsd_f64(p));
        dst[k] = addFirst(mulFirst(a[2], b[2]), s);
    }
    return count;
}

}  // namespace qel::vec::sse
