// Parallel drivers of the solve with one factor and a vector array:
// per-thread scratch, the kernel chosen by the element-stride test; the
// kernels cannot fail.
#include "qr_groups.h"
#include "qr_split.h"

using namespace qel;
using namespace qel::qr;

// The factor comes without an object stride, in the _P form too, where ppSrc and ssh describe a
// single matrix; only the right-hand sides and the solutions have an object stride or a pointer
// per object. Slices therefore read the same factor at the same time and must not write to it,
// while each needs its own scratch of height elements. The entry functions call the same functors
// as (0, count, buffer) when the work is small, so a change to a functor reaches both the serial
// and the parallel route.
#define QEL_QR_MVA_DRIVERS(tn, T)                                                                              \
    extern "C" QelResult h9_ownOMP_qelmQRBackSubst_mva_##tn(const T* src, int srs, int ses, T* buffer,         \
                                                            const T* src2, int s2os, int s2es, T* dst, int dos, \
                                                            int des, int width, int height, int count) {       \
        return splitWithScratch(SolveMvaS<T>{src, srs, ses, src2, s2os, s2es, dst, dos, des, width, height},   \
                                buffer, height, count);                                                        \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmQRBackSubst_mva_##tn##_L(                                               \
        const T* src, int srs, int ses, T* buffer, const T* const* ppSrc2, int s2sh, int s2es, T* const* ppDst, \
        int dsh, int des, int width, int height, int count) {                                                  \
        return splitWithScratch(                                                                               \
            SolveMvaL<T>{src, srs, ses, ppSrc2, s2sh, s2es, ppDst, dsh, des, width, height}, buffer, height,   \
            count);                                                                                            \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmQRBackSubst_mva_##tn##_P(                                               \
        const T* const* ppSrc, int ssh, T* buffer, const T* const* ppSrc2, int s2sh, int s2os, T* const* ppDst, \
        int dsh, int dos, int width, int height, int count) {                                                  \
        return splitWithScratch(SolveMvaP<T>{ppSrc, ssh, ppSrc2, s2sh, s2os, ppDst, dsh, dos, width, height},  \
                                buffer, height, count);                                                        \
    }

// Expands to the three drivers for one type. The entry functions paste the same 32f or 64f into
// the driver name, so a further type needs a line here as well as its entry functions.
QEL_QR_MVA_DRIVERS(32f, float)
QEL_QR_MVA_DRIVERS(64f, double)
