// Vector-array differences (vava, vac, cva) beside the sums of the same
// shape (vava, vac) and memcpy of the same bytes moved, over dense 32f
// arrays of short vectors, on one thread and on all; Eigen's differences as
// a peer where installed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

constexpr int kE = sizeof(float);

enum class Op { AddVava, SubVava, AddVac, SubVac, SubCva };
constexpr int moved(Op op) { return op == Op::AddVava || op == Op::SubVava ? 3 : 2; }

// Bytes read and written per call, counted once each.
void report(benchmark::State& st, int count, int len, Op op) {
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(count) * len * kE * moved(op));
}

using Arrays = qb::VectorArrays;

template <Op op, int len>
void BM_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::Threads threads(st);
    Arrays x(count, len);
    const int o = len * kE;
    const float* a = x.a.data();
    const float* b = x.b.data();
    float* d = x.d.data();
    for (auto _ : st) {
        if constexpr (op == Op::AddVava) qelmAdd_vava_32f(a, o, kE, b, o, kE, d, o, kE, len, count);
        if constexpr (op == Op::SubVava) qelmSub_vava_32f(a, o, kE, b, o, kE, d, o, kE, len, count);
        if constexpr (op == Op::AddVac) qelmAdd_vac_32f(a, o, kE, 0.5f, d, o, kE, len, count);
        if constexpr (op == Op::SubVac) qelmSub_vac_32f(a, o, kE, 0.5f, d, o, kE, len, count);
        if constexpr (op == Op::SubCva) qelmSub_cva_32f(a, o, kE, 0.5f, d, o, kE, len, count);
        benchmark::ClobberMemory();
    }
    report(st, count, len, op);
}

#ifdef QELM_HAVE_EIGEN
template <Op op, int len>
void BM_eigen(benchmark::State& st) {
    using Arr = Eigen::Matrix<float, len, Eigen::Dynamic>;
    const int count = static_cast<int>(st.range(0));
    Arrays x(count, len);
    Eigen::Map<const Arr> a(x.a.data(), len, count), b(x.b.data(), len, count);
    Eigen::Map<Arr> d(x.d.data(), len, count);
    for (auto _ : st) {
        if constexpr (op == Op::SubVava) d.noalias() = a - b;
        if constexpr (op == Op::SubVac) d.array() = a.array() - 0.5f;
        if constexpr (op == Op::SubCva) d.array() = 0.5f - a.array();
        benchmark::ClobberMemory();
    }
    report(st, count, len, op);
}
#endif

// memcpy of half the bytes the operation moves: it reads and writes them.
template <Op op, int len>
void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    const std::size_t bytes = static_cast<std::size_t>(count) * len * kE * moved(op) / 2;
    qb::CopyBound(bytes).time(st);
    report(st, count, len, op);
}

#define SIZES ArgsProduct({benchmark::CreateRange(8, 1 << 22, 16), {0, 1}})->UseRealTime()
#define SIZES1 RangeMultiplier(16)->Range(8, 1 << 22)->UseRealTime()
#define QELM(op, len) BENCHMARK(BM_qelm<op, len>)->SIZES->ArgNames({"count", "allThreads"});
#ifdef QELM_HAVE_EIGEN
#define EIGEN(op, len) BENCHMARK(BM_eigen<op, len>)->SIZES1;
#else
#define EIGEN(op, len)
#endif

// Each difference beside the sum of the same shape and the bound.
BENCHMARK(BM_memcpy<Op::SubVava, 3>)->SIZES1;
QELM(Op::AddVava, 3)
QELM(Op::SubVava, 3)
EIGEN(Op::SubVava, 3)
BENCHMARK(BM_memcpy<Op::SubVac, 3>)->SIZES1;
QELM(Op::AddVac, 3)
QELM(Op::SubVac, 3)
QELM(Op::SubCva, 3)
EIGEN(Op::SubCva, 3)
BENCHMARK(BM_memcpy<Op::SubVava, 8>)->SIZES1;
QELM(Op::AddVava, 8)
QELM(Op::SubVava, 8)
BENCHMARK(BM_memcpy<Op::SubVac, 8>)->SIZES1;
QELM(Op::AddVac, 8)
QELM(Op::SubCva, 8)

}  // namespace
