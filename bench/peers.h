// What every benchmark shares: the thread count of the library's calls, the
// library's exports by element type, the argument sets, the reports, the operand generators and the LAPACK routines
// the peers call; the compact peers' interfaces (peers_compact.h) and, where
// Eigen is installed, its fixed-size loops (peers_eigen.h).
#pragma once
#include <benchmark/benchmark.h>
#include <cpuid.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "peers_compact.h"
#include "qelm.h"
#ifdef QELM_HAVE_EIGEN
#include "peers_eigen.h"
#endif

namespace qb {

// ---- threads ------------------------------------------------------------------

// The library takes its thread count from the OpenMP runtime it loads; the
// benchmark sets that runtime's count without linking it. n = 0: every
// processor.
inline void setThreads(int n) {
    static const auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    static const int all = [] {
        const auto procs = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_num_procs"));
        return procs != nullptr ? procs() : 1;
    }();
    if (set != nullptr) set(n > 0 ? n : all);
}

// The runtime's count now.
inline int currentThreads() {
    static const auto get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
    return get != nullptr ? get() : 1;
}

// For one benchmark: one thread or all of them (for a state: range(1) = 0
// is one thread, anything else all); the count the runtime had is back
// afterwards.
class Threads {
public:
    explicit Threads(bool all) : saved_(currentThreads()) { setThreads(all ? 0 : 1); }
    explicit Threads(const benchmark::State& st) : Threads(st.range(1) != 0) {}
    ~Threads() { setThreads(saved_); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;

private:
    int saved_;
};

// ---- the library's exports by element type -------------------------------------

// Exports<float> holds the 32f exports, Exports<double> the 64f ones, under
// one name each: the products by their forms, the other groups by the group
// and, where a benchmark calls several, the form.
template <class T>
struct Exports;
#define QB_EXPORTS(T, tn)                                                 \
    template <>                                                           \
    struct Exports<T> {                                                   \
        static constexpr const char* name = #tn;                          \
        static constexpr auto mav = qelmMul_mav_##tn;                     \
        static constexpr auto mava = qelmMul_mava_##tn;                   \
        static constexpr auto mavaL = qelmMul_mava_##tn##_L;              \
        static constexpr auto mva = qelmMul_mva_##tn;                     \
        static constexpr auto tva = qelmMul_tva_##tn;                     \
        static constexpr auto tava = qelmMul_tava_##tn;                   \
        static constexpr auto mama = qelmMul_mama_##tn;                   \
        static constexpr auto mata = qelmMul_mata_##tn;                   \
        static constexpr auto tama = qelmMul_tama_##tn;                   \
        static constexpr auto mma = qelmMul_mma_##tn;                     \
        static constexpr auto mam = qelmMul_mam_##tn;                     \
        static constexpr auto mac = qelmMul_mac_##tn;                     \
        static constexpr auto vaca = qelmMul_vaca_##tn;                   \
        static constexpr auto addVava = qelmAdd_vava_##tn;                \
        static constexpr auto addVac = qelmAdd_vac_##tn;                  \
        static constexpr auto addMam = qelmAdd_mam_##tn;                  \
        static constexpr auto addTama = qelmAdd_tama_##tn;                \
        static constexpr auto subVava = qelmSub_vava_##tn;                \
        static constexpr auto subMama = qelmSub_mama_##tn;                \
        static constexpr auto lcomb = qelmLComb_vava_##tn;                \
        static constexpr auto copyVa = qelmCopy_va_##tn##_SS;             \
        static constexpr auto copyMa = qelmCopy_ma_##tn##_SS;             \
        static constexpr auto transpose = qelmTranspose_ma_##tn;          \
        static constexpr auto cross = qelmCrossProduct_vava_##tn;         \
        static constexpr auto dot = qelmDotProduct_vava_##tn;             \
        static constexpr auto det = qelmDet_ma_##tn;                      \
        static constexpr auto invert = qelmInvert_ma_##tn;                \
        static constexpr auto chol = qelmCholeskyDecomp_ma_##tn;          \
        static constexpr auto cholSolve = qelmCholeskyBackSubst_mava_##tn; \
    };
QB_EXPORTS(float, 32f)
QB_EXPORTS(double, 64f)
#undef QB_EXPORTS

// ---- the processor -------------------------------------------------------------

// Vendor, family and model as the processor reports them (the extended fields
// folded in as both vendors do), and its brand string: a kernel's speed is a
// figure of one processor.
inline std::string processorName() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0) return "unknown";
    char vendor[13] = {};
    std::memcpy(vendor, &b, 4), std::memcpy(vendor + 4, &d, 4), std::memcpy(vendor + 8, &c, 4);
    __get_cpuid(1, &a, &b, &c, &d);
    unsigned family = (a >> 8) & 0xf, model = (a >> 4) & 0xf;
    if (family == 0xf) family += (a >> 20) & 0xff;
    if (family == 0x6 || family >= 0xf) model += ((a >> 16) & 0xf) << 4;
    std::string name = std::string(vendor) + " family " + std::to_string(family) + " model " + std::to_string(model);
    unsigned brand[12] = {};
    if (__get_cpuid(0x80000000, &a, &b, &c, &d) != 0 && a >= 0x80000004) {
        for (unsigned i = 0; i < 3; ++i) __get_cpuid(0x80000002 + i, &brand[4 * i], &brand[4 * i + 1], &brand[4 * i + 2], &brand[4 * i + 3]);
        std::string s(reinterpret_cast<const char*>(brand), sizeof brand);
        s = s.c_str();
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        if (!s.empty()) name += " (" + s + ")";
    }
    return name;
}

