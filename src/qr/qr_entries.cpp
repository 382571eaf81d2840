// Entry functions of the QR family: validate in each group's fixed order (the
// size relation last), then one kernel on the calling thread with the
// caller's buffer or, above the work limit, the parallel driver.
#include <cstdint>
#include <type_traits>

#include "checks.h"
#include "entries.h"
#include "forms.h"
#include "qr_groups.h"

namespace {

using namespace qel;
using namespace qel::qr;

// Accepts square and tall matrices and refuses wide ones: 3 wide by 6 high passes, 4 by 4 passes,
// 4 wide by 3 high gives qelErrSizeMismatch. The reduction relies on this. For width 4 and height
// 3 it would plan four reflections, find no rows left at step 3, get a sum of zero and report
// qelErrZeroDivisor, which would hide the real cause. The entry functions list this check last, so
// a bad pointer, size, stride or shift is reported in preference to the mismatch.
inline QelResult checkFits(int width, int height) { return width > height ? qelErrSizeMismatch : qelOk; }

// (2*width)*(height*count), 32-bit products that wrap.
inline std::int32_t decompMeasure(int width, int height, int count) {
    // The result is compared with 2800 for the contiguous form and with 1800 for the pointer
    // forms, and the test is a strict greater-than. For 4 by 4 matrices it is 32 * count: 56
    // objects give 1792 and stay serial in every form, 57 give 1824 and fork in the _L and _P
    // forms, and the contiguous form forks from 88 objects on, at 2816. A product beyond the
    // 32-bit range may wrap to a negative number, which fails the test and keeps the call on the
    // calling thread.
    return wrapMul(wrapMul(2, width), wrapMul(height, count));
}

// The factor is counted once and each vector adds width + height, because one matrix serves the
// whole array. For a 4 by 4 factor this is 16 + 8 * count. The contiguous form reaches exactly
// 2800 at 348 vectors and stays serial, then forks at 349 with 2808. The pointer forms reach
// exactly 1800 at 223 vectors and fork at 224 with 1808.
inline std::int32_t mvaMeasure(int width, int height, int count) {  // w*h + count*(w + h)
    // Plain int arithmetic would be undefined on overflow, so each step goes through the wrapping
    // helpers. Wrapped sums and products agree with the true value modulo 2 to the power 32
    // however they are grouped, so regrouping the terms would not change the result. Replacing the
    // helpers with wider arithmetic would, and very large calls would then take the other route.
    return wrapAdd(wrapMul(width, height), wrapMul(count, wrapAdd(width, height)));
}
// Here each object brings its own factor, so width * height is multiplied by count as well. For 4
// by 4 factors the measure is 24 * count: the contiguous form stays serial at 116 objects with
// 2784 and forks at 117 with 2808, while the pointer forms stay serial at 75 with exactly 1800 and
// fork at 76 with 1824.
inline std::int32_t mavaMeasure(int width, int height, int count) {  // count*(w*h + w + h)
    // With count 1 this equals mvaMeasure, 24 for a 4 by 4 factor, and the two part as count
    // grows. At 100 objects this one gives 2400 and the shared-factor measure gives 816, so the
    // pointer forms fork here but not there. Keep the two apart when changing a limit, since the
    // same number stands for different object counts in the two groups.
    return wrapMul(count, wrapAdd(wrapAdd(wrapMul(width, height), width), height));
}

// One vector: h9_ownqelmQRBackSubst_mv_{32f,64f} and _S2.
template <class T>
void solveMv(const T* src, int srs, int ses, T* buffer, const T* src2, int s2es, T* dst, int des, int width,
             int height) {
    // The dense views carry no element stride: VecDense holds just a pointer and MatDense a
    // pointer and a row stride. They are right only when all three element strides equal kE<T>, so
    // a single operand with another stride, say src2 alone, sends the whole solve to the strided
    // views below. The row stride is not part of the test because MatDense keeps it, so a matrix
    // with padded rows still takes this branch.
    if (ses == kE<T> && s2es == kE<T> && des == kE<T>) {
        // withSolvePath is given the sizes and the policy and calls the lambda back with a path to
        // run. The lambda takes it as auto, so one body can serve paths of different types. The
        // source views are over const T and only the destination view is writable, so the path
        // cannot change the factor or the right-hand side through them. The scratch buffer is
        // handed over as the caller gave it, and the last argument is a compile-time false, fixed
        // by its type rather than tested at run time.
        withSolvePath<kMv, T>(width, height, [&](auto path) {
            path(MatDense<const T>{src, srs}, VecDense<const T>{src2}, VecDense<T>{dst}, buffer, std::false_type{});
        });
        // This ends the dense case. Without it the strided solve would run as well and write dst a
        // second time under the other policy. If dst and src2 are the same memory, that second run
        // would also take the first solution as its right-hand side and give a wrong answer.
        return;
    }
    // Besides the views, this branch changes the policy from kMv to kMvS2. The strided views could
    // describe packed data too, so it is the test above, and not what the views can express, that
    // settles which policy a call gets. The policy does not simply follow the view type either:
    // the pointer-layout entry for one vector uses kMv with its MatP and VecP views. A change to
    // the test therefore moves calls from one policy to the other.
    withSolvePath<kMvS2, T>(width, height, [&](auto path) {
        // The views are filled by position, with the row stride before the element stride in MatS.
        // Both are int, so swapping them compiles and walks the matrix in the wrong direction.
        // Each vector view gets its own element stride, which lets src2 and dst be spaced
        // differently. The path returns nothing that is used here, and solveMv is void, so the
        // calling entry reports qelOk once its checks have passed.
        path(MatS<const T>{src, srs, ses}, VecS<const T>{src2, s2es}, VecS<T>{dst, des}, buffer, std::false_type{});
    });
}

}  // namespace

