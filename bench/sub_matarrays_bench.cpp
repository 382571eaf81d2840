// Differences of 4x4 32f matrix arrays (mama: array minus array; mam: array
// minus one matrix), strided and object-pointer forms, one thread and all
// threads, beside the sums of the same shapes, Eigen fixed-size matrices and
// memcpy of the same bytes. The aim: the differences as fast as the sums.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/StdVector>
#endif

namespace {

// Strides are in bytes, with 4 the size of a float: a row is 4 * 4 = 16 bytes and a matrix 4 * 16
// = 64, so the matrices lie back to back with no gaps. Changing N changes every shape in the
// benchmarks below, Eigen's too.
constexpr int N = 4, kRow = N * 4, kObj = N * kRow;
// At 64 bytes a matrix, one array runs from 640 bytes at count 10 through 64,000 and 6.4 million
// to 128 million bytes at the last count, where the three arrays of a mama case hold 384 million.
const std::vector<int64_t> kCounts = {10, 1000, 100000, 2000000};

// The operands of one case, filled before timing starts. The member order matters: b and d take
// their length from a.size(), so a has to be declared, and so initialized, first. The mam cases
// allocate b in full as well but pass it as a single matrix.
struct Arrays {
    std::vector<float> a, b, d;
    explicit Arrays(int count)
        : a(static_cast<std::size_t>(N) * N * count, 1.5f), b(a.size(), 2.25f), d(a.size(), 0.0f) {}
    std::size_t bytes() const { return a.size() * sizeof(float); }
    // Builds the pointer list for the _L calls. The pointers refer into the vector behind base, so
    // that vector must outlive the list and must not be resized. They follow memory order, so the
    // _L form covers the same matrices in the same sequence as the strided form.
    template <class P>
    static std::vector<P> objects(P base, int count) {
        std::vector<P> v(count);
        // The step counts floats, not bytes: k = 3 gives base + 48 floats, which is 192 bytes or 3
        // * kObj. The offset is computed in int, which the largest count here (32 million floats)
        // fits easily.
        for (int k = 0; k < count; ++k) v[k] = base + k * N * N;
        return v;
    }
};

// Bytes moved per call: mama reads two arrays and writes one; mam reads one
// array (the single matrix stays in cache) and writes one.
void report(benchmark::State& st, int count, std::size_t arrayBytes, int arrays) {
    qb::report(st, count);
    // Runs after the timing loop, when iterations() holds the number of calls made. For count
    // 1000, a mama call is credited with 3 * 64,000 = 192,000 bytes and a mam call with 128,000.
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(arrays * arrayBytes));
}

// The operation name is pasted into both the benchmark's and the library function's name, so Sub
// and Add run identical bodies and differ only in the call. Each operand is passed as pointer,
// object stride, row stride, element stride. ClobberMemory makes the compiler treat the results as
// observed on each pass.
#define MAMA_S(op)                                                                                           \
    void BM_##op##_mama_S(benchmark::State& st) {                                                            \
        const int count = static_cast<int>(st.range(0));                                                     \
        qb::Threads t(st);                                                                                       \
        Arrays x(count);                                                                                     \
        for (auto _ : st) {                                                                                  \
            qelm##op##_mama_32f(x.a.data(), kObj, kRow, 4, x.b.data(), kObj, kRow, 4, x.d.data(), kObj, kRow, 4, \
                                N, N, count);                                                                \
            benchmark::ClobberMemory();                                                                      \
        }                                                                                                    \
        report(st, count, x.bytes(), 3);                                                                     \
    }
// The lists are built before the loop, so their cost is not timed. Each operand passes 0 where the
// strided form passes kObj, as its objects are found through the list. The reported bytes cover
// the matrices only, not the pointers read, which keeps the figure comparable with the strided
// form.
#define MAMA_L(op)                                                                                           \
    void BM_##op##_mama_L(benchmark::State& st) {                                                            \
        const int count = static_cast<int>(st.range(0));                                                     \
        qb::Threads t(st);                                                                                       \
        Arrays x(count);                                                                                     \
        auto pa = Arrays::objects<const float*>(x.a.data(), count);                                          \
        auto pb = Arrays::objects<const float*>(x.b.data(), count);                                          \
        auto pd = Arrays::objects<float*>(x.d.data(), count);                                                \
        for (auto _ : st) {                                                                                  \
            qelm##op##_mama_32f_L(pa.data(), 0, kRow, 4, pb.data(), 0, kRow, 4, pd.data(), 0, kRow, 4, N, N, \
                                  count);                                                                    \
            benchmark::ClobberMemory();                                                                      \
        }                                                                                                    \
        report(st, count, x.bytes(), 3);                                                                     \
    }
