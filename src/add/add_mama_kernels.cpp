// The single-thread kernels of mama, tama and tata that do their own work:
// contiguous (strided and object-pointer), general-stride strided, and
// element-pointer. The per-object kernels are in add_mama_perobject.cpp.
#include "add_mama.h"
#include "elementwise/array_kernels.h"

#define QEL_MAMA_OWN_KERNELS(g, T, tn)                                                                   \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn##_S2(QEL_MAMA_ARGS_S(T)) {                           \
        return qel::arrsum::generalS<qel::OpAdd, qel::arrsum::g, T>(QEL_MAMA_PASS_S);                                \
    }                                                                                                    \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn##_P(QEL_MAMA_ARGS_P(T)) {                            \
        return qel::arrsum::elementPtr<qel::OpAdd, qel::arrsum::g, T>(QEL_MAMA_PASS_P);                              \
    }                                                                                                    \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn(QEL_MAMA_ARGS_C(T)) {                                \
        return qel::arrsum::contiguous<qel::OpAdd, qel::arrsum::g, T, qel::MatArrS>(QEL_MAMA_PASS_C);                             \
    }

QEL_MAMA_FOR_EACH(QEL_MAMA_OWN_KERNELS)

// Object-pointer contiguous kernels; mama 64f goes through the single-matrix
// contiguous kernel instead (add_mama_perobject.cpp).
#define QEL_MAMA_OWN_L(g, T, tn)                                                     \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn##_L(QEL_MAMA_ARGS_CL(T)) {       \
        return qel::arrsum::contiguous<qel::OpAdd, qel::arrsum::g, T, qel::MatArrL>(QEL_MAMA_PASS_CL);        \
    }
QEL_MAMA_OWN_L(mama, float, 32f)
QEL_MAMA_OWN_L(tama, float, 32f)
QEL_MAMA_OWN_L(tama, double, 64f)
QEL_MAMA_OWN_L(tata, float, 32f)
QEL_MAMA_OWN_L(tata, double, 64f)
