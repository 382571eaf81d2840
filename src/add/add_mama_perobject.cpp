// Object-pointer kernels that hand each object to a single-matrix kernel:
// the general-stride ones (mm, tm, tt for mama, tama, tata) and the 64f
// contiguous mama one (mm). Statuses of the per-object calls are not examined.
#include "elementwise/array_kernels.h"
#include "add_mm_kernels.h"

#define QEL_MAMA_LS2(g, T, tn, single)                                            \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn##_LS2(QEL_MAMA_ARGS_L(T)) {   \
        return qel::arrsum::eachObjectS2<T, single>(QEL_MAMA_PASS_L);                 \
    }
QEL_MAMA_LS2(mama, float, 32f, h9_ownqelmAdd_mm_32f_S2)
QEL_MAMA_LS2(mama, double, 64f, h9_ownqelmAdd_mm_64f_S2)
QEL_MAMA_LS2(tama, float, 32f, h9_ownqelmAdd_tm_32f_S2)
QEL_MAMA_LS2(tama, double, 64f, h9_ownqelmAdd_tm_64f_S2)
QEL_MAMA_LS2(tata, float, 32f, h9_ownqelmAdd_tt_32f_S2)
QEL_MAMA_LS2(tata, double, 64f, h9_ownqelmAdd_tt_64f_S2)

// Orders 3 to 5 take the single-matrix kernel's fixed-size paths, every other
// shape (order 6 included) its row loop.
extern "C" QelResult h9_ownqelmAdd_mama_64f_L(QEL_MAMA_ARGS_CL(double)) {
    return qel::arrsum::eachObjectC<double, h9_ownqelmAdd_mm_64f>(QEL_MAMA_PASS_CL);
}
