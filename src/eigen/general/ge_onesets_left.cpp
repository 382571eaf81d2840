// The tables of the one-set family EigenValuesVectorsLeft: every form and
// both types run the same engine (kLeft). The Right family is
// ge_onesets_right.cpp, a unit of its own for the compile.
#include "eigen/general/ge_groups.h"
#include "eigen/general/ge_left.h"

namespace qel::ge {

template <class T>
using LeftM = eig::Group<OneSetM<T, kLeft, LeftSet>>;
template <class T>
using LeftMa = eig::Group<OneSetMa<T, kLeft, LeftSet>>;

}  // namespace qel::ge

#include "eigen_left_entries.inc"
