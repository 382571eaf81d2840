// Parallel drivers of the differences of two matrix arrays (mama, mata, tama,
// tata): the split of the sums over the differences' kernels.
#include "add/add_mama_split.h"
#include "sub_mama.h"

#define QEL_SUB_MAMA_DRIVERS(g, T, tn) QEL_MAMA_DRIVERS_OP(Sub, g, T, tn)
QEL_SUB_MAMA_FOR_EACH(QEL_SUB_MAMA_DRIVERS)
