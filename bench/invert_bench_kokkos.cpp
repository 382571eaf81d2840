// The compact-layout peer of the inversion benchmark: KokkosKernels' batched
// serial LU (no pivoting) on Vector<SIMD<T>, V> packs, the matrix index
// fastest (one register holds one element of V matrices), then the identity
// and two triangular solves (unit lower, then upper) giving the inverse.
// Built for this machine's instruction set in a library of its own.
#include <Kokkos_Core.hpp>
#include <KokkosBatched_LU_Decl.hpp>
#include <KokkosBatched_LU_Serial_Impl.hpp>
#include <KokkosBatched_SetIdentity_Decl.hpp>
#include <KokkosBatched_SetIdentity_Impl.hpp>
#include <KokkosBatched_Trsm_Decl.hpp>
#include <KokkosBatched_Trsm_Serial_Impl.hpp>
#include <KokkosBatched_Vector.hpp>

#include <cstddef>

#define COMPACT_API extern "C" __attribute__((visibility("default")))

namespace {

template <class T>
constexpr int kLanes = 32 / int(sizeof(T));  // one AVX register

template <class T>
using Pack = KokkosBatched::Vector<KokkosBatched::SIMD<T>, kLanes<T>>;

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

// The LU of each group of w in place, its inverse into x.
template <class T, int N>
int invert(Pack<T>* w, Pack<T>* x, int groups) {
    namespace KB = KokkosBatched;
    using View = Kokkos::View<Pack<T>**, Kokkos::LayoutRight, Kokkos::HostSpace, Kokkos::MemoryUnmanaged>;
    int r = 0;
    for (int g = 0; g < groups; ++g) {
        View A(w + g * N * N, N, N), B(x + g * N * N, N, N);
        r |= KB::SerialLU<KB::Algo::LU::Unblocked>::invoke(A);
        KB::SerialSetIdentity::invoke(B);
        KB::SerialTrsm<KB::Side::Left, KB::Uplo::Lower, KB::Trans::NoTranspose, KB::Diag::Unit,
                       KB::Algo::Trsm::Unblocked>::invoke(T(1), A, B);
        KB::SerialTrsm<KB::Side::Left, KB::Uplo::Upper, KB::Trans::NoTranspose, KB::Diag::NonUnit,
                       KB::Algo::Trsm::Unblocked>::invoke(T(1), A, B);
    }
    return r;
}

}  // namespace

// count is a multiple of the pack width; each pack buffer holds count * N * N
// elements. compactInv*_packed copies prepared packs into the work packs and
// inverts them into out packs; compactInv*_rowmajor packs row-major matrices
// into the work packs, inverts them and unpacks the inverses row-major.
#define COMPACT(T, tn, N)                                                                                  \
    COMPACT_API void compactPack_##tn##_##N(const T* a, void* packs, int count) {                        \
        pack<T, N>(a, static_cast<Pack<T>*>(packs), count / kLanes<T>);                                    \
    }                                                                                                      \
    COMPACT_API int compactInv_##tn##_##N##_packed(const void* src, void* work, void* out, int count) {   \
        const int groups = count / kLanes<T>;                                                              \
        const Pack<T>* s = static_cast<const Pack<T>*>(src);                                               \
        Pack<T>* w = static_cast<Pack<T>*>(work);                                                          \
        for (int e = 0; e < groups * N * N; ++e) w[e] = s[e];                                              \
        return invert<T, N>(w, static_cast<Pack<T>*>(out), groups);                                        \
    }                                                                                                      \
    COMPACT_API int compactInv_##tn##_##N##_rowmajor(const T* a, T* f, void* work, void* out, int count) { \
        Pack<T>* w = static_cast<Pack<T>*>(work);                                                          \
        Pack<T>* x = static_cast<Pack<T>*>(out);                                                           \
        const int groups = count / kLanes<T>;                                                              \
        pack<T, N>(a, w, groups);                                                                          \
        const int r = invert<T, N>(w, x, groups);                                                          \
        unpack<T, N>(x, f, groups);                                                                        \
        return r;                                                                                          \
    }
COMPACT(float, 32f, 4)
COMPACT(double, 64f, 4)
COMPACT(double, 64f, 6)
