// Products by a constant over dense arrays: vac (4-element vectors) and mac
// (4x4 matrices), 32f and 64f, on one thread and on all, beside a plain loop,
// Eigen and memcpy of the same bytes (the bound for element-wise work).
#include <cstring>
#include <vector>

// The library asks the program for its thread count (qb::OwnThreads).
#define QB_OWN_THREAD_COUNT 1
#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

enum class Op { Vac, Mac };
template <Op op>
constexpr int kElems = op == Op::Vac ? 4 : 16;  // elements per object

// Bytes read and written per call.
template <class T, Op op>
void report(benchmark::State& st, int count) {
    qb::report(st, count);
    // The factor 2 counts each element once as read and once as written: 1000 float vectors give
    // 1000 * 4 * 4 * 2 = 32,000 bytes per iteration.
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(count) * kElems<op> * sizeof(T) * 2);
}

template <class T, Op op>
struct Arrays {
    // Declaration order matters: s is built first, and d takes its length from s.size().
    std::vector<T> s, d;
    explicit Arrays(int count) : s(static_cast<std::size_t>(count) * kElems<op>), d(s.size()) {
        // The values run from 0 to 48 in steps of 0.5, so they and their products by 1.5 are exact
        // in both float and double.
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = T((i % 97) * 0.5);
        // Lets the address of d escape, so that ClobberMemory in the timed loops forces the stores
        // to happen instead of being dropped as dead.
        benchmark::DoNotOptimize(d.data());
    }
};

template <class T, Op op>
void BM_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    qb::OwnThreads threads(st);
    Arrays<T, op> a(count);
    // Strides are in bytes: e from element to element, o from object to object (16 for a float
    // vector, 128 for a double matrix).
    constexpr int e = sizeof(T), o = kElems<op> * e;
    const T val = T(1.5);
    for (auto _ : st) {
        // One of the four conditions holds per instantiation. The other calls are discarded at
        // compile time, so a double pointer never meets a 32f signature.
        if constexpr (op == Op::Vac && e == 4) qelmMul_vac_32f(a.s.data(), o, e, val, a.d.data(), o, e, 4, count);
        if constexpr (op == Op::Vac && e == 8) qelmMul_vac_64f(a.s.data(), o, e, val, a.d.data(), o, e, 4, count);
        if constexpr (op == Op::Mac && e == 4)
            qelmMul_mac_32f(a.s.data(), o, 4 * e, e, val, a.d.data(), o, 4 * e, e, 4, 4, count);
        if constexpr (op == Op::Mac && e == 8)
            qelmMul_mac_64f(a.s.data(), o, 4 * e, e, val, a.d.data(), o, 4 * e, e, 4, 4, count);
        benchmark::ClobberMemory();
    }
    report<T, op>(st, count);
}

template <class T, Op op>
void BM_loop(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Arrays<T, op> a(count);
    const T val = T(1.5);
    for (auto _ : st) {
        const T* s = a.s.data();
        T* d = a.d.data();
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < kElems<op>; ++i) d[k * kElems<op> + i] = s[k * kElems<op> + i] * val;
        benchmark::ClobberMemory();
    }
    report<T, op>(st, count);
}

#ifdef QELM_HAVE_EIGEN
// A matrix is handled as a flat vector of 16, since a product by a constant doesn't depend on rows
// and columns.
template <class T, Op op>
void BM_eigen(benchmark::State& st) {
    using Obj = Eigen::Matrix<T, kElems<op>, 1>;
    const int count = static_cast<int>(st.range(0));
    Arrays<T, op> a(count);
    const T val = T(1.5);
    for (auto _ : st) {
        for (int k = 0; k < count; ++k)
            Eigen::Map<Obj>(a.d.data() + k * kElems<op>) = Eigen::Map<const Obj>(a.s.data() + k * kElems<op>) * val;
        benchmark::ClobberMemory();
    }
    report<T, op>(st, count);
}
#endif

template <class T, Op op>
void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    const std::size_t bytes = static_cast<std::size_t>(count) * kElems<op> * sizeof(T);
    // The 64 spare bytes in d make room for the copy's start offset, so it ends exactly at the end
    // of the buffer.
    std::vector<char> s(bytes, 1), d(bytes + 64);
    benchmark::DoNotOptimize(d.data());
    for (auto _ : st) {
        std::memcpy(d.data() + 64, s.data(), bytes);
        benchmark::ClobberMemory();
    }
    report<T, op>(st, count);
}

// Real time is needed because the default CPU time covers the main thread only and would miss work
// done on other threads.
#define SIZES ArgsProduct({{1000, 10000000}, {0, 1}})->ArgNames({"count", "allThreads"})->UseRealTime()
#define SIZES1 Arg(1000)->Arg(10000000)->UseRealTime()
#ifdef QELM_HAVE_EIGEN
// The semicolon belongs to the macro, so that the empty variant leaves nothing behind inside CASE.
#define EIGEN(T, op) BENCHMARK(BM_eigen<T, op>)->SIZES1;
#else
#define EIGEN(T, op)
#endif
#define CASE(T, op)                         \
    BENCHMARK(BM_memcpy<T, op>)->SIZES1;    \
    BENCHMARK(BM_loop<T, op>)->SIZES1;      \
    EIGEN(T, op)                            \
    BENCHMARK(BM_qelm<T, op>)->SIZES;

CASE(float, Op::Vac)
CASE(double, Op::Vac)
CASE(float, Op::Mac)
CASE(double, Op::Mac)

}  // namespace
