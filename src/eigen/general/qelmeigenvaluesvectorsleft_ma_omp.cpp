// Parallel drivers of EigenValuesVectorsLeft_ma: one scratch slice of the
// eigenvector buffer size per thread, the first failing status kept; the
// calling thread with the caller's buffer when no block can be had.
#include "eigen/general/ge_left.h"

QEL_GE_ONESET_DRIVERS(EigenValuesVectorsLeft, 32f, float)
QEL_GE_ONESET_DRIVERS(EigenValuesVectorsLeft, 64f, double)
