// Determinants and Frobenius norms of matrix arrays (3x3, 4x4, 6x6; 32f and
// 64f; 1000 and 1,000,000 matrices), on one thread and on all threads, beside
// Eigen's fixed-size determinant() and norm() in a loop over the same dense
// matrices. DetCases: 32f 4x4 and 64f 6x6, 1000 and 100,000 matrices on one
// thread, also beside LAPACK's getrf per matrix and KokkosBatched's compact
// LU (with and without its packing) where installed; the elimination orders
// (32f 2x2, 64f 8x8) beside getrf. The small-object cases (small_inverse.h):
// orders 2 to 4, 128 and 1000 objects, beside Eigen's loop at SSE3 and at
// this machine's instruction set, taking turns.
#include <algorithm>
#include <vector>

#include "peers.h"
#include "qelm.h"
#define QB_SMALL_CASES 1
#include "small_inverse.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/LU>
#endif

namespace {

[[maybe_unused]] const int kSmallCases = (qb::small::registerCases(qb::small::Op::Determinant), 0);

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
    qb::setThreads(static_cast<int>(st.range(1)));
    const auto m = qb::generalMatrices<T>(N, count);
    std::vector<T> out(count), buf(N * N + N);
    for (auto _ : st) {
        (Det ? det<T> : frob<T>)(m.data(), N, buf.data(), out.data(), count);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    qb::setThreads(0);
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * count * N * N * static_cast<int64_t>(sizeof(T)));
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N, bool Det>
void BM_eigen(benchmark::State& st) {
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const int count = static_cast<int>(st.range(0));
    const auto m = qb::generalMatrices<T>(N, count);
    std::vector<T> out(count);
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            const Eigen::Map<const M> a(m.data() + static_cast<std::size_t>(k) * N * N);
            out[k] = Det ? a.determinant() : a.norm();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * count * N * N * static_cast<int64_t>(sizeof(T)));
}
#endif

// ---- the determinant cases, one thread ----------------------------------------

template <class T, int N>
void BM_qelmDetCase(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::setThreads(1);
    const auto m = qb::generalMatrices<T>(N, count);
    std::vector<T> out(count), buf(N * N + N);
    for (auto _ : st) {
        det<T>(m.data(), N, buf.data(), out.data(), count);
        benchmark::ClobberMemory();
    }
    qb::setThreads(0);
    qb::report(st, count);
}

// getrf on a copy, then the product of the diagonal with the exchanges' sign.
template <class T, int N>
void BM_lapackDetCase(benchmark::State& st) {
    static const qb::Lapack<T> lp;
    if (lp.getrf == nullptr) return st.SkipWithError("LAPACK is not installed");
    const int count = static_cast<int>(st.range(0)), n = N;
    const auto m = qb::generalMatrices<T>(N, count);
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
    qb::report(st, count);
}

#ifdef QELM_HAVE_KOKKOS
template <class T, int N>
void BM_compactDetCase(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    const bool packed = st.range(1) != 0;
    const auto m = qb::generalMatrices<T>(N, count);
    std::vector<T> out(count);
    PeerLu<T>* peer = makePeerLu<T>(N, m.data(), nullptr, count);
    for (auto _ : st) {
        peer->det(out.data(), packed);
        benchmark::ClobberMemory();
    }
    delete peer;
    qb::report(st, count);
}
void packedCases(benchmark::internal::Benchmark* b) { qb::countsPackedOrNot(b, {1000, 100000}); }
#define COMPACT_DET(T, N) BENCHMARK(BM_compactDetCase<T, N>)->Apply(packedCases)->UseRealTime();
#else
#define COMPACT_DET(T, N)
#endif

void cases(benchmark::internal::Benchmark* b) { qb::countsAlone(b, {1000, 100000}); }
void sizes(benchmark::internal::Benchmark* b) { qb::countsAndThreadCounts(b, {1000, 1000000}); }
void sizesOne(benchmark::internal::Benchmark* b) { qb::countsAlone(b, {1000, 1000000}); }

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
#define GENERAL_CASE(T, N)                                            \
    BENCHMARK(BM_qelmDetCase<T, N>)->Apply(cases)->UseRealTime();     \
    BENCHMARK(BM_lapackDetCase<T, N>)->Apply(cases)->UseRealTime();
GENERAL_CASE(float, 2)
GENERAL_CASE(double, 8)

}  // namespace
