// The table of EigenValuesVectors for matrix arrays.
#include "eigen/general/ge_groups.h"

namespace qel::ops {

using EigenValuesVectors_ma_32f = eig::Group<ge::VectorsMa<float>>;
using EigenValuesVectors_ma_64f = eig::Group<ge::VectorsMa<double>>;

}  // namespace qel::ops

#include "eigen_vectors_ma_entries.inc"
