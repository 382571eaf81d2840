// The table of EigenValuesVectors for matrix arrays.
#include "eigen/general/ge_groups.h"

namespace qel::ops {

QEL_OPS_BY_TYPE(EigenValuesVectors_ma, eig::GroupOf<ge::VectorsMa>::Of)

}  // namespace qel::ops

#include "eigen_vectors_ma_entries.inc"
