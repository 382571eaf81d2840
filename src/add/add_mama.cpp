// Entry functions of the sums of two matrix arrays (mama, tama, tata): checks
// in their fixed order, the work measure, then one kernel or the driver.
#include "add_mama_entry.h"
#include "entries.h"

#define QEL_MAMA_ENTRIES(g, T, tn) QEL_MAMA_ENTRIES_OP(Add, g, T, tn)
QEL_MAMA_FOR_EACH(QEL_MAMA_ENTRIES)
