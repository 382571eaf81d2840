/* Batched arithmetic on small dense matrices and vectors of 32-bit and 64-bit
 * floats. Every operation returns a QelResult; argument errors are reported
 * before anything is written. */
#ifndef QELM_H
#define QELM_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QELM_API __attribute__((visibility("default")))
#else
#define QELM_API
#endif

typedef enum QelResult {
    qelOk = 0,
    qelErrSmallPivot = -2,
    qelErrBadSize = -6,
    qelErrNullPointer = -8,
    qelErrZeroDivisor = -10,
    qelErrNotPositiveDefinite = -179,
    qelErrBadStride = -182,
    qelErrSingular = -195,
    qelErrBadShift = -202,
    qelErrBadCount = -203,
    qelErrSizeMismatch = -204,
    qelErrNoConvergence = -205
} QelResult;

typedef struct QelLibraryInfo {
    int versionMajor;
    int versionMinor;
    int buildNumber;
    int buildCode;
    char cpuCode[4];
    const char* libraryName;
    const char* versionText;
    const char* buildDate;
} QelLibraryInfo;

/* The library's constant information record; never null. */
QELM_API const QelLibraryInfo* qelmGetLibVersion(void);

/* Copy: vector arrays (va) or matrix arrays (ma) from one object form into
 * another. The two letters name the source form, then the destination form:
 * S strided, L object-pointer, P element-pointer. Elements move as raw words. */
