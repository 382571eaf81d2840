// Entry functions of the differences of two matrix arrays (mama, mata, tama,
// tata): the checks, work measure and limits of the sums.
#include "add/add_mama_entry.h"
#include "entries.h"
#include "sub_mama.h"

#define QEL_SUB_MAMA_ENTRIES(g, T, tn) QEL_MAMA_ENTRIES_OP(Sub, g, T, tn)
QEL_SUB_MAMA_FOR_EACH(QEL_SUB_MAMA_ENTRIES)
