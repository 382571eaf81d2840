// Lanes: several matrices side by side, one per register lane. A kernel is
// written once as a template over a register-width policy W (Sse: 16 bytes,
// Avx2: 32 bytes) and uses Vec<T, W>, whose lane l belongs to matrix l of the
// group. Every operation here is the plain IEEE operation per lane (no fused
// multiply-add, nothing reassociated), so a lane gets the bits its matrix
// gets alone.
//
//   using V = simd::Vec<T, W>;            // V::kCount lanes
//   V a = V::load(p), b(T(2));            // load / broadcast
//   V c = select(a > b, a, b);            // masks from comparisons, blends
//   V p = mulFirst(a, b);                 // a * b, a's NaN where both are NaN
//   V s = addFirst(a, b);                 // a + b likewise (both also on T)
//   if (any(c != c)) ...                  // any / all / bits
//   V r = simd::inDouble([](auto x, auto y) { return x / y; }, a, b);
//                                         // one step in double, lane by lane
//   simd::loadRows<R, C>(rows, stride, m) // R x C row-major matrices into
//   simd::storeRows<R, C>(m, rows, stride)// lanes and back (register transpose)
//   simd::loadRowsBy<R, C>(rowFn, m)      // the same with row i of matrix l
//                                         // at rowFn(l, i) (permuted rows)
//
// The Avx2 specialisations exist only in translation units compiled with
// -mavx2 (never -mfma). A kernel is instantiated for Sse in an ordinary unit
// and for Avx2 in a unit of its own, and the caller picks once per call with
// simd::useAvx2(). Everything here sits in an inline namespace named after
// the unit's instruction set, so an inline function compiled with AVX2 never
// stands in for the SSE one at link time.
#pragma once
#include <cstddef>
#include <cstring>
#include <utility>
#include <emmintrin.h>
#include <pmmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

// Loops of fixed trip count in lane kernels, unrolled whole so that every
// register array is indexed at compile time.
// Loops over the groups of an array are never unrolled: every group runs
// one instruction sequence, so that which NaN comes through where two meet
// (the compiler's operand order) does not depend on a matrix's position.
#if defined(__clang__)
#define QEL_UNROLL _Pragma("clang loop unroll(full)")
#define QEL_EACH_GROUP _Pragma("clang loop unroll(disable)")
#elif defined(__GNUC__)
#define QEL_UNROLL _Pragma("GCC unroll 64")
#define QEL_EACH_GROUP _Pragma("GCC unroll 1")
#else
#define QEL_UNROLL
#define QEL_EACH_GROUP
#endif

