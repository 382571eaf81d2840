// The table of EigenValues (one matrix, arrays) and of the buffer-size
// queries of both general families.
#include "eigen/general/ge_groups.h"

namespace qel::ops {

using EigenValues_m_32f = eig::Group<ge::ValuesM<float>>;
using EigenValues_m_64f = eig::Group<ge::ValuesM<double>>;
using EigenValues_ma_32f = eig::Group<ge::ValuesMa<float>>;
using EigenValues_ma_64f = eig::Group<ge::ValuesMa<double>>;
using EigenValuesGetBufSize_32f = ge::BufSize<float, 1>;
using EigenValuesGetBufSize_64f = ge::BufSize<double, 1>;
using EigenValuesVectorsGetBufSize_32f = ge::BufSize<float, 3>;
using EigenValuesVectorsGetBufSize_64f = ge::BufSize<double, 3>;

}  // namespace qel::ops

#include "eigen_values_entries.inc"
