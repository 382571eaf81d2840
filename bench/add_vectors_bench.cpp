// Vector-array additions (vav, vava, vac) over dense 32f arrays of short
// vectors, on one thread and on all, beside a plain loop, Eigen and memcpy of
// the same bytes moved (the bound for element-wise work).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

// Times three additions on dense arrays of count vectors of len floats: plus one vector, plus a
// second array, plus a constant. The Op template argument picks the operation at compile time, so
// each benchmark body holds a single kernel and no branch runs inside the timed loop. The library,
// the plain loop and Eigen use the same Arrays, and report turns the count into a byte rate
// through moved(op), which also sizes the memcpy bound.
constexpr int kE = sizeof(float);

// Bytes read and written per call, counted once each.
void report(benchmark::State& st, int count, int len, int arraysMoved) {
    qb::report(st, count);
    // The cast comes early so that the product is formed in 64 bits.
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(count) * len * kE * arraysMoved);
}

using Arrays = qb::VectorArrays;

enum class Op { Vav, Vava, Vac };
// Counts whole arrays only: Vava reads a and b and writes d, while Vav and Vac read a and write d.
// The single vector v is left out.
constexpr int moved(Op op) { return op == Op::Vava ? 3 : 2; }

template <Op op, int len>
void BM_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::Threads threads(st);
    Arrays x(count, len);
    // Byte distance from one vector to the next: 12 for len = 3, so there is no padding.
    const int o = len * kE;
    for (auto _ : st) {
        if constexpr (op == Op::Vav) qelmAdd_vav_32f(x.a.data(), o, kE, x.v.data(), kE, x.d.data(), o, kE, len, count);
        if constexpr (op == Op::Vava) qelmAdd_vava_32f(x.a.data(), o, kE, x.b.data(), o, kE, x.d.data(), o, kE, len, count);
        if constexpr (op == Op::Vac) qelmAdd_vac_32f(x.a.data(), o, kE, 0.5f, x.d.data(), o, kE, len, count);
        benchmark::ClobberMemory();
    }
    report(st, count, len, moved(op));
}

template <Op op, int len>
void BM_loop(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Arrays x(count, len);
    for (auto _ : st) {
        const float* a = x.a.data();
        const float* b = x.b.data();
        float* d = x.d.data();
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < len; ++i) {
                const int e = k * len + i;
                if constexpr (op == Op::Vav) d[e] = a[e] + x.v[i];
                if constexpr (op == Op::Vava) d[e] = a[e] + b[e];
                if constexpr (op == Op::Vac) d[e] = a[e] + 0.5f;
            }
        benchmark::ClobberMemory();
    }
    report(st, count, len, moved(op));
}

#ifdef QELM_HAVE_EIGEN
template <Op op, int len>
void BM_eigen(benchmark::State& st) {
    using Arr = Eigen::Matrix<float, len, Eigen::Dynamic>;
    using Vec = Eigen::Matrix<float, len, 1>;
    const int count = static_cast<int>(st.range(0));
    Arrays x(count, len);
    // Eigen stores columns contiguously by default, so each column of the len x count map is one
    // vector of the dense array.
    Eigen::Map<const Arr> a(x.a.data(), len, count), b(x.b.data(), len, count);
    Eigen::Map<Arr> d(x.d.data(), len, count);
    const Eigen::Map<const Vec> v(x.v.data());
    for (auto _ : st) {
        if constexpr (op == Op::Vav) d.noalias() = a.colwise() + v;
        if constexpr (op == Op::Vava) d.noalias() = a + b;
        // A matrix plus a scalar is defined only for Eigen's array view, hence array() on both
        // sides.
        if constexpr (op == Op::Vac) d.array() = a.array() + 0.5f;
        benchmark::ClobberMemory();
    }
    report(st, count, len, moved(op));
}
#endif

// memcpy of half the bytes the operation moves: it reads and writes them.
template <Op op, int len>
void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    // For Vava with len = 3 and count = 8 this is 8 * 3 * 4 * 3 / 2 = 144 bytes; reading and
    // writing them makes the 288 that report counts.
    const std::size_t bytes = static_cast<std::size_t>(count) * len * kE * moved(op) / 2;
    qb::CopyBound(bytes).time(st);
    report(st, count, len, moved(op));
}

// The counts are 8, 16, 256, 4096, 65536, 1048576 and 4194304: powers of 16 with both ends added.
// Wall time is used because work done on other threads is missing from the main thread's CPU time.
#define SIZES ArgsProduct({benchmark::CreateRange(8, 1 << 22, 16), {0, 1}})->UseRealTime()
#define SIZES1 RangeMultiplier(16)->Range(8, 1 << 22)->UseRealTime()
#define OPS(op, len)                                    \
    BENCHMARK(BM_memcpy<op, len>)->SIZES1;              \
    BENCHMARK(BM_loop<op, len>)->SIZES1;                \
    EIGEN(op, len)                                      \
    BENCHMARK(BM_qelm<op, len>)->SIZES->ArgNames({"count", "allThreads"});
#ifdef QELM_HAVE_EIGEN
#define EIGEN(op, len) BENCHMARK(BM_eigen<op, len>)->SIZES1;
#else
// Expands to nothing so that OPS still compiles without Eigen.
#define EIGEN(op, len)
#endif

OPS(Op::Vav, 3)
OPS(Op::Vava, 3)
OPS(Op::Vac, 3)
OPS(Op::Vava, 8)

}  // namespace
