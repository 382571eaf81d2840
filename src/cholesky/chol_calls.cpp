// The Cholesky family's entry functions, stamped from the public header over
// the groups of chol_groups.h.
#include "chol_groups.h"
#include "entries.h"

namespace qel::ops {

QEL_OPS_BY_TYPE(CholeskyDecomp_m, chol::DecompM)
QEL_OPS_BY_TYPE(CholeskyDecomp_ma, chol::DecompMa)
QEL_OPS_BY_TYPE(CholeskyBackSubst_mv, chol::SolveMv)
QEL_OPS_BY_TYPE(CholeskyBackSubst_mva, chol::SolveMva)
QEL_OPS_BY_TYPE(CholeskyBackSubst_mava, chol::SolveMava)

}  // namespace qel::ops

#include "cholesky_entries.inc"
