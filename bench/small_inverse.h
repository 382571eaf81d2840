// The Eigen loops of the small-object inversion and determinant cases, as a
// user writes them: the order fixed at compile time, a fixed-size Map over
// each object, inverse() or determinant() per object. Shared by invert_bench
// and reduce_bench (built with the library's instruction set, SSE3) and
// their native twins (this machine's), which find a loop by operation and
// order with smallPeer.
#pragma once
#include <cstddef>

namespace qb::small {

enum class Op { Inverse, Determinant };

// count N x N row-major matrices from src (packed); inverses to dst (packed)
// or one determinant per matrix.
template <class T>
using PeerFn = void (*)(const T* src, T* dst, int count);

}  // namespace qb::small

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/LU>

namespace qb::small {

template <class T, int N>
using Mat = Eigen::Matrix<T, N, N, Eigen::RowMajor>;

template <class T, int N>
void inverse(const T* src, T* dst, int count) {
    for (int k = 0; k < count; ++k)
        Eigen::Map<Mat<T, N>>(dst + std::ptrdiff_t(k) * N * N) =
            Eigen::Map<const Mat<T, N>>(src + std::ptrdiff_t(k) * N * N).inverse();
}
template <class T, int N>
void determinant(const T* src, T* dst, int count) {
    for (int k = 0; k < count; ++k) dst[k] = Eigen::Map<const Mat<T, N>>(src + std::ptrdiff_t(k) * N * N).determinant();
}

// Orders 2 to 4, 7 and 8; null for another.
template <class T>
PeerFn<T> smallPeer(Op op, int n) {
    switch (n) {
        case 2: return op == Op::Inverse ? &inverse<T, 2> : &determinant<T, 2>;
        case 3: return op == Op::Inverse ? &inverse<T, 3> : &determinant<T, 3>;
        case 4: return op == Op::Inverse ? &inverse<T, 4> : &determinant<T, 4>;
        case 7: return op == Op::Inverse ? &inverse<T, 7> : &determinant<T, 7>;
        case 8: return op == Op::Inverse ? &inverse<T, 8> : &determinant<T, 8>;
        default: return nullptr;
    }
}

}  // namespace qb::small
#endif

// ---- the cases ------------------------------------------------------------------

#ifdef QB_SMALL_CASES
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_NATIVE
extern "C" void* smallPeerNative(int bytes, int op, int n);
#endif

namespace qb::small {

// Names OP/NxN/COUNT/TYPE/WHO; WHO library (ours), eigen_sse3 or
// eigen_native. Every operand its own allocation (source, results, buffer),
// random entries in [-1, 1), one thread, items objects. Repetitions in random
// order let the three take turns in one process:
//   taskset -c 9 build/bench/bench/invert_bench --benchmark_filter='^inverse/' \
//     --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true --benchmark_out=inv.json
//   python3 bench/ratios.py --col -1 inv.json
template <class T>
void runCase(benchmark::State& st, Op op, int n, int count, int who) {
    const int e = int(sizeof(T)), row = n * e, obj = n * row;
    const std::vector<T> src = generalMatrices<T>(n, count);
    std::vector<T> dst(op == Op::Inverse ? src.size() : std::size_t(count)), buf(std::size_t(n * n + n));
    PeerFn<T> peer = nullptr;
#ifdef QELM_HAVE_EIGEN
    if (who == 1) peer = smallPeer<T>(op, n);
#endif
#ifdef QELM_HAVE_NATIVE
    if (who == 2) peer = reinterpret_cast<PeerFn<T>>(smallPeerNative(e, int(op), n));
#endif
    if (who != 0 && peer == nullptr) return st.SkipWithError("no such peer in this build");
    Threads one(false);
    for (auto _ : st) {
        if (who != 0) {
            peer(src.data(), dst.data(), count);
        } else if (op == Op::Inverse) {
            QelResult r;
            if constexpr (sizeof(T) == 4)
                r = qelmInvert_ma_32f(src.data(), obj, row, e, buf.data(), dst.data(), obj, row, e, n, count);
            else
                r = qelmInvert_ma_64f(src.data(), obj, row, e, buf.data(), dst.data(), obj, row, e, n, count);
            if (r != qelOk) return st.SkipWithError("singular");
        } else {
            if constexpr (sizeof(T) == 4) qelmDet_ma_32f(src.data(), obj, row, e, n, buf.data(), dst.data(), count);
            else qelmDet_ma_64f(src.data(), obj, row, e, n, buf.data(), dst.data(), count);
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    report(st, count);
}

inline void registerCases(Op op) {
    static const char* const kWho[] = {"library", "eigen_sse3", "eigen_native"};
    printProcessor();
    for (int n : {2, 3, 4, 7, 8})
        for (int count : {128, 1000})
            for (int bytes : {4, 8})
                for (int who = 0; who < 3; ++who) {
                    const std::string name = std::string(op == Op::Inverse ? "inverse/" : "determinant/") +
                                             std::to_string(n) + "x" + std::to_string(n) + "/" +
                                             std::to_string(count) + (bytes == 4 ? "/32f/" : "/64f/") + kWho[who];
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
                        if (bytes == 4) runCase<float>(st, op, n, count, who);
                        else runCase<double>(st, op, n, count, who);
                    });
                }
}

}  // namespace qb::small
#endif
