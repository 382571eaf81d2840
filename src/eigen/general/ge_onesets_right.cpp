// The entry functions of EigenValuesVectorsRight (ge_onesets.h).
#include "eigen/general/ge_onesets.h"

#include "eigen_right_entries.inc"
