// EigenValuesVectorsRight_ma on dense N x N general matrices (N = 3, 4, 6), 32f
// and 64f, 1000 and 100000 matrices, one thread and all threads, beside
// LAPACK geev per matrix with only the matching set (v with
// transpose(A) v = lambda v: for the row-major matrices LAPACK sees
// transpose(A), so jobvl = 'N', jobvr = 'V'), and Eigen's EigenSolver on
// fixed-size types in a loop (on transpose(A): the row-major data mapped
// column-major).
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include "peers_eigen_solver.h"
#endif

namespace {

const std::vector<int64_t> kCounts = {1000, 100000};
void args(benchmark::internal::Benchmark* b) { qb::countsAndThreads(b, kCounts); }

// The processor beside the figures: vendor, family and model.
const bool kProcessorNoted = [] {
    qb::printProcessor();
    return true;
}();


template <class T, int N>
void BM_library_right(benchmark::State& st) {
    const int count = int(st.range(0));
    qb::Threads t(st);
    const std::vector<T> a = qb::generalMatrices<T>(N, count);
    std::vector<T> re(std::size_t(N) * count), im(re.size()), vr(a.size()), buf(std::size_t(N) * (3 * N + 5));
    const int e = sizeof(T), row = N * e, obj = N * row;
    for (auto _ : st) {
        QelResult s;
        if constexpr (sizeof(T) == 4)
            s = qelmEigenValuesVectorsRight_ma_32f(a.data(), obj, row, e, vr.data(), obj, row, e, re.data(),
                                                   im.data(), N, count, buf.data());
        else
            s = qelmEigenValuesVectorsRight_ma_64f(a.data(), obj, row, e, vr.data(), obj, row, e, re.data(),
                                                   im.data(), N, count, buf.data());
        if (s != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_eigen_right(benchmark::State& st) {
    qb::eigenSolverVectors<T, N, true>(st);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N>
void BM_lapack_right(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = qb::generalMatrices<T>(N, count);
    std::vector<T> m(a.size());
    for (auto _ : st) {
        qb::geevAll<T, N>(m, a, count, 'N', 'V', st.range(1) != 0);
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}
#endif

#define RIGHT_ALL_OF(NAME, APPLY)                      \
    BENCHMARK_TEMPLATE(NAME, float, 3)->Apply(APPLY);  \
    BENCHMARK_TEMPLATE(NAME, float, 4)->Apply(APPLY);  \
    BENCHMARK_TEMPLATE(NAME, float, 6)->Apply(APPLY);  \
    BENCHMARK_TEMPLATE(NAME, double, 3)->Apply(APPLY); \
    BENCHMARK_TEMPLATE(NAME, double, 4)->Apply(APPLY); \
    BENCHMARK_TEMPLATE(NAME, double, 6)->Apply(APPLY);
RIGHT_ALL_OF(BM_library_right, args)
#ifdef QELM_HAVE_EIGEN
RIGHT_ALL_OF(BM_eigen_right, args)
#endif
#ifdef QELM_HAVE_LAPACK
RIGHT_ALL_OF(BM_lapack_right, args)
#endif

}  // namespace

BENCHMARK_MAIN();
