// The constant-velocity Kalman step of examples/kalman_step.h for 200,000
// tracks: the library's 20 calls on whole arrays and on blocks of 64 to 8192
// tracks, beside Eigen's fixed-size loop over tracks with the gain by
// Cholesky and by the inverse of S. Threads (range "threads"): 0 one thread;
// 1 every processor, the library splitting each call; 2 every processor,
// blocks (or tracks, for Eigen) handed out to the threads of one parallel
// region, each call staying on its thread. BM_versus runs the three side by
// side and gives the ratios.
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "kalman_step.h"
#include "peers.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/LU>
#endif

namespace {

constexpr int kTracks = 200000;
enum Threads { kOne = 0, kLibrarySplit = 1, kBlocksOverThreads = 2 };

// Tracks, covariances and measurements as the example makes them; every
// iteration steps from the state the previous one left.
struct Tracks {
    KalmanModel m;
    std::vector<double> x, P, z;
    Tracks() : x(std::size_t(kTracks) * KS), P(std::size_t(kTracks) * KS * KS), z(std::size_t(kTracks) * KM) {
        kalmanModel(&m, 0.1, 0.5, 0.04);
        for (int k = 0; k < kTracks; ++k) {
            double u[KS];
            for (int i = 0; i < KS; ++i) {
                x[k * KS + i] = i < KM ? 100 * std::sin(k * 0.37 + i) : 2 * std::cos(k * 0.11 + i);
                u[i] = 0.3 * std::sin(k * 0.73 + 2 * i);
            }
            for (int i = 0; i < KS; ++i)
                for (int j = 0; j < KS; ++j)
                    P[(std::size_t(k) * KS + i) * KS + j] = (i == j ? (i < KM ? 1.0 : 0.25) : 0.0) + u[i] * u[j];
            for (int i = 0; i < KM; ++i) z[k * KM + i] = x[k * KS + i] + 0.1 * x[k * KS + i + KM];
        }
    }
};

// One block's intermediates per thread.
class Scratches {
public:
    Scratches(int threads, int capacity) : w_(std::size_t(threads)) {
        for (KalmanScratch& w : w_) ok_ = kalmanScratchInit(&w, capacity) != 0 && ok_;
    }
    ~Scratches() {
        for (KalmanScratch& w : w_) kalmanScratchFree(&w);
    }
    Scratches(const Scratches&) = delete;
    Scratches& operator=(const Scratches&) = delete;
    const KalmanScratch* get() const { return ok_ ? w_.data() : nullptr; }

private:
    std::vector<KalmanScratch> w_;
    bool ok_ = true;
};

// range(0): tracks per block (0: whole arrays); range(1): Threads.
void BM_library(benchmark::State& st) {
    const int block = st.range(0) != 0 ? int(st.range(0)) : kTracks;
    const auto mode = Threads(st.range(1));
    const int saved = omp_get_max_threads();
    const int all = omp_get_num_procs();
    omp_set_num_threads(mode == kOne ? 1 : all);
    Tracks t;
    const Scratches w(mode == kBlocksOverThreads ? all : 1, block);
    if (w.get() == nullptr) st.SkipWithError("no scratch");
    QelResult failed = qelOk;
    for (auto _ : st) {
        const QelResult s = mode == kBlocksOverThreads
                                ? kalmanStepThreads(&t.m, t.x.data(), t.P.data(), t.z.data(), kTracks, block, w.get())
                                : kalmanStepBlocked(&t.m, t.x.data(), t.P.data(), t.z.data(), kTracks, block, w.get());
        if (s != qelOk) failed = s;
        benchmark::ClobberMemory();
    }
    omp_set_num_threads(saved);
    if (failed != qelOk) st.SkipWithError("step failed");
    qb::report(st, kTracks);
}

void libraryArgs(benchmark::internal::Benchmark* b) {
    b->Args({0, kOne})->Args({0, kLibrarySplit});
    for (int64_t block = 64; block <= 8192; block *= 2)
        for (int64_t mode : {kOne, kLibrarySplit, kBlocksOverThreads}) b->Args({block, mode});
    b->ArgNames({"block", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_library)->Apply(libraryArgs);

#ifdef QELM_HAVE_EIGEN
// The step per track with fixed-size types; Cholesky: Kt = S^-1 H Pp by the
// factor of S, else by the inverse of S.
template <bool Cholesky>
void eigenSteps(const KalmanModel& m, double* x, double* P, const double* z, int lo, int hi) {
    using V6 = Eigen::Matrix<double, 6, 1>;
    using V3 = Eigen::Matrix<double, 3, 1>;
    using M6 = Eigen::Matrix<double, 6, 6, Eigen::RowMajor>;
    using M36 = Eigen::Matrix<double, 3, 6, Eigen::RowMajor>;
    using M3 = Eigen::Matrix<double, 3, 3, Eigen::RowMajor>;
    const Eigen::Map<const M6> F(&m.F[0][0]), Q(&m.Q[0][0]);
    const Eigen::Map<const M36> H(&m.H[0][0]);
    const Eigen::Map<const M3> R(&m.R[0][0]);
    for (int k = lo; k < hi; ++k) {
        Eigen::Map<V6> xk(x + std::size_t(k) * KS);
        Eigen::Map<M6> Pk(P + std::size_t(k) * KS * KS);
        const Eigen::Map<const V3> zk(z + std::size_t(k) * KM);
        const V6 xp = F * xk;
        const M6 Pp = F * Pk * F.transpose() + Q;
        const V3 y = zk - H * xp;
        const M36 HP = H * Pp;
        const M3 S = HP * H.transpose() + R;
        M36 Kt;
        if constexpr (Cholesky) Kt = S.llt().solve(HP);
        else Kt = S.inverse() * HP;
        xk = xp + Kt.transpose() * y;
        Pk = Pp - Kt.transpose() * HP;
    }
}

// range(0): Threads (kOne, or kBlocksOverThreads: tracks over the threads).
template <bool Cholesky>
void BM_eigen(benchmark::State& st) {
    const bool threads = st.range(0) != kOne;
    Tracks t;
    for (auto _ : st) {
        if (!threads) {
            eigenSteps<Cholesky>(t.m, t.x.data(), t.P.data(), t.z.data(), 0, kTracks);
        } else {
#pragma omp parallel num_threads(omp_get_num_procs())
            {
                const int team = omp_get_num_threads(), me = omp_get_thread_num();
                const int lo = int(std::int64_t(kTracks) * me / team), hi = int(std::int64_t(kTracks) * (me + 1) / team);
                eigenSteps<Cholesky>(t.m, t.x.data(), t.P.data(), t.z.data(), lo, hi);
            }
        }
        benchmark::ClobberMemory();
    }
    qb::report(st, kTracks);
}
void eigenArgs(benchmark::internal::Benchmark* b) {
    b->Arg(kOne)->Arg(kBlocksOverThreads)->ArgNames({"threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_eigen<true>)->Name("BM_eigen/cholesky_gain")->Apply(eigenArgs);
BENCHMARK(BM_eigen<false>)->Name("BM_eigen/inverse_gain")->Apply(eigenArgs);

// The three side by side: each iteration runs the blocked library step and
// both Eigen loops once each, taking turns at going first, so that a busy
// machine slows all three alike; the counters are the Eigen loops' times over
// the library's (above 1: the library is faster). range(0): tracks per block;
// range(1): kOne or kBlocksOverThreads.
void BM_versus(benchmark::State& st) {
    const int block = int(st.range(0));
    const bool threads = st.range(1) != kOne;
    const int saved = omp_get_max_threads();
    const int all = omp_get_num_procs();
    omp_set_num_threads(threads ? all : 1);
    Tracks t;
    const Scratches w(threads ? all : 1, block);
    if (w.get() == nullptr) st.SkipWithError("no scratch");
    QelResult failed = qelOk;
    auto library = [&] {
        if (QelResult s = kalmanStepThreads(&t.m, t.x.data(), t.P.data(), t.z.data(), kTracks, block, w.get());
            s != qelOk)
            failed = s;
    };
    auto eigen = [&](auto steps) {
        if (!threads) return steps(0, kTracks);
#pragma omp parallel num_threads(all)
        {
            const int team = omp_get_num_threads(), me = omp_get_thread_num();
            steps(int(std::int64_t(kTracks) * me / team), int(std::int64_t(kTracks) * (me + 1) / team));
        }
    };
    auto cholesky = [&] { eigen([&](int lo, int hi) { eigenSteps<true>(t.m, t.x.data(), t.P.data(), t.z.data(), lo, hi); }); };
    auto inverse = [&] { eigen([&](int lo, int hi) { eigenSteps<false>(t.m, t.x.data(), t.P.data(), t.z.data(), lo, hi); }); };
    auto timed = [](auto f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    double lib = 0, chol = 0, inv = 0;
    int turn = 0;
    for (auto _ : st) {
        for (int i = 0; i < 3; ++i) {
            switch ((turn + i) % 3) {
                case 0: lib += timed(library); break;
                case 1: chol += timed(cholesky); break;
                default: inv += timed(inverse); break;
            }
        }
        turn = (turn + 1) % 3;
        benchmark::ClobberMemory();
    }
    omp_set_num_threads(saved);
    if (failed != qelOk) st.SkipWithError("step failed");
    const double n = double(st.iterations());
    st.counters["library_ms"] = lib / n;
    st.counters["eigen_cholesky_ms"] = chol / n;
    st.counters["eigen_inverse_ms"] = inv / n;
    st.counters["cholesky_over_library"] = chol / lib;
    st.counters["inverse_over_library"] = inv / lib;
}
BENCHMARK(BM_versus)
    ->ArgsProduct({{64, 128, 256, 512, 1024}, {kOne, kBlocksOverThreads}})
    ->ArgNames({"block", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
