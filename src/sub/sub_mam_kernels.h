// A matrix array minus one matrix: dst_k = op(src1_k) - op(src2) for every
// object k (groups mam, mat, tam, tat); names and argument lists as the sums'.
#pragma once
#include "elementwise/one_matrix.h"

QEL_MAM_GROUPS(QEL_MAM_DECLARE, Sub)
