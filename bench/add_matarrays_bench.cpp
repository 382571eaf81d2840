// mama 32f on dense N x N matrices (N = 3, 4, 6), strided and object-pointer
// forms, one thread and all threads, beside a plain loop, Eigen fixed-size
// matrices and memcpy of the same bytes (two reads and one write per element
// for a sum; memcpy of 1.5 arrays moves as many bytes).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/StdVector>
#endif

namespace {

const std::vector<int64_t> kCounts = {10, 1000, 100000, 10000000};

struct Arrays {
    std::vector<float> a, b, d;
    Arrays(int n, int count)
        : a(static_cast<std::size_t>(n) * n * count, 1.5f), b(a.size(), 2.25f), d(a.size(), 0.0f) {}
    std::size_t bytes() const { return a.size() * sizeof(float); }
};

void report(benchmark::State& st, int count, std::size_t arrayBytes) {
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(3 * arrayBytes));
}

template <int N>
void BM_mama_S(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::Threads t(st);
    Arrays x(N, count);
    const int row = N * 4, obj = N * row;
    for (auto _ : st) {
        qelmAdd_mama_32f(x.a.data(), obj, row, 4, x.b.data(), obj, row, 4, x.d.data(), obj, row, 4, N, N, count);
        benchmark::ClobberMemory();
    }
    report(st, count, x.bytes());
}

template <int N>
void BM_mama_L(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::Threads t(st);
    Arrays x(N, count);
    std::vector<const float*> pa(count), pb(count);
    std::vector<float*> pd(count);
    for (int k = 0; k < count; ++k) {
        pa[k] = x.a.data() + k * N * N;
        pb[k] = x.b.data() + k * N * N;
        pd[k] = x.d.data() + k * N * N;
    }
    for (auto _ : st) {
        qelmAdd_mama_32f_L(pa.data(), 0, N * 4, 4, pb.data(), 0, N * 4, 4, pd.data(), 0, N * 4, 4, N, N, count);
        benchmark::ClobberMemory();
    }
    report(st, count, x.bytes());
}

// What a caller would write by hand.
template <int N>
void BM_plainLoop(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Arrays x(N, count);
    for (auto _ : st) {
        const float* a = x.a.data();
        const float* b = x.b.data();
        float* d = x.d.data();
        for (int k = 0; k < count; ++k)
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c) {
                    const int i = (k * N + r) * N + c;
                    d[i] = a[i] + b[i];
                }
        benchmark::ClobberMemory();
    }
    report(st, count, x.bytes());
}

#ifdef QELM_HAVE_EIGEN
template <int N>
void BM_eigen(benchmark::State& st) {
    using M = Eigen::Matrix<float, N, N, Eigen::RowMajor>;
    const int count = static_cast<int>(st.range(0));
    std::vector<M, Eigen::aligned_allocator<M>> a(count, M::Constant(1.5f)), b(count, M::Constant(2.25f)),
        d(count, M::Zero());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) d[k].noalias() = a[k] + b[k];
        benchmark::ClobberMemory();
    }
    report(st, count, sizeof(M) * count);
}
#endif

// The same bytes moved: 1.5 arrays copied read 1.5 and write 1.5 arrays.
template <int N>
void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Arrays x(N, count);
    qb::CopyBound(x.bytes() + x.bytes() / 2, 0).time(st, true);
    report(st, count, x.bytes());
}

// Wall time: the threads of a parallel call are not the benchmark's own.
void args(benchmark::internal::Benchmark* b) { qb::countsAndThreads(b, kCounts); }
void argsOne(benchmark::internal::Benchmark* b) { qb::countsOneThread(b, kCounts); }

#define FAMILY(N)                                  \
    BENCHMARK_TEMPLATE(BM_mama_S, N)->Apply(args); \
    BENCHMARK_TEMPLATE(BM_mama_L, N)->Apply(args); \
    BENCHMARK_TEMPLATE(BM_plainLoop, N)->Apply(argsOne); \
    BENCHMARK_TEMPLATE(BM_memcpy, N)->Apply(args);
FAMILY(3)
FAMILY(4)
FAMILY(6)
#ifdef QELM_HAVE_EIGEN
BENCHMARK_TEMPLATE(BM_eigen, 3)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_eigen, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_eigen, 6)->Apply(argsOne);
#endif

}  // namespace
