// Solves from an LU factor: forward substitution over the right-hand side in
// pivot order, then back substitution; the solution in natural order.
//   solveFixed<N>  orders 3 to 6: each term subtracted on its own, the
//                  column-0 term of the forward step last, back substitution
//                  in descending columns; all reads before the first write.
//                  Recip: multiply by reciprocals of the diagonal formed once
//                  per call (one factor, many vectors) instead of dividing.
//   solveGeneral   other orders: ascending sums from zero subtracted once,
//                  the destination as the work vector; in place, the
//                  right-hand side is put in pivot order first.
#pragma once
#include <cstddef>
#include <type_traits>

#include "forms.h"
#include "lu/lu_elim.h"
#include "qelm.h"

namespace qel::lu {

template <class T, int N, bool Recip, class F, class B, class X>
void solveFixed(F f, const int* p, B b, X x, const T* rcp) {
    T y[N], s[N];
    y[0] = b.at(p[0]);
    for (int i = 1; i < N; ++i) {
        T v = b.at(p[i]);
        for (int c = 1; c < i; ++c) v = v - f.at(p[i], c) * y[c];
        y[i] = v - f.at(p[i], 0) * y[0];
    }
    for (int i = N - 1; i >= 0; --i) {
        T v = y[i];
        for (int c = N - 1; c > i; --c) v = v - f.at(p[i], c) * s[c];
        if constexpr (Recip)
            s[i] = v * rcp[i];
        else
            s[i] = v / f.at(p[i], i);
    }
    for (int i = 0; i < N; ++i) x.at(i) = s[i];
}

// Where x is b (the same first element: in place) the right-hand side is
// put in pivot order first, x(i) = b(p(i)), each value read before it is
// overwritten: the values move along the cycles of the permutation, each
// cycle rotated once from its smallest position; a walk of more than n steps
// is no cycle and moves nothing, so entries that are no permutation cannot
// run away. Apart, b(p(i)) is read where the forward step needs it.
template <class T, class X>
void permuteInPlace(const int* p, X x, int n) {
    for (int i = 0; i < n; ++i) {
        int j = p[i];
        for (int steps = 1; j > i && steps < n; ++steps) j = p[j];
        if (j != i) continue;
        const T first = x.at(i);
        int k = i;
        for (; p[k] != i; k = p[k]) x.at(k) = x.at(p[k]);
        x.at(k) = first;
    }
}

template <class T, class F, class X, class Rhs>
[[gnu::always_inline]] inline void substitute(F f, const int* p, X x, int n, Rhs rhs) {
    x.at(0) = rhs(0);
    for (int i = 1; i < n; ++i) {
        T s = T(0);
        for (int c = 0; c < i; ++c) s = s + f.at(p[i], c) * x.at(c);
        x.at(i) = rhs(i) - s;
    }
    x.at(n - 1) = x.at(n - 1) / f.at(p[n - 1], n - 1);
    for (int i = n - 2; i >= 0; --i) {
        T s = T(0);
        for (int c = i + 1; c < n; ++c) s = s + f.at(p[i], c) * x.at(c);
        x.at(i) = (x.at(i) - s) / f.at(p[i], i);
    }
}

// The in-place solve out of line, so that the solve apart keeps its code.
template <class T, class F, class X>
[[gnu::noinline, gnu::cold]] void solveGeneralInPlace(F f, const int* p, X x, int n) {
    permuteInPlace<T>(p, x, n);
    substitute<T>(f, p, x, n, [&](int i) { return x.at(i); });
}

// Inlined into the loop over the systems, as a tiny order needs.
template <class T, class F, class B, class X>
[[gnu::always_inline]] inline void solveGeneral(F f, const int* p, B b, X x, int n) {
    if (static_cast<const void*>(&b.at(0)) == static_cast<const void*>(&x.at(0))) [[unlikely]]
        return solveGeneralInPlace<T>(f, p, x, n);
    substitute<T>(f, p, x, n, [&](int i) { return b.at(p[i]); });
}

// The systems of a call: one factor and pivot run shared by every vector,
// or one factor and pivot run per vector.
template <class F>
struct SharedFactor {
    static constexpr bool kRecip = true;
    F f;
    const int* p;
    F factor(int) const { return f; }
    const int* pivots(int) const { return p; }
    SharedFactor slice(int) const { return *this; }
};
template <class FA>
struct FactorArray {
    static constexpr bool kRecip = false;
    FA fa;
    const int* p;
    int order;
    auto factor(int k) const { return fa.object(k); }
    const int* pivots(int k) const { return p + static_cast<Off>(k) * order; }
    FactorArray slice(int first) const { return {fa.slice(first), pivots(first), order}; }
};
// One system through a single factor: divides like the per-system solves.
template <class F>
struct OneFactor : SharedFactor<F> {
    static constexpr bool kRecip = false;
};

// System v alone, out of line: the lane walk takes it only for a group that
// may not run side by side, so both widths share one copy. Shared: one
// factor f for every system (reciprocals rcp), else factor v of f.
template <class T, int N, bool Shared>
[[gnu::noinline]] void solveFixedAside(const LaneObjects<const T>& f, const int* p, const LaneObjects<const T>& b,
                                       const LaneObjects<T>& x, const T* rcp, int v) {
    const MatDense<const T> fv = f.object(Shared ? 0 : v);
    const int* pv = Shared ? p : p + static_cast<Off>(v) * N;
    solveFixed<T, N, Shared>(fv, pv, VecDense<const T>{b.object(v).base}, VecDense<T>{x.object(v).base}, rcp);
}

// The lane walk over vectors of adjacent elements, for every form alike:
// one factor f (its logical rows lf) shared by every lane, or one per lane.
template <class T, int N, bool Shared>
int solveLanesOf(const LaneObjects<const T>& f, const T* lf, const int* pivots, const LaneObjects<const T>& b,
                 const LaneObjects<T>& x, const T* rcp, int count) {
    int k = 0;
    auto one = [&](int v) {
        solveFixedAside<T, N, Shared>(f, pivots, b, x, rcp, v);
        return qelOk;
    };
    auto lanes = [&]<int L>(auto sharedGroups, auto eachGroups) {
        const bool uniform = b.uniform() && x.uniform() && (Shared || f.uniform());
        auto safe = groupCheck<L>(uniform, [&](int first, int n) {
            simd::Span xs[L], bs[L], fs[L];
            for (int l = 0; l < n; ++l) {
                xs[l] = vectorSpan(x, first + l, N);
                bs[l] = vectorSpan(b, first + l, N);
            }
            if constexpr (Shared) {
                return simd::sideBySide(n, xs, bs, nullptr, matrixSpan(f, 0, N));
            } else {
                for (int l = 0; l < n; ++l) fs[l] = matrixSpan(f, first + l, N);
                return simd::sideBySide(n, xs, bs, fs);
            }
        });
        auto run = [&](int first, int g, int n) {
            const RunSlots<T, L> io(b, x, first, g, n);
            const int valid = io.valid;
            if constexpr (Shared) {
                sharedGroups(lf, rcp, pivots, io.in, io.out, g);
            } else {
                const T* fs[kChunk * L];
                slotBases<L>(f, first, g, valid, fs);
                const int* p = pivots + static_cast<Off>(first) * N;
                int tail[kChunk * L * N];  // a padded group's pivot runs
                if (n < L) {
                    for (int i = 0; i < g * L; ++i)
                        for (int c = 0; c < N; ++c) tail[i * N + c] = p[slotOf(i, valid) * N + c];
                    p = tail;
                }
                eachGroups(fs, f.rowStride, p, io.in, io.out, g);
            }
            return valid;
        };
        laneRuns<L>(k, count, safe, run, one);
    };
    using Sse = simd::Vec<T, simd::Sse>;
    if (simd::useAvx2())
        lanes.template operator()<kAvx2Lanes<T>>(solveSharedGroupsAvx2<T, N>, solveEachGroupsAvx2<T, N>);
    else
        lanes.template operator()<kSseLanes<T>>(solveSharedGroups<Sse, N>, solveEachGroups<Sse, N>);
    return k;
}

// The fixed-size path on lanes where the layout allows it: dense factor rows
// and vectors of adjacent elements, one factor shared by every lane or one
// per lane. Groups of lanes, at the AVX2 width where it is taken, else the
// SSE width, the last group padded (laneRuns); returns the systems done.
template <class T, int N, class Sys, class BA, class XA>
int solveLanes(const Sys& sys, BA b, XA x, const T* rcp, int count) {
    constexpr bool shared = std::is_same_v<Sys, SharedFactor<MatDense<const T>>>;
    constexpr bool each =
        requires { sys.fa; } && std::is_same_v<decltype(sys.factor(0)), MatDense<const T>>;
    constexpr bool vectors =
        std::is_same_v<decltype(b.object(0)), VecS<const T>> && std::is_same_v<decltype(x.object(0)), VecS<T>>;
    if constexpr ((shared || each) && vectors) {
        if (b.elemStride != Off(sizeof(T)) || x.elemStride != Off(sizeof(T))) return 0;
        if constexpr (shared) {
            T lf[N * N] = {};  // the shared factor's logical rows
            for (int i = 0; i < N; ++i)
                for (int c = 0; c < N; ++c) lf[i * N + c] = sys.f.at(sys.p[i], c);
            const LaneObjects<const T> f{sys.f.base, 0, nullptr, 0, sys.f.rowStride};
            return solveLanesOf<T, N, true>(f, lf, sys.p, laneObjectsOf(b), laneObjectsOf(x), rcp, count);
        } else {
            return solveLanesOf<T, N, false>(laneObjectsOf(sys.fa), nullptr, sys.p, laneObjectsOf(b),
                                             laneObjectsOf(x), rcp, count);
        }
    }
    return 0;
}

// One kernel over count vectors: the order picks the path once.
template <class T, class Sys, class BA, class XA>
void solveArray(Sys sys, BA b, XA x, int n, int count) {
    auto fixed = [&]<int N>() {
        T rcp[N] = {};
        if constexpr (Sys::kRecip) {
            const auto f = sys.factor(0);
            const int* p = sys.pivots(0);
            for (int i = 0; i < N; ++i) rcp[i] = T(1) / f.at(p[i], i);
        }
        for (int k = solveLanes<T, N>(sys, b, x, rcp, count); k < count; ++k)
            solveFixed<T, N, Sys::kRecip>(sys.factor(k), sys.pivots(k), b.object(k), x.object(k), rcp);
    };
    byFixedOrder(n, fixed, [&] {
        for (int k = 0; k < count; ++k) solveGeneral<T>(sys.factor(k), sys.pivots(k), b.object(k), x.object(k), n);
    });
}

// Every pivot entry a solve reads must name a row of its matrix: a
// branch-free pass over runs of entries (one unsigned test covers both
// bounds) that the compiler can keep in vector registers.
inline QelResult checkPivots(const int* p, std::size_t entries, int order) {
    constexpr std::size_t kRun = 1024;
    const unsigned rows = static_cast<unsigned>(order);
    for (std::size_t i = 0; i < entries; i += kRun) {
        const std::size_t end = entries - i < kRun ? entries : i + kRun;
        bool bad = false;
        for (std::size_t j = i; j < end; ++j) bad |= static_cast<unsigned>(p[j]) >= rows;
        if (bad) return qelErrBadSize;
    }
    return qelOk;
}

}  // namespace qel::lu
