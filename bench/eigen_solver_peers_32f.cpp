// The EigenSolver loops of the general eigen benchmarks, 32f.
#include "eigen_solver_peers.h"

namespace qb {
QB_EIGEN_SOLVER_PEERS(float)
}  // namespace qb
