// Several matrices side by side, one per SSE lane: 4 for 32f, 2 for 64f.
// Each lane performs the IEEE operations of the one-matrix code in the same
// order, so a kernel that evaluates its fixed formula on lanes gives each
// matrix the value it would get alone.
#pragma once
#include <emmintrin.h>


namespace qel::reduce {

// The register of one element size (named without passing a vector type as
// a template argument, which would drop its alignment).
template <int Bytes>
struct RegisterOf;
template <>
struct RegisterOf<4> {
    using type = __m128;
};
template <>
struct RegisterOf<8> {
    using type = __m128d;
};

template <class T>
struct Lane {
    using Vec = typename RegisterOf<int(sizeof(T))>::type;
    static constexpr int kCount = 16 / int(sizeof(T));
    Vec v;

    Lane() = default;
    explicit Lane(Vec x) : v(x) {}
    explicit Lane(T x) {
        if constexpr (sizeof(T) == 4) v = _mm_set1_ps(x);
        else v = _mm_set1_pd(x);
    }
    // Lane l holds get(l).
    template <class Get>
    static Lane gather(Get get) {
        if constexpr (sizeof(T) == 4) return Lane{_mm_setr_ps(get(0), get(1), get(2), get(3))};
        else return Lane{_mm_setr_pd(get(0), get(1))};
    }
    friend Lane operator+(Lane a, Lane b) {
        if constexpr (sizeof(T) == 4) return Lane{_mm_add_ps(a.v, b.v)};
        else return Lane{_mm_add_pd(a.v, b.v)};
    }
    friend Lane operator-(Lane a, Lane b) {
        if constexpr (sizeof(T) == 4) return Lane{_mm_sub_ps(a.v, b.v)};
        else return Lane{_mm_sub_pd(a.v, b.v)};
    }
    friend Lane operator*(Lane a, Lane b) {
        if constexpr (sizeof(T) == 4) return Lane{_mm_mul_ps(a.v, b.v)};
        else return Lane{_mm_mul_pd(a.v, b.v)};
    }
    // Correctly rounded square root per lane.
    Lane sqrt() const {
        if constexpr (sizeof(T) == 4) return Lane{_mm_sqrt_ps(v)};
        else return Lane{_mm_sqrt_pd(v)};
    }
    void store(T* p) const {
        if constexpr (sizeof(T) == 4) _mm_storeu_ps(p, v);
        else _mm_storeu_pd(p, v);
    }
};

}  // namespace qel::reduce