// The processor in the context every report starts with.
inline void printProcessor() { benchmark::AddCustomContext("processor", processorName()); }

// A benchmark program's main: the flags given in `defaults` (--name=value)
// unless the command line sets them.
inline int runWithDefaults(int argc, char** argv, std::initializer_list<const char*> defaults) {
    std::vector<std::string> flags(defaults.begin(), defaults.end());
    std::vector<char*> args(argv, argv + argc);
    for (std::string& flag : flags) {
        const std::string key = flag.substr(0, flag.find('=') + 1);
        if (std::none_of(args.begin() + 1, args.end(), [&](const char* a) { return std::strncmp(a, key.c_str(), key.size()) == 0; }))
            args.insert(args.begin() + 1, flag.data());
    }
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// ---- arguments and reports ------------------------------------------------------

// range(0): the object counts; range(1): 0 one thread, 1 all threads (or
// one thread only, for the peers that run on the calling thread).
inline void countsAndThreads(benchmark::internal::Benchmark* b, const std::vector<int64_t>& counts) {
    b->ArgsProduct({counts, {0, 1}})->ArgNames({"count", "all"})->UseRealTime();
}
inline void countsOneThread(benchmark::internal::Benchmark* b, const std::vector<int64_t>& counts) {
    b->ArgsProduct({counts, {0}})->ArgNames({"count", "all"})->UseRealTime();
}
// The same where range(1) is the thread count itself (1, or 0 for every
// processor); the counts alone; and the counts with range(1) saying whether
// a compact peer's data is already packed.
inline void countsAndThreadCounts(benchmark::internal::Benchmark* b, const std::vector<int64_t>& counts) {
    for (int64_t count : counts)
        for (int64_t threads : {1, 0}) b->Args({count, threads});
    b->ArgNames({"count", "threads"});
}
inline void countsAlone(benchmark::internal::Benchmark* b, const std::vector<int64_t>& counts) {
    for (int64_t count : counts) b->Args({count});
    b->ArgNames({"count"});
}
inline void countsPackedOrNot(benchmark::internal::Benchmark* b, const std::vector<int64_t>& counts) {
    for (int64_t count : counts)
        for (int64_t packed : {0, 1}) b->Args({count, packed});
    b->ArgNames({"count", "packed"});
}

// Items per second are objects; bytes per second count every array read or
// written once.
inline void report(benchmark::State& st, std::int64_t objects) { st.SetItemsProcessed(st.iterations() * objects); }
inline void report(benchmark::State& st, std::int64_t objects, std::int64_t bytesPerCall) {
    report(st, objects);
    st.SetBytesProcessed(st.iterations() * bytesPerCall);
}

// ---- the memory bound -------------------------------------------------------------

// A copy of `bytes` bytes, the bound of an element-wise call that reads and
// writes as many: on the calling thread, or split over every hardware thread
// (each its own part). The destination may start `offset` bytes into its
// page: the C library's copy of mid-sized blocks whose source and
// destination share their page offset runs several times slower on some
// processors.
class CopyBound {
public:
    explicit CopyBound(std::size_t bytes, std::size_t offset = 64)
        : bytes_(bytes), offset_(offset), s_(bytes, 1), d_(bytes + offset) {
        benchmark::DoNotOptimize(d_.data());
        benchmark::DoNotOptimize(s_.data());
    }
    void run(bool allThreads) {
        if (!allThreads) {
            std::memcpy(d_.data() + offset_, s_.data(), bytes_);
            return;
        }
        const std::size_t parts = std::thread::hardware_concurrency();
        const std::size_t part = (bytes_ / parts + 63) / 64 * 64;  // whole cache lines
        std::vector<std::thread> team;
        for (std::size_t from = 0; from < bytes_; from += part) {
            const std::size_t n = std::min(part, bytes_ - from);
            team.emplace_back([this, from, n] { std::memcpy(d_.data() + offset_ + from, s_.data() + from, n); });
        }
        for (auto& th : team) th.join();
    }
    // One copy per iteration; range(1) = 0: on the calling thread.
    void time(benchmark::State& st, bool threadsByRange = false) {
        for (auto _ : st) {
            run(threadsByRange && st.range(1) != 0);
            benchmark::ClobberMemory();
        }
    }

private:
    std::size_t bytes_, offset_;
    std::vector<char> s_, d_;
};

// ---- operands -------------------------------------------------------------------

// `count` row-major n x n matrices one after the other, diagonally dominant
// so that no factorisation or inversion fails or pivots.
template <class T>
std::vector<T> dominantMatrices(int n, int count) {
    std::vector<T> m(static_cast<std::size_t>(n) * n * count);
    for (std::size_t i = 0; i < m.size(); ++i) {
        const std::size_t e = i % (static_cast<std::size_t>(n) * n);
        const bool diagonal = e / n == e % n;
        m[i] = diagonal ? T(2 * n) : T(static_cast<int>((i * 37) % 19) - 9) / T(19);
    }
    return m;
}

// Symmetric and diagonally dominant with a positive, spread diagonal:
// positive definite, with well separated eigenvalues.
template <class T>
std::vector<T> symmetricMatrices(int n, int count) {
    std::vector<T> a(std::size_t(n) * n * count);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                const T v = T(std::sin(double(k * 31 + i * 7 + j)) + (i == j ? 2 * n + i : 0));
                a[std::size_t(k) * n * n + i * n + j] = a[std::size_t(k) * n * n + j * n + i] = v;
            }
    return a;
}

