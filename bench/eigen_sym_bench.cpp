// EigenValuesSym_ma and EigenValuesVectorsSym_ma on dense N x N symmetric
// matrices (N = 3, 4, 6), 32f and 64f, one thread and all threads, beside
// Eigen's SelfAdjointEigenSolver on fixed-size types (same flags) and LAPACK
// syev per matrix.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <vector>

#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#endif

#ifdef QELM_HAVE_LAPACK
extern "C" {
void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda, float* w, float* work,
            const int* lwork, int* info);
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
}
#endif

namespace {

const std::vector<int64_t> kCounts = {1000, 100000};

template <class T>
std::vector<T> matrices(int n, int count) {
    std::vector<T> a(std::size_t(n) * n * count);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                const T v = T(std::sin(double(k * 31 + i * 7 + j)) + (i == j ? 2 * n + i : 0));
                a[std::size_t(k) * n * n + i * n + j] = a[std::size_t(k) * n * n + j * n + i] = v;
            }
    return a;
}

struct Threads {
    using Get = int (*)();
    using Set = void (*)(int);
    Get get = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
    Set set = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    int saved = get ? get() : 1;
    explicit Threads(const benchmark::State& st) {
        if (st.range(1) == 0 && set) set(1);
    }
    ~Threads() {
        if (set) set(saved);
    }
};

template <class T, int N, bool Vectors>
void BM_library(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = matrices<T>(N, count);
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
    st.SetItemsProcessed(st.iterations() * count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N, bool Vectors>
void BM_eigen(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const std::vector<T> a = matrices<T>(N, count);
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
    st.SetItemsProcessed(st.iterations() * count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N, bool Vectors>
void BM_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = matrices<T>(N, count);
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
    st.SetItemsProcessed(st.iterations() * count);
}
#endif

void args(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({kCounts, {0, 1}})->ArgNames({"count", "all"})->UseRealTime();
}
void argsOne(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({kCounts, {0}})->ArgNames({"count", "all"})->UseRealTime();
}

#define OURS(T, N)                                                   \
    BENCHMARK_TEMPLATE(BM_library, T, N, false)->Apply(args);        \
    BENCHMARK_TEMPLATE(BM_library, T, N, true)->Apply(args);
OURS(float, 3)
OURS(float, 4)
OURS(float, 6)
OURS(double, 3)
OURS(double, 4)
OURS(double, 6)
#ifdef QELM_HAVE_EIGEN
#define EIGEN(T, N)                                                  \
    BENCHMARK_TEMPLATE(BM_eigen, T, N, false)->Apply(argsOne);       \
    BENCHMARK_TEMPLATE(BM_eigen, T, N, true)->Apply(argsOne);
EIGEN(float, 3)
EIGEN(float, 4)
EIGEN(float, 6)
EIGEN(double, 3)
EIGEN(double, 4)
EIGEN(double, 6)
#endif
#ifdef QELM_HAVE_LAPACK
#define LAPACK(T, N)                                                 \
    BENCHMARK_TEMPLATE(BM_lapack, T, N, false)->Apply(argsOne);      \
    BENCHMARK_TEMPLATE(BM_lapack, T, N, true)->Apply(argsOne);
LAPACK(float, 3)
LAPACK(float, 4)
LAPACK(float, 6)
LAPACK(double, 3)
LAPACK(double, 4)
LAPACK(double, 6)
#endif

}  // namespace
