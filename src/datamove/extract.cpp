// Extraction of vectors, matrices and arrays of either, in any form, into one
// dense row-major buffer; t and ta gather the transpose of the stored matrix.
// A vector is handled as a one-row matrix and a single object as a
// one-object array, so one gather serves every group.
#include "checks.h"
#include "entries.h"
#include "forms.h"
#include "transpose.h"

namespace qel {
namespace {

// dst[k*width*height + r*width + c] = value (r, c) of object k, in increasing
// destination order. `v` is the source view (transposed for t and ta).
template <class T, class V>
void gather(const V& v, T* dst, int width, int height, int count) {
    const Off objElems = wrapMul(width, height);
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) moveWord(dst + k * objElems + r * width + c, &v.at(k, r, c));
}

// Element-pointer arrays as stored: each entry of the pointer array in turn,
// that element of every object.
template <class T>
void gatherByEntry(const MatArrP<const T>& v, T* dst, int width, int height, int count) {
    const int objElems = wrapMul(width, height);
    for (int e = 0; e < objElems; ++e)
        for (int k = 0; k < count; ++k) moveWord(dst + static_cast<Off>(k) * objElems + e, &v.at(k, e / width, e % width));
}

}  // namespace
}  // namespace qel

using qel::checkCount;
using qel::checkNotNull;
using qel::checkShift;
using qel::checkSize;
using qel::checkStride;
using qel::firstError;
using qel::MatArrL;
using qel::MatArrP;
using qel::MatArrS;

#define QEL_CHECKED(...)                                 \
    if (auto s = firstError(__VA_ARGS__); s != qelOk) \
        return s

// Stored views of the source (a vector is a one-row matrix, rowStride 0). For
// t and ta the stored matrix has `width` rows of `height` elements.
#define QEL_VIEW_S(T, obj, row, elem) MatArrS<const T>{src, obj, row, elem}
#define QEL_VIEW_L(T, row, elem) MatArrL<const T>{src, srcShift, row, elem}
#define QEL_VIEW_P(T, obj, storedWidth) MatArrP<const T>{src, srcShift, obj, storedWidth}

