// Vector products and norms over dense 32f arrays of 3- and 4-vectors
// (DotProduct_vava, L2Norm_va, CrossProduct_vava; the cross products of
// "4-vectors" are 3-vectors in 16-byte slots), on one thread and on all,
// beside a plain loop, Eigen and memcpy of the bytes the operation reads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Geometry>
#endif

namespace {

constexpr int kE = sizeof(float);

// It is a template argument of the benchmarks, so the operation is chosen at compile time and no
// branch on it is timed.
enum class Op { Dot, Norm, Cross };
constexpr int sources(Op op) { return op == Op::Norm ? 1 : 2; }

// Items are objects; bytes are those read from the sources.
void report(benchmark::State& st, Op op, int count, int len) {
    qb::report(st, count);
    // The 64-bit iteration count comes first, so the whole product is computed in 64 bits. A Dot
    // of 1000 3-vectors counts 1000 * 3 * 4 * 2 = 24000 bytes per iteration. For Cross with len 4,
    // the unused fourth floats are counted too.
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(count) * len * kE * sources(op));
}

// The member order matters: b and d are sized from a, so a must be declared first. d holds one
// float per object for Dot and Norm, and count * len for Cross.
struct Arrays {
    std::vector<float> a, b, d;
    Arrays(Op op, int count, int len)
        : a(static_cast<std::size_t>(count) * len), b(a.size()), d(op == Op::Cross ? a.size() : count) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Small finite values: a cycles through -20 to 28 and b through 1 to 23, with
            // different periods so that the pairs vary.
            a[i] = static_cast<float>(i % 97) * 0.5f - 20.0f;
            b[i] = static_cast<float>(i % 89) * 0.25f + 1.0f;
        }
        // Lets the address of d escape, so that with ClobberMemory in the timed loops the compiler
        // must keep the stores to d.
        benchmark::DoNotOptimize(d.data());
    }
};

template <Op op, int len>
void BM_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::Threads threads(st);
    Arrays x(op, count, len);
    // The library's strides are in bytes: o steps from object to object, kE from element to
    // element.
    const int o = len * kE;
    for (auto _ : st) {
        if constexpr (op == Op::Dot)
            qelmDotProduct_vava_32f(x.a.data(), o, kE, x.b.data(), o, kE, x.d.data(), len, count);
        if constexpr (op == Op::Norm) qelmL2Norm_va_32f(x.a.data(), o, kE, x.d.data(), len, count);
        if constexpr (op == Op::Cross)
            qelmCrossProduct_vava_32f(x.a.data(), o, kE, x.b.data(), o, kE, x.d.data(), o, kE, count);
        benchmark::ClobberMemory();
    }
    report(st, op, count, len);
}

template <Op op, int len>
void BM_loop(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Arrays x(op, count, len);
    for (auto _ : st) {
        const float* a = x.a.data();
        const float* b = x.b.data();
        float* d = x.d.data();
        for (int k = 0; k < count; ++k) {
            const float* p = a + k * len;
            const float* q = b + k * len;
            if constexpr (op == Op::Cross) {
                // With len 4 the fourth float of each slot is skipped and keeps its old value.
                float* c = d + k * len;
                c[0] = p[1] * q[2] - p[2] * q[1];
                c[1] = p[2] * q[0] - p[0] * q[2];
                c[2] = p[0] * q[1] - p[1] * q[0];
            } else {
                float s = 0;
                for (int i = 0; i < len; ++i) s += op == Op::Dot ? p[i] * q[i] : p[i] * p[i];
                d[k] = op == Op::Norm ? std::sqrt(s) : s;
            }
        }
        benchmark::ClobberMemory();
    }
    report(st, op, count, len);
}

#ifdef QELM_HAVE_EIGEN
template <Op op, int len>
void BM_eigen(benchmark::State& st) {
    using Arr = Eigen::Matrix<float, len, Eigen::Dynamic>;
    const int count = static_cast<int>(st.range(0));
    Arrays x(op, count, len);
    // The maps copy nothing. Eigen stores by column by default, so column k is object k.
    Eigen::Map<const Arr> a(x.a.data(), len, count), b(x.b.data(), len, count);
    for (auto _ : st) {
        if constexpr (op == Op::Dot) {
            Eigen::Map<Eigen::RowVectorXf> d(x.d.data(), count);
            d.noalias() = a.cwiseProduct(b).colwise().sum();
        }
        if constexpr (op == Op::Norm) {
            Eigen::Map<Eigen::RowVectorXf> d(x.d.data(), count);
            d.noalias() = a.colwise().norm();
        }
        if constexpr (op == Op::Cross) {
            Eigen::Map<Arr> d(x.d.data(), len, count);
            // Eigen's cross needs 3-vectors, so head<3> leaves out the padding when len is 4.
            for (int k = 0; k < count; ++k)
                d.col(k).template head<3>() = a.col(k).template head<3>().cross(b.col(k).template head<3>());
        }
        benchmark::ClobberMemory();
    }
    report(st, op, count, len);
}
#endif

// memcpy of the bytes the operation reads.
template <Op op, int len>
void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    const std::size_t bytes = static_cast<std::size_t>(count) * len * kE * sources(op);
    qb::CopyBound(bytes).time(st);
    report(st, op, count, len);
}

// Wall time is used because the main thread's CPU time would miss work done on other threads. The
// product gives four runs: two counts, each with allThreads 0 and 1.
#define SIZES ArgsProduct({{1000, 10000000}, {0, 1}})->ArgNames({"count", "allThreads"})->UseRealTime()
// There is no second argument here, so benchmarks registered with this may read only range(0).
#define SIZES1 Arg(1000)->Arg(10000000)->ArgName("count")->UseRealTime()
// EIGEN may be defined further down, since it is expanded only where OPS is used.
#define OPS(op, len)                       \
    BENCHMARK(BM_memcpy<op, len>)->SIZES1; \
    BENCHMARK(BM_loop<op, len>)->SIZES1;   \
    EIGEN(op, len)                         \
    BENCHMARK(BM_qelm<op, len>)->SIZES;
#ifdef QELM_HAVE_EIGEN
#define EIGEN(op, len) BENCHMARK(BM_eigen<op, len>)->SIZES1;
#else
#define EIGEN(op, len)
#endif

// Each line registers ten runs with Eigen (two each for memcpy, loop and Eigen, four for the
// library) and eight without.
OPS(Op::Dot, 3)
OPS(Op::Dot, 4)
OPS(Op::Norm, 3)
OPS(Op::Norm, 4)
OPS(Op::Cross, 3)
OPS(Op::Cross, 4)

}  // namespace
