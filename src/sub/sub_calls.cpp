// The differences of matrices, matrix arrays, vectors and vector arrays on
// the call layer: the
// descriptions of the sums over the differences' kernels, with the groups
// whose single matrix comes first (mma, mta, tma, tta) added; entry functions
// stamped from the public header, the layer's drive() as every driver.
#include "elementwise/groups.h"
#include "entries.h"
#include "sub_mam_kernels.h"
#include "sub_mama.h"
#include "sub_mm_kernels.h"
#include "sub_mma.h"
#include "sub_vec.h"

QV_VV_KERNEL(Sub, OpSub, 32f, float)
QV_VV_KERNEL(Sub, OpSub, 64f, double)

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

// Single vectors: vector minus vector (vv), vector minus constant (vc) and
// constant minus vector (cv, the vector still the first argument). The
// InOrder masks name the lengths whose double-precision fixed paths go
// element by element; cv moves pairs from length 4 on.
using Sub_vv_32f = addv::Vv<OpSub, 0, float>;
using Sub_vv_64f = addv::Vv<OpSub, 1u << 3 | 1u << 4 | 1u << 5, double>;
using Sub_vc_32f = addv::Vc<OpSub, 0, float>;
using Sub_vc_64f = addv::Vc<OpSub, 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6, double>;
using Sub_cv_32f = addv::Vc<OpSubFrom, 0, float>;
using Sub_cv_64f = addv::Vc<OpSubFrom, 1u << 3, double>;

// Vector arrays: X(group, op, shape, measure, routes) for both types; the
// constant-first groups take the shape of their twin.
#define QEL_SUB_VEC_OPS(grp, op, Shape, measure, routes)                          \
    using Sub_##grp##_32f = addv::Group<op, addv::Shape<float>, measure, routes>; \
    using Sub_##grp##_64f = addv::Group<op, addv::Shape<double>, measure, routes>;
QEL_SUB_VEC_OPS(vac, OpSub, Vac, addv::measureVac, addv::kVecRoutes)
QEL_SUB_VEC_OPS(cva, OpSubFrom, Vac, subv::measureCva, subv::kCvaRoutes)
QEL_SUB_VEC_OPS(vaca, OpSub, Vaca, addv::measureVaca, addv::kVecRoutes)
QEL_SUB_VEC_OPS(cava, OpSubFrom, Vaca, addv::measureVaca, addv::kVecRoutes)
QEL_SUB_VEC_OPS(vca, OpSub, Vca, addv::measureVca, addv::kVecRoutes)
QEL_SUB_VEC_OPS(cav, OpSubFrom, Vca, addv::measureVca, addv::kVecRoutes)
QEL_SUB_VEC_OPS(vav, OpSub, Vav, addv::measureVav, addv::kVecRoutes)
QEL_SUB_VEC_OPS(vava, OpSub, Vava, addv::measureVava, addv::kVecRoutes)
QEL_SUB_VEC_OPS(vva, OpSub, Vva, addv::measureVav, subv::kVvaRoutes)

}  // namespace qel::ops

#include "sub_entries.inc"
