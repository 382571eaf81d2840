// Products of single matrices, one call per pair, over a few hundred pairs
// that stay in cache: the library's mm products and the packed 4x4 product
// against Eigen's fixed-size products and a plain loop, all compiled with
// the library's flags (no FMA, SSE3).
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

constexpr int kPairs = 256;

// kPairs source pairs and destinations of n x n elements, dense rows. The
// three arrays start at different offsets within a page, so that loads do
// not wait on earlier stores whose addresses match in the low 12 bits.
template <class T>
struct Batch {
    explicit Batch(int n) : n(n), mem(3 * (kPairs * n * n + kStagger)) {
        for (std::size_t i = 0; i < mem.size(); ++i) mem[i] = T(0.5 + (i % 13) * 0.25 - (i % 7) * 0.5);
    }
    static constexpr int kStagger = 1024 / sizeof(T) + 16;  // 1 KiB and 64 bytes
    int n;
    std::vector<T> mem;
    T* at(int which, int k) { return mem.data() + which * (kPairs * n * n + kStagger) + k * n * n; }
    const T* pa(int k) { return at(0, k); }
    const T* pb(int k) { return at(1, k); }
    T* pd(int k) { return at(2, k); }
};

void finish(benchmark::State& st) { qb::report(st, kPairs); }

template <class T>
QelResult mulMM(const T* a, int rs, int n, const T* b, T* d) {
    constexpr int e = sizeof(T);
    if constexpr (sizeof(T) == 4) return qelmMul_mm_32f(a, rs, e, n, n, b, rs, e, n, n, d, rs, e);
    else return qelmMul_mm_64f(a, rs, e, n, n, b, rs, e, n, n, d, rs, e);
}

template <class T>
void BM_library(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    Batch<T> m(n);
    const int rs = n * sizeof(T);
    for (auto _ : st) {
        for (int k = 0; k < kPairs; ++k) mulMM(m.pa(k), rs, n, m.pb(k), m.pd(k));
        benchmark::ClobberMemory();
    }
    finish(st);
}

// The same sums in the same order, as a caller would write them inline.
template <class T, int N>
void BM_plainLoop(benchmark::State& st) {
    Batch<T> m(N);
    for (auto _ : st) {
        for (int k = 0; k < kPairs; ++k) {
            const T* a = m.pa(k);
            const T* b = m.pb(k);
            T* d = m.pd(k);
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j) {
                    T s = a[i * N] * b[j];
                    for (int q = 1; q < N; ++q) s = s + a[i * N + q] * b[q * N + j];
                    d[i * N + j] = s;
                }
        }
        benchmark::ClobberMemory();
    }
    finish(st);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_eigen(benchmark::State& st) {
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    Batch<T> m(N);
    for (auto _ : st) {
        for (int k = 0; k < kPairs; ++k)
            Eigen::Map<M>(m.pd(k)).noalias() = Eigen::Map<const M>(m.pa(k)) * Eigen::Map<const M>(m.pb(k));
        benchmark::ClobberMemory();
    }
    finish(st);
}
#endif

void BM_mm4x4(benchmark::State& st) {
    Batch<float> m(4);  // 64-byte matrices: every pointer on a 16-byte boundary
    for (auto _ : st) {
        for (int k = 0; k < kPairs; ++k) qelmMul_mm4x4_32f(m.pa(k), m.pb(k), m.pd(k));
        benchmark::ClobberMemory();
    }
    finish(st);
}

void BM_mm4x4_unaligned(benchmark::State& st) {
    std::vector<float> a(kPairs * 16 + 1, 1.25f), b(kPairs * 16 + 1, 0.75f), d(kPairs * 16 + 1);
    for (auto _ : st) {
        for (int k = 0; k < kPairs; ++k) qelmMul_mm4x4_32f(&a[1 + 16 * k], &b[1 + 16 * k], &d[1 + 16 * k]);
        benchmark::ClobberMemory();
    }
    finish(st);
}

}  // namespace

BENCHMARK(BM_library<float>)->Name("mm_32f/library")->Arg(3)->Arg(4)->Arg(6);
BENCHMARK(BM_plainLoop<float, 3>)->Name("mm_32f/plain_loop/3");
BENCHMARK(BM_plainLoop<float, 4>)->Name("mm_32f/plain_loop/4");
BENCHMARK(BM_plainLoop<float, 6>)->Name("mm_32f/plain_loop/6");
BENCHMARK(BM_library<double>)->Name("mm_64f/library")->Arg(3)->Arg(4)->Arg(6);
BENCHMARK(BM_plainLoop<double, 3>)->Name("mm_64f/plain_loop/3");
BENCHMARK(BM_plainLoop<double, 4>)->Name("mm_64f/plain_loop/4");
BENCHMARK(BM_plainLoop<double, 6>)->Name("mm_64f/plain_loop/6");
#ifdef QELM_HAVE_EIGEN
BENCHMARK(BM_eigen<float, 3>)->Name("mm_32f/eigen/3");
BENCHMARK(BM_eigen<float, 4>)->Name("mm_32f/eigen/4");
BENCHMARK(BM_eigen<float, 6>)->Name("mm_32f/eigen/6");
BENCHMARK(BM_eigen<double, 3>)->Name("mm_64f/eigen/3");
BENCHMARK(BM_eigen<double, 4>)->Name("mm_64f/eigen/4");
BENCHMARK(BM_eigen<double, 6>)->Name("mm_64f/eigen/6");
#endif
BENCHMARK(BM_mm4x4)->Name("mm4x4_32f/library");
BENCHMARK(BM_mm4x4_unaligned)->Name("mm4x4_32f/library_unaligned");
