// EigenValues_ma and EigenValuesVectors_ma on dense N x N general matrices
// (N = 3, 4, 6), 32f and 64f, 1000 and 100000 matrices, one thread and all
// threads, beside LAPACK geev per matrix (no vectors / both sets) and
// Eigen's EigenSolver on fixed-size types in a loop (values / with vectors);
// the peers also split over every hardware thread.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include "peers_eigen_solver.h"
#endif

namespace {

// Times the general eigenvalue functions of the library against Eigen and LAPACK on the same
// generated matrices, first values only, then values with vectors. In each benchmark range(0) is
// the number of matrices and range(1) selects one thread (0) or all. The library takes the whole
// array in one call under a Threads object, while the peers are handed the flag and split the
// array themselves. Inputs stay const, so each iteration solves the same problems.
const std::vector<int64_t> kCounts = {1000, 100000};
void args(benchmark::internal::Benchmark* b) { qb::countsAndThreads(b, kCounts); }

using qb::Threads;

// The processor beside the figures: vendor, family and model.
const bool kProcessorNoted = [] {
    // Runs while the program's globals are initialised, so the processor is printed once, ahead of
    // the results.
    qb::printProcessor();
    return true;
}();

using qb::peerLoop;

template <class T, int N>
void BM_library_values(benchmark::State& st) {
    const int count = int(st.range(0));
    // Has to be a named local: a temporary would be destroyed at the end of this statement, before
    // the timing loop starts.
    Threads t(st);
    const std::vector<T> a = qb::generalMatrices<T>(N, count);
    // re and im hold N values per matrix. buf depends on N alone, not on count: 42 elements for N
    // = 3 and 138 for N = 6. im takes its size from re, so re must be declared first.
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
    qb::report(st, count);
}

template <class T, int N>
void BM_library_vectors(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = qb::generalMatrices<T>(N, count);
    // Both vector sets have the layout of the input, N x N per matrix, which is why the same obj,
    // row and e are passed three times below.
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
    qb::report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_eigen_vectors(benchmark::State& st) {
    qb::eigenSolverVectors<T, N, false>(st);
}

template <class T, int N>
void BM_eigen_values(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = qb::generalMatrices<T>(N, count);
    std::vector<T> re(std::size_t(N) * count);
    for (auto _ : st) {
        peerLoop(st.range(1) != 0, count, [&](int first, int end) {
            // Stores one value per matrix, at re[k * N], so the slices [first, end) of different
            // threads never write the same element. The last argument turns the vectors off.
            qb::eigenSolverRun<T, N, false>(a.data(), re.data(), first, end, false);
        });
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N, char Job>
void BM_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = qb::generalMatrices<T>(N, count);
    // geev overwrites the matrix it is given, so the solver works in m and a stays intact for the
    // next iteration. LAPACK reads the row-major data as the transpose, which has the same
    // eigenvalues and swaps the roles of the left and right vectors.
    std::vector<T> m(a.size());
    for (auto _ : st) {
        qb::geevAll<T, N>(m, a, count, Job, Job, st.range(1) != 0);
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
template <class T, int N>
void BM_lapack_values(benchmark::State& st) { BM_lapack<T, N, 'N'>(st); }
template <class T, int N>
void BM_lapack_vectors(benchmark::State& st) { BM_lapack<T, N, 'V'>(st); }
#endif

// A new order or type needs more than a line here: the Eigen loops are instantiated separately, by
// QB_EIGEN_SOLVER_PEERS, for orders 3, 4 and 6.
#define ALL_OF(NAME, APPLY)                                  \
    BENCHMARK_TEMPLATE(NAME, float, 3)->Apply(APPLY);        \
    BENCHMARK_TEMPLATE(NAME, float, 4)->Apply(APPLY);        \
    BENCHMARK_TEMPLATE(NAME, float, 6)->Apply(APPLY);        \
    BENCHMARK_TEMPLATE(NAME, double, 3)->Apply(APPLY);       \
    BENCHMARK_TEMPLATE(NAME, double, 4)->Apply(APPLY);       \
    BENCHMARK_TEMPLATE(NAME, double, 6)->Apply(APPLY);
ALL_OF(BM_library_values, args)
#ifdef QELM_HAVE_EIGEN
ALL_OF(BM_eigen_values, args)
#endif
#ifdef QELM_HAVE_LAPACK
ALL_OF(BM_lapack_values, args)
#endif
ALL_OF(BM_library_vectors, args)
#ifdef QELM_HAVE_EIGEN
ALL_OF(BM_eigen_vectors, args)
#endif
#ifdef QELM_HAVE_LAPACK
ALL_OF(BM_lapack_vectors, args)
#endif

}  // namespace

BENCHMARK_MAIN();