// Matrices without structure (complex eigenvalues among them): uniform in
// [-1, 1) from a fixed seed. (A sine of the element index would make every
// matrix of rank 2.)
template <class T>
std::vector<T> generalMatrices(int n, int count) {
    std::vector<T> a(std::size_t(n) * n * count);
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    for (auto& v : a) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        v = T(double(s >> 11) * 0x1p-52 - 1.0);
    }
    return a;
}

// `count` right-hand sides of n elements.
template <class T>
std::vector<T> vectors(int n, int count) {
    std::vector<T> b(std::size_t(n) * count);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = T(std::cos(double(i)));
    return b;
}

// Two source arrays and a destination of count vectors of len floats, and
// one vector of len.
struct VectorArrays {
    std::vector<float> a, b, d, v;
    VectorArrays(int count, int len) : a(std::size_t(count) * len), b(a.size()), d(a.size()), v(len) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i] = static_cast<float>(i % 97) * 0.5f;
            b[i] = static_cast<float>(i % 89) * 0.25f;
        }
        for (int i = 0; i < len; ++i) v[i] = static_cast<float>(i) + 0.5f;
        // The baselines' results must be kept.
        benchmark::DoNotOptimize(d.data());
        benchmark::DoNotOptimize(v.data());
    }
};

// Values that cycle through a short pattern, never all equal.
template <class T>
std::vector<T> patterned(std::size_t size, int period = 97, T step = T(0.5)) {
    std::vector<T> v(size);
    for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<T>(static_cast<int>(i % period)) * step;
    return v;
}

}  // namespace qb

