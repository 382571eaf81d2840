// Transposition of large single matrices and of arrays of small ones, and the
// identity fill, beside memcpy of the same bytes, a plain loop and Eigen.
#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

// Measures out-of-place transposition in two settings, one large square matrix and 10000 small
// ones, and then the identity fill. The transposition benchmarks fill a source with ramp, write to
// a separate target of equal size and report through account, which counts each element as read
// once and written once. The memcpy variants move the same bytes in order and so give a reference
// rate for the transposes. The identity benchmarks have no source, so they report their bytes
// themselves and count writes only.
template <class T>
void account(benchmark::State& st, std::size_t elems, std::int64_t items) {
    qb::report(st, items, static_cast<std::int64_t>(2 * elems * sizeof(T)));  // read + write
}

// Values cycle through 0 to 999, so each is exact in float as well as in double; element 1000 is 0
// again.
template <class T>
std::vector<T> ramp(std::size_t n) {
    std::vector<T> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<T>(i % 1000);
    return v;
}

// ---- one large square matrix, order range(0) ---------------------------------------

template <class T>
void BM_big_memcpy(benchmark::State& st) {
    const std::size_t n = st.range(0), elems = n * n;
    auto a = ramp<T>(elems);
    std::vector<T> b(elems);
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), elems * sizeof(T));
        benchmark::ClobberMemory();
    }
    account<T>(st, elems, 1);
}

template <class T>
void BM_big_loop(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    auto a = ramp<T>(std::size_t(n) * n);
    std::vector<T> b(a.size());
    for (auto _ : st) {
        // The outer loop walks target rows, so writes are contiguous while each read jumps a whole
        // source row: 8192 bytes for floats at n = 2048. Swapping the loops would move the long
        // stride to the writes and change what is measured.
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < n; ++r) b[std::size_t(c) * n + r] = a[std::size_t(r) * n + c];
        benchmark::ClobberMemory();
    }
    account<T>(st, a.size(), 1);
}

// Picks the library function by element size, with row strides srs and drs in bytes. The choice
// has to be if constexpr: the branch not taken is never instantiated, so a float pointer is not
// checked against the 64f signature. Any T that is not 4 bytes wide goes to the 64f call.
template <class T>
QelResult transposeM(const T* s, int srs, int n, T* d, int drs) {
    if constexpr (sizeof(T) == 4)
        return qelmTranspose_m_32f(s, srs, 4, n, n, d, drs, 4);
    else
        return qelmTranspose_m_64f(s, srs, 8, n, n, d, drs, 8);
}

template <class T>
void BM_big_qelm(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    auto a = ramp<T>(std::size_t(n) * n);
    std::vector<T> b(a.size());
    const int rs = n * static_cast<int>(sizeof(T));
    for (auto _ : st) {
        transposeM(a.data(), rs, n, b.data(), rs);
        benchmark::ClobberMemory();
    }
    account<T>(st, a.size(), 1);
}

#ifdef QELM_HAVE_EIGEN
template <class T>
void BM_big_eigen(benchmark::State& st) {
    using M = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    const int n = static_cast<int>(st.range(0));
    auto a = ramp<T>(std::size_t(n) * n);
    std::vector<T> b(a.size());
    Eigen::Map<const M> ma(a.data(), n, n);
    Eigen::Map<M> mb(b.data(), n, n);
    for (auto _ : st) {
        // noalias is valid because a and b are separate buffers; an in-place transpose could not
        // be written this way.
        mb.noalias() = ma.transpose();
        benchmark::ClobberMemory();
    }
    account<T>(st, a.size(), 1);
}
#endif

// ---- arrays of small dense matrices: order N, range(0) objects -----------------------

template <class T, int N>
void BM_small_memcpy(benchmark::State& st) {
    const std::size_t elems = st.range(0) * N * N;
    auto a = ramp<T>(elems);
    std::vector<T> b(elems);
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), elems * sizeof(T));
        benchmark::ClobberMemory();
    }
    account<T>(st, elems, st.range(0));
}

template <class T, int N>
void BM_small_loop(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    auto a = ramp<T>(std::size_t(count) * N * N);
    std::vector<T> b(a.size());
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            // Matrix k starts k * N * N elements in, the same place in source and target, as both
            // arrays are dense.
            const T* s = a.data() + k * N * N;
            T* d = b.data() + k * N * N;
            for (int c = 0; c < N; ++c)
                for (int r = 0; r < N; ++r) d[c * N + r] = s[r * N + c];
        }
        benchmark::ClobberMemory();
    }
    account<T>(st, a.size(), count);
}

