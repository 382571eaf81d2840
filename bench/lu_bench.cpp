// LU decomposition of matrix arrays and the matrix-array solve (4x4 and 6x6,
// 32f and 64f, 1000 and 1,000,000 systems), on one thread and on all
// threads, beside Eigen's fixed-size PartialPivLU in a loop and LAPACK's
// getrf/getrs called once per matrix (loaded at run time where installed).
// LuSolve: one decomposition and one solve per matrix, 1000 and 100,000
// matrices on one thread, also beside KokkosBatched's compact kernels (packs
// of 4 or 8 interleaved matrices; with and without the packing from and to
// row-major arrays) where KokkosKernels is installed. General: orders 2 and
// 8 (the general elimination and solve) on one thread beside Eigen.
#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/LU>
#endif

namespace {

// Times LU work on arrays of small row-major matrices: each iteration of a timed loop runs through
// the whole array of count systems, and inputs and buffers are set up before it. Two thin wrappers
// pick the 32f or 64f library call from the element size and turn the order into byte strides, so
// a dense 6x6 double array has 288 between matrices, 48 between rows and 8 between elements. The
// Decomp functions time factoring alone, the Solve functions factor once before the loop, and the
// LuSolve functions time both. Macros at the end register the functions, and the size function
// applied to each must supply every range() it reads.
template <class T>
QelResult decomp(const T* s, int* p, T* d, int n, int count) {
    const int e = sizeof(T);
    if constexpr (sizeof(T) == 4) return qelmLUDecomp_ma_32f(s, n * n * e, n * e, e, p, d, n * n * e, n * e, e, n, count);
    else return qelmLUDecomp_ma_64f(s, n * n * e, n * e, e, p, d, n * n * e, n * e, e, n, count);
}
// The factors f and pivots p must come from decomp with the same n and count, since both wrappers
// derive the same dense strides from them. Vectors are packed too: for order 4 in float, one
// starts every 16 bytes.
template <class T>
QelResult solve(const T* f, const int* p, const T* b, T* x, int n, int count) {
    const int e = sizeof(T);
    if constexpr (sizeof(T) == 4)
        return qelmLUBackSubst_mava_32f(f, n * n * e, n * e, e, p, b, n * e, e, x, n * e, e, n, count);
    else return qelmLUBackSubst_mava_64f(f, n * n * e, n * e, e, p, b, n * e, e, x, n * e, e, n, count);
}

// range(0): systems; range(1): threads (0: all).
template <class T, int N>
void BM_qelmDecomp(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    // The thread setting outlives this function, so the matching call with 0 after the loop is
    // what keeps a one-thread row from slowing the benchmarks that run later.
    qb::setThreads(static_cast<int>(st.range(1)));
    const auto a = qb::dominantMatrices<T>(N, count);
    // The factors go to an array of their own, so the source stays intact and every iteration
    // factors the same matrices without a copy.
    std::vector<T> d(a.size());
    // One pivot entry per row, N for each matrix.
    std::vector<int> p(static_cast<std::size_t>(N) * count);
    for (auto _ : st) {
        decomp(a.data(), p.data(), d.data(), N, count);
        // Makes the compiler assume the results in memory are read, so the stores can't be dropped
        // as dead.
        benchmark::ClobberMemory();
    }
    qb::setThreads(0);
    qb::report(st, count);
}

template <class T, int N>
void BM_qelmSolve(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    const auto a = qb::dominantMatrices<T>(N, count);
    std::vector<T> d(a.size()), b(static_cast<std::size_t>(N) * count, T(1)), x(b.size());
    std::vector<int> p(b.size());
    // Factored before the loop and before the thread count is set: only the substitution is timed,
    // and the factors are reused unchanged by every iteration.
    decomp(a.data(), p.data(), d.data(), N, count);
    qb::setThreads(static_cast<int>(st.range(1)));
    for (auto _ : st) {
        solve(d.data(), p.data(), b.data(), x.data(), N, count);
        benchmark::ClobberMemory();
    }
    qb::setThreads(0);
    qb::report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_eigenDecomp(benchmark::State& st) {
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const int count = static_cast<int>(st.range(0));
    const auto a = qb::dominantMatrices<T>(N, count);
    std::vector<T> d(a.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            // Map reads the matrix in place in the shared array; the constructor does the whole
            // factorization. The index is widened before it is multiplied, so the offset is
            // computed in std::size_t.
            Eigen::PartialPivLU<M> lu(Eigen::Map<const M>(a.data() + static_cast<std::size_t>(k) * N * N));
            // Stores the combined L and U factors, so that this loop also writes its result to an
            // array the size of the source. The permutation stays in lu and is not stored.
            Eigen::Map<M>(d.data() + static_cast<std::size_t>(k) * N * N) = lu.matrixLU();
        }
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
template <class T, int N>
void BM_eigenSolve(benchmark::State& st) {
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    using V = Eigen::Matrix<T, N, 1>;
    const int count = static_cast<int>(st.range(0));
    const auto a = qb::dominantMatrices<T>(N, count);
    std::vector<Eigen::PartialPivLU<M>> lus;
    // Reserving first keeps the vector from reallocating and moving the decompositions while it is
    // filled.
    lus.reserve(count);
    for (int k = 0; k < count; ++k) lus.emplace_back(Eigen::Map<const M>(a.data() + static_cast<std::size_t>(k) * N * N));
    std::vector<T> b(static_cast<std::size_t>(N) * count, T(1)), x(b.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k)
            Eigen::Map<V>(x.data() + static_cast<std::size_t>(k) * N) =
                lus[k].solve(Eigen::Map<const V>(b.data() + static_cast<std::size_t>(k) * N));
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
#endif

// LAPACK, one call per matrix (lapack_loader.h); the matrix passed as stored
// is the transpose in LAPACK's column order, which costs the same.
template <class T, int N>
void BM_lapackDecomp(benchmark::State& st) {
    // Static, so the loading is done once per instantiation and not again each time the benchmark
    // function is entered.
    static const qb::Lapack<T> lp;
    if (lp.getrf == nullptr) return st.SkipWithError("LAPACK is not installed");
    // LAPACK takes its arguments by address, and a template constant has none, hence the variable
    // n.
    const int count = static_cast<int>(st.range(0)), n = N;
    const auto a = qb::dominantMatrices<T>(N, count);
    std::vector<T> d(a.size());
    std::vector<int> p(static_cast<std::size_t>(N) * count);
    for (auto _ : st) {
        // getrf overwrites its input with the factors. Without a fresh copy, the second iteration
        // would factor the factors of the first, so the copy belongs to the timed work.
        std::memcpy(d.data(), a.data(), a.size() * sizeof(T));
        int info = 0;
        for (int k = 0; k < count; ++k)
            lp.getrf(&n, &n, d.data() + static_cast<std::size_t>(k) * N * N, &n, p.data() + k * N, &info);
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
template <class T, int N>
void BM_lapackSolve(benchmark::State& st) {
    static const qb::Lapack<T> lp;
    if (lp.getrf == nullptr) return st.SkipWithError("LAPACK is not installed");
    const int count = static_cast<int>(st.range(0)), n = N, one = 1;
    // Not const, unlike in the other functions: the matrices are factored in place once, and the
    // loop then only reads them.
    auto d = qb::dominantMatrices<T>(N, count);
    std::vector<int> p(static_cast<std::size_t>(N) * count);
    int info = 0;
    for (int k = 0; k < count; ++k)
        lp.getrf(&n, &n, d.data() + static_cast<std::size_t>(k) * N * N, &n, p.data() + k * N, &info);
    std::vector<T> b(static_cast<std::size_t>(N) * count, T(1)), x(b.size());
    for (auto _ : st) {
        // getrs replaces the right-hand side with the solution, so b is copied into x again for
        // each iteration, inside the timing.
        std::memcpy(x.data(), b.data(), b.size() * sizeof(T));
        for (int k = 0; k < count; ++k)
            lp.getrs("N", &n, &one, d.data() + static_cast<std::size_t>(k) * N * N, &n, p.data() + k * N,
                     x.data() + static_cast<std::size_t>(k) * N, &n, &info);
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}

// ---- one decomposition and one solve per matrix, one thread --------------------

template <class T, int N>
void BM_qelmLuSolve(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    // Only range(0) is read here, so the thread count is fixed in the code instead of coming from
    // the registration.
    qb::setThreads(1);
    const auto a = qb::dominantMatrices<T>(N, count);
    const auto b = qb::vectors<T>(N, count);
    std::vector<T> d(a.size()), x(b.size());
    std::vector<int> p(b.size());
    for (auto _ : st) {
        // Two passes over the array: every matrix is factored before the first solve. With 100,000
        // 6x6 double matrices the factors take 28.8 MB, so early ones may have left the nearer
        // caches by the time solve reads them. The Eigen and LAPACK loops finish one matrix before
        // starting the next.
        decomp(a.data(), p.data(), d.data(), N, count);
        solve(d.data(), p.data(), b.data(), x.data(), N, count);
        benchmark::ClobberMemory();
    }
    qb::setThreads(0);
    qb::report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_eigenLuSolve(benchmark::State& st) {
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    using V = Eigen::Matrix<T, N, 1>;
    const int count = static_cast<int>(st.range(0));
    const auto a = qb::dominantMatrices<T>(N, count);
    const auto b = qb::vectors<T>(N, count);
    std::vector<T> d(a.size()), x(b.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            Eigen::PartialPivLU<M> lu(Eigen::Map<const M>(a.data() + static_cast<std::size_t>(k) * N * N));
            Eigen::Map<M>(d.data() + static_cast<std::size_t>(k) * N * N) = lu.matrixLU();
            Eigen::Map<V>(x.data() + static_cast<std::size_t>(k) * N) =
                lu.solve(Eigen::Map<const V>(b.data() + static_cast<std::size_t>(k) * N));
        }
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
// luSolveSizes is defined further down; that works because the name is looked up only where
// LUSOLVE expands this macro.
#define EIGEN_LUSOLVE(T, N) BENCHMARK(BM_eigenLuSolve<T, N>)->Apply(luSolveSizes)->UseRealTime();
#else
// Expands to nothing, so the LUSOLVE list compiles unchanged without Eigen.
#define EIGEN_LUSOLVE(T, N)
#endif

template <class T, int N>
void BM_lapackLuSolve(benchmark::State& st) {
    static const qb::Lapack<T> lp;
    if (lp.getrf == nullptr) return st.SkipWithError("LAPACK is not installed");
    const int count = static_cast<int>(st.range(0)), n = N, one = 1;
    const auto a = qb::dominantMatrices<T>(N, count);
    const auto b = qb::vectors<T>(N, count);
    std::vector<T> d(a.size()), x(b.size());
    std::vector<int> p(b.size());
    for (auto _ : st) {
        // Both copies are timed, because getrf overwrites the matrix and getrs the right-hand
        // side.
        std::memcpy(d.data(), a.data(), a.size() * sizeof(T));
        std::memcpy(x.data(), b.data(), b.size() * sizeof(T));
        int info = 0;
        for (int k = 0; k < count; ++k) {
            T* m = d.data() + static_cast<std::size_t>(k) * N * N;
            lp.getrf(&n, &n, m, &n, p.data() + k * N, &info);
            lp.getrs("N", &n, &one, m, &n, p.data() + k * N, x.data() + static_cast<std::size_t>(k) * N, &n, &info);
        }
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}

#ifdef QELM_HAVE_KOKKOS
// range(1): 1 when the data already sits in the peer's packs.
template <class T, int N>
void BM_compactLuSolve(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    const bool packed = st.range(1) != 0;
    const auto a = qb::dominantMatrices<T>(N, count);
    const auto b = qb::vectors<T>(N, count);
    std::vector<T> d(a.size()), x(b.size());
    // The peer keeps the pointers to a and b and reads them again on every unpacked run, so both
    // must outlive it. N must be 4 or 6, as other orders yield a null pointer. The counts must
    // divide by the pack width, since a remainder would be dropped: 1000 makes 125 packs of 8.
    PeerLu<T>* peer = makePeerLu<T>(N, a.data(), b.data(), count);
    for (auto _ : st) {
        // With packed set, the results stay in the peer's packs and d and x are not written.
        peer->luSolve(d.data(), x.data(), packed);
        benchmark::ClobberMemory();
    }
    // makePeerLu allocates with new and hands ownership to the caller.
    delete peer;
    qb::report(st, count);
}
#define COMPACT_LUSOLVE(T, N) BENCHMARK(BM_compactLuSolve<T, N>)->Apply(packedSizes)->UseRealTime();
#else
#define COMPACT_LUSOLVE(T, N)
#endif

void luSolveSizes(benchmark::internal::Benchmark* b) { qb::countsAlone(b, {1000, 100000}); }
// Supplies the second argument that BM_compactLuSolve reads as its packed flag.
void packedSizes(benchmark::internal::Benchmark* b) { qb::countsPackedOrNot(b, {1000, 100000}); }
// For the library's own functions, which read a thread count from range(1); the peers read only
// the count and take sizesOne.
void sizes(benchmark::internal::Benchmark* b) { qb::countsAndThreadCounts(b, {1000, 1000000}); }
void sizesOne(benchmark::internal::Benchmark* b) { qb::countsAlone(b, {1000, 1000000}); }

#ifdef QELM_HAVE_EIGEN
#define EIGEN_PEER(what, T, N) BENCHMARK(BM_eigen##what<T, N>)->Apply(sizesOne)->UseRealTime();
#else
#define EIGEN_PEER(what, T, N)
#endif
// The operation name is pasted into the function names: ALL(Decomp, float, 4) registers
// BM_qelmDecomp, BM_eigenDecomp and BM_lapackDecomp for <float, 4>. A new operation therefore
// needs a function under each prefix. Real time is used because the main thread's CPU time would
// miss work done on other threads.
#define ALL(what, T, N)                                                   \
    BENCHMARK(BM_qelm##what<T, N>)->Apply(sizes)->UseRealTime();          \
    EIGEN_PEER(what, T, N)                                                \
    BENCHMARK(BM_lapack##what<T, N>)->Apply(sizesOne)->UseRealTime();
#define BOTH(T, N) ALL(Decomp, T, N) ALL(Solve, T, N)

BOTH(float, 4)
BOTH(float, 6)
BOTH(double, 4)
BOTH(double, 6)

// The general path (orders outside 3 to 6), one thread: 1000 and 100,000
// systems of orders 2 and 8.
void generalSizes(benchmark::internal::Benchmark* b) {
    // The 1 is the thread count. It has to be given, because BM_qelmDecomp and BM_qelmSolve read
    // range(1).
    for (int64_t count : {1000, 100000}) b->Args({count, 1});
    b->ArgNames({"count", "threads"});
}
void generalSizesOne(benchmark::internal::Benchmark* b) { qb::countsAlone(b, {1000, 100000}); }

#ifdef QELM_HAVE_EIGEN
#define EIGEN_GENERAL(what, T, N) BENCHMARK(BM_eigen##what<T, N>)->Apply(generalSizesOne)->UseRealTime();
#else
#define EIGEN_GENERAL(what, T, N)
#endif
// Reuses the qelm and Eigen templates from above with other sizes, and registers no LAPACK row.
#define GENERAL(T, N)                                                    \
    BENCHMARK(BM_qelmDecomp<T, N>)->Apply(generalSizes)->UseRealTime(); \
    EIGEN_GENERAL(Decomp, T, N)                                          \
    BENCHMARK(BM_qelmSolve<T, N>)->Apply(generalSizes)->UseRealTime();  \
    EIGEN_GENERAL(Solve, T, N)
GENERAL(float, 2)
GENERAL(double, 2)
GENERAL(float, 8)
GENERAL(double, 8)

#define LUSOLVE(T, N)                                                          \
    BENCHMARK(BM_qelmLuSolve<T, N>)->Apply(luSolveSizes)->UseRealTime();       \
    COMPACT_LUSOLVE(T, N)                                                      \
    EIGEN_LUSOLVE(T, N)                                                        \
    BENCHMARK(BM_lapackLuSolve<T, N>)->Apply(luSolveSizes)->UseRealTime();
LUSOLVE(float, 4)
LUSOLVE(double, 4)
LUSOLVE(float, 6)
LUSOLVE(double, 6)

}  // namespace
