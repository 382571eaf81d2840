// Entry functions and kernels of EigenValuesVectorsRight_m and _ma.
//
// Kernels (one template, instantiated per form and type):
//   h9_ownqelmEigenValuesVectorsRight_m_{32f,64f}[_P]       oneSetOne<T, kRight, RightSet>
//   h9_ownqelmEigenValuesVectorsRight_ma_{32f,64f}[_L|_P]   oneSetArray<T, kRight, RightSet>
#include "eigen/general/ge_right.h"

// All ten kernels run the same engine (kRight), whatever the form.
QEL_GE_ONESET_M(EigenValuesVectorsRight, 32f, float, qel::ge::RightSet, qel::ge::kRight, qel::ge::kRight)
QEL_GE_ONESET_M(EigenValuesVectorsRight, 64f, double, qel::ge::RightSet, qel::ge::kRight, qel::ge::kRight)
QEL_GE_ONESET_MA(EigenValuesVectorsRight, 32f, float, qel::ge::RightSet, qel::ge::kRight)
QEL_GE_ONESET_MA(EigenValuesVectorsRight, 64f, double, qel::ge::RightSet, qel::ge::kRight)
