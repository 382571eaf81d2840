// The Eigen peer of the matrix-vector shapes benchmark: fixed-size products
// of row-major H x W matrices in a loop over `count` objects, packed, for the
// groups the benchmark times. Shared by the SSE3 program and its
// native-instruction library.
#pragma once
#include <Eigen/Core>

namespace qb::mv {

enum Group { kMava = 0, kMav = 1, kMva = 2, kTava = 3, kGroups = 4 };

template <class T, int H, int W>
void eigenShapes(int g, const T* a, const T* x, T* d, int count) {
    using Mat = Eigen::Matrix<T, H, W, W == 1 ? Eigen::ColMajor : Eigen::RowMajor>;
    using VecW = Eigen::Matrix<T, W, 1>;
    using VecH = Eigen::Matrix<T, H, 1>;
    switch (g) {
        case kMava:
            for (int k = 0; k < count; ++k)
                Eigen::Map<VecH>(d + k * H).noalias() =
                    Eigen::Map<const Mat>(a + k * H * W) * Eigen::Map<const VecW>(x + k * W);
            break;
        case kMav:
            for (int k = 0; k < count; ++k)
                Eigen::Map<VecH>(d + k * H).noalias() = Eigen::Map<const Mat>(a + k * H * W) * Eigen::Map<const VecW>(x);
            break;
        case kMva:
            for (int k = 0; k < count; ++k)
                Eigen::Map<VecH>(d + k * H).noalias() = Eigen::Map<const Mat>(a) * Eigen::Map<const VecW>(x + k * W);
            break;
        default:
            for (int k = 0; k < count; ++k)
                Eigen::Map<VecW>(d + k * W).noalias() =
                    Eigen::Map<const Mat>(a + k * H * W).transpose() * Eigen::Map<const VecH>(x + k * H);
            break;
    }
}

}  // namespace qb::mv

// The shapes timed, rows x columns of the stored matrix.
#define QB_MV_SHAPES(X) X(2, 3) X(3, 2) X(4, 3) X(3, 4) X(3, 6) X(6, 3) X(2, 6) X(5, 5) X(6, 6) X(8, 8)
