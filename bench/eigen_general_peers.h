// Shared pieces of the general eigen benchmarks: the matrices, the thread
// switch (range 1: 0 one thread, 1 all threads) and LAPACK's geev.
#pragma once
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <vector>

#ifdef QELM_HAVE_LAPACK
extern "C" {
void sgeev_(const char* jobvl, const char* jobvr, const int* n, float* a, const int* lda, float* wr, float* wi,
            float* vl, const int* ldvl, float* vr, const int* ldvr, float* work, const int* lwork, int* info);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
            double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info);
}
#endif

namespace gebench {

inline const std::vector<int64_t> kCounts = {1000, 100000};

template <class T>
std::vector<T> matrices(int n, int count) {
    std::vector<T> a(std::size_t(n) * n * count);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = T(std::sin(double(i) * 0.7137 + 0.3));
    return a;
}

struct Threads {
    using Get = int (*)();
    using Set = void (*)(int);
    Get get = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
    Set set = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    int saved = get ? get() : 1;
    explicit Threads(const benchmark::State& st) {
        if (st.range(1) == 0 && set) set(1);
    }
    ~Threads() {
        if (set) set(saved);
    }
};

inline void args(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({kCounts, {0, 1}})->ArgNames({"count", "all"})->UseRealTime();
}
inline void argsOne(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({kCounts, {0}})->ArgNames({"count", "all"})->UseRealTime();
}

#ifdef QELM_HAVE_LAPACK
// geev on a copy of every matrix of a, with the vector jobs given. The
// matrices are row-major, so LAPACK works on transpose(A): its left vectors
// are (conjugates of) u with A u = lambda u, its right ones v with
// transpose(A) v = lambda v.
template <class T, int N>
void geevAll(std::vector<T>& m, const std::vector<T>& a, int count, char jobvl, char jobvr, std::vector<T>& vl,
             std::vector<T>& vr) {
    T wr[N], wi[N], work[64 * N];
    const int n = N, lwork = 64 * N, ldl = jobvl == 'V' ? N : 1, ldr = jobvr == 'V' ? N : 1;
    int info;
    std::copy(a.begin(), a.end(), m.begin());
    for (int k = 0; k < count; ++k) {
        T* p = m.data() + std::size_t(k) * N * N;
        if constexpr (sizeof(T) == 4)
            sgeev_(&jobvl, &jobvr, &n, p, &n, wr, wi, vl.data(), &ldl, vr.data(), &ldr, work, &lwork, &info);
        else
            dgeev_(&jobvl, &jobvr, &n, p, &n, wr, wi, vl.data(), &ldl, vr.data(), &ldr, work, &lwork, &info);
    }
}
#endif

}  // namespace gebench
