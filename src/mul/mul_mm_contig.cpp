// Contiguous product kernels (element stride equal to the element size in
// all three operands): SSE fixed orders, blocked scalar general loop.
#include "mul_mm_contig.h"
#include "mul_mm_kernels.h"

// h9_ownqelmMul_<g>_<tn>
#define QEL_MUL_CONTIGUOUS(g, tn, T, t1, t2, src2First)                                                      \
    extern "C" QelResult h9_ownqelmMul_##g##_##tn(const T* src1, int src1RowStride, int src1Width,           \
                                                  int src1Height, const T* src2, int src2RowStride,          \
                                                  int src2Width, int src2Height, T* dst, int dstRowStride) { \
        return qel::mul::mulContiguous<T, t1, t2>(src1, src1RowStride, src1Width, src1Height, src2,          \
                                                  src2RowStride, src2Width, src2Height, dst, dstRowStride);  \
    }

QEL_MUL_GROUPS(QEL_MUL_CONTIGUOUS)
