// Traces: the sum of the diagonal of each matrix, in the element type. The
// orders 3 to 6 are unrolled; the general-stride kernels (Kind S2 and LS2)
// add their diagonal in an order of their own, so they can differ in the last
// bits from the contiguous (Contig, L) and element-pointer (P) kernels. Every
// kernel is TraceOp::run, chosen by Kind.
#pragma once
#include "fixed_orders.h"
#include "reduce/reduce.h"

namespace qel::reduce {
namespace {

// Unrolled sums: the first addend is the element itself.
template <int N, bool GeneralStride, class D>
auto traceFixed(D a) {
    if constexpr (!GeneralStride) {
        auto s = a(0) + a(1);
        for (int i = 2; i < N; ++i) s = s + a(i);
        return s;
    } else if constexpr (N == 3) {
        return (a(1) + a(2)) + a(0);
    } else if constexpr (N == 4) {
        return ((a(2) + a(3)) + a(1)) + a(0);
    } else if constexpr (N == 5) {
        return (((a(3) + a(4)) + a(2)) + a(0)) + a(1);
    } else {
        return ((((a(4) + a(5)) + a(3)) + a(0)) + a(1)) + a(2);
    }
}

template <class T>
struct TraceOp {
    using Elem = T;
    static constexpr bool kDenseViews = true;
    static constexpr bool kBuffer = false;
    static std::int32_t measure(Shape sh, int count) { return wrapMul(sh.width, count); }

    template <int N, bool GS, class V>
    static void fixed(V v, T* pDst, int count) {
        for (int k = 0; k < count; ++k) pDst[k] = traceFixed<N, GS>([&](int i) { return v.at(k, i, i); });
    }

    // Other orders: the running sum from +0.0 is stored after each addition.
    template <class V>
    static void general(V v, int order, T* pDst, int count) {
        for (int k = 0; k < count; ++k) {
            pDst[k] = T(0);
            T sum = T(0);
            for (int i = 0; i < order; ++i) {
                sum = sum + v.at(k, i, i);
                pDst[k] = sum;
            }
        }
    }

    template <Kind K, bool, class V>
    static void run(V v, Shape sh, T*, T* pDst, int count) {
        constexpr bool gs = K == Kind::S2 || K == Kind::LS2;
        byFixedOrder(
            sh.width, [&]<int N>() { fixed<N, gs>(v, pDst, count); }, [&] { general(v, sh.width, pDst, count); });
    }
};

}  // namespace
}  // namespace qel::reduce
