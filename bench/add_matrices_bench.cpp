// A 32f matrix array plus one matrix (mam) for orders 3, 4 and 6, strided and
// object-pointer forms, one thread and all threads, beside a plain loop,
// Eigen fixed-size matrices and memcpy of the bytes the sum moves.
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

// Times one N x N matrix b added to every matrix of a dense array a, written to d, once by the
// library and once by each peer. Every benchmark builds its own Arrays<N> from range(0), runs one
// whole pass over count objects per iteration, and ends in report, so all rows share the same
// inputs and the same byte count. The library benchmarks also set the thread count from range(1)
// before the loop and set it back to 0 after it.
template <int N>
struct Arrays {
    static constexpr int kElems = N * N;
    int count;
    // Members are initialized in this order, and d takes its size from a.size(), so a has to stay
    // ahead of d.
    std::vector<float> a, b, d;
    explicit Arrays(int n) : count(n), a(static_cast<std::size_t>(n) * kElems), b(kElems), d(a.size()) {
        // The values run from 0 to 48 in steps of 0.5, so the sums are exact in float.
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i % 97) * 0.5f;
        for (int i = 0; i < kElems; ++i) b[i] = static_cast<float>(i) - 3.0f;
    }
    // src1 read and dst written once per object, src2 once.
    void report(benchmark::State& st) const {
        qb::report(st, count);
        // For N = 3 and count = 10 this is (2 * 90 + 9) * 4 = 756 bytes per iteration.
        st.SetBytesProcessed(st.iterations() * static_cast<int64_t>((2 * a.size() + b.size()) * sizeof(float)));
    }
};

template <int N>
void BM_memcpy(benchmark::State& st) {
    Arrays<N> x(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        std::memcpy(x.d.data(), x.a.data(), x.a.size() * sizeof(float));
        benchmark::ClobberMemory();
    }
    x.report(st);
}

template <int N>
void BM_plainLoop(benchmark::State& st) {
    Arrays<N> x(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        const float* a = x.a.data();
        const float* b = x.b.data();
        float* d = x.d.data();
        // The int index is wide enough: 10,000,000 matrices of order 6 end at element 359,999,999.
        for (int k = 0; k < x.count; ++k)
            for (int i = 0; i < N * N; ++i) d[k * N * N + i] = a[k * N * N + i] + b[i];
        benchmark::ClobberMemory();
    }
    x.report(st);
}

#ifdef QELM_HAVE_EIGEN
template <int N>
void BM_eigenFixed(benchmark::State& st) {
    using M = Eigen::Matrix<float, N, N, Eigen::RowMajor>;
    Arrays<N> x(static_cast<int>(st.range(0)));
    const Eigen::Map<const M> b(x.b.data());
    for (auto _ : st) {
        // The maps are views, so the sum is stored straight into d without a matrix in between.
        for (int k = 0; k < x.count; ++k)
            Eigen::Map<M>(x.d.data() + k * N * N) = Eigen::Map<const M>(x.a.data() + k * N * N) + b;
        benchmark::ClobberMemory();
    }
    x.report(st);
}
#endif

// range(1): threads, 0 for all of them.
template <int N>
void BM_mam_strided(benchmark::State& st) {
    Arrays<N> x(static_cast<int>(st.range(0)));
    qb::setThreads(static_cast<int>(st.range(1)));
    constexpr int row = N * 4, obj = N * N * 4;
    for (auto _ : st) {
        qelmAdd_mam_32f(x.a.data(), obj, row, 4, x.b.data(), row, 4, x.d.data(), obj, row, 4, N, N, x.count);
        benchmark::ClobberMemory();
    }
    // Later benchmarks run in the same process, so the one-thread setting must not stay behind.
    qb::setThreads(0);
    x.report(st);
}

template <int N>
void BM_mam_objectPointers(benchmark::State& st) {
    Arrays<N> x(static_cast<int>(st.range(0)));
    // The pointer tables are filled before the loop, so building them is not timed.
    std::vector<const float*> pa(x.count);
    std::vector<float*> pd(x.count);
    for (int k = 0; k < x.count; ++k) {
        pa[k] = x.a.data() + static_cast<std::size_t>(k) * N * N;
        pd[k] = x.d.data() + static_cast<std::size_t>(k) * N * N;
    }
    qb::setThreads(static_cast<int>(st.range(1)));
    constexpr int row = N * 4;
    for (auto _ : st) {
        // Where the strided call passes obj this one passes 0, since pa and pd already hold each
        // object's address.
        qelmAdd_mam_32f_L(pa.data(), 0, row, 4, x.b.data(), row, 4, pd.data(), 0, row, 4, N, N, x.count);
        benchmark::ClobberMemory();
    }
    qb::setThreads(0);
    x.report(st);
}

void counts(benchmark::internal::Benchmark* b) {
    for (int n = 10; n <= 10000000; n *= 10) b->Arg(n);
}
void countsAndThreads(benchmark::internal::Benchmark* b) {
    // Seven counts, each run with t = 1 and then t = 0, which makes 14 runs per order.
    for (int n = 10; n <= 10000000; n *= 10)
        for (int t : {1, 0}) b->Args({n, t});
}

#define ORDER(N)                                                              \
    BENCHMARK_TEMPLATE(BM_memcpy, N)->Apply(counts);                          \
    BENCHMARK_TEMPLATE(BM_plainLoop, N)->Apply(counts);                       \
    BENCHMARK_TEMPLATE(BM_mam_strided, N)->Apply(countsAndThreads);           \
    BENCHMARK_TEMPLATE(BM_mam_objectPointers, N)->Apply(countsAndThreads);
ORDER(3)
ORDER(4)
ORDER(6)
#ifdef QELM_HAVE_EIGEN
BENCHMARK_TEMPLATE(BM_eigenFixed, 3)->Apply(counts);
BENCHMARK_TEMPLATE(BM_eigenFixed, 4)->Apply(counts);
BENCHMARK_TEMPLATE(BM_eigenFixed, 6)->Apply(counts);
#endif

}  // namespace