namespace qb {

// ---- the compact peers ---------------------------------------------------------------

#ifdef QELM_HAVE_KOKKOS
// The compact peer `op` over the row-major matrices a (count = range(0), a
// multiple of the pack width). WithPacking: from row-major matrices to
// row-major results, the packing counted; otherwise on packs made once.
template <Compact op, class T, int N, bool WithPacking>
void compactRun(benchmark::State& st, const std::vector<T>& a) {
    using Peer = CompactPeer<op, T, N>;
    const int count = int(st.range(0));
    std::vector<T> f(a.size());
    PackBuffer<T> src(a.size()), work(a.size()), out(a.size());
    Peer::pack(a.data(), src.p, count);
    for (auto _ : st) {
        const int r = WithPacking ? Peer::rowMajor(a.data(), f.data(), work.p, out.p, count)
                                  : Peer::packed(src.p, work.p, out.p, count);
        if (r != 0) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    report(st, count);
}
#endif

}  // namespace qb

// ---- LAPACK -----------------------------------------------------------------------

#ifdef QELM_HAVE_LAPACK
// The LAPACK routines of the peers (column-major; every argument by address).
extern "C" {
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void sgetri_(const int* n, float* a, const int* lda, const int* ipiv, float* work, const int* lwork, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
void sgetrs_(const char* trans, const int* n, const int* nrhs, const float* a, const int* lda, const int* ipiv,
             float* b, const int* ldb, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info);
void spotrf_(const char* uplo, const int* n, float* a, const int* lda, int* info);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);
void spotrs_(const char* uplo, const int* n, const int* nrhs, const float* a, const int* lda, float* b,
             const int* ldb, int* info);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info);
void sgeqrf_(const int* m, const int* n, float* a, const int* lda, float* tau, float* work, const int* lwork,
             int* info);
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, const int* lwork,
             int* info);
void sormqr_(const char* side, const char* trans, const int* m, const int* n, const int* k, const float* a,
             const int* lda, const float* tau, float* c, const int* ldc, float* work, const int* lwork, int* info);
void dormqr_(const char* side, const char* trans, const int* m, const int* n, const int* k, const double* a,
             const int* lda, const double* tau, double* c, const int* ldc, double* work, const int* lwork,
             int* info);
void strtrs_(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs, const float* a,
             const int* lda, float* b, const int* ldb, int* info);
void dtrtrs_(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs, const double* a,
             const int* lda, double* b, const int* ldb, int* info);
void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda, float* w, float* work,
            const int* lwork, int* info);
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
void sgeev_(const char* jobvl, const char* jobvr, const int* n, float* a, const int* lda, float* wr, float* wi,
            float* vl, const int* ldvl, float* vr, const int* ldvr, float* work, const int* lwork, int* info);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
            double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info);
}
#endif

