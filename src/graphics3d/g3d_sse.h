// The 4-lane single-precision layer of the fixed-size 3D functions. Each lane
// runs the same IEEE operation as the scalar formula it stands for, so a
// lane's result has the bits of that formula; loads and stores of n < 4
// floats touch exactly n floats.
#pragma once
#include <emmintrin.h>

namespace qel::g3d::sse {

using V4 = __m128;

inline V4 load4(const float* p) { return _mm_loadu_ps(p); }
inline V4 load2(const float* p) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)); }
inline V4 load3(const float* p) { return _mm_movelh_ps(load2(p), _mm_load_ss(p + 2)); }
template <int N>
inline V4 load(const float* p) {
    if constexpr (N == 2) return load2(p);
    if constexpr (N == 3) return load3(p);
    if constexpr (N == 4) return load4(p);
}

inline void store4(float* d, V4 v) { _mm_storeu_ps(d, v); }
inline void store2(float* d, V4 v) { _mm_storel_pi(reinterpret_cast<__m64*>(d), v); }
inline void store3(float* d, V4 v) {
    store2(d, v);
    _mm_store_ss(d + 2, _mm_movehl_ps(v, v));
}
template <int N>
inline void store(float* d, V4 v) {
    if constexpr (N == 2) store2(d, v);
    if constexpr (N == 3) store3(d, v);
    if constexpr (N == 4) store4(d, v);
}

inline V4 bc(float v) { return _mm_set1_ps(v); }
inline V4 add(V4 a, V4 b) { return _mm_add_ps(a, b); }
inline V4 sub(V4 a, V4 b) { return _mm_sub_ps(a, b); }
inline V4 mul(V4 a, V4 b) { return _mm_mul_ps(a, b); }
inline V4 div(V4 a, V4 b) { return _mm_div_ps(a, b); }
inline V4 lane3(V4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)); }
// Lanes of a where the mask is all ones, of b elsewhere.
inline V4 select(V4 mask, V4 a, V4 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline V4 laneMask(bool l0, bool l1, bool l2, bool l3) {
    return _mm_castsi128_ps(_mm_setr_epi32(l0 ? -1 : 0, l1 ? -1 : 0, l2 ? -1 : 0, l3 ? -1 : 0));
}

}  // namespace qel::g3d::sse
