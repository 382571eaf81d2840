// The table of EigenValuesVectors for one matrix.
#include "eigen/general/ge_groups.h"

namespace qel::ops {

QEL_OPS_BY_TYPE(EigenValuesVectors_m, eig::GroupOf<ge::VectorsM>::Of)

}  // namespace qel::ops

#include "eigen_vectors_m_entries.inc"
