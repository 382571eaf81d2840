// The tables of the one-set families, EigenValuesVectorsLeft and
// EigenValuesVectorsRight: every form and both types of a family run the
// same engine (kLeft, kRight). Each family's entries are a unit of their own
// (ge_onesets_left.cpp, ge_onesets_right.cpp).
#pragma once
#include "eigen/general/ge_groups.h"
#include "eigen/general/ge_left.h"
#include "eigen/general/ge_right.h"

namespace qel::ge {

template <class T>
using LeftM = eig::Group<OneSetM<T, kLeft, LeftSet>>;
template <class T>
using LeftMa = eig::Group<OneSetMa<T, kLeft, LeftSet>>;
template <class T>
using RightM = eig::Group<OneSetM<T, kRight, RightSet>>;
template <class T>
using RightMa = eig::Group<OneSetMa<T, kRight, RightSet>>;

}  // namespace qel::ge