#define QEL_EXTRACT(T, tn)                                                                                          \
    extern "C" QelResult h9_qelmExtract_v_##tn(const T* src, int srcElemStride, T* dst, int len) {                 \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(len), checkStride<T>(srcElemStride));                         \
        qel::gather(QEL_VIEW_S(T, 0, 0, srcElemStride), dst, len, 1, 1);                                            \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_m_##tn(const T* src, int srcRowStride, int srcElemStride, T* dst, int width, \
                                               int height) {                                                        \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(width, height), checkStride<T>(srcElemStride, srcRowStride)); \
        qel::gather(QEL_VIEW_S(T, 0, srcRowStride, srcElemStride), dst, width, height, 1);                          \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_t_##tn(const T* src, int srcRowStride, int srcElemStride, T* dst, int width, \
                                               int height) {                                                        \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(width, height), checkStride<T>(srcElemStride, srcRowStride)); \
        qel::gather(qel::transposed(QEL_VIEW_S(T, 0, srcRowStride, srcElemStride)), dst, width, height, 1);         \
        return qelOk;                                                                                               \
    }                                                                                                               \
    /* Single element-pointer objects test the sizes before the pointers (but see v_32f_P). */                      \
    extern "C" QelResult h9_qelmExtract_m_##tn##_P(const T* const* src, int srcShift, T* dst, int width,            \
                                                   int height) {                                                    \
        QEL_CHECKED(checkSize(width, height), checkNotNull(src, dst), checkShift<T>(srcShift));                     \
        qel::gather(QEL_VIEW_P(T, 0, width), dst, width, height, 1);                                                \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_t_##tn##_P(const T* const* src, int srcShift, T* dst, int width,            \
                                                   int height) {                                                    \
        QEL_CHECKED(checkSize(width, height), checkNotNull(src, dst), checkShift<T>(srcShift));                     \
        qel::gather(qel::transposed(QEL_VIEW_P(T, 0, height)), dst, width, height, 1);                              \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_va_##tn(const T* src, int srcObjStride, int srcElemStride, T* dst, int len,  \
                                                int count) {                                                        \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(len), checkCount(count),                                      \
                    checkStride<T>(srcObjStride, srcElemStride));                                                   \
        qel::gather(QEL_VIEW_S(T, srcObjStride, 0, srcElemStride), dst, len, 1, count);                             \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_va_##tn##_L(const T* const* src, int srcShift, int srcElemStride, T* dst,   \
                                                    int len, int count) {                                           \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(len), checkCount(count), checkShift<T>(srcShift),             \
                    checkStride<T>(srcElemStride));                                                                 \
        qel::gather(QEL_VIEW_L(T, 0, srcElemStride), dst, len, 1, count);                                           \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_va_##tn##_P(const T* const* src, int srcShift, int srcObjStride, T* dst,    \
                                                    int len, int count) {                                           \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(len), checkCount(count), checkShift<T>(srcShift),             \
                    checkStride<T>(srcObjStride));                                                                  \
        qel::gatherByEntry(QEL_VIEW_P(T, srcObjStride, len), dst, len, 1, count);                                   \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_ma_##tn(const T* src, int srcObjStride, int srcRowStride, int srcElemStride, \
                                                T* dst, int width, int height, int count) {                         \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(width, height), checkCount(count),                            \
                    checkStride<T>(srcObjStride, srcRowStride, srcElemStride));                                     \
        qel::gather(QEL_VIEW_S(T, srcObjStride, srcRowStride, srcElemStride), dst, width, height, count);           \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_ma_##tn##_L(const T* const* src, int srcShift, int srcRowStride,            \
                                                    int srcElemStride, T* dst, int width, int height, int count) {  \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(width, height), checkCount(count), checkShift<T>(srcShift),   \
                    checkStride<T>(srcElemStride, srcRowStride));                                                   \
        qel::gather(QEL_VIEW_L(T, srcRowStride, srcElemStride), dst, width, height, count);                         \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_ma_##tn##_P(const T* const* src, int srcShift, int srcObjStride, T* dst,    \
                                                    int width, int height, int count) {                             \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(width, height), checkCount(count), checkShift<T>(srcShift),   \
                    checkStride<T>(srcObjStride));                                                                  \
        qel::gatherByEntry(QEL_VIEW_P(T, srcObjStride, width), dst, width, height, count);                          \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_ta_##tn(const T* src, int srcObjStride, int srcRowStride, int srcElemStride, \
                                                T* dst, int width, int height, int count) {                         \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(width, height), checkCount(count),                            \
                    checkStride<T>(srcObjStride, srcRowStride, srcElemStride));                                     \
        qel::gather(qel::transposed(QEL_VIEW_S(T, srcObjStride, srcRowStride, srcElemStride)), dst, width, height,  \
                    count);                                                                                         \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_ta_##tn##_L(const T* const* src, int srcShift, int srcRowStride,            \
                                                    int srcElemStride, T* dst, int width, int height, int count) {  \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(width, height), checkCount(count), checkShift<T>(srcShift),   \
                    checkStride<T>(srcElemStride, srcRowStride));                                                   \
        qel::gather(qel::transposed(QEL_VIEW_L(T, srcRowStride, srcElemStride)), dst, width, height, count);        \
        return qelOk;                                                                                               \
    }                                                                                                               \
    extern "C" QelResult h9_qelmExtract_ta_##tn##_P(const T* const* src, int srcShift, int srcObjStride, T* dst,    \
                                                    int width, int height, int count) {                             \
        QEL_CHECKED(checkNotNull(src, dst), checkSize(width, height), checkCount(count), checkShift<T>(srcShift),   \
                    checkStride<T>(srcObjStride));                                                                  \
        qel::gather(qel::transposed(QEL_VIEW_P(T, srcObjStride, height)), dst, width, height, count);               \
        return qelOk;                                                                                               \
    }

QEL_EXTRACT(float, 32f)
QEL_EXTRACT(double, 64f)

// The element-pointer vector extractions differ in precedence: the 32-bit one
// tests its pointers first, the 64-bit one its length first.
extern "C" QelResult h9_qelmExtract_v_32f_P(const float* const* src, int srcShift, float* dst, int len) {
    QEL_CHECKED(checkNotNull(src, dst), checkSize(len), checkShift<float>(srcShift));
    qel::gather(QEL_VIEW_P(float, 0, len), dst, len, 1, 1);
    return qelOk;
}
extern "C" QelResult h9_qelmExtract_v_64f_P(const double* const* src, int srcShift, double* dst, int len) {
    QEL_CHECKED(checkSize(len), checkNotNull(src, dst), checkShift<double>(srcShift));
    qel::gather(QEL_VIEW_P(double, 0, len), dst, len, 1, 1);
    return qelOk;
}
