// Parallel drivers of a matrix array plus one matrix (mam, mat, tam, tat):
// one thread-count question, then each thread runs the single-thread kernel
// on its slice of src1 and dst; the single matrix src2 is shared.
#include "add_mam_split.h"

QEL_MAM_GROUPS(QEL_MAM_DRIVERS, Add)
