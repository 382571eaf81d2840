// Parallel drivers of the matrix-array decomposition: one thread-count
// question, the kernel chosen by the element-stride test, one slice per
// thread, the first failing status kept.
#include "chol_groups.h"
#include "parallel.h"

using namespace qel;
using namespace qel::chol;

// The three forms differ in how a matrix is found: the plain one takes a base pointer with object,
// row and element strides, _L a pointer list with a shift plus row and element strides, and _P a
// pointer list with a shift and an object stride, without row or element strides. count travels
// apart from the description because it is what gets split. The result of parallelSplit must be
// returned, as it is the caller's only word of a failed decomposition.
#define QEL_CHOL_DECOMP_DRIVERS(tn, T)                                                                        \
    extern "C" QelResult h9_ownOMP_qelmCholeskyDecomp_ma_##tn(const T* src, int sos, int srs, int ses, T* dst, \
                                                              int dos, int drs, int des, int order, int count) { \
        return parallelSplit(count, DecompMaS<T>{src, sos, srs, ses, dst, dos, drs, des, order});             \
    }                                                                                                         \
    extern "C" QelResult h9_ownOMP_qelmCholeskyDecomp_ma_##tn##_L(const T* const* ppSrc, int ssh, int srs,    \
                                                                  int ses, T* const* ppDst, int dsh, int drs, \
                                                                  int des, int order, int count) {            \
        return parallelSplit(count, DecompMaL<T>{ppSrc, ssh, srs, ses, ppDst, dsh, drs, des, order});         \
    }                                                                                                         \
    extern "C" QelResult h9_ownOMP_qelmCholeskyDecomp_ma_##tn##_P(const T* const* ppSrc, int ssh, int sos,    \
                                                                  T* const* ppDst, int dsh, int dos, int order, \
                                                                  int count) {                                \
        return parallelSplit(count, DecompMaP<T>{ppSrc, ssh, sos, ppDst, dsh, dos, order});                   \
    }

// Each line expands to three exported functions, six in all.
QEL_CHOL_DECOMP_DRIVERS(32f, float)
QEL_CHOL_DECOMP_DRIVERS(64f, double)
