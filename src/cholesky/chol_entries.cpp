// Entry functions of the Cholesky family: validate in each group's fixed
// order, then one kernel on the calling thread or, above the group's work
// limit, the parallel driver.
#include <cstdint>

#include "checks.h"
#include "chol_groups.h"
#include "entries.h"
#include "forms.h"

namespace {

using namespace qel;
using namespace qel::chol;

// Work measures are 32-bit products that wrap; at or below the limit the
// kernel runs on the calling thread.
inline std::int32_t decompMeasure(int n, int count) { return wrapMul(wrapMul(n, n), count); }
// One matrix serves every right-hand side here, so the measure counts n*n once and 2*n per vector,
// which is n*(n + 2*count). With n = 6 and count = 57 it is (6 + 114)*6 = 720 and still runs on
// the calling thread under the limit 720 of the _L and _P forms; count = 58 gives 122*6 = 732 and
// goes to the driver. The doubling and the sum wrap like the product, so a huge count can give a
// negative measure, which compares as small. That affects only the route, because the measure is
// used for nothing else.
inline std::int32_t mvaMeasure(int n, int count) { return wrapMul(wrapAdd(n, wrapMul(2, count)), n); }
// Each system brings its own matrix here, so the n*n part grows with count as well: n*(n +
// 2)*count. For count = 1 this equals mvaMeasure, 6*8 = 48 with n = 6 in both. Against the limit
// 1700, n = 6 gives 48*35 = 1680 on the calling thread and 48*36 = 1728 on the driver; against
// 2050 the switch lies between 42 systems (2016) and 43 (2064). The three mava forms of both
// element types share this formula, so a change to it moves the switch point of them all.
inline std::int32_t mavaMeasure(int n, int count) { return wrapMul(wrapMul(n, wrapAdd(n, 2)), count); }

// One matrix: h9_ownqelmCholeskyDecomp_m_{32f,64f} and _S2.
template <class T>
QelResult decompOne(const T* src, int srs, int ses, T* dst, int drs, int des, int order) {
    // MatDense takes a pointer and a row stride but no element stride, so it can describe only
    // matrices whose neighbouring elements are exactly kE<T> apart. Both operands must pass,
    // because the two views are chosen together and there is no mixed case. The row stride is not
    // part of the test: it travels inside the view, so rows with padding between them still take
    // this branch. A single matrix has no work measure and no driver call; whatever its order, it
    // is factored on the calling thread.
    if (ses == kE<T> && des == kE<T>)
        return factorOne<Kind::Strided, T>(MatDense<const T>{src, srs}, MatDense<T>{dst, drs}, order);
    // The general view carries the element stride of each operand separately, so src and dst may
    // differ. With src at kE<T> and dst at twice that, the test above fails and src is also read
    // through its stride, although it is contiguous. Kind::Strided is the same in both branches,
    // as only the view types change; the element-pointer entry does not come through here but
    // calls factorOne with Kind::ElemPtr on MatP views. The QelResult of factorOne is handed back
    // unchanged, so a caller must look at it even after the argument checks have passed.
    return factorOne<Kind::Strided, T>(MatS<const T>{src, srs, ses}, MatS<T>{dst, drs, des}, order);
}

// One vector: h9_ownqelmCholeskyBackSubst_mv_{32f,64f} and _S2, _P.
template <SolvePolicy P, class T, class F, class Vb, class Vx>
void solveOne(const F& f, const Vb& b, const Vx& x, int order) {
    // withSolvePath receives the policy and element type at compile time and the order at run
    // time, and hands the lambda the path to run. The lambda takes it as auto, so paths of
    // different types can be passed without naming them here. The arguments go in the order
    // matrix, right-hand side, destination; f and b are only read through const views at the call
    // sites, and x is the one written. Views are captured by reference and the callers pass
    // temporaries, so the path has to run before this call returns and must not be kept for later.
    withSolvePath<P, T>(order, [&](auto path) { path(f, b, x); });
}
// Solves for one right-hand side with strided arguments: src becomes the matrix f of solveOne,
// src2 the right-hand side b and dst the result x. It does no checking of its own and relies on
// the entry function having already tested the pointers, the order and the strides. It returns
// nothing, so the entry answers qelOk once the solve has run; unlike decompOne, there is no
// numerical status to pass on. The element-pointer entry bypasses this function and calls solveOne
// directly, since its views hold pointer tables and shifts instead of strides.
template <class T>
void solveMv(const T* src, int srs, int ses, const T* src2, int s2es, T* dst, int des, int order) {
    // All three element strides have to match, because none of the dense views has room for one:
    // VecDense is built from the bare pointer alone. If dst were a column of a larger matrix, its
    // stride would be a whole row; taking this branch would then write to neighbouring elements of
    // that row instead of going down the column. One stride that differs therefore sends the
    // complete call to the general views below, even when the matrix and the other vector are
    // contiguous. The row stride srs may have any value that passed the entry's check.
    if (ses == kE<T> && s2es == kE<T> && des == kE<T>) {
        // The policy is a template argument of solveOne, so it has to be a constant expression,
        // and the choice is settled separately for each instantiation. With T = float, sizeof(T)
        // is 4 and kMv32Contig is used; with T = double it is 8 and kContig is used. Only
        // contiguous calls make this distinction by element type; the strided call below uses one
        // policy for both. Another element type of four bytes would silently take the float
        // policy, as the test looks at the size and not at the type.
        constexpr SolvePolicy p = sizeof(T) == 4 ? kMv32Contig : kContig;
        // P and T are written out because neither can be deduced: T does not appear in the
        // parameter types of solveOne, while the three view types do and are taken from the
        // arguments. The const in the views of src and src2 keeps the solve from writing to its
        // inputs through them, and only the view of dst is mutable. The views are small
        // descriptions over the caller's memory, so nothing is allocated or copied at this point.
        solveOne<p, T>(MatDense<const T>{src, srs}, VecDense<const T>{src2}, VecDense<T>{dst}, order);
        // The general call below stands outside any else, so this return is what keeps a
        // contiguous system from being solved twice. A second run would not merely waste time: if
        // a caller passes the same memory as src2 and dst, the right-hand side has been
        // overwritten by then, and the second run would solve for the first result instead.
        return;
    }
    // Reached when at least one element stride differs from kE<T>. Each view keeps its own stride,
    // so a contiguous matrix can be combined with, say, a strided right-hand side and a contiguous
    // result. The policy kGeneralStride is also the one the element-pointer entry passes to
    // solveOne, so a change to it affects both forms and both element types, whereas the
    // contiguous policies above affect neither.
    solveOne<kGeneralStride, T>(MatS<const T>{src, srs, ses}, VecS<const T>{src2, s2es}, VecS<T>{dst, des}, order);
}

}  // namespace

