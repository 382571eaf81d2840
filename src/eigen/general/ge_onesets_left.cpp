// The entry functions of EigenValuesVectorsLeft (ge_onesets.h).
#include "eigen/general/ge_onesets.h"

#include "eigen_left_entries.inc"
