// Inversion kernels and drivers. They test nothing: the entry functions
// guarantee non-null pointers, order >= 2, count >= 1 and valid strides and
// shifts. Each returns qelOk or qelErrSingular.
#pragma once
#include "qelm.h"

#define QEL_INV_KERNELS(tn, T)                                                                                    \
    /* contiguous rows: dispatcher, fixed orders, general path */                                                 \
    QelResult h9_ownqelmInvert_m_##tn(const T* pSrc, int srcRowStride, int order, T* buffer, T* pDst,             \
                                      int dstRowStride);                                                          \
    QelResult h9_ownqelmInvert_m_##tn##_3x3(const T* pSrc, int srcRowStride, T* buffer, T* pDst, int dstRowStride); \
    QelResult h9_ownqelmInvert_m_##tn##_4x4(const T* pSrc, int srcRowStride, T* buffer, T* pDst, int dstRowStride); \
    QelResult h9_ownqelmInvert_m_##tn##_com(const T* pSrc, int srcRowStride, int order, T* buffer, T* pDst,       \
                                            int dstRowStride);                                                    \
    /* general element strides and element pointers, one matrix */                                               \
    QelResult h9_ownqelmInvert_m_##tn##_S2(const T* pSrc, int srcRowStride, int srcElemStride, int order,         \
                                           T* buffer, T* pDst, int dstRowStride, int dstElemStride);              \
    QelResult h9_ownqelmInvert_m_##tn##_S2_com(const T* pSrc, int srcRowStride, int srcElemStride, int order,     \
                                               T* buffer, T* pDst, int dstRowStride, int dstElemStride);          \
    QelResult h9_ownqelmInvert_m_##tn##_P(const T* const* ppSrc, int srcShift, int order, T* buffer,              \
                                          T* const* ppDst, int dstShift);                                         \
    QelResult h9_ownqelmInvert_m_##tn##_P_com(const T* const* ppSrc, int srcShift, int order, T* buffer,          \
                                              T* const* ppDst, int dstShift);                                     \
    /* matrix arrays */                                                                                           \
    QelResult h9_ownqelmInvert_ma_##tn(const T* pSrc, int srcObjStride, int srcRowStride, int order, T* buffer,   \
                                       T* pDst, int dstObjStride, int dstRowStride, int count);                   \
    QelResult h9_ownqelmInvert_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride, int order,      \
                                           T* buffer, T* const* ppDst, int dstShift, int dstRowStride, int count); \
    QelResult h9_ownqelmInvert_ma_##tn##_S2(const T* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, \
                                            int order, T* buffer, T* pDst, int dstObjStride, int dstRowStride,    \
                                            int dstElemStride, int count);                                        \
    QelResult h9_ownqelmInvert_ma_##tn##_LS2(const T* const* ppSrc, int srcShift, int srcRowStride,               \
                                             int srcElemStride, int order, T* buffer, T* const* ppDst,            \
                                             int dstShift, int dstRowStride, int dstElemStride, int count);       \
    QelResult h9_ownqelmInvert_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride, int order,      \
                                           T* buffer, T* const* ppDst, int dstShift, int dstObjStride, int count); \
    /* parallel drivers: the entry functions' arguments */                                                        \
    QelResult h9_ownOMP_qelmInvert_ma_##tn(const T* pSrc, int srcObjStride, int srcRowStride, int srcElemStride,  \
                                           T* buffer, T* pDst, int dstObjStride, int dstRowStride,                \
                                           int dstElemStride, int order, int count);                              \
    QelResult h9_ownOMP_qelmInvert_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride,             \
                                               int srcElemStride, T* buffer, T* const* ppDst, int dstShift,       \
                                               int dstRowStride, int dstElemStride, int order, int count);        \
    QelResult h9_ownOMP_qelmInvert_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride, T* buffer,  \
                                               T* const* ppDst, int dstShift, int dstObjStride, int order,        \
                                               int count);

extern "C" {
QEL_INV_KERNELS(32f, float)
QEL_INV_KERNELS(64f, double)

QelResult h9_ownqelmInvert_m_32f_5x5(const float* pSrc, int srcRowStride, float* buffer, float* pDst,
                                    int dstRowStride);
QelResult h9_ownqelmInvert_m_32f_6x6(const float* pSrc, int srcRowStride, float* buffer, float* pDst,
                                    int dstRowStride);
QelResult h9_ownqelmInvert_m_64f_5x5_PX(const double* pSrc, int srcRowStride, double* buffer, double* pDst,
                                       int dstRowStride);
QelResult h9_ownqelmInvert_m_64f_6x6_PX(const double* pSrc, int srcRowStride, double* buffer, double* pDst,
                                       int dstRowStride);
// Two packed (16-byte rows), 16-byte aligned 4x4 matrices; row strides are
// taken as 16.
QelResult h9_ownqelmInvert_m_32f_4x4_loop2(const float* pSrc, int srcRowStride, int srcObjStride, float* buffer,
                                          float* pDst, int dstRowStride, int dstObjStride);
}
