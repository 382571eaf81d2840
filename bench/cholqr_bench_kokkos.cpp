// The compact-layout peer of the Cholesky benchmark: KokkosKernels' batched
// serial LU (no pivoting) on Vector<SIMD<T>, V> packs, the matrix index
// fastest (one register holds one element of V matrices), its unit lower
// factor's columns then scaled by sqrt(U(j,j)) and the diagonal replaced by
// 1/sqrt(U(j,j)), which is the Cholesky factor in this library's layout.
// Built for this machine's instruction set in a library of its own.
#include <Kokkos_Core.hpp>
#include <KokkosBatched_LU_Decl.hpp>
#include <KokkosBatched_LU_Serial_Impl.hpp>
#include <KokkosBatched_Vector.hpp>

#include <cstddef>

#define COMPACT_API extern "C" __attribute__((visibility("default")))

namespace {

template <class T>
constexpr int kLanes = 32 / int(sizeof(T));  // one AVX register

template <class T>
using Pack = KokkosBatched::Vector<KokkosBatched::SIMD<T>, kLanes<T>>;

// Row-major matrices [first, first + V) into one group of packs, and back.
template <class T, int N>
void pack(const T* a, Pack<T>* p, int groups) {
    constexpr int V = kLanes<T>;
    for (int g = 0; g < groups; ++g)
        for (int l = 0; l < V; ++l)
            for (int e = 0; e < N * N; ++e) p[g * N * N + e][l] = a[(std::size_t(g) * V + l) * N * N + e];
}
template <class T, int N>
void unpack(const Pack<T>* p, T* a, int groups) {
    constexpr int V = kLanes<T>;
    for (int g = 0; g < groups; ++g)
        for (int l = 0; l < V; ++l)
            for (int e = 0; e < N * N; ++e) a[(std::size_t(g) * V + l) * N * N + e] = p[g * N * N + e][l];
}

template <class T, int N>
int factor(Pack<T>* p, int groups) {
    using View = Kokkos::View<Pack<T>**, Kokkos::LayoutRight, Kokkos::HostSpace, Kokkos::MemoryUnmanaged>;
    int r = 0;
    for (int g = 0; g < groups; ++g) {
        View A(p + g * N * N, N, N);
        r |= KokkosBatched::SerialLU<KokkosBatched::Algo::LU::Unblocked>::invoke(A);
        for (int j = 0; j < N; ++j) {
            const Pack<T> s = KokkosBatched::sqrt(A(j, j));
            for (int i = j + 1; i < N; ++i) A(i, j) = A(i, j) * s;
            A(j, j) = Pack<T>(T(1)) / s;
        }
    }
    return r;
}

}  // namespace

// count is a multiple of the pack width; a pack buffer holds count * N * N
// elements. compactChol*_packed copies prepared packs into the work packs and
// factors them there (the library's kernel likewise reads a source and
// writes a destination); compactChol*_rowmajor packs row-major matrices into
// the work packs, factors them and unpacks the factors row-major.
#define COMPACT(T, tn, N)                                                                                  \
    COMPACT_API void compactPack_##tn##_##N(const T* a, void* packs, int count) {                        \
        pack<T, N>(a, static_cast<Pack<T>*>(packs), count / kLanes<T>);                                    \
    }                                                                                                      \
    COMPACT_API int compactChol_##tn##_##N##_packed(const void* src, void* work, int count) {             \
        const int groups = count / kLanes<T>;                                                              \
        const Pack<T>* s = static_cast<const Pack<T>*>(src);                                               \
        Pack<T>* w = static_cast<Pack<T>*>(work);                                                          \
        for (int e = 0; e < groups * N * N; ++e) w[e] = s[e];                                              \
        return factor<T, N>(w, groups);                                                                    \
    }                                                                                                      \
    COMPACT_API int compactChol_##tn##_##N##_rowmajor(const T* a, T* f, void* work, int count) {          \
        Pack<T>* w = static_cast<Pack<T>*>(work);                                                          \
        const int groups = count / kLanes<T>;                                                              \
        pack<T, N>(a, w, groups);                                                                          \
        const int r = factor<T, N>(w, groups);                                                             \
        unpack<T, N>(w, f, groups);                                                                        \
        return r;                                                                                          \
    }
COMPACT_API int compactLanes_32f() { return kLanes<float>; }
COMPACT_API int compactLanes_64f() { return kLanes<double>; }
COMPACT(float, 32f, 4)
COMPACT(double, 64f, 4)
COMPACT(double, 64f, 6)
