// The table of EigenValues (one matrix, arrays) and of the buffer-size
// queries of both general families.
#include "eigen/general/ge_groups.h"

namespace qel::ops {

QEL_OPS_BY_TYPE(EigenValues_m, eig::GroupOf<ge::ValuesM>::Of)
QEL_OPS_BY_TYPE(EigenValues_ma, eig::GroupOf<ge::ValuesMa>::Of)
using EigenValuesGetBufSize_32f = ge::BufSize<float, 1>;
using EigenValuesGetBufSize_64f = ge::BufSize<double, 1>;
using EigenValuesVectorsGetBufSize_32f = ge::BufSize<float, 3>;
using EigenValuesVectorsGetBufSize_64f = ge::BufSize<double, 3>;

}  // namespace qel::ops

#include "eigen_values_entries.inc"
