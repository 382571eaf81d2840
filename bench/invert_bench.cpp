// Invert_ma on dense N x N matrices (N = 3, 4, 6), 32f and 64f, one thread
// and all threads, beside Eigen's fixed-size inverse() in a loop (built with
// the library's flags, SSE3, no FMA), LAPACK getrf + getri per matrix and,
// where Kokkos is installed, KokkosKernels' compact-layout batched LU,
// identity and two triangular solves (with and without its packing from
// row-major). The small-object cases (small_inverse.h): orders 2 to 4, 128
// and 1000 objects, beside Eigen's loop at SSE3 and at this machine's
// instruction set, taking turns.
#include <cmath>
#include <cstdint>
#include <vector>

#include "peers.h"
#include "qelm.h"
#define QB_SMALL_CASES 1
#include "small_inverse.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/LU>
#endif

namespace {

const std::vector<int64_t> kCounts = {1000, 100000};

using qb::report;
using qb::Threads;

template <class T>
QelResult invertArray(const T* s, T* buf, T* d, int n, int count) {
    const int e = sizeof(T), row = n * e, obj = n * row;
    if constexpr (sizeof(T) == 4) return qelmInvert_ma_32f(s, obj, row, e, buf, d, obj, row, e, n, count);
    else return qelmInvert_ma_64f(s, obj, row, e, buf, d, obj, row, e, n, count);
}

template <class T, int N>
void BM_library(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = qb::dominantMatrices<T>(N, count);
    std::vector<T> d(a.size()), buf(N * N + N);
    for (auto _ : st) {
        if (invertArray(a.data(), buf.data(), d.data(), N, count) != qelOk) st.SkipWithError("singular");
        benchmark::ClobberMemory();
    }
    report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_eigen(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const std::vector<T> a = qb::dominantMatrices<T>(N, count);
    std::vector<T> d(a.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k)
            Eigen::Map<M>(d.data() + k * N * N) = Eigen::Map<const M>(a.data() + k * N * N).inverse();
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N>
void BM_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = qb::dominantMatrices<T>(N, count);
    std::vector<T> d(a.size()), work(64 * N);
    int ipiv[N], info, n = N, lwork = int(work.size());
    for (auto _ : st) {
        std::copy(a.begin(), a.end(), d.begin());
        for (int k = 0; k < count; ++k) {
            T* m = d.data() + k * N * N;
            if constexpr (sizeof(T) == 4) {
                sgetrf_(&n, &n, m, &n, ipiv, &info);
                sgetri_(&n, m, &n, ipiv, work.data(), &lwork, &info);
            } else {
                dgetrf_(&n, &n, m, &n, ipiv, &info);
                dgetri_(&n, m, &n, ipiv, work.data(), &lwork, &info);
            }
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

#ifdef QELM_HAVE_KOKKOS
// WithPacking: from row-major matrices to row-major inverses, packing counted.
template <class T, int N, bool WithPacking>
void BM_compact(benchmark::State& st) {
    qb::compactRun<qb::Compact::Inv, T, N, WithPacking>(st, qb::dominantMatrices<T>(N, int(st.range(0))));
}
#endif

[[maybe_unused]] const int kSmallCases = (qb::small::registerCases(qb::small::Op::Inverse), 0);

void args(benchmark::internal::Benchmark* b) { qb::countsAndThreads(b, kCounts); }
void argsOne(benchmark::internal::Benchmark* b) { qb::countsOneThread(b, kCounts); }

#define PEERS(T, N) BENCHMARK_TEMPLATE(BM_library, T, N)->Apply(args);
PEERS(float, 3)
PEERS(float, 4)
PEERS(float, 6)
PEERS(double, 3)
PEERS(double, 4)
PEERS(double, 6)
#ifdef QELM_HAVE_EIGEN
BENCHMARK_TEMPLATE(BM_eigen, float, 3)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_eigen, float, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_eigen, float, 6)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_eigen, double, 3)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_eigen, double, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_eigen, double, 6)->Apply(argsOne);
#endif
#ifdef QELM_HAVE_LAPACK
BENCHMARK_TEMPLATE(BM_lapack, float, 3)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_lapack, float, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_lapack, float, 6)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_lapack, double, 3)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_lapack, double, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_lapack, double, 6)->Apply(argsOne);
#endif
#ifdef QELM_HAVE_KOKKOS
#define COMPACT_BENCH(T, N)                                                                                     \
    BENCHMARK_TEMPLATE(BM_compact, T, N, true)->Name("BM_compact_rowmajor<" #T ", " #N ">")->Apply(argsOne); \
    BENCHMARK_TEMPLATE(BM_compact, T, N, false)->Name("BM_compact_packed<" #T ", " #N ">")->Apply(argsOne);
COMPACT_BENCH(float, 4)
COMPACT_BENCH(double, 4)
COMPACT_BENCH(double, 6)
#endif

}  // namespace
