// Matrix-vector products over dense arrays: mava (a matrix per vector) and
// mva (one matrix for all vectors), orders 4 and 6, 32f and 64f, on one
// thread and on all, beside a plain loop, Eigen's fixed-size products in a
// loop (same flags: SSE3, no FMA) and memcpy of the bytes moved.
#include <cstring>
#include <vector>

// The library asks the program for its thread count (qb::OwnThreads).
#define QB_OWN_THREAD_COUNT 1
#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

enum class Op { Mava, Mva };

// Bytes read and written per object: matrix (mava only), vector, result.
template <class T, int N>
std::int64_t bytesPerObject(Op op) {
    return static_cast<std::int64_t>(sizeof(T)) * (N + N + (op == Op::Mava ? N * N : 0));
}

template <class T, int N>
struct Arrays {
    std::vector<T> a, x, d;
    Arrays(Op op, int count) : a((op == Op::Mava ? count : 1) * N * N), x(count * N), d(count * N) {
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = T(0.5 + (i % 13) * 0.25 - (i % 7) * 0.5);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = T((i % 11) * 0.125 - 0.5);
        benchmark::DoNotOptimize(d.data());
    }
};

template <class T, int N>
void report(benchmark::State& st, Op op, int count) {
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * count * bytesPerObject<T, N>(op));
}

template <class T, Op op, int N>
void BM_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::OwnThreads threads(st);
    Arrays<T, N> m(op, count);
    constexpr int e = sizeof(T), rs = N * e, os = N * N * e, vs = N * e;
    for (auto _ : st) {
        if constexpr (op == Op::Mava && e == 4)
            qelmMul_mava_32f(m.a.data(), os, rs, e, N, N, m.x.data(), vs, e, N, m.d.data(), vs, e, count);
        if constexpr (op == Op::Mava && e == 8)
            qelmMul_mava_64f(m.a.data(), os, rs, e, N, N, m.x.data(), vs, e, N, m.d.data(), vs, e, count);
        if constexpr (op == Op::Mva && e == 4)
            qelmMul_mva_32f(m.a.data(), rs, e, N, N, m.x.data(), vs, e, N, m.d.data(), vs, e, count);
        if constexpr (op == Op::Mva && e == 8)
            qelmMul_mva_64f(m.a.data(), rs, e, N, N, m.x.data(), vs, e, N, m.d.data(), vs, e, count);
        benchmark::ClobberMemory();
    }
    report<T, N>(st, op, count);
}

// Left-to-right sums, as a caller would write them inline.
template <class T, Op op, int N>
void BM_loop(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Arrays<T, N> m(op, count);
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            const T* a = m.a.data() + (op == Op::Mava ? k * N * N : 0);
            const T* x = m.x.data() + k * N;
            T* d = m.d.data() + k * N;
            for (int r = 0; r < N; ++r) {
                T s = a[r * N] * x[0];
                for (int c = 1; c < N; ++c) s = s + a[r * N + c] * x[c];
                d[r] = s;
            }
        }
        benchmark::ClobberMemory();
    }
    report<T, N>(st, op, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, Op op, int N>
void BM_eigen(benchmark::State& st) {
    using Mat = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    using Vec = Eigen::Matrix<T, N, 1>;
    const int count = static_cast<int>(st.range(0));
    Arrays<T, N> m(op, count);
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            Eigen::Map<const Mat> a(m.a.data() + (op == Op::Mava ? k * N * N : 0));
            Eigen::Map<const Vec> x(m.x.data() + k * N);
            Eigen::Map<Vec> d(m.d.data() + k * N);
            d.noalias() = a * x;
        }
        benchmark::ClobberMemory();
    }
    report<T, N>(st, op, count);
}
#endif

// memcpy of half the bytes the product moves: it reads and writes them.
template <class T, Op op, int N>
void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    const std::size_t bytes = static_cast<std::size_t>(count) * bytesPerObject<T, N>(op) / 2;
    qb::CopyBound(bytes).time(st);
    report<T, N>(st, op, count);
}

#define SIZES ArgsProduct({{1000, 1000000}, {0, 1}})->ArgNames({"count", "allThreads"})->UseRealTime()
#define SIZES1 Arg(1000)->Arg(1000000)->UseRealTime()
#ifdef QELM_HAVE_EIGEN
#define EIGEN(T, op, n) BENCHMARK(BM_eigen<T, op, n>)->SIZES1;
#else
#define EIGEN(T, op, n)
#endif
#define CASE(T, op, n)                         \
    BENCHMARK(BM_memcpy<T, op, n>)->SIZES1;    \
    BENCHMARK(BM_loop<T, op, n>)->SIZES1;      \
    EIGEN(T, op, n)                            \
    BENCHMARK(BM_qelm<T, op, n>)->SIZES;

CASE(float, Op::Mava, 4)
CASE(float, Op::Mava, 6)
CASE(double, Op::Mava, 4)
CASE(double, Op::Mava, 6)
CASE(float, Op::Mva, 4)
CASE(float, Op::Mva, 6)
CASE(double, Op::Mva, 4)
CASE(double, Op::Mva, 6)

}  // namespace
