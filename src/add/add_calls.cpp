// The sums of matrices, matrix arrays, vectors and vector arrays on the call
// layer: one description
// per group and type (the kernels it chooses from, in elementwise/groups.h's order),
// and their entry functions, stamped from the public header. The parallel
// driver of every array group is the layer's drive().
#include "add_mam_kernels.h"
#include "add_mama.h"
#include "add_mm_kernels.h"
#include "elementwise/vectors.h"
#include "entries.h"
#include "elementwise/groups.h"

QV_VV_KERNEL(Add, OpAdd, 32f, float)
QV_VV_KERNEL(Add, OpAdd, 64f, double)

namespace qel::ops {

#define QEL_ADD_MM_OPS(grp)                                                      \
    using Add_##grp##_32f = ew::Mm<float, QEL_EW_MATRIX_KERNELS(Add, grp, 32f)>; \
    using Add_##grp##_64f = ew::Mm<double, QEL_EW_MATRIX_KERNELS(Add, grp, 64f)>;
QEL_ADD_MM_OPS(mm)
QEL_ADD_MM_OPS(tm)
QEL_ADD_MM_OPS(tt)

// The strided mam groups, the only ones with no transposed operand, test
// strides before sizes.
#define QEL_ADD_MAM_OPS(op, T, tn, grp, Tr1, Tr2) \
    using op##_##grp##_##tn = ew::Mam<T, !(Tr1) && !(Tr2), QEL_EW_ARRAY_KERNELS(op, grp, tn)>;
QEL_MAM_GROUPS(QEL_ADD_MAM_OPS, Add)

#define QEL_ADD_MAMA_OPS(grp, T, tn) using Add_##grp##_##tn = ew::Mama<T, QEL_EW_ARRAY_KERNELS(Add, grp, tn)>;
QEL_MAMA_FOR_EACH(QEL_ADD_MAMA_OPS)

// Single vectors: vector plus vector (vv) and vector plus constant (vc). The
// InOrder masks name the lengths whose double-precision fixed paths go
// element by element.
using Add_vv_32f = addv::Vv<OpAdd, 0, float>;
using Add_vv_64f = addv::Vv<OpAdd, 1u << 3 | 1u << 5, double>;
using Add_vc_32f = addv::Vc<OpAdd, 0, float>;
using Add_vc_64f = addv::Vc<OpAdd, 1u << 3 | 1u << 4 | 1u << 5, double>;

// Vector arrays: X(group, shape, measure) for both types.
#define QEL_ADD_VEC_OPS(grp, Shape, measure)                                                         \
    using Add_##grp##_32f = addv::Group<OpAdd, addv::Shape<float>, addv::measure, addv::kVecRoutes>; \
    using Add_##grp##_64f = addv::Group<OpAdd, addv::Shape<double>, addv::measure, addv::kVecRoutes>;
QEL_ADD_VEC_OPS(vac, Vac, measureVac)
QEL_ADD_VEC_OPS(vaca, Vaca, measureVaca)
QEL_ADD_VEC_OPS(vca, Vca, measureVca)
QEL_ADD_VEC_OPS(vav, Vav, measureVav)
QEL_ADD_VEC_OPS(vava, Vava, measureVava)

}  // namespace qel::ops

#include "add_entries.inc"
