// Entry functions of a matrix array minus one matrix (mam, mat, tam, tat):
// the checks and limits of the sums; the strided mam functions test strides
// before sizes.
#include "add/add_mam_entry.h"
#include "entries.h"
#include "sub_mam_kernels.h"

QEL_MAM_GROUPS(QEL_MAM_ENTRIES, Sub)