using namespace qel;
using namespace qel::chol;

// Stamps the strided, _L and _P entries for one element type. Checks come first, then the measure
// picks the driver or a functor run over (0, count) on the calling thread. Limits are compared
// with >: at order 10 the 32f limit 7500 keeps 75 matrices here and sends 76 to the driver. Limits
// written as numbers in the body hold for both types. The order of checks decides which error is
// reported; mva _L tests strides and shifts before size and count, unlike its neighbours. Lines
// are joined by backslashes, so a // comment inside would swallow the rest.
#define QEL_CHOL_ENTRIES(tn, T, decSL, decLC, mvaS, mavaSC, mavaP)                                              \
    extern "C" QelResult h9_qelmCholeskyDecomp_m_##tn(const T* src, int srcRowStride, int srcElemStride, T* dst, \
                                                      int dstRowStride, int dstElemStride, int order) {          \
        if (QelResult s = firstError(checkNotNull(src, dst), checkSize(order),                                   \
                                     checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride));  \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        return decompOne(src, srcRowStride, srcElemStride, dst, dstRowStride, dstElemStride, order);             \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyDecomp_m_##tn##_P(const T* const* ppSrc, int srcShift, T* const* ppDst,  \
                                                          int dstShift, int order) {                             \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst), checkSize(order), checkShift<T>(srcShift, dstShift)); \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        return factorOne<Kind::ElemPtr, T>(MatP<const T>{ppSrc, srcShift, order}, MatP<T>{ppDst, dstShift, order}, \
                                           order);                                                               \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyDecomp_ma_##tn(const T* src, int srcObjStride, int srcRowStride,         \
                                                       int srcElemStride, T* dst, int dstObjStride,              \
                                                       int dstRowStride, int dstElemStride, int order, int count) { \
        if (QelResult s = firstError(checkNotNull(src, dst), checkCount(count), checkSize(order),                \
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride, dstObjStride,     \
                                                    dstRowStride, dstElemStride));                               \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (decompMeasure(order, count) > decSL)                                                                 \
            return h9_ownOMP_qelmCholeskyDecomp_ma_##tn(src, srcObjStride, srcRowStride, srcElemStride, dst,     \
                                                        dstObjStride, dstRowStride, dstElemStride, order, count); \
        return DecompMaS<T>{src,          srcObjStride, srcRowStride,  srcElemStride, dst,                       \
                            dstObjStride, dstRowStride, dstElemStride, order}(0, count);                         \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyDecomp_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride, \
                                                           int srcElemStride, T* const* ppDst, int dstShift,     \
                                                           int dstRowStride, int dstElemStride, int order,       \
                                                           int count) {                                          \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst), checkCount(count), checkSize(order),            \
                                     checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride),   \
                                     checkShift<T>(srcShift, dstShift));                                        \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        const bool contig = srcElemStride == kE<T> && dstElemStride == kE<T>;                                    \
        if (decompMeasure(order, count) > (contig ? decLC : 2000))                                               \
            return h9_ownOMP_qelmCholeskyDecomp_ma_##tn##_L(ppSrc, srcShift, srcRowStride, srcElemStride, ppDst, \
                                                            dstShift, dstRowStride, dstElemStride, order, count); \
        return DecompMaL<T>{ppSrc,    srcShift,     srcRowStride,  srcElemStride, ppDst,                         \
                            dstShift, dstRowStride, dstElemStride, order}(0, count);                             \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyDecomp_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride, \
                                                           T* const* ppDst, int dstShift, int dstObjStride,      \
                                                           int order, int count) {                               \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst), checkCount(count), checkSize(order),            \
                                     checkStride<T>(srcObjStride, dstObjStride), checkShift<T>(srcShift, dstShift)); \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (decompMeasure(order, count) > 2000)                                                                  \
            return h9_ownOMP_qelmCholeskyDecomp_ma_##tn##_P(ppSrc, srcShift, srcObjStride, ppDst, dstShift,      \
                                                            dstObjStride, order, count);                         \
        return DecompMaP<T>{ppSrc, srcShift, srcObjStride, ppDst, dstShift, dstObjStride, order}(0, count);      \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyBackSubst_mv_##tn(const T* src, int srcRowStride, int srcElemStride,     \
                                                          const T* src2, int src2ElemStride, T* dst,             \
                                                          int dstElemStride, int order) {                        \
        if (QelResult s = firstError(checkNotNull(src, src2, dst), checkSize(order),                             \
                                     checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride)); \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        solveMv(src, srcRowStride, srcElemStride, src2, src2ElemStride, dst, dstElemStride, order);              \
        return qelOk;                                                                                            \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyBackSubst_mv_##tn##_P(const T* const* ppSrc, int srcShift,               \
                                                              const T* const* ppSrc2, int src2Shift,             \
                                                              T* const* ppDst, int dstShift, int order) {        \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst), checkSize(order),                       \
                                     checkShift<T>(srcShift, src2Shift, dstShift));                             \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        solveOne<kGeneralStride, T>(MatP<const T>{ppSrc, srcShift, order}, VecP<const T>{ppSrc2, src2Shift},     \
                                    VecP<T>{ppDst, dstShift}, order);                                            \
        return qelOk;                                                                                            \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyBackSubst_mva_##tn(const T* src, int srcRowStride, int srcElemStride,    \
                                                           const T* src2, int src2ObjStride, int src2ElemStride, \
                                                           T* dst, int dstObjStride, int dstElemStride, int order, \
                                                           int count) {                                          \
        if (QelResult s = firstError(checkNotNull(src, src2, dst), checkCount(count), checkSize(order),          \
                                     checkStride<T>(srcRowStride, srcElemStride, src2ObjStride, src2ElemStride,  \
                                                    dstObjStride, dstElemStride));                               \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (mvaMeasure(order, count) > mvaS)                                                                     \
            return h9_ownOMP_qelmCholeskyBackSubst_mva_##tn(src, srcRowStride, srcElemStride, src2,              \
                                                            src2ObjStride, src2ElemStride, dst, dstObjStride,    \
                                                            dstElemStride, order, count);                        \
        SolveMvaS<T>{src, srcRowStride, srcElemStride, src2, src2ObjStride, src2ElemStride, dst, dstObjStride,   \
                     dstElemStride, order}(0, count);                                                            \
        return qelOk;                                                                                            \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyBackSubst_mva_##tn##_L(                                                  \
        const T* src, int srcRowStride, int srcElemStride, const T* const* ppSrc2, int src2Shift,                \
        int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int order, int count) {            \
        if (QelResult s = firstError(checkNotNull(src, ppSrc2, ppDst),                                           \
                                     checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride), \
                                     checkShift<T>(src2Shift, dstShift), checkSize(order), checkCount(count));  \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (mvaMeasure(order, count) > 720)                                                                      \
            return h9_ownOMP_qelmCholeskyBackSubst_mva_##tn##_L(src, srcRowStride, srcElemStride, ppSrc2,        \
                                                                src2Shift, src2ElemStride, ppDst, dstShift,      \
                                                                dstElemStride, order, count);                    \
        SolveMvaL<T>{src, srcRowStride, srcElemStride, ppSrc2, src2Shift, src2ElemStride, ppDst, dstShift,       \
                     dstElemStride, order}(0, count);                                                            \
        return qelOk;                                                                                            \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyBackSubst_mva_##tn##_P(const T* const* ppSrc, int srcShift,              \
                                                               const T* const* ppSrc2, int src2Shift,            \
                                                               int src2ObjStride, T* const* ppDst, int dstShift, \
                                                               int dstObjStride, int order, int count) {         \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst), checkCount(count), checkSize(order),    \
                                     checkStride<T>(src2ObjStride, dstObjStride),                               \
                                     checkShift<T>(srcShift, src2Shift, dstShift));                             \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (mvaMeasure(order, count) > 720)                                                                      \
            return h9_ownOMP_qelmCholeskyBackSubst_mva_##tn##_P(ppSrc, srcShift, ppSrc2, src2Shift,              \
                                                                src2ObjStride, ppDst, dstShift, dstObjStride,    \
                                                                order, count);                                   \
        SolveMvaP<T>{ppSrc, srcShift, ppSrc2, src2Shift, src2ObjStride, ppDst, dstShift, dstObjStride, order}(0, \
                                                                                                        count);  \
        return qelOk;                                                                                            \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyBackSubst_mava_##tn(                                                     \
        const T* src, int srcObjStride, int srcRowStride, int srcElemStride, const T* src2, int src2ObjStride,   \
        int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int order, int count) {                 \
        if (QelResult s = firstError(checkNotNull(src, src2, dst), checkCount(count), checkSize(order),          \
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride, src2ObjStride,    \
                                                    src2ElemStride, dstObjStride, dstElemStride));               \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        const bool contig = srcElemStride == kE<T> && src2ElemStride == kE<T> && dstElemStride == kE<T>;         \
        if (mavaMeasure(order, count) > (contig ? mavaSC : 1700))                                                \
            return h9_ownOMP_qelmCholeskyBackSubst_mava_##tn(src, srcObjStride, srcRowStride, srcElemStride,     \
                                                             src2, src2ObjStride, src2ElemStride, dst,           \
                                                             dstObjStride, dstElemStride, order, count);         \
        SolveMavaS<T>{src,           srcObjStride, srcRowStride, srcElemStride, src2, src2ObjStride,            \
                      src2ElemStride, dst,          dstObjStride, dstElemStride, order}(0, count);               \
        return qelOk;                                                                                            \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyBackSubst_mava_##tn##_L(                                                 \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const T* const* ppSrc2,        \
        int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int order,          \
        int count) {                                                                                             \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst), checkCount(count), checkSize(order),    \
                                     checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride), \
                                     checkShift<T>(srcShift, src2Shift, dstShift));                             \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (mavaMeasure(order, count) > 1700)                                                                    \
            return h9_ownOMP_qelmCholeskyBackSubst_mava_##tn##_L(ppSrc, srcShift, srcRowStride, srcElemStride,   \
                                                                 ppSrc2, src2Shift, src2ElemStride, ppDst,       \
                                                                 dstShift, dstElemStride, order, count);         \
        SolveMavaL<T>{ppSrc,  srcShift, srcRowStride, srcElemStride, ppSrc2, src2Shift, src2ElemStride,          \
                      ppDst,  dstShift, dstElemStride, order}(0, count);                                          \
        return qelOk;                                                                                            \
    }                                                                                                           \
    extern "C" QelResult h9_qelmCholeskyBackSubst_mava_##tn##_P(                                                 \
        const T* const* ppSrc, int srcShift, int srcObjStride, const T* const* ppSrc2, int src2Shift,            \
        int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int order, int count) {              \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst), checkCount(count), checkSize(order),    \
                                     checkStride<T>(srcObjStride, src2ObjStride, dstObjStride),                 \
                                     checkShift<T>(srcShift, src2Shift, dstShift));                             \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (mavaMeasure(order, count) > mavaP)                                                                   \
            return h9_ownOMP_qelmCholeskyBackSubst_mava_##tn##_P(ppSrc, srcShift, srcObjStride, ppSrc2,          \
                                                                 src2Shift, src2ObjStride, ppDst, dstShift,      \
                                                                 dstObjStride, order, count);                    \
        SolveMavaP<T>{ppSrc,  srcShift, srcObjStride, ppSrc2, src2Shift, src2ObjStride,                          \
                      ppDst,  dstShift, dstObjStride, order}(0, count);                                           \
        return qelOk;                                                                                            \
    }

// type, decomposition strided limit, object-pointer contiguous limit, mva
// strided limit, mava strided contiguous limit, mava element-pointer limit
QEL_CHOL_ENTRIES(32f, float, 7500, 2000, 1200, 2050, 1700)
QEL_CHOL_ENTRIES(64f, double, 2000, 720, 720, 1700, 2050)
