// Entry functions and kernels of EigenValuesVectorsLeft_m and _ma.
//
// Kernels (one template, instantiated per form and type):
//   h9_ownqelmEigenValuesVectorsLeft_m_{32f,64f}[_P]       oneSetOne<T, kLeft, LeftSet>
//   h9_ownqelmEigenValuesVectorsLeft_ma_{32f,64f}[_L|_P]   oneSetArray<T, kLeft, LeftSet>
#include "eigen/general/ge_left.h"

// All ten kernels run the same engine (kLeft), whatever the form.
QEL_GE_ONESET_M(EigenValuesVectorsLeft, 32f, float, qel::ge::LeftSet, qel::ge::kLeft, qel::ge::kLeft)
QEL_GE_ONESET_M(EigenValuesVectorsLeft, 64f, double, qel::ge::LeftSet, qel::ge::kLeft, qel::ge::kLeft)
QEL_GE_ONESET_MA(EigenValuesVectorsLeft, 32f, float, qel::ge::LeftSet, qel::ge::kLeft)
QEL_GE_ONESET_MA(EigenValuesVectorsLeft, 64f, double, qel::ge::LeftSet, qel::ge::kLeft)