using namespace qel;
using namespace qel::qr;

// Stamps five decomposition entries per type. The checks finish before any element is read, and
// the first error in argument order is returned. For one matrix, both element strides must equal
// kE<T> to use the dense views. decompose copies src into dst before it tests the columns, so a
// qelErrZeroDivisor return leaves dst overwritten and partly reduced. The array entries compare
// decompMeasure with their limit and either call the parallel driver or run the functor over
// objects 0 to count - 1 with the caller's buffer. The functor is filled by position, so its
// arguments must follow the field order.
#define QEL_QR_ENTRIES(tn, T)                                                                                   \
    extern "C" QelResult h9_qelmQRDecomp_m_##tn(const T* src, int srcRowStride, int srcElemStride, T* buffer,   \
                                                T* dst, int dstRowStride, int dstElemStride, int width,         \
                                                int height) {                                                   \
        if (QelResult s = firstError(checkNotNull(src, dst, buffer), checkSize(width, height),                  \
                                     checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride),  \
                                     checkFits(width, height));                                                \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (srcElemStride == kE<T> && dstElemStride == kE<T>)                                                   \
            return decompose(MatDense<const T>{src, srcRowStride}, buffer, MatDense<T>{dst, dstRowStride}, width, \
                             height);                                                                           \
        return decompose(MatS<const T>{src, srcRowStride, srcElemStride}, buffer,                               \
                         MatS<T>{dst, dstRowStride, dstElemStride}, width, height);                             \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRDecomp_m_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer,             \
                                                    T* const* ppDst, int dstShift, int width, int height) {     \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, buffer), checkSize(width, height),              \
                                     checkShift<T>(srcShift, dstShift), checkFits(width, height));             \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        return decompose(MatP<const T>{ppSrc, srcShift, width}, buffer, MatP<T>{ppDst, dstShift, width}, width, \
                         height);                                                                               \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRDecomp_ma_##tn(const T* src, int srcObjStride, int srcRowStride,              \
                                                 int srcElemStride, T* buffer, T* dst, int dstObjStride,        \
                                                 int dstRowStride, int dstElemStride, int width, int height,    \
                                                 int count) {                                                   \
        if (QelResult s = firstError(checkNotNull(src, dst, buffer), checkCount(count), checkSize(width, height), \
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride, dstObjStride,    \
                                                    dstRowStride, dstElemStride),                               \
                                     checkFits(width, height));                                                \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (decompMeasure(width, height, count) > 2800)                                                         \
            return h9_ownOMP_qelmQRDecomp_ma_##tn(src, srcObjStride, srcRowStride, srcElemStride, buffer, dst,  \
                                                  dstObjStride, dstRowStride, dstElemStride, width, height,     \
                                                  count);                                                       \
        return DecompMaS<T>{src,          srcObjStride,  srcRowStride, srcElemStride, dst, dstObjStride,        \
                            dstRowStride, dstElemStride, width,        height}(0, count, buffer);               \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRDecomp_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride,     \
                                                     int srcElemStride, T* buffer, T* const* ppDst, int dstShift, \
                                                     int dstRowStride, int dstElemStride, int width, int height, \
                                                     int count) {                                               \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, buffer), checkCount(count),                     \
                                     checkSize(width, height),                                                  \
                                     checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride),  \
                                     checkShift<T>(srcShift, dstShift), checkFits(width, height));             \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (decompMeasure(width, height, count) > 1800)                                                         \
            return h9_ownOMP_qelmQRDecomp_ma_##tn##_L(ppSrc, srcShift, srcRowStride, srcElemStride, buffer,     \
                                                      ppDst, dstShift, dstRowStride, dstElemStride, width,      \
                                                      height, count);                                           \
        return DecompMaL<T>{ppSrc,        srcShift,      srcRowStride, srcElemStride, ppDst, dstShift,          \
                            dstRowStride, dstElemStride, width,        height}(0, count, buffer);               \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRDecomp_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride,     \
                                                     T* buffer, T* const* ppDst, int dstShift, int dstObjStride, \
                                                     int width, int height, int count) {                        \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppDst, buffer), checkCount(count),                     \
                                     checkSize(width, height), checkStride<T>(srcObjStride, dstObjStride),      \
                                     checkShift<T>(srcShift, dstShift), checkFits(width, height));             \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (decompMeasure(width, height, count) > 1800)                                                         \
            return h9_ownOMP_qelmQRDecomp_ma_##tn##_P(ppSrc, srcShift, srcObjStride, buffer, ppDst, dstShift,   \
                                                      dstObjStride, width, height, count);                      \
        return DecompMaP<T>{ppSrc, srcShift, srcObjStride, ppDst, dstShift, dstObjStride, width, height}(       \
            0, count, buffer);                                                                                  \
    }