QELM_API QelResult qelmCopy_va_32f_SS(const float* src, int srcObjStride, int srcElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_SS(const double* src, int srcObjStride, int srcElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_SP(const float* src, int srcObjStride, int srcElemStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_SP(const double* src, int srcObjStride, int srcElemStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_SL(const float* src, int srcObjStride, int srcElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_SL(const double* src, int srcObjStride, int srcElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_LS(const float* const* src, int srcShift, int srcElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_LS(const double* const* src, int srcShift, int srcElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_PS(const float* const* src, int srcShift, int srcObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_PS(const double* const* src, int srcShift, int srcObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_LP(const float* const* src, int srcShift, int srcElemStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_LP(const double* const* src, int srcShift, int srcElemStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_LL(const float* const* src, int srcShift, int srcElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_LL(const double* const* src, int srcShift, int srcElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_PP(const float* const* src, int srcShift, int srcObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_PP(const double* const* src, int srcShift, int srcObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_PL(const float* const* src, int srcShift, int srcObjStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_PL(const double* const* src, int srcShift, int srcObjStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_ma_32f_SS(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_SS(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_SP(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_SP(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_SL(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_SL(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_LS(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_LS(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_PS(const float* const* src, int srcShift, int srcObjStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_PS(const double* const* src, int srcShift, int srcObjStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_LP(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_LP(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_LL(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_LL(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_PP(const float* const* src, int srcShift, int srcObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_PP(const double* const* src, int srcShift, int srcObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_PL(const float* const* src, int srcShift, int srcObjStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_PL(const double* const* src, int srcShift, int srcObjStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);

/* Identity fill, extraction and transposition. */
/* @data-movement */
/* Identity fill: every matrix of a matrix array becomes the identity (ones at
 * (j, j), zeros elsewhere; matrices need not be square). */
QELM_API QelResult qelmLoadIdentity_ma_32f(float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_64f(double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_32f_L(float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_64f_L(double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_32f_P(float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_64f_P(double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);

/* Extraction: a vector, matrix or array of either, in any form, gathered into
 * one dense row-major buffer; t and ta store the transpose of the stored matrix. */
QELM_API QelResult qelmExtract_v_32f(const float* src, int srcElemStride, float* dst, int len);
QELM_API QelResult qelmExtract_v_64f(const double* src, int srcElemStride, double* dst, int len);
QELM_API QelResult qelmExtract_v_32f_P(const float* const* src, int srcShift, float* dst, int len);
QELM_API QelResult qelmExtract_v_64f_P(const double* const* src, int srcShift, double* dst, int len);
QELM_API QelResult qelmExtract_m_32f(const float* src, int srcRowStride, int srcElemStride, float* dst, int width, int height);
QELM_API QelResult qelmExtract_m_64f(const double* src, int srcRowStride, int srcElemStride, double* dst, int width, int height);
QELM_API QelResult qelmExtract_m_32f_P(const float* const* src, int srcShift, float* dst, int width, int height);
QELM_API QelResult qelmExtract_m_64f_P(const double* const* src, int srcShift, double* dst, int width, int height);
QELM_API QelResult qelmExtract_t_32f(const float* src, int srcRowStride, int srcElemStride, float* dst, int width, int height);
QELM_API QelResult qelmExtract_t_64f(const double* src, int srcRowStride, int srcElemStride, double* dst, int width, int height);
QELM_API QelResult qelmExtract_t_32f_P(const float* const* src, int srcShift, float* dst, int width, int height);
QELM_API QelResult qelmExtract_t_64f_P(const double* const* src, int srcShift, double* dst, int width, int height);
QELM_API QelResult qelmExtract_va_32f(const float* src, int srcObjStride, int srcElemStride, float* dst, int len, int count);
QELM_API QelResult qelmExtract_va_64f(const double* src, int srcObjStride, int srcElemStride, double* dst, int len, int count);
QELM_API QelResult qelmExtract_va_32f_L(const float* const* src, int srcShift, int srcElemStride, float* dst, int len, int count);
QELM_API QelResult qelmExtract_va_64f_L(const double* const* src, int srcShift, int srcElemStride, double* dst, int len, int count);
QELM_API QelResult qelmExtract_va_32f_P(const float* const* src, int srcShift, int srcObjStride, float* dst, int len, int count);
QELM_API QelResult qelmExtract_va_64f_P(const double* const* src, int srcShift, int srcObjStride, double* dst, int len, int count);
QELM_API QelResult qelmExtract_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_32f_P(const float* const* src, int srcShift, int srcObjStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_64f_P(const double* const* src, int srcShift, int srcObjStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_32f_P(const float* const* src, int srcShift, int srcObjStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_64f_P(const double* const* src, int srcShift, int srcObjStride, double* dst, int width, int height, int count);

/* Transposition: destination (c, r) = source (r, c) for one matrix or every
 * matrix of an array; width and height describe the source as stored. */
QELM_API QelResult qelmTranspose_m_32f(const float* src, int srcRowStride, int srcElemStride, int width, int height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmTranspose_m_64f(const double* src, int srcRowStride, int srcElemStride, int width, int height, double* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmTranspose_m_32f_P(const float* const* src, int srcShift, int width, int height, float* const* dst, int dstShift);
QELM_API QelResult qelmTranspose_m_64f_P(const double* const* src, int srcShift, int width, int height, double* const* dst, int dstShift);
QELM_API QelResult qelmTranspose_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, int width, int height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmTranspose_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, int width, int height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmTranspose_ma_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, int width, int height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmTranspose_ma_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, int width, int height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmTranspose_ma_32f_P(const float* const* src, int srcShift, int srcObjStride, int width, int height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmTranspose_ma_64f_P(const double* const* src, int srcShift, int srcObjStride, int width, int height, double* const* dst, int dstShift, int dstObjStride, int count);

/* Addition of single matrices, vectors, vector arrays and constants. */
/* @add-vectors */
/* dst = src + val, one vector plus a constant. */
QELM_API QelResult qelmAdd_vc_32f(const float* src, int srcElemStride, float val, float* dst, int dstElemStride, int len);
QELM_API QelResult qelmAdd_vc_32f_P(const float* const* src, int srcShift, float val, float* const* dst, int dstShift, int len);
QELM_API QelResult qelmAdd_vc_64f(const double* src, int srcElemStride, double val, double* dst, int dstElemStride, int len);
QELM_API QelResult qelmAdd_vc_64f_P(const double* const* src, int srcShift, double val, double* const* dst, int dstShift, int len);
/* dst = src1 + src2, element by element, single vectors. */
QELM_API QelResult qelmAdd_vv_32f(const float* src1, int src1ElemStride, const float* src2, int src2ElemStride, float* dst, int dstElemStride, int len);
QELM_API QelResult qelmAdd_vv_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int len);
QELM_API QelResult qelmAdd_vv_64f(const double* src1, int src1ElemStride, const double* src2, int src2ElemStride, double* dst, int dstElemStride, int len);
QELM_API QelResult qelmAdd_vv_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int len);
/* dst_k = src_k + val for every vector k of an array. */
QELM_API QelResult qelmAdd_vac_32f(const float* src, int srcObjStride, int srcElemStride, float val, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vac_32f_L(const float* const* src, int srcShift, int srcElemStride, float val, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vac_32f_P(const float* const* src, int srcShift, int srcObjStride, float val, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vac_64f(const double* src, int srcObjStride, int srcElemStride, double val, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vac_64f_L(const double* const* src, int srcShift, int srcElemStride, double val, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vac_64f_P(const double* const* src, int srcShift, int srcObjStride, double val, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k + src2[k], each vector plus its own constant. */
QELM_API QelResult qelmAdd_vaca_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1 + src2[k], one vector plus each constant of an array. */
QELM_API QelResult qelmAdd_vca_32f(const float* src1, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vca_32f_L(const float* src1, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vca_32f_P(const float* const* src1, int src1Shift, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vca_64f(const double* src1, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vca_64f_L(const double* src1, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vca_64f_P(const double* const* src1, int src1Shift, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k + src2, one vector added to every vector of an array. */
QELM_API QelResult qelmAdd_vav_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vav_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* src2, int src2ElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vav_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vav_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vav_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* src2, int src2ElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vav_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k + src2_k, two vector arrays vector by vector. */
QELM_API QelResult qelmAdd_vava_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vava_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* const* src2, int src2Shift, int src2ElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vava_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vava_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vava_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* const* src2, int src2Shift, int src2ElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vava_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);

/* Addition of single matrices (mm, tm, tt) and of matrix arrays. */
/* @add-matrices */
/* Sum of two single matrices, dst = src1 + src2 (mm), src1 transposed + src2 (tm),
 * src1 transposed + src2 transposed (tt); width and height are the destination's.
 * Strided form, strides in bytes. */
QELM_API QelResult qelmAdd_mm_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_mm_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_tm_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_tm_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_tt_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_tt_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
/* The same sums in the element-pointer form: one pointer per stored element, plus a byte shift. */
QELM_API QelResult qelmAdd_mm_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_mm_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_tm_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_tm_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_tt_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_tt_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);

/* A matrix array with one matrix: dst_k = src1_k + src2 (mam), src1_k + src2 transposed (mat),
 * src1_k transposed + src2 (tam), src1_k transposed + src2 transposed (tat). Strided form. */
QELM_API QelResult qelmAdd_mam_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mam_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
/* The same sums with src1 and dst as arrays of object pointers plus a byte shift; src2 stays strided. */
QELM_API QelResult qelmAdd_mam_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mam_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
/* The same sums in the element-pointer form: one pointer per stored element, plus a byte shift. */
QELM_API QelResult qelmAdd_mam_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mam_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);

/* Sums of two matrix arrays, object by object. */
/* mama: dst_k = src1_k + src2_k. */
QELM_API QelResult qelmAdd_mama_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
/* tama: dst_k = transpose(src1_k) + src2_k. */
QELM_API QelResult qelmAdd_tama_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
/* tata: dst_k = transpose(src1_k) + transpose(src2_k). */
QELM_API QelResult qelmAdd_tata_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);

/* Products of single matrices. */
/* @mul-matrices */
/* dst = op1(src1) * op2(src2), each source as stored (m) or transposed (t), in
 * the strided form; sizes are those of each source as stored, dst has M rows of N. */
QELM_API QelResult qelmMul_mm_32f(const float* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_mm_64f(const double* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_tm_32f(const float* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_tm_64f(const double* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_mt_32f(const float* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_mt_64f(const double* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_tt_32f(const float* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_tt_64f(const double* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
/* The same products in the element-pointer form: one pointer per element, row-major
 * over each operand as stored (dst: over the result), each offset by its shift. */
QELM_API QelResult qelmMul_mm_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_mm_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift);
QELM_API QelResult qelmMul_tm_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_tm_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift);
QELM_API QelResult qelmMul_mt_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_mt_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift);
QELM_API QelResult qelmMul_tt_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_tt_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift);
/* Product of two packed row-major 4x4 matrices; dst may be src1 or src2. */
QELM_API QelResult qelmMul_mm4x4_32f(const float* src1, const float* src2, float* dst);

/* Cholesky decomposition and solve of symmetric positive definite systems. */
/* @cholesky */
/* CholeskyDecomp: A = L*L^T for one matrix (m) or every matrix of an array
 * (ma). Only the lower triangle of src is read. dst receives L below the
 * diagonal and 1/L(i,i) on the diagonal; its upper triangle is not written.
 * qelErrNotPositiveDefinite when a diagonal value d is at or below an absolute
 * threshold: 0, except 2^-23 in the element-pointer forms at order 3 and 2^-52
 * in the 64f strided arrays with general element strides at order 6 and at
 * orders other than 3 to 5; a NaN passes. A failing call leaves the rows before
 * the failing one complete. 32f reciprocals come from the processor's estimate
 * and one refinement step. A single-thread array call stops at its first
 * failing matrix; a call split over threads completes every other slice.
 * CholeskyBackSubst: x = A^-1 b from that factor, for one vector (mv), a vector
 * array with one factor (mva), or arrays of factors and vectors (mava); no
 * value is tested. The order of the backward sums differs between contiguous
 * and general element strides (and, in 32f, the one-vector fixed orders), so
 * results differ in the last bits; the 32f contiguous one-vector solve of
 * orders 1, 2 and from 7 also depends on the 16-byte alignment of dst. dst may
 * be src2 with the same description. */
QELM_API QelResult qelmCholeskyDecomp_m_32f(const float* src, int srcRowStride, int srcElemStride, float* dst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmCholeskyDecomp_m_32f_P(const float* const* ppSrc, int srcShift, float* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmCholeskyDecomp_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mv_32f(const float* src, int srcRowStride, int srcElemStride, const float* src2, int src2ElemStride, float* dst, int dstElemStride, int order);
QELM_API QelResult qelmCholeskyBackSubst_mv_32f_P(const float* const* ppSrc, int srcShift, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmCholeskyBackSubst_mva_32f(const float* src, int srcRowStride, int srcElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mva_32f_L(const float* src, int srcRowStride, int srcElemStride, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mva_32f_P(const float* const* ppSrc, int srcShift, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_m_64f(const double* src, int srcRowStride, int srcElemStride, double* dst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmCholeskyDecomp_m_64f_P(const double* const* ppSrc, int srcShift, double* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmCholeskyDecomp_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mv_64f(const double* src, int srcRowStride, int srcElemStride, const double* src2, int src2ElemStride, double* dst, int dstElemStride, int order);
QELM_API QelResult qelmCholeskyBackSubst_mv_64f_P(const double* const* ppSrc, int srcShift, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmCholeskyBackSubst_mva_64f(const double* src, int srcRowStride, int srcElemStride, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mva_64f_L(const double* src, int srcRowStride, int srcElemStride, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mva_64f_P(const double* const* ppSrc, int srcShift, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);

/* QR decomposition by Householder reflections. */
/* @qr */
/* QRDecomp: A = Q*R for one height x width matrix (m) or every matrix of an
 * array (ma), height >= width (else qelErrSizeMismatch). dst receives R on
 * and above the diagonal and, below it, the vector v_j of reflection
 * H_j = I - 2 v_j v_j^T / (v_j^T v_j) (entry j of v_j is 1 and not stored);
 * a square matrix has no reflection for its last column, which is not
 * tested. buffer holds height elements: the scratch of the calling thread,
 * never null. qelErrZeroDivisor when a column's sum of squares below the
 * diagonal is under the absolute bound 2^-23 (32f) or 2^-52 (64f); a NaN
 * passes. The last bits depend on the buffer's address modulo 16 (a blocked
 * sum), and on a call split over threads on the scratch of each thread. A
 * single-thread array call stops at its first failing matrix and leaves later
 * ones unwritten; a split call completes every other slice. */
QELM_API QelResult qelmQRDecomp_m_32f(const float* src, int srcRowStride, int srcElemStride, float* buffer, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmQRDecomp_m_32f_P(const float* const* ppSrc, int srcShift, float* buffer, float* const* ppDst, int dstShift, int width, int height);
QELM_API QelResult qelmQRDecomp_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, float* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_m_64f(const double* src, int srcRowStride, int srcElemStride, double* buffer, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmQRDecomp_m_64f_P(const double* const* ppSrc, int srcShift, double* buffer, double* const* ppDst, int dstShift, int width, int height);
QELM_API QelResult qelmQRDecomp_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, double* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
/* QRBackSubst: x from the factor of QRDecomp and b (height elements) for one
 * vector (mv), a vector array with one factor (mva), or arrays of factors and
 * vectors (mava): Q^T b, then R x by back substitution; for height > width the
 * least-squares solution. No value is tested: a zero on R's diagonal gives
 * infinities or NaNs with qelOk. buffer (height elements, never null) is
 * used on the calling thread by the general path and then holds Q^T b of the
 * last vector; square orders 3 to 6 do not use it. Those orders group their
 * sums differently from the general path, and per group and element-stride
 * case (the last bits differ); x may be b with the same description. */
QELM_API QelResult qelmQRBackSubst_mv_32f(const float* src, int srcRowStride, int srcElemStride, float* buffer, const float* src2, int src2ElemStride, float* dst, int dstElemStride, int width, int height);
QELM_API QelResult qelmQRBackSubst_mv_32f_P(const float* const* ppSrc, int srcShift, float* buffer, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift, int width, int height);
QELM_API QelResult qelmQRBackSubst_mva_32f(const float* src, int srcRowStride, int srcElemStride, float* buffer, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mva_32f_L(const float* src, int srcRowStride, int srcElemStride, float* buffer, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mva_32f_P(const float* const* ppSrc, int srcShift, float* buffer, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mv_64f(const double* src, int srcRowStride, int srcElemStride, double* buffer, const double* src2, int src2ElemStride, double* dst, int dstElemStride, int width, int height);
QELM_API QelResult qelmQRBackSubst_mv_64f_P(const double* const* ppSrc, int srcShift, double* buffer, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift, int width, int height);
QELM_API QelResult qelmQRBackSubst_mva_64f(const double* src, int srcRowStride, int srcElemStride, double* buffer, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mva_64f_L(const double* src, int srcRowStride, int srcElemStride, double* buffer, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mva_64f_P(const double* const* ppSrc, int srcShift, double* buffer, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);

/* Inversion of square matrices. */
/* @invert */
/* dst = inverse of src, for one matrix (m) or every matrix of an array (ma).
 * buffer holds order*order elements followed by order 32-bit integers: the
 * scratch of orders 2 and from 7 on the calling thread; it must not be null.
 * A matrix is singular (qelErrSingular) when its determinant or a pivot falls
 * below an absolute threshold of about 2*order^3 times the smallest normal
 * number. A single-thread array call stops at its first singular matrix; in a
 * call split over threads every other slice still completes. Orders up to 6
 * may be inverted in place; from order 7 the destination must not overlap the
 * source. 32f results differ in the last bits between contiguous rows (a
 * refined reciprocal estimate, pivoting at orders 5 and 6), general strides
 * and arrays. */
QELM_API QelResult qelmInvert_m_32f(const float* pSrc, int srcRowStride, int srcElemStride, float* buffer, float* pDst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmInvert_m_32f_P(const float* const* ppSrc, int srcShift, float* buffer, float* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmInvert_ma_32f(const float* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, float* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmInvert_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmInvert_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmInvert_m_64f(const double* pSrc, int srcRowStride, int srcElemStride, double* buffer, double* pDst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmInvert_m_64f_P(const double* const* ppSrc, int srcShift, double* buffer, double* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmInvert_ma_64f(const double* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, double* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmInvert_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmInvert_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);

/* Eigenvalues and eigenvectors of symmetric matrices. */
/* @eigen-sym */
/* Eigenvalues of one symmetric matrix (m) or of every matrix of an array
 * (ma), in descending order per matrix; EigenValuesVectorsSym also returns an
 * orthonormal set of eigenvectors, column j belonging to value j. buffer holds
 * order*order elements (calling thread only; never null). values holds order
 * elements per matrix and serves as scratch while a matrix is reduced.
 * Tolerances are absolute: qelErrSingular when the product of the eigenvalues
 * (order 2: the determinant) is at most the element type's epsilon, values then
 * unsorted; qelErrNoConvergence after 30 sweeps for one eigenvalue. Long sums
 * are accumulated in ascending order. A single-thread array call stops at its
 * first failing matrix; a split call completes every other slice. */
QELM_API QelResult qelmEigenValuesSym_m_32f(const float* pSrc, int srcRowStride, int srcElemStride, float* buffer, float* values, int order);
QELM_API QelResult qelmEigenValuesSym_m_32f_P(const float* const* ppSrc, int srcShift, float* buffer, float* values, int order);
QELM_API QelResult qelmEigenValuesVectorsSym_m_32f(const float* pSrc, int srcRowStride, int srcElemStride, float* buffer, float* pDst, int dstRowStride, int dstElemStride, float* values, int order);
QELM_API QelResult qelmEigenValuesVectorsSym_m_32f_P(const float* const* ppSrc, int srcShift, float* buffer, float* const* ppDst, int dstShift, float* values, int order);
QELM_API QelResult qelmEigenValuesSym_ma_32f(const float* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_32f(const float* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, float* vectors, int dstObjStride, int dstRowStride, int dstElemStride, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, float* const* vectors, int dstShift, int dstRowStride, int dstElemStride, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, float* const* vectors, int dstShift, int dstObjStride, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_m_64f(const double* pSrc, int srcRowStride, int srcElemStride, double* buffer, double* values, int order);
QELM_API QelResult qelmEigenValuesSym_m_64f_P(const double* const* ppSrc, int srcShift, double* buffer, double* values, int order);
QELM_API QelResult qelmEigenValuesVectorsSym_m_64f(const double* pSrc, int srcRowStride, int srcElemStride, double* buffer, double* pDst, int dstRowStride, int dstElemStride, double* values, int order);
QELM_API QelResult qelmEigenValuesVectorsSym_m_64f_P(const double* const* ppSrc, int srcShift, double* buffer, double* const* ppDst, int dstShift, double* values, int order);
QELM_API QelResult qelmEigenValuesSym_ma_64f(const double* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_64f(const double* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, double* vectors, int dstObjStride, int dstRowStride, int dstElemStride, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, double* const* vectors, int dstShift, int dstRowStride, int dstElemStride, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, double* const* vectors, int dstShift, int dstObjStride, double* values, int order, int count);

#ifdef __cplusplus
}
#endif

#endif /* QELM_H */
