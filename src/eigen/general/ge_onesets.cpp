// The tables of the one-set families, EigenValuesVectorsLeft and
// EigenValuesVectorsRight: every form and both types of a family run the
// same engine (kLeft, kRight).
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

namespace qel::ops {

using EigenValuesVectorsLeft_m_32f = ge::LeftM<float>;
using EigenValuesVectorsLeft_m_64f = ge::LeftM<double>;
using EigenValuesVectorsLeft_ma_32f = ge::LeftMa<float>;
using EigenValuesVectorsLeft_ma_64f = ge::LeftMa<double>;
using EigenValuesVectorsRight_m_32f = ge::RightM<float>;
using EigenValuesVectorsRight_m_64f = ge::RightM<double>;
using EigenValuesVectorsRight_ma_32f = ge::RightMa<float>;
using EigenValuesVectorsRight_ma_64f = ge::RightMa<double>;

}  // namespace qel::ops

#include "eigen_onesets_entries.inc"
