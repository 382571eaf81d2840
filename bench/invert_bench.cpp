// Invert_ma on dense N x N matrices (N = 3, 4, 6), 32f and 64f, one thread
// and all threads, beside Eigen's fixed-size inverse() in a loop (built with
// the library's flags, SSE3, no FMA), LAPACK getrf + getri per matrix and,
// where Kokkos is installed, KokkosKernels' compact-layout batched LU,
// identity and two triangular solves (with and without its packing from
// row-major).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/LU>
#endif

#ifdef QELM_HAVE_LAPACK
extern "C" {
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void sgetri_(const int* n, float* a, const int* lda, const int* ipiv, float* work, const int* lwork, int* info);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
}
#endif

namespace {

const std::vector<int64_t> kCounts = {1000, 100000};

// Diagonally dominant matrices, so no call fails.
template <class T>
std::vector<T> matrices(int n, int count) {
    std::vector<T> a(std::size_t(n) * n * count);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t e = i % (std::size_t(n) * n);
        a[i] = T(std::sin(double(i)) + (e / n == e % n ? n + 1 : 0));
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

void report(benchmark::State& st, int count) { st.SetItemsProcessed(st.iterations() * count); }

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
    const std::vector<T> a = matrices<T>(N, count);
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
    const std::vector<T> a = matrices<T>(N, count);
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
    const std::vector<T> a = matrices<T>(N, count);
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
extern "C" {
#define COMPACT_DECL(T, tn, N)                                                          \
    void compactPack_##tn##_##N(const T* a, void* packs, int count);                   \
    int compactInv_##tn##_##N##_packed(const void* src, void* work, void* out, int count); \
    int compactInv_##tn##_##N##_rowmajor(const T* a, T* f, void* work, void* out, int count);
COMPACT_DECL(float, 32f, 4)
COMPACT_DECL(double, 64f, 4)
COMPACT_DECL(double, 64f, 6)
#undef COMPACT_DECL
}

template <class T, int N>
struct CompactPeer;
#define COMPACT_PEER(T, tn, N)                                                                          \
    template <>                                                                                          \
    struct CompactPeer<T, N> {                                                                           \
        static void pack(const T* a, void* p, int c) { compactPack_##tn##_##N(a, p, c); }                \
        static int packed(const void* s, void* w, void* o, int c) {                                      \
            return compactInv_##tn##_##N##_packed(s, w, o, c);                                          \
        }                                                                                                \
        static int rowMajor(const T* a, T* f, void* w, void* o, int c) {                                 \
            return compactInv_##tn##_##N##_rowmajor(a, f, w, o, c);                                     \
        }                                                                                                \
    };
COMPACT_PEER(float, 32f, 4)
COMPACT_PEER(double, 64f, 4)
COMPACT_PEER(double, 64f, 6)
#undef COMPACT_PEER

// Packs of 32 bytes, aligned for the peer's register type.
template <class T>
struct PackBuffer {
    std::vector<T> raw;
    void* p;
    explicit PackBuffer(std::size_t elems) : raw(elems + 64 / sizeof(T)) {
        p = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(raw.data()) + 63) & ~std::uintptr_t(63));
    }
};

// WithPacking: from row-major matrices to row-major inverses, packing counted.
template <class T, int N, bool WithPacking>
void BM_compact(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = matrices<T>(N, count);
    std::vector<T> f(a.size());
    PackBuffer<T> src(a.size()), work(a.size()), out(a.size());
    CompactPeer<T, N>::pack(a.data(), src.p, count);
    for (auto _ : st) {
        const int r = WithPacking ? CompactPeer<T, N>::rowMajor(a.data(), f.data(), work.p, out.p, count)
                                  : CompactPeer<T, N>::packed(src.p, work.p, out.p, count);
        if (r != 0) st.SkipWithError("failed");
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
