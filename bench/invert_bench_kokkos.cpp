// The compact-layout peer of the inversion benchmark: KokkosKernels' batched
// serial LU (no pivoting) on Vector<SIMD<T>, V> packs, the matrix index
// fastest (one register holds one element of V matrices), then the identity
// and two triangular solves (unit lower, then upper) giving the inverse.
// Built for this machine's instruction set in a library of its own.
#include <KokkosBatched_LU_Decl.hpp>
#include <KokkosBatched_LU_Serial_Impl.hpp>
#include <KokkosBatched_SetIdentity_Decl.hpp>
#include <KokkosBatched_SetIdentity_Impl.hpp>
#include <KokkosBatched_Trsm_Decl.hpp>
#include <KokkosBatched_Trsm_Serial_Impl.hpp>

#include "compact_kokkos.h"

namespace {

using compact::MatrixView;
using compact::Pack;

// The LU of each group of w in place, its inverse into x.
template <class T, int N>
int invert(Pack<T>* w, Pack<T>* x, int groups) {
    namespace KB = KokkosBatched;
    using View = MatrixView<T>;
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

// The entries of peers_compact.h: the LU in the work packs, the inverses in
// the out packs.
#define COMPACT(T, tn, N)                                                                                  \
    COMPACT_PACK_ENTRY(T, tn, N)                                                                           \
    COMPACT_API int compactInv_##tn##_##N##_packed(const void* src, void* work, void* out, int count) {   \
        return compact::runPacked<T, N>(src, work, out, count, invert<T, N>);                              \
    }                                                                                                      \
    COMPACT_API int compactInv_##tn##_##N##_rowmajor(const T* a, T* f, void* work, void* out, int count) { \
        return compact::runRowMajor<T, N, true>(a, f, work, out, count, invert<T, N>);                     \
    }
COMPACT(float, 32f, 4)
COMPACT(double, 64f, 4)
COMPACT(double, 64f, 6)
