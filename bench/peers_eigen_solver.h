// The Eigen peer of the general eigenvector arrays: EigenSolver on
// fixed-size types in a loop over the matrices of qb::generalMatrices, with
// its vectors. Layout RowMajor maps each matrix as stored (Eigen's vectors
// are then u with A u = lambda u), ColMajor maps transpose(A).
#pragma once
#include <Eigen/Core>
#include <Eigen/Eigenvalues>

#include <cstddef>
#include <vector>

#include "peers.h"

namespace qb {

template <class T, int N, int Layout>
void eigenSolverVectors(benchmark::State& st) {
    const int count = int(st.range(0));
    using M = Eigen::Matrix<T, N, N, Layout>;
    const std::vector<T> a = generalMatrices<T>(N, count);
    std::vector<T> re(std::size_t(N) * count);
    Eigen::EigenSolver<Eigen::Matrix<T, N, N>> solver;
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            solver.compute(Eigen::Map<const M>(a.data() + std::size_t(k) * N * N), true);
            re[std::size_t(k) * N] = solver.eigenvectors()(0, 0).real();
        }
        benchmark::ClobberMemory();
    }
    report(st, count);
}

}  // namespace qb
