// Kernels of a matrix array minus one matrix (mam, mat, tam, tat), from the
// macros of the sums. Each line is one group and type; its trailing numbers
// are the orders that have a fixed-size path. The object-pointer kernels
// mam_64f_L, mat_32f_L and mat_64f_L and every _LS2 kernel hand each object
// to a single-matrix kernel.
#include "elementwise/one_matrix_kernels.h"
#include "sub_mam_kernels.h"
#include "sub_mm_kernels.h"

// Contiguous (h9_ownqelmSub_<g>_<tn>) and general-stride (_S2) kernels of
// every group and type: fixed orders 3 to 6.
#define QEL_SUB_MAM_OWN(op, T, tn, grp, Tr1, Tr2)                  \
    QEL_MAM_CONTIGUOUS(op, T, tn, grp, Tr1, Tr2, 3, 4, 5, 6)      \
    QEL_MAM_STRIDED(op, T, tn, grp, Tr1, Tr2, 3, 4, 5, 6)
QEL_MAM_GROUPS(QEL_SUB_MAM_OWN, Sub)

QEL_MAM_OBJPTR(Sub, float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(Sub, float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(Sub, float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_OBJPTR(Sub, double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(Sub, double, 64f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_EACH_C(Sub, double, 64f, mam, mm)
QEL_MAM_EACH_C(Sub, float, 32f, mat, mt)
QEL_MAM_EACH_C(Sub, double, 64f, mat, mt)

QEL_MAM_EACH_S2(Sub, float, 32f, mam, mm)
QEL_MAM_EACH_S2(Sub, double, 64f, mam, mm)
QEL_MAM_EACH_S2(Sub, float, 32f, mat, mt)
QEL_MAM_EACH_S2(Sub, double, 64f, mat, mt)
QEL_MAM_EACH_S2(Sub, float, 32f, tam, tm)
QEL_MAM_EACH_S2(Sub, double, 64f, tam, tm)
QEL_MAM_EACH_S2(Sub, float, 32f, tat, tt)
QEL_MAM_EACH_S2(Sub, double, 64f, tat, tt)

// Element pointers: mat has the general loop only.
QEL_MAM_ELEMPTR(Sub, float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Sub, float, 32f, mat, false, true)
QEL_MAM_ELEMPTR(Sub, float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Sub, float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Sub, double, 64f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Sub, double, 64f, mat, false, true)
QEL_MAM_ELEMPTR(Sub, double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Sub, double, 64f, tat, true, true, 3, 4, 5, 6)
