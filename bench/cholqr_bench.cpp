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
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/QR>
#endif

namespace {

// Times batched Cholesky and QR work on small symmetric systems, by the library and by its peers,
// in two groups: decomposition plus solve, and the Cholesky decomposition alone. For the first
// group librarySolves and eigenSolves own the data and the timed loop, and the benchmarks only
// hand them a solver; the LAPACK versions carry their own loops because their routines overwrite
// their inputs. Inputs are generated before timing and stay const, so each iteration repeats the
// same work. The macros at the end of each group register a family with whichever peers are built
// in, and QB_BENCH_64F switches the program from float to double.
const std::vector<int64_t> kCounts = {1000, 100000, 1000000};

using qb::report;
using qb::vectors;
using qb::Threads;

// Factors all matrices of a into f, then solves all systems from f into x. The first status other
// than qelOk is returned at once, so the solve never runs on factors from a failed decomposition.
template <class T>
QelResult cholSolve(const T* a, T* f, const T* b, T* x, int n, int count) {
    // Strides in bytes: for float and n = 4, e = 4, row = 16 and obj = 64. A right-hand side has n
    // elements, so row is also the distance from one vector of b or x to the next.
    const int e = sizeof(T), row = n * e, obj = n * row;
    if constexpr (sizeof(T) == 4) {
        if (QelResult s = qelmCholeskyDecomp_ma_32f(a, obj, row, e, f, obj, row, e, n, count); s != qelOk) return s;
        return qelmCholeskyBackSubst_mava_32f(f, obj, row, e, b, row, e, x, row, e, n, count);
    } else {
        if (QelResult s = qelmCholeskyDecomp_ma_64f(a, obj, row, e, f, obj, row, e, n, count); s != qelOk) return s;
        return qelmCholeskyBackSubst_mava_64f(f, obj, row, e, b, row, e, x, row, e, n, count);
    }
}

// One decomposition and solve of every system per iteration, by the library
// (solve(a, f, b, x, count)) or by Eigen's solver S in a loop.
template <class T, int N, class Solve>
void librarySolves(benchmark::State& st, Solve solve) {
    const int count = int(st.range(0));
    Threads t(st);
    // Both inputs are built outside the loop, so generating them is not timed.
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count), b = vectors<T>(N, count);
    // The factors go to an array of their own, which leaves a intact for the next iteration
    // without a copy.
    std::vector<T> f(a.size()), x(b.size());
    for (auto _ : st) {
        // Marks the run as an error in the output rather than letting it pass for a normal timing.
        if (solve(a.data(), f.data(), b.data(), x.data(), count) != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    report(st, count);
}

template <class T, int N>
void BM_cholesky_library(benchmark::State& st) {
    // The lambda supplies the order N, which librarySolves does not pass on to its solver.
    librarySolves<T, N>(st, [](const T* a, T* f, const T* b, T* x, int count) {
        return cholSolve(a, f, b, x, N, count);
    });
}

#ifdef QELM_HAVE_EIGEN
// S is the Eigen solver type, such as LLT or HouseholderQR; it has to be constructible from a
// matrix and to offer solve().
template <class T, int N, class S>
void eigenSolves(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    using V = Eigen::Matrix<T, N, 1>;
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count), b = vectors<T>(N, count);
    std::vector<T> x(b.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            // The constructor does the factorization. The factors live inside the fixed-size
            // solver object and are dropped after the solve, so unlike the library run no array of
            // factors is written.
            S solver(Eigen::Map<const M>(a.data() + k * N * N));
            Eigen::Map<V>(x.data() + k * N) = solver.solve(Eigen::Map<const V>(b.data() + k * N));
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}

template <class T, int N>
void BM_cholesky_eigen(benchmark::State& st) {
    eigenSolves<T, N, Eigen::LLT<Eigen::Matrix<T, N, N, Eigen::RowMajor>>>(st);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N>
void BM_cholesky_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count), b = vectors<T>(N, count);
    std::vector<T> f(a.size()), x(b.size());
    // LAPACK's Fortran interface takes every argument by address, so even the constants need
    // variables.
    int info, n = N, one = 1;
    const char up = 'U';  // row-major lower triangle = column-major upper
    for (auto _ : st) {
        // potrf replaces the matrix by its factor and potrs replaces the right-hand side by the
        // solution. Without fresh copies the second iteration would factor the factors of the
        // first. The copies are part of the measured time.
        std::copy(a.begin(), a.end(), f.begin());
        std::copy(b.begin(), b.end(), x.begin());
        for (int k = 0; k < count; ++k) {
            T* m = f.data() + k * N * N;
            T* v = x.data() + k * N;
            if constexpr (sizeof(T) == 4) {
                // Both calls must get the same triangle letter, since potrs reads the factor from
                // where potrf left it.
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

// The first half of cholSolve on its own, with the same byte strides and the same choice of
// precision by sizeof(T).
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
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    // Allocated and zeroed before timing, so the loop does not pay for the first touch of its
    // pages.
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
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    std::vector<T> f(a.size());
    for (auto _ : st) {
        // For float, N = 4 and 1000 matrices this copies 64,000 bytes, whole matrices and not just
        // one triangle.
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
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    std::vector<T> f(a.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            Eigen::LLT<M> llt(Eigen::Map<const M>(a.data() + k * N * N));
            // matrixLLT() is the solver's complete N x N storage, so each factor is written back
            // as a full matrix, in the same dense layout as the input.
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
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    std::vector<T> f(a.size());
    int info, n = N;
    const char up = 'U';  // row-major lower triangle = column-major upper
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            T* m = f.data() + k * N * N;
            // Each matrix is copied just before it is factored in place, so potrf finds it in
            // cache. The solve benchmark copies the entire array first instead.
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
// withPacking: from row-major matrices to row-major factors, packing counted.
template <class T, int N, bool WithPacking>
void BM_choldecomp_compact(benchmark::State& st) {
    // There is no loop here: compactRun receives the state and the matrices, which are built as
    // its argument for the count in range(0).
    qb::compactRun<qb::Compact::Chol, T, N, WithPacking>(st, qb::symmetricMatrices<T>(N, int(st.range(0))));
}
#endif

// The decomposition group runs on one thread only, for the library as well as for its peers.
void argsDecomp(benchmark::internal::Benchmark* b) { qb::countsOneThread(b, kDecompCounts); }
#define DECOMP_LIBRARY(T, N)                                                \
    BENCHMARK_TEMPLATE(BM_choldecomp_library, T, N)->Apply(argsDecomp); \
    BENCHMARK_TEMPLATE(BM_choldecomp_memcpy, T, N)->Apply(argsDecomp);
#ifdef QELM_HAVE_KOKKOS
// Name() replaces the default name, which would tell the two variants apart only by true or false.
// For float and 4 they become BM_choldecomp_compact_rowmajor<float, 4> and
// BM_choldecomp_compact_packed<float, 4>.
#define DECOMP_COMPACT(T, N)                                                                 \
    BENCHMARK_TEMPLATE(BM_choldecomp_compact, T, N, true)->Name("BM_choldecomp_compact_rowmajor<" #T ", " #N ">")->Apply(argsDecomp); \
    BENCHMARK_TEMPLATE(BM_choldecomp_compact, T, N, false)->Name("BM_choldecomp_compact_packed<" #T ", " #N ">")->Apply(argsDecomp);
#else
// The empty forms let DECOMP_PEERS list every peer whether or not it is built in.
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
#ifndef QB_BENCH_64F
// The compact peer is instantiated in cholqr_bench_kokkos.cpp for float 4 and double 4 and 6 only,
// the same set as here. Another order needs its COMPACT line there too.
DECOMP_PEERS(float, 4)
#else
DECOMP_PEERS(double, 4)
DECOMP_PEERS(double, 6)
#endif

template <class T>
QelResult qrSolve(const T* a, T* buf, T* f, const T* b, T* x, int n, int count) {
    const int e = sizeof(T), row = n * e, obj = n * row;
    if constexpr (sizeof(T) == 4) {
        // The decomposition and the back substitution share buf as well as f, so both must reach
        // the second call unchanged.
        if (QelResult s = qelmQRDecomp_ma_32f(a, obj, row, e, buf, f, obj, row, e, n, n, count); s != qelOk) return s;
        return qelmQRBackSubst_mava_32f(f, obj, row, e, buf, b, row, e, x, row, e, n, n, count);
    } else {
        if (QelResult s = qelmQRDecomp_ma_64f(a, obj, row, e, buf, f, obj, row, e, n, n, count); s != qelOk) return s;
        return qelmQRBackSubst_mava_64f(f, obj, row, e, buf, b, row, e, x, row, e, n, n, count);
    }
}

template <class T, int N>
void BM_qr_library(benchmark::State& st) {
    // One buffer of N elements, made before the loop and captured by reference, serves every
    // iteration.
    std::vector<T> buf(N);
    librarySolves<T, N>(st, [&buf](const T* a, T* f, const T* b, T* x, int count) {
        return qrSolve(a, buf.data(), f, b, x, N, count);
    });
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_qr_eigen(benchmark::State& st) {
    // The same loop as for Cholesky, with only the solver type changed.
    eigenSolves<T, N, Eigen::HouseholderQR<Eigen::Matrix<T, N, N, Eigen::RowMajor>>>(st);
}
#endif

#ifdef QELM_HAVE_LAPACK
// The matrices are symmetric, so row-major storage is the column-major matrix.
template <class T, int N>
void BM_qr_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count), b = vectors<T>(N, count);
    // The workspace is allocated once, 64 elements per column: 256 for N = 4, 384 for N = 6.
    std::vector<T> f(a.size()), x(b.size()), work(64 * N);
    T tau[N];
    int info, n = N, one = 1, lwork = int(work.size());
    const char left = 'L', tr = 'T', up = 'U', no = 'N';
    for (auto _ : st) {
        // geqrf and the two solve steps work in place, so the matrices and right-hand sides are
        // restored on every iteration, inside the measured time.
        std::copy(a.begin(), a.end(), f.begin());
        std::copy(b.begin(), b.end(), x.begin());
        for (int k = 0; k < count; ++k) {
            T* m = f.data() + k * N * N;
            T* v = x.data() + k * N;
            if constexpr (sizeof(T) == 4) {
                // geqrf leaves R in the upper triangle and the reflectors that make up Q below it,
                // with their scalar factors in tau. tau is overwritten for each matrix, so the
                // solve has to finish before the next k.
                sgeqrf_(&n, &n, m, &n, tau, work.data(), &lwork, &info);
                // Applies the transpose of Q to v from the left. With A = QR this turns A x = b
                // into R x = Q^T b.
                sormqr_(&left, &tr, &n, &one, &n, m, &n, tau, v, &n, work.data(), &lwork, &info);
                // Solves with R, the upper triangle with its stored diagonal, and leaves x in v.
                // It has to follow ormqr, which produces its right-hand side.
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

// Only the library benchmarks take this one, because they alone set up a thread count from the
// state.
void args(benchmark::internal::Benchmark* b) { qb::countsAndThreads(b, kCounts); }
void argsOne(benchmark::internal::Benchmark* b) { qb::countsOneThread(b, kCounts); }

// Each family with its peers, side by side.
#define LIBRARY(fam, T, N) BENCHMARK_TEMPLATE(BM_##fam##_library, T, N)->Apply(args);
#ifdef QELM_HAVE_EIGEN
// The name is pasted together, so fam = qr needs a function called BM_qr_eigen. A new family must
// follow the same pattern for each of its peers.
#define EIGEN(fam, T, N) BENCHMARK_TEMPLATE(BM_##fam##_eigen, T, N)->Apply(argsOne);
#else
#define EIGEN(fam, T, N)
#endif
#ifdef QELM_HAVE_LAPACK
#define LAPACK(fam, T, N) BENCHMARK_TEMPLATE(BM_##fam##_lapack, T, N)->Apply(argsOne);
#else
#define LAPACK(fam, T, N)
#endif
// PEERS(qr, float, 4) registers BM_qr_library<float, 4>, then its Eigen and LAPACK counterparts,
// so that they stand together in the output.
#define PEERS(fam, T, N) LIBRARY(fam, T, N) EIGEN(fam, T, N) LAPACK(fam, T, N)
#ifndef QB_BENCH_64F
PEERS(cholesky, float, 4)
PEERS(cholesky, float, 6)
PEERS(qr, float, 4)
PEERS(qr, float, 6)
#else
PEERS(cholesky, double, 4)
PEERS(cholesky, double, 6)
PEERS(qr, double, 4)
PEERS(qr, double, 6)
#endif

}  // namespace
