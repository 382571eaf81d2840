// EigenValues_ma and EigenValuesVectors_ma on dense N x N general matrices
// (N = 4, 6), 32f and 64f, 1000 and 100000 matrices, one thread and all
// threads, beside LAPACK geev per matrix (no vectors / both sets) and
// Eigen's EigenSolver on fixed-size types in a loop (values / with vectors).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#endif

#ifdef QELM_HAVE_LAPACK
extern "C" {
void sgeev_(const char* jobvl, const char* jobvr, const int* n, float* a, const int* lda, float* wr, float* wi,
            float* vl, const int* ldvl, float* vr, const int* ldvr, float* work, const int* lwork, int* info);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
            double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info);
}
#endif

namespace {

const std::vector<int64_t> kCounts = {1000, 100000};

template <class T>
std::vector<T> matrices(int n, int count) {
    std::vector<T> a(std::size_t(n) * n * count);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = T(std::sin(double(i) * 0.7137 + 0.3));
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

template <class T, int N>
void BM_library_values(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = matrices<T>(N, count);
    std::vector<T> re(std::size_t(N) * count), im(re.size()), buf(std::size_t(N) * (3 * N + 5));
    const int e = sizeof(T), row = N * e, obj = N * row;
    for (auto _ : st) {
        QelResult s;
        if constexpr (sizeof(T) == 4)
            s = qelmEigenValues_ma_32f(a.data(), obj, row, e, re.data(), im.data(), N, count, buf.data());
        else
            s = qelmEigenValues_ma_64f(a.data(), obj, row, e, re.data(), im.data(), N, count, buf.data());
        if (s != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}

template <class T, int N>
void BM_library_vectors(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = matrices<T>(N, count);
    std::vector<T> re(std::size_t(N) * count), im(re.size()), vr(a.size()), vl(a.size()),
        buf(std::size_t(N) * (3 * N + 5));
    const int e = sizeof(T), row = N * e, obj = N * row;
    for (auto _ : st) {
        QelResult s;
        if constexpr (sizeof(T) == 4)
            s = qelmEigenValuesVectors_ma_32f(a.data(), obj, row, e, vr.data(), obj, row, e, vl.data(), obj, row, e,
                                              re.data(), im.data(), N, count, buf.data());
        else
            s = qelmEigenValuesVectors_ma_64f(a.data(), obj, row, e, vr.data(), obj, row, e, vl.data(), obj, row, e,
                                              re.data(), im.data(), N, count, buf.data());
        if (s != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_eigen_vectors(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const std::vector<T> a = matrices<T>(N, count);
    std::vector<T> re(std::size_t(N) * count);
    Eigen::EigenSolver<Eigen::Matrix<T, N, N>> solver;
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            solver.compute(Eigen::Map<const M>(a.data() + std::size_t(k) * N * N), true);
            re[std::size_t(k) * N] = solver.eigenvectors()(0, 0).real();
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}

template <class T, int N>
void BM_eigen_values(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const std::vector<T> a = matrices<T>(N, count);
    std::vector<T> re(std::size_t(N) * count);
    Eigen::EigenSolver<Eigen::Matrix<T, N, N>> solver;
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            solver.compute(Eigen::Map<const M>(a.data() + std::size_t(k) * N * N), false);
            re[std::size_t(k) * N] = solver.eigenvalues()[0].real();
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N>
void BM_lapack_values(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = matrices<T>(N, count);
    std::vector<T> m(a.size()), wr(N), wi(N), work(64 * N), dummy(1);
    const int n = N, lwork = int(work.size()), one = 1;
    int info;
    const char no = 'N';
    for (auto _ : st) {
        std::copy(a.begin(), a.end(), m.begin());
        for (int k = 0; k < count; ++k) {
            T* p = m.data() + std::size_t(k) * N * N;
            if constexpr (sizeof(T) == 4)
                sgeev_(&no, &no, &n, p, &n, wr.data(), wi.data(), dummy.data(), &one, dummy.data(), &one,
                       work.data(), &lwork, &info);
            else
                dgeev_(&no, &no, &n, p, &n, wr.data(), wi.data(), dummy.data(), &one, dummy.data(), &one,
                       work.data(), &lwork, &info);
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N>
void BM_lapack_vectors(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = matrices<T>(N, count);
    std::vector<T> m(a.size()), wr(N), wi(N), work(64 * N), vl(N * N), vr(N * N);
    const int n = N, lwork = int(work.size());
    int info;
    const char yes = 'V';
    for (auto _ : st) {
        std::copy(a.begin(), a.end(), m.begin());
        for (int k = 0; k < count; ++k) {
            T* p = m.data() + std::size_t(k) * N * N;
            if constexpr (sizeof(T) == 4)
                sgeev_(&yes, &yes, &n, p, &n, wr.data(), wi.data(), vl.data(), &n, vr.data(), &n, work.data(),
                       &lwork, &info);
            else
                dgeev_(&yes, &yes, &n, p, &n, wr.data(), wi.data(), vl.data(), &n, vr.data(), &n, work.data(),
                       &lwork, &info);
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

#define ALL_OF(NAME, APPLY)                                  \
    BENCHMARK_TEMPLATE(NAME, float, 4)->Apply(APPLY);        \
    BENCHMARK_TEMPLATE(NAME, float, 6)->Apply(APPLY);        \
    BENCHMARK_TEMPLATE(NAME, double, 4)->Apply(APPLY);       \
    BENCHMARK_TEMPLATE(NAME, double, 6)->Apply(APPLY);
ALL_OF(BM_library_values, args)
#ifdef QELM_HAVE_EIGEN
ALL_OF(BM_eigen_values, argsOne)
#endif
#ifdef QELM_HAVE_LAPACK
ALL_OF(BM_lapack_values, argsOne)
#endif
ALL_OF(BM_library_vectors, args)
#ifdef QELM_HAVE_EIGEN
ALL_OF(BM_eigen_vectors, argsOne)
#endif
#ifdef QELM_HAVE_LAPACK
ALL_OF(BM_lapack_vectors, argsOne)
#endif

}  // namespace

BENCHMARK_MAIN();
