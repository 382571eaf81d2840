// The Eigen peer of the general eigen arrays: EigenSolver on fixed-size types
// in a loop over the matrices of qb::generalMatrices, with its vectors or
// without, on the calling thread or split over every hardware thread
// (range(1)). Transposed false maps each matrix as stored (Eigen's vectors are
// then u with A u = lambda u), true maps transpose(A). The loops are compiled
// once per type (eigen_solver_peers_32f.cpp, _64f.cpp), apart from the
// programs: the solver's instantiations took each program past 50 s.
#pragma once
#include <cstddef>
#include <vector>

#include "peers.h"

namespace qb {

// Matrices first .. end-1 of those at a (N x N each, rows packed); one value
// of each to out[k * N], so that no result goes unused.
template <class T, int N, bool Transposed>
void eigenSolverRun(const T* a, T* out, int first, int end, bool vectors);

template <class T, int N, bool Transposed>
void eigenSolverVectors(benchmark::State& st) {
    const int count = int(st.range(0));
    const std::vector<T> a = generalMatrices<T>(N, count);
    std::vector<T> re(std::size_t(N) * count);
    for (auto _ : st) {
        peerLoop(st.range(1) != 0, count, [&](int first, int end) {
            eigenSolverRun<T, N, Transposed>(a.data(), re.data(), first, end, true);
        });
        benchmark::ClobberMemory();
    }
    report(st, count);
}

}  // namespace qb