// Stamps eight solve entries per type: two for one vector, three for a shared factor and three for
// a factor per object. The one-vector entries can fail only in their checks; they then solve on
// the calling thread and return qelOk, so a zero on the factor's diagonal is not reported through
// the status. The array entries return what the driver or functor returns. Each group must keep
// its own measure: using mavaMeasure for the shared-factor group would fork far earlier, since it
// counts the factor once per vector. Strides are checked before shifts where a form has both,
// which decides the error reported when both are bad.
#define QEL_QR_SOLVE_ENTRIES(tn, T)                                                                             \
    extern "C" QelResult h9_qelmQRBackSubst_mv_##tn(const T* src, int srcRowStride, int srcElemStride, T* buffer, \
                                                    const T* src2, int src2ElemStride, T* dst, int dstElemStride, \
                                                    int width, int height) {                                    \
        if (QelResult s = firstError(checkNotNull(src, src2, dst, buffer), checkSize(width, height),            \
                                     checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride), \
                                     checkFits(width, height));                                                \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        solveMv(src, srcRowStride, srcElemStride, buffer, src2, src2ElemStride, dst, dstElemStride, width, height); \
        return qelOk;                                                                                           \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRBackSubst_mv_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer,         \
                                                        const T* const* ppSrc2, int src2Shift, T* const* ppDst, \
                                                        int dstShift, int width, int height) {                  \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkSize(width, height),      \
                                     checkShift<T>(srcShift, src2Shift, dstShift), checkFits(width, height));  \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        withSolvePath<kMv, T>(width, height, [&](auto path) {                                                   \
            path(MatP<const T>{ppSrc, srcShift, width}, VecP<const T>{ppSrc2, src2Shift}, VecP<T>{ppDst, dstShift}, \
                 buffer, std::false_type{});                                                                    \
        });                                                                                                     \
        return qelOk;                                                                                           \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRBackSubst_mva_##tn(const T* src, int srcRowStride, int srcElemStride,         \
                                                     T* buffer, const T* src2, int src2ObjStride,               \
                                                     int src2ElemStride, T* dst, int dstObjStride,              \
                                                     int dstElemStride, int width, int height, int count) {     \
        if (QelResult s = firstError(checkNotNull(src, src2, dst, buffer), checkCount(count),                   \
                                     checkSize(width, height),                                                  \
                                     checkStride<T>(srcRowStride, srcElemStride, src2ObjStride, src2ElemStride, \
                                                    dstObjStride, dstElemStride),                               \
                                     checkFits(width, height));                                                \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (mvaMeasure(width, height, count) > 2800)                                                            \
            return h9_ownOMP_qelmQRBackSubst_mva_##tn(src, srcRowStride, srcElemStride, buffer, src2,           \
                                                      src2ObjStride, src2ElemStride, dst, dstObjStride,         \
                                                      dstElemStride, width, height, count);                     \
        return SolveMvaS<T>{src, srcRowStride, srcElemStride, src2,  src2ObjStride,                             \
                            src2ElemStride, dst, dstObjStride, dstElemStride, width, height}(0, count, buffer); \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRBackSubst_mva_##tn##_L(const T* src, int srcRowStride, int srcElemStride,     \
                                                         T* buffer, const T* const* ppSrc2, int src2Shift,      \
                                                         int src2ElemStride, T* const* ppDst, int dstShift,     \
                                                         int dstElemStride, int width, int height, int count) { \
        if (QelResult s = firstError(checkNotNull(src, ppSrc2, ppDst, buffer), checkCount(count),               \
                                     checkSize(width, height),                                                  \
                                     checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride), \
                                     checkShift<T>(src2Shift, dstShift), checkFits(width, height));            \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (mvaMeasure(width, height, count) > 1800)                                                            \
            return h9_ownOMP_qelmQRBackSubst_mva_##tn##_L(src, srcRowStride, srcElemStride, buffer, ppSrc2,     \
                                                          src2Shift, src2ElemStride, ppDst, dstShift,           \
                                                          dstElemStride, width, height, count);                 \
        return SolveMvaL<T>{src,   srcRowStride, srcElemStride, ppSrc2, src2Shift, src2ElemStride,              \
                            ppDst, dstShift,     dstElemStride, width,  height}(0, count, buffer);              \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRBackSubst_mva_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer,        \
                                                         const T* const* ppSrc2, int src2Shift, int src2ObjStride, \
                                                         T* const* ppDst, int dstShift, int dstObjStride,       \
                                                         int width, int height, int count) {                    \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkCount(count),             \
                                     checkSize(width, height), checkStride<T>(src2ObjStride, dstObjStride),     \
                                     checkShift<T>(srcShift, src2Shift, dstShift), checkFits(width, height));  \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (mvaMeasure(width, height, count) > 1800)                                                            \
            return h9_ownOMP_qelmQRBackSubst_mva_##tn##_P(ppSrc, srcShift, buffer, ppSrc2, src2Shift,           \
                                                          src2ObjStride, ppDst, dstShift, dstObjStride, width,  \
                                                          height, count);                                       \
        return SolveMvaP<T>{ppSrc,    srcShift,     ppSrc2, src2Shift, src2ObjStride, ppDst,                    \
                            dstShift, dstObjStride, width,  height}(0, count, buffer);                          \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRBackSubst_mava_##tn(                                                          \
        const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T* buffer, const T* src2,          \
        int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int width,          \
        int height, int count) {                                                                                \
        if (QelResult s = firstError(checkNotNull(src, src2, dst, buffer), checkCount(count),                   \
                                     checkSize(width, height),                                                  \
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride, src2ObjStride,   \
                                                    src2ElemStride, dstObjStride, dstElemStride),               \
                                     checkFits(width, height));                                                \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (mavaMeasure(width, height, count) > 2800)                                                           \
            return h9_ownOMP_qelmQRBackSubst_mava_##tn(src, srcObjStride, srcRowStride, srcElemStride, buffer,  \
                                                       src2, src2ObjStride, src2ElemStride, dst, dstObjStride,  \
                                                       dstElemStride, width, height, count);                    \
        return SolveMavaS<T>{src,           srcObjStride,   srcRowStride, srcElemStride, src2, src2ObjStride,   \
                             src2ElemStride, dst,           dstObjStride, dstElemStride, width, height}(        \
            0, count, buffer);                                                                                  \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRBackSubst_mava_##tn##_L(                                                      \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, T* buffer,                    \
        const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift,               \
        int dstElemStride, int width, int height, int count) {                                                  \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkCount(count),             \
                                     checkSize(width, height),                                                  \
                                     checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride), \
                                     checkShift<T>(srcShift, src2Shift, dstShift), checkFits(width, height));  \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (mavaMeasure(width, height, count) > 1800)                                                           \
            return h9_ownOMP_qelmQRBackSubst_mava_##tn##_L(ppSrc, srcShift, srcRowStride, srcElemStride,        \
                                                           buffer, ppSrc2, src2Shift, src2ElemStride, ppDst,    \
                                                           dstShift, dstElemStride, width, height, count);      \
        return SolveMavaL<T>{ppSrc,  srcShift,  srcRowStride,   srcElemStride, ppSrc2, src2Shift,               \
                             src2ElemStride, ppDst, dstShift, dstElemStride, width, height}(0, count, buffer);  \
    }                                                                                                          \
    extern "C" QelResult h9_qelmQRBackSubst_mava_##tn##_P(                                                      \
        const T* const* ppSrc, int srcShift, int srcObjStride, T* buffer, const T* const* ppSrc2,               \
        int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int width,           \
        int height, int count) {                                                                                \
        if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst, buffer), checkCount(count),             \
                                     checkSize(width, height),                                                  \
                                     checkStride<T>(srcObjStride, src2ObjStride, dstObjStride),                 \
                                     checkShift<T>(srcShift, src2Shift, dstShift), checkFits(width, height));  \
            s != qelOk)                                                                                         \
            return s;                                                                                           \
        if (mavaMeasure(width, height, count) > 1800)                                                           \
            return h9_ownOMP_qelmQRBackSubst_mava_##tn##_P(ppSrc, srcShift, srcObjStride, buffer, ppSrc2,       \
                                                           src2Shift, src2ObjStride, ppDst, dstShift,           \
                                                           dstObjStride, width, height, count);                 \
        return SolveMavaP<T>{ppSrc, srcShift, srcObjStride, ppSrc2, src2Shift, src2ObjStride,                   \
                             ppDst, dstShift, dstObjStride, width,  height}(0, count, buffer);                  \
    }

// Five decomposition and eight solve entries for each of two types make 26 exported functions. The
// expansions must stay outside the unnamed namespace, since functions defined inside it would have
// internal linkage and could not be called from other translation units. They must also follow the
// helpers and the using directives, because the macro bodies use checkFits, the measures, solveMv
// and the view types without qualification. The suffix is pasted into the driver names as well, so
// each type named here needs its matching h9_ownOMP drivers.
QEL_QR_ENTRIES(32f, float)
QEL_QR_ENTRIES(64f, double)
QEL_QR_SOLVE_ENTRIES(32f, float)
QEL_QR_SOLVE_ENTRIES(64f, double)
