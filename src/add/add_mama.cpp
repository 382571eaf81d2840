// Entry functions of the sums of two matrix arrays (mama, tama, tata): checks
// in their fixed order, the work measure, then one kernel or the driver.
#include "add_mama_entry.h"
#include "entries.h"

#define QEL_MAMA_ENTRIES(g, T, tn)                                                                     \
    extern "C" QelResult h9_qelmAdd_##g##_##tn(QEL_MAMA_ARGS_S(T)) {                                  \
        return qel::arrsum::entryS<T, h9_ownqelmAdd_##g##_##tn, h9_ownqelmAdd_##g##_##tn##_S2,        \
                                   h9_ownOMP_qelmAdd_##g##_##tn>(QEL_MAMA_PASS_S);                     \
    }                                                                                                  \
    extern "C" QelResult h9_qelmAdd_##g##_##tn##_L(QEL_MAMA_ARGS_L(T)) {                              \
        return qel::arrsum::entryL<T, h9_ownqelmAdd_##g##_##tn##_L, h9_ownqelmAdd_##g##_##tn##_LS2,   \
                                   h9_ownOMP_qelmAdd_##g##_##tn##_L>(QEL_MAMA_PASS_L);                 \
    }                                                                                                  \
    extern "C" QelResult h9_qelmAdd_##g##_##tn##_P(QEL_MAMA_ARGS_P(T)) {                              \
        return qel::arrsum::entryP<T, h9_ownqelmAdd_##g##_##tn##_P, h9_ownOMP_qelmAdd_##g##_##tn##_P>( \
            QEL_MAMA_PASS_P);                                                                          \
    }

QEL_MAMA_FOR_EACH(QEL_MAMA_ENTRIES)
