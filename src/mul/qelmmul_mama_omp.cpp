// Parallel drivers of the products of two matrix arrays (mama, mata, tama,
// tata): one thread-count question decides the fork and is the number
// requested; each thread runs the single-thread kernel on its slice of all
// three arrays.
#include "mul_mama.h"
#include "mul_marr_engine.h"

// Generates, for one group and element type, three extern "C" entry points that hand parallelSplit
// a lambda over objects first to first + n - 1 and return its result. The strided form moves each
// base by whole objects. The _L form advances the pointer arrays and leaves the shifts alone, so
// first = 100, n = 50 covers entries 100 to 149. The _P form keeps its pointer arrays and moves
// the shifts instead, because its object stride applies behind every pointer. The first two test
// the element strides once, before the split, so all slices of a call take the same kernel
// variant.
#define QEL_MULMAMA_DRIVERS(grp, sgl, tn, T, ...)                                                              \
    extern "C" QelResult h9_ownOMP_qelmMul_##grp##_##tn(QEL_MULMAMA_ARGS_S(T)) {                               \
        using namespace qel;                                                                                   \
        const bool dense = mul::denseRows<T>(src1ElemStride, src2ElemStride, dstElemStride);                  \
        return parallelSplit(count, [&](int first, int n) {                                                    \
            const T* s1 = mul::objectAt(src1, first, src1ObjStride);                                           \
            const T* s2 = mul::objectAt(src2, first, src2ObjStride);                                           \
            T* d = mul::objectAt(dst, first, dstObjStride);                                                    \
            if (dense)                                                                                         \
                return h9_ownqelmMul_##grp##_##tn(s1, src1ObjStride, src1RowStride, src1Width, src1Height, s2, \
                                                  src2ObjStride, src2RowStride, src2Width, src2Height, d,      \
                                                  dstObjStride, dstRowStride, n);                              \
            return h9_ownqelmMul_##grp##_##tn##_S2(s1, src1ObjStride, src1RowStride, src1ElemStride,           \
                                                   src1Width, src1Height, s2, src2ObjStride, src2RowStride,    \
                                                   src2ElemStride, src2Width, src2Height, d, dstObjStride,     \
                                                   dstRowStride, dstElemStride, n);                            \
        });                                                                                                    \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmMul_##grp##_##tn##_L(QEL_MULMAMA_ARGS_L(T)) {                           \
        using namespace qel;                                                                                   \
        const bool dense = mul::denseRows<T>(src1ElemStride, src2ElemStride, dstElemStride);                  \
        return parallelSplit(count, [&](int first, int n) {                                                    \
            if (dense)                                                                                         \
                return h9_ownqelmMul_##grp##_##tn##_L(src1 + first, src1Shift, src1RowStride, src1Width,       \
                                                      src1Height, src2 + first, src2Shift, src2RowStride,      \
                                                      src2Width, src2Height, dst + first, dstShift,            \
                                                      dstRowStride, n);                                        \
            return h9_ownqelmMul_##grp##_##tn##_LS2(src1 + first, src1Shift, src1RowStride, src1ElemStride,    \
                                                    src1Width, src1Height, src2 + first, src2Shift,            \
                                                    src2RowStride, src2ElemStride, src2Width, src2Height,      \
                                                    dst + first, dstShift, dstRowStride, dstElemStride, n);    \
        });                                                                                                    \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmMul_##grp##_##tn##_P(QEL_MULMAMA_ARGS_P(T)) {                           \
        using namespace qel;                                                                                   \
        return parallelSplit(count, [&](int first, int n) {                                                    \
            return h9_ownqelmMul_##grp##_##tn##_P(                                                             \
                src1, mul::shiftAt(src1Shift, first, src1ObjStride), src1ObjStride, src1Width, src1Height,     \
                src2, mul::shiftAt(src2Shift, first, src2ObjStride), src2ObjStride, src2Width, src2Height,     \
                dst, mul::shiftAt(dstShift, first, dstObjStride), dstObjStride, n);                            \
        });                                                                                                    \
    }

// Each expansion pastes grp and tn into the names of its three drivers and of the five kernels
// they call: the plain one, _S2, _L, _LS2 and _P. All five must be declared with matching
// parameter order before this point, or the expansion does not compile. The kernels without S2 in
// their name receive no element strides, so they may run only where denseRows accepted all three
// strides; the _P form has no such strides to test. As extern "C" functions cannot be overloaded
// by parameter types, a pair of grp and tn may occur only once in the list. Inside the macro body
// a line comment would swallow every continued line after it.
QEL_MULMAMA_GROUPS(QEL_MULMAMA_DRIVERS)
