// Parallel drivers of the solve with factor arrays and vector arrays:
// per-thread scratch, the kernel chosen by the element-stride test; the
// kernels cannot fail.
#include "qr_groups.h"
#include "qr_split.h"

using namespace qel;
using namespace qel::qr;

// Packs the operands into a functor and leaves slicing to splitWithScratch. The scratch pointer
// stays outside the functor because it changes from thread to thread while the operands do not;
// height is passed along as its size in elements. The functors are filled by position, and
// neighbouring strides and shifts are all int, so two swapped arguments still compile and address
// the wrong elements. Nothing is validated here: the entry functions check pointers, sizes,
// strides and shifts before they call a driver.
#define QEL_QR_MAVA_DRIVERS(tn, T)                                                                             \
    extern "C" QelResult h9_ownOMP_qelmQRBackSubst_mava_##tn(const T* src, int sos, int srs, int ses,          \
                                                             T* buffer, const T* src2, int s2os, int s2es,     \
                                                             T* dst, int dos, int des, int width, int height,  \
                                                             int count) {                                      \
        return splitWithScratch(                                                                               \
            SolveMavaS<T>{src, sos, srs, ses, src2, s2os, s2es, dst, dos, des, width, height}, buffer, height, \
            count);                                                                                            \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmQRBackSubst_mava_##tn##_L(                                              \
        const T* const* ppSrc, int ssh, int srs, int ses, T* buffer, const T* const* ppSrc2, int s2sh,         \
        int s2es, T* const* ppDst, int dsh, int des, int width, int height, int count) {                       \
        return splitWithScratch(                                                                               \
            SolveMavaL<T>{ppSrc, ssh, srs, ses, ppSrc2, s2sh, s2es, ppDst, dsh, des, width, height}, buffer,   \
            height, count);                                                                                    \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmQRBackSubst_mava_##tn##_P(                                              \
        const T* const* ppSrc, int ssh, int sos, T* buffer, const T* const* ppSrc2, int s2sh, int s2os,        \
        T* const* ppDst, int dsh, int dos, int width, int height, int count) {                                 \
        return splitWithScratch(                                                                               \
            SolveMavaP<T>{ppSrc, ssh, sos, ppSrc2, s2sh, s2os, ppDst, dsh, dos, width, height}, buffer,        \
            height, count);                                                                                    \
    }

// The suffix and the type must agree, because an extern "C" symbol does not encode its parameter
// types: 32f goes with float and 64f with double. Each line defines the contiguous, _L and _P
// drivers under the names the entry functions call above their work limit.
QEL_QR_MAVA_DRIVERS(32f, float)
QEL_QR_MAVA_DRIVERS(64f, double)
