// The loops of peers_eigen_solver.h, instantiated for one type by
// eigen_solver_peers_32f.cpp and eigen_solver_peers_64f.cpp.
#pragma once
#include <Eigen/Core>
#include <Eigen/Eigenvalues>

#include "peers_eigen_solver.h"

namespace qb {

// Solves matrices first to end - 1 one by one with a single solver and stores one real number for
// each at out[k * N], so that the result is used and disjoint ranges can run in parallel.
// Transposed maps the row-major data as column-major, which presents transpose(A) without moving
// anything.
template <class T, int N, bool Transposed>
void eigenSolverRun(const T* a, T* out, int first, int end, bool vectors) {
    using M = Eigen::Matrix<T, N, N, Transposed ? Eigen::ColMajor : Eigen::RowMajor>;
    Eigen::EigenSolver<Eigen::Matrix<T, N, N>> solver;
    for (int k = first; k < end; ++k) {
        solver.compute(Eigen::Map<const M>(a + std::size_t(k) * N * N), vectors);
        out[std::size_t(k) * N] = vectors ? solver.eigenvectors()(0, 0).real() : solver.eigenvalues()[0].real();
    }
}

// Explicit instantiations let other sources call the loops without compiling Eigen's solver; an
// order not listed here has no definition to link to.
#define QB_EIGEN_SOLVER_PEERS(T)                                                      \
    template void eigenSolverRun<T, 3, false>(const T*, T*, int, int, bool);          \
    template void eigenSolverRun<T, 4, false>(const T*, T*, int, int, bool);          \
    template void eigenSolverRun<T, 6, false>(const T*, T*, int, int, bool);          \
    template void eigenSolverRun<T, 3, true>(const T*, T*, int, int, bool);           \
    template void eigenSolverRun<T, 4, true>(const T*, T*, int, int, bool);           \
    template void eigenSolverRun<T, 6, true>(const T*, T*, int, int, bool);

}  // namespace qb
