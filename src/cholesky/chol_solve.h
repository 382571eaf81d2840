// Cholesky solve over any views: forward substitution L y = b, backward
// substitution L^T x = y, multiplying by the stored reciprocals. Forward sums
// run in increasing j; the order of the backward sums is each kernel's own
// and decides the last bits, so it is a parameter.
#pragma once
#include <cstdint>
#include <type_traits>

#include "array_views.h"
#include "fixed_orders.h"
#include "forms.h"
#include "qelm.h"

namespace qel::chol {

enum class Back {
    Inc,     // k = i+1 first
    Dec,     // k = n-1 first
    Listed,  // the 32f one-vector contiguous fixed orders: kListed below
};

// k in subtraction order for x_i, orders 3 to 6 (h9_ownqelmCholeskyBackSubst_mv_32f).
inline constexpr signed char kListed[4][5][5] = {
    {{2, 1}, {2}},
    {{2, 1, 3}, {2, 3}, {3}},
    {{2, 1, 3, 4}, {2, 3, 4}, {3, 4}, {4}},
    {{5, 2, 1, 3, 4}, {5, 2, 3, 4}, {5, 3, 4}, {5, 4}, {5}},
};

// Fixed orders (_3x3 .. _6x6): b read whole first, y in locals, x stored at
// the end.
template <int N, Back B, class T, class F, class Vb, class Vx>
inline void solveFixed(const F& f, const Vb& b, const Vx& x) {
    T bb[N], y[N], xx[N];
    for (int i = 0; i < N; ++i) bb[i] = b.at(i);
    for (int i = 0; i < N; ++i) {
        T s = bb[i];
        for (int j = 0; j < i; ++j) s = s - f.at(i, j) * y[j];
        y[i] = s * f.at(i, i);
    }
    for (int i = N - 1; i >= 0; --i) {
        T s = y[i];
        if constexpr (B == Back::Listed) {
            for (int q = 0; q < N - 1 - i; ++q) {
                const int k = kListed[N - 3][i][q];
                s = s - f.at(k, i) * xx[k];
            }
        } else if constexpr (B == Back::Dec) {
            for (int k = N - 1; k > i; --k) s = s - f.at(k, i) * xx[k];
        } else {
            for (int k = i + 1; k < N; ++k) s = s - f.at(k, i) * xx[k];
        }
        xx[i] = s * f.at(i, i);
    }
    for (int i = 0; i < N; ++i) x.at(i) = xx[i];
}

// Long forward sums of the 32f contiguous one-vector kernel: rows from p + 8
// on accumulate blocks of eight products in two four-lane sums, p being the
// number of destination elements before its next 16-byte boundary.
struct VecForward {
    bool on;
    int p;
    static VecForward of(const void* dst) {
        const auto a = reinterpret_cast<std::uintptr_t>(dst);
        if (a % 4 != 0) return {false, 0};
        return {true, a % 16 == 0 ? 0 : int((16 - a % 16) / 4)};
    }
};

template <class T, class F, class Vx>
inline T forwardLanes(const F& f, const Vx& y, int i, int p, T s) {
    for (int j = 0; j < p; ++j) s = s - f.at(i, j) * y.at(j);
    const int b = i - ((i - p) % 8);
    T d[4] = {s, T(0), T(0), T(0)}, e[4] = {T(0), T(0), T(0), T(0)};
    for (int j = p; j < b; j += 8)
        for (int l = 0; l < 4; ++l) {
            d[l] = d[l] - f.at(i, j + l) * y.at(j + l);
            e[l] = e[l] - f.at(i, j + 4 + l) * y.at(j + 4 + l);
        }
    s = ((d[0] + e[0]) + (d[1] + e[1])) + ((d[2] + e[2]) + (d[3] + e[3]));
    for (int j = b; j < i; ++j) s = s - f.at(i, j) * y.at(j);
    return s;
}

// General loop (_com): y is kept in the destination, then overwritten by x
// from the last element to the first.
template <Back B, bool Lanes, class T, class F, class Vb, class Vx>
inline void solveGeneral(const F& f, const Vb& b, const Vx& x, int n) {
    VecForward vf{false, 0};
    if constexpr (Lanes) vf = VecForward::of(x.base);  // not &x.at(0): a reference's address may be assumed aligned
    for (int i = 0; i < n; ++i) {
        T s = b.at(i);
        if (Lanes && vf.on && i >= vf.p + 8) {
            s = forwardLanes<T>(f, x, i, vf.p, s);
        } else {
            for (int j = 0; j < i; ++j) s = s - f.at(i, j) * x.at(j);
        }
        x.at(i) = s * f.at(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
        T s = x.at(i);
        if constexpr (B == Back::Dec) {
            for (int k = n - 1; k > i; --k) s = s - f.at(k, i) * x.at(k);
        } else {
            for (int k = i + 1; k < n; ++k) s = s - f.at(k, i) * x.at(k);
        }
        x.at(i) = s * f.at(i, i);
    }
}

// What distinguishes one solve kernel from another.
struct SolvePolicy {
    Back fixed;    // backward order of the fixed orders
    Back general;  // backward order of the general loop
    bool lanes;    // vectorised long forward sums in the general loop
    int maxFixed;  // highest fixed order (6, or 5 for the 64f element-pointer arrays)
};

// The path for `n` is chosen once; `each(path, order)` runs it over the
// objects, order being std::integral_constant<int, N> for the fixed order N
// and <int, 0> for the general loop.
template <SolvePolicy P, class T, class Each>
inline void withSolvePathAt(int n, Each&& each) {
    const auto general = [&] {
        each([n](const auto& f, const auto& b, const auto& x) { solveGeneral<P.general, P.lanes, T>(f, b, x, n); },
             std::integral_constant<int, 0>{});
    };
    byFixedOrder(
        n,
        [&]<int N>() {
            if constexpr (N <= P.maxFixed)
                each([](const auto& f, const auto& b, const auto& x) { solveFixed<N, P.fixed, T>(f, b, x); },
                     std::integral_constant<int, N>{});
            else
                general();
        },
        general);
}
// The same, `each(path)`.
template <SolvePolicy P, class T, class Each>
inline void withSolvePath(int n, Each&& each) {
    withSolvePathAt<P, T>(n, [&](const auto& path, auto) { each(path); });
}

// Vectors v = 0 .. count-1 in order, each solved completely; factorOf(v)
// gives the factor of vector v (one shared factor, or an array's object).
template <SolvePolicy P, class T, class FactorOf, class BArr, class XArr>
inline void solveArray(const FactorOf& factorOf, const BArr& b, const XArr& x, int n, int count) {
    withSolvePath<P, T>(n, [&](auto path) {
        for (int v = 0; v < count; ++v) path(factorOf(v), b.object(v), x.object(v));
    });
}

// The kernels' policies.
// h9_ownqelmCholeskyBackSubst_mv_32f: listed fixed orders, increasing general loop with lanes.
inline constexpr SolvePolicy kMv32Contig{Back::Listed, Back::Inc, true, 6};
// h9_ownqelmCholeskyBackSubst_mva_32f (its general loop is the one-vector kernel's).
inline constexpr SolvePolicy kMva32Contig{Back::Dec, Back::Inc, true, 6};
// h9_ownqelmCholeskyBackSubst_mv_64f, _mva_64f, _mva_{32f,64f}_L, _mava_{32f,64f}, _mava_{32f,64f}_L.
inline constexpr SolvePolicy kContig{Back::Dec, Back::Inc, false, 6};
// Every _S2, _LS2 and _P kernel but h9_ownqelmCholeskyBackSubst_mava_64f_P.
inline constexpr SolvePolicy kGeneralStride{Back::Dec, Back::Dec, false, 6};
// h9_ownqelmCholeskyBackSubst_mava_64f_P: order 6 in the general loop.
inline constexpr SolvePolicy kMava64P{Back::Dec, Back::Dec, false, 5};

}  // namespace qel::chol
