// Products over matrix arrays: mama (A_k * B_k), mam (A_k * B) and mma
// (A * B_k) on dense row-major N x N matrices (N = 3, 4, 6), 32f and 64f,
// over 1000 and 1,000,000 objects, on one thread and on all threads, beside
// Eigen fixed-size products in a loop (built with the library's flags, SSE3
// without FMA, and for this machine's own instruction set) and memcpy of the
// same bytes, the memory bound of a large array.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "peers.h"  // and, with Eigen, its product loop (peers_eigen.h)
#include "qelm.h"

#ifdef QELM_HAVE_NATIVE
extern "C" {
void eigenNative_32f_3(int, const float*, const float*, float*, int, int);
void eigenNative_32f_4(int, const float*, const float*, float*, int, int);
void eigenNative_32f_6(int, const float*, const float*, float*, int, int);
void eigenNative_64f_3(int, const double*, const double*, double*, int, int);
void eigenNative_64f_4(int, const double*, const double*, double*, int, int);
void eigenNative_64f_6(int, const double*, const double*, double*, int, int);
}
#endif

namespace {

enum Op { kMama = 0, kMam = 1, kMma = 2 };
const char* kOpNames[] = {"mama", "mam", "mma"};

using qb::Threads;

// Packed operands: the array sources and the destination of `count` objects,
// a single source of one. The three start at different offsets within a
// page, so that loads do not wait on earlier stores whose addresses match in
// the low 12 bits.
template <class T>
struct Operands {
    static constexpr std::size_t kStagger = (1024 + 64) / sizeof(T);
    Operands(Op op, int n, int count)
        : n(n), count(count), na(size(op != kMma, n, count)), nb(size(op != kMam, n, count)), nd(size(true, n, count)),
          mem(na + nb + nd + 3 * kStagger) {
        for (std::size_t i = 0; i < na; ++i) a()[i] = T(0.5 + (i % 13) * 0.25);
        for (std::size_t i = 0; i < nb; ++i) b()[i] = T(1.5 - (i % 7) * 0.25);
    }
    static std::size_t size(bool array, int n, int count) {
        return static_cast<std::size_t>(n) * n * (array ? count : 1);
    }
    T* a() { return mem.data(); }
    T* b() { return mem.data() + na + kStagger; }
    T* d() { return mem.data() + na + nb + 2 * kStagger; }
    // Bytes read and written by one call.
    std::int64_t bytes() const { return static_cast<std::int64_t>((na + nb + nd) * sizeof(T)); }
    int n, count;
    std::size_t na, nb, nd;
    std::vector<T> mem;
};

template <class T>
QelResult library(Op op, Operands<T>& x) {
    constexpr int e = sizeof(T);
    const int n = x.n, row = n * e, obj = n * row;
    const T *a = x.a(), *b = x.b();
    T* d = x.d();
    if constexpr (sizeof(T) == 4) {
        if (op == kMama) return qelmMul_mama_32f(a, obj, row, e, n, n, b, obj, row, e, n, n, d, obj, row, e, x.count);
        if (op == kMam) return qelmMul_mam_32f(a, obj, row, e, n, n, b, row, e, n, n, d, obj, row, e, x.count);
        return qelmMul_mma_32f(a, row, e, n, n, b, obj, row, e, n, n, d, obj, row, e, x.count);
    } else {
        if (op == kMama) return qelmMul_mama_64f(a, obj, row, e, n, n, b, obj, row, e, n, n, d, obj, row, e, x.count);
        if (op == kMam) return qelmMul_mam_64f(a, obj, row, e, n, n, b, row, e, n, n, d, obj, row, e, x.count);
        return qelmMul_mma_64f(a, row, e, n, n, b, obj, row, e, n, n, d, obj, row, e, x.count);
    }
}

// Runs fn(lo, hi) over [0, count) on one thread or split over all of them.
template <class Fn>
void overObjects(int count, bool all, Fn fn) {
    if (!all) return fn(0, count);
    const int t = static_cast<int>(std::thread::hardware_concurrency());
    std::vector<std::thread> team;
    for (int i = 0; i < t; ++i)
        team.emplace_back([=] { fn(static_cast<int>(std::int64_t(count) * i / t), static_cast<int>(std::int64_t(count) * (i + 1) / t)); });
    for (auto& th : team) th.join();
}

using PeerFn = void (*)(int op, const void* a, const void* b, void* d, int lo, int hi);

#ifdef QELM_HAVE_NATIVE
template <class T, auto F>
void native(int op, const void* a, const void* b, void* d, int lo, int hi) {
    F(op, static_cast<const T*>(a), static_cast<const T*>(b), static_cast<T*>(d), lo, hi);
}
#endif

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void eigenSse3(int op, const void* a, const void* b, void* d, int lo, int hi) {
    qb::eigenLoop<T, N>(op, static_cast<const T*>(a), static_cast<const T*>(b), static_cast<T*>(d), lo, hi);
}
#endif

template <class T>
void run(benchmark::State& st, Op op, int n, int count, bool all, PeerFn peer, bool copy) {
    Operands<T> x(op, n, count);
    std::vector<char> from, to;
    if (copy) from.assign(x.bytes() / 2, 1), to.assign(x.bytes() / 2, 0);
    Threads threads(all);
    for (auto _ : st) {
        if (copy) {
            overObjects(static_cast<int>(from.size() / 64), all, [&](int lo, int hi) {
                std::memcpy(to.data() + std::size_t(lo) * 64, from.data() + std::size_t(lo) * 64, std::size_t(hi - lo) * 64);
            });
        } else if (peer) {
            overObjects(count, all, [&](int lo, int hi) { peer(op, x.a(), x.b(), x.d(), lo, hi); });
        } else {
            benchmark::DoNotOptimize(library(op, x));
        }
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * x.bytes());
}

template <class T, int N>
void registerSize(const char* tn) {
    for (Op op : {kMama, kMam, kMma})
        for (int count : {1000, 1000000})
            for (bool all : {false, true}) {
                const std::string tail = std::string("/") + kOpNames[op] + "_" + tn + "/" + std::to_string(N) + "/" +
                                         std::to_string(count) + (all ? "/all_threads" : "/one_thread");
                auto add = [&](const std::string& who, PeerFn peer, bool copy) {
                    benchmark::RegisterBenchmark((who + tail).c_str(), [=](benchmark::State& st) {
                        run<T>(st, op, N, count, all, peer, copy);
                    })->UseRealTime();
                };
                add("library", nullptr, false);
#ifdef QELM_HAVE_EIGEN
                add("eigen_sse3", eigenSse3<T, N>, false);
#endif
#ifdef QELM_HAVE_NATIVE
                if constexpr (sizeof(T) == 4)
                    add("eigen_native", N == 3 ? native<T, eigenNative_32f_3> : N == 4 ? native<T, eigenNative_32f_4> : native<T, eigenNative_32f_6>, false);
                else
                    add("eigen_native", N == 3 ? native<T, eigenNative_64f_3> : N == 4 ? native<T, eigenNative_64f_4> : native<T, eigenNative_64f_6>, false);
#endif
                if (count > 1000) add("memcpy_same_bytes", nullptr, true);
            }
}

const int registered = [] {
    registerSize<float, 3>("32f");
    registerSize<float, 4>("32f");
    registerSize<float, 6>("32f");
    registerSize<double, 3>("64f");
    registerSize<double, 4>("64f");
    registerSize<double, 6>("64f");
    return 0;
}();

}  // namespace
