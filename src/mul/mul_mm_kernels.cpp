// General-stride and element-pointer product kernels: the portable templates
// instantiated per group and type. These paths are scalar by design: the
// general-stride kernels are also the per-object engine of the array products.
#include "mul_mm_kernels.h"

#include "mul_mm_loops.h"

using qel::mul::mulElementPtr;
using qel::mul::mulGeneralStride;
using qel::mul::Src2First;

// h9_ownqelmMul_<g>_<tn>_S2 and h9_ownqelmMul_<g>_<tn>_P. `first` names the
// fixed orders that read all of src2 before storing; the others read per element.
#define QEL_MUL_PORTABLE(g, tn, T, t1, t2, first)                                                           \
    extern "C" QelResult h9_ownqelmMul_##g##_##tn##_S2(                                                     \
        const T* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const T* src2, \
        int src2RowStride, int src2ElemStride, int src2Width, int src2Height, T* dst, int dstRowStride,     \
        int dstElemStride) {                                                                                \
        return mulGeneralStride<T, t1, t2, Src2First::first>(src1, src1RowStride, src1ElemStride, src1Width, \
                                                             src1Height, src2, src2RowStride, src2ElemStride, \
                                                             src2Width, src2Height, dst, dstRowStride,        \
                                                             dstElemStride);                                  \
    }                                                                                                       \
    extern "C" QelResult h9_ownqelmMul_##g##_##tn##_P(const T* const* src1, int src1Shift, int src1Width,   \
                                                      int src1Height, const T* const* src2, int src2Shift,  \
                                                      int src2Width, int src2Height, T* const* dst,         \
                                                      int dstShift) {                                       \
        return mulElementPtr<T, t1, t2>(src1, src1Shift, src1Width, src1Height, src2, src2Shift, src2Width, \
                                        src2Height, dst, dstShift);                                         \
    }

QEL_MUL_GROUPS(QEL_MUL_PORTABLE)
