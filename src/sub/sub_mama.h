// Kernels and parallel drivers of the differences of two matrix arrays
// (groups mama, mata, tama, tata); names and argument lists in
// elementwise/two_arrays.h.
#pragma once
#include "elementwise/two_arrays.h"

#define QEL_SUB_MAMA_FOR_EACH(X) \
    X(mama, float, 32f)          \
    X(mama, double, 64f)         \
    X(mata, float, 32f)          \
    X(mata, double, 64f)         \
    X(tama, float, 32f)          \
    X(tama, double, 64f)         \
    X(tata, float, 32f)          \
    X(tata, double, 64f)

#define QEL_SUB_MAMA_DECLARE(g, T, tn) QEL_MAMA_DECLARE_OP(Sub, g, T, tn)
extern "C" {
QEL_SUB_MAMA_FOR_EACH(QEL_SUB_MAMA_DECLARE)
}
