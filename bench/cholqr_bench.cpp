// CholeskyDecomp_ma alone on dense 4 x 4 and 6 x 6 arrays of 1000 and 100,000
// matrices, one thread, beside KokkosKernels' compact-layout batched LU with
// scaled columns (with and without its packing from row-major; where Kokkos
// is installed), LAPACK potrf per matrix and Eigen's fixed-size LLT.
// CholeskyDecomp_ma followed by CholeskyBackSubst_mava, and QRDecomp_ma
// followed by QRBackSubst_mava, on dense N x N systems (N = 4, 6), 32f and
// 64f, over 1000, 100,000 and 1,000,000 systems, one thread and all threads,
// beside Eigen's fixed-size LLT and HouseholderQR in a loop (built with the
// library's flags, SSE3, no FMA), LAPACK potrf + potrs, geqrf + ormqr +
// trtrs once per matrix.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/QR>
#endif

#include "peers.h"  // LAPACK prototypes

namespace {

const std::vector<int64_t> kCounts = {1000, 100000, 1000000};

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

// ---- the decomposition alone, one thread, beside the compact peer -------------

const std::vector<int64_t> kDecompCounts = {1000, 100000};

template <class T>
QelResult cholDecomp(const T* a, T* f, int n, int count) {
    const int e = sizeof(T), row = n * e, obj = n * row;
    if constexpr (sizeof(T) == 4) return qelmCholeskyDecomp_ma_32f(a, obj, row, e, f, obj, row, e, n, count);
    else return qelmCholeskyDecomp_ma_64f(a, obj, row, e, f, obj, row, e, n, count);
}

template <class T, int N>
void BM_choldecomp_library(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = spdMatrices<T>(N, count);
    std::vector<T> f(a.size());
    for (auto _ : st) {
        if (cholDecomp(a.data(), f.data(), N, count) != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    report(st, count);
}

// The bound where the arrays leave the caches: a copy of the same bytes.
template <class T, int N>
void BM_choldecomp_memcpy(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = spdMatrices<T>(N, count);
    std::vector<T> f(a.size());
    for (auto _ : st) {
        std::memcpy(f.data(), a.data(), a.size() * sizeof(T));
        benchmark::ClobberMemory();
    }
    report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_choldecomp_eigen(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const std::vector<T> a = spdMatrices<T>(N, count);
    std::vector<T> f(a.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            Eigen::LLT<M> llt(Eigen::Map<const M>(a.data() + k * N * N));
            Eigen::Map<M>(f.data() + k * N * N) = llt.matrixLLT();
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N>
void BM_choldecomp_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = spdMatrices<T>(N, count);
    std::vector<T> f(a.size());
    int info, n = N;
    const char up = 'U';  // row-major lower triangle = column-major upper
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            T* m = f.data() + k * N * N;
            std::copy(a.begin() + k * N * N, a.begin() + (k + 1) * N * N, m);
            if constexpr (sizeof(T) == 4) spotrf_(&up, &n, m, &n, &info);
            else dpotrf_(&up, &n, m, &n, &info);
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

#ifdef QELM_HAVE_KOKKOS
extern "C" {
int compactLanes_32f();
int compactLanes_64f();
#define COMPACT_DECL(T, tn, N)                                                         \
    void compactPack_##tn##_##N(const T* a, void* packs, int count);                  \
    int compactChol_##tn##_##N##_packed(const void* src, void* work, int count);       \
    int compactChol_##tn##_##N##_rowmajor(const T* a, T* f, void* work, int count);
COMPACT_DECL(float, 32f, 4)
COMPACT_DECL(double, 64f, 4)
COMPACT_DECL(double, 64f, 6)
#undef COMPACT_DECL
}

template <class T, int N>
struct CompactPeer;
#define COMPACT_PEER(T, tn, N)                                                                              \
    template <>                                                                                              \
    struct CompactPeer<T, N> {                                                                               \
        static void pack(const T* a, void* p, int c) { compactPack_##tn##_##N(a, p, c); }                    \
        static int packed(const void* s, void* w, int c) { return compactChol_##tn##_##N##_packed(s, w, c); } \
        static int rowMajor(const T* a, T* f, void* w, int c) {                                              \
            return compactChol_##tn##_##N##_rowmajor(a, f, w, c);                                           \
        }                                                                                                    \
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

// withPacking: from row-major matrices to row-major factors, packing counted.
template <class T, int N, bool WithPacking>
void BM_choldecomp_compact(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = spdMatrices<T>(N, count);
    std::vector<T> f(a.size());
    PackBuffer<T> src(a.size()), work(a.size());
    CompactPeer<T, N>::pack(a.data(), src.p, count);
    for (auto _ : st) {
        const int r = WithPacking ? CompactPeer<T, N>::rowMajor(a.data(), f.data(), work.p, count)
                                  : CompactPeer<T, N>::packed(src.p, work.p, count);
        if (r != 0) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

void argsDecomp(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({kDecompCounts, {0}})->ArgNames({"count", "all"})->UseRealTime();
}
#define DECOMP_LIBRARY(T, N)                                                \
    BENCHMARK_TEMPLATE(BM_choldecomp_library, T, N)->Apply(argsDecomp); \
    BENCHMARK_TEMPLATE(BM_choldecomp_memcpy, T, N)->Apply(argsDecomp);
#ifdef QELM_HAVE_KOKKOS
#define DECOMP_COMPACT(T, N)                                                                 \
    BENCHMARK_TEMPLATE(BM_choldecomp_compact, T, N, true)->Name("BM_choldecomp_compact_rowmajor<" #T ", " #N ">")->Apply(argsDecomp); \
    BENCHMARK_TEMPLATE(BM_choldecomp_compact, T, N, false)->Name("BM_choldecomp_compact_packed<" #T ", " #N ">")->Apply(argsDecomp);
#else
#define DECOMP_COMPACT(T, N)
#endif
#ifdef QELM_HAVE_EIGEN
#define DECOMP_EIGEN(T, N) BENCHMARK_TEMPLATE(BM_choldecomp_eigen, T, N)->Apply(argsDecomp);
#else
#define DECOMP_EIGEN(T, N)
#endif
#ifdef QELM_HAVE_LAPACK
#define DECOMP_LAPACK(T, N) BENCHMARK_TEMPLATE(BM_choldecomp_lapack, T, N)->Apply(argsDecomp);
#else
#define DECOMP_LAPACK(T, N)
#endif
#define DECOMP_PEERS(T, N) DECOMP_LIBRARY(T, N) DECOMP_COMPACT(T, N) DECOMP_EIGEN(T, N) DECOMP_LAPACK(T, N)
DECOMP_PEERS(float, 4)
DECOMP_PEERS(double, 4)
DECOMP_PEERS(double, 6)

template <class T>
QelResult qrSolve(const T* a, T* buf, T* f, const T* b, T* x, int n, int count) {
    const int e = sizeof(T), row = n * e, obj = n * row;
    if constexpr (sizeof(T) == 4) {
        if (QelResult s = qelmQRDecomp_ma_32f(a, obj, row, e, buf, f, obj, row, e, n, n, count); s != qelOk) return s;
        return qelmQRBackSubst_mava_32f(f, obj, row, e, buf, b, row, e, x, row, e, n, n, count);
    } else {
        if (QelResult s = qelmQRDecomp_ma_64f(a, obj, row, e, buf, f, obj, row, e, n, n, count); s != qelOk) return s;
        return qelmQRBackSubst_mava_64f(f, obj, row, e, buf, b, row, e, x, row, e, n, n, count);
    }
}

template <class T, int N>
void BM_qr_library(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = spdMatrices<T>(N, count), b = vectors<T>(N, count);
    std::vector<T> f(a.size()), x(b.size()), buf(N);
    for (auto _ : st) {
        if (qrSolve(a.data(), buf.data(), f.data(), b.data(), x.data(), N, count) != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_qr_eigen(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    using V = Eigen::Matrix<T, N, 1>;
    const std::vector<T> a = spdMatrices<T>(N, count), b = vectors<T>(N, count);
    std::vector<T> x(b.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            Eigen::HouseholderQR<M> qr(Eigen::Map<const M>(a.data() + k * N * N));
            Eigen::Map<V>(x.data() + k * N) = qr.solve(Eigen::Map<const V>(b.data() + k * N));
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

#ifdef QELM_HAVE_LAPACK
// The matrices are symmetric, so row-major storage is the column-major matrix.
template <class T, int N>
void BM_qr_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = spdMatrices<T>(N, count), b = vectors<T>(N, count);
    std::vector<T> f(a.size()), x(b.size()), work(64 * N);
    T tau[N];
    int info, n = N, one = 1, lwork = int(work.size());
    const char left = 'L', tr = 'T', up = 'U', no = 'N';
    for (auto _ : st) {
        std::copy(a.begin(), a.end(), f.begin());
        std::copy(b.begin(), b.end(), x.begin());
        for (int k = 0; k < count; ++k) {
            T* m = f.data() + k * N * N;
            T* v = x.data() + k * N;
            if constexpr (sizeof(T) == 4) {
                sgeqrf_(&n, &n, m, &n, tau, work.data(), &lwork, &info);
                sormqr_(&left, &tr, &n, &one, &n, m, &n, tau, v, &n, work.data(), &lwork, &info);
                strtrs_(&up, &no, &no, &n, &one, m, &n, v, &n, &info);
            } else {
                dgeqrf_(&n, &n, m, &n, tau, work.data(), &lwork, &info);
                dormqr_(&left, &tr, &n, &one, &n, m, &n, tau, v, &n, work.data(), &lwork, &info);
                dtrtrs_(&up, &no, &no, &n, &one, m, &n, v, &n, &info);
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

// Each family with its peers, side by side.
#define LIBRARY(fam, T, N) BENCHMARK_TEMPLATE(BM_##fam##_library, T, N)->Apply(args);
#ifdef QELM_HAVE_EIGEN
#define EIGEN(fam, T, N) BENCHMARK_TEMPLATE(BM_##fam##_eigen, T, N)->Apply(argsOne);
#else
#define EIGEN(fam, T, N)
#endif
#ifdef QELM_HAVE_LAPACK
#define LAPACK(fam, T, N) BENCHMARK_TEMPLATE(BM_##fam##_lapack, T, N)->Apply(argsOne);
#else
#define LAPACK(fam, T, N)
#endif
#define PEERS(fam, T, N) LIBRARY(fam, T, N) EIGEN(fam, T, N) LAPACK(fam, T, N)
PEERS(cholesky, float, 4)
PEERS(cholesky, float, 6)
PEERS(cholesky, double, 4)
PEERS(cholesky, double, 6)
PEERS(qr, float, 4)
PEERS(qr, float, 6)
PEERS(qr, double, 4)
PEERS(qr, double, 6)

}  // namespace
