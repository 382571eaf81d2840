// The cofactor scheme of orders 3 to 6: every minor expanded along a fixed
// pivot column, its terms accumulated in a fixed order, so the determinant
// and every cofactor are reproducible to the bit. The scheme is built at
// compile time as a list of distinct minors (smallest first); a matrix is
// then evaluated as straight-line code, each distinct minor once.
#pragma once
#include <cstdint>
#include <utility>

namespace qel::inv {

// Two accumulation orders exist: the single-matrix kernels' and the array
// kernels' (which add the terms of the larger expansions in another order).
enum class Scheme { Single, Array };

struct Minor {
    int size = 0;
    unsigned rows = 0, cols = 0;  // bit sets of source rows and columns
    int r[6] = {};                // rows in increasing order
    int c[6] = {};                // columns in increasing order
    int pivotPos = 0;             // position q of the pivot column in c
    int order[6] = {};            // term positions p in accumulation order
    int sub[6] = {};              // index of the minor without row r[p] and the pivot column
};

template <int N>
struct Program {
    static constexpr int kMax = 200;
    Minor m[kMax] = {};
    int count = 0;
    int det = -1;
    int minorOf[N][N] = {};  // minorOf[j][i]: all rows but j, all columns but i
};

constexpr int popcount(unsigned v) {
    int n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

template <int N>
constexpr void termOrder(Scheme s, const Minor& x, bool left, int* out) {
    const int k = x.size;
    auto fill = [&](std::initializer_list<int> l) {
        int i = 0;
        for (int v : l) out[i++] = v;
    };
    auto bottomUp = [&] {
        for (int i = 0; i < k; ++i) out[i] = k - 1 - i;
    };
    if (k == 3) return bottomUp();
    const bool whole = (k == N);
    if (s == Scheme::Single) {
        if (k == 4 && !whole) return fill({0, 3, 2, 1});
        return bottomUp();
    }
    if (whole) {  // N-1, then 0, 1, ..., N-2
        out[0] = k - 1;
        for (int i = 1; i < k; ++i) out[i] = i - 1;
        return;
    }
    if (k == 4) {
        const bool hasLast = (x.rows >> (N - 1)) & 1u;
        if (!left && hasLast) return fill({2, 1, 0, 3});
        return fill({2, 3, 1, 0});
    }
    // size 5 inside order 6
    if (!left && ((x.rows >> 5) & 1u) && (x.cols == 0x1Fu || x.cols == 0x2Fu)) return fill({2, 3, 1, 0, 4});
    return bottomUp();
}

template <int N>
constexpr int addMinor(Program<N>& p, Scheme s, unsigned rows, unsigned cols, bool left) {
    for (int i = 0; i < p.count; ++i)
        if (p.m[i].rows == rows && p.m[i].cols == cols) return i;
    Minor x{};
    x.size = popcount(rows);
    x.rows = rows;
    x.cols = cols;
    for (int b = 0, i = 0, j = 0; b < N; ++b) {
        if ((rows >> b) & 1u) x.r[i++] = b;
        if ((cols >> b) & 1u) x.c[j++] = b;
    }
    if (x.size > 2) {
        x.pivotPos = left ? 0 : x.size - 1;
        const unsigned rest = cols & ~(1u << x.c[x.pivotPos]);
        for (int q = 0; q < x.size; ++q) x.sub[q] = addMinor(p, s, rows & ~(1u << x.r[q]), rest, left);
        termOrder<N>(s, x, left, x.order);
    }
    p.m[p.count] = x;
    return p.count++;
}

template <int N>
constexpr Program<N> buildProgram(Scheme s) {
    Program<N> p{};
    const unsigned all = (1u << N) - 1;
    const int half = (N + 1) / 2;
    for (int i = 0; i < N; ++i)          // destination row i: the cofactors of source column i
        for (int j = 0; j < N; ++j)
            p.minorOf[j][i] = addMinor(p, s, all & ~(1u << j), all & ~(1u << i), i < half);
    p.det = addMinor(p, s, all, all, true);
    return p;
}

template <int N, Scheme S>
inline constexpr Program<N> kProgram = buildProgram<N>(S);

// The evaluation, in an unnamed namespace: each unit (the SSE one and the
// AVX2 one of the lanes) keeps its own instantiations, inlined into its
// kernels.
namespace {

// Evaluates every minor of the program on a[N][N] into v[].
template <int N, Scheme S, class T>
[[gnu::always_inline]] inline void evalMinors(const T (&a)[N][N], T* v) {
    constexpr const Program<N>& P = kProgram<N, S>;
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        (
            [&] {
                constexpr Minor x = P.m[K];
                if constexpr (x.size == 2) {
                    v[K] = a[x.r[0]][x.c[0]] * a[x.r[1]][x.c[1]] - a[x.r[0]][x.c[1]] * a[x.r[1]][x.c[0]];
                } else {
                    constexpr int col = x.c[x.pivotPos];
                    T sum{};
                    [&]<std::size_t... I>(std::index_sequence<I...>) {
                        (
                            [&] {
                                constexpr int p = x.order[I];
                                constexpr bool neg = ((p + x.pivotPos) & 1) != 0;
                                const T t = a[x.r[p]][col] * v[x.sub[p]];
                                if constexpr (I == 0) sum = neg ? -t : t;
                                else if constexpr (neg) sum = sum - t;
                                else sum = sum + t;
                            }(),
                            ...);
                    }(std::make_index_sequence<x.size>{});
                    v[K] = sum;
                }
            }(),
            ...);
    }(std::make_index_sequence<P.count>{});
}

// The determinant and the adjugate (adj[i][j] = cofactor of source (j, i)).
template <int N, Scheme S, class T>
[[gnu::always_inline]] inline void adjugate(const T (&a)[N][N], T& det, T (&adj)[N][N]) {
    constexpr const Program<N>& P = kProgram<N, S>;
    T v[P.count];
    evalMinors<N, S>(a, v);
    det = v[P.det];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const T m = v[P.minorOf[j][i]];
            adj[i][j] = ((i + j) & 1) ? -m : m;
        }
}

}  // namespace

}  // namespace qel::inv
