// EigenValuesVectorsRight_ma on dense N x N general matrices (N = 4, 6), 32f
// and 64f, 1000 and 100000 matrices, one thread and all threads, beside
// LAPACK geev per matrix with only the matching vectors. Because the library
// works on the transpose, its right-named set (transpose(A) v = lambda v) is
// geev's left set of A (jobvl = 'V', jobvr = 'N').
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qelm.h"

#ifdef QELM_HAVE_LAPACK
extern "C" {
void sgeev_(const char* jobvl, const char* jobvr, const int* n, float* a, const int* lda, float* wr, float* wi,
            float* vl, const int* ldvl, float* vr, const int* ldvr, float* work, const int* lwork, int* info);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
            double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info);
}
#endif

namespace {

template <class T>
std::vector<T> inputs(int n, int count) {
    std::vector<T> a(std::size_t(n) * n * count);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = T(std::sin(double(i) * 0.7137 + 0.3));
    return a;
}

// One thread when the second argument is 0, the runtime's default otherwise.
class ThreadScope {
public:
    explicit ThreadScope(const benchmark::State& st) {
        if (get_) saved_ = get_();
        if (st.range(1) == 0 && set_) set_(1);
    }
    ~ThreadScope() {
        if (set_) set_(saved_);
    }

private:
    using Get = int (*)();
    using Set = void (*)(int);
    Get get_ = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
    Set set_ = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    int saved_ = 1;
};

template <class T, int N>
void BM_library_right(benchmark::State& st) {
    const int count = int(st.range(0));
    ThreadScope t(st);
    const std::vector<T> a = inputs<T>(N, count);
    std::vector<T> re(std::size_t(N) * count), im(re.size()), v(a.size()), buf(std::size_t(N) * (3 * N + 5));
    const int e = sizeof(T), row = N * e, obj = N * row;
    for (auto _ : st) {
        QelResult s;
        if constexpr (sizeof(T) == 4)
            s = qelmEigenValuesVectorsRight_ma_32f(a.data(), obj, row, e, v.data(), obj, row, e, re.data(), im.data(),
                                                   N, count, buf.data());
        else
            s = qelmEigenValuesVectorsRight_ma_64f(a.data(), obj, row, e, v.data(), obj, row, e, re.data(), im.data(),
                                                   N, count, buf.data());
        if (s != qelOk) st.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}

#ifdef QELM_HAVE_LAPACK
template <class T, int N>
void BM_lapack_right(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = inputs<T>(N, count);
    std::vector<T> m(a.size()), wr(N), wi(N), work(64 * N), vl(N * N), dummy(1);
    const int n = N, lwork = int(work.size()), one = 1;
    int info;
    const char yes = 'V', no = 'N';
    for (auto _ : st) {
        std::copy(a.begin(), a.end(), m.begin());
        for (int k = 0; k < count; ++k) {
            T* p = m.data() + std::size_t(k) * N * N;
            if constexpr (sizeof(T) == 4)
                sgeev_(&yes, &no, &n, p, &n, wr.data(), wi.data(), vl.data(), &n, dummy.data(), &one, work.data(),
                       &lwork, &info);
            else
                dgeev_(&yes, &no, &n, p, &n, wr.data(), wi.data(), vl.data(), &n, dummy.data(), &one, work.data(),
                       &lwork, &info);
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}
#endif

void both(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{1000, 100000}, {0, 1}})->ArgNames({"count", "all"})->UseRealTime();
}
void single(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{1000, 100000}, {0}})->ArgNames({"count", "all"})->UseRealTime();
}

#define EVERY_SHAPE(NAME, APPLY)                      \
    BENCHMARK_TEMPLATE(NAME, float, 4)->Apply(APPLY);  \
    BENCHMARK_TEMPLATE(NAME, float, 6)->Apply(APPLY);  \
    BENCHMARK_TEMPLATE(NAME, double, 4)->Apply(APPLY); \
    BENCHMARK_TEMPLATE(NAME, double, 6)->Apply(APPLY);
EVERY_SHAPE(BM_library_right, both)
#ifdef QELM_HAVE_LAPACK
EVERY_SHAPE(BM_lapack_right, single)
#endif

}  // namespace

BENCHMARK_MAIN();
