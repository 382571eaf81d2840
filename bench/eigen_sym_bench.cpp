// EigenValuesSym_ma and EigenValuesVectorsSym_ma on dense N x N symmetric
// matrices (N = 3 to 6), 32f and 64f, one thread and all threads, beside
// Eigen's SelfAdjointEigenSolver on fixed-size types (same flags) and LAPACK
// syev per matrix.
#include <cmath>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#endif

namespace {

const std::vector<int64_t> kCounts = {1000, 100000};

using qb::Threads;

template <class T, int N, bool Vectors>
void BM_library(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    std::vector<T> vec(a.size()), val(std::size_t(N) * count), buf(N * N);
    const int e = sizeof(T), row = N * e, obj = N * row;
    for (auto _ : st) {
        QelResult s;
        if constexpr (Vectors) {
            if constexpr (sizeof(T) == 4)
                s = qelmEigenValuesVectorsSym_ma_32f(a.data(), obj, row, e, buf.data(), vec.data(), obj, row, e,
                                                     val.data(), N, count);
            else
                s = qelmEigenValuesVectorsSym_ma_64f(a.data(), obj, row, e, buf.data(), vec.data(), obj, row, e,
                                                     val.data(), N, count);
        } else {
            if constexpr (sizeof(T) == 4)
                s = qelmEigenValuesSym_ma_32f(a.data(), obj, row, e, buf.data(), val.data(), N, count);
            else
                s = qelmEigenValuesSym_ma_64f(a.data(), obj, row, e, buf.data(), val.data(), N, count);
        }
        if (s != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N, bool Vectors>
void BM_eigen(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    std::vector<T> val(std::size_t(N) * count);
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix<T, N, N>> solver;
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            solver.compute(Eigen::Map<const M>(a.data() + std::size_t(k) * N * N),
                           Vectors ? Eigen::ComputeEigenvectors : Eigen::EigenvaluesOnly);
            val[std::size_t(k) * N] = solver.eigenvalues()[0];
        }
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N, bool Vectors>
void BM_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    std::vector<T> m(a.size()), w(N), work(64 * N);
    const int n = N, lwork = int(work.size());
    int info;
    const char jobz = Vectors ? 'V' : 'N', uplo = 'U';
    for (auto _ : st) {
        std::copy(a.begin(), a.end(), m.begin());
        for (int k = 0; k < count; ++k) {
            T* p = m.data() + std::size_t(k) * N * N;
            if constexpr (sizeof(T) == 4) ssyev_(&jobz, &uplo, &n, p, &n, w.data(), work.data(), &lwork, &info);
            else dsyev_(&jobz, &uplo, &n, p, &n, w.data(), work.data(), &lwork, &info);
        }
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
#endif

void args(benchmark::internal::Benchmark* b) { qb::countsAndThreads(b, kCounts); }
void argsOne(benchmark::internal::Benchmark* b) { qb::countsOneThread(b, kCounts); }

#define OURS(T, N)                                                   \
    BENCHMARK_TEMPLATE(BM_library, T, N, false)->Apply(args);        \
    BENCHMARK_TEMPLATE(BM_library, T, N, true)->Apply(args);
OURS(float, 3)
OURS(float, 4)
OURS(float, 5)
OURS(float, 6)
OURS(double, 3)
OURS(double, 4)
OURS(double, 5)
OURS(double, 6)
#ifdef QELM_HAVE_EIGEN
#define EIGEN(T, N)                                                  \
    BENCHMARK_TEMPLATE(BM_eigen, T, N, false)->Apply(argsOne);       \
    BENCHMARK_TEMPLATE(BM_eigen, T, N, true)->Apply(argsOne);
EIGEN(float, 3)
EIGEN(float, 4)
EIGEN(float, 5)
EIGEN(float, 6)
EIGEN(double, 3)
EIGEN(double, 4)
EIGEN(double, 5)
EIGEN(double, 6)
#endif
#ifdef QELM_HAVE_LAPACK
#define LAPACK(T, N)                                                 \
    BENCHMARK_TEMPLATE(BM_lapack, T, N, false)->Apply(argsOne);      \
    BENCHMARK_TEMPLATE(BM_lapack, T, N, true)->Apply(argsOne);
LAPACK(float, 3)
LAPACK(float, 4)
LAPACK(float, 5)
LAPACK(float, 6)
LAPACK(double, 3)
LAPACK(double, 4)
LAPACK(double, 5)
LAPACK(double, 6)
#endif

}  // namespace
