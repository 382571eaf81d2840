// The table of EigenValuesVectorsRight: every form and both types run the
// same engine (kRight).
#include "eigen/general/ge_groups.h"
#include "eigen/general/ge_right.h"

namespace qel::ops {

using EigenValuesVectorsRight_m_32f = eig::Group<ge::OneSetM<float, ge::kRight, ge::RightSet>>;
using EigenValuesVectorsRight_m_64f = eig::Group<ge::OneSetM<double, ge::kRight, ge::RightSet>>;
using EigenValuesVectorsRight_ma_32f = eig::Group<ge::OneSetMa<float, ge::kRight, ge::RightSet>>;
using EigenValuesVectorsRight_ma_64f = eig::Group<ge::OneSetMa<double, ge::kRight, ge::RightSet>>;

}  // namespace qel::ops

#include "eigen_right_entries.inc"
