// The raw arguments of a matrix product export, whatever its group and form,
// and the argument lists built from them (QT_ARG of operand.h):
// QT_MUL_<fam>(F, T, r) for two single matrices (MM), a matrix array times
// one matrix (MAM), two arrays (MAMA) and one matrix times an array (MMA).
#pragma once
#include "operand.h"

namespace qt::mul {

struct Raw {
    Desc a, b, d;
    int w1, h1, w2, h2, count;
};

// Fixed orders of a kernel, bit s for order s.
constexpr unsigned kAll = 0x78, kO3 = 0x08, kO345 = 0x38;

}  // namespace qt::mul

#define QT_MUL_SOURCES(K1, K2, F, T, r) \
    QT_ARG(const T, K1, F, r.a), r.w1, r.h1, QT_ARG(const T, K2, F, r.b), r.w2, r.h2
#define QT_MUL_MM(F, T, r) QT_MUL_SOURCES(MAT, MAT, F, T, r), QT_ARG(T, MAT, F, r.d)
#define QT_MUL_MAM(F, T, r) QT_MUL_SOURCES(MARR, MAT, F, T, r), QT_ARG(T, MARR, F, r.d), r.count
#define QT_MUL_MAMA(F, T, r) QT_MUL_SOURCES(MARR, MARR, F, T, r), QT_ARG(T, MARR, F, r.d), r.count
#define QT_MUL_MMA(F, T, r) QT_MUL_SOURCES(MAT, MARR, F, T, r), QT_ARG(T, MARR, F, r.d), r.count
