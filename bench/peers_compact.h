// The compact peers: KokkosKernels' batched kernels on packs of matrices
// interleaved so that one register holds the same element of a pack's
// matrices (the matrix index fastest). Each is a library of its own, built
// for this machine where KokkosKernels is installed (QELM_HAVE_KOKKOS; the
// NAME_kokkos.cpp beside a benchmark, on compact_kokkos.h); here are their
// entries as the benchmarks see them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// ---- the LU peer of the LU and determinant benchmarks (lu_bench_kokkos.cpp) ----

template <class T>
struct PeerLu {
    virtual ~PeerLu() = default;
    // LU decomposition and one solve of every matrix; packed: data already in
    // the peer's interleaved layout (packing not counted).
    virtual void luSolve(T* dst, T* x, bool packed) = 0;
    virtual void det(T* out, bool packed) = 0;
    virtual int lanes() const = 0;
};

// Orders 4 and 6; count a multiple of the peer's pack width. Packs src
// (count row-major matrices) and rhs (count vectors, may be null) once.
template <class T>
__attribute__((visibility("default"))) PeerLu<T>* makePeerLu(int n, const T* src, const T* rhs, int count);

// ---- the Cholesky and inversion peers (cholqr_bench_kokkos.cpp, invert_bench_kokkos.cpp) ----

// Orders 4 of 32f, 4 and 6 of 64f; count a multiple of the pack width, a pack
// buffer holding count * N * N elements. compactPack packs row-major
// matrices; *_packed copies prepared packs into the work packs and works on
// them there (the library's kernels likewise read a source and write a
// destination); *_rowmajor packs row-major matrices into the work packs, works
// on them and unpacks the results row-major.
extern "C" {
int compactLanes_32f();
int compactLanes_64f();
#define QB_COMPACT_DECL(T, tn, N)                                                              \
    void compactPack_##tn##_##N(const T* a, void* packs, int count);                          \
    int compactChol_##tn##_##N##_packed(const void* src, void* work, int count);               \
    int compactChol_##tn##_##N##_rowmajor(const T* a, T* f, void* work, int count);            \
    int compactInv_##tn##_##N##_packed(const void* src, void* work, void* out, int count);     \
    int compactInv_##tn##_##N##_rowmajor(const T* a, T* f, void* work, void* out, int count);
QB_COMPACT_DECL(float, 32f, 4)
QB_COMPACT_DECL(double, 64f, 4)
QB_COMPACT_DECL(double, 64f, 6)
#undef QB_COMPACT_DECL
}

namespace qb {

// The Cholesky factor (the unit lower LU factor with columns scaled by
// sqrt(U(j,j)), the diagonal 1/sqrt(U(j,j))) or the inverse.
enum class Compact { Chol, Inv };

template <Compact op, class T, int N>
struct CompactPeer;
#define QB_COMPACT_PEER(T, tn, N)                                                                           \
    template <>                                                                                              \
    struct CompactPeer<Compact::Chol, T, N> {                                                                \
        static void pack(const T* a, void* p, int c) { compactPack_##tn##_##N(a, p, c); }                    \
        static int packed(const void* s, void* w, void*, int c) { return compactChol_##tn##_##N##_packed(s, w, c); } \
        static int rowMajor(const T* a, T* f, void* w, void*, int c) {                                       \
            return compactChol_##tn##_##N##_rowmajor(a, f, w, c);                                           \
        }                                                                                                    \
    };                                                                                                       \
    template <>                                                                                              \
    struct CompactPeer<Compact::Inv, T, N> {                                                                 \
        static void pack(const T* a, void* p, int c) { compactPack_##tn##_##N(a, p, c); }                    \
        static int packed(const void* s, void* w, void* o, int c) {                                          \
            return compactInv_##tn##_##N##_packed(s, w, o, c);                                              \
        }                                                                                                    \
        static int rowMajor(const T* a, T* f, void* w, void* o, int c) {                                     \
            return compactInv_##tn##_##N##_rowmajor(a, f, w, o, c);                                         \
        }                                                                                                    \
    };
QB_COMPACT_PEER(float, 32f, 4)
QB_COMPACT_PEER(double, 64f, 4)
QB_COMPACT_PEER(double, 64f, 6)
#undef QB_COMPACT_PEER

// Packs of 32 bytes, aligned for the peer's register type.
template <class T>
struct PackBuffer {
    std::vector<T> raw;
    void* p;
    explicit PackBuffer(std::size_t elems) : raw(elems + 64 / sizeof(T)) {
        p = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(raw.data()) + 63) & ~std::uintptr_t(63));
    }
};

}  // namespace qb
