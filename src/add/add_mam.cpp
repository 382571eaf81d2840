// Entry functions of a matrix array plus one matrix (mam, mat, tam, tat): the
// checks in each form's order, then the work measure chooses between the
// single-thread kernel and the parallel driver.
#include "add_mam_entry.h"
#include "entries.h"

QEL_MAM_GROUPS(QEL_MAM_ENTRIES, Add)
