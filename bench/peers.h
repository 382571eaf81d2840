// Pieces every benchmark shares: the thread count of the library's calls,
// the LAPACK routines some peers call, and operand generators.
#pragma once
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qb {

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

// For one benchmark: range(1) = 0 runs the library on one thread, anything
// else on all of them; the count is back to all threads afterwards.
class Threads {
public:
    explicit Threads(const benchmark::State& st) { setThreads(st.range(1) == 0 ? 1 : 0); }
    ~Threads() { setThreads(0); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
};

// Items per second are objects; bytes per second count every array read or
// written once.
inline void report(benchmark::State& st, std::int64_t objects, std::int64_t bytesPerCall) {
    st.SetItemsProcessed(st.iterations() * objects);
    st.SetBytesProcessed(st.iterations() * bytesPerCall);
}

// `count` row-major n x n matrices one after the other, diagonally dominant
// so that no factorisation or inversion fails.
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

// Values that cycle through a short pattern, never all equal.
template <class T>
std::vector<T> patterned(std::size_t size, int period = 97, T step = T(0.5)) {
    std::vector<T> v(size);
    for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<T>(static_cast<int>(i % period)) * step;
    return v;
}

}  // namespace qb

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
}
#endif
