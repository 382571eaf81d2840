// Determinants and Frobenius norms of matrix arrays (3x3, 4x4, 6x6; 32f and
// 64f; 1000 and 1,000,000 matrices), on one thread and on all threads, beside
// Eigen's fixed-size determinant() and norm() in a loop over the same dense
// matrices. DetCases: 32f 4x4 and 64f 6x6, 1000 and 100,000 matrices on one
// thread, also beside LAPACK's getrf per matrix and KokkosBatched's compact
// LU (with and without its packing) where installed.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "lapack_loader.h"
#include "qelm.h"
#ifdef QELM_HAVE_KOKKOS
#include "lu_bench_kokkos.h"
#endif

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/LU>
#endif

namespace {

// The thread count the library asks for follows the OpenMP setting of the
// calling thread; the runtime is already loaded with the library.
void setThreads(int n) {
    static auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    static auto max = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_num_procs"));
    if (set != nullptr) set(n > 0 ? n : (max != nullptr ? max() : 1));
}

template <class T>
std::vector<T> matrices(int n, int count) {
    std::vector<T> m(static_cast<std::size_t>(n) * n * count);
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = T(0.5 + (i % 13) * 0.25 - (i % 7) * 0.5 + (i % 5 == 0));
    return m;
}

template <class T>
QelResult det(const T* src, int n, T* buf, T* dst, int count) {
    const int e = sizeof(T);
    if constexpr (sizeof(T) == 4) return qelmDet_ma_32f(src, n * n * e, n * e, e, n, buf, dst, count);
    else return qelmDet_ma_64f(src, n * n * e, n * e, e, n, buf, dst, count);
}
template <class T>
QelResult frob(const T* src, int n, T*, T* dst, int count) {
    const int e = sizeof(T);
    if constexpr (sizeof(T) == 4) return qelmFrobNorm_ma_32f(src, n * n * e, n * e, e, n, n, dst, count);
    else return qelmFrobNorm_ma_64f(src, n * n * e, n * e, e, n, n, dst, count);
}

// range(0): matrices; range(1): threads (0: all).
template <class T, int N, bool Det>
void BM_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    setThreads(static_cast<int>(st.range(1)));
    const auto m = matrices<T>(N, count);
    std::vector<T> out(count), buf(N * N + N);
    for (auto _ : st) {
        (Det ? det<T> : frob<T>)(m.data(), N, buf.data(), out.data(), count);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setThreads(0);
    st.SetItemsProcessed(st.iterations() * count);
    st.SetBytesProcessed(st.iterations() * count * N * N * static_cast<int64_t>(sizeof(T)));
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N, bool Det>
void BM_eigen(benchmark::State& st) {
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const int count = static_cast<int>(st.range(0));
    const auto m = matrices<T>(N, count);
    std::vector<T> out(count);
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            const Eigen::Map<const M> a(m.data() + static_cast<std::size_t>(k) * N * N);
            out[k] = Det ? a.determinant() : a.norm();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
    st.SetBytesProcessed(st.iterations() * count * N * N * static_cast<int64_t>(sizeof(T)));
}
#endif

// ---- the determinant cases, one thread ----------------------------------------

template <class T, int N>
void BM_qelmDetCase(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    setThreads(1);
    const auto m = matrices<T>(N, count);
    std::vector<T> out(count), buf(N * N + N);
    for (auto _ : st) {
        det<T>(m.data(), N, buf.data(), out.data(), count);
        benchmark::ClobberMemory();
    }
    setThreads(0);
    st.SetItemsProcessed(st.iterations() * count);
}

// getrf on a copy, then the product of the diagonal with the exchanges' sign.
template <class T, int N>
void BM_lapackDetCase(benchmark::State& st) {
    static const Lapack<T> lp;
    if (lp.getrf == nullptr) return st.SkipWithError("LAPACK is not installed");
    const int count = static_cast<int>(st.range(0)), n = N;
    const auto m = matrices<T>(N, count);
    std::vector<T> out(count), w(N * N);
    int piv[N], info = 0;
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            std::copy_n(m.data() + static_cast<std::size_t>(k) * N * N, N * N, w.data());
            lp.getrf(&n, &n, w.data(), &n, piv, &info);
            T d = T(1);
            for (int i = 0; i < N; ++i) d *= piv[i] != i + 1 ? -w[i * N + i] : w[i * N + i];
            out[k] = d;
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}

#ifdef QELM_HAVE_KOKKOS
template <class T, int N>
void BM_compactDetCase(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    const bool packed = st.range(1) != 0;
    const auto m = matrices<T>(N, count);
    std::vector<T> out(count);
    PeerLu<T>* peer = makePeerLu<T>(N, m.data(), nullptr, count);
    for (auto _ : st) {
        peer->det(out.data(), packed);
        benchmark::ClobberMemory();
    }
    delete peer;
    st.SetItemsProcessed(st.iterations() * count);
}
void packedCases(benchmark::internal::Benchmark* b) {
    for (int count : {1000, 100000})
        for (int packed : {0, 1}) b->Args({count, packed});
    b->ArgNames({"count", "packed"});
}
#define COMPACT_DET(T, N) BENCHMARK(BM_compactDetCase<T, N>)->Apply(packedCases)->UseRealTime();
#else
#define COMPACT_DET(T, N)
#endif

void cases(benchmark::internal::Benchmark* b) {
    for (int count : {1000, 100000}) b->Args({count});
    b->ArgNames({"count"});
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int count : {1000, 1000000})
        for (int threads : {1, 0}) b->Args({count, threads});
    b->ArgNames({"count", "threads"});
}
void sizesOne(benchmark::internal::Benchmark* b) {
    for (int count : {1000, 1000000}) b->Args({count});
    b->ArgNames({"count"});
}

#ifdef QELM_HAVE_EIGEN
#define PEER(T, N, D) BENCHMARK(BM_eigen<T, N, D>)->Apply(sizesOne)->UseRealTime();
#else
#define PEER(T, N, D)
#endif
#define PAIR(T, N, D) BENCHMARK(BM_qelm<T, N, D>)->Apply(sizes)->UseRealTime(); PEER(T, N, D)
#define SIZES(T, D) PAIR(T, 3, D) PAIR(T, 4, D) PAIR(T, 6, D)

SIZES(float, true)
SIZES(double, true)
SIZES(float, false)
SIZES(double, false)

#ifdef QELM_HAVE_EIGEN
#define EIGEN_DET(T, N) BENCHMARK(BM_eigen<T, N, true>)->Apply(cases)->UseRealTime();
#else
#define EIGEN_DET(T, N)
#endif
#define DET_CASE(T, N)                                                        \
    BENCHMARK(BM_qelmDetCase<T, N>)->Apply(cases)->UseRealTime();             \
    COMPACT_DET(T, N)                                                         \
    EIGEN_DET(T, N)                                                           \
    BENCHMARK(BM_lapackDetCase<T, N>)->Apply(cases)->UseRealTime();
DET_CASE(float, 4)
DET_CASE(double, 6)

}  // namespace
