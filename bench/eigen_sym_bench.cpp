// EigenValuesSym_ma and EigenValuesVectorsSym_ma on dense N x N symmetric
// matrices (N = 3 to 6), 32f and 64f, one thread and all threads, beside
// Eigen's SelfAdjointEigenSolver on fixed-size types (same flags) and LAPACK
// syev per matrix, each as a loop on one thread and split over all threads.
#include <barrier>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#endif

namespace {

// Times the symmetric eigenvalue functions of the library, with and without vectors, against
// Eigen's SelfAdjointEigenSolver and LAPACK's syev. The library gets the whole array in one call,
// its thread count set by Threads. The peers supply a body(first, end) to peerLoop, which calls it
// directly for one thread or through a PeerTeam for all. Bodies run at the same time on disjoint
// slices, so each must keep its solver state and work arrays to itself.
const std::vector<int64_t> kCounts = {1000, 100000};

using qb::Threads;

// The peers at all threads: slices of [0, count) run on a team of threads
// kept between calls, as many as the library takes, split as it splits.
class PeerTeam {
public:
    // Both barriers expect n_ + 1 arrivals, the workers and the thread that calls run. Workers
    // start in the constructor body, when all members, stop_ included, are already initialised.
    PeerTeam(int threads, int count, std::function<void(int, int)> body)
        : n_(threads), start_(n_ + 1), done_(n_ + 1), body_(std::move(body)) {
        for (int t = 0; t < n_; ++t)
            team_.emplace_back([this, t, count] {
                // The first rem threads take one matrix more than the others. For count 10 on 4
                // threads, chunk and rem are both 2, and the slices start at 0, 3, 6 and 8 with
                // lengths 3, 3, 2 and 2.
                const int chunk = count / n_, rem = count % n_;
                const int first = t < rem ? t * (chunk + 1) : rem * (chunk + 1) + (t - rem) * chunk;
                const int len = chunk + (t < rem ? 1 : 0);
                for (;;) {
                    start_.arrive_and_wait();
                    // Tested after the barrier and before the body, so a worker released by the
                    // destructor leaves without another pass and without arriving at done_.
                    if (stop_) return;
                    body_(first, first + len);
                    done_.arrive_and_wait();
                }
            });
    }
    // Releases the workers for one pass and returns when the last slice is finished. Afterwards
    // they wait at start_ again, ready for the next run or the destructor.
    void run() {
        start_.arrive_and_wait();
        done_.arrive_and_wait();
    }
    ~PeerTeam() {
        // Must be set before arriving at start_: the barrier makes the write visible to the
        // workers, so a plain bool is enough. Without this last arrival they would wait for ever
        // and join would not return.
        stop_ = true;
        start_.arrive_and_wait();
        for (auto& t : team_) t.join();
    }

private:
    // Declared ahead of the barriers because members are initialised in declaration order and both
    // barriers are sized from n_.
    int n_;
    std::barrier<> start_, done_;
    std::function<void(int, int)> body_;
    std::vector<std::thread> team_;
    bool stop_ = false;
};

// body(first, end) over the whole array, on this thread or the team.
template <class Body>
void peerLoop(benchmark::State& st, int count, Body body) {
    // One thread calls the body directly, with no barrier or thread switch in the timing.
    if (st.range(1) == 0) {
        for (auto _ : st) {
            body(0, count);
            benchmark::ClobberMemory();
        }
        return;
    }
    int threads;
    {
        Threads all(true);  // the library's count at all threads
        threads = qb::currentThreads();
    }
    // Built before the timing loop, so starting the threads is not measured, only the two barrier
    // waits per pass. The team holds a copy of body, whose captures refer to the caller's locals;
    // these outlive the team, which is joined before peerLoop returns.
    PeerTeam team(threads, count, body);
    for (auto _ : st) {
        team.run();
        benchmark::ClobberMemory();
    }
}

template <class T, int N, bool Vectors>
void BM_library(benchmark::State& st) {
    const int count = int(st.range(0));
    Threads t(st);
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    // buf has room for one N x N matrix whatever the count, while vec and val hold results for
    // every matrix.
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
    qb::report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N, bool Vectors>
void BM_eigen(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    std::vector<T> val(std::size_t(N) * count);
    peerLoop(st, count, [&](int first, int end) {
        // One solver per call of the body, hence one per thread, since compute stores its results
        // inside the solver.
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix<T, N, N>> solver;
        for (int k = first; k < end; ++k) {
            solver.compute(Eigen::Map<const M>(a.data() + std::size_t(k) * N * N),
                           Vectors ? Eigen::ComputeEigenvectors : Eigen::EigenvaluesOnly);
            // Eigen sorts these eigenvalues in increasing order, so this keeps the smallest one of
            // each matrix.
            val[std::size_t(k) * N] = solver.eigenvalues()[0];
        }
    });
    qb::report(st, count);
}
#endif

#ifdef QELM_HAVE_LAPACK
template <class T, int N, bool Vectors>
void BM_lapack(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = qb::symmetricMatrices<T>(N, count);
    std::vector<T> m(a.size());
    const int n = N;
    // With a symmetric matrix the row-major data reads the same in LAPACK's column-major order, so
    // either triangle would describe it.
    const char jobz = Vectors ? 'V' : 'N', uplo = 'U';
    peerLoop(st, count, [&](int first, int end) {
        // Allocated inside the body so that threads share no work space. syev needs at least 3 * N
        // - 1 elements of work; 64 * N gives 384 for N = 6, where 17 would do.
        std::vector<T> w(N), work(64 * N);
        const int lwork = int(work.size());
        int info;
        // syev destroys its input, so every pass first restores its own slice of m from a. The
        // copy is part of the measured time.
        std::copy(a.begin() + std::ptrdiff_t(first) * N * N, a.begin() + std::ptrdiff_t(end) * N * N,
                  m.begin() + std::ptrdiff_t(first) * N * N);
        for (int k = first; k < end; ++k) {
            T* p = m.data() + std::size_t(k) * N * N;
            if constexpr (sizeof(T) == 4) ssyev_(&jobz, &uplo, &n, p, &n, w.data(), work.data(), &lwork, &info);
            else dsyev_(&jobz, &uplo, &n, p, &n, w.data(), work.data(), &lwork, &info);
        }
    });
    qb::report(st, count);
}
#endif

void args(benchmark::internal::Benchmark* b) { qb::countsAndThreads(b, kCounts); }

#define OURS(T, N)                                                   \
    BENCHMARK_TEMPLATE(BM_library, T, N, false)->Apply(args);        \
    BENCHMARK_TEMPLATE(BM_library, T, N, true)->Apply(args);
#ifndef QB_BENCH_64F
// One build registers one element type: float by default, double where QB_BENCH_64F is defined.
// The Eigen and LAPACK lists below follow the same switch.
OURS(float, 3)
OURS(float, 4)
OURS(float, 5)
OURS(float, 6)
#else
OURS(double, 3)
OURS(double, 4)
OURS(double, 5)
OURS(double, 6)
#endif
#ifdef QELM_HAVE_EIGEN
#define EIGEN(T, N)                                                  \
    BENCHMARK_TEMPLATE(BM_eigen, T, N, false)->Apply(args);       \
    BENCHMARK_TEMPLATE(BM_eigen, T, N, true)->Apply(args);
#ifndef QB_BENCH_64F
EIGEN(float, 3)
EIGEN(float, 4)
EIGEN(float, 5)
EIGEN(float, 6)
#else
EIGEN(double, 3)
EIGEN(double, 4)
EIGEN(double, 5)
EIGEN(double, 6)
#endif
#endif
#ifdef QELM_HAVE_LAPACK
#define LAPACK(T, N)                                                 \
    BENCHMARK_TEMPLATE(BM_lapack, T, N, false)->Apply(args);      \
    BENCHMARK_TEMPLATE(BM_lapack, T, N, true)->Apply(args);
#ifndef QB_BENCH_64F
LAPACK(float, 3)
LAPACK(float, 4)
LAPACK(float, 5)
LAPACK(float, 6)
#else
LAPACK(double, 3)
LAPACK(double, 4)
LAPACK(double, 5)
LAPACK(double, 6)
#endif
#endif

}  // namespace
