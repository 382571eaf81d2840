// Gaxpy: dst = A*x + y for one matrix A (height x width) and vectors or
// vector arrays x, y. Each kernel adds the products p_c = A[r][c]*x[c] and y
// in an order of its own; the orders of the square orders 3 to 6 are data
// (the tables below), every other shape takes the general loop.
//
// Where each named kernel lives (32f shown; 64f alike):
//   h9_ownqelmGaxpy_<g>_32f, _32f_L     gaxpyKernel<OrderKind::Contiguous32>
//   h9_ownqelmGaxpy_<g>_32f_S2, _LS2, _P
//                                      gaxpyKernel<OrderKind::General>  (mv, mva)
//                                      gaxpyKernel<OrderKind::GeneralY2> (mvav)
//   h9_ownOMP_qelmGaxpy_<g>_32f[_L|_P]  the call layer's drive() above 5000
// for g = mv (single objects, no driver), mvav, mva.
#pragma once
#include <cstdint>
#include <type_traits>
#include <utility>

#include "lincomb/lincomb_common.h"

namespace qel::lc {

// ---- addition orders as data -------------------------------------------------

// Terms of an order: the product of column C, and y.
template <int C>
struct Pc {};
struct Y {};
// (A + B), and the left-to-right chain ((t0 + t1) + t2) + ...
template <class A, class B>
struct Add {};
template <class... T>
struct ChainOf;
template <class T>
struct ChainOf<T> {
    using type = T;
};
template <class A, class B, class... R>
struct ChainOf<A, B, R...> {
    using type = typename ChainOf<Add<A, B>, R...>::type;
};
template <class... T>
using Chain = typename ChainOf<T...>::type;

// Evaluates an order over lanes (each lane one row) with the shared SSE layer.
template <class T, class V, int C>
V evalOrder(Pc<C>, const V* p, V) { return p[C]; }
template <class T, class V>
V evalOrder(Y, const V*, V y) { return y; }
template <class T, class V, class A, class B>
V evalOrder(Add<A, B>, const V* p, V y) {
    return evalOrder<T>(A{}, p, y) + evalOrder<T>(B{}, p, y);
}

enum class OrderKind {
    Contiguous32,  // 32f contiguous kernels of every group
    Contiguous64,  // 64f contiguous kernels of every group
    General,       // general-stride and element-pointer kernels of mv and mva
    GeneralY2,     // general-stride and element-pointer kernels of mvav
};

// Order<K, N, Row>::type: the addition order of row Row at order N.
template <OrderKind K, int N, int Row>
struct Order;

template <int Row>
struct Order<OrderKind::Contiguous32, 3, Row> { using type = Chain<Pc<0>, Pc<1>, Pc<2>, Y>; };
template <int Row>
struct Order<OrderKind::Contiguous32, 4, Row> { using type = Chain<Add<Pc<0>, Pc<2>>, Add<Pc<1>, Pc<3>>, Y>; };
template <int Row>
struct Order<OrderKind::Contiguous32, 5, Row> {
    using type = std::conditional_t<Row < 4, Chain<Pc<0>, Pc<1>, Pc<4>, Add<Pc<2>, Pc<3>>, Y>,
                                    Chain<Pc<0>, Pc<2>, Pc<4>, Add<Pc<1>, Pc<3>>, Y>>;
};
template <int Row>
struct Order<OrderKind::Contiguous32, 6, Row> {
    using type = Chain<Pc<0>, Pc<2>, Pc<4>, Chain<Pc<1>, Pc<3>, Pc<5>>, Y>;
};

template <int Row>
struct Order<OrderKind::Contiguous64, 3, Row> { using type = Chain<Pc<0>, Pc<1>, Pc<2>, Y>; };
template <int Row>
struct Order<OrderKind::Contiguous64, 4, Row> { using type = Chain<Add<Pc<0>, Pc<1>>, Add<Pc<2>, Pc<3>>, Y>; };
template <int Row>
struct Order<OrderKind::Contiguous64, 5, Row> { using type = Chain<Add<Pc<0>, Pc<1>>, Add<Pc<2>, Pc<3>>, Pc<4>, Y>; };
template <int Row>
struct Order<OrderKind::Contiguous64, 6, Row> {
    using type = Chain<Add<Pc<0>, Pc<1>>, Add<Pc<2>, Pc<3>>, Add<Pc<4>, Pc<5>>, Y>;
};

// The last column first, then y second or last, then the other columns.
template <int N, bool YSecond, class Seq = std::make_integer_sequence<int, N - 1>>
struct LastColumnFirst;
template <int N, bool YSecond, int... C>
struct LastColumnFirst<N, YSecond, std::integer_sequence<int, C...>> {
    using type = std::conditional_t<YSecond, Chain<Pc<N - 1>, Y, Pc<C>...>, Chain<Pc<N - 1>, Pc<C>..., Y>>;
};

// mv, mva: order 3 ascending with y last in every row; orders 4 to 6 start
// with the last column, and only the last row adds y second.
template <int N, int Row>
struct Order<OrderKind::General, N, Row> {
    using type = std::conditional_t<N == 3, Chain<Pc<0>, Pc<1>, Pc<2>, Y>,
                                    typename LastColumnFirst<N, Row == N - 1>::type>;
};
// mvav: every row adds y second.
template <int N, int Row>
struct Order<OrderKind::GeneralY2, N, Row> {
    using type = std::conditional_t<N == 3, Chain<Pc<0>, Y, Pc<1>, Pc<2>>, typename LastColumnFirst<N, true>::type>;
};

// Rows computed together in the lanes of one register: the contiguous kernels
// take four (32f) or two (64f) rows with one order; the others one row at a
// time. Every group has one order for all its rows.
struct RowGroups {
    int n = 0;
    int first[6]{};
    int width[6]{};
};
template <class T, int N, OrderKind K>
constexpr RowGroups rowGroupsOf() {
    RowGroups g;
    int r = 0;
    auto add = [&](int w) {
        g.first[g.n] = r;
        g.width[g.n++] = w;
        r += w;
    };
    if constexpr (K == OrderKind::Contiguous32) {
        while (N - r >= 4) add(4);
        while (N - r >= 2) add(2);
        if (r < N) add(1);
    } else if constexpr (K == OrderKind::Contiguous64) {
        while (N - r >= 2) add(2);
        if (r < N) add(1);
    } else {
        while (r < N) add(1);
    }
    return g;
}

template <class F, std::size_t... I>
[[gnu::always_inline]] inline void forEachIndex(F&& f, std::index_sequence<I...>) {
    (f(std::integral_constant<int, static_cast<int>(I)>{}), ...);
}

// ---- fixed orders ------------------------------------------------------------

// Square order N: A (and a shared y) read once per call; for each object
// every element of x and y is read before dst is stored.
template <class T, int N, OrderKind K, class Ma, class X, class Yv, class D>
void gaxpyFixed(Ma a, X x, Yv y, D d, int count) {
    using V = Reg<T>;
    constexpr int W = V::kCount;
    constexpr RowGroups G = rowGroupsOf<T, N, K>();
    constexpr bool kSharedY = kRepeated<Yv>;
    using Groups = std::make_index_sequence<G.n>;

    V col[G.n][N];  // column c of the rows of group g, one row per lane
    forEachIndex([&](auto g) {
        for (int c = 0; c < N; ++c) {
            alignas(16) T lanes[W] = {};
            for (int i = 0; i < G.width[g]; ++i) lanes[i] = a.at(G.first[g] + i, c);
            col[g][c] = simd::loadPart<W>(lanes);
        }
    }, Groups{});
    auto loadY = [&](const auto& yk, auto g) {
        return simd::loadPart<G.width[g]>(&yk.at(G.first[g]));
    };
    V ys[G.n];
    if constexpr (kSharedY) forEachIndex([&](auto g) { ys[g] = loadY(y.object(0), g); }, Groups{});

    for (int k = 0; k < count; ++k) {
        const auto xk = x.object(k);
        V xs[N];
        for (int c = 0; c < N; ++c) xs[c] = V(xk.at(c));
        if constexpr (!kSharedY) {
            const auto yk = y.object(k);
            forEachIndex([&](auto g) { ys[g] = loadY(yk, g); }, Groups{});
        }
        V out[G.n];
        forEachIndex([&](auto g) {
            V p[N];
            for (int c = 0; c < N; ++c) p[c] = lanesMul<T>(col[g][c], xs[c]);
            out[g] = evalOrder<T>(typename Order<K, N, G.first[g]>::type{}, p, ys[g]);
        }, Groups{});
        const auto dk = d.object(k);
        forEachIndex([&](auto g) { simd::storePart<G.width[g]>(&dk.at(G.first[g]), out[g]); }, Groups{});
    }
}

// ---- general loop --------------------------------------------------------------

// Every other shape: each row starts from +0, adds the products in ascending
// column order storing each partial sum into dst, and adds y last, read after
// those stores.
template <class T, class Ma, class X, class Yv, class D>
void gaxpyGeneral(Ma a, X x, Yv y, D d, int width, int height, int count) {
    for (int k = 0; k < count; ++k) {
        const auto xk = x.object(k);
        const auto yk = y.object(k);
        const auto dk = d.object(k);
        for (int r = 0; r < height; ++r) {
            T s = T(0);
            dk.at(r) = s;
            for (int c = 0; c < width; ++c) {
                s = s + a.at(r, c) * xk.at(c);
                dk.at(r) = s;
            }
            dk.at(r) = s + yk.at(r);
        }
    }
}

template <class T, OrderKind K, class Ma, class X, class Yv, class D>
void gaxpyKernel(Ma a, X x, Yv y, D d, int width, int height, int count) {
    if (width == height) {
        switch (width) {
            case 3: return gaxpyFixed<T, 3, K>(a, x, y, d, count);
            case 4: return gaxpyFixed<T, 4, K>(a, x, y, d, count);
            case 5: return gaxpyFixed<T, 5, K>(a, x, y, d, count);
            case 6: return gaxpyFixed<T, 6, K>(a, x, y, d, count);
            default: break;
        }
    }
    gaxpyGeneral<T>(a, x, y, d, width, height, count);
}

}  // namespace qel::lc
