// The compact-layout peer of the Cholesky benchmark: KokkosKernels' batched
// serial LU (no pivoting) on Vector<SIMD<T>, V> packs, the matrix index
// fastest (one register holds one element of V matrices), its unit lower
// factor's columns then scaled by sqrt(U(j,j)) and the diagonal replaced by
// 1/sqrt(U(j,j)), which is the Cholesky factor in this library's layout.
// Built for this machine's instruction set in a library of its own.
#include <KokkosBatched_LU_Decl.hpp>
#include <KokkosBatched_LU_Serial_Impl.hpp>

#include "compact_kokkos.h"

namespace {

using compact::kLanes;
using compact::MatrixView;
using compact::Pack;

template <class T, int N>
int factor(Pack<T>* p, int groups) {
    using View = MatrixView<T>;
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

template <class T, int N>
int factorInPlace(Pack<T>* w, Pack<T>*, int groups) {
    return factor<T, N>(w, groups);
}

}  // namespace

// The entries of peers_compact.h: the factors in place of the work packs.
#define COMPACT(T, tn, N)                                                                                  \
    COMPACT_PACK_ENTRY(T, tn, N)                                                                           \
    COMPACT_API int compactChol_##tn##_##N##_packed(const void* src, void* work, int count) {             \
        return compact::runPacked<T, N>(src, work, nullptr, count, factorInPlace<T, N>);                   \
    }                                                                                                      \
    COMPACT_API int compactChol_##tn##_##N##_rowmajor(const T* a, T* f, void* work, int count) {          \
        return compact::runRowMajor<T, N, false>(a, f, work, nullptr, count, factorInPlace<T, N>);         \
    }
COMPACT_API int compactLanes_32f() { return kLanes<float>; }
COMPACT_API int compactLanes_64f() { return kLanes<double>; }
COMPACT(float, 32f, 4)
COMPACT(double, 64f, 4)
COMPACT(double, 64f, 6)
