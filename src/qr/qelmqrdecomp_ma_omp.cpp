// Parallel drivers of the matrix-array decomposition: per-thread scratch,
// the kernel chosen by the element-stride test, the first failing status kept.
#include "qr_groups.h"
#include "qr_split.h"

using namespace qel;
using namespace qel::qr;


// The source and the destination each carry their own strides, so the two may be laid out
// differently within one call. The contiguous form passes object, row and element strides; _L
// replaces the object stride with a shift applied with the pointer array; _P has a shift and an
// object stride but no row or element stride. The functor fields follow that order and are filled
// by position. The QelResult of splitWithScratch is returned as it is, so a column refused in one
// slice reaches the caller.
#define QEL_QR_DECOMP_DRIVERS(tn, T)                                                                           \
    extern "C" QelResult h9_ownOMP_qelmQRDecomp_ma_##tn(const T* src, int sos, int srs, int ses, T* buffer,    \
                                                        T* dst, int dos, int drs, int des, int width,          \
                                                        int height, int count) {                               \
        return splitWithScratch(DecompMaS<T>{src, sos, srs, ses, dst, dos, drs, des, width, height}, buffer,   \
                                height, count);                                                                \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmQRDecomp_ma_##tn##_L(const T* const* ppSrc, int ssh, int srs, int ses,  \
                                                            T* buffer, T* const* ppDst, int dsh, int drs,      \
                                                            int des, int width, int height, int count) {       \
        return splitWithScratch(DecompMaL<T>{ppSrc, ssh, srs, ses, ppDst, dsh, drs, des, width, height},       \
                                buffer, height, count);                                                        \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmQRDecomp_ma_##tn##_P(const T* const* ppSrc, int ssh, int sos,           \
                                                            T* buffer, T* const* ppDst, int dsh, int dos,      \
                                                            int width, int height, int count) {                \
        return splitWithScratch(DecompMaP<T>{ppSrc, ssh, sos, ppDst, dsh, dos, width, height}, buffer, height, \
                                count);                                                                        \
    }

// The decomposition has these two element types. The shared templates hold the arithmetic, so both
// expansions differ only in T and in the pasted suffix.
QEL_QR_DECOMP_DRIVERS(32f, float)
QEL_QR_DECOMP_DRIVERS(64f, double)
