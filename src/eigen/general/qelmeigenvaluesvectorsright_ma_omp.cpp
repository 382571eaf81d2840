// Parallel drivers of EigenValuesVectorsRight_ma: one scratch slice of the
// eigenvector buffer size per thread, the first failing status kept; the
// calling thread with the caller's buffer when no block can be had.
#include "eigen/general/ge_right.h"

QEL_GE_ONESET_DRIVERS(EigenValuesVectorsRight, 32f, float)
QEL_GE_ONESET_DRIVERS(EigenValuesVectorsRight, 64f, double)
