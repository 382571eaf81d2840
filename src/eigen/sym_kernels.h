// Kernels and drivers of the symmetric eigen families. Kernels test
// nothing: the entry functions guarantee non-null pointers, order >= 1,
// valid strides and shifts; array kernels accept count <= 0 as no work.
#pragma once
#include "qelm.h"

// Declares, for one element type, the serial kernels and the parallel array drivers that share
// their calling pattern: source description, scratch buffer, vector destination if there is one,
// values, order, and count for arrays. Sources are const at each pointer level; destination
// pointer tables are const but the elements they reach are written. The strided and _L drivers
// take an element stride in every case, so there is no separate _S2 or _LS2 driver, whereas the
// serial kernels split those cases. Results come back through the caller's memory, and the return
// value carries only the status.
#define QEL_SYM_KERNELS(tn, T)                                                                                   \
    QelResult h9_ownqelmEigenValuesSym_m_##tn(const T* pSrc, int srcRowStride, T* buffer, T* values, int order); \
    QelResult h9_ownqelmEigenValuesSym_m_##tn##_S2(const T* pSrc, int srcRowStride, int srcElemStride, T* buffer, \
                                                   T* values, int order);                                        \
    QelResult h9_ownqelmEigenValuesSym_m_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer, T* values,     \
                                                  int order);                                                    \
    QelResult h9_ownqelmEigenValuesVectorsSym_m_##tn(const T* pSrc, int srcRowStride, T* buffer, T* pDst,        \
                                                     int dstRowStride, T* values, int order);                    \
    QelResult h9_ownqelmEigenValuesVectorsSym_m_##tn##_S2(const T* pSrc, int srcRowStride, int srcElemStride,    \
                                                          T* buffer, T* pDst, int dstRowStride, int dstElemStride, \
                                                          T* values, int order);                                 \
    QelResult h9_ownqelmEigenValuesVectorsSym_m_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer,         \
                                                         T* const* ppDst, int dstShift, T* values, int order);   \
    QelResult h9_ownqelmEigenValuesSym_ma_##tn(const T* pSrc, int srcObjStride, int srcRowStride, T* buffer,     \
                                               T* values, int order, int count);                                 \
    QelResult h9_ownqelmEigenValuesSym_ma_##tn##_S2(const T* pSrc, int srcObjStride, int srcRowStride,           \
                                                    int srcElemStride, T* buffer, T* values, int order,          \
                                                    int count);                                                  \
    QelResult h9_ownqelmEigenValuesSym_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride,        \
                                                   T* buffer, T* values, int order, int count);                  \
    QelResult h9_ownqelmEigenValuesSym_ma_##tn##_LS2(const T* const* ppSrc, int srcShift, int srcRowStride,      \
                                                     int srcElemStride, T* buffer, T* values, int order,         \
                                                     int count);                                                 \
    QelResult h9_ownqelmEigenValuesSym_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride,        \
                                                   T* buffer, T* values, int order, int count);                  \
    QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn(const T* pSrc, int srcObjStride, int srcRowStride,         \
                                                      T* buffer, T* vectors, int dstObjStride, int dstRowStride, \
                                                      T* values, int order, int count);                          \
    QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn##_S2(                                                      \
        const T* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, T* buffer, T* vectors,             \
        int dstObjStride, int dstRowStride, int dstElemStride, T* values, int order, int count);                 \
    QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride, \
                                                          T* buffer, T* const* vectors, int dstShift,            \
                                                          int dstRowStride, T* values, int order, int count);    \
    QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn##_LS2(                                                     \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, T* buffer, T* const* vectors,   \
        int dstShift, int dstRowStride, int dstElemStride, T* values, int order, int count);                     \
    QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride, \
                                                          T* buffer, T* const* vectors, int dstShift,            \
                                                          int dstObjStride, T* values, int order, int count);    \
    /* parallel drivers: the entry functions' arguments */                                                      \
    QelResult h9_ownOMP_qelmEigenValuesSym_ma_##tn(const T* pSrc, int srcObjStride, int srcRowStride,            \
                                                   int srcElemStride, T* buffer, T* values, int order,           \
                                                   int count);                                                   \
    QelResult h9_ownOMP_qelmEigenValuesSym_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride,    \
                                                       int srcElemStride, T* buffer, T* values, int order,       \
                                                       int count);                                               \
    QelResult h9_ownOMP_qelmEigenValuesSym_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride,    \
                                                       T* buffer, T* values, int order, int count);              \
    QelResult h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn(                                                       \
        const T* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, T* buffer, T* vectors,             \
        int dstObjStride, int dstRowStride, int dstElemStride, T* values, int order, int count);                 \
    QelResult h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn##_L(                                                   \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, T* buffer, T* const* vectors,   \
        int dstShift, int dstRowStride, int dstElemStride, T* values, int order, int count);                     \
    QelResult h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn##_P(const T* const* ppSrc, int srcShift,               \
                                                              int srcObjStride, T* buffer, T* const* vectors,    \
                                                              int dstShift, int dstObjStride, T* values,         \
                                                              int order, int count);

extern "C" {
// Inside the extern "C" block the names are not mangled and cannot be overloaded on parameter
// types, so the 32f or 64f in the name is what keeps the float and double versions apart. The
// suffix lands before the form, as in h9_ownqelmEigenValuesSym_ma_32f_LS2. Each expansion yields
// 22 declarations, 16 kernels and 6 drivers. A changed kernel signature must be changed in
// QEL_SYM_DEFINE as well, since the definitions spell out their own parameter lists. The macro
// body already ends in a semicolon, so none follows here.
QEL_SYM_KERNELS(32f, float)
QEL_SYM_KERNELS(64f, double)
}
