// Parallel drivers of mama, tama and tata: the one split of the library over
// the same kernels the entry functions call. The element-stride test is made
// once, so the calling thread and every slice run the same kernel variant.
#include "add_mama_split.h"

#define QEL_MAMA_DRIVERS(g, T, tn) QEL_MAMA_DRIVERS_OP(Add, g, T, tn)
QEL_MAMA_FOR_EACH(QEL_MAMA_DRIVERS)
