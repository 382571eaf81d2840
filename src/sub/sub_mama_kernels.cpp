// Single-thread kernels of the differences of two matrix arrays, from the
// templates of the sums. Which kernels compute every object themselves and
// which hand each object to a single-matrix kernel differs per group:
//   mama: 64f_L -> mm_64f, _LS2 -> mm_S2
//   mata: none; its 64f_L, _S2, _LS2 and _P kernels have the general loop only
//   tama: 64f_L -> tm_64f, _LS2 -> tm_S2
//   tata: 32f_L -> tt_32f, _LS2 -> tt_S2
#include "elementwise/array_kernels.h"
#include "sub_mama.h"
#include "sub_mm_kernels.h"

namespace sub = qel::arrsum;
using qel::OpSub;

// Contiguous strided kernels of every group: fixed orders 3 to 6 with SSE.
#define QEL_SUB_MAMA_C(g, T, tn)                                                             \
    extern "C" QelResult h9_ownqelmSub_##g##_##tn(QEL_MAMA_ARGS_C(T)) {                      \
        return sub::contiguous<OpSub, sub::g, T, qel::MatArrS>(QEL_MAMA_PASS_C);             \
    }
QEL_SUB_MAMA_FOR_EACH(QEL_SUB_MAMA_C)

// Object-pointer contiguous kernels with paths of their own.
#define QEL_SUB_MAMA_L(g, T, tn)                                                             \
    extern "C" QelResult h9_ownqelmSub_##g##_##tn##_L(QEL_MAMA_ARGS_CL(T)) {                 \
        return sub::contiguous<OpSub, sub::g, T, qel::MatArrL>(QEL_MAMA_PASS_CL);            \
    }
QEL_SUB_MAMA_L(mama, float, 32f)
QEL_SUB_MAMA_L(mata, float, 32f)
QEL_SUB_MAMA_L(tama, float, 32f)
QEL_SUB_MAMA_L(tata, double, 64f)

// General-stride strided and element-pointer kernels: fixed orders 3 to 6
// (F) or the general loop only (mata).
#define QEL_SUB_MAMA_S2_P(g, T, tn, S2Fixed, PFixed)                                         \
    extern "C" QelResult h9_ownqelmSub_##g##_##tn##_S2(QEL_MAMA_ARGS_S(T)) {                 \
        return sub::generalS<OpSub, sub::g, T, sub::Fixed::S2Fixed>(QEL_MAMA_PASS_S);        \
    }                                                                                        \
    extern "C" QelResult h9_ownqelmSub_##g##_##tn##_P(QEL_MAMA_ARGS_P(T)) {                  \
        return sub::elementPtr<OpSub, sub::g, T, sub::Fixed::PFixed>(QEL_MAMA_PASS_P);       \
    }
QEL_SUB_MAMA_S2_P(mama, float, 32f, InOrder, ReadFirst)
QEL_SUB_MAMA_S2_P(mama, double, 64f, InOrder, ReadFirst)
QEL_SUB_MAMA_S2_P(mata, float, 32f, None, None)
QEL_SUB_MAMA_S2_P(mata, double, 64f, None, None)
QEL_SUB_MAMA_S2_P(tama, float, 32f, InOrder, ReadFirst)
QEL_SUB_MAMA_S2_P(tama, double, 64f, InOrder, ReadFirst)
QEL_SUB_MAMA_S2_P(tata, float, 32f, InOrder, ReadFirst)
QEL_SUB_MAMA_S2_P(tata, double, 64f, InOrder, ReadFirst)

// mata computes every object of its pointer forms itself, by the general loop.
extern "C" QelResult h9_ownqelmSub_mata_64f_L(QEL_MAMA_ARGS_CL(double)) {
    return sub::contiguousLoops<OpSub, sub::mata, double, sub::Fixed::None>(QEL_MAMA_PASS_CL);
}
#define QEL_SUB_MATA_LS2(T, tn)                                                              \
    extern "C" QelResult h9_ownqelmSub_mata_##tn##_LS2(QEL_MAMA_ARGS_L(T)) {                 \
        return sub::generalLoopL<OpSub, sub::mata, T, sub::Fixed::None>(QEL_MAMA_PASS_L);    \
    }
QEL_SUB_MATA_LS2(float, 32f)
QEL_SUB_MATA_LS2(double, 64f)

// Per-object kernels.
#define QEL_SUB_MAMA_LS2(g, T, tn, single)                                                   \
    extern "C" QelResult h9_ownqelmSub_##g##_##tn##_LS2(QEL_MAMA_ARGS_L(T)) {                \
        return sub::eachObjectS2<T, single>(QEL_MAMA_PASS_L);                                \
    }
QEL_SUB_MAMA_LS2(mama, float, 32f, h9_ownqelmSub_mm_32f_S2)
QEL_SUB_MAMA_LS2(mama, double, 64f, h9_ownqelmSub_mm_64f_S2)
QEL_SUB_MAMA_LS2(tama, float, 32f, h9_ownqelmSub_tm_32f_S2)
QEL_SUB_MAMA_LS2(tama, double, 64f, h9_ownqelmSub_tm_64f_S2)
QEL_SUB_MAMA_LS2(tata, float, 32f, h9_ownqelmSub_tt_32f_S2)
QEL_SUB_MAMA_LS2(tata, double, 64f, h9_ownqelmSub_tt_64f_S2)

#define QEL_SUB_MAMA_EACH_C(g, T, tn, single)                                                \
    extern "C" QelResult h9_ownqelmSub_##g##_##tn##_L(QEL_MAMA_ARGS_CL(T)) {                 \
        return sub::eachObjectC<T, single>(QEL_MAMA_PASS_CL);                                \
    }
QEL_SUB_MAMA_EACH_C(mama, double, 64f, h9_ownqelmSub_mm_64f)
QEL_SUB_MAMA_EACH_C(tama, double, 64f, h9_ownqelmSub_tm_64f)
QEL_SUB_MAMA_EACH_C(tata, float, 32f, h9_ownqelmSub_tt_32f)
