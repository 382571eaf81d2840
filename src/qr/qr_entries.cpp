// Entry functions of the QR decomposition: validate in the fixed order (the
// size relation last), then one kernel on the calling thread with the
// caller's buffer or, above the work limit, the parallel driver.
#include <cstdint>

#include "checks.h"
#include "entries.h"
#include "forms.h"
#include "qr_groups.h"

namespace {

using namespace qel;
using namespace qel::qr;

inline QelResult checkFits(int width, int height) { return width > height ? qelErrSizeMismatch : qelOk; }

// (2*width)*(height*count), 32-bit products that wrap.
inline std::int32_t decompMeasure(int width, int height, int count) {
    return wrapMul(wrapMul(2, width), wrapMul(height, count));
}

}  // namespace

using namespace qel;
using namespace qel::qr;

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

QEL_QR_ENTRIES(32f, float)
QEL_QR_ENTRIES(64f, double)
