// Differences of two single matrices: the twenty-four kernels of groups mm,
// mt, tm and tt, from the same macros as the sums. The contiguous kernels have fixed orders 3 to 6.
#include "elementwise/matrix_kernels.h"
#include "sub_mm_kernels.h"

#define QEL_SUB_MM(T, tn, grp, Tr1, Tr2)                       \
    QEL_MM_KERNELS(Sub, T, tn, grp, Tr1, Tr2, 3, 4, 5, 6)

QEL_SUB_MM_GROUPS(QEL_SUB_MM)
