// The Eigen peers every benchmark may call (peers.h includes this where
// Eigen is installed): fixed-size products in a loop over objects, the peer
// of the products over matrix arrays: d_k = A_k * B_k (mama), A_k * B (mam)
// and A * B_k (mma), row-major N x N matrices packed one after another. Also
// built into the native twin of the matrix-array products benchmark.
#pragma once
#include <Eigen/Core>

#include <cstddef>

namespace qb {

enum ProductOp { kMama = 0, kMam = 1, kMma = 2 };

template <class T, int N>
void eigenLoop(int op, const T* a, const T* b, T* d, int lo, int hi) {
    using M = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    constexpr int S = N * N;
    for (int k = lo; k < hi; ++k) {
        const T* ak = op == kMma ? a : a + static_cast<std::ptrdiff_t>(k) * S;
        const T* bk = op == kMam ? b : b + static_cast<std::ptrdiff_t>(k) * S;
        Eigen::Map<M>(d + static_cast<std::ptrdiff_t>(k) * S).noalias() =
            Eigen::Map<const M>(ak) * Eigen::Map<const M>(bk);
    }
}

}  // namespace qb
