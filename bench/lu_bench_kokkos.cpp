// The compact peer for the LU benchmarks: KokkosBatched's serial LU (no
// pivoting) and triangular solves on packs of V matrices interleaved so that
// one register holds the same element of V matrices (matrix index fastest),
// built for this machine's own instruction set in a library of its own.
// Packing from and unpacking to row-major arrays is timed or not by flag.
#include <KokkosBatched_LU_Decl.hpp>
#include <KokkosBatched_LU_Serial_Impl.hpp>
#include <KokkosBatched_Trsv_Decl.hpp>
#include <KokkosBatched_Trsv_Serial_Impl.hpp>

#include <cstring>
#include <vector>

#include "compact_kokkos.h"

namespace {

using namespace KokkosBatched;

template <class T>
constexpr int kPack = compact::kLanes<T>;
using compact::Pack;
using compact::Runtime;

template <class T, int N>
struct Work {
    int groups;
    std::vector<Pack<T>> a, a0, b;  // groups x N x N, groups x N
    explicit Work(int count) : groups(count / kPack<T>), a(std::size_t(groups) * N * N), a0(a.size()), b(std::size_t(groups) * N) {}
    void pack(const T* src, const T* rhs) {
        constexpr int V = kPack<T>;
        for (int g = 0; g < groups; ++g)
            for (int l = 0; l < V; ++l) {
                const T* m = src + (std::size_t(g) * V + l) * N * N;
                for (int e = 0; e < N * N; ++e) a[std::size_t(g) * N * N + e][l] = m[e];
                if (rhs)
                    for (int i = 0; i < N; ++i) b[std::size_t(g) * N + i][l] = rhs[(std::size_t(g) * V + l) * N + i];
            }
    }
    void unpack(T* dst, T* x) const {
        constexpr int V = kPack<T>;
        for (int g = 0; g < groups; ++g)
            for (int l = 0; l < V; ++l) {
                T* m = dst + (std::size_t(g) * V + l) * N * N;
                for (int e = 0; e < N * N; ++e) m[e] = a[std::size_t(g) * N * N + e][l];
                if (x)
                    for (int i = 0; i < N; ++i) x[(std::size_t(g) * V + l) * N + i] = b[std::size_t(g) * N + i][l];
            }
    }
    void factorSolve(bool solve) {
        for (int g = 0; g < groups; ++g) {
            compact::MatrixView<T> A(a.data() + std::size_t(g) * N * N, N, N);
            SerialLU<Algo::LU::Unblocked>::invoke(A);
            if (!solve) continue;
            compact::VectorView<T> x(b.data() + std::size_t(g) * N, N);
            SerialTrsv<Uplo::Lower, Trans::NoTranspose, Diag::Unit, Algo::Trsv::Unblocked>::invoke(T(1), A, x);
            SerialTrsv<Uplo::Upper, Trans::NoTranspose, Diag::NonUnit, Algo::Trsv::Unblocked>::invoke(T(1), A, x);
        }
    }
    // Determinant from the unpivoted factor: the product of its diagonal.
    void determinants(T* out) const {
        constexpr int V = kPack<T>;
        for (int g = 0; g < groups; ++g) {
            Pack<T> d = a[std::size_t(g) * N * N];
            for (int i = 1; i < N; ++i) d = d * a[std::size_t(g) * N * N + i * N + i];
            for (int l = 0; l < V; ++l) out[std::size_t(g) * V + l] = d[l];
        }
    }
};

template <class T, int N>
struct Peer : PeerLu<T> {
    Work<T, N> w;
    const T *src, *rhs;
    explicit Peer(const T* s, const T* r, int count) : w(count), src(s), rhs(r) { w.pack(s, r); w.a0 = w.a; }
    // One LU and one solve per matrix; packed: the data stays in packs
    // (only the pristine packs are copied back in, as a source is read).
    void luSolve(T* dst, T* x, bool packed) override {
        if (packed) {
            std::memcpy(static_cast<void*>(w.a.data()), w.a0.data(), w.a.size() * sizeof(Pack<T>));
        } else {
            w.pack(src, rhs);
        }
        w.factorSolve(true);
        if (!packed) w.unpack(dst, x);
    }
    void det(T* out, bool packed) override {
        if (packed)
            std::memcpy(static_cast<void*>(w.a.data()), w.a0.data(), w.a.size() * sizeof(Pack<T>));
        else
            w.pack(src, nullptr);
        w.factorSolve(false);
        w.determinants(out);
    }
    int lanes() const override { return kPack<T>; }
};

}  // namespace

template <class T>
PeerLu<T>* makePeerLu(int n, const T* src, const T* rhs, int count) {
    static Runtime rt;
    switch (n) {
        case 4: return new Peer<T, 4>(src, rhs, count);
        case 6: return new Peer<T, 6>(src, rhs, count);
        default: return nullptr;
    }
}
template PeerLu<float>* makePeerLu<float>(int, const float*, const float*, int);
template PeerLu<double>* makePeerLu<double>(int, const double*, const double*, int);
