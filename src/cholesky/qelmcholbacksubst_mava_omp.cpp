// Parallel drivers of the solve with factor arrays and vector arrays: one
// thread-count question, the kernel chosen by the element-stride test, one
// slice of systems per thread; the kernels cannot fail, so nothing is merged.
#include "chol_groups.h"
#include "parallel.h"

using namespace qel;
using namespace qel::chol;

// Defines three C entry points per element type. tn is pasted into the names, so 32f yields the
// plain name ending in mava_32f and its _L and _P forms; as C names cannot be overloaded, each
// expansion needs its own tn. Every function packs its arguments, except count, into a description
// and hands both to parallelSplit, whose result it returns. The braces fill the description by
// position, and neighbouring ints are interchangeable to the compiler: keep their order in step
// with the members of SolveMavaS, SolveMavaL and SolveMavaP.
#define QEL_CHOL_MAVA_DRIVERS(tn, T)                                                                          \
    extern "C" QelResult h9_ownOMP_qelmCholeskyBackSubst_mava_##tn(const T* src, int sos, int srs, int ses,   \
                                                                   const T* src2, int s2os, int s2es, T* dst, \
                                                                   int dos, int des, int order, int count) {  \
        return parallelSplit(count,                                                                           \
                             SolveMavaS<T>{src, sos, srs, ses, src2, s2os, s2es, dst, dos, des, order});      \
    }                                                                                                         \
    extern "C" QelResult h9_ownOMP_qelmCholeskyBackSubst_mava_##tn##_L(                                       \
        const T* const* ppSrc, int ssh, int srs, int ses, const T* const* ppSrc2, int s2sh, int s2es,         \
        T* const* ppDst, int dsh, int des, int order, int count) {                                            \
        return parallelSplit(count,                                                                           \
                             SolveMavaL<T>{ppSrc, ssh, srs, ses, ppSrc2, s2sh, s2es, ppDst, dsh, des, order}); \
    }                                                                                                         \
    extern "C" QelResult h9_ownOMP_qelmCholeskyBackSubst_mava_##tn##_P(                                       \
        const T* const* ppSrc, int ssh, int sos, const T* const* ppSrc2, int s2sh, int s2os, T* const* ppDst,  \
        int dsh, int dos, int order, int count) {                                                             \
        return parallelSplit(count,                                                                           \
                             SolveMavaP<T>{ppSrc, ssh, sos, ppSrc2, s2sh, s2os, ppDst, dsh, dos, order});     \
    }

// No semicolon follows, since the expansion ends with a function body. T has to match the type
// that tn names, because C linkage keeps no parameter types in the symbol.
QEL_CHOL_MAVA_DRIVERS(32f, float)
QEL_CHOL_MAVA_DRIVERS(64f, double)
