// Linear combinations over dense 32f arrays: Saxpy_vava and LComb_vava of
// 4-vectors and Gaxpy_mva with one 4x4 matrix, on one thread and on all,
// beside a plain loop, Eigen with fixed-size types and memcpy of the same
// bytes moved (on one thread and split over all threads: the bound).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

// Compares three operations of the form "scaled or transformed a plus b" over the same packed
// 4-vectors, with the operation fixed at compile time through Op. Each benchmark builds its arrays
// outside the timed loop, runs over count vectors and reports through one helper, so items and
// bytes are counted alike. The copy benchmark derives its size from the same byte count, which
// makes its rate directly comparable.
constexpr int kE = sizeof(float);
constexpr int kLen = 4;

enum class Op { Saxpy, LComb, Gaxpy };

// Three arrays of 4-vectors move per call: two read, one written.
constexpr int kArraysMoved = 3;
// For 1000 vectors this is 1000 * 4 * 4 * 3 = 48000 bytes. The 64 bytes of the Gaxpy matrix are
// not counted. Widening first keeps large counts from overflowing an int.
std::int64_t bytesPerCall(int count) { return static_cast<std::int64_t>(count) * kLen * kE * kArraysMoved; }

void report(benchmark::State& st, int count) {
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * bytesPerCall(count));
}

struct Arrays {
    std::vector<float> a, b, d, m;
    // b and d copy the size of a, so a must stay the first member.
    explicit Arrays(int count) : a(static_cast<std::size_t>(count) * kLen), b(a.size()), d(a.size()), m(16) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i] = static_cast<float>(i % 97) * 0.5f;
            b[i] = static_cast<float>(i % 89) * 0.25f;
        }
        for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i % 5) - 1.5f;
        benchmark::DoNotOptimize(d.data());
    }
};

constexpr float kS1 = 1.25f, kS2 = -0.5f;

template <Op op>
void BM_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::Threads threads(st);
    Arrays x(count);
    // Byte stride from one 4-vector to the next, 16; it is also the row stride of the 4x4 matrix.
    const int o = kLen * kE;
    for (auto _ : st) {
        if constexpr (op == Op::Saxpy)
            qelmSaxpy_vava_32f(x.a.data(), o, kE, kS1, x.b.data(), o, kE, x.d.data(), o, kE, kLen, count);
        if constexpr (op == Op::LComb)
            qelmLComb_vava_32f(x.a.data(), o, kE, kS1, x.b.data(), o, kE, kS2, x.d.data(), o, kE, kLen, count);
        if constexpr (op == Op::Gaxpy)
            qelmGaxpy_mva_32f(x.m.data(), o, kE, kLen, kLen, x.a.data(), o, kE, kLen, x.b.data(), o, kE, kLen,
                              x.d.data(), o, kE, count);
        benchmark::ClobberMemory();
    }
    report(st, count);
}

template <Op op>
void BM_loop(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Arrays x(count);
    for (auto _ : st) {
        const float* a = x.a.data();
        const float* b = x.b.data();
        const float* m = x.m.data();
        float* d = x.d.data();
        for (int k = 0; k < count; ++k) {
            const int o = k * kLen;
            for (int i = 0; i < kLen; ++i) {
                if constexpr (op == Op::Saxpy) d[o + i] = a[o + i] * kS1 + b[o + i];
                // For element 1 of the first vector: 0.5 * 1.25 + 0.25 * -0.5 = 0.5.
                if constexpr (op == Op::LComb) d[o + i] = a[o + i] * kS1 + b[o + i] * kS2;
                if constexpr (op == Op::Gaxpy) {
                    // Row i of the row-major matrix times vector k. The first row (-1.5, -0.5,
                    // 0.5, 1.5) and a = (0, 0.5, 1, 1.5) give 2.5, and b adds 0.
                    float s = 0;
                    for (int c = 0; c < kLen; ++c) s += m[i * kLen + c] * a[o + c];
                    d[o + i] = s + b[o + i];
                }
            }
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}

#ifdef QELM_HAVE_EIGEN
template <Op op>
void BM_eigen(benchmark::State& st) {
    using Arr = Eigen::Matrix<float, kLen, Eigen::Dynamic>;
    const int count = static_cast<int>(st.range(0));
    Arrays x(count);
    // Each column of the 4 x count map is one vector; Eigen's default column-major order matches
    // the packed arrays.
    Eigen::Map<const Arr> a(x.a.data(), kLen, count), b(x.b.data(), kLen, count);
    Eigen::Map<Arr> d(x.d.data(), kLen, count);
    // Copying from a row-major map into a column-major matrix keeps every coefficient at its row
    // and column.
    const Eigen::Matrix4f m = Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(x.m.data());
    for (auto _ : st) {
        if constexpr (op == Op::Saxpy) d.noalias() = a * kS1 + b;
        if constexpr (op == Op::LComb) d.noalias() = a * kS1 + b * kS2;
        // Going column by column keeps each product a fixed-size 4x4 by 4.
        if constexpr (op == Op::Gaxpy)
            for (int k = 0; k < count; ++k) d.col(k).noalias() = m * a.col(k) + b.col(k);
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

// memcpy of half the bytes the operation moves (it reads and writes them); on
// all threads each copies its own part.
void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    // At 10,000,000 vectors the operation moves 480,000,000 bytes, so 240,000,000 are copied.
    qb::CopyBound(static_cast<std::size_t>(bytesPerCall(count)) / 2).time(st, true);
    report(st, count);
}

// Expands to the tail of a call chain, so it must follow "->". The product gives four runs: both
// counts, each with 0 and 1 for allThreads.
#define SIZES ArgsProduct({{1000, 10000000}, {0, 1}})->UseRealTime()
#define SIZES1 Arg(1000)->Arg(10000000)->UseRealTime()
#ifdef QELM_HAVE_EIGEN
#define EIGEN(op) BENCHMARK(BM_eigen<op>)->SIZES1;
#else
#define EIGEN(op)
#endif
// EIGEN(op) takes no semicolon because its expansion brings its own, or is empty without Eigen.
#define OPS(op)                          \
    BENCHMARK(BM_loop<op>)->SIZES1;      \
    EIGEN(op)                            \
    BENCHMARK(BM_qelm<op>)->SIZES->ArgNames({"count", "allThreads"});

BENCHMARK(BM_memcpy)->SIZES->ArgNames({"count", "allThreads"});
OPS(Op::Saxpy)
OPS(Op::LComb)
OPS(Op::Gaxpy)

}  // namespace
