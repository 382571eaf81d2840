// The tables of the one-set family EigenValuesVectorsRight: every form and
// both types run the same engine (kRight).
#include "eigen/general/ge_groups.h"
#include "eigen/general/ge_right.h"

namespace qel::ge {

template <class T>
using RightM = eig::Group<OneSetM<T, kRight, RightSet>>;
template <class T>
using RightMa = eig::Group<OneSetMa<T, kRight, RightSet>>;

}  // namespace qel::ge

#include "eigen_right_entries.inc"
