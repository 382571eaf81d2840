// Parallel drivers of mama, tama and tata: the one split of the library over
// the same kernels the entry functions call. The element-stride test is made
// once, so the calling thread and every slice run the same kernel variant.
#include "add_mama_split.h"

#define QEL_MAMA_DRIVERS(g, T, tn)                                                                      \
    extern "C" QelResult h9_ownOMP_qelmAdd_##g##_##tn(QEL_MAMA_ARGS_S(T)) {                            \
        return qel::arrsum::driverS<T, h9_ownqelmAdd_##g##_##tn, h9_ownqelmAdd_##g##_##tn##_S2>(        \
            QEL_MAMA_PASS_S);                                                                           \
    }                                                                                                   \
    extern "C" QelResult h9_ownOMP_qelmAdd_##g##_##tn##_L(QEL_MAMA_ARGS_L(T)) {                        \
        return qel::arrsum::driverL<T, h9_ownqelmAdd_##g##_##tn##_L, h9_ownqelmAdd_##g##_##tn##_LS2>(   \
            QEL_MAMA_PASS_L);                                                                           \
    }                                                                                                   \
    extern "C" QelResult h9_ownOMP_qelmAdd_##g##_##tn##_P(QEL_MAMA_ARGS_P(T)) {                        \
        return qel::arrsum::driverP<T, h9_ownqelmAdd_##g##_##tn##_P>(QEL_MAMA_PASS_P);                  \
    }

QEL_MAMA_FOR_EACH(QEL_MAMA_DRIVERS)
