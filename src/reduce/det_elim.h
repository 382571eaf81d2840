// Determinants of the elimination path's orders from 7, several matrices
// side by side, one per lane, each regular lane performing exactly the
// array elimination's operations (detGeneral in det.h): the pivot of each
// column by the largest magnitude (the first of equal ones), the
// multipliers a(row, j) / pivot, the updates, the product of the pivots and
// (last * sign) * product. The row each lane's search picks is exchanged in
// place of the row indices. A lane is regular where every pivot and the last
// element pass the threshold and the determinant is finite; the others are
// left to the one-matrix elimination. From its first small pivot on, a lane
// that is not regular computes on its own elements with multipliers of zero,
// and its product stays, so it raises no range flag the elimination would
// not.
//
// The matrices come staged lane by lane (element (i, j) of lane l at
// a[(i * n + j) * kLanes + l]): one kernel per type and width, which
// det_elim_sse.cpp and det_elim_avx2.cpp define QEL_ELIM_KERNELS to
// instantiate (the AVX2 width called only where simd::useAvx2() holds).
#pragma once
#include <limits>

#include "lane_pivot.h"
#include "simd.h"

namespace qel::reduce {

// The largest order on lanes: a group keeps its copy on the stack.
inline constexpr int kElimMax = 16;

template <class T, class W>
struct DetElim {
    static constexpr int kLanes = W::kBytes / int(sizeof(T));
    // Orders 7 .. kElimMax: out[l] for the regular lanes, whose bit is clear
    // in the result.
    static unsigned run(const T* a, int n, T thr, T* out);
};

#ifdef QEL_ELIM_KERNELS
namespace {

template <class V>
unsigned detElimLanes(const typename V::Elem* a, int n, typename V::Elem t, typename V::Elem* out) {
    using T = typename V::Elem;
    constexpr int L = V::kCount;
    const V one(T(1)), zero(T(0)), thr(t);
    V w[kElimMax * kElimMax];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) w[i * kElimMax + j] = V::load(a + (i * n + j) * L);
    auto live = one == one;
    V prod = one, sign = one;
    for (int j = 0; j + 1 < n; ++j) {
        V* row = w + j * kElimMax;
        const V p = simd::pivotStep<kElimMax>(w, j, n, thr, sign, live);
        const V ps = select(live, p, one);
        for (int s = j + 1; s < n; ++s) {
            V* o = w + s * kElimMax;
            const V f = select(live, o[j] / ps, zero);
            for (int c = j + 1; c < n; ++c) o[c] = o[c] - row[c] * f;
        }
        prod = ps * prod;
    }
    const V q = w[(n - 1) * kElimMax + n - 1];
    auto regular = live & (abs(q) > thr);
    const V det = (select(regular, q, zero) * sign) * prod;
    regular = regular & (abs(det) <= V(std::numeric_limits<T>::max()));
    det.store(out);
    return unsigned(~simd::bits(regular)) & ((1u << L) - 1);
}

}  // namespace

template <class T, class W>
unsigned DetElim<T, W>::run(const T* a, int n, T thr, T* out) {
    return detElimLanes<simd::Vec<T, W>>(a, n, thr, out);
}
#endif

}  // namespace qel::reduce
