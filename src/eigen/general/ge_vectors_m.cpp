// The table of EigenValuesVectors for one matrix.
#include "eigen/general/ge_groups.h"

namespace qel::ops {

using EigenValuesVectors_m_32f = eig::Group<ge::VectorsM<float>>;
using EigenValuesVectors_m_64f = eig::Group<ge::VectorsM<double>>;

}  // namespace qel::ops

#include "eigen_vectors_m_entries.inc"