// The second operand has no object stride: the first 64 bytes of x.b serve as the one matrix.
// Hence 2 arrays are reported, not 3.
#define MAM_S(op)                                                                                            \
    void BM_##op##_mam_S(benchmark::State& st) {                                                             \
        const int count = static_cast<int>(st.range(0));                                                     \
        qb::Threads t(st);                                                                                       \
        Arrays x(count);                                                                                     \
        for (auto _ : st) {                                                                                  \
            qelm##op##_mam_32f(x.a.data(), kObj, kRow, 4, x.b.data(), kRow, 4, x.d.data(), kObj, kRow, 4, N, N, \
                               count);                                                                       \
            benchmark::ClobberMemory();                                                                      \
        }                                                                                                    \
        report(st, count, x.bytes(), 2);                                                                     \
    }
// Only a and d get pointer lists; the single matrix is still passed by its plain address.
#define MAM_L(op)                                                                                            \
    void BM_##op##_mam_L(benchmark::State& st) {                                                             \
        const int count = static_cast<int>(st.range(0));                                                     \
        qb::Threads t(st);                                                                                       \
        Arrays x(count);                                                                                     \
        auto pa = Arrays::objects<const float*>(x.a.data(), count);                                          \
        auto pd = Arrays::objects<float*>(x.d.data(), count);                                                \
        for (auto _ : st) {                                                                                  \
            qelm##op##_mam_32f_L(pa.data(), 0, kRow, 4, x.b.data(), kRow, 4, pd.data(), 0, kRow, 4, N, N,    \
                                 count);                                                                     \
            benchmark::ClobberMemory();                                                                      \
        }                                                                                                    \
        report(st, count, x.bytes(), 2);                                                                     \
    }
// Expands to four function definitions, so its uses take no semicolon. A further operation needs
// qelm functions of all four matching names, and its own BENCHMARK lines below.
#define FAMILY(op) MAMA_S(op) MAMA_L(op) MAM_S(op) MAM_L(op)
FAMILY(Sub)
FAMILY(Add)

#ifdef QELM_HAVE_EIGEN
using M = Eigen::Matrix<float, N, N, Eigen::RowMajor>;
using Ms = std::vector<M, Eigen::aligned_allocator<M>>;
void BM_Eigen_mama(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Ms a(count, M::Constant(1.5f)), b(count, M::Constant(2.25f)), d(count, M::Zero());
    for (auto _ : st) {
        // A coefficient-wise difference needs no temporary in Eigen even without noalias(), so
        // this is one plain pass over the matrices.
        for (int k = 0; k < count; ++k) d[k].noalias() = a[k] - b[k];
        benchmark::ClobberMemory();
    }
    report(st, count, sizeof(M) * count, 3);
}
void BM_Eigen_mam(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Ms a(count, M::Constant(1.5f)), d(count, M::Zero());
    // One local matrix outside the loop, matching the single operand of the mam calls.
    const M b = M::Constant(2.25f);
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) d[k].noalias() = a[k] - b;
        benchmark::ClobberMemory();
    }
    report(st, count, sizeof(M) * count, 2);
}
#endif

// memcpy of the same bytes: arrays/2 arrays copied read and write as many
// bytes as the call does.
template <int Arrays2>
void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Arrays x(count);
    // Multiplying before halving keeps the odd case exact: with Arrays2 = 3 and count 1000, 64,000
    // * 3 / 2 = 96,000 bytes are copied, and reading plus writing them makes the 192,000 that
    // report() credits. Arrays2 / 2 on its own would truncate to 1. Of x, only the size is used
    // here.
    qb::CopyBound(x.bytes() * Arrays2 / 2, 0).time(st, true);
    report(st, count, x.bytes(), Arrays2);
}

// Wall time: the threads of a parallel call are not the benchmark's own.
void args(benchmark::internal::Benchmark* b) { qb::countsAndThreads(b, kCounts); }
// For the Eigen loops, which run on the calling thread alone, so an all-threads variant would
// measure nothing new.
void argsOne(benchmark::internal::Benchmark* b) { qb::countsOneThread(b, kCounts); }

// Registration order is the default run order, so each difference is followed by the sum of its
// shape. The template argument of BM_memcpy has to match the group above it: 3 for mama, 2 for
// mam.
BENCHMARK(BM_Sub_mama_S)->Apply(args);
BENCHMARK(BM_Add_mama_S)->Apply(args);
BENCHMARK(BM_Sub_mama_L)->Apply(args);
BENCHMARK(BM_Add_mama_L)->Apply(args);
BENCHMARK_TEMPLATE(BM_memcpy, 3)->Apply(args);
BENCHMARK(BM_Sub_mam_S)->Apply(args);
BENCHMARK(BM_Add_mam_S)->Apply(args);
BENCHMARK(BM_Sub_mam_L)->Apply(args);
BENCHMARK(BM_Add_mam_L)->Apply(args);
BENCHMARK_TEMPLATE(BM_memcpy, 2)->Apply(args);
#ifdef QELM_HAVE_EIGEN
BENCHMARK(BM_Eigen_mama)->Apply(argsOne);
BENCHMARK(BM_Eigen_mam)->Apply(argsOne);
#endif

}  // namespace
