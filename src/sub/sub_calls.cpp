// The differences of matrices and matrix arrays on the call layer: the
// descriptions of the sums over the differences' kernels, with the groups
// whose single matrix comes first (mma, mta, tma, tta) added; entry functions
// stamped from the public header, the layer's drive() as every driver.
#include "add/ew_groups.h"
#include "entries.h"
#include "sub_mam_kernels.h"
#include "sub_mama.h"
#include "sub_mm_kernels.h"
#include "sub_mma.h"

namespace qel::ops {

#define QEL_SUB_MM_OPS(T, tn, grp, ...) using Sub_##grp##_##tn = ew::Mm<T, QEL_EW_MATRIX_KERNELS(Sub, grp, tn)>;
QEL_SUB_MM_GROUPS(QEL_SUB_MM_OPS)

// The strided groups with no transposed operand (mam, mma) test strides
// before sizes.
#define QEL_SUB_MAM_OPS(op, T, tn, grp, Tr1, Tr2) \
    using op##_##grp##_##tn = ew::Mam<T, !(Tr1) && !(Tr2), QEL_EW_ARRAY_KERNELS(op, grp, tn)>;
QEL_MAM_GROUPS(QEL_SUB_MAM_OPS, Sub)

#define QEL_SUB_MMA_OPS(T, tn, grp, Tr1, Tr2) \
    using Sub_##grp##_##tn = ew::Mma<T, !(Tr1) && !(Tr2), QEL_EW_ARRAY_KERNELS(Sub, grp, tn)>;
QEL_MMA_GROUPS(QEL_SUB_MMA_OPS)

#define QEL_SUB_MAMA_OPS(grp, T, tn) using Sub_##grp##_##tn = ew::Mama<T, QEL_EW_ARRAY_KERNELS(Sub, grp, tn)>;
QEL_SUB_MAMA_FOR_EACH(QEL_SUB_MAMA_OPS)

}  // namespace qel::ops

#include "sub_entries.inc"
