// The kernels of the sums of a matrix array with one matrix (mam, mat, tam,
// tat); names and argument lists in elementwise/one_matrix.h.
#pragma once
#include "elementwise/one_matrix.h"

QEL_MAM_GROUPS(QEL_MAM_DECLARE, Add)