namespace qb {

// getrf and getrs of the element type: the linked routines, or where the
// build found no LAPACK, the installed library's loaded at run time (null
// where there is none).
template <class T>
struct Lapack {
    using Getrf = void (*)(const int*, const int*, T*, const int*, int*, int*);
    using Getrs = void (*)(const char*, const int*, const int*, const T*, const int*, const int*, T*, const int*, int*);
    Getrf getrf = nullptr;
    Getrs getrs = nullptr;
    Lapack() {
#ifdef QELM_HAVE_LAPACK
        if constexpr (sizeof(T) == 4) getrf = sgetrf_, getrs = sgetrs_;
        else getrf = dgetrf_, getrs = dgetrs_;
#else
        void* h = dlopen("liblapack.so.3", RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) return;
        getrf = reinterpret_cast<Getrf>(dlsym(h, sizeof(T) == 4 ? "sgetrf_" : "dgetrf_"));
        getrs = reinterpret_cast<Getrs>(dlsym(h, sizeof(T) == 4 ? "sgetrs_" : "dgetrs_"));
#endif
    }
};

// A peer's loop over objects [0, count): on the calling thread, or split
// over every hardware thread in contiguous slices (fn(first, end) each).
template <class Fn>
void peerLoop(bool allThreads, int count, const Fn& fn) {
    if (!allThreads) {
        fn(0, count);
        return;
    }
    const int parts = int(std::max(1u, std::thread::hardware_concurrency()));
    const int chunk = (count + parts - 1) / parts;
    std::vector<std::thread> team;
    for (int first = 0; first < count; first += chunk)
        team.emplace_back([&fn, first, end = std::min(count, first + chunk)] { fn(first, end); });
    for (auto& t : team) t.join();
}

#ifdef QELM_HAVE_LAPACK
// geev on a copy of every N x N matrix of a, with the vector jobs given, on
// the calling thread or split over every hardware thread. The matrices are
// row-major, so LAPACK works on transpose(A): its left vectors are
// (conjugates of) u with A u = lambda u, its right ones v with transpose(A)
// v = lambda v.
template <class T, int N>
void geevAll(std::vector<T>& m, const std::vector<T>& a, int count, char jobvl, char jobvr, bool allThreads) {
    peerLoop(allThreads, count, [&](int first, int end) {
        T wr[N], wi[N], work[64 * N], vl[N * N], vr[N * N];
        const int n = N, lwork = 64 * N, ldl = jobvl == 'V' ? N : 1, ldr = jobvr == 'V' ? N : 1;
        int info;
        std::copy(a.begin() + std::size_t(first) * N * N, a.begin() + std::size_t(end) * N * N,
                  m.begin() + std::size_t(first) * N * N);
        for (int k = first; k < end; ++k) {
            T* p = m.data() + std::size_t(k) * N * N;
            if constexpr (sizeof(T) == 4)
                sgeev_(&jobvl, &jobvr, &n, p, &n, wr, wi, vl, &ldl, vr, &ldr, work, &lwork, &info);
            else
                dgeev_(&jobvl, &jobvr, &n, p, &n, wr, wi, vl, &ldl, vr, &ldr, work, &lwork, &info);
        }
    });
}
#endif

}  // namespace qb

// ---- a thread count of the program's own ------------------------------------------

// A benchmark that defines QB_OWN_THREAD_COUNT before this header answers the
// library's thread-count question itself, in place of the core library's
// definition, with qb::ownThreads.
#ifdef QB_OWN_THREAD_COUNT
namespace qb {

inline int ownThreads = 1;

// For one benchmark: range(1) = 0 one thread, anything else every hardware
// thread; one thread afterwards.
class OwnThreads {
public:
    explicit OwnThreads(const benchmark::State& st) {
        ownThreads = st.range(1) != 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
    }
    ~OwnThreads() { ownThreads = 1; }
    OwnThreads(const OwnThreads&) = delete;
    OwnThreads& operator=(const OwnThreads&) = delete;
};

}  // namespace qb

extern "C" int ownGetNumThreads(void) { return qb::ownThreads; }
#endif
