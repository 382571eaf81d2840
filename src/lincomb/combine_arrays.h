// Entry functions of the array groups of Saxpy and LComb: each form's checks
// in their fixed order (null, count, length, strides, shifts), its views, its
// work measure and limit.
#pragma once
#include "entries.h"
#include "lincomb/combine.h"
#include "lincomb/lincomb_params.h"

#define LC_RULE_Saxpy(T) qel::lc::Saxpy<T>{scale}
#define LC_RULE_LComb(T) qel::lc::LComb<T>{scale1, scale2}

// One entry function. `checks` is the parenthesised list after null, count
// and length; A, B, D build the views; contig is the element-stride test (a
// form without one passes false).
#define LC_COMBINE_ENTRY(Op, g, F, sfx, tn, T, nulls, checks, A, B, D, contig, measure)                     \
    extern "C" QelResult h9_qelm##Op##_##g##_##tn##sfx(LC_PARAMS_##Op##_##g##_##F(T)) {                    \
        using namespace qel;                                                                              \
        if (const QelResult s = firstError(checkNotNull nulls, checkCount(count), checkSize(len),      \
                                           LC_UNPAREN checks); \
            s != qelOk)                                                                                   \
            return s;                                                                                     \
        const bool c = contig;                                                                            \
        return lc::combineCall(LC_RULE_##Op(T), A, B, D, len, count, c, measure,                          \
                               lc::combineLimit<lc::Op, T, #F[0] == 'L'>(c));                             \
    }

#define LC_UNPAREN(...) __VA_ARGS__
#define LC_BOTH_TYPES(X, ...) X(__VA_ARGS__, 32f, float) X(__VA_ARGS__, 64f, double)
