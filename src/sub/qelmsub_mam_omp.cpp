// Parallel drivers of a matrix array minus one matrix (mam, mat, tam, tat):
// each thread runs the single-thread kernel on its slice of src1 and dst; the
// single matrix src2 is shared.
#include "add/add_mam_split.h"
#include "sub_mam_kernels.h"

QEL_MAM_GROUPS(QEL_MAM_DRIVERS, Sub)
