// CholeskyDecomp_ma followed by CholeskyBackSubst_mava on dense N x N systems
// (N = 4, 6), 32f and 64f, over 1000 and 1,000,000 systems, one thread and
// all threads, beside Eigen's fixed-size LLT in a loop (built with the
// library's flags, SSE3, no FMA) and LAPACK potrf + potrs once per matrix.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Cholesky>
#include <Eigen/Core>
#endif

#ifdef QELM_HAVE_LAPACK
extern "C" {
void spotrf_(const char* uplo, const int* n, float* a, const int* lda, int* info);
void spotrs_(const char* uplo, const int* n, const int* nrhs, const float* a, const int* lda, float* b,
             const int* ldb, int* info);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info);
}
#endif

namespace {

const std::vector<int64_t> kCounts = {1000, 1000000};

// Symmetric, diagonally dominant with a positive diagonal: positive definite.
template <class T>
std::vector<T> spdMatrices(int n, int count) {
    std::vector<T> a(std::size_t(n) * n * count);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const int lo = std::min(i, j), hi = std::max(i, j);
                a[(std::size_t(k) * n + i) * n + j] = T(std::sin(double(k * 31 + lo * 7 + hi)) + (i == j ? n + 1 : 0));
            }
    return a;
}
template <class T>
std::vector<T> vectors(int n, int count) {
    std::vector<T> b(std::size_t(n) * count);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = T(std::cos(double(i)));
    return b;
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

void report(benchmark::State& st, int count) { st.SetItemsProcessed(st.iterations() * count); }

template <class T>
QelResult cholSolve(const T* a, T* f, const T* b, T* x, int n, int count) {
    const int e = sizeof(T), row = n * e, obj = n * row;
    if constexpr (sizeof(T) == 4) {
        if (QelResult s = qelmCholeskyDecomp_ma_32f(a, obj, row, e, f, obj, row, e, n, count); s != qelOk) return s;
        return qelmCholeskyBackSubst_mava_32f(f, obj, row, e, b, row, e, x, row, e, n, count);
    } else {
        if (QelResult s = qelmCholeskyDecomp_ma_64f(a, obj, row, e, f, obj, row, e, n, count); s != qelOk) return s;
        return qelmCholeskyBackSubst_mava_64f(f, obj, row, e, b, row, e, x, row, e, n, count);
    }
}

template <class T, int N>
void BM_cholesky_library(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = spdMatrices<T>(N, count), b = vectors<T>(N, count);
    std::vector<T> f(a.size()), x(b.size());
    for (auto _ : st) {
        if (cholSolve(a.data(), f.data(), b.data(), x.data(), N, count) != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_cholesky_eigen(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    using V = Eigen::Matrix<T, N, 1>;
    const std::vector<T> a = spdMatrices<T>(N, count), b = vectors<T>(N, count);
    std::vector<T> x(b.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            Eigen::LLT<M> llt(Eigen::Map<const M>(a.data() + k * N * N));
            Eigen::Map<V>(x.data() + k * N) = llt.solve(Eigen::Map<const V>(b.data() + k * N));
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N>
void BM_cholesky_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = spdMatrices<T>(N, count), b = vectors<T>(N, count);
    std::vector<T> f(a.size()), x(b.size());
    int info, n = N, one = 1;
    const char up = 'U';  // row-major lower triangle = column-major upper
    for (auto _ : st) {
        std::copy(a.begin(), a.end(), f.begin());
        std::copy(b.begin(), b.end(), x.begin());
        for (int k = 0; k < count; ++k) {
            T* m = f.data() + k * N * N;
            T* v = x.data() + k * N;
            if constexpr (sizeof(T) == 4) {
                spotrf_(&up, &n, m, &n, &info);
                spotrs_(&up, &n, &one, m, &n, v, &n, &info);
            } else {
                dpotrf_(&up, &n, m, &n, &info);
                dpotrs_(&up, &n, &one, m, &n, v, &n, &info);
            }
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

void args(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({kCounts, {0, 1}})->ArgNames({"count", "all"})->UseRealTime();
}
void argsOne(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({kCounts, {0}})->ArgNames({"count", "all"})->UseRealTime();
}

#define CHOL_PEERS(T, N) BENCHMARK_TEMPLATE(BM_cholesky_library, T, N)->Apply(args);
CHOL_PEERS(float, 4)
CHOL_PEERS(float, 6)
CHOL_PEERS(double, 4)
CHOL_PEERS(double, 6)
#ifdef QELM_HAVE_EIGEN
BENCHMARK_TEMPLATE(BM_cholesky_eigen, float, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_cholesky_eigen, float, 6)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_cholesky_eigen, double, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_cholesky_eigen, double, 6)->Apply(argsOne);
#endif
#ifdef QELM_HAVE_LAPACK
BENCHMARK_TEMPLATE(BM_cholesky_lapack, float, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_cholesky_lapack, float, 6)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_cholesky_lapack, double, 4)->Apply(argsOne);
BENCHMARK_TEMPLATE(BM_cholesky_lapack, double, 6)->Apply(argsOne);
#endif

}  // namespace
