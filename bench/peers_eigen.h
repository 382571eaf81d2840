// The Eigen peers every benchmark may call (peers.h includes this where
// Eigen is installed): fixed-size products in a loop over objects, the peer
// of the products over matrix arrays: d_k = A_k * B_k (mama), A_k * B (mam)
// and A * B_k (mma), row-major matrices packed one after another. Also
// built into the native twins of the matrix-array products benchmarks.
#pragma once
#include <Eigen/Core>

#include <cstddef>

namespace qb {

enum ProductOp { kMama = 0, kMam = 1, kMma = 2 };

// R x K times K x C; eigenLoop is the square case.
template <class T, int R, int K, int C>
void eigenShapeLoop(int op, const T* a, const T* b, T* d, int lo, int hi) {
    using A = Eigen::Matrix<T, R, K, Eigen::RowMajor>;
    using B = Eigen::Matrix<T, K, C, Eigen::RowMajor>;
    using D = Eigen::Matrix<T, R, C, Eigen::RowMajor>;
    for (int k = lo; k < hi; ++k) {
        const T* ak = op == kMma ? a : a + static_cast<std::ptrdiff_t>(k) * (R * K);
        const T* bk = op == kMam ? b : b + static_cast<std::ptrdiff_t>(k) * (K * C);
        Eigen::Map<D>(d + static_cast<std::ptrdiff_t>(k) * (R * C)).noalias() =
            Eigen::Map<const A>(ak) * Eigen::Map<const B>(bk);
    }
}

template <class T, int N>
void eigenLoop(int op, const T* a, const T* b, T* d, int lo, int hi) {
    eigenShapeLoop<T, N, N, N>(op, a, b, d, lo, hi);
}

}  // namespace qb