template <class T, int N>
void BM_small_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    auto a = ramp<T>(std::size_t(count) * N * N);
    std::vector<T> b(a.size());
    // Byte strides of element, row and matrix, each built from the one before: 4, 12 and 36 for
    // 3x3 floats, 8, 48 and 288 for 6x6 doubles. One call then covers the whole array, where the
    // loop and Eigen variants go matrix by matrix.
    const int e = sizeof(T), rs = N * e, os = N * N * e;
    for (auto _ : st) {
        if constexpr (sizeof(T) == 4)
            qelmTranspose_ma_32f(a.data(), os, rs, e, N, N, b.data(), os, rs, e, count);
        else
            qelmTranspose_ma_64f(a.data(), os, rs, e, N, N, b.data(), os, rs, e, count);
        benchmark::ClobberMemory();
    }
    account<T>(st, a.size(), count);
}

#ifdef QELM_HAVE_EIGEN
template <class T, int N>
void BM_small_eigen(benchmark::State& st) {
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const int count = static_cast<int>(st.range(0));
    auto a = ramp<T>(std::size_t(count) * N * N);
    std::vector<T> b(a.size());
    for (auto _ : st) {
        // N is part of the map's type here, so Eigen knows the size at compile time, unlike the
        // dynamic maps of BM_big_eigen.
        for (int k = 0; k < count; ++k)
            Eigen::Map<M>(b.data() + k * N * N).noalias() = Eigen::Map<const M>(a.data() + k * N * N).transpose();
        benchmark::ClobberMemory();
    }
    account<T>(st, a.size(), count);
}
#endif

// ---- identity fill of dense 32f arrays --------------------------------------------------

template <int N>
void BM_identity_memset(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    std::vector<float> d(std::size_t(count) * N * N);
    for (auto _ : st) {
        // The clear must come first, since it covers the diagonals too. The ones then go to every
        // (N + 1)th element of a matrix: 0, 4 and 8 for N = 3.
        std::memset(d.data(), 0, d.size() * sizeof(float));
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < N; ++i) d[std::size_t(k) * N * N + i * N + i] = 1.0f;
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(d.size() * sizeof(float)));
}

// Pad: unused words at the end of each row (rows in slots), which keeps the
// fill row by row.
template <int N, int Pad = 0>
void BM_identity_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    // Row length in floats, padding included. N = 7 with Pad = 1 gives 32-byte rows and 224-byte
    // matrices instead of 28 and 196. The reported bytes come from d.size(), so they include the
    // padding words.
    constexpr int rowWords = N + Pad;
    std::vector<float> d(std::size_t(count) * N * rowWords);
    for (auto _ : st) {
        qelmLoadIdentity_ma_32f(d.data(), N * rowWords * 4, rowWords * 4, 4, N, N, count);
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(d.size() * sizeof(float)));
}

// The argument is the order n, not a count: memory grows with its square, up to 32 MiB per array
// for doubles at 2048.
#define BIG(T) \
    BENCHMARK(BM_big_memcpy<T>)->Arg(256)->Arg(1024)->Arg(2048); \
    BENCHMARK(BM_big_loop<T>)->Arg(256)->Arg(1024)->Arg(2048);   \
    BENCHMARK(BM_big_qelm<T>)->Arg(256)->Arg(1024)->Arg(2048);
BIG(float)
BIG(double)
#ifdef QELM_HAVE_EIGEN
BENCHMARK(BM_big_eigen<float>)->Arg(256)->Arg(1024)->Arg(2048);
BENCHMARK(BM_big_eigen<double>)->Arg(256)->Arg(1024)->Arg(2048);
#endif

#define SMALL_PEERS(T, N)                                  \
    BENCHMARK(BM_small_memcpy<T, N>)->Arg(10000);          \
    BENCHMARK(BM_small_loop<T, N>)->Arg(10000);            \
    BENCHMARK(BM_small_qelm<T, N>)->Arg(10000);
#ifdef QELM_HAVE_EIGEN
// Both forms of SMALL take the same arguments, so the list below serves builds with and without
// Eigen.
#define SMALL(T, N) SMALL_PEERS(T, N) BENCHMARK(BM_small_eigen<T, N>)->Arg(10000);
#else
#define SMALL(T, N) SMALL_PEERS(T, N)
#endif
SMALL(float, 3)
SMALL(float, 4)
SMALL(float, 5)
SMALL(float, 6)
SMALL(double, 3)
SMALL(double, 4)
SMALL(double, 6)

#define IDENTITY(N)                                    \
    BENCHMARK(BM_identity_memset<N>)->Arg(10000);      \
    BENCHMARK(BM_identity_qelm<N>)->Arg(10000);
IDENTITY(3)
IDENTITY(4)
IDENTITY(7)
IDENTITY(32)
BENCHMARK(BM_identity_qelm<7, 1>)->Arg(10000);

}  // namespace
