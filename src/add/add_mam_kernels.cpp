// Kernels of a matrix array plus one matrix (mam, mat, tam, tat), from the
// macros of elementwise/one_matrix_kernels.h. Each line of the tables below is one group and
// type; its trailing numbers are the orders that have a fixed-size path.
#include "elementwise/one_matrix_kernels.h"
#include "add_mm_kernels.h"

// Each row defines one kernel. The two flags say whether src1 and src2 are read transposed, so tam
// is true, false and mat is false, true. A row without trailing orders has no fixed-size path. The
// order lists differ between rows, so check the row itself: contiguous mat starts at 4 for float
// but at 3 for double. The EACH rows name a single-matrix group instead: mam uses mm, tam uses tm,
// tat uses tt. There is no single-matrix group with only src2 transposed, which is why mat has its
// own OBJPTR_STRIDED rows. Object-pointer mam for double comes from the EACH_C row.
QEL_MAM_CONTIGUOUS(Add, float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(Add, float, 32f, mat, false, true, 4, 5, 6)
QEL_MAM_CONTIGUOUS(Add, float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(Add, float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(Add, double, 64f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(Add, double, 64f, mat, false, true, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(Add, double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(Add, double, 64f, tat, true, true, 3, 4, 5, 6)

QEL_MAM_OBJPTR(Add, float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(Add, float, 32f, mat, false, true, 4, 5, 6)
QEL_MAM_OBJPTR(Add, float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(Add, float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_OBJPTR(Add, double, 64f, mat, false, true)
QEL_MAM_OBJPTR(Add, double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(Add, double, 64f, tat, true, true, 3, 4, 5, 6)

QEL_MAM_STRIDED(Add, float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_STRIDED(Add, float, 32f, mat, false, true, 3, 4, 5, 6)
QEL_MAM_STRIDED(Add, float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_STRIDED(Add, float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_STRIDED(Add, double, 64f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_STRIDED(Add, double, 64f, mat, false, true)
QEL_MAM_STRIDED(Add, double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_STRIDED(Add, double, 64f, tat, true, true, 3, 4, 5, 6)

QEL_MAM_OBJPTR_STRIDED(Add, float, 32f, mat, false, true)
QEL_MAM_OBJPTR_STRIDED(Add, double, 64f, mat, false, true)

QEL_MAM_ELEMPTR(Add, float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Add, float, 32f, mat, false, true)
QEL_MAM_ELEMPTR(Add, float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Add, float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Add, double, 64f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Add, double, 64f, mat, false, true)
QEL_MAM_ELEMPTR(Add, double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(Add, double, 64f, tat, true, true, 3, 4, 5, 6)

QEL_MAM_EACH_S2(Add, float, 32f, mam, mm)
QEL_MAM_EACH_S2(Add, double, 64f, mam, mm)
QEL_MAM_EACH_S2(Add, float, 32f, tam, tm)
QEL_MAM_EACH_S2(Add, double, 64f, tam, tm)
QEL_MAM_EACH_S2(Add, float, 32f, tat, tt)
QEL_MAM_EACH_S2(Add, double, 64f, tat, tt)

QEL_MAM_EACH_C(Add, double, 64f, mam, mm)
