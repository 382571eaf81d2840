// Partial pivoting on lanes: one matrix per lane, rows of kPitch elements.
// Each lane's pivot row of column j is the first of rows j .. m-1 of
// largest magnitude (a row below j only when strictly larger, as a search
// over row indices picks it), and that row is exchanged with row j in
// columns j .. m-1, the lanes' choices by blends.
#pragma once
#include "simd.h"

namespace qel::simd {
#if defined(__AVX2__)
inline namespace isa_avx2 {
#else
inline namespace isa_sse {
#endif

// Returns the lanes' pivot rows (row numbers as elements of V).
template <int kPitch, class V>
V pivotRows(V* w, int j, int m) {
    using T = typename V::Elem;
    V* row = w + j * kPitch;
    V best = abs(row[j]), at{T(j)};
    for (int s = j + 1; s < m; ++s) {
        const V mag = abs(w[s * kPitch + j]);
        const auto gt = mag > best;
        best = select(gt, mag, best);
        at = select(gt, V(T(s)), at);
    }
    for (int s = j + 1; s < m; ++s) {
        const auto is = at == V(T(s));
        if (!any(is)) continue;
        V* other = w + s * kPitch;
        for (int c = j; c < m; ++c) {
            const V x = row[c];
            row[c] = select(is, other[c], x);
            other[c] = select(is, x, other[c]);
        }
    }
    return at;
}

// Column j's pivot exchanged in (pivotRows), the parity sign negated in the
// lanes whose row moved and the lanes whose pivot is below thr taken out of
// live; returns the pivots.
template <int kPitch, class V, class M>
V pivotStep(V* w, int j, int m, V thr, V& sign, M& live) {
    using T = typename V::Elem;
    const V at = pivotRows<kPitch>(w, j, m);
    sign = select(at != V(T(j)), -sign, sign);
    const V pivot = w[j * kPitch + j];
    live = andNot(live, thr > abs(pivot));
    return pivot;
}

}  // inline namespace
}  // namespace qel::simd