namespace qel::simd {

// Whether the AVX2 kernels are taken: the processor and the operating system
// both support AVX2 (checked once), and no test has forced the SSE width.
bool useAvx2();
// The processor's answer alone, checked once.
bool hasAvx2();
// Internal: makes useAvx2() false while set, so tests reach the SSE width on
// any processor. Not thread-safe against running kernels.
void forceSse(bool on);

struct Sse {
    static constexpr int kBytes = 16;
};
struct Avx2 {
    static constexpr int kBytes = 32;
};

// Elements of T per register at each width: the objects of one lane group.
template <class T>
inline constexpr int kSseLanes = Sse::kBytes / int(sizeof(T));
template <class T>
inline constexpr int kAvx2Lanes = Avx2::kBytes / int(sizeof(T));

// The code of each instruction set in a namespace of its own, so that a
// unit of one width never shares an inline function with a unit of another.
#if defined(__AVX2__)
#define QEL_ISA_NAMESPACE isa_avx2
#else
#define QEL_ISA_NAMESPACE isa_sse
#endif
inline namespace QEL_ISA_NAMESPACE {

template <class T, class W>
struct Vec;
template <class T, class W>
struct Mask;

// What every Vec has, whatever the register.
#define QEL_SIMD_COMMON(T, W, REG, N)                                                     \
    using Elem = T;                                                                       \
    using Width = W;                                                                      \
    using Reg = REG;                                                                      \
    static constexpr int kCount = N;                                                      \
    Reg v;                                                                                \
    Vec() = default;                                                                      \
    explicit Vec(Reg x) : v(x) {}                                                         \
    /* Lane l holds get(l). */                                                            \
    template <class Get>                                                                  \
    static Vec gather(Get get) {                                                          \
        alignas(64) T t[N];                                                               \
        for (int l = 0; l < N; ++l) t[l] = get(l);                                        \
        return load(t);                                                                   \
    }                                                                                     \
    T lane(int l) const {                                                                 \
        alignas(64) T t[N];                                                               \
        store(t);                                                                         \
        return t[l];                                                                      \
    }

// Mask and Vec of one element type and width, and the operations whose
// intrinsics differ only by prefix P (_mm, _mm256), register bits B and
// element suffix S (ps, pd).
#define QEL_SIMD_TYPE(T, W, REG, N, P, B, S)                                                       \
    template <>                                                                                    \
    struct Mask<T, W> {                                                                            \
        static constexpr int kCount = N;                                                           \
        REG m;                                                                                     \
    };                                                                                             \
    template <>                                                                                    \
    struct Vec<T, W> {                                                                             \
        QEL_SIMD_COMMON(T, W, REG, N)                                                              \
        explicit Vec(T x) : v(P##_set1_##S(x)) {}                                                  \
        static Vec load(const T* p) { return Vec{P##_loadu_##S(p)}; }                              \
        void store(T* p) const { P##_storeu_##S(p, v); }                                           \
        /* Correctly rounded square root per lane. */                                              \
        Vec sqrt() const { return Vec{P##_sqrt_##S(v)}; }                                          \
    };                                                                                             \
    inline Vec<T, W> operator+(Vec<T, W> a, Vec<T, W> b) { return Vec<T, W>{P##_add_##S(a.v, b.v)}; } \
    inline Vec<T, W> operator-(Vec<T, W> a, Vec<T, W> b) { return Vec<T, W>{P##_sub_##S(a.v, b.v)}; } \
    inline Vec<T, W> operator*(Vec<T, W> a, Vec<T, W> b) { return Vec<T, W>{P##_mul_##S(a.v, b.v)}; } \
    inline Vec<T, W> operator/(Vec<T, W> a, Vec<T, W> b) { return Vec<T, W>{P##_div_##S(a.v, b.v)}; } \
    /* The sign changed, as unary minus on an element does (not 0 - a). */                        \
    inline Vec<T, W> operator-(Vec<T, W> a) { return Vec<T, W>{P##_xor_##S(a.v, P##_set1_##S(T(-0.0)))}; } \
    inline Vec<T, W> sqrt(Vec<T, W> a) { return a.sqrt(); }                                       \
    /* The sign bit cleared, as fabs does. */                                                     \
    inline Vec<T, W> abs(Vec<T, W> a) { return Vec<T, W>{P##_andnot_##S(P##_set1_##S(T(-0.0)), a.v)}; } \
    inline Mask<T, W> operator&(Mask<T, W> a, Mask<T, W> b) { return {P##_and_##S(a.m, b.m)}; }     \
    inline Mask<T, W> operator|(Mask<T, W> a, Mask<T, W> b) { return {P##_or_##S(a.m, b.m)}; }      \
    inline Mask<T, W> operator~(Mask<T, W> a) {                                                    \
        return {P##_xor_##S(a.m, P##_castsi##B##_##S(P##_set1_epi32(-1)))};                         \
    }                                                                                              \
    /* a and not b */                                                                              \
    inline Mask<T, W> andNot(Mask<T, W> a, Mask<T, W> b) { return {P##_andnot_##S(b.m, a.m)}; }     \
    inline int bits(Mask<T, W> a) { return P##_movemask_##S(a.m); }

// ---- SSE --------------------------------------------------------------------

QEL_SIMD_TYPE(float, Sse, __m128, 4, _mm, 128, ps)
QEL_SIMD_TYPE(double, Sse, __m128d, 2, _mm, 128, pd)

// The six comparisons of Vec<T, W>, with the predicates of C: ordered and
// false on NaN, except != (unordered, true). CMP(S, a, b, sse, avx) is the
// mask of a predicate as SSE (cmp##sse) and AVX (_CMP_##avx) name it.
#define QEL_SIMD_COMPARISONS(T, W, S, CMP)                                                                       \
    inline Mask<T, W> operator==(Vec<T, W> a, Vec<T, W> b) { return {CMP(S, a.v, b.v, eq, EQ_OQ)}; }             \
    inline Mask<T, W> operator!=(Vec<T, W> a, Vec<T, W> b) { return {CMP(S, a.v, b.v, neq, NEQ_UQ)}; }           \
    inline Mask<T, W> operator<(Vec<T, W> a, Vec<T, W> b) { return {CMP(S, a.v, b.v, lt, LT_OQ)}; }              \
    inline Mask<T, W> operator<=(Vec<T, W> a, Vec<T, W> b) { return {CMP(S, a.v, b.v, le, LE_OQ)}; }             \
    inline Mask<T, W> operator>(Vec<T, W> a, Vec<T, W> b) { return {CMP(S, a.v, b.v, gt, GT_OQ)}; }              \
    inline Mask<T, W> operator>=(Vec<T, W> a, Vec<T, W> b) { return {CMP(S, a.v, b.v, ge, GE_OQ)}; }

// SSE has no blend before 4.1, so a selection is and / andnot / or.
#define QEL_SIMD_SSE_PRED(S, a, b, sse, avx) _mm_cmp##sse##_##S(a, b)
#define QEL_SIMD_SSE_CMP(T, S)                                                                                  \
    QEL_SIMD_COMPARISONS(T, Sse, S, QEL_SIMD_SSE_PRED)                                                          \
    inline Vec<T, Sse> select(Mask<T, Sse> k, Vec<T, Sse> a, Vec<T, Sse> b) {                                   \
        return Vec<T, Sse>{_mm_or_##S(_mm_and_##S(k.m, a.v), _mm_andnot_##S(k.m, b.v))};                          \
    }
QEL_SIMD_SSE_CMP(float, ps)
QEL_SIMD_SSE_CMP(double, pd)
#undef QEL_SIMD_SSE_CMP
#undef QEL_SIMD_SSE_PRED

using F4 = Vec<float, Sse>;
using D2 = Vec<double, Sse>;
using MF4 = Mask<float, Sse>;
using MD2 = Mask<double, Sse>;

// a * b lane by lane with a's NaN where both are NaN. The operand order is
// held by the instruction itself: a compiler may commute a plain product, and
// which NaN comes through would then depend on its choice.
#if defined(__AVX__)
#define QEL_SIMD_MUL_FIRST(V, INSN)                                     \
    inline V mulFirst(V a, V b) {                                       \
        decltype(a.v) r;                                                \
        asm("v" INSN " %2, %1, %0" : "=x"(r) : "x"(a.v), "x"(b.v));     \
        return V{r};                                                    \
    }
#else
#define QEL_SIMD_MUL_FIRST(V, INSN)                 \
    inline V mulFirst(V a, V b) {                   \
        asm(INSN " %1, %0" : "+x"(a.v) : "x"(b.v)); \
        return a;                                   \
    }
#endif
QEL_SIMD_MUL_FIRST(F4, "mulps")
QEL_SIMD_MUL_FIRST(D2, "mulpd")

// a + b with a's NaN where both are NaN, held the same way; and both
// operations on single elements, for sums whose operand order is fixed.
#define QEL_SIMD_ADD_FIRST(V, INSN) QEL_SIMD_FIRST(V, V, addFirst, INSN, .v)
#if defined(__AVX__)
#define QEL_SIMD_FIRST(V, R, NAME, INSN, M)                                 \
    inline V NAME(V a, V b) {                                               \
        R r;                                                                \
        asm("v" INSN " %2, %1, %0" : "=x"(r M) : "x"(a M), "x"(b M));       \
        return r;                                                           \
    }
#else
#define QEL_SIMD_FIRST(V, R, NAME, INSN, M)             \
    inline V NAME(V a, V b) {                           \
        asm(INSN " %1, %0" : "+x"(a M) : "x"(b M));     \
        return a;                                       \
    }
#endif
QEL_SIMD_ADD_FIRST(F4, "addps")
QEL_SIMD_ADD_FIRST(D2, "addpd")
QEL_SIMD_FIRST(float, float, mulFirst, "mulss", )
QEL_SIMD_FIRST(double, double, mulFirst, "mulsd", )
QEL_SIMD_FIRST(float, float, addFirst, "addss", )
QEL_SIMD_FIRST(double, double, addFirst, "addsd", )

// The processor's reciprocal estimate per lane (about 12 bits), as
// _mm_rcp_ss gives it for one element.
inline F4 rcpEstimate(F4 a) { return F4{_mm_rcp_ps(a.v)}; }

// Parts of one SSE register: the first n elements at p and nothing beyond
// them, n = 4, 2 or 1 floats, 2 or 1 doubles (Aligned: whole registers on a
// 16-byte boundary), so a run of any length is covered without touching a
// byte past its last element. The lanes a part leaves out are zero on load.
template <int n, bool Aligned = false>
inline F4 loadPart(const float* p) {
    static_assert(n == 1 || n == 2 || n == 4);
    if constexpr (n == 4) return F4{Aligned ? _mm_load_ps(p) : _mm_loadu_ps(p)};
    else if constexpr (n == 2) return F4{_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)))};
    else return F4{_mm_load_ss(p)};
}
template <int n, bool Aligned = false>
inline void storePart(float* p, F4 v) {
    static_assert(n == 1 || n == 2 || n == 4);
    if constexpr (n == 4) Aligned ? _mm_store_ps(p, v.v) : _mm_storeu_ps(p, v.v);
    else if constexpr (n == 2) _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(v.v));
    else _mm_store_ss(p, v.v);
}
template <int n, bool Aligned = false>
inline D2 loadPart(const double* p) {
    static_assert(n == 1 || n == 2);
    if constexpr (n == 2) return D2{Aligned ? _mm_load_pd(p) : _mm_loadu_pd(p)};
    else return D2{_mm_load_sd(p)};
}
template <int n, bool Aligned = false>
inline void storePart(double* p, D2 v) {
    static_assert(n == 1 || n == 2);
    if constexpr (n == 2) Aligned ? _mm_store_pd(p, v.v) : _mm_storeu_pd(p, v.v);
    else _mm_store_sd(p, v.v);
}

// 32f lanes as two halves of 64f lanes (exact), and back (rounded to nearest).
inline void widen(F4 a, D2& lo, D2& hi) {
    lo = D2{_mm_cvtps_pd(a.v)};
    hi = D2{_mm_cvtps_pd(_mm_movehl_ps(a.v, a.v))};
}
inline F4 narrow(D2 lo, D2 hi) { return F4{_mm_movelh_ps(_mm_cvtpd_ps(lo.v), _mm_cvtpd_ps(hi.v))}; }
inline MF4 narrow(MD2 lo, MD2 hi) {
    return {_mm_shuffle_ps(_mm_castpd_ps(lo.m), _mm_castpd_ps(hi.m), _MM_SHUFFLE(2, 0, 2, 0))};
}

// Square blocks in place: r[i] lane j <-> r[j] lane i.
inline void transpose(F4 (&r)[4]) { _MM_TRANSPOSE4_PS(r[0].v, r[1].v, r[2].v, r[3].v); }
inline void transpose(D2 (&r)[2]) {
    const __m128d a = _mm_unpacklo_pd(r[0].v, r[1].v);
    r[1] = D2{_mm_unpackhi_pd(r[0].v, r[1].v)};
    r[0] = D2{a};
}

// ---- AVX2 -------------------------------------------------------------------

#if defined(__AVX2__)
QEL_SIMD_TYPE(float, Avx2, __m256, 8, _mm256, 256, ps)
QEL_SIMD_TYPE(double, Avx2, __m256d, 4, _mm256, 256, pd)

// The predicates of the SSE comparisons; a selection is one blend.
#define QEL_SIMD_AVX2_PRED(S, a, b, sse, avx) _mm256_cmp_##S(a, b, _CMP_##avx)
#define QEL_SIMD_AVX2_CMP(T, S)                                                                                   \
    QEL_SIMD_COMPARISONS(T, Avx2, S, QEL_SIMD_AVX2_PRED)                                                          \
    inline Vec<T, Avx2> select(Mask<T, Avx2> k, Vec<T, Avx2> a, Vec<T, Avx2> b) {                                 \
        return Vec<T, Avx2>{_mm256_blendv_##S(b.v, a.v, k.m)};                                                    \
    }
QEL_SIMD_AVX2_CMP(float, ps)
QEL_SIMD_AVX2_CMP(double, pd)
#undef QEL_SIMD_AVX2_CMP
#undef QEL_SIMD_AVX2_PRED

using F8 = Vec<float, Avx2>;
using D4 = Vec<double, Avx2>;
using MF8 = Mask<float, Avx2>;
using MD4 = Mask<double, Avx2>;
QEL_SIMD_MUL_FIRST(F8, "mulps")
QEL_SIMD_MUL_FIRST(D4, "mulpd")
QEL_SIMD_ADD_FIRST(F8, "addps")
QEL_SIMD_ADD_FIRST(D4, "addpd")

inline F8 rcpEstimate(F8 a) { return F8{_mm256_rcp_ps(a.v)}; }

inline void widen(F8 a, D4& lo, D4& hi) {
    lo = D4{_mm256_cvtps_pd(_mm256_castps256_ps128(a.v))};
    hi = D4{_mm256_cvtps_pd(_mm256_extractf128_ps(a.v, 1))};
}
inline F8 narrow(D4 lo, D4 hi) {
    return F8{_mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo.v)), _mm256_cvtpd_ps(hi.v), 1)};
}
inline MF8 narrow(MD4 lo, MD4 hi) {
    // 64-bit lanes a0..a3, b0..b3 -> 32-bit a0..a3 b0..b3 (every mask lane is
    // all ones or all zeros, so either half of a 64-bit lane will do).
    const __m256 s = _mm256_shuffle_ps(_mm256_castpd_ps(lo.m), _mm256_castpd_ps(hi.m), _MM_SHUFFLE(2, 0, 2, 0));
    return {_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(s), _MM_SHUFFLE(3, 1, 2, 0)))};
}

inline void transpose(F8 (&r)[8]) {
    __m256 t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_ps(r[2 * i].v, r[2 * i + 1].v);
        t[2 * i + 1] = _mm256_unpackhi_ps(r[2 * i].v, r[2 * i + 1].v);
    }
    for (int i = 0; i < 2; ++i) {
        u[4 * i + 0] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[4 * i + 1] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[4 * i + 2] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[4 * i + 3] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = F8{_mm256_permute2f128_ps(u[i], u[4 + i], 0x20)};
        r[4 + i] = F8{_mm256_permute2f128_ps(u[i], u[4 + i], 0x31)};
    }
}
inline void transpose(D4 (&r)[4]) {
    const __m256d t0 = _mm256_unpacklo_pd(r[0].v, r[1].v), t1 = _mm256_unpackhi_pd(r[0].v, r[1].v);
    const __m256d t2 = _mm256_unpacklo_pd(r[2].v, r[3].v), t3 = _mm256_unpackhi_pd(r[2].v, r[3].v);
    r[0] = D4{_mm256_permute2f128_pd(t0, t2, 0x20)};
    r[1] = D4{_mm256_permute2f128_pd(t1, t3, 0x20)};
    r[2] = D4{_mm256_permute2f128_pd(t0, t2, 0x31)};
    r[3] = D4{_mm256_permute2f128_pd(t1, t3, 0x31)};
}
#endif

#undef QEL_SIMD_TYPE
#undef QEL_SIMD_COMMON
#undef QEL_SIMD_MUL_FIRST
#undef QEL_SIMD_ADD_FIRST
#undef QEL_SIMD_FIRST
#undef QEL_SIMD_COMPARISONS

// ---- width-generic helpers ----------------------------------------------------

template <class T, class W>
Vec<T, W> zero() {
    return Vec<T, W>(T(0));
}
template <class M>
bool any(M k) {
    return bits(k) != 0;
}
template <class M>
bool all(M k) {
    return bits(k) == (1 << M::kCount) - 1;
}
template <class M>
bool none(M k) {
    return bits(k) == 0;
}

// The element type and width of the 64f halves of a Vec.
template <class V>
using Wide = Vec<double, typename V::Width>;

// fn(args...) evaluated in double lane by lane: 32f lanes are widened
// (exactly) into two halves of 64f lanes, fn runs on each half, and its
// result comes back as 32f lanes (values rounded to nearest, masks packed).
// With 64f lanes fn simply runs on them.
template <class Fn, class V, class... Vs>
auto inDouble(Fn fn, V a, Vs... rest) {
    if constexpr (sizeof(typename V::Elem) == 8) {
        return fn(a, rest...);
    } else {
        Wide<V> lo[1 + sizeof...(Vs)], hi[1 + sizeof...(Vs)];
        const V in[] = {a, rest...};
        for (int i = 0; i < 1 + int(sizeof...(Vs)); ++i) widen(in[i], lo[i], hi[i]);
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return narrow(fn(lo[I]...), fn(hi[I]...));
        }(std::make_index_sequence<1 + sizeof...(Vs)>{});
    }
}

// ---- row-major matrices into lanes and back ------------------------------------

namespace detail {
template <class T>
inline const T* rowAt(const T* base, std::ptrdiff_t rowStride, int r) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) + r * rowStride);
}
template <class T>
inline T* rowAt(T* base, std::ptrdiff_t rowStride, int r) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(base) + r * rowStride);
}

// Exactly n adjacent elements into the low lanes of a 16-byte register (the
// others zero), and back; nothing read or written past the n-th element.
template <int n>
inline __m128 loadPart(const float* p) {
    if constexpr (n == 1) return _mm_load_ss(p);
    else if constexpr (n == 2) return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
    else if constexpr (n == 3) return _mm_movelh_ps(loadPart<2>(p), _mm_load_ss(p + 2));
    else return _mm_loadu_ps(p);
}
template <int n>
inline __m128d loadPart(const double* p) {
    if constexpr (n == 1) return _mm_load_sd(p);
    else return _mm_loadu_pd(p);
}
template <int n>
inline void storePart(float* p, __m128 x) {
    if constexpr (n == 1) {
        _mm_store_ss(p, x);
    } else if constexpr (n == 2) {
        _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(x));
    } else if constexpr (n == 3) {
        storePart<2>(p, x);
        _mm_store_ss(p + 2, _mm_movehl_ps(x, x));
    } else {
        _mm_storeu_ps(p, x);
    }
}
template <int n>
inline void storePart(double* p, __m128d x) {
    if constexpr (n == 1) _mm_store_sd(p, x);
    else _mm_storeu_pd(p, x);
}

// Column chunks of one row of every matrix of a group: load<n>(at, out)
// with at(l) the chunk's first element in matrix l, out[t] (t < n) the
// lanes of column t of the chunk; store<n> the inverse. kCols columns per
// chunk: a 4 x 4 or 2 x 2 transpose, the AVX2 widths doing two matrices per
// 16-byte row load (one in each half of the register).
template <class V>
struct Columns;
template <>
struct Columns<Vec<float, Sse>> {
    static constexpr int kCols = 4;
    template <int n, class At>
    static void load(At at, Vec<float, Sse>* out) {
        __m128 r0 = loadPart<n>(at(0)), r1 = loadPart<n>(at(1)), r2 = loadPart<n>(at(2)), r3 = loadPart<n>(at(3));
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m128 r[4] = {r0, r1, r2, r3};
        for (int t = 0; t < n; ++t) out[t] = Vec<float, Sse>{r[t]};
    }
    template <int n, class At>
    static void store(At at, const Vec<float, Sse>* in) {
        const __m128 z = _mm_setzero_ps();
        __m128 r0 = in[0].v, r1 = n > 1 ? in[1].v : z, r2 = n > 2 ? in[2].v : z, r3 = n > 3 ? in[3].v : z;
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        storePart<n>(at(0), r0);
        storePart<n>(at(1), r1);
        storePart<n>(at(2), r2);
        storePart<n>(at(3), r3);
    }
};
template <>
struct Columns<Vec<double, Sse>> {
    static constexpr int kCols = 2;
    template <int n, class At>
    static void load(At at, Vec<double, Sse>* out) {
        const __m128d r0 = loadPart<n>(at(0)), r1 = loadPart<n>(at(1));
        out[0] = Vec<double, Sse>{_mm_unpacklo_pd(r0, r1)};
        if constexpr (n > 1) out[1] = Vec<double, Sse>{_mm_unpackhi_pd(r0, r1)};
    }
    template <int n, class At>
    static void store(At at, const Vec<double, Sse>* in) {
        const __m128d c1 = n > 1 ? in[1].v : _mm_setzero_pd();
        storePart<n>(at(0), _mm_unpacklo_pd(in[0].v, c1));
        storePart<n>(at(1), _mm_unpackhi_pd(in[0].v, c1));
    }
};
#if defined(__AVX2__)
// 4 x 4 transposes in both halves at once (its own inverse).
inline void transposeHalves(__m256 (&r)[4]) {
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    r[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    r[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    r[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    r[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}
inline __m256 halves(__m128 lo, __m128 hi) { return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1); }
inline __m256d halves(__m128d lo, __m128d hi) { return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1); }
template <>
struct Columns<Vec<float, Avx2>> {
    static constexpr int kCols = 4;
    template <int n, class At>
    static void load(At at, Vec<float, Avx2>* out) {
        __m256 r[4];
        for (int l = 0; l < 4; ++l) r[l] = halves(loadPart<n>(at(l)), loadPart<n>(at(l + 4)));
        transposeHalves(r);
        for (int t = 0; t < n; ++t) out[t] = Vec<float, Avx2>{r[t]};
    }
    template <int n, class At>
    static void store(At at, const Vec<float, Avx2>* in) {
        __m256 r[4];
        for (int t = 0; t < 4; ++t) r[t] = t < n ? in[t].v : _mm256_setzero_ps();
        transposeHalves(r);
        for (int l = 0; l < 4; ++l) {
            storePart<n>(at(l), _mm256_castps256_ps128(r[l]));
            storePart<n>(at(l + 4), _mm256_extractf128_ps(r[l], 1));
        }
    }
};
template <>
struct Columns<Vec<double, Avx2>> {
    static constexpr int kCols = 2;
    template <int n, class At>
    static void load(At at, Vec<double, Avx2>* out) {
        const __m256d r0 = halves(loadPart<n>(at(0)), loadPart<n>(at(2)));
        const __m256d r1 = halves(loadPart<n>(at(1)), loadPart<n>(at(3)));
        out[0] = Vec<double, Avx2>{_mm256_unpacklo_pd(r0, r1)};
        if constexpr (n > 1) out[1] = Vec<double, Avx2>{_mm256_unpackhi_pd(r0, r1)};
    }
    template <int n, class At>
    static void store(At at, const Vec<double, Avx2>* in) {
        const __m256d c1 = n > 1 ? in[1].v : _mm256_setzero_pd();
        const __m256d r0 = _mm256_unpacklo_pd(in[0].v, c1), r1 = _mm256_unpackhi_pd(in[0].v, c1);
        storePart<n>(at(0), _mm256_castpd256_pd128(r0));
        storePart<n>(at(2), _mm256_extractf128_pd(r0, 1));
        storePart<n>(at(1), _mm256_castpd256_pd128(r1));
        storePart<n>(at(3), _mm256_extractf128_pd(r1, 1));
    }
};
#endif

// fn.template operator()<c0, n>() for the chunks of K columns of C.
template <int C, int K, int c0 = 0, class Fn>
void eachChunk(Fn fn) {
    if constexpr (c0 < C) {
        fn.template operator()<c0, (C - c0 < K ? C - c0 : K)>();
        eachChunk<C, K, c0 + K>(fn);
    }
}

// Elements 0..C-1 at at(l) into out[0..C-1] lane l, and back: one row of
// every object of a group, exactly those elements touched.
template <int C, class V, class At>
[[gnu::always_inline]] inline void loadRunBy(At at, V* out) {
    using IO = Columns<V>;
    eachChunk<C, IO::kCols>([&]<int c0, int n>() { IO::template load<n>([&](int l) { return at(l) + c0; }, out + c0); });
}
template <int C, class V, class At>
[[gnu::always_inline]] inline void storeRunBy(const V* in, At at) {
    using IO = Columns<V>;
    eachChunk<C, IO::kCols>([&]<int c0, int n>() { IO::template store<n>([&](int l) { return at(l) + c0; }, in + c0); });
}
}  // namespace detail

// m[i][j] lane l = element j of row(l, i), the row i of matrix l: C
// adjacent elements. Reads exactly those R x C elements of each matrix.
template <int R, int C, class V, class RowFn>
void loadRowsBy(RowFn row, V (&m)[R][C]) {
    using IO = detail::Columns<V>;
    QEL_UNROLL
    for (int i = 0; i < R; ++i)
        detail::eachChunk<C, IO::kCols>([&]<int c0, int n>() {
            V out[IO::kCols];
            IO::template load<n>([&](int l) { return row(l, i) + c0; }, out);
            for (int t = 0; t < n; ++t) m[i][c0 + t] = out[t];
        });
}
// The inverse: element j of row(l, i) = m[i][j] lane l, exactly those
// elements written, row i of every matrix before row i + 1.
template <int R, int C, class V, class RowFn>
void storeRowsBy(const V (&m)[R][C], RowFn row) {
    using IO = detail::Columns<V>;
    QEL_UNROLL
    for (int i = 0; i < R; ++i)
        detail::eachChunk<C, IO::kCols>([&]<int c0, int n>() {
            IO::template store<n>([&](int l) { return row(l, i) + c0; }, &m[i][c0]);
        });
}

// The same with matrix l's row i at rows[l] + i * rowStride bytes.
template <int R, int C, class V>
void loadRows(const typename V::Elem* const* rows, std::ptrdiff_t rowStride, V (&m)[R][C]) {
    loadRowsBy<R, C>([&](int l, int i) { return detail::rowAt(rows[l], rowStride, i); }, m);
}
template <int R, int C, class V>
void storeRows(const V (&m)[R][C], typename V::Elem* const* rows, std::ptrdiff_t rowStride) {
    storeRowsBy<R, C>(m, [&](int l, int i) { return detail::rowAt(rows[l], rowStride, i); });
}

// One row of C adjacent elements of every matrix of a group: out[j] lane l =
// rows[l][j], j < C (out may hold more), and back; exactly those elements
// read or written.
template <int C, class V>
void loadRow(const typename V::Elem* const* rows, V* out) {
    using IO = detail::Columns<V>;
    detail::eachChunk<C, IO::kCols>(
        [&]<int c0, int n>() { IO::template load<n>([&](int l) { return rows[l] + c0; }, out + c0); });
}
template <int C, class V>
void storeRow(const V* in, typename V::Elem* const* rows) {
    using IO = detail::Columns<V>;
    detail::eachChunk<C, IO::kCols>(
        [&]<int c0, int n>() { IO::template store<n>([&](int l) { return rows[l] + c0; }, in + c0); });
}

// The processor's reciprocal square root estimate of 32f lanes.
inline Vec<float, Sse> rsqrtEstimate(Vec<float, Sse> a) { return Vec<float, Sse>{_mm_rsqrt_ps(a.v)}; }
#if defined(__AVX2__)
inline Vec<float, Avx2> rsqrtEstimate(Vec<float, Avx2> a) { return Vec<float, Avx2>{_mm256_rsqrt_ps(a.v)}; }
#endif

}  // inline namespace
}  // namespace qel::simd
