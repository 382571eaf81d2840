// The table of EigenValuesVectorsLeft: every form and both types run the
// same engine (kLeft).
#include "eigen/general/ge_groups.h"
#include "eigen/general/ge_left.h"

namespace qel::ops {

using EigenValuesVectorsLeft_m_32f = eig::Group<ge::OneSetM<float, ge::kLeft, ge::LeftSet>>;
using EigenValuesVectorsLeft_m_64f = eig::Group<ge::OneSetM<double, ge::kLeft, ge::LeftSet>>;
using EigenValuesVectorsLeft_ma_32f = eig::Group<ge::OneSetMa<float, ge::kLeft, ge::LeftSet>>;
using EigenValuesVectorsLeft_ma_64f = eig::Group<ge::OneSetMa<double, ge::kLeft, ge::LeftSet>>;

}  // namespace qel::ops

#include "eigen_left_entries.inc"
