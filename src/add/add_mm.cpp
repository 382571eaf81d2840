// Sums of two single matrices: the eighteen kernels of groups mm, tm and tt,
// all from the templates of elementwise/matrix_paths.h.
#include "elementwise/matrix_kernels.h"
#include "add_mm_kernels.h"

// The contiguous kernels have fixed orders 3 to 5.
#define QEL_MM_GROUP(grp, Tr1, Tr2)                         \
    QEL_MM_KERNELS(Add, float, 32f, grp, Tr1, Tr2, 3, 4, 5)  \
    QEL_MM_KERNELS(Add, double, 64f, grp, Tr1, Tr2, 3, 4, 5)

QEL_MM_GROUP(mm, false, false)
QEL_MM_GROUP(tm, true, false)
QEL_MM_GROUP(tt, true, true)
